// Loading and unloading modules for the program: where bare names are found, and the host's
// reasons as the program's errors.
#include "module_loading.h"

#include "host_control.h"

#include <cstring>

namespace {

bool askHost(bool (*operation)(const char*, char*, int), const std::string& path, std::string& error)
{
    HostModuleError reason = "";
    if (operation(path.c_str(), reason, sizeof reason))
        return true;
    error = reason;
    return false;
}

std::string fullPath(const char* path)
{
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path, sizeof full, full, 0);
    return length > 0 && length < sizeof full ? std::string(full) : std::string(path);
}

// The absolute folder of a file, with a trailing backslash.
std::string folderOf(const char* file)
{
    std::string full = fullPath(file);
    size_t slash = full.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
}

}  // namespace

bool loadModule(const std::string& path, std::string& error) { return askHost(hostLoadModule, path, error); }

bool unloadModule(const std::string& path, std::string& error) { return askHost(hostUnloadModule, path, error); }

void addModuleFolders(const char* script, const std::vector<const char*>& folders)
{
    if (script && strcmp(script, "-") != 0)
        hostAddModuleFolder(folderOf(script).c_str(), "beside the script");
    for (const char* folder : folders)
        hostAddModuleFolder(fullPath(folder).c_str(), "in --module-path");
}
