// The keyboard filter: a bound chord's key-down becomes a backspace and its command text runs in
// the active drawing. HOOK and UNHOOK put the filter in place and take it away.
#include "keys/key_filter.h"

#include "host_interface.h"
#include "keys/assignment_table.h"
#include "keys/key_chord.h"

#define BACKSPACE 8

extern "C" {
int hookInstalled = 0;
}

// The host never sees the bound key itself: it gets a backspace, which an empty command line
// ignores, and the bound text runs in its place.
static void sendAssignment(MSG* msg, AcApDocManager* documents, AcApDocument* document, const KeyAssignment& entry)
{
    msg->message = WM_CHAR;
    msg->wParam = BACKSPACE;
    documents->sendStringToExecute(document, entry.command, true, false, true);
}

// A key-down's part of the filter, kept apart so that any other message leaves before this frame,
// with the chord's buffer, is set up. Gives the filter's result.
static __attribute__((noinline)) int filterKeyDown(MSG* msg)
{
    char chord[KEY_CHORD_SIZE];
    if (!keyDownChord(msg, chord))
        return 0;
    int match = firstAssignment(chord);
    if (match < 0)
        return 0;
    // With no drawing open the text has nowhere to run: the key goes on as it was pressed.
    AcApDocManager* documents = acDocManagerPtr();
    AcApDocument* document = documents->mdiActiveDocument();
    if (!document)
        return 0;
    // Every matching entry runs, in table order; the search does not stop at the first.
    for (; match >= 0; match = nextAssignment(chord, match))
        sendAssignment(msg, documents, document, assignmentTable.entries[match]);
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
