// Reading a registration (.reg) file, as regedit reads it, into the registry changes it asks for.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct RegChange {
    enum Kind { kCreateKey, kDeleteKey, kSetValue, kDeleteValue } kind;
    int line;  // where the file asks for it
    HKEY root;
    std::wstring key;  // under the root: its names joined by '\', none empty; empty for the root itself
    std::wstring name;  // the value's name; empty for the default value (@)
    DWORD type;  // REG_SZ, REG_DWORD, ... for kSetValue
    std::string data;  // the value's bytes as the registry stores them
};

// Takes the changes in file order as they are read; false stops the reading (a write failed).
class RegChangeSink {
public:
    virtual bool take(const RegChange& change) = 0;

protected:
    ~RegChangeSink() {}
};

// A line that refuses the file (an error) or that is read as regedit reads it but may not say
// what was meant (a warning).
struct RegNote {
    int line;
    bool warning;
    std::string message;
};

// What reading a file found: its first notes in line order, and how many there were in all.
struct RegCheck {
    static const size_t kMaxNotes = 100;
    std::vector<RegNote> notes;
    int errors = 0, warnings = 0;
    int ignored = 0;  // values under a [-KEY] deletion, which regedit ignores
};

// The most a .reg file may hold; a longer one is refused, and a reader needs no more than one byte past it.
const size_t kMaxRegFileBytes = 64 * 1024 * 1024;

// Reads the file (its bytes: UTF-16LE with a byte-order mark, or ANSI), checking every line,
// against the registry's limits too. Without errors so far, hands each change to sink (when there is
// one), so a caller reads once without a sink to check the file and again with one to write it.
// A file past kMaxRegFileBytes, a line longer than any the registry's limits need, or a NUL
// character ends the reading there.
void readRegistryFile(const std::string& bytes, RegCheck& check, RegChangeSink* sink);
