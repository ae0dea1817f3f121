// In-process tests of the selection snap reactor across drawings: Vorel.arx loaded into the
// stand-in host, with requests begun and ended in several drawings in any order, and more drawings
// open than the module has room to follow.
#include "host_control.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <string>
#include <vector>

namespace {

int variable(const char* name)
{
    int value = 12345;
    hostGetVar(name, &value);
    return value;
}

std::string command(const char* word)
{
    transcript.clear();
    hostTypeText(word);
    hostTypeChar('\r');
    return transcript;
}

// The module follows this many drawings at once.
const int kDrawingRoom = 64;
const char added[] = "Pelrin context reactor added.\n";
const char removed[] = "Pelrin context reactor removed.\n";
const char noRoom[] = "Vorel: no room for another drawing; the context reactor was not added.\n";

class SnapDrawingsTest : public HostTest {
protected:
    void load()
    {
        char error[256] = "";
        ASSERT_TRUE(hostLoadModule(vorelPath().c_str(), error, sizeof error)) << error;
    }
};

// ---- random requests in three drawings, against a model of each drawing on its own

const unsigned kSeed = 20240923;
const int kActions = 4000;
const char* const drawingNames[] = {"A", "B", "C"};
const int userValues[] = {0, 1, 1, 2, -1, 32767, -32768};
const HostRequest actingRequests[] = {kReqEntsel, kReqNentsel, kReqSSGet};
const char* const actingNames[] = {"entsel", "nentsel", "ssget"};

// What a drawing's variables should hold: a begin opens its kind, any end of the kind in that
// drawing closes it; a pick wants snap off, a selection set snap and ortho.
struct DrawingModel {
    int snap = 0, ortho = 0;
    bool pickOpen = false, selectOpen = false;
    int wantSnap() const { return pickOpen || selectOpen ? 0 : snap; }
    int wantOrtho() const { return selectOpen ? 0 : ortho; }
    bool idle() const { return !pickOpen && !selectOpen; }
};

class RandomDrawings {
public:
    RandomDrawings() : rng(kSeed), active(2) {}

    // One random action in the host and in the model; gives its text for a failure message.
    std::string act()
    {
        DrawingModel& d = models[active];
        const char* name = drawingNames[active];
        switch (rng() % 8) {
        case 0:
            active = rng() % 3;
            hostActivateDrawing(drawingNames[active]);
            return std::string("activate ") + drawingNames[active];
        case 1:
            if (!d.idle())
                return closeRequests(d, name);
            d.snap = userValues[rng() % 7];
            d.ortho = userValues[rng() % 7];
            hostSetVar("snapmode", d.snap);
            hostSetVar("orthomode", d.ortho);
            return std::string("setvar in ") + name;
        case 2:
            if (rng() % 4 == 0)
                return closeRequests(d, name);
            return reopen(d, name);
        default: return requestHalf(d, name);
        }
    }

    // Every drawing's variables against the model; the active drawing stays active.
    std::string mismatches()
    {
        std::string text;
        for (int i = 0; i < 3; ++i) {
            hostActivateDrawing(drawingNames[i]);
            const int snap = variable("snapmode"), ortho = variable("orthomode");
            const DrawingModel& m = models[i];
            if (snap != m.wantSnap() || ortho != m.wantOrtho())
                text += std::string(" ") + drawingNames[i] + ": snapmode " + std::to_string(snap) + " (want " +
                        std::to_string(m.wantSnap()) + "), orthomode " + std::to_string(ortho) + " (want " +
                        std::to_string(m.wantOrtho()) + ")";
        }
        hostActivateDrawing(drawingNames[active]);
        return text;
    }

private:
    std::string requestHalf(DrawingModel& d, const char* name)
    {
        const int kind = rng() % 3;
        const bool begin = rng() % 2 == 0;
        begin ? hostBeginRequest(actingRequests[kind]) : hostEndRequest(actingRequests[kind]);
        (kind == 2 ? d.selectOpen : d.pickOpen) = begin;
        return std::string(begin ? "begin " : "end ") + actingNames[kind] + " in " + name;
    }

    // REMOVESNAP gives the drawing's values back; ADDSNAP puts the reactor back for what follows.
    std::string closeRequests(DrawingModel& d, const char* name)
    {
        hostTypeText("REMOVESNAP\nADDSNAP\n");
        d.pickOpen = d.selectOpen = false;
        return std::string("REMOVESNAP and ADDSNAP in ") + name;
    }

    // The drawing closes, with whatever it has open, and a new one of that name opens.
    std::string reopen(DrawingModel& d, const char* name)
    {
        hostCloseDrawing();
        hostNewDrawing(name);
        d = DrawingModel();
        return std::string("close and new ") + name;
    }

    std::mt19937 rng;
    int active;
    DrawingModel models[3];
};

TEST_F(SnapDrawingsTest, RandomRequestsInThreeDrawingsKeepEachDrawingsOwnValues)
{
    for (const char* name : drawingNames)
        ASSERT_TRUE(hostNewDrawing(name));
    load();
    const int liveLists = hostLiveResultBufferCount();
    RandomDrawings drawings;
    std::vector<std::string> recent;
    for (int n = 0; n < kActions; ++n) {
        recent.push_back(drawings.act());
        if (recent.size() > 12)
            recent.erase(recent.begin());
        const std::string wrong = drawings.mismatches();
        if (!wrong.empty()) {
            std::string steps;
            for (const std::string& s : recent)
                steps += "\n  " + s;
            FAIL() << "seed " << kSeed << ", action " << n << ", after:" << steps << "\n" << wrong;
        }
    }
    EXPECT_EQ(liveLists, hostLiveResultBufferCount()) << "seed " << kSeed;
}

// ---- more drawings than the module follows

std::string drawingName(int i) { return "D" + std::to_string(i); }

std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// A drawing past the module's room gets no reactor, so its settings stay as the user has them,
// and a line says so. Once a drawing closes, its room is free for the next ADDSNAP.
TEST_F(SnapDrawingsTest, ADrawingPastTheRoomIsLeftAsItIsUntilRoomComesFree)
{
    load();
    transcript.clear();
    for (int i = 0; i < kDrawingRoom; ++i)
        ASSERT_TRUE(hostNewDrawing(drawingName(i).c_str()));
    EXPECT_EQ(repeated(added, kDrawingRoom), transcript);
    transcript.clear();
    ASSERT_TRUE(hostNewDrawing("past"));
    EXPECT_EQ(noRoom, transcript);
    EXPECT_EQ(0, hostReactorCount());
    ASSERT_TRUE(hostSetVar("snapmode", 1));
    ASSERT_TRUE(hostSetVar("orthomode", 1));
    EXPECT_EQ("Command: SELECT\nsnapmode = 1, orthomode = 1\n", command("SELECT"));
    EXPECT_EQ(std::string("Command: ADDSNAP\n") + noRoom, command("ADDSNAP"));
    // Requests open in every drawing the module follows take no room from them.
    for (int i = 0; i < kDrawingRoom; ++i) {
        ASSERT_TRUE(hostActivateDrawing(drawingName(i).c_str()));
        hostBeginRequest(kReqSSGet);
    }
    ASSERT_TRUE(hostActivateDrawing(drawingName(7).c_str()));
    ASSERT_TRUE(hostCloseDrawing());
    ASSERT_TRUE(hostActivateDrawing("past"));
    EXPECT_EQ(std::string("Command: ADDSNAP\n") + added, command("ADDSNAP"));
    EXPECT_EQ(1, hostReactorCount());
    EXPECT_EQ("Command: SELECT\nsnapmode = 0, orthomode = 0\n", command("SELECT"));
    EXPECT_EQ(1, variable("snapmode"));
    EXPECT_EQ(1, variable("orthomode"));
}

TEST_F(SnapDrawingsTest, DrawingsThatCloseGiveTheirRoomBack)
{
    load();
    for (int i = 0; i < 3 * kDrawingRoom; ++i) {
        transcript.clear();
        ASSERT_TRUE(hostNewDrawing("one"));
        ASSERT_TRUE(hostSetVar("snapmode", 1));
        // Closed with a request open, or after it ended, or with none: each takes its room along.
        if (i % 3 != 2)
            hostBeginRequest(i % 2 ? kReqEntsel : kReqSSGet);
        if (i % 3 == 1)
            hostEndRequest(i % 2 ? kReqEntsel : kReqSSGet);
        ASSERT_TRUE(hostCloseDrawing());
        ASSERT_EQ(std::string(added) + removed, transcript) << "drawing " << i;
    }
}

// ---- the module's unload message

// The host unloads the module from every drawing first, which gives each its values back. An
// unload message that comes without that still gives back what it can reach: the current
// drawing's, and an end arriving afterwards finds nothing to put back.
TEST_F(SnapDrawingsTest, UnloadMessageWithARequestOpenGivesTheCurrentDrawingsValuesBack)
{
    ASSERT_TRUE(hostNewDrawing("A"));
    ASSERT_TRUE(hostSetVar("snapmode", 1));
    ASSERT_TRUE(hostSetVar("orthomode", 1));
    load();
    typedef int (*EntryPoint)(int message, void* appId);
    HMODULE module = GetModuleHandleA(vorelPath().c_str());
    EntryPoint entry = (EntryPoint)(void*)GetProcAddress(module, "acrxEntryPoint");
    ASSERT_TRUE(entry);
    hostBeginRequest(kReqSSGet);
    hostBeginRequest(kReqEntsel);
    entry(AcRx::kUnloadAppMsg, 0);
    EXPECT_EQ(1, variable("snapmode"));
    EXPECT_EQ(1, variable("orthomode"));
    ASSERT_TRUE(hostSetVar("snapmode", 2));
    hostEndRequest(kReqEntsel);
    hostEndRequest(kReqSSGet);
    EXPECT_EQ(2, variable("snapmode"));
    EXPECT_EQ(1, variable("orthomode"));
}

}  // namespace
