// The registration-file import behind File > Import bindings and --import: what a REGEDIT4 file
// writes into a sandboxed HKEY_LOCAL_MACHINE, and that a wrong file writes nothing at all.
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
// strings with their stored size checked; "(no key)" when the key is missing.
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
        if (type != REG_SZ || value.empty() || value.back() != '\0')
            value = "(not a terminated string)";
        else
            value.pop_back();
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
        // 2: escapes, the default value, blanks around =, CRLF line ends and a byte-order mark
        {"\xEF\xBB\xBFREGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest]\r\n"
         "\"A\\\\B\" = \"say \\\"hi\\\"\"\r\n@=\"default\"\r\n\"NL\"=\"line\\n\"\r\n",
         "", "=default;A\\B=say \"hi\";NL=line\n;"},
        // 3: other types are skipped, with hex data that goes on over continued lines
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest]\n\"D\"=dword:0000002a\n"
         "\"H\"=hex:41,42,\\\n  43,44\n\"E\"=hex(2):41,00\n\"S\"=\"kept\"\n",
         "", "S=kept;"},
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
        EXPECT_TRUE(importRegistryText(cases[i].text, &result, error)) << "case " << i << ": " << error;
        EXPECT_EQ(cases[i].expected, listKey(path(cases[i].key))) << "case " << i;
    }
}

TEST_F(ImportTest, CountsWhatItDid)
{
    RegistryImport result;
    std::string error;
    ASSERT_TRUE(importRegistryText("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\A]\n\"1\"=\"x\"\n"
                                   "\"2\"=dword:00000001\n\"1\"=-\n[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\B]\n"
                                   "\"3\"=\"y\"\n",
                                   &result, error))
        << error;
    EXPECT_EQ(2, result.keys);
    EXPECT_EQ(2, result.values);
    EXPECT_EQ(1, result.deleted);
    EXPECT_EQ(1, result.skipped);
    EXPECT_EQ("Imported b.reg: 2 keys, 2 string values, 1 deletion, 1 value of another type skipped.",
              describeImport("b.reg", result));
    RegistryImport one;
    one.keys = 1;
    one.values = 1;
    EXPECT_EQ("Imported b.reg: 1 key, 1 string value.", describeImport("b.reg", one));
}

// A file with a wrong line writes nothing, not even the keys and values before that line.
TEST_F(ImportTest, AWrongFileWritesNothing)
{
    const std::string good = "[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\Before]\n\"A\"=\"1\"\n";
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest]\n", "line 1: not a REGEDIT4 file"},
        {"\n\nWindows Registry Editor Version 5.00\n" + good, "line 3: not a REGEDIT4 file"},
        {"", "line 1: not a REGEDIT4 file"},
        {"REGEDIT4\n\"A\"=\"1\"\n" + good, "line 2: a value before the first [KEY]"},
        {"REGEDIT4\n" + good + "[HKEY_CURRENT_USER\\Software\\X]\n",
         "line 4: only keys under HKEY_LOCAL_MACHINE are imported, not HKEY_CURRENT_USER"},
        {"REGEDIT4\n" + good + "[HKEY_LOCAL_MACHINE]\n", "line 4: no key named under HKEY_LOCAL_MACHINE"},
        {"REGEDIT4\n" + good + "[HKEY_LOCAL_MACHINE\\Software\\X\n", "line 4: a key line ends with ]"},
        {"REGEDIT4\n" + good + "\"B\"=\"open\n", "line 4: unterminated quoted text"},
        {"REGEDIT4\n" + good + "\"B\"=\"a\\tb\"\n", "line 4: unknown escape \\t"},
        {"REGEDIT4\n" + good + "\"B\"=\"a\" junk\n", "line 4: text after the closing quote"},
        {"REGEDIT4\n" + good + "\"B\" \"a\"\n", "line 4: expected = after the value name"},
        {"REGEDIT4\n" + good + "\"B\"=plain\n", "line 4: expected \"DATA\", - or a typed value"},
        {"REGEDIT4\n" + good + "B=\"a\"\n", "line 4: expected [KEY], \"NAME\"=... or @=..."},
        {"REGEDIT4\n" + good + "[-HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\Gone]\n\"C\"=\"1\"\n",
         "line 5: a value under a deleted key"},
        // the line number of a continued line is the line it starts on
        {"REGEDIT4\n" + good + "\"H\"=hex:41,\\\n42\n\"B\"=x\n", "line 6: expected \"DATA\", - or a typed value"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        RegistryImport result;
        std::string error;
        EXPECT_FALSE(importRegistryText(cases[i].text, &result, error)) << "case " << i;
        EXPECT_EQ(cases[i].error, error) << "case " << i;
        EXPECT_EQ("(no key)", listKey(path(""))) << "case " << i;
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
    EXPECT_EQ("cannot be read", error);
}

}  // namespace
