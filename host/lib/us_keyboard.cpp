// The US keyboard layout built in: what a check asks of keys without the desktop the layout comes from.
#include "host_internal.h"

namespace {

// Shift is 0x100 and Ctrl 0x200 in a key-scan value, above the virtual key.
const SHORT kShift = 0x100, kCtrl = 0x200;

// The keys that type a printable character, without and with Shift.
const struct {
    char plain, shifted;
    BYTE virtualKey;
} kPrintableKeys[] = {
    {'0', ')', '0'},         {'1', '!', '1'},       {'2', '@', '2'},          {'3', '#', '3'},
    {'4', '$', '4'},         {'5', '%', '5'},       {'6', '^', '6'},          {'7', '&', '7'},
    {'8', '*', '8'},         {'9', '(', '9'},       {'`', '~', VK_OEM_3},     {'-', '_', VK_OEM_MINUS},
    {'=', '+', VK_OEM_PLUS}, {'[', '{', VK_OEM_4},  {']', '}', VK_OEM_6},     {'\\', '|', VK_OEM_5},
    {';', ':', VK_OEM_1},    {'\'', '"', VK_OEM_7}, {',', '<', VK_OEM_COMMA}, {'.', '>', VK_OEM_PERIOD},
    {'/', '?', VK_OEM_2},
};

// The control characters a key types other than Ctrl with the letter of their number.
const struct {
    char character;
    SHORT scan;
} kControlKeys[] = {
    {'\x00', kCtrl | kShift | '2'},
    {'\x03', VK_CANCEL},
    {'\b', VK_BACK},
    {'\t', VK_TAB},
    {'\n', kCtrl | VK_RETURN},
    {'\r', VK_RETURN},
    {'\x1b', VK_ESCAPE},
    {'\x1c', kCtrl | VK_OEM_5},
    {'\x1d', kCtrl | VK_OEM_6},
    {'\x1e', kCtrl | kShift | '6'},
    {'\x1f', kCtrl | kShift | VK_OEM_MINUS},
    {'\x7f', kCtrl | VK_BACK},
};

bool builtIn = false;

SHORT usKeyScan(char c)
{
    if (c >= 'a' && c <= 'z')
        return (SHORT)(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return (SHORT)(kShift | c);
    if (c == ' ')
        return VK_SPACE;
    for (const auto& k : kPrintableKeys)
        if (c == k.plain || c == k.shifted)
            return (SHORT)((c == k.shifted ? kShift : 0) | k.virtualKey);
    for (const auto& k : kControlKeys)
        if (c == k.character)
            return k.scan;
    if (c > 0 && c <= 0x1a)
        return (SHORT)(kCtrl | ('A' + c - 1));
    return -1;
}

}  // namespace

void hostUseBuiltInKeyboardLayout(bool on) { builtIn = on; }

SHORT hostKeyScan(char c) { return builtIn ? usKeyScan(c) : VkKeyScanA(c); }
