// Real keyboard input: key names, and key events sent with SendInput one at a time.
#include "host_internal.h"

#include <cctype>
#include <cstring>
#include <deque>

namespace {

struct NamedKey {
    const char* name;
    UINT virtualKey;
};

const NamedKey namedKeys[] = {
    {"F1", VK_F1},
    {"F2", VK_F2},
    {"F3", VK_F3},
    {"F4", VK_F4},
    {"F5", VK_F5},
    {"F6", VK_F6},
    {"F7", VK_F7},
    {"F8", VK_F8},
    {"F9", VK_F9},
    {"F10", VK_F10},
    {"F11", VK_F11},
    {"F12", VK_F12},
    {"escape", VK_ESCAPE},
    {"enter", VK_RETURN},
    {"tab", VK_TAB},
    {"space", VK_SPACE},
    {"backspace", VK_BACK},
    {"up", VK_UP},
    {"down", VK_DOWN},
    {"left", VK_LEFT},
    {"right", VK_RIGHT},
    {"insert", VK_INSERT},
    {"delete", VK_DELETE},
    {"home", VK_HOME},
    {"end", VK_END},
    {"pageup", VK_PRIOR},
    {"pagedown", VK_NEXT},
    // A modifier pressed and let go on its own, as Alt alone opens a menu
    {"alt", VK_MENU},
    {"ctrl", VK_CONTROL},
    {"shift", VK_SHIFT},
};

const UINT modifierKeys[] = {VK_SHIFT, VK_CONTROL, VK_MENU};  // same order as the HostModifier bits

std::deque<INPUT> pendingEvents;
int idleDepth = 0;  // >0 while a modal loop's idle turn runs: that loop sends the events

bool isExtendedKey(UINT vk)
{
    switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: return true;
    }
    return false;
}

INPUT keyEvent(UINT vk, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = (WORD)vk;
    in.ki.wScan = (WORD)MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (isExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    return in;
}

void queuePress(int modifiers, UINT vk)
{
    for (int i = 0; i < 3; ++i)
        if (modifiers & (1 << i))
            pendingEvents.push_back(keyEvent(modifierKeys[i], false));
    pendingEvents.push_back(keyEvent(vk, false));
    pendingEvents.push_back(keyEvent(vk, true));
    for (int i = 3; i-- > 0;)
        if (modifiers & (1 << i))
            pendingEvents.push_back(keyEvent(modifierKeys[i], true));
}

// The key that types c, with the modifiers it needs; false when no key types it.
bool keyForChar(char c, int* modifiers, UINT* vk)
{
    if (c == '\n' || c == '\r') {
        *modifiers = 0;
        *vk = VK_RETURN;
        return true;
    }
    SHORT scan = hostKeyScan(c);
    if (scan == -1 || (scan & 0xFF) == 0xFF)
        return false;
    *vk = scan & 0xFF;
    int state = (scan >> 8) & 0xFF;
    *modifiers = ((state & 1) ? kHostShift : 0) | ((state & 2) ? kHostCtrl : 0) | ((state & 4) ? kHostAlt : 0);
    return true;
}

void startSending()
{
    if (idleDepth == 0)
        hostFlushInput();
}

}  // namespace

bool hostParseChord(const char* text, int* modifiers, UINT* virtualKey)
{
    if (!text || !*text)
        return false;
    int mods = 0;
    const char* key = text;
    for (;;) {
        const char* plus = strchr(key, '+');
        if (!plus || plus[1] == '\0')  // "ctrl++" names the + key
            break;
        size_t n = plus - key;
        if (n == 4 && _strnicmp(key, "ctrl", 4) == 0)
            mods |= kHostCtrl;
        else if (n == 3 && _strnicmp(key, "alt", 3) == 0)
            mods |= kHostAlt;
        else if (n == 5 && _strnicmp(key, "shift", 5) == 0)
            mods |= kHostShift;
        else
            return false;
        key = plus + 1;
    }
    UINT vk = 0;
    if (key[0] && !key[1]) {
        int needed = 0;
        if (!keyForChar(key[0], &needed, &vk) || (needed & (kHostCtrl | kHostAlt)))
            return false;
        // Letters name their key whatever the case; other characters bring the Shift they need.
        if (!isalpha((unsigned char)key[0]))
            mods |= needed;
    } else {
        for (const NamedKey& k : namedKeys)
            if (_stricmp(k.name, key) == 0)
                vk = k.virtualKey;
        if (!vk)
            return false;
    }
    *modifiers = mods;
    *virtualKey = vk;
    return true;
}

void hostPressKey(int modifiers, UINT virtualKey)
{
    queuePress(modifiers, virtualKey);
    startSending();
}

bool hostTypeKeys(const char* text)
{
    int modifiers;
    UINT vk;
    for (const char* c = text; *c; ++c)
        if (!keyForChar(*c, &modifiers, &vk))
            return false;
    for (const char* c = text; *c; ++c) {
        keyForChar(*c, &modifiers, &vk);
        queuePress(modifiers, vk);
    }
    startSending();
    return true;
}

bool hostSendNextInput()
{
    if (pendingEvents.empty())
        return false;
    INPUT in = pendingEvents.front();
    pendingEvents.pop_front();
    SendInput(1, &in, sizeof in);
    return true;
}

void hostFlushInput()
{
    while (hostSendNextInput())
        hostPumpMessages();
}

void hostReleaseModifiers()
{
    pendingEvents.clear();
    for (UINT vk : modifierKeys)
        if (GetAsyncKeyState(vk) < 0) {
            INPUT in = keyEvent(vk, true);
            SendInput(1, &in, sizeof in);
        }
    hostPumpMessages();
}

// The modal loop's idle turns send the events; see the host's watch on WM_ENTERIDLE.
void hostEnterIdleTurn() { ++idleDepth; }
void hostLeaveIdleTurn() { --idleDepth; }
