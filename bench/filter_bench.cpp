// Measures the per-message cost of Vorel's keyboard filter, loaded into the stand-in host, beside
// an empty filter and TranslateAcceleratorA with an 80-entry table on the same messages.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "host_control.h"

static const char loaderKey[] = "Software\\Quintan\\Vorel2000";
static const int kSlots = 80;
static const int kRounds = 7;

static int emptyFilter(MSG*) { return 0; }

static double secondsPerTick;

static double now()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart * secondsPerTick;
}

// The 80 bindings: 79 Ctrl and Alt chords that the plain key-downs below never form, then F9.
static void writeBindings(ACCEL* accelerators)
{
    HKEY key;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, loaderKey, 0, 0, 0, KEY_ALL_ACCESS, 0, &key, 0);
    static const char keys[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    int n = 0;
    for (int alt = 0; alt < 2 && n < kSlots - 1; ++alt)
        for (int i = 0; keys[i] && n < kSlots - 1; ++i, ++n) {
            char name[16];
            snprintf(name, sizeof name, "%s+%c", alt ? "ALT" : "CTRL", keys[i]);
            RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)"SNAP ", 6);
            accelerators[n].fVirt = FVIRTKEY | (alt ? FALT : FCONTROL);
            accelerators[n].key = (WORD)keys[i];
            accelerators[n].cmd = (WORD)(100 + n);
        }
    for (int i = 0; keys[i] && n < kSlots - 1; ++i, ++n) {
        char name[16];
        snprintf(name, sizeof name, "CTRL+ALT+%c", keys[i]);
        RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)"SNAP ", 6);
        accelerators[n].fVirt = FVIRTKEY | FCONTROL | FALT;
        accelerators[n].key = (WORD)keys[i];
        accelerators[n].cmd = (WORD)(100 + n);
    }
    // Names sort after every "ALT+" and "CTRL+" one, so the registry lists F9 last.
    RegSetValueExA(key, "F9", 0, REG_SZ, (const BYTE*)"ORTHO ", 7);
    accelerators[n].fVirt = FVIRTKEY;
    accelerators[n].key = VK_F9;
    accelerators[n].cmd = (WORD)(100 + n);
    RegCloseKey(key);
}

static MSG keyDown(HWND window, UINT virtualKey)
{
    MSG msg = {};
    msg.hwnd = window;
    msg.message = WM_KEYDOWN;
    msg.wParam = virtualKey;
    msg.lParam = 1 | (MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC) << 16);
    return msg;
}

// Seconds for calls messages; the record is copied afresh for every call, as the filter may
// rewrite it.
template <typename Handle> static double timeCalls(Handle handle, const MSG& sample, long calls)
{
    double start = now();
    for (long i = 0; i < calls; ++i) {
        MSG msg = sample;
        handle(&msg);
    }
    return now() - start;
}

// Nanoseconds per message: rounds of about 20 ms each, so that figures a thousand times apart
// take about as long to measure; the fastest round counts.
template <typename Handle> static double nsPerMessage(Handle handle, const MSG& sample)
{
    long calls = 1;
    while (timeCalls(handle, sample, calls) < 0.02 && calls < (1L << 26))
        calls *= 2;
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        double elapsed = timeCalls(handle, sample, calls) / calls;
        if (elapsed < best)
            best = elapsed;
    }
    return best * 1e9;
}

static void fullPathBeside(const char* file, char* path, int size)
{
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(0, exe, MAX_PATH);
    exe[n] = 0;
    char* slash = strrchr(exe, '\\');
    if (slash)
        slash[1] = 0;
    snprintf(path, size, "%s%s", exe, file);
}

static void discardOutput(const char*) {}

int main()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    secondsPerTick = 1.0 / frequency.QuadPart;

    HWND window = hostCreateMainWindow(false);
    if (!window || !hostBeginRegistrySandbox()) {
        fprintf(stderr, "filter_bench: cannot set up the host\n");
        return 1;
    }
    ACCEL accelerators[kSlots];
    writeBindings(accelerators);
    HACCEL acceleratorTable = CreateAcceleratorTableA(accelerators, kSlots);

    // No drawing is open, so a matching key's command text goes nowhere: the figure is the
    // filter's own work and the host's document lookup, not the command that would run.
    hostSetOutput(discardOutput);
    char path[MAX_PATH], error[300];
    fullPathBeside("Vorel.arx", path, sizeof path);
    if (!hostLoadModule(path, error, sizeof error) || hostFilterCount() != 1) {
        fprintf(stderr, "filter_bench: %s\n", error);
        return 1;
    }
    hostReleaseModifiers();
    AcedFilterWinMsgFn vorelFilter = hostFilterAt(0);

    MSG mouseMove = {};
    mouseMove.hwnd = window;
    mouseMove.message = WM_MOUSEMOVE;
    mouseMove.lParam = MAKELPARAM(10, 20);

    struct Case {
        const char* what;
        MSG msg;
    } cases[] = {
        {"non-key message (WM_MOUSEMOVE)", mouseMove},
        {"key-down forming no chord (A)", keyDown(window, 'A')},
        {"chord matching none of 80 (F1)", keyDown(window, VK_F1)},
        {"chord matching the 80th (F9)", keyDown(window, VK_F9)},
    };

    // The last case must really match: the filter rewrites the record into a backspace.
    MSG check = cases[3].msg;
    vorelFilter(&check);
    if (check.message != WM_CHAR || check.wParam != 8) {
        fprintf(stderr, "filter_bench: F9 did not match the 80th binding\n");
        return 1;
    }

    // Called through a pointer the compiler cannot see through, so the empty filter is a real call.
    AcedFilterWinMsgFn volatile empty = emptyFilter;
    printf("Vorel keyboard filter in the stand-in host: ns per message, fastest of %d rounds\n\n", kRounds);
    printf("%-32s %10s %10s %10s %12s %12s\n", "message", "Vorel", "empty", "accel80", "Vorel/empty",
           "Vorel/accel");
    for (const Case& c : cases) {
        double vorel = nsPerMessage([&](MSG* msg) { vorelFilter(msg); }, c.msg);
        double none = nsPerMessage([&](MSG* msg) { empty(msg); }, c.msg);
        double accel = nsPerMessage([&](MSG* msg) { TranslateAcceleratorA(msg->hwnd, acceleratorTable, msg); }, c.msg);
        printf("%-32s %10.1f %10.1f %10.1f %12.1f %12.3f\n", c.what, vorel, none, accel, vorel / none, vorel / accel);
    }
    // What every key-down costs before the table is looked at: the system's answers.
    double system = nsPerMessage(
        [](MSG* msg) {
            char name[60];
            GetKeyNameTextA((LONG)msg->lParam, name, sizeof name);
            GetAsyncKeyState(VK_MENU);
            GetAsyncKeyState(VK_CONTROL);
        },
        cases[2].msg);
    printf("\nGetKeyNameTextA + 2 x GetAsyncKeyState alone (F1): %.1f ns, %.0f%% of the F1 figure\n", system,
           100 * system / nsPerMessage([&](MSG* msg) { vorelFilter(msg); }, cases[2].msg));

    DestroyAcceleratorTable(acceleratorTable);
    hostUnloadAllModules();
    hostEndRegistrySandbox();
    hostDestroyMainWindow();
    return 0;
}
