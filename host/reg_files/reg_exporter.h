// Writing a registry key and everything under it to a registration (.reg) file, as regedit exports it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct RegistryExport {
    // "KEY: changed each of the 16 times it was read; ..." for each key that never held still
    // while it was read, and was written as it was last read.
    std::vector<std::string> warnings;
};

// Writes KEY and everything under it to the file at path (UTF-8; "-": standard output), as regedit's
// export writes it. Each key is a state it really had: one that changed while it was read is read
// again. A subkey deleted before it was read whole is left out, as regedit leaves it out. On a
// failure gives false with a one-line message (no program prefix) in error.
bool exportRegistryFile(const char* path, const char* key, RegistryExport* result, std::string& error);

// The text of the file for a key already open, shown in it as shownPath: the file's bytes
// (UTF-16LE with a byte-order mark) in out. On a failure, such as the key deleted while it is
// read, gives false with a one-line message in error and out is to be thrown away.
bool exportRegistryText(HKEY key, const std::wstring& shownPath, std::string& out, RegistryExport* result,
                        std::string& error);
