// Names key combinations: the modifiers held and the key's name as the keyboard layout gives it.
#include "keys/key_chord.h"

// A chord's key name is one character or F1..F9; longer names (F10, "Ctrl", "Space") never bind.
#define KEY_NAME_SIZE 60

static inline bool longerThanTwo(const char* text) { return text[0] && text[1] && text[2]; }

// Copies text to end and gives the new end; the chord is put together by hand, as formatting
// through the C runtime would cost more than everything else the filter does.
static inline char* append(char* end, const char* text)
{
    while (*text)
        *end++ = *text++;
    return end;
}

extern "C" bool keyDownChord(const MSG* msg, char* chord)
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
