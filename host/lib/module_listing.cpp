// The listing of loaded modules and what each registered, so a person sees why a key does nothing.
#include "host_internal.h"

namespace {

void printCommands(HMODULE handle)
{
    for (const HostCommand& c : hostCommands)
        if (hostAddressInModule((const void*)c.handler, handle))
            hostPrintf("  command %s (local %s) in group %s\n", c.globalName.c_str(), c.localName.c_str(),
                       c.group.c_str());
}

void printFilters(HMODULE handle)
{
    for (size_t i = 0; i < hostFilters.size(); ++i)
        if (hostAddressInModule((const void*)hostFilters[i], handle))
            hostPrintf("  window-message filter, called %d of %d\n", (int)i + 1, (int)hostFilters.size());
}

void printReactors(HMODULE handle)
{
    for (auto& d : hostDocuments) {
        int attached = 0;
        for (AcEdInputContextReactor* reactor : d->reactors)
            attached += hostReactorInModule(reactor, handle);
        if (attached)
            hostPrintf("  input-context reactors in drawing %s: %d\n", d->name.c_str(), attached);
    }
}

}  // namespace

void hostPrintModules()
{
    if (hostModuleCount() == 0)
        hostPrintf("no module is loaded\n");
    for (int i = 0; i < hostModuleCount(); ++i) {
        HMODULE handle = hostModuleHandle(i);
        hostPrintf("module %s\n  file %s\n", hostModulePath(i), hostModuleFullPath(i));
        printCommands(handle);
        printFilters(handle);
        printReactors(handle);
    }
}
