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

// Any dictionary will do, of whatever class a host derives for it: the system registry that holds
// the class dictionary may well be of a class of its own.
static AcRxClass* lookUpCommandStackClass()
{
    AcRxObject* classes = acrxSysRegistry()->at("ClassDictionary");
    if (!isOfClass(classes, AcRxDictionary::desc()))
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

// Without the linker the host keeps the module locked in for good: the user is told why.
static void registerWithLinker(void* appId)
{
    AcRxDynamicLinker* unlocking = dynamicLinker();
    if (unlocking)
        unlocking->unlockApplication(appId);
    AcRxDynamicLinker* registering = dynamicLinker();
    if (registering)
        registering->registerAppMDIAware(appId);
    if (!unlocking || !registering)
        acutPrintf("Vorel: no dynamic linker; Vorel could not be made unloadable and MDI-aware.\n");
}

// Without the command stack the user would find none of the commands and not know why.
static void sayCommandsNotRegistered()
{
    acutPrintf("Vorel: no command stack; ");
    const int rows = sizeof commandTable / sizeof commandTable[0];
    for (int i = 0; i < rows; ++i)
        acutPrintf("%s%s", i == 0 ? "" : i < rows - 1 ? ", " : " and ", commandTable[i].localName);
    acutPrintf(" were not registered.\n");
}

static void registerCommands()
{
    AcEdCommandStack* commands = commandStack();
    if (!commands) {
        sayCommandsNotRegistered();
        return;
    }
    for (const CommandRow& row : commandTable)
        commands->addCommand(commandGroup, row.globalName, row.localName, ACRX_CMD_MODAL, row.handler, 0, -1, 0, 0);
}

static void moduleInit(void* appId)
{
    registerWithLinker(appId);
    registerCommands();
    hookCommand();
}

static void moduleUnload()
{
    forgetSnapDrawings();
    if (AcEdCommandStack* commands = commandStack())
        commands->removeGroup(commandGroup);
    unhookCommand();
}

extern "C" __declspec(dllexport) int acrxEntryPoint(int msg, void* appId)
{
    switch (msg) {
    case AcRx::kInitAppMsg: moduleInit(appId); break;
    case AcRx::kUnloadAppMsg: moduleUnload(); break;
    case AcRx::kLoadDwgMsg: addSnapCommand(); break;
    case AcRx::kUnloadDwgMsg: removeSnapCommand(); break;
    default: break;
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
