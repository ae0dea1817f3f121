// The registry roots each user takes by name: regedit's import and export (with the messages that
// refuse a name) and a session script's reg actions, all from the one table of roots.
#include "registry_roots.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kImportList =
    "(regedit takes HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_USERS and HKEY_CURRENT_CONFIG)";
const std::string kExportList =
    "(regedit takes HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_USERS, "
    "HKEY_CURRENT_CONFIG and HKEY_DYN_DATA)";

// A root longer than an error line shows whole.
const std::string kLongRootText(65, 'R');
const char* const kLongRoot = kLongRootText.c_str();

// The long name of the root found, or what refused the name.
template <class Text>
std::string regeditLookup(const Text& name, RootUse use)
{
    const RegistryRoot* root = 0;
    std::string error;
    if (!regeditRoot(name, use, &root, error))
        return "refused: " + error;
    return root->name;
}

TEST(RegistryRoots, RegeditTakesLongNamesOnly)
{
    struct Case {
        RootUse use;
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {RootUse::kRegeditImport, "HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE"},
        {RootUse::kRegeditImport, "hkey_current_user", "HKEY_CURRENT_USER"},
        {RootUse::kRegeditImport, "HKEY_CLASSES_ROOT", "HKEY_CLASSES_ROOT"},
        {RootUse::kRegeditImport, "HKEY_USERS", "HKEY_USERS"},
        {RootUse::kRegeditImport, "Hkey_Current_Config", "HKEY_CURRENT_CONFIG"},
        {RootUse::kRegeditImport, "HKLM", "refused: regedit does not take HKLM: write HKEY_LOCAL_MACHINE"},
        {RootUse::kRegeditImport, "hkcc", "refused: regedit does not take hkcc: write HKEY_CURRENT_CONFIG"},
        // regedit imports nothing under the Windows 9x root, though it exports it
        {RootUse::kRegeditImport, "HKEY_DYN_DATA", "refused: unknown root \"HKEY_DYN_DATA\" " + kImportList},
        {RootUse::kRegeditImport, "HKDD", "refused: unknown root \"HKDD\" " + kImportList},
        {RootUse::kRegeditImport, "", "refused: unknown root \"\" " + kImportList},
        {RootUse::kRegeditImport, "HKEY_LOCAL_MACHINE ",
         "refused: unknown root \"HKEY_LOCAL_MACHINE \" " + kImportList},
        // A file's root names what the file holds: control bytes escaped, a long one shown in part
        {RootUse::kRegeditImport, "\x1b[2JHKLM\n", "refused: unknown root \"\\x1b[2JHKLM\\n\" " + kImportList},
        {RootUse::kRegeditImport, kLongRoot,
         "refused: unknown root \"" + std::string(64, 'R') + "...\" (65 bytes) " + kImportList},
        {RootUse::kRegeditExport, "HKEY_LOCAL_MACHINE", "HKEY_LOCAL_MACHINE"},
        {RootUse::kRegeditExport, "hkey_dyn_data", "HKEY_DYN_DATA"},
        {RootUse::kRegeditExport, "HKU", "refused: regedit does not take HKU: write HKEY_USERS"},
        {RootUse::kRegeditExport, "HKDD", "refused: regedit does not take HKDD: write HKEY_DYN_DATA"},
        {RootUse::kRegeditExport, "HKEY_NOPE", "refused: unknown root \"HKEY_NOPE\" " + kExportList},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(c.expected, regeditLookup(std::string(c.name), c.use)) << "case " << i;
        // A .reg file's names reach the lookup as UTF-16.
        std::string name = c.name;
        EXPECT_EQ(c.expected, regeditLookup(std::wstring(name.begin(), name.end()), c.use)) << "case " << i;
    }
}

TEST(RegistryRoots, ScriptsTakeBothNamesOfTwoRoots)
{
    struct Case {
        const char* name;
        HKEY expected;  // 0: not taken
    };
    const Case cases[] = {
        {"HKLM", HKEY_LOCAL_MACHINE},
        {"hkey_local_machine", HKEY_LOCAL_MACHINE},
        {"hkcu", HKEY_CURRENT_USER},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKCR", 0},
        {"HKEY_USERS", 0},
        {"HKEY_DYN_DATA", 0},
        {"", 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        const RegistryRoot* root = rootByName(c.name, RootUse::kSessionScript);
        if (!root)
            root = rootByShortName(c.name, RootUse::kSessionScript);
        EXPECT_EQ(c.expected, root ? root->key : (HKEY)0) << "case " << i << " " << c.name;
    }
}

}  // namespace
