// Loading and unloading modules, and the application messages the host sends them.
#include "contract_check.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

typedef AcRx::AppRetCode (*EntryPointFn)(AcRx::AppMsgCode message, void* appId);
typedef int (*ApiVersionFn)();

struct ModuleApp {
    std::string path;  // as the caller gave it
    HMODULE handle;
    EntryPointFn entryPoint;
    bool unlocked;
    bool mdiAware;
};

std::vector<std::unique_ptr<ModuleApp>> modules;
std::string programName;  // as hostSetProgramName gave it; else made from the program's file name

void setError(char* error, int size, const char* format, ...)
{
    if (!error || size <= 0)
        return;
    va_list args;
    va_start(args, format);
    vsnprintf(error, size, format, args);
    va_end(args);
}

// Where a bare module name is looked for, in this order, before the program's folder.
struct ModuleFolder {
    std::string folder;  // with a trailing backslash
    std::string where;  // how the error line names it
};
std::vector<ModuleFolder> moduleFolders;

bool isBareName(const char* path) { return !strpbrk(path, "\\/:"); }

bool isFile(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A bare name in the first folder that holds it, else beside the program.
std::string resolvePath(const char* path)
{
    if (!isBareName(path))
        return path;
    for (const ModuleFolder& f : moduleFolders)
        if (isFile(f.folder + path))
            return f.folder + path;
    return hostProgramFolder() + std::string(path);
}

// "beside the script (C:\s\) or beside the program (C:\p\)": every folder a bare name was looked for in.
std::string foldersLookedIn()
{
    std::vector<ModuleFolder> folders = moduleFolders;
    folders.push_back({hostProgramFolder(), "beside the program"});
    std::string text;
    for (size_t i = 0; i < folders.size(); ++i) {
        const char* separator = i == 0 ? "" : i + 1 == folders.size() ? " or " : ", ";
        text += separator + folders[i].where + " (" + folders[i].folder + ")";
    }
    return text;
}

// A module is known by its handle, which the system gives it however its path is written (another
// case, a "." or ".." in it, a symbolic link), not by the text of the path.
ModuleApp* findModule(const char* path)
{
    HMODULE handle = 0;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, resolvePath(path).c_str(), &handle))
        return 0;
    for (auto& m : modules)
        if (m->handle == handle)
            return m.get();
    return 0;
}

ModuleApp* findApp(void* appId)
{
    for (auto& m : modules)
        if (m.get() == appId)
            return m.get();
    return 0;
}

bool isDll(HMODULE handle)
{
    const BYTE* base = (const BYTE*)handle;
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
    const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
    return (nt->FileHeader.Characteristics & IMAGE_FILE_DLL) != 0;
}

// True when the address lies in the module's image: its code, data or a static object.
bool inModule(const void* address, HMODULE handle)
{
    MEMORY_BASIC_INFORMATION info;
    if (!address || !VirtualQuery(address, &info, sizeof info))
        return false;
    return info.AllocationBase == (void*)handle;
}

bool reactorInModule(AcEdInputContextReactor* reactor, HMODULE handle)
{
    return inModule(reactor, handle) || inModule(*(void**)reactor, handle);
}

// What a module left registered after its unload message would call into freed code: a breach,
// which the host also says on the command line, and takes out.
void removeLeftovers(ModuleApp* app)
{
    const char* name = app->path.c_str();
    for (size_t i = hostFilters.size(); i-- > 0;)
        if (inModule((const void*)hostFilters[i], app->handle)) {
            hostPrintf("%s left a window-message filter behind; removed.\n", name);
            contractBreach(kRuleLeftAfterUnload, app->handle, "window-message filter");
            hostFilters.erase(hostFilters.begin() + i);
        }
    for (size_t i = hostCommands.size(); i-- > 0;)
        if (inModule((const void*)hostCommands[i].handler, app->handle)) {
            const std::string& command = hostCommands[i].localName;
            hostPrintf("%s left the command %s behind; removed.\n", name, command.c_str());
            contractBreach(kRuleLeftAfterUnload, app->handle, "command " + command);
            hostCommands.erase(hostCommands.begin() + i);
        }
    for (auto& d : hostDocuments)
        for (size_t i = d->reactors.size(); i-- > 0;)
            if (reactorInModule(d->reactors[i], app->handle)) {
                hostPrintf("%s left an input-context reactor in %s behind; removed.\n", name, d->name.c_str());
                contractBreach(kRuleLeftAfterUnload, app->handle, "input-context reactor in " + d->name);
                d->reactors.erase(d->reactors.begin() + i);
            }
}

// The module file loaded as a DLL; 0, with the reason in error, when it is not one.
HMODULE loadModuleFile(const char* path, const std::string& full, char* error, int errorSize)
{
    if (!isFile(full)) {
        if (isBareName(path))
            setError(error, errorSize, "%s: no such file %s", path, foldersLookedIn().c_str());
        else
            setError(error, errorSize, "%s: no such file", path);
        return 0;
    }
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE handle = LoadLibraryA(full.c_str());
    SetErrorMode(oldMode);
    if (!handle) {
        setError(error, errorSize, "%s: not a Windows DLL that can be loaded (error %d)", path, (int)GetLastError());
        return 0;
    }
    if (!isDll(handle)) {
        FreeLibrary(handle);
        setError(error, errorSize, "%s: not a DLL", path);
        return 0;
    }
    return handle;
}

// The module's entry point when it exports both entries and takes this host's API version; else 0,
// with the reason in error.
EntryPointFn findEntryPoint(const char* path, HMODULE handle, char* error, int errorSize)
{
    EntryPointFn entryPoint = (EntryPointFn)(void*)GetProcAddress(handle, "acrxEntryPoint");
    ApiVersionFn apiVersion = (ApiVersionFn)(void*)GetProcAddress(handle, "acrxGetApiVersion");
    if (!entryPoint || !apiVersion) {
        setError(error, errorSize,
                 entryPoint ? "%s: does not export acrxGetApiVersion" : "%s: does not export acrxEntryPoint", path);
        return 0;
    }
    int version = apiVersion();
    if (version != CADHOST_API_VERSION) {
        setError(error, errorSize, "%s: reports API version %d; this host takes version %d", path, version,
                 CADHOST_API_VERSION);
        return 0;
    }
    return entryPoint;
}

void sendToModule(ModuleApp* app, AcRx::AppMsgCode message) { app->entryPoint(message, app); }

// A drawing message for each open drawing, with that drawing current while the module handles it.
void sendForEachDrawing(ModuleApp* app, AcRx::AppMsgCode message)
{
    HostDocument* previous = hostCurrentDocument;
    std::vector<HostDocument*> documents;
    for (auto& d : hostDocuments)
        documents.push_back(d.get());
    for (HostDocument* d : documents) {
        hostCurrentDocument = d;
        sendToModule(app, message);
    }
    hostCurrentDocument = previous;
}

}  // namespace

const char* hostProgramPath()
{
    static char path[MAX_PATH];
    if (!path[0])
        GetModuleFileNameA(0, path, MAX_PATH);
    return path;
}

void hostSetProgramName(const char* name) { programName = name ? name : ""; }

const char* hostProgramName()
{
    if (programName.empty()) {
        const char* path = hostProgramPath();
        const char* slash = strrchr(path, '\\');
        programName = slash ? slash + 1 : path;
        size_t dot = programName.rfind('.');
        if (dot != std::string::npos && dot > 0)
            programName.erase(dot);
    }
    return programName.c_str();
}

const char* hostProgramFolder()
{
    static char folder[MAX_PATH];
    if (!folder[0]) {
        strcpy(folder, hostProgramPath());
        char* slash = strrchr(folder, '\\');
        *(slash ? slash + 1 : folder) = 0;
    }
    return folder;
}

void hostAddModuleFolder(const char* folder, const char* where)
{
    std::string f = folder;
    if (!f.empty() && f.back() != '\\' && f.back() != '/')
        f += '\\';
    moduleFolders.push_back({f, where});
}

bool hostUnlockApp(void* appId)
{
    ModuleApp* app = findApp(appId);
    if (app)
        app->unlocked = true;
    return app != 0;
}

bool hostMarkAppMDIAware(void* appId)
{
    ModuleApp* app = findApp(appId);
    if (app)
        app->mdiAware = true;
    return app != 0;
}

void hostBroadcastDrawingMessage(AcRx::AppMsgCode message, HostDocument* document)
{
    HostDocument* previous = hostCurrentDocument;
    std::vector<ModuleApp*> apps;
    for (auto& m : modules)
        apps.push_back(m.get());
    for (ModuleApp* app : apps) {
        hostCurrentDocument = document;
        sendToModule(app, message);
    }
    hostCurrentDocument = previous;
}

bool hostLoadModule(const char* path, char* error, int errorSize)
{
    if (!path || !*path) {
        setError(error, errorSize, "no module file given");
        return false;
    }
    if (findModule(path)) {
        setError(error, errorSize, "%s: already loaded", path);
        return false;
    }
    std::string full = resolvePath(path);
    HMODULE handle = loadModuleFile(path, full, error, errorSize);
    if (!handle)
        return false;
    EntryPointFn entryPoint = findEntryPoint(path, handle, error, errorSize);
    if (!entryPoint) {
        FreeLibrary(handle);
        return false;
    }
    modules.push_back(std::unique_ptr<ModuleApp>(new ModuleApp{path, handle, entryPoint, false, false}));
    ModuleApp* app = modules.back().get();
    contractModuleStarts(handle);
    sendToModule(app, AcRx::kInitAppMsg);
    sendForEachDrawing(app, AcRx::kLoadDwgMsg);
    hostRunQueuedStrings();
    return true;
}

bool hostUnloadModule(const char* path, char* error, int errorSize)
{
    ModuleApp* app = findModule(path);
    if (!app) {
        setError(error, errorSize, "%s: not loaded", path);
        return false;
    }
    if (!app->unlocked) {
        hostPrintf("%s is locked and cannot be unloaded.\n", app->path.c_str());
        setError(error, errorSize, "%s: locked", path);
        return false;
    }
    // Freeing the library would pull the code out from under the command (its dialog's loop runs
    // this action): refused, and the session goes on.
    for (size_t i = hostRunningCommands.size(); i-- > 0;)
        if (inModule((const void*)hostRunningCommands[i].handler, app->handle)) {
            const char* command = hostRunningCommands[i].name.c_str();
            hostPrintf("%s cannot be unloaded while its command %s is running.\n", app->path.c_str(), command);
            setError(error, errorSize, "%s: its command %s is running", path, command);
            return false;
        }
    sendForEachDrawing(app, AcRx::kUnloadDwgMsg);
    sendToModule(app, AcRx::kUnloadAppMsg);
    contractModuleStops(app->handle);
    removeLeftovers(app);
    FreeLibrary(app->handle);
    for (size_t i = 0; i < modules.size(); ++i)
        if (modules[i].get() == app) {
            modules.erase(modules.begin() + i);
            break;
        }
    return true;
}

void hostUnloadAllModules()
{
    // Latest first; a locked module stays, and the host says so.
    for (size_t i = modules.size(); i-- > 0;) {
        std::string path = modules[i]->path;
        hostUnloadModule(path.c_str(), 0, 0);
    }
}

int hostModuleCount() { return (int)modules.size(); }
const char* hostModulePath(int index)
{
    return index >= 0 && index < (int)modules.size() ? modules[index]->path.c_str() : 0;
}

bool hostModuleInfo(const char* path, bool* unlocked, bool* mdiAware)
{
    ModuleApp* app = findModule(path);
    if (!app)
        return false;
    if (unlocked)
        *unlocked = app->unlocked;
    if (mdiAware)
        *mdiAware = app->mdiAware;
    return true;
}

HMODULE hostModuleHandle(int index) { return index >= 0 && index < (int)modules.size() ? modules[index]->handle : 0; }

// The file the system loaded the module from, as it names it; valid until the next call.
const char* hostModuleFullPath(int index)
{
    static char path[MAX_PATH];
    if (index < 0 || index >= (int)modules.size() || !GetModuleFileNameA(modules[index]->handle, path, MAX_PATH))
        return 0;
    return path;
}

bool hostAddressInModule(const void* address, HMODULE handle) { return inModule(address, handle); }

bool hostReactorInModule(AcEdInputContextReactor* reactor, HMODULE handle) { return reactorInModule(reactor, handle); }
