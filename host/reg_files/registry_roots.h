// The registry's roots by name, one table for the .reg reader, the exporter and the script's reg actions.
#pragma once

#include <windows.h>

#include <string>

// Who takes a root: regedit imports keys under five roots and exports HKEY_DYN_DATA (of Windows 9x)
// as well; a session script's reg actions take HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, by either name.
enum class RootUse { kRegeditImport, kRegeditExport, kSessionScript };

struct RegistryRoot {
    const char* name;  // HKEY_LOCAL_MACHINE
    const char* shortName;  // HKLM: regedit takes none of these, but people write them
    HKEY key;
    bool imported, exported, scripted;  // whether each RootUse takes it
};

// The root of that use with that long name, or that short name, ignoring case; 0 for none.
const RegistryRoot* rootByName(const std::string& name, RootUse use);
const RegistryRoot* rootByShortName(const std::string& name, RootUse use);

// The root regedit takes by that long name for an import or an export; false with why regedit
// refuses the name in error (a short name, or an unknown one with the names it takes). A .reg
// file's names are compared as UTF-16, ignoring case as the registry does.
bool regeditRoot(const std::string& name, RootUse use, const RegistryRoot** root, std::string& error);
bool regeditRoot(const std::wstring& name, RootUse use, const RegistryRoot** root, std::string& error);
