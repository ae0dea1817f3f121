// The session script's "dialog ..." actions: they drive the open dialog the way a user does,
// through clicks and key presses that arrive as real window messages and input.
#include "dialog_actions.h"

#include "host_control.h"
#include "quoted_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct DialogSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK matchDialog(HWND window, LPARAM param)
{
    DialogSearch* search = (DialogSearch*)param;
    char className[16];
    if (GetClassNameA(window, className, sizeof className) && strcmp(className, "#32770") == 0 &&
        IsWindowVisible(window) && IsWindowEnabled(window) && GetWindow(window, GW_OWNER) == search->owner) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The kinds a script names; 0 for a control of another class.
const char* controlKind(HWND control)
{
    char className[32];
    if (!GetClassNameA(control, className, sizeof className))
        return 0;
    if (_stricmp(className, "Button") == 0)
        return "button";
    if (_stricmp(className, "Edit") == 0)
        return "edit";
    if (_stricmp(className, "ListBox") == 0)
        return "listbox";
    return 0;
}

std::string windowText(HWND window)
{
    int length = GetWindowTextLengthA(window);
    std::string text(length + 1, '\0');
    length = GetWindowTextA(window, &text[0], length + 1);
    text.resize(length);
    return text;
}

std::string listRow(HWND list, int row)
{
    LRESULT length = SendMessageA(list, LB_GETTEXTLEN, row, 0);
    if (length == LB_ERR)
        return std::string();
    std::string text(length + 1, '\0');
    length = SendMessageA(list, LB_GETTEXT, row, (LPARAM)&text[0]);
    text.resize(length == LB_ERR ? 0 : length);
    return text;
}

// Template controls without an id (-1, kept as 0xFFFF) are labels a script has no use for.
bool hasId(HWND control) { return LOWORD(GetDlgCtrlID(control)) != 0xFFFF; }

void showDialog(HWND dialog)
{
    hostPrintf("dialog %s\n", quoted(windowText(dialog)).c_str());
    // A dialog's children stand in template order.
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        if (!hasId(control))
            continue;
        int id = GetDlgCtrlID(control);
        const char* kind = controlKind(control);
        const char* state = IsWindowEnabled(control) ? "enabled" : "disabled";
        if (!kind) {
            char className[64] = "";
            GetClassNameA(control, className, sizeof className);
            hostPrintf("%d %s %s %s\n", id, className, state, quoted(windowText(control)).c_str());
        } else if (strcmp(kind, "listbox") != 0) {
            hostPrintf("%d %s %s %s\n", id, kind, state, quoted(windowText(control)).c_str());
        } else {
            int selected = (int)SendMessageA(control, LB_GETCURSEL, 0, 0);
            hostPrintf("%d listbox %s selected %d\n", id, state, selected);
            int rows = (int)SendMessageA(control, LB_GETCOUNT, 0, 0);
            for (int row = 0; row < rows; ++row)
                hostPrintf("  %s\n", quoted(listRow(control, row)).c_str());
        }
    }
}

// Mouse button down and up at a point of the control, as a click there arrives.
void postClick(HWND control, int x, int y)
{
    PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

bool findControl(HWND dialog, const std::string& idText, HWND* control, std::string& error)
{
    char* end = 0;
    long id = strtol(idText.c_str(), &end, 10);
    HWND found = idText.empty() || *end || id == -1 ? 0 : GetDlgItem(dialog, (int)id);
    if (!found || !hasId(found)) {
        error = "the dialog has no control " + idText;
        return false;
    }
    *control = found;
    return true;
}

bool clickControl(HWND dialog, const std::string& idText, std::string& error)
{
    HWND control;
    if (!findControl(dialog, idText, &control, error))
        return false;
    if (!IsWindowEnabled(control))
        return true;
    const char* kind = controlKind(control);
    if (kind && strcmp(kind, "button") == 0) {
        // A button's own click: pressed and released inside it, then BN_CLICKED to the dialog.
        PostMessageA(control, BM_CLICK, 0, 0);
    } else {
        RECT client;
        GetClientRect(control, &client);
        postClick(control, client.right / 2, client.bottom / 2);
    }
    return true;
}

HWND findList(HWND dialog)
{
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        const char* kind = controlKind(control);
        if (kind && strcmp(kind, "listbox") == 0)
            return control;
    }
    return 0;
}

bool selectRow(HWND dialog, const std::string& rowText, std::string& error)
{
    HWND list = findList(dialog);
    if (!list) {
        error = "the dialog has no list";
        return false;
    }
    char* end = 0;
    long row = strtol(rowText.c_str(), &end, 10);
    int rows = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    if (rowText.empty() || *end || row < 0 || row >= rows) {
        error = "the list has no row " + rowText + " (it has " + std::to_string(rows) + ")";
        return false;
    }
    if (!IsWindowEnabled(list))
        return true;
    // A row out of sight is scrolled to first, as the user would before clicking it.
    RECT client, item;
    GetClientRect(list, &client);
    SendMessageA(list, LB_GETITEMRECT, row, (LPARAM)&item);
    if (item.top < client.top || item.bottom > client.bottom) {
        SendMessageA(list, LB_SETTOPINDEX, row, 0);
        SendMessageA(list, LB_GETITEMRECT, row, (LPARAM)&item);
    }
    // The list selects the row under the click and tells the dialog (LBN_SELCHANGE) itself.
    postClick(list, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    return true;
}

bool typeInto(HWND dialog, const std::string& idText, const std::string& text, std::string& error)
{
    HWND control;
    if (!findControl(dialog, idText, &control, error))
        return false;
    if (!IsWindowEnabled(control))
        return true;
    // Queued first: the keys go out from the dialog's next idle turns, after the focus moved.
    if (!hostTypeKeys(text.c_str())) {
        error = "type: a character that no key types";
        return false;
    }
    // Focus as tabbing there gives it: an edit's text is selected, so typing replaces it.
    SendMessageA(dialog, WM_NEXTDLGCTL, (WPARAM)control, TRUE);
    return true;
}

}  // namespace

HWND findOpenDialog()
{
    DialogSearch search = {adsw_acadMainWnd(), 0};
    if (!search.owner)
        return 0;
    EnumThreadWindows(GetCurrentThreadId(), matchDialog, (LPARAM)&search);
    return search.found;
}

bool runDialogAction(const std::vector<std::string>& args, std::string& error)
{
    HWND dialog = findOpenDialog();
    if (!dialog) {
        error = "no dialog is open";
        return false;
    }
    const std::string& what = args[0];
    if (what == "show") {
        showDialog(dialog);
        return true;
    }
    if (what == "click")
        return clickControl(dialog, args[1], error);
    if (what == "select")
        return selectRow(dialog, args[1], error);
    return typeInto(dialog, args[1], args[2], error);
}

bool readDialogControl(const std::string& idText, bool* enabled, std::string* text, std::string& error)
{
    HWND dialog = findOpenDialog();
    HWND control;
    if (!dialog) {
        error = "no dialog is open";
        return false;
    }
    if (!findControl(dialog, idText, &control, error))
        return false;
    *enabled = IsWindowEnabled(control) != 0;
    *text = windowText(control);
    return true;
}
