// The registration-file import behind File > Import bindings and --import: what a .reg file
// writes into a sandboxed HKEY_LOCAL_MACHINE, and that a wrong file writes (and deletes) nothing at
// all. reg_import_peer_test.cpp holds the importer against regedit itself.
#include "gui_import.h"
#include "host_control.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

const char kBase[] = "Software\\VorelImportTest";

class ImportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(hostBeginRegistrySandbox()); }
    static void TearDownTestSuite() { hostEndRegistrySandbox(); }
    void SetUp() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kBase); }
};

// Every value of a key in enumeration order (the registry's: by name) as NAME=DATA (NAME empty for the default value),
// strings with their stored size checked, other types as NAME=TYPE:HEX; "(no key)" when the key is missing.
std::string listKey(const std::string& path)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "(no key)";
    std::string out;
    for (DWORD i = 0;; ++i) {
        char name[256], data[256];
        DWORD nameLength = sizeof name, size = sizeof data, type;
        if (RegEnumValueA(key, i, name, &nameLength, 0, &type, (BYTE*)data, &size) != ERROR_SUCCESS)
            break;
        std::string value(data, size);
        if (type != REG_SZ) {
            value = std::to_string(type) + ":";
            for (DWORD j = 0; j < size; ++j) {
                char hex[4];
                snprintf(hex, sizeof hex, "%02x", (unsigned char)data[j]);
                value += hex;
            }
        } else if (value.empty() || value.back() != '\0') {
            value = "(not a terminated string)";
        } else {
            value.pop_back();
        }
        out += std::string(name, nameLength) + "=" + value + ";";
    }
    RegCloseKey(key);
    return out;
}

std::string path(const char* sub) { return std::string(kBase) + (*sub ? "\\" : "") + sub; }

TEST_F(ImportTest, WritesKeysAndStringValues)
{
    struct Case {
        const char* text;
        const char* key;       // under kBase
        const char* expected;  // listKey of it
    };
    const Case cases[] = {
        // 0: keys and values as examples/bindings.reg has them; a key without values is created
        {"REGEDIT4\n\n; a comment\n[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\Loader]\n"
         "\"CTRL+L\"=\"SNAP \"\n\"F2\"=\"ORTHO \"\n[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\Editor]\n",
         "Loader", "CTRL+L=SNAP ;F2=ORTHO ;"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\Editor]\n", "Editor", ""},
        // 2: escapes, the default value, blanks around =, CRLF line ends
        {"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest]\r\n"
         "\"A\\\\B\" = \"say \\\"hi\\\"\"\r\n@=\"default\"\r\n\"NL\"=\"line\\n\"\r\n",
         "", "=default;A\\B=say \"hi\";NL=line\n;"},
        // 3: other types, with hex data that goes on over continued lines; string types given as hex
        // (read back through the ANSI functions)
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest]\n\"D\"=dword:0000002a\n"
         "\"H\"=hex:41,42,\\\n  43,44\n\"E\"=hex(2):41,00\n\"S\"=\"kept\"\n\"Z\"=hex(1):53,4e,41,50,20,00\n",
         "", "D=4:2a000000;E=2:4100;H=3:41424344;S=kept;Z=SNAP ;"},
        // 4: "NAME"=- deletes a value, [-KEY] a key with everything under it
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\K]\n\"X\"=\"1\"\n\"Y\"=\"2\"\n\"X\"=-\n",
         "K", "Y=2;"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\K\\Deep]\n\"X\"=\"1\"\n"
         "[-HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\K]\n",
         "K", "(no key)"},
        // 6: the root's name in any case, as regedit takes it
        {"REGEDIT4\n[hkey_local_machine\\Software\\VorelImportTest]\n\"a\"=\"b\"\n", "", "a=b;"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kBase);
        RegistryImport result;
        std::string error;
        EXPECT_TRUE(importRegistryText("t.reg", cases[i].text, &result, error)) << "case " << i << ": " << error;
        EXPECT_EQ(cases[i].expected, listKey(path(cases[i].key))) << "case " << i;
    }
}

TEST_F(ImportTest, CountsWhatItDid)
{
    RegistryImport result;
    std::string error;
    ASSERT_TRUE(importRegistryText("b.reg",
                                   "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\A]\n\"1\"=\"x\"\n"
                                   "\"2\"=dword:00000001\n\"1\"=-\n[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\B]\n"
                                   "\"3\"=\"y\"\n[-HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\C]\n\"4\"=\"z\"\n",
                                   &result, error))
        << error;
    EXPECT_EQ(2, result.keys);
    EXPECT_EQ(2, result.values);
    EXPECT_EQ(1, result.others);
    EXPECT_EQ(1, result.deleted);
    EXPECT_EQ(1, result.ignored);
    EXPECT_EQ("Imported b.reg: 2 keys, 2 string values, 1 value of another type, 1 deletion, 1 value under a deleted key "
              "ignored.",
              describeImport("b.reg", result));
    RegistryImport one;
    one.keys = 1;
    one.values = 1;
    EXPECT_EQ("Imported b.reg: 1 key, 1 string value.", describeImport("b.reg", one));
}

// A refused file writes nothing, not even the keys and values before the wrong line, and deletes
// nothing either. (reg_import_peer_test.cpp has every kind of wrong line.)
TEST_F(ImportTest, AWrongFileWritesNothing)
{
    const std::string head = "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\Kept]\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\Before]\n\"A\"=\"1\"\n";
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {head + "[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\" + std::string(300, 'k') + "]\n",
         "f.reg:5: a key name of 300 characters (the registry takes at most 255)"},
        {head + "\"" + std::string(20000, 'v') + "\"=\"x\"\n",
         "f.reg:5: a value name of 20000 characters (the registry takes at most 16383)"},
        {head + "[HKEY_CURRENT_USER\\Software\\VorelImportTest]\n\"B\"=\"open\n", "f.reg:6: unterminated quoted text"},
        {"\xEF\xBB\xBF" + head,
         "f.reg:1: a UTF-8 byte-order mark, which regedit does not read: save the file as UTF-16 (\"Unicode\") or as "
         "UTF-8 without the mark"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kBase);
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, path("Kept").c_str(), "K", REG_SZ, "1", 2);
        RegistryImport result;
        std::string error;
        EXPECT_FALSE(importRegistryText("f.reg", cases[i].text, &result, error)) << "case " << i;
        EXPECT_EQ(cases[i].error, error) << "case " << i;
        EXPECT_EQ("(no key)", listKey(path("Before"))) << "case " << i;
        EXPECT_EQ("K=1;", listKey(path("Kept"))) << "case " << i;
    }
}

TEST_F(ImportTest, TheSampleBindingsFile)
{
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(0, exe, sizeof exe);
    std::string dir(exe, n);
    dir = dir.substr(0, dir.find_last_of("\\/") + 1);
    RegistryImport result;
    std::string error;
    ASSERT_TRUE(importRegistryFile((dir + "bindings.reg").c_str(), &result, error)) << error;
    EXPECT_EQ("ALT+P=PICK ;ALT+S=SELECT ;CTRL+ALT+U=UNHOOK ;CTRL+L=SNAP ;F2=ORTHO ;F3=HOOKDEF ;",
              listKey("Software\\Quintan\\Vorel2000"));
    EXPECT_EQ("", listKey("Software\\Quintan\\Vorel"));
    EXPECT_FALSE(importRegistryFile((dir + "no-such-file.reg").c_str(), &result, error));
    EXPECT_EQ(dir + "no-such-file.reg: cannot be read (error 2: File not found)", error);
}

}  // namespace
