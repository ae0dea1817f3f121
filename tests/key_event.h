// One key event as a keyboard sends it, for the tests that press the right-hand Ctrl and Alt keys.
#pragma once

#include <windows.h>

// The right-hand Ctrl and Alt keys are extended keys.
inline INPUT keyEvent(UINT virtualKey, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = (WORD)virtualKey;
    in.ki.wScan = (WORD)MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
    in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) |
                    (virtualKey == VK_RCONTROL || virtualKey == VK_RMENU ? KEYEVENTF_EXTENDEDKEY : 0);
    return in;
}
