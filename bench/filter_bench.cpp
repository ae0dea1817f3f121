// Measures the per-message cost of Vorel's keyboard filter, loaded into the stand-in host, beside
// an empty filter and the floor (only the calls the filter must make), both in a module loaded as
// Vorel is, and TranslateAcceleratorA with an 80-entry table; then one key really typed after an
// idle gap; then, once, the module's load time and HOOK's refill.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <x86intrin.h>

#include "host_control.h"

static const char loaderKey[] = "Software\\Quintan\\Vorel2000";
static const int kSlots = 80;
static const int kRounds = 1001;
static const double kRoundSeconds = 0.00002;
static const int kLoadRounds = 7;
// Typed keys: how many for each filter, and the pause before each, longer than the 50 ms for which
// the system keeps a thread's answers about key states.
static const int kTypedKeys = 25;
static const DWORD kTypingGapMs = 80;

static double secondsPerTick;
static double secondsPerCycle;

static double now()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart * secondsPerTick;
}

// The rounds are timed with the processor's time-stamp counter: under Wine the performance counter
// ticks at 10 MHz, too coarse for a round of a few calls. Its rate is taken from that counter.
static void calibrateCycles()
{
    double start = now();
    unsigned long long cycles = __rdtsc();
    while (now() - start < 0.05) {
    }
    secondsPerCycle = (now() - start) / (double)(__rdtsc() - cycles);
}

// ---- the 80 bindings: 79 Ctrl and Alt chords, then F9, which the registry lists last

static void writeBindings(ACCEL* accelerators)
{
    HKEY key;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, loaderKey, 0, 0, 0, KEY_ALL_ACCESS, 0, &key, 0);
    static const char keys[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static const char* const prefixes[] = {"CTRL+", "ALT+", "CTRL+ALT+"};
    static const BYTE flags[] = {FCONTROL, FALT, FCONTROL | FALT};
    int n = 0;
    for (int p = 0; p < 3; ++p)
        for (int i = 0; keys[i] && n < kSlots - 1; ++i, ++n) {
            char name[16];
            snprintf(name, sizeof name, "%s%c", prefixes[p], keys[i]);
            RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)"SNAP ", 6);
            accelerators[n].fVirt = FVIRTKEY | flags[p];
            accelerators[n].key = (WORD)keys[i];
            accelerators[n].cmd = (WORD)(100 + n);
        }
    RegSetValueExA(key, "F9", 0, REG_SZ, (const BYTE*)"ORTHO ", 7);
    accelerators[n].fVirt = FVIRTKEY;
    accelerators[n].key = VK_F9;
    accelerators[n].cmd = (WORD)(100 + n);
    RegCloseKey(key);
}

// What the module's loader does with the registry, done here on its own: open, every value, close.
static int readBindings()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, loaderKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    int read = 0;
    for (DWORD index = 0;; ++index) {
        char name[80], data[80];
        DWORD nameLength = sizeof name, dataSize = sizeof data, type;
        LONG result = RegEnumValueA(key, index, name, &nameLength, 0, &type, (BYTE*)data, &dataSize);
        if (result == ERROR_MORE_DATA)
            continue;
        // The end, or a key that can no longer be read (deleted, access lost): nothing more comes.
        if (result != ERROR_SUCCESS)
            break;
        ++read;
    }
    RegCloseKey(key);
    return read;
}

static bool eightiethIsF9()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, loaderKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char name[80];
    DWORD nameLength = sizeof name;
    LONG result = RegEnumValueA(key, kSlots - 1, name, &nameLength, 0, 0, 0, 0);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && strcmp(name, "F9") == 0 && readBindings() == kSlots;
}

// ---- the filters set side by side

static HACCEL acceleratorTable;
static AcedFilterWinMsgFn vorelFilter;
// From the baseline module: the empty filter, the floor, and what the floor is told it binds.
static AcedFilterWinMsgFn emptyFilter;
static AcedFilterWinMsgFn floorFilter;
static void (*setFloorCommand)(const char* command);

static int acceleratorFilter(MSG* msg)
{
    TranslateAcceleratorA(msg->hwnd, acceleratorTable, msg);
    return 0;
}

struct Variant {
    const char* name;
    AcedFilterWinMsgFn filter;
};

// Every filter is called through a pointer: Vorel's as the module registered it with the host, the
// empty filter and the floor as the baseline module exports them. All are filled in once loaded.
static Variant variants[] = {
    {"Vorel", 0},
    {"empty", 0},
    {"floor", 0},
    {"accel80", acceleratorFilter},
};
static const int kVariants = sizeof variants / sizeof variants[0];

// Seconds for calls messages through filter; the record is copied afresh for every call, as a
// filter may rewrite it. Not inlined, so that every variant is a real call through a pointer. One
// call first, untimed: what ran before (the text the last batch queued) has left the caches to
// other code, and the batch times the filter, not their refill.
static __attribute__((noinline)) double timeCalls(AcedFilterWinMsgFn filter, const MSG& sample, long calls)
{
    MSG first = sample;
    filter(&first);
    unsigned long long start = __rdtsc();
    for (long i = 0; i < calls; ++i) {
        MSG msg = sample;
        filter(&msg);
    }
    return (double)(__rdtsc() - start) * secondsPerCycle;
}

// ---- the cases

struct Case {
    const char* name;  // as the ratio lines give it
    const char* what;
    MSG msg;
    bool holdControl;
    const char* command;  // what the chord is bound to, or 0
    long calls[kVariants];
    double best[kVariants];  // seconds per message
};

static MSG keyDown(HWND window, UINT virtualKey)
{
    MSG msg = {};
    msg.hwnd = window;
    msg.message = WM_KEYDOWN;
    msg.wParam = virtualKey;
    msg.lParam = 1 | (MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC) << 16);
    return msg;
}

static void sendControl(bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = VK_CONTROL;
    in.ki.wScan = (WORD)MapVirtualKeyA(VK_CONTROL, MAPVK_VK_TO_VSC);
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in, sizeof in);
    hostPumpMessages();
}

// Ctrl really held for the cases that need it, so the system answers as it does for a user.
static void enter(const Case& c)
{
    if (c.holdControl)
        sendControl(false);
    setFloorCommand(c.command);
}

static void leave(const Case& c)
{
    if (c.holdControl)
        sendControl(true);
    // The command text the matches queued runs now, outside the timing.
    hostPumpMessages();
}

// Vorel's filter and the floor must do the same thing with the record, and the accelerator table
// must translate the same keys, or the figures compare different work.
static bool checkCase(const Case& c)
{
    enter(c);
    MSG translated = c.msg;
    bool ok = (TranslateAcceleratorA(translated.hwnd, acceleratorTable, &translated) != 0) == (c.command != 0);
    const AcedFilterWinMsgFn checked[] = {vorelFilter, floorFilter};
    for (AcedFilterWinMsgFn filter : checked) {
        MSG msg = c.msg;
        filter(&msg);
        bool rewritten = msg.message == WM_CHAR && msg.wParam == 8;
        ok = ok && rewritten == (c.command != 0);
    }
    leave(c);
    return ok;
}

// Calls per round: enough for a round's time. Vorel's filter makes as many calls as the floor, so
// a match queues as much text in each; the others get numbers of their own, as the empty filter
// is a hundred times faster on a key-down and the accelerator table up to a thousand times slower.
static long callsForRound(AcedFilterWinMsgFn filter, const MSG& msg)
{
    long calls = 1;
    while (timeCalls(filter, msg, calls) < kRoundSeconds && calls < (1L << 28)) {
        calls *= 2;
        hostPumpMessages();
    }
    hostPumpMessages();
    return calls;
}

static void calibrate(Case& c)
{
    enter(c);
    long calls = callsForRound(floorFilter, c.msg);
    for (int v = 0; v < kVariants; ++v) {
        bool likeFloor = variants[v].filter == vorelFilter || variants[v].filter == floorFilter;
        c.calls[v] = likeFloor ? calls : callsForRound(variants[v].filter, c.msg);
        c.best[v] = 1e30;
    }
    leave(c);
}

// One round: every variant once, in an order shuffled afresh, so that no variant always runs first
// or right after the same neighbour.
static void runRound(Case& c)
{
    int order[kVariants];
    for (int v = 0; v < kVariants; ++v)
        order[v] = v;
    for (int v = kVariants - 1; v > 0; --v) {
        int other = rand() % (v + 1);
        int kept = order[v];
        order[v] = order[other];
        order[other] = kept;
    }
    enter(c);
    for (int v : order) {
        double perMessage = timeCalls(variants[v].filter, c.msg, c.calls[v]) / c.calls[v];
        hostPumpMessages();
        if (perMessage < c.best[v])
            c.best[v] = perMessage;
    }
    leave(c);
}

// ---- one key typed as a person types: after a pause, taken from the queue

// Seconds the filter takes for one F9 key-down really typed after kTypingGapMs without input and
// taken from the queue as the host's loop takes it, or -1 when the key did not arrive or was not
// rewritten as a bound key is.
static double typedKey(AcedFilterWinMsgFn filter)
{
    Sleep(kTypingGapMs);
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = VK_F9;
    in.ki.wScan = (WORD)MapVirtualKeyA(VK_F9, MAPVK_VK_TO_VSC);
    SendInput(1, &in, sizeof in);
    MSG msg;
    double seconds = -1;
    if (PeekMessageA(&msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
        unsigned long long start = __rdtsc();
        filter(&msg);
        unsigned long long cycles = __rdtsc() - start;
        if (msg.message == WM_CHAR && msg.wParam == 8)
            seconds = (double)cycles * secondsPerCycle;
    }
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof in);
    // The key-up, and the text the match queued.
    hostPumpMessages();
    return seconds;
}

static int compareSeconds(const void* a, const void* b)
{
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

// The median of kTypedKeys typed keys for each of Vorel's filter and the floor, taken in turn,
// each first in every other pair; false if a key went wrong.
static bool timeTypedKeys(double* vorel, double* floor)
{
    double times[2][kTypedKeys];
    const AcedFilterWinMsgFn filters[2] = {vorelFilter, floorFilter};
    setFloorCommand("ORTHO ");
    for (int k = 0; k < kTypedKeys; ++k)
        for (int turn = 0; turn < 2; ++turn) {
            int f = (turn + k) % 2;
            times[f][k] = typedKey(filters[f]);
            if (times[f][k] < 0)
                return false;
        }
    qsort(times[0], kTypedKeys, sizeof(double), compareSeconds);
    qsort(times[1], kTypedKeys, sizeof(double), compareSeconds);
    *vorel = times[0][kTypedKeys / 2];
    *floor = times[1][kTypedKeys / 2];
    return true;
}

// ---- the window the keys go to

// The benchmark's own window, on a desktop of its own as a headless host's is, in place of the
// host's window. That one comes with a hook on every message sent to the thread (it watches for
// modal loops, which the benchmark never enters), which the accelerator table's WM_COMMAND on a
// match would pay for inside its timing. So no timing here includes a hook.
static HWND createKeyWindow()
{
    char name[64];
    snprintf(name, sizeof name, "filter-bench-%lu", GetCurrentProcessId());
    HDESK desktop = CreateDesktopA(name, 0, 0, 0, GENERIC_ALL, 0);
    if (!desktop || !SetThreadDesktop(desktop))
        return 0;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(0);
    wc.lpszClassName = "VorelFilterBench";
    if (!RegisterClassA(&wc))
        return 0;
    HWND window = CreateWindowA(wc.lpszClassName, "filter_bench", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                400, 300, 0, 0, wc.hInstance, 0);
    if (!window)
        return 0;
    // Without a display the window still has to be the foreground one: keyboard input goes there.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetFocus(window);
    hostPumpMessages();
    return window;
}

// ---- loading

static bool load(const char* path)
{
    char error[300];
    if (hostLoadModule(path, error, sizeof error))
        return true;
    fprintf(stderr, "filter_bench: %s\n", error);
    return false;
}

static void unload(const char* path)
{
    char error[300];
    hostUnloadModule(path, error, sizeof error);
}

static void discardOutput(const char*) {}

// Vorel.arx beside the benchmark; the empty module and the baseline filters in the fixtures folder.
struct ModulePaths {
    char vorel[MAX_PATH], empty[MAX_PATH], baseline[MAX_PATH];
};

static ModulePaths findModules()
{
    ModulePaths paths;
    snprintf(paths.vorel, sizeof paths.vorel, "%s%s", hostProgramFolder(), "Vorel.arx");
    snprintf(paths.empty, sizeof paths.empty, "%s%s", hostProgramFolder(), "..\\fixtures\\empty_module.arx");
    snprintf(paths.baseline, sizeof paths.baseline, "%s%s", hostProgramFolder(), "..\\fixtures\\baseline_filters.arx");
    return paths;
}

// Vorel.arx and the baseline filters loaded, and every variant's filter filled in. A drawing is
// open, so a match's command text is queued for it as it would be for a user; the text runs
// between the timed batches.
static bool loadFilters(const ModulePaths& paths)
{
    hostSetOutput(discardOutput);
    hostNewDrawing("bench");
    if (!load(paths.vorel) || !load(paths.baseline))
        return false;
    if (hostFilterCount() != 1) {
        fprintf(stderr, "filter_bench: Vorel registered no filter\n");
        return false;
    }
    HMODULE baseline = GetModuleHandleA(paths.baseline);
    emptyFilter = (AcedFilterWinMsgFn)(void*)GetProcAddress(baseline, "emptyFilter");
    floorFilter = (AcedFilterWinMsgFn)(void*)GetProcAddress(baseline, "floorFilter");
    setFloorCommand = (void (*)(const char*))(void*)GetProcAddress(baseline, "setFloorCommand");
    if (!emptyFilter || !floorFilter || !setFloorCommand) {
        fprintf(stderr, "filter_bench: baseline_filters.arx lacks its filters\n");
        return false;
    }
    hostReleaseModifiers();
    hostPumpMessages();
    vorelFilter = hostFilterAt(0);
    variants[0].filter = vorelFilter;
    variants[1].filter = emptyFilter;
    variants[2].filter = floorFilter;
    return true;
}

// ---- the steps

// The clocks, the window the keys go to, and the sandboxed registry holding the 80 bindings,
// with the accelerator table of the same chords.
static bool setUp(HWND* window)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    secondsPerTick = 1.0 / frequency.QuadPart;
    calibrateCycles();
    *window = createKeyWindow();
    if (!*window || !hostBeginRegistrySandbox()) {
        fprintf(stderr, "filter_bench: cannot set up the host\n");
        return false;
    }
    ACCEL accelerators[kSlots];
    writeBindings(accelerators);
    if (!eightiethIsF9()) {
        fprintf(stderr, "filter_bench: the registry does not list F9 as the 80th binding\n");
        return false;
    }
    acceleratorTable = CreateAcceleratorTableA(accelerators, kSlots);
    return true;
}

// The cases in the order the table shows them.
enum { kNonKey, kA, kF1, kF9, kCtrlL, kCases };

static void makeCases(HWND window, Case (&cases)[kCases])
{
    MSG mouseMove = {};
    mouseMove.hwnd = window;
    mouseMove.message = WM_MOUSEMOVE;
    mouseMove.lParam = MAKELPARAM(10, 20);
    cases[kNonKey] = {"nonkey", "non-key message (WM_MOUSEMOVE)", mouseMove, false, 0, {}, {}};
    cases[kA] = {"A", "key-down forming no chord (A)", keyDown(window, 'A'), false, 0, {}, {}};
    cases[kF1] = {"F1", "chord bound to none of 80 (F1)", keyDown(window, VK_F1), false, 0, {}, {}};
    cases[kF9] = {"F9", "chord bound by the 80th (F9)", keyDown(window, VK_F9), false, "ORTHO ", {}, {}};
    cases[kCtrlL] = {"CTRL+L", "Ctrl held, chord bound (CTRL+L)", keyDown(window, 'L'), true, "SNAP ", {}, {}};
}

static bool checkCases(const Case (&cases)[kCases])
{
    for (const Case& c : cases)
        if (!checkCase(c)) {
            fprintf(stderr, "filter_bench: Vorel's filter, the floor and the accelerator table differ on %s\n", c.name);
            return false;
        }
    return true;
}

static void measureCases(Case (&cases)[kCases])
{
    for (Case& c : cases)
        calibrate(c);
    for (int round = 0; round < kRounds; ++round)
        for (Case& c : cases)
            runRound(c);
}

static void printCaseTable(const Case (&cases)[kCases])
{
    printf("Vorel's keyboard filter in the stand-in host: ns per message, fastest of %d alternating rounds\n\n",
           kRounds);
    printf("%-34s", "message");
    for (const Variant& v : variants)
        printf(" %10s", v.name);
    printf(" %12s %12s %12s\n", "Vorel/empty", "Vorel/floor", "Vorel/accel");
    for (const Case& c : cases) {
        printf("%-34s", c.what);
        for (int v = 0; v < kVariants; ++v)
            printf(" %10.1f", c.best[v] * 1e9);
        printf(" %12.3f %12.3f %12.3f\n", c.best[0] / c.best[1], c.best[0] / c.best[2], c.best[0] / c.best[3]);
    }
}

// Seconds, the fastest of the load rounds.
struct LoadTimes {
    double vorelLoad = 1e30, emptyLoad = 1e30, reads = 1e30, refill = 1e30;
};

static void keepFastest(double* fastest, double seconds)
{
    if (seconds < *fastest)
        *fastest = seconds;
}

// Loading Vorel.arx, and HOOK refilling its table after UNHOOK.
static bool timeVorelLoad(const char* path, LoadTimes* times)
{
    double start = now();
    if (!load(path))
        return false;
    keepFastest(&times->vorelLoad, now() - start);
    hostTypeText("UNHOOK\r");
    start = now();
    hostTypeText("HOOK\r");
    keepFastest(&times->refill, now() - start);
    unload(path);
    return true;
}

// Loading the empty module and making the registry reads Vorel's loader makes.
static bool timeEmptyLoad(const char* path, LoadTimes* times)
{
    double start = now();
    if (!load(path))
        return false;
    double read = now();
    readBindings();
    double done = now();
    keepFastest(&times->emptyLoad, done - start);
    keepFastest(&times->reads, done - read);
    unload(path);
    return true;
}

// Once: loading the module beside an empty module that is given the same registry reads, and
// HOOK refilling the table after UNHOOK; the fastest of a few rounds, taken in turn.
static bool timeLoads(const ModulePaths& paths, LoadTimes* times)
{
    unload(paths.vorel);
    for (int round = 0; round < kLoadRounds; ++round)
        if (!timeVorelLoad(paths.vorel, times) || !timeEmptyLoad(paths.empty, times))
            return false;
    return true;
}

static void printLoadTimes(const LoadTimes& times)
{
    printf(
        "\nLoad, fastest of %d: Vorel.arx with 80 bindings %.0f us; an empty module and the same 80 "
        "registry reads %.0f us (%.2fx)\n",
        kLoadRounds, times.vorelLoad * 1e6, times.emptyLoad * 1e6, times.vorelLoad / times.emptyLoad);
    printf(
        "HOOK after UNHOOK, refilling 80 bindings, fastest of %d: %.0f us (the 80 registry reads alone "
        "%.0f us)\n\n",
        kLoadRounds, times.refill * 1e6, times.reads * 1e6);
}

static void printRatios(const Case (&cases)[kCases], double typedVorel, double typedFloor)
{
    printf("RATIO nonkey/empty %.3f\n", cases[kNonKey].best[0] / cases[kNonKey].best[1]);
    printf("RATIO F1/floor %.3f\n", cases[kF1].best[0] / cases[kF1].best[2]);
    printf("RATIO F9/floor %.3f\n", cases[kF9].best[0] / cases[kF9].best[2]);
    printf("RATIO A/floor %.3f\n", cases[kA].best[0] / cases[kA].best[2]);
    printf("RATIO CTRL+L/floor %.3f\n", cases[kCtrlL].best[0] / cases[kCtrlL].best[2]);
    printf("INFO F1/accelerator %.3f\n", cases[kF1].best[0] / cases[kF1].best[3]);
    printf("INFO CTRL+L/accelerator %.3f\n", cases[kCtrlL].best[0] / cases[kCtrlL].best[3]);
    printf("INFO typed-F9/Vorel-ns %.0f\n", typedVorel * 1e9);
    printf("INFO typed-F9/floor-ns %.0f\n", typedFloor * 1e9);
    printf("INFO typed-F9/floor %.3f\n", typedVorel / typedFloor);
}

static void tearDown(HWND window)
{
    DestroyAcceleratorTable(acceleratorTable);
    hostUnloadAllModules();
    hostReleaseModifiers();
    hostEndRegistrySandbox();
    DestroyWindow(window);
}

int main()
{
    HWND window;
    if (!setUp(&window))
        return 1;
    ModulePaths paths = findModules();
    if (!loadFilters(paths))
        return 1;
    Case cases[kCases];
    makeCases(window, cases);
    if (!checkCases(cases))
        return 1;
    measureCases(cases);
    printCaseTable(cases);

    double typedVorel, typedFloor;
    if (!timeTypedKeys(&typedVorel, &typedFloor)) {
        fprintf(stderr, "filter_bench: a typed F9 did not arrive or was not taken as bound\n");
        return 1;
    }
    printf(
        "\nF9 typed after %lu ms without input, taken from the queue, median of %d: Vorel %.0f ns, floor %.0f "
        "ns\n",
        kTypingGapMs, kTypedKeys, typedVorel * 1e9, typedFloor * 1e9);
    unload(paths.baseline);

    LoadTimes loads;
    if (!timeLoads(paths, &loads))
        return 1;
    printLoadTimes(loads);
    printRatios(cases, typedVorel, typedFloor);
    tearDown(window);
    return 0;
}
