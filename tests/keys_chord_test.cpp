// Vorel's key chords through real key presses: the real Vorel.arx in the stand-in host, each chord
// bound to a word of its own, pressed as a keyboard presses it, with either hand's Ctrl and Alt.
#include "keys_support.h"

#include <string>
#include <vector>

namespace {

struct ChordCase {
    const char* chord;  // as hostParseChord takes it, or 0 to press modifiers + virtualKey
    int modifiers;
    UINT virtualKey;
    const char* runs;  // the word the bound command text runs, or 0 for nothing
    const char* pending;  // what the key leaves typed on the command line
};

TEST_F(VorelTest, KeyPressesFormChordsByTheirNames)
{
    // Each chord is bound to a word of its own. The decoys are what a chord must never be: a
    // plain key, Shift, key names longer than two characters (F10, the modifier keys themselves).
    start({text("CTRL+A", "ctrlA "),
           text("ALT+A", "altA "),
           text("CTRL+ALT+A", "ctrlAltA "),
           text("CTRL+5", "ctrl5 "),
           text("ALT+7", "alt7 "),
           text("CTRL+ALT+F2", "ctrlAltF2 "),
           text("F1", "f1 "),
           text("F2", "f2 "),
           text("F9", "f9 "),
           text("ALT+F9", "altF9 "),
           text("CTRL+Up", "ctrlUp "),
           text("Up", "up "),
           text("CTRL+", "ctrlEmpty "),
           text("ALT+", "altEmpty "),
           text("A", "decoyA "),
           text("5", "decoy5 "),
           text("SHIFT+F2", "decoyShiftF2 "),
           text("F10", "decoyF10 "),
           text("CTRL+F10", "decoyCtrlF10 "),
           text("ALT+F10", "decoyAltF10 "),
           text("CTRL+ALT+F10", "decoyCtrlAltF10 "),
           text("F11", "decoyF11 "),
           text("CTRL+F12", "decoyCtrlF12 "),
           text("CTRL+Esc", "decoyCtrlEsc "),
           text("CTRL+Tab", "decoyCtrlTab "),
           text("CTRL+Space", "decoyCtrlSpace "),
           text("CTRL+Ctrl", "decoyCtrlCtrl "),
           text("ALT+Alt", "decoyAltAlt "),
           text("CTRL+ALT+Alt", "decoyCtrlAltAlt "),
           text("CTRL+Shift", "decoyCtrlShift "),
           text("Shift", "decoyShift ")});
    const ChordCase cases[] = {
        {"ctrl+a", 0, 0, "ctrlA", ""},
        {"alt+a", 0, 0, "altA", ""},
        {"ctrl+alt+a", 0, 0, "ctrlAltA", ""},
        {"ctrl+shift+a", 0, 0, "ctrlA", ""},
        {"ctrl+5", 0, 0, "ctrl5", ""},
        {"alt+7", 0, 0, "alt7", ""},
        {"ctrl+alt+F2", 0, 0, "ctrlAltF2", ""},
        {"F1", 0, 0, "f1", ""},
        {"F2", 0, 0, "f2", ""},
        {"shift+F2", 0, 0, "f2", ""},
        {"F9", 0, 0, "f9", ""},
        {"alt+F9", 0, 0, "altF9", ""},
        {"ctrl+up", 0, 0, "ctrlUp", ""},
        {"up", 0, 0, "up", ""},
        // F13 has no name in this keyboard layout.
        {0, kHostCtrl, VK_F13, "ctrlEmpty", ""},
        {0, kHostAlt, VK_F13, "altEmpty", ""},
        {0, 0, VK_F13, 0, ""},
        {"a", 0, 0, 0, "a"},
        {"5", 0, 0, 0, "5"},
        {"shift+a", 0, 0, 0, "A"},
        {"F10", 0, 0, 0, ""},
        {"ctrl+F10", 0, 0, 0, ""},
        {"alt+F10", 0, 0, 0, ""},
        {"ctrl+alt+F10", 0, 0, 0, ""},
        {"shift+F10", 0, 0, 0, ""},
        {"F11", 0, 0, 0, ""},
        {"ctrl+F12", 0, 0, 0, ""},
        {"ctrl+escape", 0, 0, 0, ""},
        {"ctrl+tab", 0, 0, 0, ""},
        {"ctrl+space", 0, 0, 0, ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const ChordCase& c = cases[i];
        std::string shown = c.chord ? c.chord : "virtual key " + std::to_string(c.virtualKey);
        std::string output = c.chord ? press(c.chord) : press(c.modifiers, c.virtualKey);
        EXPECT_EQ(c.runs ? unknown(c.runs) : "", output) << "case " << i << ": " << shown;
        EXPECT_STREQ(c.pending, hostPendingInput()) << "case " << i << ": " << shown;
        while (*hostPendingInput())
            hostTypeChar('\b');
    }
}

// Lets go of the keys it was given that are still down, however the test ends.
struct KeysLetGo {
    std::vector<UINT> keys;
    ~KeysLetGo()
    {
        for (UINT k : keys)
            if (GetAsyncKeyState(k) < 0)
                sendKeyEvent(k, true);
    }
};

struct HandCase {
    std::vector<UINT> held;  // in the order they go down
    UINT virtualKey;
    const char* runs;
};

TEST_F(VorelTest, RightHandCtrlAndAltFormTheSameChords)
{
    // The right Alt key is what AltGr layouts send, with the left Ctrl: each side is Ctrl or Alt.
    start({text("CTRL+A", "ctrlA "), text("ALT+A", "altA "), text("CTRL+ALT+A", "ctrlAltA "), text("ALT+F9", "altF9 "),
           text("CTRL+F9", "ctrlF9 "), text("CTRL+ALT+F2", "ctrlAltF2 ")});
    const HandCase cases[] = {
        {{VK_RMENU}, 'A', "altA"},
        {{VK_RCONTROL}, 'A', "ctrlA"},
        {{VK_RMENU}, VK_F9, "altF9"},
        {{VK_RCONTROL}, VK_F9, "ctrlF9"},
        {{VK_RCONTROL, VK_RMENU}, 'A', "ctrlAltA"},
        {{VK_LCONTROL, VK_RMENU}, VK_F2, "ctrlAltF2"},
        {{VK_RCONTROL, VK_LMENU}, 'A', "ctrlAltA"},
        {{VK_LMENU}, 'A', "altA"},
        {{VK_LCONTROL}, 'A', "ctrlA"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const HandCase& c = cases[i];
        KeysLetGo letGo{c.held};
        std::string output = during([&] {
            for (UINT k : c.held)
                sendKeyEvent(k, false);
            sendKeyEvent(c.virtualKey, false);
            sendKeyEvent(c.virtualKey, true);
            for (size_t k = c.held.size(); k-- > 0;)
                sendKeyEvent(c.held[k], true);
        });
        EXPECT_EQ(unknown(c.runs), output) << "case " << i << ": " << c.runs;
        EXPECT_STREQ("", hostPendingInput()) << "case " << i << ": " << c.runs;
        while (*hostPendingInput())
            hostTypeChar('\b');
    }
}

}  // namespace
