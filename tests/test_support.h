// What the in-process suites share: files beside the test program, key events as a keyboard
// sends them, the host's output kept for a test to read, and the fixture that gives each test a
// registry of its own and leaves the host as it found it.
#pragma once

#include "contract_breaches.h"
#include "host_control.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

// A file in the test program's folder, where the build puts Vorel.arx and the sample files.
inline std::string besideTestProgram(const char* file) { return std::string(hostProgramFolder()) + file; }
inline std::string vorelPath() { return besideTestProgram("Vorel.arx"); }

// One key event as a keyboard sends it. The right-hand Ctrl and Alt keys are extended keys.
inline INPUT keyEvent(UINT virtualKey, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = (WORD)virtualKey;
    in.ki.wScan = (WORD)MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
    in.ki.dwFlags =
        (up ? KEYEVENTF_KEYUP : 0) | (virtualKey == VK_RCONTROL || virtualKey == VK_RMENU ? KEYEVENTF_EXTENDEDKEY : 0);
    return in;
}

// A key event as the keyboard sends it, then the host's turn.
inline void sendKeyEvent(UINT virtualKey, bool up)
{
    INPUT in = keyEvent(virtualKey, up);
    SendInput(1, &in, sizeof in);
    hostPumpMessages();
}

// What the host printed while a HostTest ran (or since a test cleared it), as the command line
// shows it.
inline std::string transcript;
inline void keepOutput(const char* text) { transcript += text; }

// Each test has a registry of its own (HKEY_LOCAL_MACHINE redirected to a scratch key) and the
// host's output in transcript; however it ends, no modifier is left down, filters are taken
// again, no module stays loaded, no drawing open and nothing typed, and the registry and the
// output are the host's again.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        transcript.clear();
        hostSetOutput(keepOutput);
        ASSERT_TRUE(hostBeginRegistrySandbox());
    }

    void TearDown() override
    {
        hostReleaseModifiers();
        hostRefuseFilters(false);
        hostUnloadAllModules();
        while (hostDrawingCount() > 0)
            hostCloseDrawing();
        while (*hostPendingInput())
            hostTypeChar('\b');
        hostEndRegistrySandbox();
        hostSetOutput(0);
    }
};

// A HostTest with the host's headless main window, the drawing window that takes keys and
// commands; made by the first test that needs it and kept.
class HostWindowTest : public HostTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hostCreateMainWindow(false));
        HostTest::SetUp();
    }
};
