// The host's runtime objects as a module sees them: classes, registry lookups, result buffers,
// the resource-handle stack, the command stack and the command line's pending input.
#include "host_control.h"
#include "test_support.h"

#include <gtest/gtest.h>

TEST(HostObjects, RegistryGivesObjectsOfTheExpectedClasses)
{
    AcRxDictionary* registry = acrxSysRegistry();
    ASSERT_NE(registry, nullptr);
    AcRxObject* linker = registry->at("DynamicLinker");
    ASSERT_NE(linker, nullptr);
    EXPECT_EQ(linker->isA(), AcRxDynamicLinker::desc());

    AcRxDictionary* classes = static_cast<AcRxDictionary*>(registry->at("ClassDictionary"));
    ASSERT_NE(classes, nullptr);
    AcRxClass* stackClass = static_cast<AcRxClass*>(classes->at("AcEdCommandStack"));
    AcRxClass* objectClass = static_cast<AcRxClass*>(classes->at("AcRxObject"));
    ASSERT_NE(stackClass, nullptr);
    AcRxObject* stack = registry->at("ACAD_REGISTERED_COMMANDS");
    ASSERT_NE(stack, nullptr);
    EXPECT_TRUE(stack->isA()->isDerivedFrom(stackClass));
    EXPECT_TRUE(stack->isA()->isDerivedFrom(objectClass));
    EXPECT_FALSE(stack->isA()->isDerivedFrom(AcRxDynamicLinker::desc()));
    EXPECT_FALSE(linker->isA()->isDerivedFrom(stackClass));
    EXPECT_EQ(registry->at("NoSuchEntry"), nullptr);
}

TEST(HostObjects, UnknownAppIdsAreRefused)
{
    AcRxDynamicLinker* linker = static_cast<AcRxDynamicLinker*>(acrxSysRegistry()->at("DynamicLinker"));
    int notAnApp = 0;
    EXPECT_FALSE(linker->unlockApplication(&notAnApp));
    EXPECT_FALSE(linker->registerAppMDIAware(&notAnApp));
}

static void noop() {}

TEST(HostObjects, CommandsAreFoundByEitherNameAndRemovedByGroup)
{
    AcEdCommandStack* stack = static_cast<AcEdCommandStack*>(acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS"));
    EXPECT_EQ(stack->addCommand("GRP", "_ONE", "ONE", ACRX_CMD_MODAL, noop), Acad::eOk);
    EXPECT_EQ(stack->addCommand("GRP", "_TWO", "TWO", ACRX_CMD_MODAL, noop), Acad::eOk);
    EXPECT_EQ(stack->addCommand("OTHER", "_ONE", "UNO", ACRX_CMD_MODAL, noop), Acad::eDuplicateKey);
    EXPECT_TRUE(hostCommandExists("one"));
    EXPECT_TRUE(hostCommandExists("_two"));
    EXPECT_EQ(stack->removeGroup("grp"), Acad::eOk);
    EXPECT_FALSE(hostCommandExists("ONE"));
    EXPECT_FALSE(hostCommandExists("_TWO"));
    EXPECT_EQ(stack->removeGroup("GRP"), Acad::eKeyNotFound);
}

TEST(HostObjects, ResourceHandlesStackOnTheProgramsOwnInstance)
{
    AcApDocManager* manager = acDocManagerPtr();
    HINSTANCE own = GetModuleHandleA(0);
    HINSTANCE a = (HINSTANCE)0x10000, b = (HINSTANCE)0x20000;
    EXPECT_EQ(hostCurrentResourceInstance(), own);
    manager->pushResourceHandle(a);
    manager->pushResourceHandle(b);
    EXPECT_EQ(hostCurrentResourceInstance(), b);
    EXPECT_EQ(manager->popResourceHandle(), Acad::eOk);
    EXPECT_EQ(hostCurrentResourceInstance(), a);
    EXPECT_EQ(manager->popResourceHandle(), Acad::eOk);
    EXPECT_EQ(hostCurrentResourceInstance(), own);
    EXPECT_EQ(manager->popResourceHandle(), Acad::eNotApplicable);
    EXPECT_EQ(hostResourceDepth(), 0);
}

TEST(HostObjects, VariablesAreShortsPerDrawingAndListsAreCounted)
{
    ASSERT_TRUE(hostNewDrawing("One"));
    ASSERT_TRUE(hostNewDrawing("Two"));
    int before = hostLiveResultBufferCount();
    resbuf* list = acutBuildList(RTSHORT, -2, RTSTR, "text", RTREAL, 1.5, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(hostLiveResultBufferCount(), before + 1);
    EXPECT_EQ(list->restype, RTSHORT);
    EXPECT_STREQ(list->rbnext->resval.rstring, "text");
    EXPECT_EQ(list->rbnext->rbnext->resval.rreal, 1.5);
    EXPECT_EQ(acedSetVar("SNAPMODE", list), RTNORM);
    acutRelRb(list);
    EXPECT_EQ(hostLiveResultBufferCount(), before);

    resbuf rb = {};
    EXPECT_EQ(acedGetVar("snapmode", &rb), RTNORM);
    EXPECT_EQ(rb.restype, RTSHORT);
    EXPECT_EQ(rb.resval.rint, -2);
    EXPECT_EQ(acedGetVar("gridmode", &rb), RTERROR);
    ASSERT_TRUE(hostActivateDrawing("One"));
    EXPECT_EQ(acedGetVar("snapmode", &rb), RTNORM);
    EXPECT_EQ(rb.resval.rint, 0);
    EXPECT_TRUE(hostCloseDrawing());
    EXPECT_STREQ(hostActiveDrawingName(), "Two");
    EXPECT_TRUE(hostCloseDrawing());
    EXPECT_FALSE(hostCloseDrawing());
    EXPECT_EQ(acedGetVar("snapmode", &rb), RTERROR);
}

// A module may keep a drawing it was handed past that drawing's closing (across its dialog, in
// which the session goes on): text sent to it then is refused, and the drawings left keep their
// state.
TEST(HostDrawings, TextSentToAClosedDrawingIsRefused)
{
    AcApDocManager* manager = acDocManagerPtr();
    ASSERT_TRUE(hostNewDrawing("Gone"));
    AcApDocument* gone = manager->mdiActiveDocument();
    ASSERT_TRUE(hostNewDrawing("Kept"));
    AcApDocument* kept = manager->mdiActiveDocument();
    ASSERT_TRUE(hostActivateDrawing("Gone"));
    ASSERT_TRUE(hostCloseDrawing());
    ASSERT_STREQ(hostActiveDrawingName(), "Kept");

    EXPECT_EQ(manager->sendStringToExecute(gone, "SNAP "), Acad::eInvalidInput);
    EXPECT_EQ(manager->sendStringToExecute(nullptr, "SNAP "), Acad::eInvalidInput);
    hostPumpMessages();
    EXPECT_EQ(manager->mdiActiveDocument(), kept);
    EXPECT_EQ(manager->curDocument(), kept);
    int snap = -1;
    EXPECT_TRUE(hostGetVar("snapmode", &snap));
    EXPECT_EQ(snap, 0);

    // The drawing that is open still takes text.
    EXPECT_EQ(manager->sendStringToExecute(kept, "SNAP "), Acad::eOk);
    hostPumpMessages();
    EXPECT_TRUE(hostGetVar("snapmode", &snap));
    EXPECT_EQ(snap, 1);
    EXPECT_TRUE(hostCloseDrawing());
}

// ---- the host's own choices, which the suite runs both ways (VOREL_HOST_ATTACH, VOREL_HOST_REGISTRY)

class IdleReactor : public AcEdInputContextReactor {};

TEST(HostChoices, ASecondAttachIsOneAttachmentOrTwoAsChosen)
{
    ASSERT_TRUE(hostNewDrawing("Attached"));
    AcEdInputPointManager* manager = acDocManagerPtr()->curDocument()->inputPointManager();
    IdleReactor reactor;
    const int twice = hostAttachesTwice() ? 1 : 0;
    EXPECT_EQ(manager->addInputContextReactor(&reactor), Acad::eOk);
    EXPECT_EQ(manager->addInputContextReactor(&reactor), twice ? Acad::eOk : Acad::eDuplicateKey);
    EXPECT_EQ(hostReactorCount(), 1 + twice);
    EXPECT_EQ(manager->removeInputContextReactor(&reactor), Acad::eOk);
    EXPECT_EQ(hostReactorCount(), twice);
    while (manager->removeInputContextReactor(&reactor) == Acad::eOk) {
    }
    EXPECT_TRUE(hostCloseDrawing());
}

TEST(HostChoices, TheSystemRegistryIsADictionaryOfTheChosenClass)
{
    AcRxDictionary* registry = acrxSysRegistry();
    AcRxDictionary* classes = static_cast<AcRxDictionary*>(registry->at("ClassDictionary"));
    ASSERT_NE(classes, nullptr);
    AcRxClass* dictionary = static_cast<AcRxClass*>(classes->at("AcRxDictionary"));
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(classes->isA(), dictionary);
    EXPECT_TRUE(registry->isA()->isDerivedFrom(dictionary));
    EXPECT_EQ(registry->isA() == dictionary, !hostRegistryIsSubclass());
}

// ---- one module, one entry

// The fixture modules' folder as the system writes it, with a trailing backslash.
static std::string fixturesFolder()
{
    char program[MAX_PATH], folder[MAX_PATH];
    GetModuleFileNameA(0, program, sizeof program);
    std::string beside(program);
    beside = beside.substr(0, beside.find_last_of('\\') + 1) + "..\\fixtures\\";
    GetFullPathNameA(beside.c_str(), sizeof folder, folder, 0);
    return folder;
}

// The system gives a module one handle however its path is written: a second load under another
// spelling is refused, and the module unloads under any of them, its messages sent once.
TEST(HostModules, OneModuleIsOneEntryHoweverItsPathIsWritten)
{
    const std::string folder = fixturesFolder();
    const std::string path = folder + "fixture.arx";
    std::string slashes = path;
    for (char& c : slashes)
        if (c == '\\')
            c = '/';
    const std::string spellings[] = {folder + ".\\fixture.arx", folder + "..\\fixtures\\fixture.arx",
                                     folder + "FIXTURE.ARX", slashes,
                                     folder + "fixture_link.arx"};  // a symbolic link to it
    hostSetOutput(keepOutput);
    for (const std::string& other : spellings) {
        transcript.clear();
        char error[MAX_PATH + 64] = "";
        ASSERT_TRUE(hostLoadModule(path.c_str(), error, sizeof error)) << error;
        EXPECT_FALSE(hostLoadModule(other.c_str(), error, sizeof error)) << other;
        EXPECT_EQ(other + ": already loaded", error);
        EXPECT_EQ(hostModuleCount(), 1) << other;
        EXPECT_STREQ(hostModulePath(0), path.c_str()) << other;
        EXPECT_TRUE(hostUnloadModule(other.c_str(), error, sizeof error)) << other << ": " << error;
        EXPECT_EQ(hostModuleCount(), 0) << other;
        EXPECT_FALSE(hostCommandExists("FXSEND")) << other;
        EXPECT_EQ("fixture: message 1 in -\nfixture: message 2 in -\n", transcript) << other;
        hostUnloadAllModules();
    }
    hostSetOutput(0);
}

// A script checked without running reads keys from the built-in US layout: it must say of every
// character what the prefixes' own layout says, or a check would pass a script the run refuses.
TEST(HostKeys, TheBuiltInLayoutTypesWhatTheSystemLayoutTypes)
{
    // On a desktop of its own, as the host's sessions have: the system layout is the desktop
    // driver's, and on the shared desktop Wine would start that desktop's explorer for it, which
    // holds this program's output open until the last program of every other test there is gone.
    hostUseOwnDesktop(false);
    for (int c = 0; c < 256; ++c) {
        hostUseBuiltInKeyboardLayout(true);
        SHORT builtIn = hostKeyScan((char)c);
        hostUseBuiltInKeyboardLayout(false);
        EXPECT_EQ(VkKeyScanA((char)c), builtIn) << "character 0x" << std::hex << c;
    }
}

// expect line reads the transcript's last line: the open one while it holds text (a prompt), else
// the last one ended, however the text came in pieces.
TEST(HostTranscript, TheLastLineIsTheOpenOneOrTheLastEnded)
{
    const struct {
        std::vector<const char*> pieces;
        const char* lastLine;
    } cases[] = {
        {{"one\n", "two\n"}, "two"}, {{"one\ntwo"}, "two"},    {{"Command: ", "SNAP"}, "Command: SNAP"},
        {{"done\n", "\n"}, ""},      {{"a\n", "b\nc\n"}, "c"}, {{"half", " a line\n"}, "half a line"},
    };
    hostSetOutput([](const char*) {});
    for (const auto& c : cases) {
        hostEndOpenLine();
        hostPrintf("start\n");
        for (const char* piece : c.pieces)
            hostPrintf("%s", piece);
        EXPECT_STREQ(c.lastLine, hostLastLine()) << "after " << c.pieces.front();
    }
    hostEndOpenLine();
    hostSetOutput(0);
}

// The command line takes a word as long as any text a session script may type; only what comes
// past that is cut.
class CommandLineTest : public HostTest {};

TEST_F(CommandLineTest, PendingInputHoldsWhatAScriptMayType)
{
    const size_t kScriptTypes = 65536;
    const struct {
        size_t typed, kept;
    } cases[] = {{255, 255}, {256, 256}, {kScriptTypes, kScriptTypes}, {kScriptTypes + 1, kScriptTypes}};
    for (const auto& c : cases) {
        hostTypeText(std::string(c.typed, 'w').c_str());
        EXPECT_EQ(std::string(hostPendingInput()), std::string(c.kept, 'w')) << c.typed << " typed";
        hostTypeText("\r");
        EXPECT_EQ(transcript.substr(0, 9 + c.kept + 1), "Command: " + std::string(c.kept, 'w') + "\n");
        transcript.clear();
    }
}
