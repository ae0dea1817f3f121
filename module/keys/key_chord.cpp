// Names key combinations, dispatches bound ones from the keyboard filter; HOOK and UNHOOK.
#include "keys/key_chord.h"

#include <stdio.h>
#include <string.h>

#include "host_interface.h"
#include "keys/assignment_table.h"

// A chord's key name is one character or F1..F9; longer names (F10, "Ctrl", "Space") never bind.
#define KEY_NAME_SIZE 60
#define MODIFIER_PART_SIZE 12
#define BACKSPACE 8

extern "C" {
int hookInstalled = 0;
}

extern "C" bool buildKeyChord(const MSG* msg, char* chord)
{
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return false;
    char name[KEY_NAME_SIZE];
    name[0] = 0;
    GetKeyNameTextA((LONG)msg->lParam, name, sizeof name);
    if (strlen(name) > 2)
        return false;
    char controlPart[MODIFIER_PART_SIZE] = "";
    char altPart[MODIFIER_PART_SIZE] = "";
    if (GetAsyncKeyState(VK_MENU) < 0)
        strcpy(altPart, "ALT+");
    if (GetAsyncKeyState(VK_CONTROL) < 0)
        strcpy(controlPart, "CTRL+");
    snprintf(chord, KEY_CHORD_SIZE, "%s%s%s", controlPart, altPart, name);
    // A plain letter or digit is ordinary typing, not a chord.
    return strlen(chord) >= 2;
}

extern "C" int keyMessageFilter(MSG* msg)
{
    char chord[KEY_CHORD_SIZE];
    if (!buildKeyChord(msg, chord))
        return 0;
    // Every matching entry runs; the walk does not stop at the first.
    for (int i = 0; i < assignmentTable.count; ++i) {
        const KeyAssignment& entry = assignmentTable.entries[i];
        if (strcmp(entry.key, chord) != 0)
            continue;
        // The host never sees the bound key itself: it gets a backspace, which an empty
        // command line ignores, and the bound text runs in its place.
        msg->message = WM_CHAR;
        msg->wParam = BACKSPACE;
        AcApDocManager* documents = acDocManagerPtr();
        documents->sendStringToExecute(documents->mdiActiveDocument(), entry.command, true, false, true);
    }
    return 0;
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
