// In-process tests of how Vorel.arx finds the dynamic linker and the command stack in system
// registries laid out otherwise than the stand-in host's: the module's import of acrxSysRegistry is
// pointed at a registry of the test's, and the module is started and unloaded by its entry point.
#include "host_control.h"
#include "import_patch.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

namespace {

std::string transcript;
void keepOutput(const char* text) { transcript += text; }

std::string modulePath()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(0, path, sizeof path);
    std::string p(path, n);
    return p.substr(0, p.find_last_of("\\/") + 1) + "Vorel.arx";
}

AcRxDictionary* hostClassDictionary()
{
    return static_cast<AcRxDictionary*>(acrxSysRegistry()->at("ClassDictionary"));
}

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
        calls += std::string(calls.empty() ? "" : " ") + call + (appId == expectedAppId ? "" : "(another id)");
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
    ASSERT_EQ(nullptr, GetModuleHandleA(modulePath().c_str())) << "Vorel.arx is loaded already";
    HMODULE module = LoadLibraryA(modulePath().c_str());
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
    EXPECT_EQ(nullptr, GetModuleHandleA(modulePath().c_str())) << "Vorel.arx stayed loaded";
}

const char noCommandStack[] =
    "Vorel: no command stack; HOOK, UNHOOK, HOOKDEF, ADDSNAP and REMOVESNAP were not registered.\n";
const char noLinker[] = "Vorel: no dynamic linker; Vorel could not be made unloadable and MDI-aware.\n";

// How the test's system registry differs from the host's.
enum Layout {
    kRegistryOfDerivedClass,
    kClassDictionaryOfDerivedClass,
    kNoCommandStack,
    kCommandStackOfAnotherClass,
    kNoClassDictionary,
    kClassDictionaryWithoutTheClass,
    kNoLinker,
    kLinkerOfAnotherClass,
};

struct LayoutCase {
    Layout layout;
    const char* what;
    const char* note;  // printed before the filter's start line, or ""
    int commands;
    const char* linkerCalls;
};

const LayoutCase layoutCases[] = {
    {kRegistryOfDerivedClass, "a system registry of a class derived from the dictionary's", "", 5, "unlock mdi"},
    {kClassDictionaryOfDerivedClass, "a class dictionary of a class derived from the dictionary's", "", 5,
     "unlock mdi"},
    {kNoCommandStack, "no command stack", noCommandStack, 0, "unlock mdi"},
    {kCommandStackOfAnotherClass, "a command stack of another class", noCommandStack, 0, "unlock mdi"},
    {kNoClassDictionary, "no class dictionary", noCommandStack, 0, "unlock mdi"},
    {kClassDictionaryWithoutTheClass, "a class dictionary without the command stack's class", noCommandStack, 0,
     "unlock mdi"},
    {kNoLinker, "no dynamic linker", noLinker, 5, ""},
    {kLinkerOfAnotherClass, "a dynamic linker of another class", noLinker, 5, ""},
};

class ModuleRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        transcript.clear();
        hostSetOutput(keepOutput);
        ASSERT_TRUE(hostBeginRegistrySandbox());
    }
    void TearDown() override
    {
        hostEndRegistrySandbox();
        hostSetOutput(0);
    }
};

TEST_F(ModuleRegistryTest, CommandsAreRegisteredWhateverTheDictionaryClassesAndMissingPiecesAreNamed)
{
    DerivedClass derivedDictionaryClass(AcRxDictionary::desc());
    for (size_t i = 0; i < sizeof layoutCases / sizeof layoutCases[0]; ++i) {
        const LayoutCase& c = layoutCases[i];
        AcRxClass* registryClass =
            c.layout == kRegistryOfDerivedClass ? &derivedDictionaryClass : AcRxDictionary::desc();
        TestDictionary registry(registryClass, acrxSysRegistry());
        TestDictionary derivedClasses(&derivedDictionaryClass, hostClassDictionary());
        TestDictionary emptyClasses(AcRxDictionary::desc(), 0);
        Impostor commandStackImpostor(AcRxDynamicLinker::desc());
        Impostor linkerImpostor(AcRxDictionary::desc());
        RecordingLinker linker;
        int appId = 0;
        linker.expectedAppId = &appId;
        registry.replaced["DynamicLinker"] = &linker;
        switch (c.layout) {
        case kRegistryOfDerivedClass: break;
        case kClassDictionaryOfDerivedClass: registry.replaced["ClassDictionary"] = &derivedClasses; break;
        case kNoCommandStack: registry.replaced["ACAD_REGISTERED_COMMANDS"] = 0; break;
        case kCommandStackOfAnotherClass: registry.replaced["ACAD_REGISTERED_COMMANDS"] = &commandStackImpostor; break;
        case kNoClassDictionary: registry.replaced["ClassDictionary"] = 0; break;
        case kClassDictionaryWithoutTheClass: registry.replaced["ClassDictionary"] = &emptyClasses; break;
        case kNoLinker: registry.replaced["DynamicLinker"] = 0; break;
        case kLinkerOfAnotherClass: registry.replaced["DynamicLinker"] = &linkerImpostor; break;
        }
        ModuleRun run;
        runModule(registry, &appId, run);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(std::string(c.note) + "Loading Vorel... done\n", run.start) << "case " << i << ": " << c.what;
        EXPECT_EQ(c.commands, run.commandsAfterStart) << "case " << i << ": " << c.what;
        EXPECT_EQ(1, run.filtersAfterStart) << "case " << i << ": " << c.what;
        EXPECT_EQ(c.linkerCalls, linker.calls) << "case " << i << ": " << c.what;
        EXPECT_EQ(0, commandStackImpostor.calls + linkerImpostor.calls) << "case " << i << ": " << c.what;
        // The unload takes away whatever the start put in place, and has nothing more to say.
        EXPECT_EQ("Unloading Vorel... done\n", run.unload) << "case " << i << ": " << c.what;
        EXPECT_EQ(0, run.commandsAfterUnload) << "case " << i << ": " << c.what;
        EXPECT_EQ(0, run.filtersAfterUnload) << "case " << i << ": " << c.what;
    }
}

}  // namespace
