// A desktop of its own for the host, ready before its first window, and closed after its last.
#include "host_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The host's own desktops are named this and the process id, which tells them from any other.
const char kDesktopNamePrefix[] = "vhost-";

// Past any load a test meets; a session's watchdog ends a host that waits that long sooner.
const DWORD kDesktopStartLimitMs = 120000;
// A headless desktop's screen, as Wine's null driver gives one of its own.
const char kHeadlessDesktopSize[] = "1024x768";
// How long the program waits at its end for the explorer of its closed desktop to go.
const DWORD kDesktopEndLimitMs = 5000;

// Starting the desktop's explorer and ending it take turns. The program's end, at its exit or from
// the time limit's thread, waits for a start under way, however long it takes on a loaded
// machine; once the end has begun no explorer starts, and a thread that would start one then
// waits for the program's end: its first window would make Wine start an explorer of its own.
SRWLOCK explorerLock = SRWLOCK_INIT;
bool explorerStarted = false;
DWORD endingThread = 0;
HANDLE desktopExplorer = 0;

bool underWine()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The system's own explorer, as Wine starts it, not the 32-bit one a 32-bit host is redirected to,
// for the desktop fullName. It is given no standard input or output of the host's.
//
// A headless desktop names Wine's null driver itself (explorer's /desktop=NAME,SIZE,DRIVER): the
// prefix's own driver list (HKCU\Software\Wine\Drivers "Graphics", x11 alone in a fresh prefix)
// would fail there without a display, and no window could be made. The window's desktop takes
// the prefix's list, as it is to be seen.
bool createExplorer(char* fullName, const char* desktop, bool visible, PROCESS_INFORMATION& process)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.lpDesktop = fullName;
    startup.dwFlags = STARTF_USESTDHANDLES;
    char commandLine[200];
    if (visible)
        snprintf(commandLine, sizeof commandLine, "C:\\windows\\system32\\explorer.exe /desktop");
    else
        snprintf(commandLine, sizeof commandLine, "C:\\windows\\system32\\explorer.exe /desktop=%s,%s,null", desktop,
                 kHeadlessDesktopSize);
    void* redirection = 0;
    BOOL redirected = Wow64DisableWow64FsRedirection(&redirection);
    BOOL started = CreateProcessA(0, commandLine, 0, 0, FALSE, 0, 0, "C:\\windows\\system32", &startup, &process);
    if (redirected)
        Wow64RevertWow64FsRedirection(redirection);
    return started != FALSE;
}

void endExplorerAtExit() { hostEndDesktopExplorer(); }

// Under Wine a desktop gets its desktop window, and with it the display driver of every window
// on it, from an explorer.exe for that desktop. Wine starts one at the first window call on the
// desktop but waits only 10 s for it; on a loaded machine it can take longer, and the desktop is
// then made without a driver, so no window can be created on it. Started here, explorer gets the
// time it needs.
void startDesktopWindow(const char* desktop, bool visible)
{
    char station[64] = "", fullName[160];
    if (explorerStarted || !GetUserObjectInformationA(GetProcessWindowStation(), UOI_NAME, station, sizeof station, 0))
        return;
    explorerStarted = true;
    snprintf(fullName, sizeof fullName, "%s\\%s", station, desktop);
    AcquireSRWLockExclusive(&explorerLock);
    if (endingThread) {
        ReleaseSRWLockExclusive(&explorerLock);
        if (endingThread != GetCurrentThreadId())
            Sleep(INFINITE);
        return;
    }
    atexit(endExplorerAtExit);
    PROCESS_INFORMATION process;
    bool started = createExplorer(fullName, desktop, visible, process);
    if (started) {
        CloseHandle(process.hThread);
        desktopExplorer = process.hProcess;
    }
    ReleaseSRWLockExclusive(&explorerLock);
    // Idle once its desktop window is made; it returns as well if explorer ends. The handle stays
    // open until the program ends.
    if (started)
        WaitForInputIdle(process.hProcess, kDesktopStartLimitMs);
}

}  // namespace

// Wine ends a desktop's explorer a second after the desktop's last program has gone, and only once
// the desktop's window exists, which it does not while the explorer is still starting; until then
// the explorer holds the standard error it inherited (Wine passes it to every program it starts,
// whatever handles it is given), and whoever reads that waits. Nothing else is on the host's own
// desktop, so it is ended here at the host's exit, and waited for: no process outlives the host.
void hostEndDesktopExplorer(DWORD stoppedThread)
{
    AcquireSRWLockExclusive(&explorerLock);
    if (!endingThread)
        endingThread = GetCurrentThreadId();
    HANDLE explorer = desktopExplorer;
    desktopExplorer = 0;
    ReleaseSRWLockExclusive(&explorerLock);
    if (!explorer)
        return;
    if (HANDLE thread = stoppedThread ? OpenThread(THREAD_SUSPEND_RESUME, FALSE, stoppedThread) : 0) {
        SuspendThread(thread);
        CloseHandle(thread);
    }
    TerminateProcess(explorer, 0);
    WaitForSingleObject(explorer, kDesktopEndLimitMs);
}

// Key presses go to the foreground window of their desktop: each headless host gets a desktop
// of its own, so sessions running side by side never type into each other. Under Wine the window
// gets one too: a desktop's display driver is fixed when its first window opens, and the one Wine
// started its session with has none when a run without a display began that session. (On
// Windows the window stays on the user's desktop: another one is not on the screen.)
void hostUseOwnDesktop(bool visible)
{
    static bool done = false;
    if (done || (visible && !underWine()))
        return;
    char name[64];
    snprintf(name, sizeof name, "%s%lu", kDesktopNamePrefix, GetCurrentProcessId());
    HDESK desktop = CreateDesktopA(name, 0, 0, 0, GENERIC_ALL, 0);
    if (!desktop)
        return;
    if (underWine())
        startDesktopWindow(name, visible);
    done = SetThreadDesktop(desktop) != FALSE;
}

// Under Wine the window has a desktop of its own, and that desktop's explorer keeps its display
// open until the desktop closes, a while after the last window. Closed here and waited for, it is
// gone with the program: a display that ends just after (xvfb-run) hears from nothing of ours.
void hostCloseOwnDesktop()
{
    char name[64] = "";
    HDESK desktop = GetThreadDesktop(GetCurrentThreadId());
    if (!GetUserObjectInformationA(desktop, UOI_NAME, name, sizeof name, 0) ||
        strncmp(name, kDesktopNamePrefix, strlen(kDesktopNamePrefix)) != 0)
        return;
    HWND desktopWindow = GetDesktopWindow();
    DWORD explorer = 0;
    GetWindowThreadProcessId(desktopWindow, &explorer);
    HANDLE process = explorer ? OpenProcess(SYNCHRONIZE, FALSE, explorer) : 0;
    PostMessageA(desktopWindow, WM_CLOSE, 0, 0);
    if (process) {
        WaitForSingleObject(process, kDesktopEndLimitMs);
        CloseHandle(process);
    }
}
