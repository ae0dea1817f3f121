// A module's calls of an imported function sent elsewhere, by rewriting its import slot: tests
// record or script what the module's calls get without changing the module.
#pragma once

#include <windows.h>

// Points module's import of function (from the DLL library, or from any DLL when library is 0)
// at replacement; gives what the slot held before, or 0 when module imports no such function.
void* replaceImport(HMODULE module, const char* library, const char* function, void* replacement);

// The module calls replacement in place of an imported function for as long as this lives. It
// must not outlive the module.
class ImportPatch {
public:
    ImportPatch(HMODULE module, const char* function, void* replacement)
        : module(module), function(function), original(replaceImport(module, 0, function, replacement))
    {
    }
    ~ImportPatch()
    {
        if (original)
            replaceImport(module, 0, function, original);
    }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;
    bool applied() const { return original != 0; }

private:
    HMODULE module;
    const char* function;
    void* original;
};
