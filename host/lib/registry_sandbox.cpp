// A scratch registry for one process: the roots a session script names redirected to fresh keys.
#include "host_internal.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kSandboxParent = "Software\\VorelSandbox";
// The real HKEY_CURRENT_USER's key of sandboxes, held open: with the roots redirected it cannot be
// opened by name.
HKEY sandboxParent = 0;
HKEY sandboxKey = 0;
char sandboxName[64];

// Each root a script may name has a key of its own in the sandbox. The sandboxes themselves sit
// under the real HKEY_CURRENT_USER, out of reach of the redirected one.
struct RedirectedRoot {
    HKEY root;
    const char* subkey;
    HKEY redirect;
};
RedirectedRoot redirectedRoots[] = {{HKEY_LOCAL_MACHINE, "HKLM", 0}, {HKEY_CURRENT_USER, "HKCU", 0}};

// When a process started, in 100 ns units: with its id it names that process for ever, where an id
// alone is given to a new process once the old one has ended.
bool processStart(HANDLE process, unsigned long long* start)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return false;
    *start = ((unsigned long long)created.dwHighDateTime << 32) | created.dwLowDateTime;
    return true;
}

// Reads "DIGITS" then the separator (0 for the end); false for anything else.
bool readNumber(const char** text, char separator, unsigned long long* value)
{
    const char* c = *text;
    if (*c < '0' || *c > '9')
        return false;
    char* end;
    *value = strtoull(c, &end, 10);
    if (*end != separator)
        return false;
    *text = separator ? end + 1 : end;
    return true;
}

// A sandbox is named PID-START-TICK by the process it belongs to. It is left behind when that
// process has ended, or when the id now names another process, one that started at another time.
// A name of another form is not ours, and a process that cannot be asked may be running.
bool isLeftBehind(const char* name)
{
    unsigned long long pid, start, tick;
    if (!readNumber(&name, '-', &pid) || !readNumber(&name, '-', &start) || !readNumber(&name, 0, &tick) ||
        pid > 0xFFFFFFFFull)
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, (DWORD)pid);
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no process has that id
    unsigned long long started = 0;
    bool gone =
        WaitForSingleObject(process, 0) == WAIT_OBJECT_0 || (processStart(process, &started) && started != start);
    CloseHandle(process);
    return gone;
}

// Deletes the sandboxes of processes that ended without deleting their own (killed, or crashed).
void removeLeftBehind()
{
    HKEY parent;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSandboxParent, 0, KEY_ALL_ACCESS, &parent) != ERROR_SUCCESS)
        return;
    // The names first: deleting keys while enumerating them would shift the indices.
    std::vector<std::string> stale;
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD size = sizeof name;
        LONG result = RegEnumKeyExA(parent, i, name, &size, 0, 0, 0, 0);
        if (result == ERROR_MORE_DATA)
            continue;  // longer than any name a sandbox gets
        if (result != ERROR_SUCCESS)
            break;  // the end, or an error: what was not seen waits for the next host
        if (isLeftBehind(name))
            stale.push_back(name);
    }
    // Another host starting at the same time may delete one first; either way it is gone.
    for (const std::string& name : stale)
        RegDeleteTreeA(parent, name.c_str());
    RegCloseKey(parent);
}

}  // namespace

bool hostBeginRegistrySandbox()
{
    if (sandboxKey)
        return true;
    removeLeftBehind();
    unsigned long long start = 0;
    processStart(GetCurrentProcess(), &start);
    snprintf(sandboxName, sizeof sandboxName, "%lu-%llu-%lu", GetCurrentProcessId(), start, GetTickCount());
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSandboxParent, 0, 0, 0, KEY_ALL_ACCESS, 0, &sandboxParent, 0) !=
        ERROR_SUCCESS)
        return false;
    if (RegCreateKeyExA(sandboxParent, sandboxName, 0, 0, 0, KEY_ALL_ACCESS, 0, &sandboxKey, 0) != ERROR_SUCCESS) {
        RegCloseKey(sandboxParent);
        sandboxParent = 0;
        return false;
    }
    // Every key is made before any root is redirected: the sandbox's own path is under the real
    // HKEY_CURRENT_USER.
    bool made = true;
    for (RedirectedRoot& r : redirectedRoots)
        made =
            made && RegCreateKeyExA(sandboxKey, r.subkey, 0, 0, 0, KEY_ALL_ACCESS, 0, &r.redirect, 0) == ERROR_SUCCESS;
    for (RedirectedRoot& r : redirectedRoots)
        made = made && RegOverridePredefKey(r.root, r.redirect) == ERROR_SUCCESS;
    if (!made)
        hostEndRegistrySandbox();
    return made;
}

void hostEndRegistrySandbox()
{
    if (!sandboxKey)
        return;
    for (RedirectedRoot& r : redirectedRoots) {
        RegOverridePredefKey(r.root, 0);
        if (r.redirect)
            RegCloseKey(r.redirect);
        r.redirect = 0;
    }
    RegCloseKey(sandboxKey);
    sandboxKey = 0;
    RegDeleteTreeA(sandboxParent, sandboxName);
    RegCloseKey(sandboxParent);
    sandboxParent = 0;
}

void hostDiscardRegistrySandbox()
{
    if (sandboxKey)
        RegDeleteTreeA(sandboxParent, sandboxName);
}
