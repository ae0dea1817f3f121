// HOOK and UNHOOK: the real Vorel.arx switching its keyboard filter off and on, the table read
// afresh only when the filter goes on, and a filter the host refuses leaving the state off.
#include "keys_support.h"

namespace {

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

}  // namespace
