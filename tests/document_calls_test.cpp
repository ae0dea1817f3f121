// In-process tests of what Vorel.arx asks of the host's drawings: its import of acDocManagerPtr is
// pointed at a document manager that passes every call on to the host's and counts, per drawing,
// the reactor's attaches and detaches and the command text sent.
#include "host_control.h"
#include "import_patch.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Per drawing name.
std::map<std::string, int> attaches, detaches;
std::string sends;  // "A:SNAP |" for each text sent to drawing A, "none:..." to no drawing

// In name order: "A:+1-1 B:+1" for one attach and one detach in A and one attach in B.
std::string reactorCalls()
{
    std::string text;
    std::map<std::string, bool> names;
    for (auto& a : attaches)
        names[a.first] = true;
    for (auto& d : detaches)
        names[d.first] = true;
    for (auto& n : names) {
        text += (text.empty() ? "" : " ") + n.first + ":";
        if (attaches[n.first])
            text += "+" + std::to_string(attaches[n.first]);
        if (detaches[n.first])
            text += "-" + std::to_string(detaches[n.first]);
    }
    return text;
}

class CountingInputPointManager : public AcEdInputPointManager {
public:
    Acad::ErrorStatus addInputContextReactor(AcEdInputContextReactor* reactor) override
    {
        ++attaches[name];
        return host->addInputContextReactor(reactor);
    }
    Acad::ErrorStatus removeInputContextReactor(AcEdInputContextReactor* reactor) override
    {
        ++detaches[name];
        return host->removeInputContextReactor(reactor);
    }
    AcEdInputPointManager* host = 0;
    std::string name;
};

// Stands for one of the host's drawings wherever the module is handed a drawing.
class CountingDocument final : public AcApDocument {
public:
    explicit CountingDocument(AcApDocument* host) : host(host) {}
    AcRxClass* isA() const override { return host->isA(); }
    AcEdInputPointManager* inputPointManager() override
    {
        manager.host = host->inputPointManager();
        manager.name = hostDocumentName(host);
        return manager.host ? &manager : 0;
    }
    AcApDocument* host;

private:
    CountingInputPointManager manager;
};

class CountingDocManager final : public AcApDocManager {
public:
    AcRxClass* isA() const override { return host()->isA(); }
    AcApDocument* mdiActiveDocument() const override { return standIn(host()->mdiActiveDocument()); }
    AcApDocument* curDocument() const override { return standIn(host()->curDocument()); }
    Acad::ErrorStatus sendStringToExecute(AcApDocument* document, const char* text, bool activate,
                                          bool wrapUpInactiveDoc, bool echoString) override
    {
        AcApDocument* hostDocument = document ? static_cast<CountingDocument*>(document)->host : 0;
        sends += std::string(hostDocument ? hostDocumentName(hostDocument) : "none") + ":" + text + "|";
        return host()->sendStringToExecute(hostDocument, text, activate, wrapUpInactiveDoc, echoString);
    }
    Acad::ErrorStatus pushResourceHandle(HINSTANCE instance) override { return host()->pushResourceHandle(instance); }
    Acad::ErrorStatus popResourceHandle() override { return host()->popResourceHandle(); }

private:
    static AcApDocManager* host() { return acDocManagerPtr(); }
    // One stand-in for each of the host's drawings, kept while the test runs: the same host
    // drawing is always handed out as the same stand-in.
    AcApDocument* standIn(AcApDocument* document) const
    {
        if (!document)
            return 0;
        std::unique_ptr<CountingDocument>& d = standIns[document];
        if (!d)
            d.reset(new CountingDocument(document));
        return d.get();
    }
    mutable std::map<AcApDocument*, std::unique_ptr<CountingDocument>> standIns;
};

CountingDocManager* countingManager;
AcApDocManager* countingDocManagerPtr() { return countingManager; }

// The module is loaded by the test first, so its import is patched before the host sends it any
// message; the host's load then finds it loaded and sends the messages as always.
class DocumentCallsTest : public HostTest {
protected:
    // Keys are named by the system on a desktop of the host's own, as in a headless host.
    static void SetUpTestSuite() { ASSERT_TRUE(hostCreateMainWindow(false)); }

    void SetUp() override
    {
        HostTest::SetUp();
        attaches.clear();
        detaches.clear();
        sends.clear();
        countingManager = new CountingDocManager;
        module = LoadLibraryA(vorelPath().c_str());
        ASSERT_TRUE(module != 0);
        patch.reset(new ImportPatch(module, "acDocManagerPtr", (void*)countingDocManagerPtr));
        ASSERT_TRUE(patch->applied()) << "Vorel.arx imports acDocManagerPtr";
    }
    void TearDown() override
    {
        HostTest::TearDown();
        patch.reset();
        if (module)
            FreeLibrary(module);
        delete countingManager;
        countingManager = 0;
    }
    HMODULE module = 0;
    std::unique_ptr<ImportPatch> patch;
};

// Runs the actions, separated by ";": "new NAME", "activate NAME", "close", "load", "unload", or a
// command typed.
void runActions(const char* actions)
{
    std::istringstream lines(actions);
    std::string line;
    char error[256] = "";
    while (std::getline(lines, line, ';')) {
        line.erase(0, line.find_first_not_of(' '));
        if (line.compare(0, 4, "new ") == 0)
            EXPECT_TRUE(hostNewDrawing(line.substr(4).c_str())) << line;
        else if (line.compare(0, 9, "activate ") == 0)
            EXPECT_TRUE(hostActivateDrawing(line.substr(9).c_str())) << line;
        else if (line == "close")
            EXPECT_TRUE(hostCloseDrawing()) << line;
        else if (line == "load")
            EXPECT_TRUE(hostLoadModule(vorelPath().c_str(), error, sizeof error)) << error;
        else if (line == "unload")
            EXPECT_TRUE(hostUnloadModule(vorelPath().c_str(), error, sizeof error)) << error;
        else
            hostTypeText((line + "\n").c_str());
    }
}

// ---- the reactor: asked once to attach to a drawing, however often the drawing is named

struct AttachCase {
    const char* actions;
    const char* calls;  // attaches and detaches per drawing
};

const AttachCase attachCases[] = {
    // The drawing's load message, then ADDSNAP in the same drawing.
    {"new A; load; ADDSNAP; ADDSNAP", "A:+1"},
    {"load; new A; ADDSNAP; _ADDSNAP", "A:+1"},
    // REMOVESNAP asks to detach every time; the reactor is attached again after it, once.
    {"new A; load; REMOVESNAP; ADDSNAP; ADDSNAP; REMOVESNAP; REMOVESNAP", "A:+2-3"},
    {"new A; new B; load; activate A; ADDSNAP; activate B; ADDSNAP; unload", "A:+1-1 B:+1-1"},
    // A drawing closed and opened again, and the module loaded again, start afresh.
    {"new A; load; close; new A; ADDSNAP", "A:+2-1"},
    {"new A; load; unload; load; ADDSNAP; unload", "A:+2-2"},
};

TEST_F(DocumentCallsTest, TheReactorIsAskedToAttachOnceToADrawing)
{
    for (size_t i = 0; i < sizeof attachCases / sizeof attachCases[0]; ++i) {
        const AttachCase& c = attachCases[i];
        attaches.clear();
        detaches.clear();
        runActions(c.actions);
        EXPECT_EQ(c.calls, reactorCalls()) << "case " << i << ": " << c.actions;
        hostUnloadAllModules();
        while (hostCloseDrawing()) {
        }
    }
}

// ---- bound keys: the text goes to the active drawing, and nowhere when none is open

const char loaderKey[] = "Software\\Quintan\\Vorel2000";

void bind(const char* chord, const char* text)
{
    HKEY key;
    LONG created = RegCreateKeyExA(HKEY_LOCAL_MACHINE, loaderKey, 0, 0, 0, KEY_ALL_ACCESS, 0, &key, 0);
    ASSERT_EQ(ERROR_SUCCESS, created);
    RegSetValueExA(key, chord, 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1);
    RegCloseKey(key);
}

MSG keyDown(UINT virtualKey)
{
    MSG msg = {};
    msg.message = WM_KEYDOWN;
    msg.wParam = virtualKey;
    msg.lParam = (LPARAM)(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC) << 16) | 1;
    msg.time = 1234;
    return msg;
}

struct KeyCase {
    const char* actions;  // run before the key, each case after the one before it
    bool rewritten;  // into a backspace; otherwise the record stays exactly as it was
    const char* sends;
    const char* runs;  // what the host prints as the sent text runs
};

const KeyCase keyCases[] = {
    {"", false, "", ""},
    {"new A", true, "A:SNAP |", "Command: SNAP\nsnapmode = 1\n"},
    {"new B; activate A", true, "A:SNAP |", "Command: SNAP\nsnapmode = 0\n"},
    {"close; close", false, "", ""},
};

TEST_F(DocumentCallsTest, ABoundKeyWithNoDrawingOpenSendsNothingAndStaysAsPressed)
{
    bind("F1", "SNAP ");
    runActions("load");
    ASSERT_EQ(1, hostFilterCount());
    AcedFilterWinMsgFn filter = hostFilterAt(0);
    for (size_t i = 0; i < sizeof keyCases / sizeof keyCases[0]; ++i) {
        const KeyCase& c = keyCases[i];
        runActions(c.actions);
        sends.clear();
        transcript.clear();
        const MSG pressed = keyDown(VK_F1);
        MSG msg = pressed;
        EXPECT_EQ(0, filter(&msg)) << "case " << i << ": " << c.actions;
        hostPumpMessages();
        MSG expected = pressed;
        if (c.rewritten) {
            expected.message = WM_CHAR;
            expected.wParam = 8;
        }
        EXPECT_EQ(0, memcmp(&expected, &msg, sizeof msg))
            << "case " << i << ": " << c.actions << ": message " << msg.message << ", wParam " << msg.wParam;
        EXPECT_EQ(c.sends, sends) << "case " << i << ": " << c.actions;
        EXPECT_EQ(c.runs, transcript) << "case " << i << ": " << c.actions;
    }
}

}  // namespace
