// Watching the modal loops of the host's thread, so that a session goes on inside each of them.
//
// A dialog, a menu, or moving and sizing a window by keyboard runs a message loop of its own, out
// of the host's reach until it ends. Three hooks on the host's thread and one wake message of the
// host's own find each such loop's idle turns, and the session runs in those:
//
//   WH_CALLWNDPROC   sent messages, before the window procedure
//       WM_ENTERIDLE ............................ idle turn (dialog and menu loops say they wait)
//       WM_SYSCOMMAND SC_MOVE / SC_SIZE ......... post the first wake   \  the quiet loops,
//       WM_INITDIALOG of a DS_NOIDLEMSG dialog .. post the first wake   /  which never say so
//   WH_GETMESSAGE    posted messages, as they are taken from the queue
//       WM_SYSCOMMAND SC_MOVE / SC_SIZE ......... post the first wake (the menu posts these)
//   WH_MSGFILTER     each message a modal loop handles (its code names the loop); in a quiet loop:
//       any message but the wake ................ keep one wake waiting behind it
//       a wake not seen yet, the queue empty .... idle turn (a dialog's loop shows each message
//                                                 to the hook twice; wakes are numbered)
//
// So while a quiet loop runs, one wake waits in the queue, and the wake that finds nothing else
// waiting is the loop's idle turn. A loop handling a key press:
//
//   the loop takes   then waiting   the hooks
//   key down         key up         no wake waits: post wake 1
//   wake 1           key up         something still waits: no turn
//   key up           -              post wake 2
//   wake 2           -              nothing waits: idle turn
//
// An idle turn sends the next queued key event; when none is left, the idle handler (the script
// runner) has its turn.
#include "host_internal.h"

#include <cstring>
#include <vector>

namespace {

HostIdleFn idleHandler = 0;
HHOOK sentHook = 0;  // sent messages, WM_ENTERIDLE among them
HHOOK loopHook = 0;  // messages inside modal loops
HHOOK postedHook = 0;  // posted messages as they are taken from the queue
UINT wakeMessage = 0;  // the host's own: it wakes a modal loop that never says it went idle
WPARAM wakesPosted = 0, wakeHandled = 0;  // each wake is numbered, to be handled once
std::vector<HWND> quietDialogs;  // running dialogs that never say they went idle, newest last
HWND sizingWindow = 0;  // the window a keyboard Move or Size loop runs for

// The code the move and size loop hands its messages to the filter hooks with (missing from these
// headers).
const int kMsgfSize = 4;

// A modal loop went idle: queued key events go out one at a time, then the idle handler has its
// turn. dialog is what the loop names in WM_ENTERIDLE: the dialog, a menu's popup window, or 0.
void enterIdle(HWND dialog)
{
    if (hostSendNextInput())
        return;
    if (idleHandler) {
        hostEnterIdleTurn();
        bool acted = idleHandler(dialog);
        hostLeaveIdleTurn();
        // Input the action queued goes out now; otherwise wake the loop so it comes back idle.
        if (acted && !hostSendNextInput())
            PostMessageA(dialog, WM_NULL, 0, 0);
    }
}

// Two kinds of modal loop never say they went idle; they only wait for the next message: the loop
// that moves or sizes a window by keyboard (Move or Size from its system menu), and the loop of a
// dialog made not to (DS_NOIDLEMSG: a message box, such as a file dialog's "File does not exist").
// The host keeps one wake message of its own waiting behind whatever such a loop handles, and the
// wake that finds nothing else waiting is the loop's idle turn: the session goes on inside it, and
// the keys that end the loop end it as a person's would.
void wakeQuietLoop(HWND window)
{
    MSG waiting;
    if (!PeekMessageA(&waiting, 0, wakeMessage, wakeMessage, PM_NOREMOVE))
        PostMessageA(window, wakeMessage, ++wakesPosted, 0);
}

bool startsSizeLoop(UINT message, WPARAM wParam)
{
    return message == WM_SYSCOMMAND && ((wParam & 0xFFF0) == SC_MOVE || (wParam & 0xFFF0) == SC_SIZE);
}

// The quiet loop running now, innermost first: a Move or Size loop, else the newest quiet dialog.
HWND runningQuietLoop()
{
    if (sizingWindow)
        return sizingWindow;
    return quietDialogs.empty() ? 0 : quietDialogs.back();
}

bool isDialog(HWND window)
{
    char className[8];
    return window && GetClassNameA(window, className, sizeof className) && strcmp(className, "#32770") == 0;
}

bool isQuietDialog(HWND window) { return isDialog(window) && (GetWindowLongA(window, GWL_STYLE) & DS_NOIDLEMSG); }

// The quiet loop a message belongs to, or 0. A loop hands the hooks the messages of every window
// of the thread; which loop it is shows in the code it passes, and for a dialog's loop, in which
// dialog is the newest one running.
HWND quietLoopWindow(int code, const MSG* msg)
{
    if (code == kMsgfSize)
        return msg->hwnd ? msg->hwnd : hostDrawingWindow();
    if (code == MSGF_DIALOGBOX && !quietDialogs.empty())
        return quietDialogs.back();
    return 0;
}

LRESULT CALLBACK watchLoopMessages(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* msg = (const MSG*)lParam;
    HWND loopWindow = quietLoopWindow(code, msg);
    if (loopWindow) {
        MSG waiting;
        if (msg->message != wakeMessage) {
            wakeQuietLoop(loopWindow);
        } else if (msg->wParam != wakeHandled && !PeekMessageA(&waiting, 0, 0, 0, PM_NOREMOVE)) {
            // A dialog's loop hands each message to the hooks twice (itself, then IsDialogMessage).
            wakeHandled = msg->wParam;
            enterIdle(loopWindow);
        }
    }
    return CallNextHookEx(loopHook, code, wParam, lParam);
}

// The menu posts its Move and Size commands; the first wake waits behind them.
LRESULT CALLBACK watchPostedMessages(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* msg = (const MSG*)lParam;
    if (code == HC_ACTION && wParam == PM_REMOVE && startsSizeLoop(msg->message, msg->wParam))
        wakeQuietLoop(msg->hwnd);
    return CallNextHookEx(postedHook, code, wParam, lParam);
}

void forgetQuietDialog(HWND window)
{
    for (size_t i = quietDialogs.size(); i-- > 0;)
        if (quietDialogs[i] == window)
            quietDialogs.erase(quietDialogs.begin() + i);
}

// Every other modal loop of this thread says it went idle with WM_ENTERIDLE to a window of its own
// choosing: a dialog's loop to the dialog's owner, a menu loop to the window the menu belongs to
// (the dialog itself for its system menu, the frame for its menu bar, a control for its context
// menu). Seen here, before that window's procedure, the session goes on in each of them alike.
LRESULT CALLBACK watchSentMessages(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* sent = (const CWPSTRUCT*)lParam;
    if (code == HC_ACTION && sent->message == WM_ENTERIDLE)
        enterIdle((HWND)sent->lParam);
    // The first wake of a quiet loop waits for it in the queue.
    if (code == HC_ACTION && startsSizeLoop(sent->message, sent->wParam))
        wakeQuietLoop(sent->hwnd);
    if (code == HC_ACTION && sent->message == WM_INITDIALOG && isQuietDialog(sent->hwnd)) {
        quietDialogs.push_back(sent->hwnd);
        wakeQuietLoop(sent->hwnd);
    }
    if (code == HC_ACTION && sent->message == WM_ENTERSIZEMOVE)
        sizingWindow = sent->hwnd;
    if (code == HC_ACTION && (sent->message == WM_EXITSIZEMOVE || sent->message == WM_NCDESTROY) &&
        sent->hwnd == sizingWindow)
        sizingWindow = 0;
    if (code == HC_ACTION && sent->message == WM_NCDESTROY)
        forgetQuietDialog(sent->hwnd);
    // A menu or a dialog opened inside a quiet loop (Alt, F10, Alt+Space; Wine's About box from the
    // system menu) runs a loop of its own, which takes the waiting wake with it: the quiet loop it
    // returns to needs a new one.
    if (code == HC_ACTION &&
        (sent->message == WM_EXITMENULOOP || (sent->message == WM_NCDESTROY && isDialog(sent->hwnd))) &&
        runningQuietLoop())
        wakeQuietLoop(runningQuietLoop());
    return CallNextHookEx(sentHook, code, wParam, lParam);
}

}  // namespace

void hostSetIdleHandler(HostIdleFn fn) { idleHandler = fn; }

void hostWatchModalLoops()
{
    if (sentHook)
        return;
    DWORD thread = GetCurrentThreadId();
    wakeMessage = RegisterWindowMessageA("VorelHostWakeQuietLoop");
    sentHook = SetWindowsHookExA(WH_CALLWNDPROC, watchSentMessages, 0, thread);
    loopHook = SetWindowsHookExA(WH_MSGFILTER, watchLoopMessages, 0, thread);
    postedHook = SetWindowsHookExA(WH_GETMESSAGE, watchPostedMessages, 0, thread);
}

void hostStopWatchingModalLoops()
{
    for (HHOOK* hook : {&sentHook, &loopHook, &postedHook}) {
        if (*hook)
            UnhookWindowsHookEx(*hook);
        *hook = 0;
    }
}
