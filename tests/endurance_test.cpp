// Loading and unloading Vorel.arx thousands of times in one host process: every cycle gives back
// what it took (thread-storage slots, handles, GDI and USER objects, memory), and the module
// still works at the end.
#include "test_support.h"

#include <cstdio>
#include <string>

namespace {

const char loaderKey[] = "Software\\Quintan\\Vorel2000";

// What the process holds. Wine reports no handle, GDI, USER or memory counts (GetProcessHandleCount,
// GetGuiResources and GetProcessMemoryInfo give 0), so beside the counts there are probes, a slot,
// handle or object made and freed at once: thread-storage slots and kernel handles are handed out
// lowest-free first, and GDI handles from the process's last-freed-first list that only the probe
// uses here, so anything left taken moves a probe. USER handles are shared by every process of the
// prefix (other tests run beside this one), so for them the windows of this thread are counted.
// Memory is the committed private memory of the address space.
struct Resources {
    DWORD tlsProbe;
    DWORD handleCount;
    UINT_PTR handleProbe;
    DWORD gdiCount;
    UINT_PTR gdiProbe;
    DWORD userCount;
    int windows;
    SIZE_T privateBytes;
};

BOOL CALLBACK countWindow(HWND window, LPARAM count)
{
    ++*(int*)count;
    EnumChildWindows(window, countWindow, count);
    return TRUE;
}

SIZE_T committedPrivateBytes()
{
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (const char* at = 0; VirtualQuery(at, &info, sizeof info) == sizeof info;
         at = (const char*)info.BaseAddress + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE)
            total += info.RegionSize;
        if ((const char*)info.BaseAddress + info.RegionSize < at)
            break;
    }
    return total;
}

Resources measure()
{
    Resources r = {};
    r.tlsProbe = TlsAlloc();
    TlsFree(r.tlsProbe);
    GetProcessHandleCount(GetCurrentProcess(), &r.handleCount);
    HANDLE event = CreateEventA(0, FALSE, FALSE, 0);
    r.handleProbe = (UINT_PTR)event;
    CloseHandle(event);
    r.gdiCount = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    r.gdiProbe = (UINT_PTR)brush & 0xFFFF;
    DeleteObject(brush);
    r.userCount = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    EnumThreadWindows(GetCurrentThreadId(), countWindow, (LPARAM)&r.windows);
    r.privateBytes = committedPrivateBytes();
    return r;
}

void print(const char* when, const Resources& r)
{
    printf(
        "%s: thread-storage probe %lu; handles %lu, probe %#x; GDI objects %lu, probe %#x; "
        "USER objects %lu, %d windows; %lu KiB committed private memory\n",
        when, r.tlsProbe, r.handleCount, (unsigned)r.handleProbe, r.gdiCount, (unsigned)r.gdiProbe, r.userCount,
        r.windows, (unsigned long)(r.privateBytes / 1024));
}

class EnduranceTest : public HostWindowTest {
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, loaderKey, 0, 0, 0, KEY_ALL_ACCESS, 0, &key, 0));
        static const char command[] = "ORTHO ";
        RegSetValueExA(key, "F2", 0, REG_SZ, (const BYTE*)command, sizeof command);
        RegCloseKey(key);
        ASSERT_TRUE(hostNewDrawing("Drawing1"));
    }

    void TearDown() override
    {
        HostWindowTest::TearDown();
        hostDestroyMainWindow();
    }

    // Each cycle: the module loads with a drawing open, fills its table and installs its filter,
    // attaches its reactor, then unloads, leaving nothing of itself in the host.
    void cycles(int count)
    {
        for (int i = 0; i < count; ++i) {
            char error[300] = "";
            ASSERT_TRUE(hostLoadModule(vorelPath().c_str(), error, sizeof error)) << "cycle " << i << ": " << error;
            ASSERT_EQ(1, hostFilterCount()) << "cycle " << i;
            ASSERT_EQ(1, hostReactorCount()) << "cycle " << i;
            ASSERT_TRUE(hostUnloadModule(vorelPath().c_str(), error, sizeof error)) << "cycle " << i << ": " << error;
            ASSERT_EQ(0, hostFilterCount()) << "cycle " << i;
            ASSERT_EQ(0, hostReactorCount()) << "cycle " << i;
            transcript.clear();
        }
    }
};

TEST_F(EnduranceTest, ThousandsOfLoadsTakeNothingAndTheLastStillWorks)
{
    cycles(5);
    Resources before = measure();
    cycles(3000);
    Resources after = measure();
    print("after 5 cycles", before);
    print("after 3005 cycles", after);
    EXPECT_EQ(before.tlsProbe, after.tlsProbe) << "thread-storage slots stay taken";
    EXPECT_EQ(before.handleCount, after.handleCount) << "handles stay open";
    EXPECT_EQ(before.handleProbe, after.handleProbe) << "handles stay open";
    EXPECT_EQ(before.gdiCount, after.gdiCount) << "GDI objects stay";
    EXPECT_EQ(before.gdiProbe, after.gdiProbe) << "GDI objects stay";
    EXPECT_EQ(before.userCount, after.userCount) << "USER objects stay";
    EXPECT_EQ(before.windows, after.windows) << "windows stay";
    // The host's own bookkeeping may settle by a few pages; a leak of even a few bytes a cycle
    // would pass that by far.
    EXPECT_LT(after.privateBytes, before.privateBytes + 64 * 1024)
        << "private memory grew from " << before.privateBytes << " to " << after.privateBytes;

    char error[300] = "";
    ASSERT_TRUE(hostLoadModule(vorelPath().c_str(), error, sizeof error)) << error;
    transcript.clear();
    hostPressKey(0, VK_F2);
    EXPECT_EQ("Command: ORTHO\northomode = 1\n", transcript);
}

}  // namespace
