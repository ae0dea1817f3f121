// Importing a registration (.reg) file such as examples/bindings.reg into the registry, as regedit does.
#pragma once

#include <string>
#include <vector>

struct RegistryImport {
    int keys = 0;  // keys created or opened
    int values = 0;  // string values written (REG_SZ, what bindings are)
    int others = 0;  // values of other types written
    int deleted = 0;  // values and keys deleted ("name"=- and [-KEY])
    int ignored = 0;  // values under a [-KEY] deletion, which regedit ignores too
    // "NAME:LINE: warning: ..." for what was imported as regedit imports it but may not be what
    // was meant (an unknown escape), in line order; past 100, a last line says how many more.
    std::vector<std::string> warnings;
};

// Reads and checks the whole text first and writes nothing when any line is wrong or breaks a
// registry limit; then makes its changes under HKEY_LOCAL_MACHINE (a sandbox's, when one is
// active) and the other roots. On an error gives false with "NAME:LINE: message" in error: one
// line for every wrong line (and warning) in line order, past 100 a last line saying how many more.
bool importRegistryText(const std::string& name, const std::string& text, RegistryImport* result, std::string& error);
// The same for a file, named by its path in UTF-8; a file that cannot be read is an error too (with the
// system's reason), and so is one longer than 64 MB, which is read no further.
bool importRegistryFile(const char* path, RegistryImport* result, std::string& error);
// One line for the command line: "Imported FILE: 2 keys, 6 string values." and the like.
std::string describeImport(const char* path, const RegistryImport& result);
