// In-process tests of the selection snap reactor: Vorel.arx loaded into the stand-in host and
// driven through input requests, with the module's variable calls recorded where order matters.
#include "import_patch.h"
#include "test_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

HostRequest requestNamed(const std::string& name)
{
    HostRequest request = kReqCount;
    hostRequestFromName(name.c_str(), &request);
    return request;
}

// One half of a request, written "+ssget" (begin) or "-ssget" (end).
struct Step {
    bool begin;
    HostRequest request;
};

const char* const requestNames[kReqCount] = {"getpoint",   "getangle",       "getdistance",  "getorientation",
                                             "getcorner",  "getscalefactor", "getstring",    "getkeyword",
                                             "getinteger", "getcolor",       "getreal",      "entsel",
                                             "nentsel",    "ssget",          "dragsequence", "quiescentstate"};

std::string stepText(const Step& s) { return std::string(s.begin ? "+" : "-") + requestNames[s.request]; }

std::string sequenceText(const std::vector<Step>& steps, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count && i < steps.size(); ++i)
        text += (i ? " " : "") + stepText(steps[i]);
    return text;
}

std::vector<Step> parseSteps(const char* text)
{
    std::vector<Step> steps;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        steps.push_back({word[0] == '+', requestNamed(word.substr(1))});
    return steps;
}

void run(const Step& s)
{
    if (s.begin)
        hostBeginRequest(s.request);
    else
        hostEndRequest(s.request);
}

int variable(const char* name)
{
    int value = 12345;
    hostGetVar(name, &value);
    return value;
}

class SnapTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(hostNewDrawing("A"));
        char error[256] = "";
        ASSERT_TRUE(hostLoadModule(vorelPath().c_str(), error, sizeof error)) << error;
        module = GetModuleHandleA(vorelPath().c_str());
        ASSERT_TRUE(module != 0);
    }
    HMODULE module = 0;
};

// ---- the module's calls of acedGetVar, acedSetVar, acutBuildList and acutRelRb, recorded by
// pointing its import slots for them at wrappers that note each call and forward it.

typedef int (*GetVarFn)(const char*, resbuf*);
typedef int (*SetVarFn)(const char*, const resbuf*);
typedef resbuf* (*BuildListFn)(int, ...);
typedef int (*RelRbFn)(resbuf*);

GetVarFn realGetVar;
SetVarFn realSetVar;
BuildListFn realBuildList;
RelRbFn realRelRb;
std::vector<std::string> calls;
// The list most recently built and not yet released, the value it was built from, and whether
// acedSetVar has been given it.
resbuf* pendingList;
int pendingValue;
bool pendingListSet;

std::string format(const char* f, ...)
{
    char text[160];
    va_list args;
    va_start(args, f);
    vsnprintf(text, sizeof text, f, args);
    va_end(args);
    return text;
}

int recordGetVar(const char* name, resbuf* result)
{
    calls.push_back(format("get %s", name));
    return realGetVar(name, result);
}

int recordSetVar(const char* name, const resbuf* value)
{
    if (!value || value != pendingList || pendingListSet)
        calls.push_back(format("fault: %s set from a list not freshly built", name));
    else if (value->rbnext || value->restype != RTSHORT)
        calls.push_back(format("fault: %s set from a list that is not one RTSHORT", name));
    else
        calls.push_back(format("set %s %d", name, pendingValue));
    pendingListSet = true;
    return realSetVar(name, value);
}

// The module builds only one-element RTSHORT lists; anything else is noted as a fault.
resbuf* recordBuildList(int type, ...)
{
    va_list args;
    va_start(args, type);
    int value = va_arg(args, int);
    int end = va_arg(args, int);
    va_end(args);
    if (type != RTSHORT || end != 0)
        calls.push_back(format("fault: acutBuildList(%d, %d, %d)", type, value, end));
    if (pendingList)
        calls.push_back("fault: a list built before the last one was released");
    pendingList = realBuildList(type, value, 0);
    pendingValue = value;
    pendingListSet = false;
    return pendingList;
}

int recordRelRb(resbuf* list)
{
    if (!list || list != pendingList || !pendingListSet)
        calls.push_back("fault: released a list other than the one just set");
    pendingList = 0;
    return realRelRb(list);
}

class SnapCallsTest : public SnapTest {
protected:
    void SetUp() override
    {
        SnapTest::SetUp();
        if (HasFatalFailure())
            return;
        // The module goes at the end of the test, and its rewritten slots with it.
        realGetVar = (GetVarFn)replaceImport(module, "cadhost.dll", "acedGetVar", (void*)recordGetVar);
        realSetVar = (SetVarFn)replaceImport(module, "cadhost.dll", "acedSetVar", (void*)recordSetVar);
        realBuildList = (BuildListFn)replaceImport(module, "cadhost.dll", "acutBuildList", (void*)recordBuildList);
        realRelRb = (RelRbFn)replaceImport(module, "cadhost.dll", "acutRelRb", (void*)recordRelRb);
        ASSERT_TRUE(realGetVar && realSetVar && realBuildList && realRelRb) << "an import of the module not found";
        calls.clear();
        pendingList = 0;
    }
};

std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? "; " : "") + items[i];
    return text;
}

struct CallCase {
    const char* steps;
    int snap, ortho;
    const char* expected;  // the module's calls, "; " between them
};

const CallCase callCases[] = {
    {"+entsel", 1, 1, "get snapmode; set snapmode 0"},
    {"+entsel -entsel", 1, 1, "get snapmode; set snapmode 0; set snapmode 1"},
    {"+nentsel -nentsel", 1, 1, "get snapmode; set snapmode 0; set snapmode 1"},
    {"+entsel -nentsel", 1, 1, "get snapmode; set snapmode 0; set snapmode 1"},
    // Snap is read and cleared before ortho, and put back before it.
    {"+ssget", 1, 1, "get snapmode; set snapmode 0; get orthomode; set orthomode 0"},
    {"+ssget -ssget", 1, 1,
     "get snapmode; set snapmode 0; get orthomode; set orthomode 0; set snapmode 1; set orthomode 1"},
    // 16-bit values are sign-extended on the way back.
    {"+ssget -ssget", -1, -32768,
     "get snapmode; set snapmode 0; get orthomode; set orthomode 0; set snapmode -1; set orthomode -32768"},
    {"+entsel -entsel", 32767, 0, "get snapmode; set snapmode 0; set snapmode 32767"},
    // A second begin of the same kind does nothing; the first end restores, a later one does nothing.
    {"+entsel +nentsel +entsel -nentsel -entsel", 1, 1, "get snapmode; set snapmode 0; set snapmode 1"},
    {"+ssget +ssget -ssget -ssget", 1, 1,
     "get snapmode; set snapmode 0; get orthomode; set orthomode 0; set snapmode 1; set orthomode 1"},
    // An end whose begin saved nothing changes nothing.
    {"-entsel -nentsel -ssget", 1, 1, ""},
    // A pick inside a selection set keeps snap off until the selection set ends.
    {"+ssget +entsel -entsel -ssget", 1, 1,
     "get snapmode; set snapmode 0; get orthomode; set orthomode 0; set snapmode 0; set snapmode 0; "
     "set snapmode 1; set orthomode 1"},
    // A selection set inside a pick gives ortho back at its end and leaves snap off for the pick.
    {"+entsel +ssget -ssget -entsel", 1, 1,
     "get snapmode; set snapmode 0; set snapmode 0; get orthomode; set orthomode 0; set snapmode 0; "
     "set orthomode 1; set snapmode 1"},
    // The other requests touch nothing.
    {"+getpoint -getpoint +getangle -getangle +getdistance -getdistance +getorientation -getorientation "
     "+getcorner -getcorner +getscalefactor -getscalefactor +getstring -getstring +getkeyword -getkeyword "
     "+getinteger -getinteger +getcolor -getcolor +getreal -getreal +dragsequence -dragsequence "
     "+quiescentstate -quiescentstate",
     1, 1, ""},
};

TEST_F(SnapCallsTest, VariableCallsInOrder)
{
    for (size_t i = 0; i < sizeof callCases / sizeof callCases[0]; ++i) {
        const CallCase& c = callCases[i];
        // Every case starts with no request open; ends of both kinds close what a case left open.
        hostEndRequest(kReqSSGet);
        hostEndRequest(kReqEntsel);
        ASSERT_TRUE(hostSetVar("snapmode", c.snap));
        ASSERT_TRUE(hostSetVar("orthomode", c.ortho));
        calls.clear();
        for (const Step& s : parseSteps(c.steps))
            run(s);
        EXPECT_EQ(c.expected, joined(calls)) << "case " << i << ": " << c.steps;
    }
}

// ---- random request sequences: after each complete one the user's values are back, and while
// one is open the variables are as its open requests want them.

const unsigned kSeed = 20240611;
const int kSequences = 5000;
const int userValues[] = {0, 1, 0, 1, 2, -1, 32767, -32768};
const HostRequest actingRequests[] = {kReqEntsel, kReqNentsel, kReqSSGet};
const HostRequest otherRequests[] = {kReqGetPoint,      kReqGetAngle,       kReqGetDistance, kReqGetOrientation,
                                     kReqGetCorner,     kReqGetScaleFactor, kReqGetString,   kReqGetKeyword,
                                     kReqGetInteger,    kReqGetColor,       kReqGetReal,     kReqDragSequence,
                                     kReqQuiescentState};

bool isPick(HostRequest r) { return r == kReqEntsel || r == kReqNentsel; }

// Properly nested requests (as the host makes them), some begun again before their end, some
// ends arriving with no begin.
std::vector<Step> nestedSequence(std::mt19937& rng)
{
    std::vector<Step> steps;
    std::vector<HostRequest> open;
    int length = 1 + rng() % 12;
    for (int i = 0; i < length; ++i) {
        int choice = rng() % 10;
        if (choice < 4 && open.size() < 4) {
            HostRequest r = actingRequests[rng() % 3];
            open.push_back(r);
            steps.push_back({true, r});
        } else if (choice < 7 && !open.empty()) {
            steps.push_back({false, open.back()});
            open.pop_back();
        } else if (choice == 7 && !open.empty()) {
            steps.push_back({true, open.back()});
        } else if (choice == 8) {
            steps.push_back({false, actingRequests[rng() % 3]});
        } else {
            HostRequest r = otherRequests[rng() % 13];
            steps.push_back({true, r});
            steps.push_back({false, r});
        }
    }
    while (!open.empty()) {
        steps.push_back({false, open.back()});
        open.pop_back();
    }
    return steps;
}

// Any order of the six acting halves, closed at the end by an end of each kind left open.
std::vector<Step> freeSequence(std::mt19937& rng)
{
    std::vector<Step> steps;
    int length = 1 + rng() % 10;
    bool pickOpen = false, selectOpen = false;
    for (int i = 0; i < length; ++i) {
        Step s = {rng() % 2 == 0, actingRequests[rng() % 3]};
        steps.push_back(s);
        (isPick(s.request) ? pickOpen : selectOpen) = s.begin;
    }
    if (pickOpen)
        steps.push_back({false, rng() % 2 ? kReqEntsel : kReqNentsel});
    if (selectOpen)
        steps.push_back({false, kReqSSGet});
    return steps;
}

TEST_F(SnapTest, RandomRequestSequencesGiveTheUserValuesBack)
{
    std::mt19937 rng(kSeed);
    const int liveLists = hostLiveResultBufferCount();
    for (int n = 0; n < kSequences; ++n) {
        const int snap = userValues[rng() % 8], ortho = userValues[rng() % 8];
        ASSERT_TRUE(hostSetVar("snapmode", snap));
        ASSERT_TRUE(hostSetVar("orthomode", ortho));
        const std::vector<Step> steps = n % 2 ? freeSequence(rng) : nestedSequence(rng);
        // A begin opens its kind, any end of the kind closes it: a pick (entsel, nentsel) wants
        // snap off, a selection set snap and ortho.
        bool pickOpen = false, selectOpen = false;
        for (size_t i = 0; i < steps.size(); ++i) {
            run(steps[i]);
            if (isPick(steps[i].request))
                pickOpen = steps[i].begin;
            else if (steps[i].request == kReqSSGet)
                selectOpen = steps[i].begin;
            const int wantSnap = pickOpen || selectOpen ? 0 : snap, wantOrtho = selectOpen ? 0 : ortho;
            const int gotSnap = variable("snapmode"), gotOrtho = variable("orthomode");
            if (gotSnap != wantSnap || gotOrtho != wantOrtho) {
                FAIL() << "seed " << kSeed << ", sequence " << n << ", user snapmode " << snap << " orthomode " << ortho
                       << ", after: " << sequenceText(steps, i + 1) << "\n  snapmode " << gotSnap << " (want "
                       << wantSnap << "), orthomode " << gotOrtho << " (want " << wantOrtho << ")";
            }
        }
        ASSERT_EQ(liveLists, hostLiveResultBufferCount())
            << "seed " << kSeed << ", sequence " << n << ": " << sequenceText(steps, steps.size());
    }
}

// ---- attaching and detaching

TEST_F(SnapTest, EveryDrawingHasTheReactorOnceAndNoneAfterUnload)
{
    ASSERT_TRUE(hostNewDrawing("B"));
    ASSERT_TRUE(hostNewDrawing("C"));
    hostTypeText("ADDSNAP\nADDSNAP\n");
    const char* const drawings[] = {"A", "B", "C"};
    for (const char* d : drawings) {
        ASSERT_TRUE(hostActivateDrawing(d));
        EXPECT_EQ(1, hostReactorCount()) << "drawing " << d;
        ASSERT_TRUE(hostSetVar("snapmode", 1));
        ASSERT_TRUE(hostSetVar("orthomode", 1));
    }
    transcript.clear();
    char error[256] = "";
    ASSERT_TRUE(hostUnloadModule(vorelPath().c_str(), error, sizeof error)) << error;
    // The host would report a reactor left behind after the unload message, and take it out.
    EXPECT_EQ(
        "Pelrin context reactor removed.\nPelrin context reactor removed.\nPelrin context reactor removed.\n"
        "Unloading Vorel... done\n",
        transcript);
    for (const char* d : drawings) {
        ASSERT_TRUE(hostActivateDrawing(d));
        EXPECT_EQ(0, hostReactorCount()) << "drawing " << d;
        // A reactor left behind would be called in the freed module here.
        for (HostRequest r : actingRequests)
            hostBeginRequest(r);
        for (HostRequest r : actingRequests)
            hostEndRequest(r);
        EXPECT_EQ(1, variable("snapmode")) << "drawing " << d;
        EXPECT_EQ(1, variable("orthomode")) << "drawing " << d;
    }
}

TEST_F(SnapTest, CommandsWithNoDrawingOpenOnlyPrint)
{
    while (hostCloseDrawing()) {
    }
    transcript.clear();
    hostTypeText("ADDSNAP\nREMOVESNAP\n");
    EXPECT_EQ(
        "Command: ADDSNAP\nPelrin context reactor added.\n"
        "Command: REMOVESNAP\nPelrin context reactor removed.\n",
        transcript);
    ASSERT_TRUE(hostNewDrawing("B"));
    EXPECT_EQ(1, hostReactorCount());
}

}  // namespace
