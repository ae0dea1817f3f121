// In-process tests of the Assign keys dialog: template 131 as compiled into Vorel.arx, and what
// HOOKDEF does around the dialog (resources, owner, layout) while the real dialog is open.
#include "editor/assign_keys_res.h"
#include "test_support.h"

#include <string>
#include <vector>

namespace {

struct TemplateItem {
    unsigned id;  // 0xFFFF for the labels
    const char* className;
    const char* text;
    short x, y, cx, cy;
    DWORD style;
};

const DWORD child = WS_CHILD | WS_VISIBLE;
const TemplateItem expectedItems[] = {
    {IDC_NEXT_KEY, "Button", "Next key typed", 15, 55, 95, 15, child | BS_PUSHBUTTON},
    {IDC_COMMAND, "Edit", "", 15, 35, 95, 12, child | WS_BORDER | ES_AUTOHSCROLL},
    {IDCANCEL, "Button", "Close", 15, 95, 95, 15, child | WS_TABSTOP},
    {IDC_KEY, "Edit", "", 15, 20, 60, 12,
     child | WS_DISABLED | WS_BORDER | ES_READONLY | ES_UPPERCASE | ES_AUTOHSCROLL},
    {IDC_ASSIGN, "Button", "Assign", 15, 75, 45, 15, child | WS_DISABLED | WS_TABSTOP},
    {IDC_DELETE, "Button", "Delete", 65, 75, 45, 15, child | WS_DISABLED | WS_TABSTOP},
    {IDC_LIST, "ListBox", "", 115, 20, 150, 90,
     child | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT},
    {0xFFFF, "Static", "Key", 120, 10, 13, 8, child | WS_GROUP},
    {0xFFFF, "Static", "Command", 175, 10, 32, 8, child | WS_GROUP},
    {0xFFFF, "Static", "Key", 15, 10, 45, 8, child | WS_GROUP},
    {0xFFFF, "Static", "Command", 80, 25, 35, 8, child | WS_GROUP},
};

// Reads a DLGTEMPLATE (the classic form) field by field.
class TemplateReader {
public:
    explicit TemplateReader(const BYTE* data) : p(data), start(data) {}
    WORD word()
    {
        WORD w = *(const WORD*)p;
        p += 2;
        return w;
    }
    DWORD dword()
    {
        DWORD d = *(const DWORD*)p;
        p += 4;
        return d;
    }
    std::string text()
    {
        std::string s;
        while (WORD c = word())
            s += (char)c;
        return s;
    }
    // A name or an ordinal; the predefined control classes are given by ordinal or by name.
    std::string nameOrOrdinal()
    {
        if (*(const WORD*)p != 0xFFFF)
            return text();
        word();
        switch (word()) {
        case 0x80: return "Button";
        case 0x81: return "Edit";
        case 0x82: return "Static";
        case 0x83: return "ListBox";
        }
        return "#ordinal";
    }
    void alignToDword() { p = start + ((p - start + 3) & ~3); }
    void skip(int bytes) { p += bytes; }

private:
    const BYTE* p;
    const BYTE* start;
};

TEST(DialogTemplate, MatchesTheLayoutHookdefShows)
{
    HMODULE module = LoadLibraryExA(vorelPath().c_str(), 0, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDD_ASSIGN_KEYS), (LPCSTR)RT_DIALOG);
    ASSERT_NE(found, nullptr);
    TemplateReader in((const BYTE*)LockResource(LoadResource(module, found)));

    EXPECT_EQ(0x90CA00C4u, in.dword()) << "dialog style";
    EXPECT_EQ(0u, in.dword()) << "extended style";
    WORD count = in.word();
    short frame[4];
    for (short& v : frame)
        v = (short)in.word();
    EXPECT_EQ(0, frame[0]);
    EXPECT_EQ(0, frame[1]);
    EXPECT_EQ(277, frame[2]);
    EXPECT_EQ(122, frame[3]);
    EXPECT_EQ("", in.nameOrOrdinal()) << "menu";
    EXPECT_EQ("", in.nameOrOrdinal()) << "class";
    EXPECT_EQ("Assign keys", in.text());
    EXPECT_EQ(8, in.word()) << "font size";
    EXPECT_EQ("MS Sans Serif", in.text());

    const int expectedCount = sizeof expectedItems / sizeof expectedItems[0];
    ASSERT_EQ(expectedCount, count);
    for (int i = 0; i < expectedCount; ++i) {
        const TemplateItem& want = expectedItems[i];
        in.alignToDword();
        DWORD style = in.dword();
        DWORD exStyle = in.dword();
        short x = in.word(), y = in.word(), cx = in.word(), cy = in.word();
        WORD id = in.word();
        std::string className = in.nameOrOrdinal();
        std::string text = in.nameOrOrdinal();
        in.skip(in.word());
        EXPECT_EQ(want.id, id) << "item " << i;
        EXPECT_EQ(0, _stricmp(want.className, className.c_str())) << "item " << i << ": " << className;
        EXPECT_EQ(want.text, text) << "item " << i;
        EXPECT_EQ(want.x, x) << "item " << i;
        EXPECT_EQ(want.y, y) << "item " << i;
        EXPECT_EQ(want.cx, cx) << "item " << i;
        EXPECT_EQ(want.cy, cy) << "item " << i;
        EXPECT_EQ(want.style, style) << "item " << i << std::hex << ": 0x" << style;
        EXPECT_EQ(0u, exStyle) << "item " << i;
    }
    FreeLibrary(module);
}

// What the idle turns of the open dialog saw.
struct Observed {
    int turns = 0;
    HWND dialog = 0;
    std::string className, caption;
    int resourceDepth = -1;
    HINSTANCE resourceInstance = 0;
    bool ownerEnabled = true;
    SIZE client = {}, expectedClient = {};
    std::vector<std::string> misplaced;  // controls not where the template puts them
};
Observed observed;

std::string windowClass(HWND window)
{
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

bool observeAndClose(HWND dialog)
{
    if (observed.turns++ > 0)
        return false;
    observed.dialog = dialog;
    observed.className = windowClass(dialog);
    char caption[64] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    observed.caption = caption;
    observed.resourceDepth = hostResourceDepth();
    observed.resourceInstance = hostCurrentResourceInstance();
    observed.ownerEnabled = IsWindowEnabled(adsw_acadMainWnd()) != 0;

    RECT client, frame = {0, 0, 277, 122};
    GetClientRect(dialog, &client);
    MapDialogRect(dialog, &frame);
    observed.client = {client.right, client.bottom};
    observed.expectedClient = {frame.right, frame.bottom};
    int i = 0;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT), ++i) {
        const TemplateItem& want = expectedItems[i];
        // Origin and size are each scaled on their own, as the dialog manager does.
        RECT origin = {want.x, want.y, want.cx, want.cy};
        MapDialogRect(dialog, &origin);
        RECT actual;
        GetWindowRect(control, &actual);
        MapWindowPoints(0, dialog, (POINT*)&actual, 2);
        RECT expected = {origin.left, origin.top, origin.left + origin.right, origin.top + origin.bottom};
        if (!EqualRect(&expected, &actual) || LOWORD(GetDlgCtrlID(control)) != want.id) {
            char line[160];
            snprintf(line, sizeof line, "item %d (%s): at %ld,%ld-%ld,%ld, template gives %ld,%ld-%ld,%ld", i,
                     want.text, actual.left, actual.top, actual.right, actual.bottom, expected.left, expected.top,
                     expected.right, expected.bottom);
            observed.misplaced.push_back(line);
        }
    }
    if (i != (int)(sizeof expectedItems / sizeof expectedItems[0]))
        observed.misplaced.push_back(std::to_string(i) + " controls");
    // The caption's close box, as a user would end it.
    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

BOOL CALLBACK countDialogs(HWND window, LPARAM count)
{
    if (windowClass(window) == "#32770")
        ++*(int*)count;
    return TRUE;
}

class HookdefTest : public HostWindowTest {
protected:
    void SetUp() override
    {
        HostWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        char error[300] = "";
        ASSERT_TRUE(hostLoadModule(vorelPath().c_str(), error, sizeof error)) << error;
        observed = Observed();
        hostSetIdleHandler(observeAndClose);
    }
    void TearDown() override
    {
        hostSetIdleHandler(0);
        HostWindowTest::TearDown();
    }
};

TEST_F(HookdefTest, DialogRunsOnTheModulesResourcesOverADisabledOwner)
{
    HMODULE vorel = GetModuleHandleA("Vorel.arx");
    ASSERT_NE(vorel, nullptr);
    // Whatever was current before HOOKDEF is current again afterwards.
    HINSTANCE before = (HINSTANCE)GetModuleHandleA(0);
    acDocManagerPtr()->pushResourceHandle(before);

    hostTypeText("HOOKDEF\r");

    EXPECT_EQ(1, observed.turns) << "idle turns: the dialog did not open or did not close";
    EXPECT_EQ("#32770", observed.className);
    EXPECT_EQ("Assign keys", observed.caption);
    EXPECT_EQ(2, observed.resourceDepth);
    EXPECT_EQ((HINSTANCE)vorel, observed.resourceInstance);
    EXPECT_FALSE(observed.ownerEnabled);

    EXPECT_EQ(1, hostResourceDepth());
    EXPECT_EQ(before, hostCurrentResourceInstance());
    acDocManagerPtr()->popResourceHandle();
    EXPECT_TRUE(IsWindowEnabled(adsw_acadMainWnd()));
    EXPECT_FALSE(IsWindow(observed.dialog));
    int dialogs = 0;
    EnumThreadWindows(GetCurrentThreadId(), countDialogs, (LPARAM)&dialogs);
    EXPECT_EQ(0, dialogs);
    // Keys typed next go to the host again.
    EXPECT_EQ(adsw_acadMainWnd(), GetActiveWindow());
}

TEST_F(HookdefTest, ControlsStandWhereTheTemplateUnitsPutThemForTheDialogsFont)
{
    hostTypeText("HOOKDEF\r");
    ASSERT_EQ(1, observed.turns);
    EXPECT_EQ(observed.expectedClient.cx, observed.client.cx);
    EXPECT_EQ(observed.expectedClient.cy, observed.client.cy);
    for (const std::string& m : observed.misplaced)
        ADD_FAILURE() << m;
}

// ---- capturing chords made with either hand's Ctrl and Alt

struct CaptureCase {
    std::vector<UINT> held;  // in the order they go down
    UINT virtualKey;
    const char* chord;
};

// The right Alt key is what AltGr layouts send, with the left Ctrl.
const CaptureCase captureCases[] = {
    {{VK_RMENU}, 'A', "ALT+A"},
    {{VK_RCONTROL}, 'A', "CTRL+A"},
    {{VK_LCONTROL, VK_RMENU}, 'Q', "CTRL+ALT+Q"},
    {{VK_RCONTROL, VK_RMENU}, VK_F5, "CTRL+ALT+F5"},
    {{VK_RMENU}, VK_F9, "ALT+F9"},
    {{VK_RCONTROL, VK_LMENU}, 'Z', "CTRL+ALT+Z"},
};
const size_t kCaptureCases = sizeof captureCases / sizeof captureCases[0];
const UINT handKeys[] = {VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU};

// The held keys down, the key down and up, the held keys up.
std::vector<INPUT> pressEvents(const CaptureCase& c)
{
    std::vector<INPUT> events;
    for (UINT k : c.held)
        events.push_back(keyEvent(k, false));
    events.push_back(keyEvent(c.virtualKey, false));
    events.push_back(keyEvent(c.virtualKey, true));
    for (size_t k = c.held.size(); k-- > 0;)
        events.push_back(keyEvent(c.held[k], true));
    return events;
}

struct CaptureRun {
    size_t next = 0;  // the case under way
    size_t step = 0;  // within it: Next key, then one key event a turn, then reading the edits
    bool closed = false;
    std::string keyShown[kCaptureCases], commandShown[kCaptureCases];
};
CaptureRun capture;

std::string itemText(HWND dialog, int id)
{
    char text[64] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// One thing a turn of the open dialog's idle time, so that each key event is handled, with the
// modifier state it leaves, before the next is sent.
bool captureInDialog(HWND dialog)
{
    if (capture.closed)
        return false;
    if (capture.next == kCaptureCases) {
        capture.closed = true;
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    const CaptureCase& c = captureCases[capture.next];
    std::vector<INPUT> events = pressEvents(c);
    size_t step = capture.step++;
    if (step == 0) {
        SendMessageA(GetDlgItem(dialog, IDC_NEXT_KEY), BM_CLICK, 0, 0);
    } else if (step <= events.size()) {
        SendInput(1, &events[step - 1], sizeof(INPUT));
    } else {
        capture.keyShown[capture.next] = itemText(dialog, IDC_KEY);
        capture.commandShown[capture.next] = itemText(dialog, IDC_COMMAND);
        ++capture.next;
        capture.step = 0;
    }
    return true;
}

TEST_F(HookdefTest, EitherHandsCtrlAndAltAreCaptured)
{
    capture = CaptureRun();
    hostSetIdleHandler(captureInDialog);
    hostTypeText("HOOKDEF\r");
    for (UINT k : handKeys)
        if (GetAsyncKeyState(k) < 0) {
            INPUT up = keyEvent(k, true);
            SendInput(1, &up, sizeof up);
        }
    hostPumpMessages();
    EXPECT_TRUE(capture.closed) << "the dialog did not run through every case";
    for (size_t i = 0; i < kCaptureCases; ++i) {
        EXPECT_EQ(captureCases[i].chord, capture.keyShown[i]) << "case " << i;
        EXPECT_EQ("", capture.commandShown[i]) << "case " << i << ": the key reached the command edit";
    }
}

}  // namespace
