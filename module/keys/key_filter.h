// The keyboard filter that runs bound chords, and the HOOK/UNHOOK commands that switch it.
#pragma once

#include <windows.h>

extern "C" {
extern int hookInstalled;

int keyMessageFilter(MSG* msg);
void hookCommand();
void unhookCommand();
}
