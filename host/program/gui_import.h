// Importing a REGEDIT4 registration file (such as examples/bindings.reg) into the registry.
#pragma once

#include <string>

struct RegistryImport {
    int keys = 0;     // keys created or opened
    int values = 0;   // string values written
    int deleted = 0;  // values and keys deleted ("name"=- and [-KEY])
    int skipped = 0;  // values of other types (dword:, hex:), which bindings never use
};

// Reads the whole text first and writes nothing when any line is wrong; then creates each key
// under HKEY_LOCAL_MACHINE (a sandbox's, when one is active) and writes its string values.
// On an error gives false with "line N: message" in error.
bool importRegistryText(const std::string& text, RegistryImport* result, std::string& error);
// The same for a file; a file that cannot be read is an error too.
bool importRegistryFile(const char* path, RegistryImport* result, std::string& error);
// One line for the command line: "Imported 2 keys and 6 values from FILE." and the like.
std::string describeImport(const char* path, const RegistryImport& result);
