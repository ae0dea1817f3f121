// The registration-file import behind File > Import bindings and --import: what a .reg file
// writes into a sandboxed HKEY_LOCAL_MACHINE, and that a wrong file writes (and deletes) nothing at
// all. reg_import_peer_test.cpp holds the importer against regedit itself.
#include "host_control.h"
#include "reg_importer.h"
#include "test_support.h"

#include <psapi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kBase[] = "Software\\VorelImportTest";

class ImportTest : public HostTest {};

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
        LONG code = RegEnumValueA(key, i, name, &nameLength, 0, &type, (BYTE*)data, &size);
        if (code != ERROR_SUCCESS) {
            if (code != ERROR_NO_MORE_ITEMS)
                out += "(error " + std::to_string(code) + ")";
            break;
        }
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
        const char* key;  // under kBase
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
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\K]\n\"X\"=\"1\"\n\"Y\"=\"2\"\n\"X\"=-\n", "K",
         "Y=2;"},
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
    EXPECT_EQ(
        "Imported b.reg: 2 keys, 2 string values, 1 value of another type, 1 deletion, 1 value under a deleted key "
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
    const std::string head =
        "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\Software\\VorelImportTest\\Kept]\n"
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

const std::string kKey = "[HKEY_LOCAL_MACHINE\\Software\\VorelImportTest]\n";

std::string repeated(const std::string& unit, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

// A wrong file gives every wrong line, and the warnings among them, in line order; past 100, one
// line more says how many were left out. A file that is imported gives its warnings the same way.
TEST_F(ImportTest, EveryWrongLineListed)
{
    struct Case {
        std::string text;
        bool imported;
        std::vector<std::string> lines;  // the error's lines, or the warnings of an imported file
    };
    std::vector<std::string> hundredErrors, hundredWarnings, mixed;
    for (int i = 0; i < 100; ++i) {
        hundredErrors.push_back("f.reg:" + std::to_string(i + 3) + ": expected [KEY], \"NAME\"=... or @=...");
        hundredWarnings.push_back("f.reg:" + std::to_string(i + 3) +
                                  ": warning: unknown escape \\t: the backslash is dropped, as regedit drops it");
        mixed.push_back(i % 2 ? "f.reg:" + std::to_string(i + 3) + ": expected [KEY], \"NAME\"=... or @=..."
                              : hundredWarnings[i]);
    }
    std::vector<std::string> moreErrors = hundredErrors, moreWarnings = hundredWarnings, moreMixed = mixed;
    moreErrors.push_back("f.reg: 50 more errors not listed");
    moreWarnings.push_back("f.reg: 1 more warning not listed");
    moreMixed.push_back("f.reg: 1 more error and 2 more warnings not listed");
    const Case cases[] = {
        // 0: three typos, three lines
        {"REGEDIT4\n" + kKey + "\"a\"=dword:x\n\"b\"=\"1\"\n\"c\"=\"2\" junk\nd=\"3\"\n",
         false,
         {"f.reg:3: dword: takes 1 to 8 hex digits", "f.reg:5: text after the closing quote",
          "f.reg:6: expected [KEY], \"NAME\"=... or @=..."}},
        // 1-2: exactly 100 wrong lines, and 150
        {"REGEDIT4\n" + kKey + repeated("junk\n", 100), false, hundredErrors},
        {"REGEDIT4\n" + kKey + repeated("junk\n", 150), false, moreErrors},
        // 3: warnings and errors counted together
        {"REGEDIT4\n" + kKey + repeated("\"w\"=\"\\t\"\njunk\n", 51) + "\"w\"=\"\\t\"\n", false, moreMixed},
        // 4-5: an imported file's warnings: 100, and 101
        {"REGEDIT4\n" + kKey + repeated("\"w\"=\"\\t\"\n", 100), true, hundredWarnings},
        {"REGEDIT4\n" + kKey + repeated("\"w\"=\"\\t\"\n", 101), true, moreWarnings},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kBase);
        RegistryImport result;
        std::string error;
        EXPECT_EQ(cases[i].imported, importRegistryText("f.reg", cases[i].text, &result, error)) << "case " << i;
        std::string expected;
        for (const std::string& line : cases[i].lines)
            expected += (expected.empty() ? "" : "\n") + line;
        std::string got = error;
        if (cases[i].imported) {
            got.clear();
            for (const std::string& line : result.warnings)
                got += (got.empty() ? "" : "\n") + line;
        }
        EXPECT_EQ(expected, got) << "case " << i;
        EXPECT_EQ(cases[i].imported ? "w=t;" : "(no key)", listKey(kBase)) << "case " << i;
    }
}

// A stream served on a named pipe: head, then unit again and again up to size bytes in all (for
// ever when size is 0), then the pipe closed. The writer stops when the reader goes.
class PipeStream {
public:
    PipeStream(const std::string& head, const std::string& unit, unsigned long long size)
        : head_(head), unit_(unit), size_(size)
    {
        static int count = 0;
        name_ =
            "\\\\.\\pipe\\vorel-import-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
        pipe_ = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 1 << 20, 0, 0, 0);
        if (pipe_ != INVALID_HANDLE_VALUE)
            thread_ = CreateThread(0, 0, serve, this, 0, 0);
    }
    ~PipeStream()
    {
        if (thread_) {
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread_, 60000)) << "the pipe's writer did not end";
            CloseHandle(thread_);
        }
    }
    bool ready() const { return thread_ != 0; }
    const std::string& name() const { return name_; }

private:
    static DWORD WINAPI serve(void* arg)
    {
        PipeStream* self = (PipeStream*)arg;
        if (ConnectNamedPipe(self->pipe_, 0) || GetLastError() == ERROR_PIPE_CONNECTED)
            self->write();
        CloseHandle(self->pipe_);
        return 0;
    }
    void write()
    {
        std::string chunk = head_;
        unsigned long long sent = 0;
        for (;;) {
            while (!unit_.empty() && chunk.size() < (1 << 20))
                chunk += unit_;
            size_t n = size_ ? (size_t)std::min<unsigned long long>(chunk.size(), size_ - sent) : chunk.size();
            DWORD written;
            if (!n || !WriteFile(pipe_, chunk.data(), (DWORD)n, &written, 0))
                break;  // all sent, or the reader has gone
            sent += written;
            chunk.erase(0, written);
        }
        FlushFileBuffers(pipe_);
    }

    std::string head_, unit_;
    unsigned long long size_;
    std::string name_;
    HANDLE pipe_, thread_ = 0;
};

// The limits of what is read, on streams no file in the tree holds: a .reg file of at most 64 MB,
// a line no longer than a registry value needs; each refusal one line naming the limit and where.
TEST_F(ImportTest, LimitsOfWhatIsRead)
{
    const unsigned long long mb64 = 64ull << 20;
    const std::string head = "REGEDIT4\n" + kKey + "\"a\"=\"1\"\n";  // 3 lines
    std::string head16 = "\xFF\xFE";
    for (char c : std::string("Windows Registry Editor Version 5.00\n"))
        head16 += std::string(1, c) + '\0';
    const std::string longLine = std::string(3178558, ';');
    const char* const kTooBig = ": the file goes on past 67108864 bytes (64 MB), the most a .reg file may hold";
    const char* const kTooLong =
        ": a line of more than 3178558 characters, longer than any a registry value needs (a "
        "name of 16383 characters and 1 MB of data in hex)";
    struct Case {
        std::string head, unit;
        unsigned long long size;  // 0: for ever
        const char* error;  // after NAME:LINE; null: imported
        int line;
    };
    const Case cases[] = {
        // 0-1: 64 MB, imported; a byte more, refused at the line that goes past it
        {head, std::string(63, ';') + "\n", mb64, 0, 0},
        {head, std::string(63, ';') + "\n", mb64 + 1, kTooBig, 4 + (int)((mb64 - head.size()) / 64)},
        // 2: CR LF lines for ever; the byte past the limit is the LF of a CR LF, in the line that pair ends
        {head + ";\n", ";\r\n", 0, kTooBig, 5 + (int)((mb64 - head.size() - 2) / 3)},
        // 3: the same in UTF-16 (characters of two bytes)
        {head16, std::string(";\0\r\0\n\0", 6), 0, kTooBig, 2 + (int)((mb64 - head16.size()) / 6)},
        // 4-6: the longest line, one character more, and a line that never ends
        {head + longLine + "\n", "", head.size() + longLine.size() + 1, 0, 0},
        {head + longLine + ";\n", "", head.size() + longLine.size() + 2, kTooLong, 4},
        {head + "\"b\"=\"", "x", 0, kTooLong, 4},
        // 7: a NUL ends the reading at once, as it ends regedit's
        {head, std::string(1, '\0'), 0, ": a NUL character (regedit stops reading there)", 4},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kBase);
        const Case& c = cases[i];
        PipeStream stream(c.head, c.unit, c.size);
        ASSERT_TRUE(stream.ready()) << "case " << i;
        RegistryImport result;
        std::string error;
        bool imported = importRegistryFile(stream.name().c_str(), &result, error);
        if (!c.error) {
            EXPECT_TRUE(imported) << "case " << i << ": " << error;
            EXPECT_EQ("a=1;", listKey(kBase)) << "case " << i;
        } else {
            EXPECT_FALSE(imported) << "case " << i;
            EXPECT_EQ(stream.name() + ":" + std::to_string(c.line) + c.error, error) << "case " << i;
            EXPECT_EQ("(no key)", listKey(kBase)) << "case " << i;
        }
    }
    // The device that never ends, as a path
    RegistryImport result;
    std::string error;
    EXPECT_FALSE(importRegistryFile("Z:\\dev\\zero", &result, error));
    EXPECT_EQ("Z:\\dev\\zero:1: a NUL character (regedit stops reading there)", error);
}

// Reading a 64 MB file of short lines takes little more memory than the file: none of it is
// kept line by line.
TEST_F(ImportTest, MemoryOfA64MBFile)
{
    PROCESS_MEMORY_COUNTERS before = {}, after = {};
    ASSERT_TRUE(K32GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before));
    PipeStream stream("REGEDIT4\n" + kKey + "\"a\"=\"1\"\n", std::string(15, ';') + "\n", 64ull << 20);
    ASSERT_TRUE(stream.ready());
    RegistryImport result;
    std::string error;
    ASSERT_TRUE(importRegistryFile(stream.name().c_str(), &result, error)) << error;
    ASSERT_TRUE(K32GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after));
    size_t taken = after.PeakWorkingSetSize - before.WorkingSetSize;
    EXPECT_LT(taken, (size_t)2 * (64 << 20)) << "the import's peak took " << (taken >> 20) << " MB for a 64 MB file";
}

// A file that cannot be read says why, in the system's words.
TEST_F(ImportTest, UnreadableFiles)
{
    char dir[MAX_PATH];
    ASSERT_TRUE(GetTempPathA(sizeof dir, dir));
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {std::string(dir) + "no-such-file.reg", "error 2: File not found"},
        {std::string(dir) + "no-such-folder\\x.reg", "error 3: Path not found"},
        {std::string(dir), "error 5: Access denied"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        RegistryImport result;
        std::string error;
        EXPECT_FALSE(importRegistryFile(cases[i].path.c_str(), &result, error)) << "case " << i;
        EXPECT_EQ(cases[i].path + ": cannot be read (" + cases[i].reason + ")", error) << "case " << i;
    }
}

TEST_F(ImportTest, TheSampleBindingsFile)
{
    const std::string dir = hostProgramFolder();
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
