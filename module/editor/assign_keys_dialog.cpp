// The Assign keys dialog: capture a chord, bind it to command text, rebind or delete bindings.
#include "editor/assign_keys_dialog.h"

#include <string.h>

#include "editor/assign_keys_res.h"
#include "host_interface.h"
#include "keys/key_chord.h"
#include "module_instance.h"

// The command is read from its edit: at most 31 characters, as an entry holds.
#define COMMAND_TEXT_SIZE ASSIGNMENT_FIELD_SIZE
#define LIST_ROW_SIZE 80

extern "C" {
int captureArmed = 0;
}

// Chord tab stop first, command second, exactly as the list has always been set up.
static const int listTabStops[2] = {60, 15};

AssignKeysDialog::AssignKeysDialog(HWND owner) : ModalDialog(IDD_ASSIGN_KEYS, moduleInstance, owner)
{
    commandText[0] = 0;
    chord[0] = 0;
}

void AssignKeysDialog::DoDataExchange(DataExchange& exchange)
{
    exchange.Control(IDC_DELETE, deleteButton);
    exchange.Control(IDC_ASSIGN, assignButton);
    exchange.Control(IDC_NEXT_KEY, nextKeyButton);
    exchange.Control(IDC_LIST, list);
    exchange.Text(IDC_COMMAND, commandText, sizeof commandText);
}

BOOL AssignKeysDialog::OnInitDialog()
{
    ModalDialog::OnInitDialog();
    list.SetTabStops(2, listTabStops);
    fillList();
    return TRUE;
}

bool AssignKeysDialog::OnCommand(int id, int code)
{
    if (id == IDC_NEXT_KEY && code == BN_CLICKED)
        OnNextKey();
    else if (id == IDC_ASSIGN && code == BN_CLICKED)
        OnAssign();
    else if (id == IDC_DELETE && code == BN_CLICKED)
        OnDelete();
    else if (id == IDC_LIST && code == LBN_SELCHANGE)
        OnSelchangeList();
    else
        return false;
    return true;
}

// Copies text to end, stopping at last, which is kept for the terminating zero; gives the new end.
// Put together by hand: a formatting call would bring a whole formatted-printing library into the
// module for two copies.
static char* appendText(char* end, const char* last, const char* text)
{
    while (*text && end < last)
        *end++ = *text++;
    *end = 0;
    return end;
}

// A row's index is its entry's index: rows follow the table's order.
void AssignKeysDialog::fillList()
{
    list.ResetContent();
    for (int i = 0; i < assignmentTable.count; ++i) {
        const KeyAssignment& entry = assignmentTable.entries[i];
        char row[LIST_ROW_SIZE];
        const char* last = row + sizeof row - 1;
        char* end = appendText(row, last, entry.key);
        end = appendText(end, last, "\t\"");
        end = appendText(end, last, entry.command);
        appendText(end, last, "\"");
        list.AddString(row);
    }
}

// A disabled button loses the focus, and nothing else takes it: the keys would then reach the dialog
// only as system keys, and Escape and Enter would do nothing. The command edit, typed into next,
// takes the focus first.
static void disableButton(HWND dialog, int id, DialogButton& button)
{
    if (GetFocus() == GetDlgItem(dialog, id))
        SendMessageA(dialog, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(dialog, IDC_COMMAND), TRUE);
    button.EnableWindow(FALSE);
}

// The key edit is upper case and shows the chord only: the filter compares chords byte for byte,
// so what is assigned is the chord as captured or as its row holds it, never the edit's text.
void AssignKeysDialog::showChord(const char* text)
{
    appendText(chord, chord + sizeof chord - 1, text);
    SetDlgItemTextA(window, IDC_KEY, chord);
}

void AssignKeysDialog::OnNextKey()
{
    captureArmed = 1;
    chord[0] = 0;
    SetDlgItemTextA(window, IDC_KEY, "");
    SetDlgItemTextA(window, IDC_COMMAND, "");
    disableButton(window, IDC_NEXT_KEY, nextKeyButton);
}

// Seen before the dialog's own keyboard handling: a key that forms a chord is taken here and
// never reaches a control, while plain keys go on typing into the focused edit.
BOOL AssignKeysDialog::PreTranslateMessage(MSG* msg)
{
    char captured[KEY_CHORD_SIZE];
    if (captureArmed == 1 && buildKeyChord(msg, captured)) {
        showChord(captured);
        captureArmed = 0;
        nextKeyButton.EnableWindow(TRUE);
        assignButton.EnableWindow(TRUE);
        return TRUE;
    }
    return ModalDialog::PreTranslateMessage(msg);
}

// A full table takes no new chord; one already bound can always be given a new command.
static bool tableTakes(const char* chord)
{
    if (assignmentTable.count < ASSIGNMENT_SLOTS)
        return true;
    for (int i = 0; i < assignmentTable.count; ++i)
        if (strcmp(assignmentTable.entries[i].key, chord) == 0)
            return true;
    return false;
}

void AssignKeysDialog::OnAssign()
{
    if (!chord[0])
        return;
    char command[COMMAND_TEXT_SIZE];
    GetDlgItemTextA(window, IDC_COMMAND, command, sizeof command);
    if (!command[0])
        return;
    // Checked before anything is saved, so the registry never holds a binding the table lacks.
    if (!tableTakes(chord)) {
        acutPrintf("Key table full: %d keys assigned.\n", ASSIGNMENT_SLOTS);
        return;
    }
    disableButton(window, IDC_ASSIGN, assignButton);
    saveAssignment(chord, command);
    int index = setAssignment(chord, command);
    fillList();
    list.SetCurSel(index);
}

void AssignKeysDialog::OnDelete()
{
    int row = list.GetCurSel();
    if (row == LB_ERR)
        return;
    deleteAssignment(assignmentTable.entries[row].key);
    removeAssignment(row);
    fillList();
    disableButton(window, IDC_DELETE, deleteButton);
}

void AssignKeysDialog::OnSelchangeList()
{
    deleteButton.EnableWindow(FALSE);
    int row = list.GetCurSel();
    if (row == LB_ERR)
        return;
    assignButton.EnableWindow(TRUE);
    deleteButton.EnableWindow(TRUE);
    showChord(assignmentTable.entries[row].key);
    SetDlgItemTextA(window, IDC_COMMAND, assignmentTable.entries[row].command);
}

namespace {
// The module's resources are current exactly while the dialog runs, on every way out; the
// dialog takes its template from the same instance.
struct ModuleResources {
    ModuleResources() { acDocManagerPtr()->pushResourceHandle(moduleInstance); }
    ~ModuleResources() { acDocManagerPtr()->popResourceHandle(); }
};
}  // namespace

extern "C" void hookDefCommand()
{
    ModuleResources resources;
    AssignKeysDialog dialog(adsw_acadMainWnd());
    dialog.DoModal();
}
