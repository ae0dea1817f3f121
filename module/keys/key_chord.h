// Naming key combinations, the keyboard filter and the HOOK/UNHOOK commands.
#pragma once

#include <windows.h>

// A chord is at most 11 characters: "CTRL+" "ALT+" and a key name of at most 2.
#define KEY_CHORD_SIZE 76

extern "C" {
extern int hookInstalled;

// Writes the chord of a key-down message into chord (KEY_CHORD_SIZE bytes); false when none.
bool buildKeyChord(const MSG* msg, char* chord);
int keyMessageFilter(MSG* msg);
void hookCommand();
void unhookCommand();
}
