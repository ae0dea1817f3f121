// Window mode's frame under real key presses: Alt and F10 alone open its menu bar and Alt+F4
// closes it, while a key that a filter takes with Alt held never leaves the menu armed (whatever
// the order the keys go up) and never closes the window.
#include "test_support.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int menuLoops = 0;
int keysTaken = 0;
int closeRequests = 0;
int escapes = 0;
bool altF4Bound = false;

bool watchFrame(HWND, UINT message, WPARAM wParam, LPARAM, LRESULT* result)
{
    if (message == WM_ENTERMENULOOP)
        ++menuLoops;
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        ++closeRequests;  // counted, and the frame stays
        *result = 0;
        return true;
    }
    return false;
}

// As a module's keyboard filter does with a bound chord: Alt+S, Ctrl+Alt+U (and Alt+F4 when
// bound) become a backspace.
int takeChords(MSG* msg)
{
    if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && GetKeyState(VK_MENU) < 0 &&
        (msg->wParam == 'S' || msg->wParam == 'U' || (msg->wParam == VK_F4 && altF4Bound))) {
        msg->message = WM_CHAR;
        msg->wParam = 8;
        ++keysTaken;
    }
    return 0;
}

// The menu loop's idle turns: Escape leaves the menu, so a case that opens it still ends.
bool leaveMenu(HWND)
{
    if (++escapes > 4)
        return false;
    hostPressKey(0, VK_ESCAPE);
    return true;
}

struct Key {
    UINT vk;
    bool up;
};

std::string describe(const std::vector<Key>& keys)
{
    std::string text;
    for (const Key& k : keys) {
        char one[16];
        snprintf(one, sizeof one, "%s%02X%s", text.empty() ? "" : " ", k.vk, k.up ? "^" : "v");
        text += one;
    }
    return text;
}

class WindowKeysTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Keys go to the foreground window of a desktop: this one's own, away from other tests.
        hostUseOwnDesktop(false);
        char desktop[64] = "";
        GetUserObjectInformationA(GetThreadDesktop(GetCurrentThreadId()), UOI_NAME, desktop, sizeof desktop, 0);
        ASSERT_STRNE(desktop, "Default");
        HMENU bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, 1, "E&xit");
        AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&File");
        hostSetWindowHook(watchFrame);
        ASSERT_TRUE(hostCreateFrameWindow(bar));
        ASSERT_TRUE(acedRegisterFilterWinMsg(takeChords));
        hostSetIdleHandler(leaveMenu);
    }
    static void TearDownTestSuite()
    {
        acedRemoveFilterWinMsg(takeChords);
        hostReleaseModifiers();
        hostDestroyMainWindow();
    }
    void TearDown() override
    {
        hostReleaseModifiers();
        while (*hostPendingInput())
            hostTypeChar('\b');
    }
};

TEST_F(WindowKeysTest, TheDrawingWindowHasTheKeys)
{
    EXPECT_NE(adsw_acadMainWnd(), hostDrawingWindow());
    EXPECT_EQ(hostDrawingWindow(), GetFocus());
    ASSERT_TRUE(hostTypeKeys("Ab1"));
    EXPECT_STREQ("Ab1", hostPendingInput());
}

TEST_F(WindowKeysTest, AltAndF10AloneOpenTheMenuBarAndATakenChordNever)
{
    const UINT alt = VK_MENU, ctrl = VK_CONTROL;
    struct Case {
        std::vector<Key> keys;
        bool altF4Bound;
        int menuLoops, keysTaken, closeRequests;
    };
    const Case cases[] = {
        {{{alt, false}, {alt, true}}, false, 1, 0, 0},
        {{{VK_F10, false}, {VK_F10, true}}, false, 1, 0, 0},
        {{{alt, false}, {'S', false}, {'S', true}, {alt, true}}, false, 0, 1, 0},
        // Alt let go before the key: the default window procedure never saw a key go down with it
        {{{alt, false}, {'S', false}, {alt, true}, {'S', true}}, false, 0, 1, 0},
        {{{alt, false}, {ctrl, false}, {'U', false}, {alt, true}, {'U', true}, {ctrl, true}}, false, 0, 1, 0},
        // after a taken chord, Alt alone opens the menu bar as before
        {{{alt, false}, {'S', false}, {alt, true}, {'S', true}, {alt, false}, {alt, true}}, false, 1, 1, 0},
        // Alt+F4 closes the window, unless it is bound
        {{{alt, false}, {VK_F4, false}, {VK_F4, true}, {alt, true}}, false, 0, 0, 1},
        {{{alt, false}, {VK_F4, false}, {VK_F4, true}, {alt, true}}, true, 0, 1, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + ": " + describe(cases[i].keys));
        menuLoops = keysTaken = closeRequests = escapes = 0;
        altF4Bound = cases[i].altF4Bound;
        for (const Key& k : cases[i].keys)
            sendKeyEvent(k.vk, k.up);
        EXPECT_EQ(cases[i].menuLoops, menuLoops) << "case " << i;
        EXPECT_EQ(cases[i].keysTaken, keysTaken) << "case " << i;
        EXPECT_EQ(cases[i].closeRequests, closeRequests) << "case " << i;
        // Whatever happened, typing reaches the command line again.
        ASSERT_TRUE(hostTypeKeys("x"));
        EXPECT_STREQ("x", hostPendingInput()) << "case " << i;
        hostTypeChar('\b');
    }
}

}  // namespace
