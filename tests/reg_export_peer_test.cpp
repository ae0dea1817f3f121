// The exporter beside Wine's regedit: for each registry of the table, `regedit /e` and
// exportRegistryFile must write the same bytes, and the export imported into an emptied registry
// must give that registry back. Run by run_in_scratch_prefix.sh in a scratch copy of a prefix.
#include "import_patch.h"
#include "reg_exporter.h"
#include "reg_importer.h"
#include "registry_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const wchar_t kBase[] = L"Software\\VorelExport";
const char kBaseName[] = "HKEY_LOCAL_MACHINE\\Software\\VorelExport";

struct Value {
    std::wstring name;  // empty: the default value
    DWORD type;
    std::string data;
};

struct Key {
    std::wstring path;  // under kBase; empty for kBase itself
    std::vector<Value> values;
};

// A string value's bytes as the registry holds it: UTF-16 with its terminating zero.
Value sz(const std::wstring& name, const std::wstring& text, DWORD type = REG_SZ)
{
    std::wstring terminated = text + L'\0';
    return {name, type, std::string((const char*)terminated.data(), terminated.size() * 2)};
}

Value dword(const std::wstring& name, DWORD v) { return {name, REG_DWORD, std::string((const char*)&v, 4)}; }

Value raw(const std::wstring& name, DWORD type, const std::string& bytes) { return {name, type, bytes}; }

// size bytes that differ from their neighbours, so a byte out of place shows.
std::string pattern(size_t size)
{
    std::string out;
    for (size_t i = 0; i < size; ++i)
        out += (char)(i * 37 + 11);
    return out;
}

std::string wbytes(const std::wstring& text) { return std::string((const char*)text.data(), text.size() * 2); }

void writeRegistry(const std::vector<Key>& keys)
{
    for (const Key& k : keys) {
        std::wstring path = kBase + (k.path.empty() ? L"" : L"\\" + k.path);
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, 0, 0, KEY_ALL_ACCESS, 0, &key, 0))
            << utf8FromWide(path);
        for (const Value& v : k.values)
            ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, v.name.empty() ? 0 : v.name.c_str(), 0, v.type,
                                                    (const BYTE*)v.data.data(), (DWORD)v.data.size()))
                << utf8FromWide(v.name);
        RegCloseKey(key);
    }
}

// The tree as text: each key's path, then its values as NAME=TYPE:HEX in enumeration order.
void dumpTree(HKEY key, const std::string& path, std::string& out)
{
    out += "[" + path + "]\n";
    for (DWORD i = 0;; ++i) {
        static wchar_t name[16384];
        static BYTE data[65536];
        DWORD nameLength = 16384, size = sizeof data, type;
        if (RegEnumValueW(key, i, name, &nameLength, 0, &type, data, &size) != ERROR_SUCCESS)
            break;
        out += "  " + utf8FromWide(std::wstring(name, nameLength)) + "=" + std::to_string(type) + ":";
        for (DWORD b = 0; b < size; ++b) {
            char hex[4];
            snprintf(hex, sizeof hex, "%02x", data[b]);
            out += hex;
        }
        out += "\n";
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(key, i, name, &length, 0, 0, 0, 0) != ERROR_SUCCESS)
            break;
        HKEY child;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) != ERROR_SUCCESS) {
            out += "(cannot open " + utf8FromWide(name) + ")\n";
            continue;
        }
        dumpTree(child, path + "\\" + utf8FromWide(name), out);
        RegCloseKey(child);
    }
}

std::string dumpRegistry()
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kBase, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "(no key)";
    std::string out;
    dumpTree(key, kBaseName, out);
    RegCloseKey(key);
    return out;
}

std::string readFile(const std::string& path)
{
    std::string bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return "(no file)";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    fclose(f);
    return bytes;
}

// A file of ours or regedit's as UTF-8 text with its line ends shown, for failure messages.
std::string shown(const std::string& bytes)
{
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0)
        return "(not UTF-16 with a byte-order mark) " + bytes.substr(0, 64);
    std::string text = utf8FromWide(std::wstring((const wchar_t*)(bytes.data() + 2), (bytes.size() - 2) / 2));
    std::string out;
    for (char c : text)
        out += c == '\r' ? std::string("\\r") : std::string(1, c);
    return out;
}

// Where two files first differ: the lines of each from a little before it.
std::string firstDifference(const std::string& theirs, const std::string& ours)
{
    std::string a = shown(theirs), b = shown(ours);
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    size_t from = at;
    for (int lines = 0; from > 0 && lines < 4; --from)
        lines += a[from - 1] == '\n';
    return "from character " + std::to_string(from) + "\nregedit:\n" + a.substr(from, 600) + "\nours:\n" +
           b.substr(from, 600);
}

// An argument in quotes as a program's command line parser reads it: backslashes before the closing
// quote doubled, so that it stays a quote.
std::string commandArg(const std::string& arg)
{
    size_t end = arg.find_last_not_of('\\') + 1;
    return "\"" + arg + std::string(arg.size() - end, '\\') + "\"";
}

// Wine's 32-bit regedit, which sees the registry as this 32-bit program does.
bool runRegedit(const std::string& args)
{
    char dir[MAX_PATH];
    if (!GetSystemWow64DirectoryA(dir, sizeof dir))
        return false;
    std::string command = std::string("\"") + dir + "\\regedit.exe\" " + args;
    // Its messages go nowhere: the test looks at the files it writes.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, 0, TRUE};
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = nul;
    PROCESS_INFORMATION pi;
    BOOL started = CreateProcessA(0, &command[0], 0, 0, TRUE, 0, 0, 0, &si, &pi);
    CloseHandle(nul);
    if (!started)
        return false;
    bool done = WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0;
    if (!done)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return done;
}

std::string tempFile(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + name;
}

class ExportPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kBase);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kBase);
        DeleteFileA(theirs.c_str());
        DeleteFileA(ours.c_str());
    }
    void TearDown() override { SetUp(); }
    const std::string theirs = tempFile("vorel-export-regedit.reg");
    const std::string ours = tempFile("vorel-export-ours.reg");
};

// Data of about size bytes for a value of the type: for a string type, whole characters ending in
// a zero, as the registry keeps them.
std::string data(DWORD type, size_t size)
{
    if (type != REG_EXPAND_SZ && type != REG_MULTI_SZ)
        return pattern(size);
    std::string bytes = pattern(size & ~(size_t)1);
    bytes[bytes.size() - 1] = bytes[bytes.size() - 2] = 0;
    return bytes;
}

// Value names of every length from 0 to 90 (and escaped or non-ASCII ones, whose written length
// differs from their count of characters) with hex data long enough to wrap.
std::vector<Value> wrapValues(DWORD type)
{
    std::vector<Value> values;
    for (int n = 0; n <= 90; ++n)
        values.push_back(raw(std::wstring(n, L'w'), type, data(type, 100 + n % 7)));
    values.push_back(raw(L"quote\"slash\\" + std::wstring(50, L'q'), type, data(type, 90)));
    values.push_back(raw(L"\u00e9\u4e2d\U0001F600" + std::wstring(60, L'u'), type, data(type, 90)));
    return values;
}

// One name, hex data of every size from 0 to 130 bytes: each line ends where regedit ends it.
std::vector<Value> sizeValues()
{
    std::vector<Value> values;
    for (int size = 0; size <= 130; ++size) {
        wchar_t name[16];
        swprintf(name, 16, L"s%03d", size);
        values.push_back(raw(name, REG_BINARY, pattern(size)));
    }
    return values;
}

std::vector<Value> eightyBindings()
{
    std::vector<Value> values;
    for (int i = 0; i < 80; ++i) {
        wchar_t name[32], command[32];
        swprintf(name, 32, i < 26 ? L"CTRL+%c" : i < 52 ? L"ALT+%c" : L"CTRL+ALT+%c", L'A' + i % 26);
        swprintf(command, 32, L"COMMAND%d ", i);
        values.push_back(sz(name, command));
    }
    return values;
}

struct Case {
    const char* what;
    std::vector<Key> keys;
    std::string key;  // what both are asked to export; empty for kBaseName
    bool readsBack;  // imported into an emptied registry, the export gives the registry back
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        {"bindings: strings with quotes, backslashes, non-ASCII text, empty strings, the default value",
         {{L"",
           {sz(L"CTRL+L", L"SNAP "), sz(L"F2", L"ORTHO "), sz(L"", L"default text"), sz(L"empty", L""),
            sz(L"quotes", L"say \"hi\" \"\""), sz(L"slashes", L"C:\\dir\\ \\\\ end\\"), sz(L"mixed", L"\\\"\\\"\"\\"),
            sz(L"text", L"\u00e9t\u00e9 \u20ac \u4e2d\u6587 \U0001F600 \u00ff"), sz(L"lines", L"a\nb\rc\r\nd\te"),
            sz(L"controls", L"\x01\x1f\x7f[]=;#@"), sz(L"name \"quoted\" \\ slashed", L"x"),
            sz(L"\u00e9\u20ac name", L"y"), sz(L"n\nr\rt\t", L"z"), sz(L"@", L"a value named @"),
            sz(L"=;[]", L"punctuation")}}},
         "",
         true},
        {"a key holding 80 bindings, with the loader and editor keys under it",
         {{L"", {sz(L"", L"top")}}, {L"Vorel2000", eightyBindings()}, {L"Vorel", eightyBindings()}},
         "",
         true},
        {"dword and hex(N) values: every type as regedit writes it",
         {{L"",
           {dword(L"zero", 0), dword(L"answer", 42), dword(L"max", 0xffffffff), dword(L"mixed", 0x89abcdef),
            raw(L"dword0", REG_DWORD, ""), sz(L"expand", L"%PATH%;%TEMP%\\x", REG_EXPAND_SZ),
            sz(L"expand0", L"", REG_EXPAND_SZ),
            raw(L"multi", REG_MULTI_SZ, wbytes(std::wstring(L"one\0two\0\u00e9\0\0", 11))),
            raw(L"multi0", REG_MULTI_SZ, ""), raw(L"binary", REG_BINARY, "\x01\x02\xfe\xff"),
            raw(L"binary0", REG_BINARY, ""), raw(L"none", REG_NONE, "\x41"), raw(L"none0", REG_NONE, ""),
            raw(L"bigendian", REG_DWORD_BIG_ENDIAN, "\x01\x02\x03\x04"), raw(L"qword", REG_QWORD, pattern(8)),
            raw(L"link", REG_LINK, wbytes(L"x")), raw(L"type10", 0x10, "\x01"), raw(L"typeAbc", 0xabc, "\x02"),
            raw(L"type7fffffff", 0x7fffffff, "\x03")}}},
         "",
         true},
        {"the largest value type", {{L"", {raw(L"typeffffffff", 0xffffffff, "\x04")}}}, "", true},
        {"hex lines wrapped where regedit wraps them, for names of every length",
         {{L"", wrapValues(REG_BINARY)},
          {L"expand", wrapValues(REG_EXPAND_SZ)},
          {L"multi", wrapValues(REG_MULTI_SZ)},
          {L"big", wrapValues(0x12345678)}},
         "",
         true},
        {"hex lines wrapped where regedit wraps them, for data of every size", {{L"", sizeValues()}}, "", true},
        {"an empty key", {{L"", {}}}, "", true},
        {"subkeys in regedit's order, nested, some empty, with names regedit writes as they are",
         {{L"", {sz(L"v", L"top")}},
          {L"b", {sz(L"v", L"b")}},
          {L"A", {}},
          {L"c\\deeper\\deepest", {sz(L"", L"deep"), dword(L"d", 7)}},
          {L"c\\Deep2", {}},
          {L"_under", {}},
          {L"10", {}},
          {L"9", {}},
          {L"\u00e9t\u00e9", {sz(L"\u00e9", L"\u00e9")}},
          {L"Z z", {}},
          {L"brackets ] [ and \"quotes\"", {sz(L"k", L"v")}},
          {L"dots.and;semi=eq@", {}}},
         "",
         true},
        {"the key as typed: the root in lower case",
         {{L"", {sz(L"a", L"1")}}, {L"Sub", {sz(L"b", L"2")}}},
         "hkey_local_machine\\software\\VOREL"
         "export",
         false},
        {"the key as typed: a backslash at its end",
         {{L"", {sz(L"a", L"1")}}, {L"Sub", {sz(L"b", L"2")}}},
         std::string(kBaseName) + "\\",
         true},
        {"names and data larger than the exporter's first buffers",
         {{L"",
           {raw(std::wstring(300, L'n'), REG_BINARY, pattern(70000)), sz(std::wstring(16383, L'm'), L"longest name"),
            sz(L"long text", std::wstring(5000, L't') + L"\"\\")}},
          {std::wstring(255, L'k'), {sz(L"", std::wstring(300, L'd'))}}},
         "",
         true},
        // Whole roots as Wine fills them, Perflib\009 (which lists no values) among HKEY_LOCAL_MACHINE's keys.
        {"a whole root", {}, "HKEY_LOCAL_MACHINE", false},
        {"a whole root", {}, "HKEY_CURRENT_USER", false},
        {"a whole root", {}, "HKEY_USERS", false},
        {"a whole root", {}, "HKEY_CURRENT_CONFIG", false},
        {"a whole root", {}, "HKEY_DYN_DATA", false},
        {"a subkey alone",
         {{L"", {sz(L"a", L"1")}}, {L"Sub\\Inner", {sz(L"b", L"2")}}},
         std::string(kBaseName) + "\\Sub",
         false},
    };
    return table;
}

TEST_F(ExportPeer, SameBytesAsRegeditAndReadsBack)
{
    for (size_t i = 0; i < cases().size(); ++i) {
        const Case& c = cases()[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + c.what);
        SetUp();
        writeRegistry(c.keys);
        std::string key = c.key.empty() ? kBaseName : c.key;
        ASSERT_TRUE(runRegedit("/e " + commandArg(theirs) + " " + commandArg(key)))
            << "case " << i << ": regedit did not run";
        std::string error;
        RegistryExport exported;
        EXPECT_TRUE(exportRegistryFile(ours.c_str(), key.c_str(), &exported, error)) << "case " << i << ": " << error;
        std::string regeditBytes = readFile(theirs), ourBytes = readFile(ours);
        EXPECT_TRUE(regeditBytes == ourBytes) << "case " << i << ": " << firstDifference(regeditBytes, ourBytes);

        if (!c.readsBack)
            continue;
        // Read back into an emptied registry, the export gives the same registry.
        const std::string before = dumpRegistry();
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kBase);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kBase);
        ASSERT_EQ("(no key)", dumpRegistry());
        RegistryImport result;
        EXPECT_TRUE(importRegistryFile(ours.c_str(), &result, error)) << "case " << i << ": " << error;
        EXPECT_EQ(before, dumpRegistry()) << "case " << i;
    }
}

// Where regedit's own form would lose bytes, or read some from outside the value, the export
// keeps every byte in hex(N), which both importers read back as they were; but regedit reads no
// string of an odd number of bytes back whole, whatever the form (it ends the text on the last
// whole character and adds a byte from outside the data), so there our importer alone keeps them.
TEST_F(ExportPeer, KeepsEveryByteWhereRegeditLosesSome)
{
    const struct {
        Value value;
        const char* line;
        bool regeditReadsBack;
    } cases[] = {
        {raw(L"nul inside", REG_SZ, wbytes(std::wstring(L"ab\0cd\0", 6))),
         "\"nul inside\"=hex(1):61,00,62,00,00,00,63,00,64,00,00,00", true},
        {raw(L"two nuls", REG_SZ, wbytes(std::wstring(L"ab\0\0", 4))), "\"two nuls\"=hex(1):61,00,62,00,00,00,00,00",
         true},
        {raw(L"no bytes", REG_SZ, ""), "\"no bytes\"=hex(1):", true},
        {raw(L"dword of 8", REG_DWORD, std::string("\x2a\0\0\0\x01\0\0\0", 8)),
         "\"dword of 8\"=hex(4):2a,00,00,00,01,00,00,00", true},
        {raw(L"dword of 3", REG_DWORD, std::string("\x2a\0\0", 3)), "\"dword of 3\"=hex(4):2a,00,00", true},
        {raw(L"dword of 1", REG_DWORD, "\x2a"), "\"dword of 1\"=hex(4):2a", true},
        {raw(L"odd1", REG_SZ, "A"), "\"odd1\"=hex(1):41", false},
        {raw(L"odd3", REG_SZ, std::string("A\0B", 3)), "\"odd3\"=hex(1):41,00,42", false},
        {raw(L"odd7", REG_SZ, std::string("A\0B\0\0\0\0", 7)), "\"odd7\"=hex(1):41,00,42,00,00,00,00", false},
        {raw(L"nul1", REG_SZ, std::string("\0", 1)), "\"nul1\"=hex(1):00", false},
        {raw(L"expand3", REG_EXPAND_SZ, std::string("A\0B", 3)), "\"expand3\"=hex(2):41,00,42", false},
        {raw(L"multi5", REG_MULTI_SZ, std::string("A\0\0\0\0", 5)), "\"multi5\"=hex(7):41,00,00,00,00", false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        SetUp();
        writeRegistry({{L"", {cases[i].value}}});
        const std::string before = dumpRegistry();
        std::string error;
        RegistryExport exported;
        ASSERT_TRUE(exportRegistryFile(ours.c_str(), kBaseName, &exported, error)) << "case " << i << ": " << error;
        std::wstring expected = L"Windows Registry Editor Version 5.00\r\n\r\n[" +
                                std::wstring(kBaseName, kBaseName + strlen(kBaseName)) + L"]\r\n" +
                                std::wstring(cases[i].line, cases[i].line + strlen(cases[i].line)) + L"\r\n\r\n";
        EXPECT_EQ(shown("\xFF\xFE" + wbytes(expected)), shown(readFile(ours))) << "case " << i;
        for (int importer = 0; importer < (cases[i].regeditReadsBack ? 2 : 1); ++importer) {
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, kBase);
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, kBase);
            RegistryImport result;
            if (importer == 0)
                EXPECT_TRUE(importRegistryFile(ours.c_str(), &result, error)) << "case " << i << ": " << error;
            else
                ASSERT_TRUE(runRegedit("/s " + commandArg(ours))) << "case " << i;
            EXPECT_EQ(before, dumpRegistry()) << "case " << i << (importer ? ", regedit's import" : ", ours");
        }
    }
}

// A key regedit cannot export gets no file from either, and from us one line saying why; a file
// already there is left as it was.
TEST_F(ExportPeer, RefusesWhatRegeditRefuses)
{
    const std::string base = kBaseName;
    const struct {
        std::string key;
        std::string message;
    } cases[] = {
        {base + "\\Missing", base + "\\Missing: no such key"},
        {"HKEY_LOCAL_MACHINE\\Software\\VorelExportMissing\\Deeper",
         "HKEY_LOCAL_MACHINE\\Software\\VorelExportMissing\\Deeper: no such key"},
        {"HKLM\\Software\\VorelExport",
         "HKLM\\Software\\VorelExport: regedit does not take HKLM: write HKEY_LOCAL_MACHINE"},
        {"hklm\\Software\\VorelExport",
         "hklm\\Software\\VorelExport: regedit does not take hklm: write HKEY_LOCAL_MACHINE"},
        {"HKLM", "HKLM: regedit does not take HKLM: write HKEY_LOCAL_MACHINE"},
        {"HKCU\\Software", "HKCU\\Software: regedit does not take HKCU: write HKEY_CURRENT_USER"},
        {"HKCR\\.reg", "HKCR\\.reg: regedit does not take HKCR: write HKEY_CLASSES_ROOT"},
        {"HKU\\.DEFAULT", "HKU\\.DEFAULT: regedit does not take HKU: write HKEY_USERS"},
        {"HKCC\\Software", "HKCC\\Software: regedit does not take HKCC: write HKEY_CURRENT_CONFIG"},
        {"HKEY_NOPE\\Software",
         "HKEY_NOPE\\Software: unknown root \"HKEY_NOPE\" (regedit takes HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, "
         "HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG and HKEY_DYN_DATA)"},
        {" " + base, " " + base +
                         ": unknown root \" HKEY_LOCAL_MACHINE\" (regedit takes HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, "
                         "HKEY_CLASSES_ROOT, HKEY_USERS, HKEY_CURRENT_CONFIG and HKEY_DYN_DATA)"},
        {"HKEY_LOCAL_MACHINE\\\\Software\\VorelExport",
         "HKEY_LOCAL_MACHINE\\\\Software\\VorelExport: cannot be opened (error 161: Path is invalid)"},
    };
    writeRegistry({{L"", {sz(L"a", L"1")}}});
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].key);
        for (const std::string& file : {theirs, ours}) {
            FILE* f = fopen(file.c_str(), "wb");
            ASSERT_TRUE(f);
            fputs("already there", f);
            fclose(f);
        }
        ASSERT_TRUE(runRegedit("/e " + commandArg(theirs) + " " + commandArg(cases[i].key))) << "case " << i;
        std::string error;
        RegistryExport exported;
        EXPECT_FALSE(exportRegistryFile(ours.c_str(), cases[i].key.c_str(), &exported, error)) << "case " << i;
        EXPECT_EQ(cases[i].message, error) << "case " << i;
        EXPECT_EQ("already there", readFile(theirs)) << "case " << i << ": regedit wrote";
        EXPECT_EQ("already there", readFile(ours)) << "case " << i << ": a refused export wrote";
    }

    // regedit exports the whole registry for an empty key; bindings are shared a key at a time.
    std::string error;
    RegistryExport exported;
    EXPECT_FALSE(exportRegistryFile(ours.c_str(), "", &exported, error));
    EXPECT_EQ("no key to export given: name one such as HKEY_LOCAL_MACHINE\\Software\\Quintan", error);

    // A file that cannot be written is named with the system's reason.
    const std::string folder = tempFile("vorel-no-such-folder");
    RemoveDirectoryA(folder.c_str());
    const std::string unwritable = folder + "\\bindings.reg";
    ASSERT_TRUE(runRegedit("/e " + commandArg(unwritable) + " " + commandArg(base)));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(unwritable.c_str())) << "regedit wrote";
    EXPECT_FALSE(exportRegistryFile(unwritable.c_str(), kBaseName, &exported, error));
    EXPECT_EQ(unwritable + ": cannot be written (error 3: ", error.substr(0, unwritable.size() + 30)) << error;
    EXPECT_EQ(')', error.back()) << error;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(unwritable.c_str()));
}

// A key deleted while it is being read ends the export with an error naming it, at once.
TEST_F(ExportPeer, KeyDeletedWhileExported)
{
    writeRegistry({{L"", {sz(L"a", L"1")}}, {L"Sub", {sz(L"b", L"2")}}, {L"Sub\\Inner", {sz(L"c", L"3")}}});
    for (const wchar_t* opened : {kBase, L"Software\\VorelExport\\Sub"}) {
        SCOPED_TRACE(utf8FromWide(opened));
        writeRegistry({{L"Sub\\Inner", {sz(L"c", L"3")}}});
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, opened, 0, KEY_READ, &key));
        ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeW(HKEY_LOCAL_MACHINE, kBase));
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kBase);
        std::string text, error;
        RegistryExport exported;
        EXPECT_FALSE(exportRegistryText(key, L"HKEY_LOCAL_MACHINE\\" + std::wstring(opened), text, &exported, error));
        EXPECT_EQ("HKEY_LOCAL_MACHINE\\" + utf8FromWide(opened) + ": the key was deleted while it was being exported",
                  error);
        RegCloseKey(key);
    }
}

// How the subkey named kGone is taken from under the exporter when it opens it: deleted just
// before the open, the open refused as for a missing key, deleted just after the open, or refused
// for another reason.
enum class Vanish { kDeletedBeforeOpen, kOpenFindsNothing, kDeletedAfterOpen, kOpenDenied };
const wchar_t kGone[] = L"Gone";
Vanish vanish;
decltype(&RegOpenKeyExW) realOpenKey;

LONG WINAPI openVanishing(HKEY parent, LPCWSTR name, DWORD options, REGSAM access, PHKEY opened)
{
    if (!name || wcscmp(name, kGone) != 0)
        return realOpenKey(parent, name, options, access, opened);
    if (vanish == Vanish::kOpenFindsNothing)
        return ERROR_FILE_NOT_FOUND;
    if (vanish == Vanish::kOpenDenied)
        return ERROR_ACCESS_DENIED;
    if (vanish == Vanish::kDeletedBeforeOpen)
        RegDeleteTreeW(parent, name), RegDeleteKeyW(parent, name);
    LONG code = realOpenKey(parent, name, options, access, opened);
    if (vanish == Vanish::kDeletedAfterOpen)
        RegDeleteTreeW(parent, name), RegDeleteKeyW(parent, name);
    return code;
}

// A subkey listed and then gone before the exporter reads it is left out, header and all, and the
// export goes on with the keys after it; a subkey the registry refuses for another reason ends the
// export with its name.
TEST_F(ExportPeer, SubkeyGoneBetweenListingAndOpening)
{
    const std::string rest = "[HKEY_LOCAL_MACHINE\\Software\\VorelExport\\Z]\r\n\"z\"=\"3\"\r\n\r\n";
    const std::string top = "Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\VorelExport]\r\n\"a\"=\"1\"\r\n\r\n";
    const struct {
        Vanish how;
        bool exported;
        const char* error;
    } cases[] = {
        {Vanish::kDeletedBeforeOpen, true, ""},
        {Vanish::kOpenFindsNothing, true, ""},
        {Vanish::kDeletedAfterOpen, true, ""},
        {Vanish::kOpenDenied, false, "HKEY_LOCAL_MACHINE\\Software\\VorelExport\\Gone: cannot be read (error 5: "},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        SetUp();
        writeRegistry({{L"", {sz(L"a", L"1")}},
                       {L"Gone", {sz(L"g", L"2")}},
                       {L"Gone\\Inner", {sz(L"i", L"4")}},
                       {L"Z", {sz(L"z", L"3")}}});
        vanish = cases[i].how;
        std::string error;
        RegistryExport exported;
        bool done;
        {
            realOpenKey =
                (decltype(&RegOpenKeyExW))(void*)GetProcAddress(GetModuleHandleA("advapi32.dll"), "RegOpenKeyExW");
            ImportPatch patch(GetModuleHandleW(0), "RegOpenKeyExW", (void*)openVanishing);
            ASSERT_TRUE(patch.applied());
            done = exportRegistryFile(ours.c_str(), kBaseName, &exported, error);
        }
        EXPECT_EQ(cases[i].exported, done) << "case " << i << ": " << error;
        EXPECT_EQ(cases[i].error, error.substr(0, strlen(cases[i].error))) << "case " << i << ": " << error;
        if (cases[i].exported)
            EXPECT_EQ(shown("\xFF\xFE" + wbytes(wideFromUtf8((top + rest).c_str()))), shown(readFile(ours)))
                << "case " << i;
        else
            EXPECT_EQ("(no file)", readFile(ours)) << "case " << i;
    }
}

// Another host changing the key while it is exported: a value with a long name (longer than the
// exporter's first buffer) that comes and goes before the others, shifting them, and a subkey
// deleted and made again. Every export is whole and shows one of the four states the key had.
TEST_F(ExportPeer, AKeyChangingWhileExported)
{
    const std::wstring longName(300, L'a');
    const Key sub = {L"k0", {}};
    std::set<std::string> states;
    for (int state = 0; state < 4; ++state) {
        SetUp();
        Key top = {L"", {sz(L"b1", L"1"), sz(L"b2", L"2"), sz(L"b3", L"3")}};
        if (state & 1)
            top.values.push_back(sz(longName, L"x"));
        std::vector<Key> keys = {top, {L"m", {sz(L"d", L"1")}}};
        if (state & 2)
            keys.push_back(sub);
        writeRegistry(keys);
        std::string text, error;
        RegistryExport exported;
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, kBase, 0, KEY_READ, &key));
        ASSERT_TRUE(exportRegistryText(key, L"K", text, &exported, error)) << error;
        RegCloseKey(key);
        states.insert(text);
    }
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, kBase, 0, KEY_ALL_ACCESS, &key));
    std::atomic<bool> stop(false);
    // Each change is followed by other registry calls, so that a key holds still long enough to
    // be read whole now and then, as between the changes of a person's host.
    std::thread churn([&] {
        const std::string x = sz(L"", L"x").data;
        HKEY made;
        for (int change = 0; !stop; ++change) {
            if (change % 4 == 0)
                RegSetValueExW(key, longName.c_str(), 0, REG_SZ, (const BYTE*)x.data(), (DWORD)x.size());
            else if (change % 4 == 1)
                RegDeleteValueW(key, longName.c_str());
            else if (change % 4 == 2)
                RegCreateKeyExW(key, L"k0", 0, 0, 0, KEY_ALL_ACCESS, 0, &made, 0), RegCloseKey(made);
            else
                RegDeleteKeyW(key, L"k0");
            for (int quiet = 0; quiet < 40 && !stop; ++quiet)
                RegQueryInfoKeyW(HKEY_LOCAL_MACHINE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        }
    });
    for (int i = 0; i < 200; ++i) {
        std::string text, error;
        RegistryExport exported;
        bool done = exportRegistryText(key, L"K", text, &exported, error);
        EXPECT_TRUE(done) << "export " << i << ": " << error;
        EXPECT_TRUE(!done || states.find(text) != states.end()) << "export " << i << ", a state the key never had:\n"
                                                                << shown(text);
        EXPECT_EQ(std::vector<std::string>(), exported.warnings) << "export " << i;
    }
    stop = true;
    churn.join();
    RegCloseKey(key);
}

}  // namespace
