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
