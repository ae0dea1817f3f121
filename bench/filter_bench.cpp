// Measures the per-message cost of Vorel's keyboard filter, loaded into the stand-in host, beside
// an empty filter, the floor (only the calls the filter must make) and TranslateAcceleratorA with
// an 80-entry table; then, once, the module's load time and HOOK's refill.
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
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result == ERROR_SUCCESS)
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
// The command the case's chord is bound to, for the floor, which knows the answer without looking.
static const char* floorCommand;

static int emptyFilter(MSG*) { return 0; }

// Exactly what a filter must do for the message, and nothing else: reject what is no key-down;
// ask for the key's name and the two modifier states; for a bound chord rewrite the record and
// send the command text to the active drawing.
static int floorFilter(MSG* msg)
{
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return 0;
    char name[60];
    GetKeyNameTextA((LONG)msg->lParam, name, sizeof name);
    GetAsyncKeyState(VK_MENU);
    GetAsyncKeyState(VK_CONTROL);
    if (floorCommand) {
        msg->message = WM_CHAR;
        msg->wParam = 8;
        AcApDocManager* documents = acDocManagerPtr();
        documents->sendStringToExecute(documents->mdiActiveDocument(), floorCommand, true, false, true);
    }
    return 0;
}

static int acceleratorFilter(MSG* msg)
{
    TranslateAcceleratorA(msg->hwnd, acceleratorTable, msg);
    return 0;
}

struct Variant {
    const char* name;
    AcedFilterWinMsgFn filter;
};

// Vorel's filter is called through the pointer the module registered with the host.
static Variant variants[] = {
    {"Vorel", 0},
    {"empty", emptyFilter},
    {"floor", floorFilter},
    {"accel80", acceleratorFilter},
};
static const int kVariants = sizeof variants / sizeof variants[0];

// Seconds for calls messages through filter; the record is copied afresh for every call, as a
// filter may rewrite it. Not inlined, so that every variant is a real call through a pointer.
static __attribute__((noinline)) double timeCalls(AcedFilterWinMsgFn filter, const MSG& sample, long calls)
{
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
    floorCommand = c.command;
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
        c.calls[v] = variants[v].filter == vorelFilter ? calls : callsForRound(variants[v].filter, c.msg);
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

// ---- loading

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

int main()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    secondsPerTick = 1.0 / frequency.QuadPart;
    calibrateCycles();

    HWND window = hostCreateMainWindow(false);
    if (!window || !hostBeginRegistrySandbox()) {
        fprintf(stderr, "filter_bench: cannot set up the host\n");
        return 1;
    }
    ACCEL accelerators[kSlots];
    writeBindings(accelerators);
    if (!eightiethIsF9()) {
        fprintf(stderr, "filter_bench: the registry does not list F9 as the 80th binding\n");
        return 1;
    }
    acceleratorTable = CreateAcceleratorTableA(accelerators, kSlots);

    // A drawing is open, so a match's command text is queued for it as it would be for a user;
    // the text runs between the timed batches.
    hostSetOutput(discardOutput);
    hostNewDrawing("bench");
    char vorelPath[MAX_PATH], emptyPath[MAX_PATH];
    fullPathBeside("Vorel.arx", vorelPath, sizeof vorelPath);
    fullPathBeside("..\\fixtures\\empty_module.arx", emptyPath, sizeof emptyPath);
    if (!load(vorelPath))
        return 1;
    if (hostFilterCount() != 1) {
        fprintf(stderr, "filter_bench: Vorel registered no filter\n");
        return 1;
    }
    hostReleaseModifiers();
    hostPumpMessages();
    vorelFilter = hostFilterAt(0);
    variants[0].filter = vorelFilter;

    MSG mouseMove = {};
    mouseMove.hwnd = window;
    mouseMove.message = WM_MOUSEMOVE;
    mouseMove.lParam = MAKELPARAM(10, 20);
    Case cases[] = {
        {"nonkey", "non-key message (WM_MOUSEMOVE)", mouseMove, false, 0, {}, {}},
        {"A", "key-down forming no chord (A)", keyDown(window, 'A'), false, 0, {}, {}},
        {"F1", "chord bound to none of 80 (F1)", keyDown(window, VK_F1), false, 0, {}, {}},
        {"F9", "chord bound by the 80th (F9)", keyDown(window, VK_F9), false, "ORTHO ", {}, {}},
        {"CTRL+L", "Ctrl held, chord bound (CTRL+L)", keyDown(window, 'L'), true, "SNAP ", {}, {}},
    };
    const int kCases = sizeof cases / sizeof cases[0];
    for (Case& c : cases)
        if (!checkCase(c)) {
            fprintf(stderr, "filter_bench: Vorel's filter, the floor and the accelerator table differ on %s\n", c.name);
            return 1;
        }

    for (Case& c : cases)
        calibrate(c);
    for (int round = 0; round < kRounds; ++round)
        for (Case& c : cases)
            runRound(c);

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

    // Once: loading the module beside an empty module that is given the same registry reads, and
    // HOOK refilling the table after UNHOOK; the fastest of a few rounds, taken in turn.
    unload(vorelPath);
    double vorelLoad = 1e30, emptyLoad = 1e30, reads = 1e30, refill = 1e30;
    for (int round = 0; round < kLoadRounds; ++round) {
        double start = now();
        if (!load(vorelPath))
            return 1;
        double loaded = now() - start;
        vorelLoad = loaded < vorelLoad ? loaded : vorelLoad;
        hostTypeText("UNHOOK\r");
        start = now();
        hostTypeText("HOOK\r");
        double hooked = now() - start;
        refill = hooked < refill ? hooked : refill;
        unload(vorelPath);

        start = now();
        if (!load(emptyPath))
            return 1;
        double read = now();
        readBindings();
        double done = now();
        emptyLoad = done - start < emptyLoad ? done - start : emptyLoad;
        reads = done - read < reads ? done - read : reads;
        unload(emptyPath);
    }
    printf("\nLoad, fastest of %d: Vorel.arx with 80 bindings %.0f us; an empty module and the same 80 "
           "registry reads %.0f us (%.2fx)\n",
           kLoadRounds, vorelLoad * 1e6, emptyLoad * 1e6, vorelLoad / emptyLoad);
    printf("HOOK after UNHOOK, refilling 80 bindings, fastest of %d: %.0f us (the 80 registry reads alone "
           "%.0f us)\n\n",
           kLoadRounds, refill * 1e6, reads * 1e6);

    const Case& nonkey = cases[0];
    const Case& a = cases[1];
    const Case& f1 = cases[2];
    const Case& f9 = cases[3];
    const Case& ctrlL = cases[kCases - 1];
    printf("RATIO nonkey/empty %.3f\n", nonkey.best[0] / nonkey.best[1]);
    printf("RATIO F1/floor %.3f\n", f1.best[0] / f1.best[2]);
    printf("RATIO F9/floor %.3f\n", f9.best[0] / f9.best[2]);
    printf("RATIO A/floor %.3f\n", a.best[0] / a.best[2]);
    printf("RATIO CTRL+L/floor %.3f\n", ctrlL.best[0] / ctrlL.best[2]);
    printf("RATIO F1/accelerator %.3f\n", f1.best[0] / f1.best[3]);
    printf("RATIO CTRL+L/accelerator %.3f\n", ctrlL.best[0] / ctrlL.best[3]);

    DestroyAcceleratorTable(acceleratorTable);
    hostUnloadAllModules();
    hostReleaseModifiers();
    hostEndRegistrySandbox();
    hostDestroyMainWindow();
    return 0;
}
