// Reading a registration (.reg) file, as regedit reads it, into a plan of registry changes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct RegChange {
    enum Kind { kCreateKey, kDeleteKey, kSetValue, kDeleteValue } kind;
    int line;             // where the file asks for it
    HKEY root;
    std::wstring key;     // under the root: its names joined by '\', none empty; empty for the root itself
    std::wstring name;    // the value's name; empty for the default value (@)
    DWORD type;           // REG_SZ, REG_DWORD, ... for kSetValue
    std::string data;     // the value's bytes as the registry stores them
};

struct RegPlan {
    std::vector<RegChange> changes;
    int ignored = 0;  // values under a [-KEY] deletion, which regedit ignores
};

// Reads the whole file (its bytes: UTF-16LE with a byte-order mark, or ANSI) and checks every
// change against the registry's limits. On a refusal gives false with the line and a message;
// the plan is then incomplete and must not be applied.
bool readRegistryFile(const std::string& bytes, RegPlan& plan, int* errorLine, std::string& message);
