// In-process tests of Vorel's key bindings: the real Vorel.arx loaded into the stand-in host and
// driven with real key presses and window-message records; the assignment table and its registry
// store, compiled in here as well, tested directly where the DLL does not show them.
#include "host_control.h"
#include "key_event.h"
#include "keys/assignment_table.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

namespace {

const char loaderKey[] = "Software\\Quintan\\Vorel2000";
const char editorKey[] = "Software\\Quintan\\Vorel";
const char* const commandNames[] = {"HOOK",     "UNHOOK",  "HOOKDEF",  "ADDSNAP",    "REMOVESNAP",
                                    "_HOOK",    "_UNHOOK", "_HOOKDEF", "_ADDSNAP",   "_REMOVESNAP"};

std::string transcript;
void keepOutput(const char* text) { transcript += text; }

std::string besideTest(const char* file)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(0, path, sizeof path);
    std::string p(path, n);
    return p.substr(0, p.find_last_of("\\/") + 1) + file;
}

std::string modulePath() { return besideTest("Vorel.arx"); }

// What the host prints when it runs a word the user typed that names no command.
std::string unknown(const std::string& word) { return "Command: " + word + "\nUnknown command \"" + word + "\".\n"; }

// One registry value as raw bytes, so values without a terminating zero and of other types can
// be written.
struct Value {
    std::string name;
    DWORD type;
    std::string data;  // stored exactly, size included
};

Value text(const std::string& name, const std::string& data) { return {name, REG_SZ, data + '\0'}; }

void writeValues(const char* path, const std::vector<Value>& values)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, 0, 0, KEY_ALL_ACCESS, 0, &key, 0));
    for (const Value& v : values) {
        // A non-zero byte after the data: the registry adds a terminating zero to string data
        // that lacks one only when the caller's buffer has one right after it.
        std::string buffer = v.data + '\x7F';
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, v.name.empty() ? 0 : v.name.c_str(), 0, v.type,
                                                (const BYTE*)buffer.data(), (DWORD)v.data.size()))
            << v.name;
    }
    RegCloseKey(key);
}

void deleteKey(const char* path) { RegDeleteKeyA(HKEY_LOCAL_MACHINE, path); }

bool keyExists(const char* path)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Registry order: the values are created in name order, which is also the order in which the
// registry lists them.
std::vector<Value> fillers(int count)
{
    std::vector<Value> values;
    for (int i = 0; i < count; ++i) {
        char name[16];
        snprintf(name, sizeof name, "A%02d", i);
        values.push_back(text(name, "SNAP "));
    }
    return values;
}

// The compiled-in table's entries as KEY=command.
std::vector<std::string> tableRows()
{
    std::vector<std::string> rows;
    for (int i = 0; i < assignmentTable.count; ++i)
        rows.push_back(std::string(assignmentTable.entries[i].key) + "=" + assignmentTable.entries[i].command);
    return rows;
}

typedef std::vector<std::string> Rows;

class VorelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(hostCreateMainWindow(false)); }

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

    void load()
    {
        char error[300] = "";
        ASSERT_TRUE(hostLoadModule(modulePath().c_str(), error, sizeof error)) << error;
    }

    // Opens a drawing and loads the module with the loader key as it stands, then starts a
    // fresh transcript.
    void start(const std::vector<Value>& loaderValues)
    {
        if (!loaderValues.empty())
            writeValues(loaderKey, loaderValues);
        ASSERT_TRUE(hostNewDrawing("one"));
        load();
        ASSERT_EQ(1, hostFilterCount());
        transcript.clear();
    }

    // The transcript that one action produced.
    template <typename Action> std::string during(Action action)
    {
        transcript.clear();
        action();
        std::string text = transcript;
        transcript.clear();
        return text;
    }

    std::string command(const char* word)
    {
        return during([&] {
            hostTypeText(word);
            hostTypeChar('\r');
        });
    }

    std::string press(int modifiers, UINT virtualKey)
    {
        return during([&] { hostPressKey(modifiers, virtualKey); });
    }

    std::string press(const char* chord)
    {
        int modifiers = 0;
        UINT virtualKey = 0;
        EXPECT_TRUE(hostParseChord(chord, &modifiers, &virtualKey)) << chord;
        return press(modifiers, virtualKey);
    }

    // UNHOOK and HOOK: the filter goes off and on again, so the table is read afresh.
    void refill()
    {
        command("UNHOOK");
        ASSERT_EQ("Command: HOOK\nLoading Vorel... done\n", command("HOOK"));
    }
};

// ---- key chords, through real key presses

struct ChordCase {
    const char* chord;  // as hostParseChord takes it, or 0 to press modifiers + virtualKey
    int modifiers;
    UINT virtualKey;
    const char* runs;     // the word the bound command text runs, or 0 for nothing
    const char* pending;  // what the key leaves typed on the command line
};

TEST_F(VorelTest, KeyPressesFormChordsByTheirNames)
{
    // Each chord is bound to a word of its own. The decoys are what a chord must never be: a
    // plain key, Shift, key names longer than two characters (F10, the modifier keys themselves).
    start({text("CTRL+A", "ctrlA "), text("ALT+A", "altA "), text("CTRL+ALT+A", "ctrlAltA "),
           text("CTRL+5", "ctrl5 "), text("ALT+7", "alt7 "), text("CTRL+ALT+F2", "ctrlAltF2 "),
           text("F1", "f1 "), text("F2", "f2 "), text("F9", "f9 "), text("ALT+F9", "altF9 "),
           text("CTRL+Up", "ctrlUp "), text("Up", "up "), text("CTRL+", "ctrlEmpty "), text("ALT+", "altEmpty "),
           text("A", "decoyA "), text("5", "decoy5 "), text("SHIFT+F2", "decoyShiftF2 "),
           text("F10", "decoyF10 "), text("CTRL+F10", "decoyCtrlF10 "), text("ALT+F10", "decoyAltF10 "),
           text("CTRL+ALT+F10", "decoyCtrlAltF10 "), text("F11", "decoyF11 "), text("CTRL+F12", "decoyCtrlF12 "),
           text("CTRL+Esc", "decoyCtrlEsc "), text("CTRL+Tab", "decoyCtrlTab "), text("CTRL+Space", "decoyCtrlSpace "),
           text("CTRL+Ctrl", "decoyCtrlCtrl "), text("ALT+Alt", "decoyAltAlt "), text("CTRL+ALT+Alt", "decoyCtrlAltAlt "),
           text("CTRL+Shift", "decoyCtrlShift "), text("Shift", "decoyShift ")});
    const ChordCase cases[] = {
        {"ctrl+a", 0, 0, "ctrlA", ""},
        {"alt+a", 0, 0, "altA", ""},
        {"ctrl+alt+a", 0, 0, "ctrlAltA", ""},
        {"ctrl+shift+a", 0, 0, "ctrlA", ""},
        {"ctrl+5", 0, 0, "ctrl5", ""},
        {"alt+7", 0, 0, "alt7", ""},
        {"ctrl+alt+F2", 0, 0, "ctrlAltF2", ""},
        {"F1", 0, 0, "f1", ""},
        {"F2", 0, 0, "f2", ""},
        {"shift+F2", 0, 0, "f2", ""},
        {"F9", 0, 0, "f9", ""},
        {"alt+F9", 0, 0, "altF9", ""},
        {"ctrl+up", 0, 0, "ctrlUp", ""},
        {"up", 0, 0, "up", ""},
        // F13 has no name in this keyboard layout.
        {0, kHostCtrl, VK_F13, "ctrlEmpty", ""},
        {0, kHostAlt, VK_F13, "altEmpty", ""},
        {0, 0, VK_F13, 0, ""},
        {"a", 0, 0, 0, "a"},
        {"5", 0, 0, 0, "5"},
        {"shift+a", 0, 0, 0, "A"},
        {"F10", 0, 0, 0, ""},
        {"ctrl+F10", 0, 0, 0, ""},
        {"alt+F10", 0, 0, 0, ""},
        {"ctrl+alt+F10", 0, 0, 0, ""},
        {"shift+F10", 0, 0, 0, ""},
        {"F11", 0, 0, 0, ""},
        {"ctrl+F12", 0, 0, 0, ""},
        {"ctrl+escape", 0, 0, 0, ""},
        {"ctrl+tab", 0, 0, 0, ""},
        {"ctrl+space", 0, 0, 0, ""},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const ChordCase& c = cases[i];
        std::string shown = c.chord ? c.chord : "virtual key " + std::to_string(c.virtualKey);
        std::string output = c.chord ? press(c.chord) : press(c.modifiers, c.virtualKey);
        EXPECT_EQ(c.runs ? unknown(c.runs) : "", output) << "case " << i << ": " << shown;
        EXPECT_STREQ(c.pending, hostPendingInput()) << "case " << i << ": " << shown;
        while (*hostPendingInput())
            hostTypeChar('\b');
    }
}

// A key event as the keyboard sends it, then the host's turn.
void sendKeyEvent(UINT virtualKey, bool up)
{
    INPUT in = keyEvent(virtualKey, up);
    SendInput(1, &in, sizeof in);
    hostPumpMessages();
}

// Lets go of the keys it was given that are still down, however the test ends.
struct KeysLetGo {
    std::vector<UINT> keys;
    ~KeysLetGo()
    {
        for (UINT k : keys)
            if (GetAsyncKeyState(k) < 0)
                sendKeyEvent(k, true);
    }
};

struct HandCase {
    std::vector<UINT> held;  // in the order they go down
    UINT virtualKey;
    const char* runs;
};

TEST_F(VorelTest, RightHandCtrlAndAltFormTheSameChords)
{
    // The right Alt key is what AltGr layouts send, with the left Ctrl: each side is Ctrl or Alt.
    start({text("CTRL+A", "ctrlA "), text("ALT+A", "altA "), text("CTRL+ALT+A", "ctrlAltA "),
           text("ALT+F9", "altF9 "), text("CTRL+F9", "ctrlF9 "), text("CTRL+ALT+F2", "ctrlAltF2 ")});
    const HandCase cases[] = {
        {{VK_RMENU}, 'A', "altA"},
        {{VK_RCONTROL}, 'A', "ctrlA"},
        {{VK_RMENU}, VK_F9, "altF9"},
        {{VK_RCONTROL}, VK_F9, "ctrlF9"},
        {{VK_RCONTROL, VK_RMENU}, 'A', "ctrlAltA"},
        {{VK_LCONTROL, VK_RMENU}, VK_F2, "ctrlAltF2"},
        {{VK_RCONTROL, VK_LMENU}, 'A', "ctrlAltA"},
        {{VK_LMENU}, 'A', "altA"},
        {{VK_LCONTROL}, 'A', "ctrlA"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const HandCase& c = cases[i];
        KeysLetGo letGo{c.held};
        std::string output = during([&] {
            for (UINT k : c.held)
                sendKeyEvent(k, false);
            sendKeyEvent(c.virtualKey, false);
            sendKeyEvent(c.virtualKey, true);
            for (size_t k = c.held.size(); k-- > 0;)
                sendKeyEvent(c.held[k], true);
        });
        EXPECT_EQ(unknown(c.runs), output) << "case " << i << ": " << c.runs;
        EXPECT_STREQ("", hostPendingInput()) << "case " << i << ": " << c.runs;
        while (*hostPendingInput())
            hostTypeChar('\b');
    }
}

// ---- the filter on window-message records

struct RecordCase {
    UINT message;
    WPARAM wParam;
    UINT virtualKey;  // its scan code goes into lParam
    LPARAM flags;
    bool rewritten;
};

TEST_F(VorelTest, FilterRewritesOnlyBoundKeyDowns)
{
    start({text("F2", "ORTHO ")});
    AcedFilterWinMsgFn filter = hostFilterAt(0);
    const LPARAM up = (LPARAM)0xC0000001;
    // Records other than key-downs carry F2's scan code too, so a filter that looked at lParam
    // first would find the binding in them.
    const RecordCase cases[] = {
        {WM_KEYDOWN, VK_F2, VK_F2, 1, true},
        {WM_SYSKEYDOWN, VK_F2, VK_F2, 1, true},
        {WM_KEYDOWN, VK_F2, VK_F2, 0x40000001, true},  // auto-repeat
        {WM_KEYDOWN, VK_F1, VK_F1, 1, false},
        {WM_KEYUP, VK_F2, VK_F2, up, false},
        {WM_SYSKEYUP, VK_F2, VK_F2, up, false},
        {WM_CHAR, 'x', VK_F2, 1, false},
        {WM_SYSCHAR, 'x', VK_F2, 1, false},
        {WM_DEADCHAR, 'x', VK_F2, 1, false},
        {WM_MOUSEMOVE, 0, VK_F2, 0, false},
        {WM_NULL, 0, VK_F2, 1, false},
        {WM_KEYDOWN - 1, VK_F2, VK_F2, 1, false},
        {WM_KEYLAST, VK_F2, VK_F2, 1, false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const RecordCase& c = cases[i];
        MSG before;
        memset(&before, 0xA5, sizeof before);  // every field set, none of it zero
        before.message = c.message;
        before.wParam = c.wParam;
        before.lParam = c.flags | (LPARAM)(MapVirtualKeyA(c.virtualKey, MAPVK_VK_TO_VSC) << 16);
        MSG after = before;
        transcript.clear();
        EXPECT_EQ(0, filter(&after)) << "case " << i;
        MSG expected = before;
        if (c.rewritten) {
            expected.message = WM_CHAR;
            expected.wParam = 8;
        }
        EXPECT_EQ(expected.message, after.message) << "case " << i;
        EXPECT_EQ(expected.wParam, after.wParam) << "case " << i;
        EXPECT_EQ(0, memcmp(&expected, &after, sizeof after)) << "case " << i << ": a field other than message/wParam changed";
        // The command text went to the drawing, to run once the record has been handled.
        hostPumpMessages();
        int orthomode = -1;
        hostGetVar("orthomode", &orthomode);
        EXPECT_EQ(c.rewritten ? "Command: ORTHO\northomode = " + std::to_string(orthomode) + "\n" : "", transcript)
            << "case " << i;
    }
}

TEST_F(VorelTest, BoundKeyReachesTheHostAsOneBackspace)
{
    // The command line holds "ab" when F2 goes down: the host gets a backspace in place of the
    // key, then the bound text typed as stored, nothing added.
    start({text("F2", "ORTHO ")});
    hostTypeText("ab");
    EXPECT_EQ(unknown("aORTHO"), press("F2"));
    EXPECT_STREQ("", hostPendingInput());
}

TEST_F(VorelTest, ANameTheRegistryGivesTwiceIsBoundOnce)
{
    // The registry gives a name in the system's 8-bit code page, so a full-width "F1" stored
    // beside the ordinary one is read as a second "F1". The first binding stays and runs once.
    writeValues(loaderKey, {text("F1", "ORTHO ")});
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, loaderKey, 0, KEY_ALL_ACCESS, &key));
    const wchar_t wideName[] = L"\xFF26\x0031", wideData[] = L"SNAP ";
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, wideName, 0, REG_SZ, (const BYTE*)wideData, sizeof wideData));
    char name[80];
    DWORD nameLength = sizeof name;
    LONG result = RegEnumValueA(key, 1, name, &nameLength, 0, 0, 0, 0);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || strcmp(name, "F1") != 0)
        GTEST_SKIP() << "this system does not read the full-width name as F1";
    loadAssignments();
    EXPECT_EQ(Rows{"F1=ORTHO "}, tableRows());
    start({});
    EXPECT_EQ("Command: ORTHO\northomode = 1\n", press("F1"));
    MSG msg = {};
    msg.message = WM_KEYDOWN;
    msg.lParam = 1 | (MapVirtualKeyA(VK_F1, MAPVK_VK_TO_VSC) << 16);
    hostFilterAt(0)(&msg);
    EXPECT_EQ((UINT)WM_CHAR, msg.message);
    EXPECT_EQ((WPARAM)8, msg.wParam);
}

TEST_F(VorelTest, BoundTextRunsInTheActiveDrawing)
{
    start({text("F2", "SNAP ")});
    ASSERT_TRUE(hostNewDrawing("two"));
    transcript.clear();
    EXPECT_EQ("Command: SNAP\nsnapmode = 1\n", press("F2"));
    int snap = -1;
    hostGetVar("snapmode", &snap);
    EXPECT_EQ(1, snap);
    ASSERT_TRUE(hostActivateDrawing("one"));
    hostGetVar("snapmode", &snap);
    EXPECT_EQ(0, snap);
}

// ---- HOOK and UNHOOK

TEST_F(VorelTest, HookAndUnhookSwitchTheFilter)
{
    start({text("F1", "SNAP ")});
    EXPECT_EQ("Command: HOOK\n", command("HOOK")) << "HOOK while on prints nothing";
    EXPECT_EQ(1, hostFilterCount());
    EXPECT_EQ("Command: UNHOOK\nUnloading Vorel... done\n", command("UNHOOK"));
    EXPECT_EQ(0, hostFilterCount());
    EXPECT_EQ("", press("F1"));
    // While off, UNHOOK prints only its leading piece, and the next host line runs into it.
    EXPECT_EQ("Command: UNHOOK\nUnloading Vorel...", command("UNHOOK"));
    EXPECT_EQ("Command: hook\nLoading Vorel... done\n", command("hook"));
    EXPECT_EQ(1, hostFilterCount());
    EXPECT_EQ("Command: SNAP\nsnapmode = 1\n", press("F1"));
    EXPECT_EQ("Command: _UNHOOK\nUnloading Vorel... done\n", command("_UNHOOK"));
    EXPECT_EQ("Command: _HOOK\nLoading Vorel... done\n", command("_HOOK"));
}

TEST_F(VorelTest, TableIsRefilledOnlyWhenTheFilterGoesOn)
{
    start({text("F1", "SNAP ")});
    writeValues(loaderKey, {text("F1", "ORTHO "), text("F2", "SNAP ")});
    command("HOOK");
    EXPECT_EQ("Command: SNAP\nsnapmode = 1\n", press("F1")) << "HOOK while on keeps the table";
    EXPECT_EQ("", press("F2"));
    refill();
    EXPECT_EQ("Command: ORTHO\northomode = 1\n", press("F1"));
    EXPECT_EQ("Command: SNAP\nsnapmode = 0\n", press("F2"));
}

TEST_F(VorelTest, RefusedFilterLeavesTheStateOff)
{
    writeValues(loaderKey, {text("F1", "SNAP ")});
    ASSERT_TRUE(hostNewDrawing("one"));
    hostRefuseFilters(true);
    transcript.clear();
    load();
    EXPECT_EQ("Loading Vorel... Can't load Vorel\nPelrin context reactor added.\n", transcript);
    EXPECT_EQ(0, hostFilterCount());
    EXPECT_TRUE(hostCommandExists("HOOK"));
    EXPECT_EQ("Command: HOOK\nLoading Vorel... Can't load Vorel\n", command("HOOK")) << "still off: HOOK tries again";
    EXPECT_EQ("Command: UNHOOK\nUnloading Vorel...", command("UNHOOK"));
    hostRefuseFilters(false);
    EXPECT_EQ("Command: HOOK\nLoading Vorel... done\n", command("HOOK"));
    EXPECT_EQ("Command: SNAP\nsnapmode = 1\n", press("F1"));
}

// ---- the entry point and the command table

TEST_F(VorelTest, LoadRegistersTheCommandsAndUnloadLeavesNothing)
{
    ASSERT_TRUE(hostNewDrawing("one"));
    load();
    EXPECT_EQ("Loading Vorel... done\nPelrin context reactor added.\n", transcript);
    for (const char* name : commandNames)
        EXPECT_TRUE(hostCommandExists(name)) << name;
    EXPECT_EQ(5, hostCommandCount());
    bool unlocked = false, mdiAware = false;
    ASSERT_TRUE(hostModuleInfo(modulePath().c_str(), &unlocked, &mdiAware));
    EXPECT_TRUE(unlocked);
    EXPECT_TRUE(mdiAware);

    transcript.clear();
    char error[300] = "";
    ASSERT_TRUE(hostUnloadModule(modulePath().c_str(), error, sizeof error)) << error;
    // The host reports anything a module left registered; there must be nothing to report.
    EXPECT_EQ("Pelrin context reactor removed.\nUnloading Vorel... done\n", transcript);
    EXPECT_EQ(0, hostFilterCount());
    EXPECT_EQ(0, hostCommandCount());
    for (const char* name : commandNames)
        EXPECT_FALSE(hostCommandExists(name)) << name;
    EXPECT_EQ("Command: HOOK\nUnknown command \"HOOK\".\n", command("HOOK"));
}

// The commands are the group "VOREL": the host removes all of them by that name, whoever asks.
TEST_F(VorelTest, CommandsAreTheGroupVorel)
{
    start({});
    for (const char* name : commandNames) {
        ASSERT_TRUE(hostCommandGroup(name)) << name;
        EXPECT_STREQ("VOREL", hostCommandGroup(name)) << name;
    }
    AcEdCommandStack* stack = static_cast<AcEdCommandStack*>(acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS"));
    EXPECT_EQ(Acad::eOk, stack->removeGroup("VOREL"));
    EXPECT_EQ(0, hostCommandCount());
    for (const char* name : commandNames)
        EXPECT_FALSE(hostCommandExists(name)) << name;
}

// Where a dictionary has at(), this object has a method that records being called.
class NotADictionary : public AcRxObject {
public:
    AcRxClass* isA() const override { return AcRxDynamicLinker::desc(); }
    virtual AcRxObject* calledAsAt(const char*) const
    {
        ++calls;
        return 0;
    }
    mutable int calls = 0;
};

// An object of another class under "ClassDictionary" is never used as a dictionary: the command
// stack's class is not found, so no command is added, one line says so, and the rest of the start
// goes on.
TEST_F(VorelTest, AClassDictionaryOfAnotherClassIsNotUsed)
{
    NotADictionary impostor;
    AcRxObject* classes = hostReplaceRegistryEntry("ClassDictionary", &impostor);
    ASSERT_TRUE(classes);
    ASSERT_TRUE(hostNewDrawing("one"));
    load();
    hostReplaceRegistryEntry("ClassDictionary", classes);
    EXPECT_EQ(0, impostor.calls);
    EXPECT_EQ(0, hostCommandCount());
    EXPECT_EQ(1, hostFilterCount());
    EXPECT_EQ("Vorel: no command stack; HOOK, UNHOOK, HOOKDEF, ADDSNAP and REMOVESNAP were not registered.\n"
              "Loading Vorel... done\nPelrin context reactor added.\n",
              transcript);
}

TEST_F(VorelTest, UnloadWithTheFilterOffLeavesNothing)
{
    start({});
    command("UNHOOK");
    char error[300] = "";
    ASSERT_TRUE(hostUnloadModule(modulePath().c_str(), error, sizeof error)) << error;
    EXPECT_EQ("Pelrin context reactor removed.\nUnloading Vorel...", transcript);
    EXPECT_EQ(0, hostFilterCount());
    EXPECT_EQ(0, hostCommandCount());
}

TEST_F(VorelTest, OtherMessagesChangeNothing)
{
    start({text("F1", "SNAP ")});
    typedef int (*EntryPoint)(int message, void* appId);
    EntryPoint entry = (EntryPoint)(void*)GetProcAddress(GetModuleHandleA(modulePath().c_str()), "acrxEntryPoint");
    ASSERT_TRUE(entry);
    const int messages[] = {0, 5, 6, 7, 13, 99, -1, 0x7FFFFFFF};
    for (size_t i = 0; i < sizeof messages / sizeof messages[0]; ++i) {
        EXPECT_EQ(0, entry(messages[i], 0)) << "case " << i;
        EXPECT_EQ("", transcript) << "case " << i;
        EXPECT_EQ(1, hostFilterCount()) << "case " << i;
        EXPECT_EQ(5, hostCommandCount()) << "case " << i;
        EXPECT_EQ(1, hostReactorCount()) << "case " << i;
    }
    EXPECT_EQ("Command: SNAP\nsnapmode = 1\n", press("F1"));
}

TEST_F(VorelTest, FileCarriesVersionOneZeroZeroOne)
{
    std::string path = modulePath();
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_NE(0u, size);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = 0;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", (void**)&fixed, &length));
    EXPECT_EQ(0x00010000u, fixed->dwFileVersionMS);
    EXPECT_EQ(0x00000001u, fixed->dwFileVersionLS);
    EXPECT_EQ(0x00010000u, fixed->dwProductVersionMS);
    EXPECT_EQ(0x00000001u, fixed->dwProductVersionLS);
    for (const char* field : {"FileVersion", "ProductVersion"}) {
        char* value = 0;
        std::string query = std::string("\\StringFileInfo\\040904e4\\") + field;
        ASSERT_TRUE(VerQueryValueA(info.data(), query.c_str(), (void**)&value, &length)) << field;
        EXPECT_STREQ("1, 0, 0, 1", value) << field;
    }
}

// ---- the loader key, through the DLL

struct LoaderCase {
    const char* what;
    std::vector<Value> values;
    const char* chord;
    std::string runs;  // the transcript the key press gives
};

TEST_F(VorelTest, LoaderKeyEdgeCasesThroughTheFilter)
{
    std::vector<Value> eighty = fillers(79), eightyOne = fillers(80);
    eighty.push_back(text("F1", "SNAP "));
    eightyOne.push_back(text("F1", "SNAP "));
    const std::string z25(25, 'Z'), z27(27, 'Z');
    const LoaderCase cases[] = {
        {"no loader key", {}, "F1", ""},
        {"31 characters of data", {text("F1", "SNAP " + z25 + " ")}, "F1", "Command: SNAP\nsnapmode = 1\n" + unknown(z25)},
        // Cut to 31, it would still run SNAP.
        {"32 characters of data", {text("F1", "SNAP " + z27)}, "F1", ""},
        {"data of another type, no terminating zero, after longer data",
         {text("E", std::string(30, 'Q')), {"F1", REG_BINARY, "SNAP "}}, "F1", "Command: SNAP\nsnapmode = 1\n"},
        {"REG_SZ stored without its zero", {{"F1", REG_SZ, "ORTHO "}}, "F1", "Command: ORTHO\northomode = 1\n"},
        {"empty data between good values", {text("E", "ORTHO "), text("F1", ""), text("F2", "SNAP ")}, "F1", ""},
        {"the value after empty data", {text("E", "ORTHO "), text("F1", ""), text("F2", "SNAP ")}, "F2",
         "Command: SNAP\nsnapmode = 1\n"},
        {"the 80th value", eighty, "F1", "Command: SNAP\nsnapmode = 1\n"},
        {"the 81st value", eightyOne, "F1", ""},
    };
    start({});
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const LoaderCase& c = cases[i];
        deleteKey(loaderKey);
        if (!c.values.empty())
            writeValues(loaderKey, c.values);
        hostSetVar("snapmode", 0);
        hostSetVar("orthomode", 0);
        refill();
        EXPECT_EQ(c.runs, press(c.chord)) << "case " << i << ": " << c.what;
        EXPECT_STREQ("", hostPendingInput()) << "case " << i << ": " << c.what;
        while (*hostPendingInput())
            hostTypeChar('\b');
    }
    EXPECT_FALSE(keyExists(editorKey)) << "the module never creates its keys";
}

// ---- the loader, directly

struct Entry {
    const char* key;
    const char* command;
};

struct DirectLoaderCase {
    const char* what;
    bool createKey;
    std::vector<Value> values;
    std::vector<Entry> loaded;
};

std::string padded(const char* head, size_t length) { return (head + std::string(length, '.')).substr(0, length); }

TEST_F(VorelTest, LoaderFillsTheTableFromTheRegistry)
{
    const std::string q(200, 'q');
    const std::string n31 = padded("N31", 31), n32 = padded("N32", 32), n79 = padded("N79", 79),
                      n80 = padded("N80", 80), n200 = padded("N200", 200);
    const std::string d31 = padded("d31", 31), q30(30, 'Q');
    const DirectLoaderCase cases[] = {
        {"no key", false, {}, {}},
        {"empty key", true, {}, {}},
        {"empty data between good values",
         true,
         {text("A", "one "), text("B", ""), {"C", REG_SZ, ""}, text("D", "four ")},
         {{"A", "one "}, {"D", "four "}}},
        {"the unnamed value", true, {text("", "zero "), text("A", "one ")}, {{"A", "one "}}},
        {"names of 31, 32, 79, 80 and 200 characters",
         true,
         {text("A", "first "), text(n200, "x"), text(n31, "x"), text(n32, "x"), text(n79, "x"), text(n80, "x"),
          text("Z", "last ")},
         {{"A", "first "}, {n31.c_str(), "x"}, {"Z", "last "}}},
        {"data of 31, 32, 79, 80 and 200 characters",
         true,
         {text("A", d31), text("B", padded("d32", 32)), text("C", padded("d79", 79)), text("D", padded("d80", 80)),
          text("E", q), text("F", "last ")},
         {{"A", d31.c_str()}, {"F", "last "}}},
        {"data without a terminating zero",
         true,
         {text("A", q30), {"B", REG_BINARY, "SNAP "}, {"C", REG_SZ, "ORTHO"}, {"D", REG_BINARY, padded("b80", 80)}},
         {{"A", q30.c_str()}, {"B", "SNAP "}, {"C", "ORTHO"}}},
        {"other types",
         true,
         {{"A", REG_DWORD, std::string("AB \0", 4)}, {"B", REG_DWORD, std::string(4, '\0')},
          {"C", REG_EXPAND_SZ, std::string("PICK \0", 6)}, {"D", REG_MULTI_SZ, std::string("SELECT \0ORTHO \0\0", 16)},
          {"E", REG_BINARY, ""}},
         {{"A", "AB "}, {"C", "PICK "}, {"D", "SELECT "}}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const DirectLoaderCase& c = cases[i];
        deleteKey(loaderKey);
        if (c.createKey)
            writeValues(loaderKey, c.values);
        // Leftovers from an earlier fill must go.
        setAssignment("F9", "stale ");
        loadAssignments();
        ASSERT_EQ((int)c.loaded.size(), assignmentTable.count) << "case " << i << ": " << c.what;
        for (size_t e = 0; e < c.loaded.size(); ++e) {
            EXPECT_STREQ(c.loaded[e].key, assignmentTable.entries[e].key) << "case " << i << " entry " << e;
            EXPECT_STREQ(c.loaded[e].command, assignmentTable.entries[e].command) << "case " << i << " entry " << e;
        }
        EXPECT_EQ(c.createKey, keyExists(loaderKey)) << "case " << i << ": the loader never creates its key";
    }
}

TEST_F(VorelTest, LoaderStopsAtEightySlots)
{
    for (int extra : {0, 1, 20}) {
        deleteKey(loaderKey);
        writeValues(loaderKey, fillers(ASSIGNMENT_SLOTS + extra));
        loadAssignments();
        // count lies right after the slots: a write past them would show here first.
        ASSERT_EQ(ASSIGNMENT_SLOTS, assignmentTable.count) << extra << " beyond 80";
        EXPECT_STREQ("A00", assignmentTable.entries[0].key) << extra << " beyond 80";
        EXPECT_STREQ("A79", assignmentTable.entries[79].key) << extra << " beyond 80";
    }
}

// ---- table operations, directly

TEST_F(VorelTest, SetAssignmentReplacesInPlaceOrAppends)
{
    loadAssignments();  // no loader key: empty
    EXPECT_EQ(0, setAssignment("CTRL+A", "one "));
    EXPECT_EQ(1, setAssignment("F2", "two "));
    EXPECT_EQ(2, setAssignment("ALT+Q", "three "));
    EXPECT_EQ(1, setAssignment("F2", "TWO "));
    EXPECT_EQ((Rows{"CTRL+A=one ", "F2=TWO ", "ALT+Q=three "}), tableRows());
    EXPECT_EQ(3, setAssignment("f2", "four ")) << "keys compare case-sensitively";
    EXPECT_EQ(4, (int)tableRows().size());
    EXPECT_EQ(0, setAssignment("CTRL+A", std::string(40, 'L').c_str()));
    EXPECT_STREQ(std::string(31, 'L').c_str(), assignmentTable.entries[0].command) << "cut to the field";
    EXPECT_STREQ("F2", assignmentTable.entries[1].key) << "the next entry is untouched";
}

TEST_F(VorelTest, SetAssignmentRefusesAnEightyFirstChord)
{
    loadAssignments();
    for (int i = 0; i < ASSIGNMENT_SLOTS; ++i) {
        char chord[16];
        snprintf(chord, sizeof chord, "K%02d", i);
        ASSERT_EQ(i, setAssignment(chord, "SNAP ")) << chord;
    }
    EXPECT_EQ(-1, setAssignment("F1", "ORTHO "));
    EXPECT_EQ(ASSIGNMENT_SLOTS, assignmentTable.count);
    EXPECT_STREQ("K79", assignmentTable.entries[79].key);
    EXPECT_EQ(42, setAssignment("K42", "ORTHO ")) << "a bound chord is still replaced in a full table";
    EXPECT_STREQ("ORTHO ", assignmentTable.entries[42].command);
}

TEST_F(VorelTest, RemoveAssignmentKeepsTheOrder)
{
    loadAssignments();
    setAssignment("CTRL+A", "one ");
    setAssignment("F2", "two ");
    setAssignment("ALT+Q", "three ");
    removeAssignment(0);
    EXPECT_EQ((Rows{"F2=two ", "ALT+Q=three "}), tableRows());
    removeAssignment(-1);
    removeAssignment(2);
    EXPECT_EQ((Rows{"F2=two ", "ALT+Q=three "}), tableRows()) << "no entry at that index";
    removeAssignment(1);
    EXPECT_EQ((Rows{"F2=two "}), tableRows());
    removeAssignment(0);
    EXPECT_EQ(Rows{}, tableRows());
}

// ---- the editor key, directly

TEST_F(VorelTest, SaveAndDeleteWriteOnlyAnExistingEditorKey)
{
    EXPECT_NE(ERROR_SUCCESS, saveAssignment("F1", "SNAP "));
    EXPECT_NE(ERROR_SUCCESS, deleteAssignment("F1"));
    EXPECT_FALSE(keyExists(editorKey)) << "the module never creates its keys";

    writeValues(editorKey, {});
    EXPECT_EQ(ERROR_SUCCESS, saveAssignment("CTRL+L", "SNAP "));
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, editorKey, 0, KEY_READ, &key));
    // Read as stored: the 8-bit query supplies a missing terminating zero itself.
    wchar_t data[16];
    wmemset(data, 0x5555, 16);
    DWORD type = 0, size = sizeof data;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"CTRL+L", 0, &type, (BYTE*)data, &size));
    EXPECT_EQ((DWORD)REG_SZ, type);
    EXPECT_EQ(6 * sizeof(wchar_t), size) << "the command and its terminating zero";
    EXPECT_EQ(0, wmemcmp(L"SNAP \0", data, 6));
    EXPECT_EQ(ERROR_SUCCESS, deleteAssignment("CTRL+L"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(key, "CTRL+L", 0, 0, 0, 0));
    EXPECT_NE(ERROR_SUCCESS, deleteAssignment("CTRL+L"));
    RegCloseKey(key);
    EXPECT_FALSE(keyExists(loaderKey)) << "writes go to the editor key only";
}

// ---- the lookup, against a walk of the table

// What a walk of the table from entry from finds: the answer the lookup must give.
int walkFind(const char* chord, int from)
{
    for (int i = from; i < assignmentTable.count; ++i)
        if (strcmp(assignmentTable.entries[i].key, chord) == 0)
            return i;
    return -1;
}

// Keys as chords are made, others that share their first bytes or their last, and texts of up to
// 31 bytes, so that buckets hold several entries and keys differ in one byte only.
std::string randomKey(std::mt19937& rng)
{
    static const char* const prefixes[] = {"", "CTRL+", "ALT+", "CTRL+ALT+"};
    static const char* const names[] = {"A", "B", "Z", "5", "F1", "F9", "Up", "", "\xE9", "a", "F", "1"};
    switch (rng() % 3) {
    case 0:
        return std::string(prefixes[rng() % 4]) + names[rng() % 12];
    case 1:
        return std::string(prefixes[rng() % 4]) + names[rng() % 12] + names[rng() % 12];
    default: {
        std::string key(1 + rng() % 31, 'x');
        for (char& c : key)
            c = "CTRL+AF9\x80\xFF"[rng() % 10];
        return key;
    }
    }
}

// The live keys, each with one byte changed, cut short or made longer, and fresh random keys.
std::vector<std::string> probes(std::mt19937& rng)
{
    std::vector<std::string> chords = {""};
    for (int i = 0; i < assignmentTable.count; ++i) {
        std::string key = assignmentTable.entries[i].key;
        chords.push_back(key);
        if (!key.empty()) {
            std::string changed = key;
            changed[rng() % key.size()] ^= 1 << (rng() % 8);
            chords.push_back(changed);
            chords.push_back(key.substr(0, key.size() - 1));
        }
        chords.push_back(key + "A");
    }
    for (int i = 0; i < 10; ++i)
        chords.push_back(randomKey(rng));
    return chords;
}

// Every match in turn, as the filter asks for them.
::testing::AssertionResult sameAsWalk(const std::string& chord)
{
    const char* c = chord.c_str();
    int found = firstAssignment(c), walked = walkFind(c, 0);
    while (found == walked && found >= 0) {
        int previous = found;
        found = nextAssignment(c, previous);
        walked = walkFind(c, previous + 1);
    }
    if (found == walked)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << chord << "\": " << found << ", the walk gives " << walked;
}

// From every entry, the next one holding the same key.
::testing::AssertionResult nextSameAsWalk()
{
    for (int i = 0; i < assignmentTable.count; ++i) {
        const char* key = assignmentTable.entries[i].key;
        if (nextAssignment(key, i) != walkFind(key, i + 1))
            return ::testing::AssertionFailure() << "after entry " << i << " \"" << key << "\": "
                                                 << nextAssignment(key, i) << ", the walk gives " << walkFind(key, i + 1);
    }
    return ::testing::AssertionSuccess();
}

bool hasEqualKeys()
{
    for (int i = 0; i < assignmentTable.count; ++i)
        if (walkFind(assignmentTable.entries[i].key, i + 1) >= 0)
            return true;
    return false;
}

TEST_F(VorelTest, LookupFindsWhatAWalkOfTheTableFinds)
{
    const unsigned kSeed = 20240611;
    std::mt19937 rng(kSeed);
    int tablesWithEqualKeys = 0;
    for (int table = 0; table < 120; ++table) {
        // Some tables start from the loader key, the rest from an empty table.
        deleteKey(loaderKey);
        if (table % 4 == 0) {
            std::vector<Value> values;
            for (int n = rng() % 90; n > 0; --n)
                values.push_back(text(randomKey(rng), "SNAP "));
            writeValues(loaderKey, values);
        }
        loadAssignments();
        bool equalKeys = false;
        for (int step = 0; step < 100; ++step) {
            unsigned action = rng() % 10;
            if (action < 6) {
                setAssignment(randomKey(rng).c_str(), "ORTHO ");
            } else if (action < 8) {
                removeAssignment((int)(rng() % (assignmentTable.count + 1)));
            } else if (action < 9 && assignmentTable.count > 0) {
                // A chord longer than a field is cut when stored, so the table can come to hold
                // two equal keys: the lookup must give both, in order.
                std::string key = assignmentTable.entries[rng() % assignmentTable.count].key;
                setAssignment((key + std::string(ASSIGNMENT_FIELD_SIZE, 'L')).substr(0, ASSIGNMENT_FIELD_SIZE + 8).c_str(),
                              "SNAP ");
            } else {
                setAssignment(assignmentTable.count ? assignmentTable.entries[0].key : "F1", "PICK ");
            }
            equalKeys = equalKeys || hasEqualKeys();
            for (const std::string& chord : probes(rng))
                ASSERT_TRUE(sameAsWalk(chord)) << "seed " << kSeed << ", table " << table << ", step " << step;
            ASSERT_TRUE(nextSameAsWalk()) << "seed " << kSeed << ", table " << table << ", step " << step;
        }
        tablesWithEqualKeys += equalKeys;
    }
    EXPECT_GT(tablesWithEqualKeys, 10) << "the tables must cover keys bound twice";
}

// ---- the loader while the registry changes under it

// The slot through which module calls function, imported by name; 0 when it does not import it.
void** importSlot(HMODULE module, const char* function)
{
    BYTE* base = (BYTE*)module;
    IMAGE_NT_HEADERS* headers = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (IMAGE_IMPORT_DESCRIPTOR* library = (IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress); library->Name;
         ++library) {
        IMAGE_THUNK_DATA* names = (IMAGE_THUNK_DATA*)(base + library->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + library->FirstThunk);
        for (; library->OriginalFirstThunk && names->u1.AddressOfData; ++names, ++slots)
            if (!IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal) &&
                strcmp((const char*)((IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData))->Name, function) == 0)
                return (void**)&slots->u1.Function;
    }
    return 0;
}

// A module calls replacement in place of an imported function for as long as this lives.
class ImportPatch {
public:
    ImportPatch(HMODULE module, const char* function, void* replacement) : slot(importSlot(module, function))
    {
        if (slot) {
            original = *slot;
            write(replacement);
        }
    }
    ~ImportPatch()
    {
        if (slot)
            write(original);
    }
    bool applied() const { return slot != 0; }

private:
    void write(void* value)
    {
        DWORD protection;
        VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
        *slot = value;
        VirtualProtect(slot, sizeof *slot, protection, &protection);
    }
    void** slot;
    void* original = 0;
};

typedef LONG(WINAPI* EnumValueFn)(HKEY, DWORD, LPSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
// The system's own, reached without going through an import slot that may be patched.
EnumValueFn realEnumValue()
{
    return (EnumValueFn)(void*)GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegEnumValueA");
}

// What happens to the loader key at the loader's read of index kChangeAt, before the registry
// answers that read: the moment is the test's, not the scheduler's.
enum RegistryChange { kKeyDeleted, kKeyDeletedAndCreated, kValueAddedBefore, kValueAddedAfter, kReadsFail, kValueTooLong };
const DWORD kChangeAt = 2;
// Far more reads than the key ever holds values: a loader still reading has not seen the end.
const int kReadLimit = 200;

struct ScriptedReads {
    RegistryChange change;
    LONG error;  // kReadsFail: what every read gives from kChangeAt on
    bool changed;
    int reads;
    LONG failure;            // the first result that was neither a value nor the end, or 0
    int readsAfterFailure;
    std::string nameAtChange;  // the name the registry gave at kChangeAt, after the change
};
ScriptedReads scripted;

const std::vector<Value> fiveBindings = {text("F1", "one "), text("F2", "two "), text("F3", "three "),
                                         text("F4", "four "), text("F5", "five ")};

LONG WINAPI scriptedEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                              LPBYTE data, LPDWORD dataSize)
{
    ScriptedReads& s = scripted;
    if (++s.reads > kReadLimit)
        return ERROR_NO_MORE_ITEMS;
    if (s.failure)
        ++s.readsAfterFailure;
    bool atChange = index == kChangeAt && !s.changed;
    if (atChange) {
        s.changed = true;
        switch (s.change) {
        case kKeyDeleted:
            deleteKey(loaderKey);
            break;
        case kKeyDeletedAndCreated:
            deleteKey(loaderKey);
            writeValues(loaderKey, {text("F1", "new "), text("F3", "new "), text("F9", "new ")});
            break;
        case kValueAddedBefore:
            // Sorted before F1, so every value from there on moves one index up and F2 comes
            // round again, now with other data.
            writeValues(loaderKey, {text("A0", "added "), text("F2", "changed ")});
            break;
        case kValueAddedAfter:
            writeValues(loaderKey, {text("F9", "added ")});
            break;
        case kReadsFail:
        case kValueTooLong:
            break;
        }
    }
    LONG result;
    if (s.change == kReadsFail && s.changed)
        result = s.error;
    else if (s.change == kValueTooLong && atChange)
        result = ERROR_MORE_DATA;
    else
        result = realEnumValue()(key, index, name, nameLength, reserved, type, data, dataSize);
    if (atChange && result == ERROR_SUCCESS)
        s.nameAtChange = name;
    if (!s.failure && result != ERROR_SUCCESS && result != ERROR_NO_MORE_ITEMS && result != ERROR_MORE_DATA)
        s.failure = result;
    return result;
}

struct ChangeCase {
    const char* what;
    RegistryChange change;
    LONG error;    // kReadsFail only
    LONG failure;  // the failure the loader must stop at, or 0 for none
    std::vector<std::string> loaded;
};

const ChangeCase changeCases[] = {
    {"the key deleted", kKeyDeleted, 0, ERROR_KEY_DELETED, {"F1=one ", "F2=two "}},
    {"the key deleted and created again", kKeyDeletedAndCreated, 0, ERROR_KEY_DELETED, {"F1=one ", "F2=two "}},
    // The key changed during the reading, so it is read again as it now stands.
    {"a value added before the current index", kValueAddedBefore, 0, 0,
     {"A0=added ", "F1=one ", "F2=changed ", "F3=three ", "F4=four ", "F5=five "}},
    {"a value added after the current index", kValueAddedAfter, 0, 0,
     {"F1=one ", "F2=two ", "F3=three ", "F4=four ", "F5=five ", "F9=added "}},
    {"access lost", kReadsFail, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, {"F1=one ", "F2=two "}},
    {"the handle no longer valid", kReadsFail, ERROR_INVALID_HANDLE, ERROR_INVALID_HANDLE, {"F1=one ", "F2=two "}},
    {"the registry out of memory", kReadsFail, ERROR_OUTOFMEMORY, ERROR_OUTOFMEMORY, {"F1=one ", "F2=two "}},
    {"a value too long for the buffers", kValueTooLong, 0, 0, {"F1=one ", "F2=two ", "F4=four ", "F5=five "}},
};

// Sets the loader key to the five bindings and the scripted change for one case.
void prepareChange(const ChangeCase& c)
{
    deleteKey(loaderKey);
    writeValues(loaderKey, fiveBindings);
    scripted = ScriptedReads();
    scripted.change = c.change;
    scripted.error = c.error;
}

// How the loader's reads went, against what the case needs of them.
::testing::AssertionResult readsEnded(const ChangeCase& c)
{
    const ScriptedReads& s = scripted;
    if (s.reads > kReadLimit)
        return ::testing::AssertionFailure() << "the loader was still reading after " << kReadLimit << " reads";
    if (s.failure != c.failure)
        return ::testing::AssertionFailure() << "the registry failed with " << s.failure << ", the case needs " << c.failure;
    if (s.readsAfterFailure)
        return ::testing::AssertionFailure() << s.readsAfterFailure << " reads after the registry failed with " << s.failure;
    if (c.change == kValueAddedBefore && s.nameAtChange != "F2")
        return ::testing::AssertionFailure() << "the registry gave \"" << s.nameAtChange << "\" after the added value, not F2 again";
    return ::testing::AssertionSuccess();
}

TEST_F(VorelTest, LoaderKeepsWhatItReadWhenTheKeyChangesUnderIt)
{
    ImportPatch patch(GetModuleHandleA(0), "RegEnumValueA", (void*)scriptedEnumValue);
    ASSERT_TRUE(patch.applied()) << "the loader compiled in here imports RegEnumValueA";
    for (size_t i = 0; i < sizeof changeCases / sizeof changeCases[0]; ++i) {
        const ChangeCase& c = changeCases[i];
        prepareChange(c);
        loadAssignments();
        EXPECT_TRUE(readsEnded(c)) << "case " << i << ": " << c.what;
        EXPECT_EQ(c.loaded, tableRows()) << "case " << i << ": " << c.what;
        // The lookup's index is the table's: each chord finds its one entry.
        for (const char* chord : {"F1", "F2", "F3", "F4", "F5", "F9", "A0"})
            EXPECT_TRUE(sameAsWalk(chord)) << "case " << i << ": " << c.what;
    }
}

TEST_F(VorelTest, ModuleKeepsWhatItReadWhenTheKeyChangesUnderIt)
{
    start({});
    ImportPatch patch(GetModuleHandleA(modulePath().c_str()), "RegEnumValueA", (void*)scriptedEnumValue);
    ASSERT_TRUE(patch.applied()) << "Vorel.arx imports RegEnumValueA";
    for (size_t i = 0; i < sizeof changeCases / sizeof changeCases[0]; ++i) {
        const ChangeCase& c = changeCases[i];
        prepareChange(c);
        refill();
        EXPECT_TRUE(readsEnded(c)) << "case " << i << ": " << c.what;
        // Each bound key runs its command once: a name read twice would run twice.
        for (const char* chord : {"F1", "F2", "F3", "F4", "F5", "F9"}) {
            std::string runs;
            for (const std::string& row : c.loaded)
                if (row.substr(0, row.find('=')) == chord)
                    runs += unknown(row.substr(row.find('=') + 1, row.size() - row.find('=') - 2));
            EXPECT_EQ(runs, press(chord)) << "case " << i << ": " << c.what << ", " << chord;
        }
    }
}

// ---- the filter's chords on every kind of record, against the naming rules

// The chord the naming rules give for a key-down with these modifiers, or "" for none: the key's
// name; none past two characters; "CTRL+" then "ALT+" before it; none under two characters.
std::string ruleChord(const char* name, bool control, bool alt)
{
    if (strlen(name) > 2)
        return "";
    char chord[76];
    snprintf(chord, sizeof chord, "%s%s%s", control ? "CTRL+" : "", alt ? "ALT+" : "", name);
    return strlen(chord) >= 2 ? chord : "";
}

// Holds or releases modifier keys as a keyboard does. The key messages this queues are taken off
// the queue unhandled: Alt going up alone would open the window's menu.
void sendModifiers(bool control, bool alt, bool up)
{
    const UINT keys[] = {VK_CONTROL, VK_MENU};
    const bool wanted[] = {control, alt};
    for (int k = 0; k < 2; ++k) {
        if (!wanted[k])
            continue;
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = (WORD)keys[k];
        in.ki.wScan = (WORD)MapVirtualKeyA(keys[k], MAPVK_VK_TO_VSC);
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        SendInput(1, &in, sizeof in);
    }
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    }
}

TEST_F(VorelTest, FilterFormsTheChordsOfTheNamingRulesOnEveryRecord)
{
    // 1024 lParam patterns: every scan code, with and without the extended-key bit and the bit
    // that tells left and right keys alike, as a first press and as an auto-repeat.
    std::vector<LPARAM> patterns;
    for (LPARAM scan = 0; scan < 256; ++scan)
        for (LPARAM bits : {0L, 1L << 24, 1L << 25, (1L << 24) | (1L << 25)})
            patterns.push_back((scan << 16) | bits | (scan & 1 ? 1 : 0x40000001));
    const UINT messages[] = {WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP,  WM_SYSKEYUP, WM_CHAR,
                             WM_SYSCHAR, WM_DEADCHAR,   WM_NULL, WM_MOUSEMOVE};
    std::vector<std::string> names;
    for (LPARAM lParam : patterns) {
        char name[60] = "";
        GetKeyNameTextA((LONG)lParam, name, sizeof name);
        names.push_back(name);
    }
    // Every chord the rules can give is bound, each to a command of its own, and beside them the
    // decoys that the rules never give: a plain one-character name, a name longer than two
    // characters with its modifiers, Alt before Ctrl. The registry folds case in value names, so
    // texts equal but for case go to different batches of at most 80.
    std::vector<std::string> chords;
    for (int modifiers = 0; modifiers < 4; ++modifiers)
        for (const std::string& name : names) {
            bool control = modifiers & 1, alt = modifiers & 2;
            const std::string texts[] = {std::string(control ? "CTRL+" : "") + (alt ? "ALT+" : "") + name,
                                         std::string(alt ? "ALT+" : "") + (control ? "CTRL+" : "") + name};
            for (const std::string& t : texts)
                if (!t.empty() && t.size() < ASSIGNMENT_FIELD_SIZE && std::find(chords.begin(), chords.end(), t) == chords.end())
                    chords.push_back(t);
        }
    std::vector<std::vector<int>> batches;
    for (int c = 0; c < (int)chords.size(); ++c) {
        size_t b = 0;
        for (; b < batches.size(); ++b) {
            bool fits = batches[b].size() < ASSIGNMENT_SLOTS;
            for (int other : batches[b])
                fits = fits && _stricmp(chords[other].c_str(), chords[c].c_str()) != 0;
            if (fits)
                break;
        }
        if (b == batches.size())
            batches.push_back({});
        batches[b].push_back(c);
    }
    ASSERT_GT(chords.size(), 300u) << "the layout names letters, digits, F1 to F9 and many longer keys";

    start({});
    AcedFilterWinMsgFn filter = hostFilterAt(0);
    for (size_t b = 0; b < batches.size(); ++b) {
        std::vector<Value> values;
        for (int c : batches[b])
            values.push_back(text(chords[c], "K" + std::to_string(c) + " "));
        deleteKey(loaderKey);
        writeValues(loaderKey, values);
        refill();
        for (int modifiers = 0; modifiers < 4; ++modifiers) {
            bool control = modifiers & 1, alt = modifiers & 2;
            sendModifiers(control, alt, false);
            ASSERT_EQ(control, GetAsyncKeyState(VK_CONTROL) < 0) << "batch " << b << ", modifiers " << modifiers;
            ASSERT_EQ(alt, GetAsyncKeyState(VK_MENU) < 0) << "batch " << b << ", modifiers " << modifiers;
            std::string runs;
            for (size_t p = 0; p < patterns.size(); ++p) {
                std::string chord = ruleChord(names[p].c_str(), control, alt);
                int boundInBatch = -1;
                for (int c : batches[b])
                    if (chords[c] == chord)
                        boundInBatch = c;
                for (UINT message : messages) {
                    int bound = message == WM_KEYDOWN || message == WM_SYSKEYDOWN ? boundInBatch : -1;
                    MSG before;
                    memset(&before, 0xA5, sizeof before);
                    before.message = message;
                    before.lParam = patterns[p];
                    MSG after = before;
                    filter(&after);
                    if (bound >= 0) {
                        before.message = WM_CHAR;
                        before.wParam = 8;
                        runs += unknown("K" + std::to_string(bound));
                    }
                    ASSERT_EQ(0, memcmp(&before, &after, sizeof after))
                        << "batch " << b << ", modifiers " << modifiers << ", lParam " << std::hex << patterns[p]
                        << ", message " << message << ", chord \"" << chord << "\"";
                }
            }
            sendModifiers(control, alt, true);
            // The text the matches sent runs now, in the order it was sent.
            transcript.clear();
            hostPumpMessages();
            EXPECT_EQ(runs, transcript) << "batch " << b << ", modifiers " << modifiers;
        }
    }
}

}  // namespace
