// A scratch registry for one process: HKEY_LOCAL_MACHINE redirected to a fresh key of its own.
#include "host_internal.h"

#include <cstdio>

namespace {

const char* const kSandboxParent = "Software\\VorelSandbox";
HKEY sandboxKey = 0;
char sandboxName[64];

}  // namespace

bool hostBeginRegistrySandbox()
{
    if (sandboxKey)
        return true;
    snprintf(sandboxName, sizeof sandboxName, "%lu-%lu", GetCurrentProcessId(), GetTickCount());
    char path[128];
    snprintf(path, sizeof path, "%s\\%s", kSandboxParent, sandboxName);
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, 0, 0, KEY_ALL_ACCESS, 0, &sandboxKey, 0) != ERROR_SUCCESS)
        return false;
    if (RegOverridePredefKey(HKEY_LOCAL_MACHINE, sandboxKey) != ERROR_SUCCESS) {
        RegCloseKey(sandboxKey);
        sandboxKey = 0;
        return false;
    }
    return true;
}

void hostEndRegistrySandbox()
{
    if (!sandboxKey)
        return;
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, 0);
    RegCloseKey(sandboxKey);
    sandboxKey = 0;
    HKEY parent;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSandboxParent, 0, KEY_ALL_ACCESS, &parent) == ERROR_SUCCESS) {
        RegDeleteTreeA(parent, sandboxName);
        RegCloseKey(parent);
    }
}
