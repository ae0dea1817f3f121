// The host window, its message loop with the registered filters, and the command line.
#include "host_internal.h"

#include <deque>
#include <string>

std::vector<HostCommand> hostCommands;
std::vector<AcedFilterWinMsgFn> hostFilters;
std::vector<HostRunningCommand> hostRunningCommands;

namespace {

struct QueuedString {
    HostDocument* document;
    std::string text;
};

HWND mainWindow = 0;
HWND drawingWindow = 0;  // window mode only: headless, the main window takes the keys itself
HostWindowHook windowHook = 0;
bool refuseFilters = false;
std::string pendingInput;
std::deque<QueuedString> queuedStrings;
bool runningQueuedStrings = false;

// The command line holds one word; longer input is cut here.
const size_t kMaxPendingInput = 255;

void printVariables()
{
    int snap = 0, ortho = 0;
    hostGetVar("snapmode", &snap);
    hostGetVar("orthomode", &ortho);
    hostPrintf("snapmode = %d, orthomode = %d\n", snap, ortho);
}

void toggleVariable(const char* name)
{
    int value = 0;
    if (!hostGetVar(name, &value))
        return;
    hostSetVar(name, value ? 0 : 1);
    hostPrintf("%s = %d\n", name, value ? 0 : 1);
}

void submitPendingInput()
{
    if (pendingInput.empty())
        return;
    std::string word;
    word.swap(pendingInput);
    hostPrintf("Command: %s\n", word.c_str());
    if (runHostCommand(word.c_str()))
        return;
    for (const HostCommand& c : hostCommands)
        if (sameText(c.localName.c_str(), word.c_str()) || sameText(c.globalName.c_str(), word.c_str())) {
            AcRxFunctionPtr handler = c.handler;  // the handler may change the command list
            hostRunningCommands.push_back({c.localName, handler, hostActiveDocument});
            handler();
            hostRunningCommands.pop_back();
            return;
        }
    hostPrintf("Unknown command \"%s\".\n", word.c_str());
}

// The headless main window: the drawing window and the keyboard target in one, without a menu.
LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CHAR:
        hostTypeChar((char)wParam);
        return 0;
    case WM_SYSCHAR:  // Alt+key: no menu bar to open, and no beep
        return 0;
    case WM_SYSCOMMAND:
        // Alt and F10 alone would enter the menu loop and wait there for more keys.
        if ((wParam & 0xFFF0) == SC_KEYMENU)
            return 0;
        break;
    case WM_HELP:  // F1 is the user's to bind
        return 0;
    case WM_CLOSE:
        return 0;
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
    case WM_CHAR:
        hostTypeChar((char)wParam);
        return 0;
    case WM_HELP:
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void hostSetWindowHook(HostWindowHook hook) { windowHook = hook; }

HWND hostCreateMainWindow(bool visible)
{
    if (mainWindow)
        return mainWindow;
    if (!visible)
        hostUseOwnDesktop(false);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = mainWindowProc;
    wc.hInstance = GetModuleHandleA(0);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "VorelHostWindow";
    RegisterClassA(&wc);
    mainWindow = CreateWindowA("VorelHostWindow", "Vorel stand-in host", WS_OVERLAPPEDWINDOW,
                               CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, 0, 0, wc.hInstance, 0);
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
    WNDCLASSA wc = {};
    wc.lpfnWndProc = frameWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hIcon = LoadIcon(0, IDI_APPLICATION);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = "VorelHostFrame";
    RegisterClassA(&wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = drawingWindowProc;
    wc.hIcon = 0;
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "VorelDrawingWindow";
    RegisterClassA(&wc);
    mainWindow = CreateWindowA("VorelHostFrame", "Vorel stand-in host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                               CW_USEDEFAULT, CW_USEDEFAULT, 900, 660, 0, menu, instance, 0);
    if (!mainWindow)
        return 0;
    drawingWindow = CreateWindowExA(WS_EX_CLIENTEDGE, "VorelDrawingWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                    mainWindow, 0, instance, 0);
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

extern "C" HWND adsw_acadMainWnd() { return mainWindow; }

void hostProcessMessage(MSG* msg)
{
    // Each filter sees the record as the one before left it; a filter may remove itself.
    std::vector<AcedFilterWinMsgFn> filters = hostFilters;
    UINT before = msg->message;
    for (AcedFilterWinMsgFn f : filters)
        f(msg);
    // Alt going up opens the menu bar only when no other key went down while it was held; the
    // default window procedure judges that from the key messages it sees, and never sees a key
    // that a filter took. It is told instead, as the mode that the Alt press armed is cancelled.
    if ((before == WM_KEYDOWN || before == WM_SYSKEYDOWN) && msg->message != before && GetKeyState(VK_MENU) < 0)
        DefWindowProcA(msg->hwnd ? msg->hwnd : mainWindow, WM_CANCELMODE, 0, 0);
    TranslateMessage(msg);
    DispatchMessageA(msg);
    hostRunQueuedStrings();
}

int hostPumpMessages()
{
    int processed = 0;
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        // WM_QUIT ends the loop that asked for it (window mode's, once a script is done), not this pump.
        if (msg.message == WM_QUIT) {
            PostQuitMessage((int)msg.wParam);
            break;
        }
        hostProcessMessage(&msg);
        ++processed;
    }
    hostRunQueuedStrings();
    return processed;
}

extern "C" int acedRegisterFilterWinMsg(AcedFilterWinMsgFn filter)
{
    if (!filter || refuseFilters)
        return 0;
    for (AcedFilterWinMsgFn f : hostFilters)
        if (f == filter)
            return 0;
    hostFilters.push_back(filter);
    return 1;
}

extern "C" int acedRemoveFilterWinMsg(AcedFilterWinMsgFn filter)
{
    for (size_t i = 0; i < hostFilters.size(); ++i)
        if (hostFilters[i] == filter) {
            hostFilters.erase(hostFilters.begin() + i);
            return 1;
        }
    return 0;
}

void hostRefuseFilters(bool refuse) { refuseFilters = refuse; }
int hostFilterCount() { return (int)hostFilters.size(); }
AcedFilterWinMsgFn hostFilterAt(int index)
{
    return index >= 0 && index < (int)hostFilters.size() ? hostFilters[index] : 0;
}
int hostCommandCount() { return (int)hostCommands.size(); }

bool hostCommandExists(const char* name) { return hostCommandGroup(name) != 0; }

const char* hostCommandGroup(const char* name)
{
    for (const HostCommand& c : hostCommands)
        if (sameText(c.localName.c_str(), name) || sameText(c.globalName.c_str(), name))
            return c.group.c_str();
    return 0;
}

void hostTypeChar(char c)
{
    if (c == '\b') {
        if (!pendingInput.empty())
            pendingInput.erase(pendingInput.size() - 1);
    } else if (c == '\r' || c == '\n' || c == ' ') {
        submitPendingInput();
    } else if ((unsigned char)c >= 0x20 && c != 0x7F && pendingInput.size() < kMaxPendingInput) {
        pendingInput += c;
    }
}

const char* hostPendingInput() { return pendingInput.c_str(); }

void hostTypeText(const char* text)
{
    for (; *text; ++text)
        hostTypeChar(*text);
}

void hostQueueString(HostDocument* document, const char* text) { queuedStrings.push_back({document, text}); }

void hostRunQueuedStrings()
{
    // Text queued while queued text runs (a command that sends more) joins the same turn.
    if (runningQueuedStrings)
        return;
    runningQueuedStrings = true;
    while (!queuedStrings.empty()) {
        QueuedString next = queuedStrings.front();
        queuedStrings.pop_front();
        if (next.document != hostActiveDocument)
            hostActiveDocument = hostCurrentDocument = next.document;
        hostTypeText(next.text.c_str());
    }
    runningQueuedStrings = false;
}

void hostForgetDocument(HostDocument* document)
{
    for (size_t i = queuedStrings.size(); i-- > 0;)
        if (queuedStrings[i].document == document)
            queuedStrings.erase(queuedStrings.begin() + i);
}

bool runHostCommand(const char* word)
{
    HostRequest request;
    bool ours = sameText(word, "SNAP") || sameText(word, "ORTHO") || sameText(word, "SELECT") || sameText(word, "PICK");
    if (ours && !hostActiveDrawingName()) {
        hostPrintf("No drawing is open.\n");
        return true;
    }
    if (sameText(word, "SNAP")) {
        toggleVariable("snapmode");
    } else if (sameText(word, "ORTHO")) {
        toggleVariable("orthomode");
    } else if (sameText(word, "SELECT") || sameText(word, "PICK")) {
        request = sameText(word, "SELECT") ? kReqSSGet : kReqEntsel;
        hostBeginRequest(request);
        printVariables();
        hostEndRequest(request);
    } else {
        return false;
    }
    return true;
}
