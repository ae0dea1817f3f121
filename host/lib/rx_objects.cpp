// The host's runtime objects: classes, the system registry, the dynamic linker, the command
// stack, the document manager and the resource-handle stack.
#include "contract_check.h"

#include <map>

namespace {

class HostClass : public AcRxClass {
public:
    HostClass(const char* name, const HostClass* parent) : className(name), parent(parent) {}
    AcRxClass* isA() const override
    {
        CONTRACT_CALL("isA");
        return hostClassNamed("AcRxClass");
    }
    const char* name() const { return className; }
    bool isDerivedFrom(const AcRxClass* other) const override
    {
        CONTRACT_CALL("isDerivedFrom");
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
// The system registry's class with VOREL_HOST_REGISTRY=subclass.
HostClass systemRegistryClass("HostSystemRegistry", &dictionaryClass);
const HostClass* const allClasses[] = {&objectClass,       &classClass,      &dictionaryClass, &linkerClass,
                                       &commandStackClass, &docManagerClass, &documentClass,   &systemRegistryClass};

// The host's own lookups go by entryOf, not by at(), so that none is ever taken for a module's call.
AcRxObject* entryOf(const std::map<std::string, AcRxObject*>& entries, const char* key)
{
    auto it = entries.find(key ? key : "");
    return it == entries.end() ? 0 : it->second;
}

class HostDictionary : public AcRxDictionary {
public:
    explicit HostDictionary(const HostClass* ownClass) : ownClass(ownClass) {}
    AcRxClass* isA() const override
    {
        CONTRACT_CALL("isA");
        return const_cast<HostClass*>(ownClass);
    }
    AcRxObject* at(const char* key) const override
    {
        CONTRACT_CALL("at");
        return entryOf(entries, key);
    }
    const HostClass* ownClass;
    std::map<std::string, AcRxObject*> entries;
};

class HostLinker : public AcRxDynamicLinker {
public:
    AcRxClass* isA() const override
    {
        CONTRACT_CALL("isA");
        return &linkerClass;
    }
    bool unlockApplication(void* appId) const override;
    bool registerAppMDIAware(void* appId) const override;
};

class HostCommandStack : public AcEdCommandStack {
public:
    AcRxClass* isA() const override
    {
        CONTRACT_CALL("isA");
        return &commandStackClass;
    }

    Acad::ErrorStatus addCommand(const char* group, const char* globalName, const char* localName, int flags,
                                 AcRxFunctionPtr handler, AcEdUIContext*, int, HINSTANCE, AcEdCommand**) override
    {
        CONTRACT_CALL("addCommand");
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
        CONTRACT_CALL("removeGroup");
        size_t before = hostCommands.size();
        for (size_t i = hostCommands.size(); i-- > 0;)
            if (sameText(hostCommands[i].group.c_str(), group))
                hostCommands.erase(hostCommands.begin() + i);
        return hostCommands.size() == before ? Acad::eKeyNotFound : Acad::eOk;
    }
};

// Text goes to the drawing the user works in: not to none, a closed one or another one.
void checkSendTarget(HMODULE module, AcApDocument* document)
{
    std::string target;
    if (!document)
        target = "no drawing";
    else if (!hostIsOpenDocument(document))
        target = "a closed drawing";
    else if (document != hostActiveDocument)
        target = static_cast<HostDocument*>(document)->name + ", not the active drawing";
    if (!target.empty())
        contractBreach(kRuleSendNotToActiveDrawing, module, "sendStringToExecute to " + target);
}

class HostDocManager : public AcApDocManager {
public:
    AcRxClass* isA() const override
    {
        CONTRACT_CALL("isA");
        return &docManagerClass;
    }
    AcApDocument* mdiActiveDocument() const override
    {
        CONTRACT_CALL("mdiActiveDocument");
        return hostActiveDocument;
    }
    AcApDocument* curDocument() const override
    {
        CONTRACT_CALL("curDocument");
        return hostCurrentDocument;
    }

    Acad::ErrorStatus sendStringToExecute(AcApDocument* document, const char* text, bool, bool, bool) override
    {
        checkSendTarget(CONTRACT_CALL("sendStringToExecute"), document);
        // A drawing closed since the module was handed it is no drawing to type into.
        if (!document || !text || !hostIsOpenDocument(document))
            return Acad::eInvalidInput;
        hostQueueString(static_cast<HostDocument*>(document), text);
        return Acad::eOk;
    }

    Acad::ErrorStatus pushResourceHandle(HINSTANCE instance) override
    {
        CONTRACT_CALL("pushResourceHandle");
        resourceStack.push_back(instance);
        return Acad::eOk;
    }

    Acad::ErrorStatus popResourceHandle() override
    {
        CONTRACT_CALL("popResourceHandle");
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
HostDictionary classDictionary(&dictionaryClass);
HostDictionary systemRegistry(&dictionaryClass);

bool registryReady = false;

void buildRegistry()
{
    if (registryReady)
        return;
    registryReady = true;
    if (hostRegistryIsSubclass())
        systemRegistry.ownClass = &systemRegistryClass;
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

bool HostLinker::unlockApplication(void* appId) const
{
    CONTRACT_CALL("unlockApplication");
    return hostUnlockApp(appId);
}

bool HostLinker::registerAppMDIAware(void* appId) const
{
    CONTRACT_CALL("registerAppMDIAware");
    return hostMarkAppMDIAware(appId);
}

AcRxClass* HostDocument::isA() const
{
    CONTRACT_CALL("isA");
    return &documentClass;
}

AcRxClass* hostClassNamed(const char* name)
{
    buildRegistry();
    return static_cast<AcRxClass*>(entryOf(classDictionary.entries, name));
}

bool sameText(const char* a, const char* b) { return lstrcmpiA(a, b) == 0; }

AcRxClass* AcRxDictionary::desc()
{
    CONTRACT_CALL("AcRxDictionary::desc");
    return &dictionaryClass;
}

AcRxClass* AcRxDynamicLinker::desc()
{
    CONTRACT_CALL("AcRxDynamicLinker::desc");
    return &linkerClass;
}

extern "C" AcRxDictionary* acrxSysRegistry()
{
    CONTRACT_CALL("acrxSysRegistry");
    buildRegistry();
    return &systemRegistry;
}

extern "C" AcApDocManager* acDocManagerPtr()
{
    CONTRACT_CALL("acDocManagerPtr");
    return &docManager;
}

HINSTANCE hostCurrentResourceInstance()
{
    return docManager.resourceStack.empty() ? GetModuleHandleA(0) : docManager.resourceStack.back();
}
AcRxObject* hostReplaceRegistryEntry(const char* name, AcRxObject* object)
{
    buildRegistry();
    AcRxObject* previous = entryOf(systemRegistry.entries, name);
    if (object)
        systemRegistry.entries[name] = object;
    else
        systemRegistry.entries.erase(name);
    return previous;
}

int hostResourceDepth() { return (int)docManager.resourceStack.size(); }
