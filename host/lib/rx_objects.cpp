// The host's runtime objects: classes, the system registry, the dynamic linker, the command
// stack, the document manager and the resource-handle stack.
#include "host_internal.h"

#include <map>

namespace {

class HostClass : public AcRxClass {
public:
    HostClass(const char* name, const HostClass* parent) : className(name), parent(parent) {}
    AcRxClass* isA() const override { return hostClassNamed("AcRxClass"); }
    const char* name() const { return className; }
    bool isDerivedFrom(const AcRxClass* other) const override
    {
        for (const HostClass* c = this; c; c = c->parent)
            if (c == other)
                return true;
        return false;
    }

private:
    const char* className;
    const HostClass* parent;
};

HostClass objectClass("AcRxObject", 0);
HostClass classClass("AcRxClass", &objectClass);
HostClass dictionaryClass("AcRxDictionary", &objectClass);
HostClass linkerClass("AcRxDynamicLinker", &objectClass);
HostClass commandStackClass("AcEdCommandStack", &objectClass);
HostClass docManagerClass("AcApDocManager", &objectClass);
HostClass documentClass("AcApDocument", &objectClass);
const HostClass* const allClasses[] = {&objectClass,      &classClass,       &dictionaryClass, &linkerClass,
                                       &commandStackClass, &docManagerClass, &documentClass};

class HostDictionary : public AcRxDictionary {
public:
    AcRxClass* isA() const override { return &dictionaryClass; }
    AcRxObject* at(const char* key) const override
    {
        auto it = entries.find(key ? key : "");
        return it == entries.end() ? 0 : it->second;
    }
    std::map<std::string, AcRxObject*> entries;
};

class HostLinker : public AcRxDynamicLinker {
public:
    AcRxClass* isA() const override { return &linkerClass; }
    bool unlockApplication(void* appId) const override;
    bool registerAppMDIAware(void* appId) const override;
};

class HostCommandStack : public AcEdCommandStack {
public:
    AcRxClass* isA() const override { return &commandStackClass; }

    Acad::ErrorStatus addCommand(const char* group, const char* globalName, const char* localName, int flags,
                                 AcRxFunctionPtr handler, AcEdUIContext*, int, HINSTANCE, AcEdCommand**) override
    {
        if (!group || !globalName || !localName || !handler)
            return Acad::eInvalidInput;
        for (const HostCommand& c : hostCommands)
            if (sameText(c.globalName.c_str(), globalName) || sameText(c.localName.c_str(), localName))
                return Acad::eDuplicateKey;
        hostCommands.push_back(HostCommand{group, globalName, localName, handler});
        return Acad::eOk;
    }

    Acad::ErrorStatus removeGroup(const char* group) override
    {
        size_t before = hostCommands.size();
        for (size_t i = hostCommands.size(); i-- > 0;)
            if (sameText(hostCommands[i].group.c_str(), group))
                hostCommands.erase(hostCommands.begin() + i);
        return hostCommands.size() == before ? Acad::eKeyNotFound : Acad::eOk;
    }
};

class HostDocManager : public AcApDocManager {
public:
    AcRxClass* isA() const override { return &docManagerClass; }
    AcApDocument* mdiActiveDocument() const override { return hostActiveDocument; }
    AcApDocument* curDocument() const override { return hostCurrentDocument; }

    Acad::ErrorStatus sendStringToExecute(AcApDocument* document, const char* text, bool, bool, bool) override
    {
        // A drawing closed since the module was handed it is no drawing to type into.
        if (!document || !text || !hostIsOpenDocument(document))
            return Acad::eInvalidInput;
        hostQueueString(static_cast<HostDocument*>(document), text);
        return Acad::eOk;
    }

    Acad::ErrorStatus pushResourceHandle(HINSTANCE instance) override
    {
        resourceStack.push_back(instance);
        return Acad::eOk;
    }

    Acad::ErrorStatus popResourceHandle() override
    {
        if (resourceStack.empty())
            return Acad::eNotApplicable;
        resourceStack.pop_back();
        return Acad::eOk;
    }

    std::vector<HINSTANCE> resourceStack;
};

HostLinker linker;
HostCommandStack commandStack;
HostDocManager docManager;
HostDictionary classDictionary;
HostDictionary systemRegistry;

bool registryReady = false;

void buildRegistry()
{
    if (registryReady)
        return;
    registryReady = true;
    for (const HostClass* c : allClasses)
        classDictionary.entries[c->name()] = const_cast<HostClass*>(c);
    systemRegistry.entries["DynamicLinker"] = &linker;
    systemRegistry.entries["ACAD_REGISTERED_COMMANDS"] = &commandStack;
    systemRegistry.entries["ClassDictionary"] = &classDictionary;
}

}  // namespace

// The linker's application bookkeeping lives with the module loader.
bool hostUnlockApp(void* appId);
bool hostMarkAppMDIAware(void* appId);

bool HostLinker::unlockApplication(void* appId) const { return hostUnlockApp(appId); }
bool HostLinker::registerAppMDIAware(void* appId) const { return hostMarkAppMDIAware(appId); }

AcRxClass* HostDocument::isA() const { return &documentClass; }

AcRxClass* hostClassNamed(const char* name)
{
    buildRegistry();
    return static_cast<AcRxClass*>(classDictionary.at(name));
}

bool sameText(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

AcRxClass* AcRxDictionary::desc() { return &dictionaryClass; }
AcRxClass* AcRxDynamicLinker::desc() { return &linkerClass; }

extern "C" AcRxDictionary* acrxSysRegistry()
{
    buildRegistry();
    return &systemRegistry;
}

extern "C" AcApDocManager* acDocManagerPtr() { return &docManager; }

HINSTANCE hostCurrentResourceInstance()
{
    return docManager.resourceStack.empty() ? GetModuleHandleA(0) : docManager.resourceStack.back();
}
AcRxObject* hostReplaceRegistryEntry(const char* name, AcRxObject* object)
{
    buildRegistry();
    AcRxObject* previous = systemRegistry.at(name);
    if (object)
        systemRegistry.entries[name] = object;
    else
        systemRegistry.entries.erase(name);
    return previous;
}

int hostResourceDepth() { return (int)docManager.resourceStack.size(); }
