// In-process tests of how Vorel.arx finds the dynamic linker and the command stack in system
// registries laid out otherwise than the stand-in host's: the module's import of acrxSysRegistry is
// pointed at a registry of the test's, and the module is started and unloaded by its entry point.
#include "host_control.h"
#include "import_patch.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <map>
#include <string>

namespace {

AcRxDictionary* hostClassDictionary() { return static_cast<AcRxDictionary*>(acrxSysRegistry()->at("ClassDictionary")); }

// A class of the test's, derived from one of the host's.
class DerivedClass : public AcRxClass {
public:
    explicit DerivedClass(const AcRxClass* parent) : parent(parent) {}
    AcRxClass* isA() const override { return static_cast<AcRxClass*>(hostClassDictionary()->at("AcRxClass")); }
    bool isDerivedFrom(const AcRxClass* other) const override { return other == this || parent->isDerivedFrom(other); }

private:
    const AcRxClass* parent;
};

// A dictionary of the test's class: what the host's own dictionary holds, but for the entries
// replaced (a 0 object leaves one out).
class TestDictionary : public AcRxDictionary {
public:
    TestDictionary(AcRxClass* ofClass, AcRxDictionary* behind) : ofClass(ofClass), behind(behind) {}
    AcRxClass* isA() const override { return ofClass; }
    AcRxObject* at(const char* key) const override
    {
        auto it = replaced.find(key);
        if (it != replaced.end())
            return it->second;
        return behind ? behind->at(key) : 0;
    }
    std::map<std::string, AcRxObject*> replaced;

private:
    AcRxClass* ofClass;
    AcRxDictionary* behind;
};

// An object that claims a class it is not of. Where that class has its first method, this one
// notes being called (one pointer argument, as at() and unlockApplication() take).
class Impostor : public AcRxObject {
public:
    explicit Impostor(AcRxClass* claimed) : claimed(claimed) {}
    AcRxClass* isA() const override { return claimed; }
    virtual bool calledAsFirstMethod(void*) const
    {
        ++calls;
        return false;
    }
    mutable int calls = 0;

private:
    AcRxClass* claimed;
};

// A linker that notes what the module asks of it.
class RecordingLinker : public AcRxDynamicLinker {
public:
    AcRxClass* isA() const override { return AcRxDynamicLinker::desc(); }
    bool unlockApplication(void* appId) const override { return note("unlock", appId); }
    bool registerAppMDIAware(void* appId) const override { return note("mdi", appId); }
    mutable std::string calls;
    void* expectedAppId = 0;

private:
    bool note(const char* call, void* appId) const
    {
        calls += std::string(calls.empty() ? "" : " ") + call;
        if (appId != expectedAppId)
            calls += "(another id)";
        return true;
    }
};

TestDictionary* testRegistry;
AcRxDictionary* testSysRegistry() { return testRegistry; }

typedef int (*EntryPointFn)(int message, void* appId);

// What the module printed and left registered at its start and at its unload.
struct ModuleRun {
    std::string start, unload;
    int commandsAfterStart = -1, filtersAfterStart = -1, commandsAfterUnload = -1, filtersAfterUnload = -1;
};

// Loads the module afresh (so nothing it looked up before is kept), sends it messages 1 and 2
// with the system registry it sees replaced by registry, and frees it.
void runModule(TestDictionary& registry, void* appId, ModuleRun& run)
{
    ASSERT_EQ(nullptr, GetModuleHandleA(vorelPath().c_str())) << "Vorel.arx is loaded already";
    HMODULE module = LoadLibraryA(vorelPath().c_str());
    ASSERT_TRUE(module != 0);
    EntryPointFn entry = (EntryPointFn)(void*)GetProcAddress(module, "acrxEntryPoint");
    {
        ImportPatch patch(module, "acrxSysRegistry", (void*)testSysRegistry);
        testRegistry = &registry;
        if (entry && patch.applied()) {
            transcript.clear();
            entry(AcRx::kInitAppMsg, appId);
            run.start = transcript;
            run.commandsAfterStart = hostCommandCount();
            run.filtersAfterStart = hostFilterCount();
            transcript.clear();
            entry(AcRx::kUnloadAppMsg, appId);
            run.unload = transcript;
            run.commandsAfterUnload = hostCommandCount();
            run.filtersAfterUnload = hostFilterCount();
        }
        EXPECT_TRUE(patch.applied()) << "Vorel.arx imports acrxSysRegistry";
    }
    FreeLibrary(module);
    ASSERT_TRUE(entry) << "Vorel.arx exports acrxEntryPoint";
    EXPECT_EQ(nullptr, GetModuleHandleA(vorelPath().c_str())) << "Vorel.arx stayed loaded";
}

const char noCommandStack[] =
    "Vorel: no command stack; HOOK, UNHOOK, HOOKDEF, ADDSNAP and REMOVESNAP were not registered.\n";
const char noLinker[] = "Vorel: no dynamic linker; Vorel could not be made unloadable and MDI-aware.\n";

// What the test's system registry holds under one name in place of the host's entry.
enum StandIn { kLeftOut, kImpostor, kDerivedClassDictionary, kEmptyClassDictionary };

struct LayoutCase {
    const char* what;
    bool registryOfDerivedClass;
    const char* entry;  // the one entry that differs from the host's, or 0
    StandIn standIn;
    const char* note;  // printed before the filter's start line, or ""
    int commands;
    const char* linkerCalls;
};

const char commandStackEntry[] = "ACAD_REGISTERED_COMMANDS";
const char classDictionaryEntry[] = "ClassDictionary";
const char linkerEntry[] = "DynamicLinker";

const LayoutCase layoutCases[] = {
    {"a system registry of a class derived from the dictionary's", true, 0, kLeftOut, "", 5, "unlock mdi"},
    {"a class dictionary of a class derived from the dictionary's", false, classDictionaryEntry,
     kDerivedClassDictionary, "", 5, "unlock mdi"},
    {"no command stack", false, commandStackEntry, kLeftOut, noCommandStack, 0, "unlock mdi"},
    {"a command stack of another class", false, commandStackEntry, kImpostor, noCommandStack, 0, "unlock mdi"},
    {"no class dictionary", false, classDictionaryEntry, kLeftOut, noCommandStack, 0, "unlock mdi"},
    {"a class dictionary without the command stack's class", false, classDictionaryEntry, kEmptyClassDictionary,
     noCommandStack, 0, "unlock mdi"},
    {"no dynamic linker", false, linkerEntry, kLeftOut, noLinker, 5, ""},
    {"a dynamic linker of another class", false, linkerEntry, kImpostor, noLinker, 5, ""},
};

// The test's objects a case may put in the registry.
struct StandIns {
    DerivedClass derivedDictionaryClass{AcRxDictionary::desc()};
    TestDictionary derivedClasses{&derivedDictionaryClass, hostClassDictionary()};
    TestDictionary emptyClasses{AcRxDictionary::desc(), 0};
    // A linker that claims to be a dictionary; anything else claims to be a linker.
    Impostor linkerImpostor{AcRxDictionary::desc()};
    Impostor otherImpostor{AcRxDynamicLinker::desc()};
    RecordingLinker recordingLinker;

    AcRxObject* forEntry(const LayoutCase& c)
    {
        switch (c.standIn) {
        case kImpostor: return strcmp(c.entry, linkerEntry) == 0 ? &linkerImpostor : &otherImpostor;
        case kDerivedClassDictionary: return &derivedClasses;
        case kEmptyClassDictionary: return &emptyClasses;
        case kLeftOut: break;
        }
        return 0;
    }
};

// The test sends the module its messages itself, standing in for the host's loader with a
// registry of its own: the host sees no load, and would take every call for one made outside the
// module's messages. What the module does is checked by the test's own expectations instead.
class ModuleRegistryTest : public HostTest {
protected:
    void TearDown() override
    {
        HostTest::TearDown();
        hostForgetContractBreaches();
    }
};

TEST_F(ModuleRegistryTest, CommandsAreRegisteredWhateverTheDictionaryClassesAndMissingPiecesAreNamed)
{
    for (size_t i = 0; i < sizeof layoutCases / sizeof layoutCases[0]; ++i) {
        const LayoutCase& c = layoutCases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + c.what);
        StandIns objects;
        int appId = 0;
        objects.recordingLinker.expectedAppId = &appId;
        AcRxClass* registryClass = c.registryOfDerivedClass ? &objects.derivedDictionaryClass : AcRxDictionary::desc();
        TestDictionary registry(registryClass, acrxSysRegistry());
        // The linker's calls are the test's to see, unless the case replaces the linker.
        registry.replaced[linkerEntry] = &objects.recordingLinker;
        if (c.entry)
            registry.replaced[c.entry] = objects.forEntry(c);
        ModuleRun run;
        runModule(registry, &appId, run);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(std::string(c.note) + "Loading Vorel... done\n", run.start);
        EXPECT_EQ(c.commands, run.commandsAfterStart);
        EXPECT_EQ(1, run.filtersAfterStart);
        EXPECT_EQ(c.linkerCalls, objects.recordingLinker.calls);
        EXPECT_EQ(0, objects.linkerImpostor.calls + objects.otherImpostor.calls);
        // The unload takes away whatever the start put in place, and has nothing more to say.
        EXPECT_EQ("Unloading Vorel... done\n", run.unload);
        EXPECT_EQ(0, run.commandsAfterUnload);
        EXPECT_EQ(0, run.filtersAfterUnload);
    }
}

}  // namespace
