// Names key combinations, dispatches bound ones from the keyboard filter; HOOK and UNHOOK.
#include "keys/key_chord.h"

#include "host_interface.h"
#include "keys/assignment_table.h"

// A chord's key name is one character or F1..F9; longer names (F10, "Ctrl", "Space") never bind.
#define KEY_NAME_SIZE 60
#define BACKSPACE 8

extern "C" {
int hookInstalled = 0;
}

// Key presses made with Alt held arrive as system key-downs.
static inline bool isKeyDown(const MSG* msg) { return msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN; }

static inline bool longerThanTwo(const char* text) { return text[0] && text[1] && text[2]; }

// Copies text to end and gives the new end; the chord is put together by hand, as formatting
// through the C runtime would cost more than everything else the filter does.
static inline char* append(char* end, const char* text)
{
    while (*text)
        *end++ = *text++;
    return end;
}

// The chord of a message already known to be a key-down.
static inline bool keyDownChord(const MSG* msg, char* chord)
{
    // Asked afresh at every key: a switch of keyboard layout renames the keys at once.
    char name[KEY_NAME_SIZE];
    name[0] = 0;
    GetKeyNameTextA((LONG)msg->lParam, name, sizeof name);
    if (longerThanTwo(name))
        return false;
    bool alt = GetAsyncKeyState(VK_MENU) < 0;
    bool control = GetAsyncKeyState(VK_CONTROL) < 0;
    char* end = chord;
    if (control)
        end = append(end, "CTRL+");
    if (alt)
        end = append(end, "ALT+");
    end = append(end, name);
    *end = 0;
    // A plain letter or digit is ordinary typing, not a chord.
    return end - chord >= 2;
}

extern "C" bool buildKeyChord(const MSG* msg, char* chord) { return isKeyDown(msg) && keyDownChord(msg, chord); }

// The host never sees the bound key itself: it gets a backspace, which an empty command line
// ignores, and the bound text runs in its place.
static void sendAssignment(MSG* msg, const KeyAssignment& entry)
{
    msg->message = WM_CHAR;
    msg->wParam = BACKSPACE;
    AcApDocManager* documents = acDocManagerPtr();
    documents->sendStringToExecute(documents->mdiActiveDocument(), entry.command, true, false, true);
}

// A key-down's part of the filter, kept apart so that any other message leaves before this frame,
// with the chord's buffer, is set up. Gives the filter's result.
static __attribute__((noinline)) int filterKeyDown(MSG* msg)
{
    char chord[KEY_CHORD_SIZE];
    if (!keyDownChord(msg, chord))
        return 0;
    // Every matching entry runs, in table order; the search does not stop at the first.
    for (int i = firstAssignment(chord); i >= 0; i = nextAssignment(chord, i))
        sendAssignment(msg, assignmentTable.entries[i]);
    return 0;
}

extern "C" int keyMessageFilter(MSG* msg)
{
    // Nearly every message the host handles is no key-down.
    if (!isKeyDown(msg))
        return 0;
    return filterKeyDown(msg);
}

extern "C" void hookCommand()
{
    if (hookInstalled)
        return;
    acutPrintf("Loading Vorel...");
    loadAssignments();
    if (acedRegisterFilterWinMsg(keyMessageFilter)) {
        acutPrintf(" done\n");
        hookInstalled = 1;
    } else {
        acutPrintf(" Can't load Vorel\n");
    }
}

extern "C" void unhookCommand()
{
    acutPrintf("Unloading Vorel...");
    if (!hookInstalled)
        return;
    acedRemoveFilterWinMsg(keyMessageFilter);
    acutPrintf(" done\n");
    hookInstalled = 0;
}
