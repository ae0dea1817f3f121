// The host's windows: the headless main window, and window mode's frame with its drawing window.
#include "contract_check.h"

namespace {

const char kMainClass[] = "VorelHostWindow";
const char kFrameClass[] = "VorelHostFrame";
const char kDrawingClass[] = "VorelDrawingWindow";
const char kTitle[] = "Vorel stand-in host";

HWND mainWindow = 0;
HWND drawingWindow = 0;  // window mode only: headless, the main window takes the keys itself
HostWindowHook windowHook = 0;

// The headless main window: the drawing window and the keyboard target in one, without a menu.
LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CHAR: hostTypeChar((char)wParam); return 0;
    case WM_SYSCHAR:  // Alt+key: no menu bar to open, and no beep
        return 0;
    case WM_SYSCOMMAND:
        // Alt and F10 alone would enter the menu loop and wait there for more keys.
        if ((wParam & 0xFFF0) == SC_KEYMENU)
            return 0;
        break;
    case WM_HELP:  // F1 is the user's to bind
        return 0;
    case WM_CLOSE: return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Window mode's main window: a frame with a menu bar that Alt and F10 open, as everywhere.
LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (windowHook && windowHook(window, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_SETFOCUS:  // keys belong to the drawing window whenever the frame is active
        if (drawingWindow)
            SetFocus(drawingWindow);
        return 0;
    case WM_HELP:  // F1 is the user's to bind
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Window mode's drawing window: it has the keyboard focus, and its characters are typed into the
// command line.
LRESULT CALLBACK drawingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN)
        SetFocus(window);
    LRESULT result = 0;
    if (windowHook && windowHook(window, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_CHAR: hostTypeChar((char)wParam); return 0;
    case WM_HELP: return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// background is a system colour (COLOR_...); icon may be 0.
void registerClass(const char* name, WNDPROC procedure, UINT style, HICON icon, int background)
{
    WNDCLASSA wc = {};
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleA(0);
    wc.hIcon = icon;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(INT_PTR)(background + 1);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

}  // namespace

void hostSetWindowHook(HostWindowHook hook) { windowHook = hook; }

HWND hostCreateMainWindow(bool visible)
{
    if (mainWindow)
        return mainWindow;
    if (!visible)
        hostUseOwnDesktop(false);
    registerClass(kMainClass, mainWindowProc, 0, 0, COLOR_WINDOW);
    mainWindow = CreateWindowA(kMainClass, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, 0, 0,
                               GetModuleHandleA(0), 0);
    if (!mainWindow)
        return 0;
    hostWatchModalLoops();
    // Without a display the window still has to be the foreground one: keyboard input goes there.
    ShowWindow(mainWindow, visible ? SW_SHOW : SW_SHOWNOACTIVATE);
    SetForegroundWindow(mainWindow);
    SetActiveWindow(mainWindow);
    SetFocus(mainWindow);
    hostPumpMessages();
    return mainWindow;
}

HWND hostCreateFrameWindow(HMENU menu)
{
    if (mainWindow)
        return mainWindow;
    hostUseOwnDesktop(true);
    HINSTANCE instance = GetModuleHandleA(0);
    registerClass(kFrameClass, frameWindowProc, 0, LoadIcon(0, IDI_APPLICATION), COLOR_BTNFACE);
    registerClass(kDrawingClass, drawingWindowProc, CS_HREDRAW | CS_VREDRAW, 0, COLOR_WINDOW);
    mainWindow = CreateWindowA(kFrameClass, kTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                               900, 660, 0, menu, instance, 0);
    if (!mainWindow)
        return 0;
    drawingWindow = CreateWindowExA(WS_EX_CLIENTEDGE, kDrawingClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, mainWindow,
                                    0, instance, 0);
    if (!drawingWindow) {
        DestroyWindow(mainWindow);
        mainWindow = 0;
        return 0;
    }
    hostWatchModalLoops();
    ShowWindow(mainWindow, SW_SHOW);
    UpdateWindow(mainWindow);
    SetForegroundWindow(mainWindow);
    SetFocus(drawingWindow);
    hostPumpMessages();
    return mainWindow;
}

HWND hostDrawingWindow() { return drawingWindow ? drawingWindow : mainWindow; }

void hostDestroyMainWindow()
{
    if (mainWindow)
        DestroyWindow(mainWindow);
    mainWindow = drawingWindow = 0;
    hostStopWatchingModalLoops();
}

extern "C" HWND adsw_acadMainWnd()
{
    CONTRACT_CALL("adsw_acadMainWnd");
    return mainWindow;
}
