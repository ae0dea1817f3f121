// Naming key combinations: the chord a key-down forms, as the bindings and the dialog name it.
#pragma once

#include <windows.h>

// The chord buffer has room for 76 bytes, though a chord is at most 11 characters
// ("CTRL+ALT+F9"): a key name of more than two characters forms no chord and is never written.
#define KEY_CHORD_SIZE 76

// Key presses made with Alt held arrive as system key-downs.
static inline bool isKeyDown(const MSG* msg) { return msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN; }

extern "C" {
// Writes the chord of a key-down message into chord (KEY_CHORD_SIZE bytes); false when none.
bool buildKeyChord(const MSG* msg, char* chord);
// The same for a message already known to be a key-down.
bool keyDownChord(const MSG* msg, char* chord);
}
