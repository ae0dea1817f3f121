// The module's exports: the entry point the host calls with its messages, the command table,
// and the bookkeeping when the file attaches to and detaches from the host's process.
#include "editor/assign_keys_dialog.h"
#include "host_interface.h"
#include "keys/key_filter.h"
#include "module_instance.h"
#include "snap/selection_snap.h"

static const char commandGroup[] = "VOREL";

struct CommandRow {
    const char* globalName;
    const char* localName;
    AcRxFunctionPtr handler;
};

static const CommandRow commandTable[] = {
    {"_HOOK", "HOOK", hookCommand},
    {"_UNHOOK", "UNHOOK", unhookCommand},
    {"_HOOKDEF", "HOOKDEF", hookDefCommand},
    {"_ADDSNAP", "ADDSNAP", addSnapCommand},
    {"_REMOVESNAP", "REMOVESNAP", removeSnapCommand},
};

extern "C" {
HINSTANCE moduleInstance = 0;
}
static int moduleAttached = 0;

// Looked up once: the host's classes live as long as the host.
static AcRxClass* commandStackClass = 0;

static bool isOfClass(const AcRxObject* object, const AcRxClass* wanted)
{
    if (!object || !wanted)
        return false;
    const AcRxClass* actual = object->isA();
    return actual && actual->isDerivedFrom(wanted);
}

// The linker and the command stack are fetched afresh for each use; a missing one, or one of
// another class, makes that step do nothing.
static AcRxDynamicLinker* dynamicLinker()
{
    AcRxObject* object = acrxSysRegistry()->at("DynamicLinker");
    if (!isOfClass(object, AcRxDynamicLinker::desc()))
        return 0;
    return static_cast<AcRxDynamicLinker*>(object);
}

// The host names no dictionary class to compare with: the class dictionary must be a dictionary
// like the system registry that holds it.
static AcRxClass* lookUpCommandStackClass()
{
    AcRxDictionary* registry = acrxSysRegistry();
    AcRxObject* classes = registry->at("ClassDictionary");
    if (!isOfClass(classes, registry->isA()))
        return 0;
    return static_cast<AcRxClass*>(static_cast<AcRxDictionary*>(classes)->at("AcEdCommandStack"));
}

static AcEdCommandStack* commandStack()
{
    if (!commandStackClass)
        commandStackClass = lookUpCommandStackClass();
    AcRxObject* object = acrxSysRegistry()->at("ACAD_REGISTERED_COMMANDS");
    if (!isOfClass(object, commandStackClass))
        return 0;
    return static_cast<AcEdCommandStack*>(object);
}

static void registerCommands()
{
    AcEdCommandStack* commands = commandStack();
    if (!commands)
        return;
    for (const CommandRow& row : commandTable)
        commands->addCommand(commandGroup, row.globalName, row.localName, ACRX_CMD_MODAL, row.handler, 0, -1, 0, 0);
}

static void moduleInit(void* appId)
{
    if (AcRxDynamicLinker* linker = dynamicLinker())
        linker->unlockApplication(appId);
    if (AcRxDynamicLinker* linker = dynamicLinker())
        linker->registerAppMDIAware(appId);
    registerCommands();
    hookCommand();
}

static void moduleUnload()
{
    if (AcEdCommandStack* commands = commandStack())
        commands->removeGroup(commandGroup);
    unhookCommand();
}

extern "C" __declspec(dllexport) int acrxEntryPoint(int msg, void* appId)
{
    switch (msg) {
    case AcRx::kInitAppMsg:
        moduleInit(appId);
        break;
    case AcRx::kUnloadAppMsg:
        moduleUnload();
        break;
    case AcRx::kLoadDwgMsg:
        addSnapCommand();
        break;
    case AcRx::kUnloadDwgMsg:
        removeSnapCommand();
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH && !moduleAttached) {
        // No dialog library needs registering: the dialog finds its template through
        // moduleInstance.
        moduleInstance = instance;
        moduleAttached = 1;
    } else if (reason == DLL_PROCESS_DETACH && moduleAttached) {
        moduleAttached = 0;
    }
    return TRUE;
}
