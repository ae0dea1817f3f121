// The table of registry roots and the lookups by name that its users share.
#include "registry_roots.h"

#include "quoted_text.h"
#include "registry_text.h"

#include <cstring>

namespace {

const RegistryRoot kRoots[] = {
    {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE, true, true, true},
    {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER, true, true, true},
    {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT, true, true, false},
    {"HKEY_USERS", "HKU", HKEY_USERS, true, true, false},
    {"HKEY_CURRENT_CONFIG", "HKCC", HKEY_CURRENT_CONFIG, true, true, false},
    {"HKEY_DYN_DATA", "HKDD", HKEY_DYN_DATA, false, true, false},
};

bool takes(const RegistryRoot& root, RootUse use)
{
    switch (use) {
    case RootUse::kRegeditImport: return root.imported;
    case RootUse::kRegeditExport: return root.exported;
    case RootUse::kSessionScript: return root.scripted;
    }
    return false;
}

bool sameName(const char* rootName, const std::string& name) { return _stricmp(rootName, name.c_str()) == 0; }

// The table's names are ASCII, each character the same in UTF-16.
bool sameName(const char* rootName, const std::wstring& name)
{
    std::wstring wide(rootName, rootName + strlen(rootName));
    return _wcsicmp(wide.c_str(), name.c_str()) == 0;
}

template <class Text>
const RegistryRoot* find(const Text& name, RootUse use, bool byShortName)
{
    for (const RegistryRoot& root : kRoots)
        if (takes(root, use) && sameName(byShortName ? root.shortName : root.name, name))
            return &root;
    return 0;
}

// "A, B and C": the long names of the roots of that use, as a message lists them.
std::string nameList(RootUse use)
{
    std::string list, last;
    for (const RegistryRoot& root : kRoots) {
        if (!takes(root, use))
            continue;
        if (!last.empty())
            list += (list.empty() ? "" : ", ") + last;
        last = root.name;
    }
    return list + " and " + last;
}

std::string utf8(const std::string& name) { return name; }
std::string utf8(const std::wstring& name) { return utf8FromWide(name); }

// A file's root may be anything: a long one is shown in part, and no control byte reaches the terminal.
template <class Text>
std::string shown(const Text& name)
{
    return escapedControls(shownQuoted(utf8(name)));
}

template <class Text>
bool findRegeditRoot(const Text& name, RootUse use, const RegistryRoot** root, std::string& error)
{
    *root = find(name, use, false);
    if (*root)
        return true;
    if (const RegistryRoot* spelled = find(name, use, true))
        error = "regedit does not take " + utf8(name) + ": write " + spelled->name;
    else
        error = "unknown root " + shown(name) + " (regedit takes " + nameList(use) + ")";
    return false;
}

}  // namespace

const RegistryRoot* rootByName(const std::string& name, RootUse use) { return find(name, use, false); }

const RegistryRoot* rootByShortName(const std::string& name, RootUse use) { return find(name, use, true); }

bool regeditRoot(const std::string& name, RootUse use, const RegistryRoot** root, std::string& error)
{
    return findRegeditRoot(name, use, root, error);
}

bool regeditRoot(const std::wstring& name, RootUse use, const RegistryRoot** root, std::string& error)
{
    return findRegeditRoot(name, use, root, error);
}
