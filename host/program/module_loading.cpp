// Loading and unloading modules for the program: the host's reasons as the program's errors.
#include "module_loading.h"

#include "host_control.h"

namespace {

bool askHost(bool (*operation)(const char*, char*, int), const std::string& path, std::string& error)
{
    HostModuleError reason = "";
    if (operation(path.c_str(), reason, sizeof reason))
        return true;
    error = reason;
    return false;
}

}  // namespace

bool loadModule(const std::string& path, std::string& error) { return askHost(hostLoadModule, path, error); }

bool unloadModule(const std::string& path, std::string& error) { return askHost(hostUnloadModule, path, error); }
