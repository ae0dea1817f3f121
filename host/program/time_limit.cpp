// The run's time limit, kept by a thread that ends the program when it is past.
#include "time_limit.h"

#include "exit_codes.h"
#include "host_control.h"
#include "program_messages.h"
#include "transcript_file.h"
#include "window_frame.h"

#include <cstdio>
#include <string>

namespace {

TimeLimit limit;
DWORD mainThread = 0;

DWORD WINAPI watchdog(void* started)
{
    SetEvent(started);
    Sleep(limit.seconds * 1000);
    complain(std::string(limit.what) + " did not finish within " + std::to_string(limit.seconds) + " s");
    fflush(stdout);
    flushTranscript();
    // The session runs on until the process ends: its writes must not reach the real registry.
    hostDiscardRegistrySandbox();
    if (limit.windowMode && SetThreadDesktop(GetThreadDesktop(mainThread)))
        hostCloseOwnDesktop();
    hostEndDesktopExplorer(mainThread);
    // Not ExitProcess: the main thread may be inside the C runtime reading a stream that never
    // ends, holding the locks the runtime's shutdown would wait for.
    TerminateProcess(GetCurrentProcess(), kExitTimeout);
    return 0;
}

}  // namespace

void startTimeLimit(const TimeLimit& given)
{
    limit = given;
    mainThread = GetCurrentThreadId();
    // Running before the program can end: under Wine a process that exits while a thread of it is
    // still starting can crash on its way out (exit code 139 instead of its own).
    HANDLE started = CreateEventA(0, TRUE, FALSE, 0);
    if (CreateThread(0, 0, watchdog, started, 0, 0))
        WaitForSingleObject(started, INFINITE);
}
