// Vorel.arx's entry point and command table in the stand-in host: what a load registers and an
// unload takes away, the command group, a class dictionary of another class, messages it does not
// know, and the file's version.
#include "keys_support.h"

#include <string>
#include <vector>

namespace {

const char* const commandNames[] = {"HOOK",  "UNHOOK",  "HOOKDEF",  "ADDSNAP",  "REMOVESNAP",
                                    "_HOOK", "_UNHOOK", "_HOOKDEF", "_ADDSNAP", "_REMOVESNAP"};

TEST_F(VorelTest, LoadRegistersTheCommandsAndUnloadLeavesNothing)
{
    ASSERT_TRUE(hostNewDrawing("one"));
    load();
    EXPECT_EQ("Loading Vorel... done\nPelrin context reactor added.\n", transcript);
    for (const char* name : commandNames)
        EXPECT_TRUE(hostCommandExists(name)) << name;
    EXPECT_EQ(5, hostCommandCount());
    bool unlocked = false, mdiAware = false;
    ASSERT_TRUE(hostModuleInfo(vorelPath().c_str(), &unlocked, &mdiAware));
    EXPECT_TRUE(unlocked);
    EXPECT_TRUE(mdiAware);

    transcript.clear();
    char error[300] = "";
    ASSERT_TRUE(hostUnloadModule(vorelPath().c_str(), error, sizeof error)) << error;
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
    EXPECT_EQ(
        "Vorel: no command stack; HOOK, UNHOOK, HOOKDEF, ADDSNAP and REMOVESNAP were not registered.\n"
        "Loading Vorel... done\nPelrin context reactor added.\n",
        transcript);
}

TEST_F(VorelTest, UnloadWithTheFilterOffLeavesNothing)
{
    start({});
    command("UNHOOK");
    char error[300] = "";
    ASSERT_TRUE(hostUnloadModule(vorelPath().c_str(), error, sizeof error)) << error;
    EXPECT_EQ("Pelrin context reactor removed.\nUnloading Vorel...", transcript);
    EXPECT_EQ(0, hostFilterCount());
    EXPECT_EQ(0, hostCommandCount());
}

TEST_F(VorelTest, OtherMessagesChangeNothing)
{
    start({text("F1", "SNAP ")});
    typedef int (*EntryPoint)(int message, void* appId);
    EntryPoint entry = (EntryPoint)(void*)GetProcAddress(GetModuleHandleA(vorelPath().c_str()), "acrxEntryPoint");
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
    std::string path = vorelPath();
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

}  // namespace
