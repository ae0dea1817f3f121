// The importer beside Wine's regedit: each .reg text of the table, imported by `regedit /s` and by
// importRegistryFile into this (scratch) prefix, must leave the same keys and values; a text the
// importer refuses must leave nothing at all. Run by run_in_scratch_prefix.sh in a copy of a prefix.
#include "reg_importer.h"
#include "registry_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Where the cases write: a key of ours under every root regedit takes, and values of the roots
// themselves whose names begin with VorelPeer.
struct Place {
    HKEY root;
    const char* rootName;
    const wchar_t* key;
};
const Place kPlaces[] = {
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", L"Software\\VorelPeer"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", L"Software\\VorelPeer"},
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", L"VorelPeer"},
    {HKEY_USERS, "HKEY_USERS", L".DEFAULT\\Software\\VorelPeer"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", L"Software\\VorelPeer"},
};

std::string printable(const wchar_t* text, size_t length)
{
    std::string out;
    if (length > 64) {
        unsigned sum = 0;
        for (size_t i = 0; i < length; ++i)
            sum = sum * 31 + text[i];
        return printable(text, 16) + "...(" + std::to_string(length) + " chars, sum " + std::to_string(sum) + ")";
    }
    for (size_t i = 0; i < length; ++i) {
        char buf[16];
        if (text[i] >= 0x20 && text[i] < 0x7f)
            out += (char)text[i];
        else
            snprintf(buf, sizeof buf, "\\u%04x", (unsigned)text[i]), out += buf;
    }
    return out;
}

std::string hexBytes(const BYTE* data, DWORD size)
{
    std::string out;
    char buf[4];
    for (DWORD i = 0; i < size; ++i)
        snprintf(buf, sizeof buf, "%02x", data[i]), out += (i ? "," : "") + std::string(buf);
    return out;
}

// Values of a key in enumeration order, as NAME=TYPE:BYTES lines; only names starting with
// prefix when one is given.
std::string listValues(HKEY key, const wchar_t* prefix)
{
    std::string out;
    static wchar_t name[16384];
    static BYTE data[65536];
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = 16384, size = sizeof data, type;
        LONG code = RegEnumValueW(key, i, name, &nameLength, 0, &type, data, &size);
        if (code != ERROR_SUCCESS) {
            if (code != ERROR_NO_MORE_ITEMS)
                out += "  (values not listed: error " + std::to_string(code) + ")\n";
            break;
        }
        if (prefix && wcsncmp(name, prefix, wcslen(prefix)) != 0)
            continue;
        out += "  " + printable(name, nameLength) + "=" + std::to_string(type) + ":" + hexBytes(data, size) + "\n";
    }
    return out;
}

void dumpTree(HKEY parent, const std::wstring& path, const std::string& shown, std::string& out)
{
    HKEY key;
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    out += "[" + shown + "]\n" + listValues(key, 0);
    for (DWORD i = 0;; ++i) {
        wchar_t name[1024];
        DWORD length = 1024;
        LONG code = RegEnumKeyExW(key, i, name, &length, 0, 0, 0, 0);
        if (code != ERROR_SUCCESS) {
            if (code != ERROR_NO_MORE_ITEMS)
                out += "(keys not listed: error " + std::to_string(code) + ")\n";
            break;
        }
        dumpTree(key, name, shown + "\\" + printable(name, length), out);
    }
    RegCloseKey(key);
}

std::string dumpRegistry()
{
    std::string out;
    for (const Place& p : kPlaces) {
        std::string rootValues = listValues(p.root, L"VorelPeer");
        if (!rootValues.empty())
            out += std::string("[") + p.rootName + "]\n" + rootValues;
        dumpTree(p.root, p.key, std::string(p.rootName) + "\\" + printable(p.key, wcslen(p.key)), out);
    }
    return out;
}

void clearRegistry()
{
    for (const Place& p : kPlaces) {
        RegDeleteTreeW(p.root, p.key);
        for (DWORD i = 0;;) {
            wchar_t name[256];
            DWORD length = 256;
            if (RegEnumValueW(p.root, i, name, &length, 0, 0, 0, 0) != ERROR_SUCCESS)
                break;
            // a value that will not go is passed over (and shows in the next listing)
            if (wcsncmp(name, L"VorelPeer", 9) != 0 || RegDeleteValueW(p.root, name) != ERROR_SUCCESS)
                ++i;
        }
    }
}

struct Pipe {
    HANDLE read;
    std::string text;
};

DWORD WINAPI readPipe(void* arg)
{
    Pipe* pipe = (Pipe*)arg;
    char buf[4096];
    DWORD n;
    while (ReadFile(pipe->read, buf, sizeof buf, &n, 0) && n)
        pipe->text.append(buf, n);
    return 0;
}

// Wine's 32-bit regedit, which sees the registry as this 32-bit program does; output gets what it
// prints (its warnings).
bool runRegedit(const std::string& file, std::string& output)
{
    char dir[MAX_PATH];
    if (!GetSystemWow64DirectoryA(dir, sizeof dir))
        return false;
    std::string command = std::string("\"") + dir + "\\regedit.exe\" /s \"" + file + "\"";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, 0, TRUE};
    Pipe pipe;
    HANDLE write;
    if (!CreatePipe(&pipe.read, &write, &inherit, 0))
        return false;
    SetHandleInformation(pipe.read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = si.hStdError = write;
    PROCESS_INFORMATION pi;
    BOOL started = CreateProcessA(0, &command[0], 0, 0, TRUE, 0, 0, 0, &si, &pi);
    CloseHandle(write);
    if (!started) {
        CloseHandle(pipe.read);
        return false;
    }
    // The pipe is read as regedit writes, so it never waits on a full pipe; it ends when regedit does.
    HANDLE reader = CreateThread(0, 0, readPipe, &pipe, 0, 0);
    bool done = WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0;
    if (!done)
        TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(reader, 60000);
    CloseHandle(reader);
    CloseHandle(pipe.read);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    output = pipe.text;
    return done;
}

// An escape's character as a warning shows it: control characters as \xNN.
std::string shownEscape(wchar_t c)
{
    char buf[8];
    if (c < 0x20 || c == 0x7f) {
        snprintf(buf, sizeof buf, "\\x%02x", (unsigned)c);
        return buf;
    }
    return utf8FromWide(std::wstring(1, c));
}

// The escapes regedit warned of ("regedit: Unrecognized escape sequence [\t]", in the console's
// code page), one "\t" a line; any other line it printed as it is.
std::string regeditWarnings(const std::string& output)
{
    std::wstring text = wideFromOem(output);
    const std::wstring head = L"regedit: Unrecognized escape sequence [\\";
    std::string out;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        start = end == std::wstring::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        if (line.size() == head.size() + 2 && line.compare(0, head.size(), head) == 0 && line.back() == L']')
            out += "\\" + shownEscape(line[head.size()]) + "\n";
        else if (!line.empty())
            out += "other: " + shownEscape(0) + std::string(line.begin(), line.end()) + "\n";
    }
    return out;
}

// The same from the importer's warnings ("FILE:LINE: warning: unknown escape \t: ...").
std::string importerWarnings(const std::vector<std::string>& warnings)
{
    const std::string head = "warning: unknown escape \\", tail = ": the backslash is dropped, as regedit drops it";
    std::string out;
    for (const std::string& w : warnings) {
        size_t at = w.find(head);
        if (at != std::string::npos && w.size() > tail.size() &&
            w.compare(w.size() - tail.size(), tail.size(), tail) == 0)
            out += "\\" + w.substr(at + head.size(), w.size() - tail.size() - at - head.size()) + "\n";
        else
            out += "other: " + w + "\n";
    }
    return out;
}

// $LM, $CU, $CR, $U and $CC stand for our key under each root.
std::string expand(const std::string& text)
{
    static const char* const names[][2] = {
        {"$LM", "HKEY_LOCAL_MACHINE\\Software\\VorelPeer"},
        {"$CU", "HKEY_CURRENT_USER\\Software\\VorelPeer"},
        {"$CR", "HKEY_CLASSES_ROOT\\VorelPeer"},
        {"$CC", "HKEY_CURRENT_CONFIG\\Software\\VorelPeer"},
        {"$U", "HKEY_USERS\\.DEFAULT\\Software\\VorelPeer"},
    };
    std::string out = text;
    for (const auto& n : names)
        for (size_t at; (at = out.find(n[0])) != std::string::npos;)
            out.replace(at, strlen(n[0]), n[1]);
    return out;
}

// The text (UTF-8 in this source) as a Windows regedit export writes it: UTF-16LE with a mark.
std::string utf16(const std::string& raw)
{
    std::wstring wide = wideFromUtf8(expand(raw));
    return "\xFF\xFE" + std::string((const char*)wide.data(), wide.size() * 2);
}

std::string crlf(std::string text)
{
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
        text.insert(at, "\r");
    return text;
}

const std::string R4 = "REGEDIT4\n";
const std::string R5 = "Windows Registry Editor Version 5.00\n";

std::string longKeyText()
{
    return R4 + "[$LM\\Short]\n\"a\"=\"1\"\n[$LM\\" + std::string(300, 'k') + "]\n\"b\"=\"2\"\n";
}

// A key as many levels deep as the root's two of $LM and the given number more.
std::string deepKeyText(int levels)
{
    std::string path = "$LM";
    for (int i = 0; i < levels; ++i)
        path += "\\d";
    return R4 + "[$LM\\Shallow]\n\"a\"=\"1\"\n[" + path + "]\n";
}

struct Case {
    std::string text;  // the file's bytes, after expand()
    const char* refusal;  // null: imported as regedit imports it; else ":LINE: message" after the path, a line each
};

const Case kCases[] = {
    // 0-7: both headers, both encodings, line ends of every kind, no final line end
    {R4 + "[$LM\\Bindings]\n\"CTRL+L\"=\"SNAP \"\n@=\"default\"\n\"e\"=\"\"\n[$LM\\Empty]\n", 0},
    {utf16(crlf(R5 + "[$LM\\Uni\u00e9]\n\"\u00e9\u20ac\"=\"\u00fc\u4e2d\"\n\"CTRL+L\"=\"SNAP \"\n")), 0},
    {utf16(R5 + "[$LM\\Lf]\n\"a\"=\"b\"\n"), 0},
    {utf16(crlf(R4 + "[$CU\\Old]\n\"a\"=\"\u00e9\"\n")), 0},
    {R5 + "[$LM\\Utf8]\n\"\xc3\xa9\"=\"\xe2\x82\xac\"\n", 0},  // UTF-8 bytes, read as ANSI as regedit reads them
    {R4 + "[$LM\\Ansi\xe9]\n\"\xe9\"=\"\x80\xfc\"\n", 0},
    {"REGEDIT4\r[$LM\\Cr]\r\"a\"=\"b\"\r\"c\"=\"d\"", 0},
    {crlf(R5) + "[$LM\\NoEnd]\r\n\"a\"=dword:00000001", 0},
    // 8-10: blanks, comments, every root
    {"  REGEDIT4\n\n; comment\n# comment too\n  [$LM\\Blanks]\n\t\"a\" = \"b\"  ; c\n  ; c\n\"c\"\t=\t\"d\"\n", 0},
    {R4 + "[$LM\\lm]\n\"a\"=\"1\"\n[$CU\\cu]\n\"a\"=\"2\"\n[$CR\\cr]\n\"a\"=\"3\"\n[$U\\u]\n\"a\"=\"4\"\n"
          "[$CC\\cc]\n\"a\"=\"5\"\n[hkey_local_machine\\Software\\VorelPeer\\lower]\n\"a\"=\"6\"\n",
     0},
    {R4 + "[HKEY_LOCAL_MACHINE]\n\"VorelPeerRoot\"=\"1\"\n[HKEY_CURRENT_USER]\n\"VorelPeerRoot\"=dword:2\n", 0},
    // 11-13: key paths: trailing and doubled backslashes, ] in a name, text after ]
    {R4 + "[$LM\\Trail\\]\n\"a\"=\"1\"\n[$LM\\\\Double\\\\x]\n\"b\"=\"2\"\n[$LM\\a]b]\n\"c\"=\"3\"\n", 0},
    {R4 + "[$LM\\Junk] text\n\"a\"=\"1\"\n[$LM\\Comment] ; c\n\"b\"=\"2\"\n[$LM\\Spaces]  \t\n\"c\"=\"3\"\n", 0},
    {R4 + "[$LM\\ a b ]\n\"a\"=\"1\"\n[$LM\\sl/ash]\n", 0},
    // 14-16: deletions: a key with its subtree, values under it ignored (hex lines too), a missing key
    {R4 + "[$LM\\K\\Deep]\n\"x\"=\"1\"\n[$LM\\Keep]\n\"y\"=\"2\"\n[-$LM\\K] junk\n\"z\"=\"3\"\n\"h\"=hex:01,\\\n  02\n"
          "@=\"4\"\n[-$LM\\Missing]\n[$LM\\Keep]\n\"w\"=\"5\"\n",
     0},
    {R4 + "[$LM\\V]\n\"a\"=\"1\"\n\"b\"=\"2\"\n\"c\"=\"3\"\n@=\"4\"\n\"a\"=-\n\"b\" = - ; c\n@=-\n\"none\"=-\n", 0},
    {R4 + "[$LM\\Again]\n\"a\"=\"1\"\n[-$LM\\Again]\n[$LM\\Again]\n\"b\"=\"2\"\n\"b\"=\"3\"\n", 0},
    // 17-18: quoted text: escapes regedit knows and ones it drops the backslash of, ; inside quotes
    {R4 + "[$LM\\Esc]\n\"a\"=\"x\\\\y\\\"z\\n\\r\"\n\"b\"=\"t\\tq\\q\"\n\"n\\\"\\\\\\n\"=\"v\"\n\"end\"=\"e\\\\\"\n"
          "\"semi;colon\"=\"in;side\" ; out\n\"c\"=\"d\";e\n",
     0},
    {R4 + "[$LM\\Sp]\n\"\"=\"empty name is the default\"\n\" \"=\" \"\n", 0},
    // 19-20: dword:
    {R4 + "[$LM\\D]\n\"a\"=dword:2a\n\"b\"=dword:0000002A\n\"c\"=dword:ffffffff\n\"d\"=dword:  2a\n"
          "\"e\"=dword:\t2a\n\"f\"=dword:2a;c\n\"g\"=dword:0\n\"h\"=dword:2a \t\n",
     0},
    {utf16(crlf(R5 + "[$LM\\D16]\n\"a\"=dword:12345678\n")), 0},
    // 21-24: hex: and hex(N):
    {R4 + "[$LM\\H]\n\"a\"=hex:\n\"b\"=hex: 01,02\n\"c\"=hex:01, 02\n\"d\"=hex:01,02,\n\"e\"=hex:1,2\n"
          "\"f\"=hex:AB,cd\n\"g\"=hex:01,02 ; c\n\"h\"=hex:\t01,\t02\t\n",
     0},
    {R4 + "[$LM\\T]\n\"0\"=hex(0):01\n\"4\"=hex(4):2a,00,00,00\n\"4s\"=hex(4):01\n\"5\"=hex(5):01,02,03,04\n"
          "\"b\"=hex(b):01,00,00,00,00,00,00,00\n\"B\"=hex(B):01\n\"3\"=hex(03):01\n\"big\"=hex(ffff):01\n"
          "\"bigger\"=hex(10000):01\n\"top\"=hex(fffffffe):01\n\"max\"=hex(ffffffff):01\n\"7f\"=hex(7fffffff):"
          "01\n\"none\"=hex():01\n"
          "\"blank\"=hex( 1):41,00\n\"zeros\"=hex(0000000001):41,00\n\"sp\"=hex(1): 41,00\n\"6\"=hex(6):41\n",
     0},
    {R4 +
         "[$LM\\C]\n\"a\"=hex:01,02,\\\n  03,04,\\\n  05\n\"b\"=hex:01,\\ ; c\n  02\n\"c\"=hex:01,\\\n; between\n  02\n"
         "\"d\"=hex:01,\\   \n\t02\n\"e\"=hex(7):41,00,\\\n  00,00\n\"f\"=hex: \\\n  01\n",
     0},
    {R4 + "[$LM\\Eof]\n\"a\"=\"1\"\n\"h\"=hex:01,02,\\", 0},
    // 25-28: hex data continued past the file's last line break, and over blank lines (spaces on one)
    {R4 + "[$LM\\EofLf]\n\"a\"=\"1\"\n\"h\"=hex:41,42,\\\n", 0},
    {crlf(R4 + "[$LM\\EofCrlf]\n\"h\"=hex:41,42,\\\n"), 0},
    {R4 + "[$LM\\Blank]\n\"h\"=hex:41,\\\n\n  42,\\\n  \n\n43\n\"a\"=\"1\"\n", 0},
    {R4 + "[$LM\\BlankEnd]\n\"h\"=hex:41,\\\n\n\n", 0},
    // 29-30: string types given as hex: ANSI bytes in an ANSI file, UTF-16 bytes in a Unicode one
    {R5 + "[$LM\\S8]\n\"a\"=hex(1):41,00,42,00,00,00\n\"b\"=hex(2):41,42\n\"c\"=hex(7):41,00,42,00,00\n"
          "\"d\"=hex(1):e9,80,00\n\"e\"=hex(1):41\n\"f\"=hex(7):41,00,42\n\"g\"=hex(1):\n\"h\"=hex(1):00\n"
          "\"i\"=hex(2):25,50,41,54,48,25,00\n",
     0},
    {utf16(crlf(R5 + "[$LM\\S16]\n\"a\"=hex(1):41,00,42,00,00,00\n\"b\"=hex(1):41,00,42,00\n\"c\"=hex(7):41,00,00,00,"
                     "42,00,00,00,00,00\n\"d\"=hex(7):41,00\n\"e\"=hex(2):25,00,50,00\n\"g\"=hex(1):\n")),
     0},
    // 31: nothing but the header
    {R4, 0},
    // 32-34: exactly at the registry's limits: a key name of 255 characters, a key 512 levels deep, a
    // value name of 16383 characters
    {R4 + "[$LM\\" + std::string(255, 'k') + "]\n\"a\"=\"1\"\n", 0},
    {deepKeyText(510) + "\"a\"=\"1\"\n", 0},
    {R4 + "[$LM\\N]\n\"" + std::string(16383, 'v') + "\"=\"2\"\n", 0},
    // 35-37: hex data continued over CR LF lines (as a Windows export wraps it) and CR lines
    {crlf(R4 + "[$LM\\CrlfHex]\n\"h\"=hex:01,02,\\\n  03,04,\\\n  05\n\"m\"=hex(7):41,00,\\\n  00,00\n\"a\"=\"1\"\n"),
     0},
    {utf16(crlf(R5 +
                "[$LM\\CrlfHex16]\n\"h\"=hex:01,02,\\\n  03,04,\\\n  ; c\n  05\n\"s\"=hex(1):41,00,\\\n  42,00,00,00\n"
                "\"a\"=\"1\"\n")),
     0},
    {"REGEDIT4\r[$LM\\CrHex]\r\"h\"=hex:01,\\\r  02\r\"a\"=\"1\"\r", 0},
    // 38-39: escapes regedit does not know: it warns, drops the backslash and imports (names, data,
    // and values under a deleted key, which it ignores)
    {R4 + "[$LM\\Warn]\n\"t\\tab\"=\"x\\ty\\q\"\n\"c\"=\"\\a\\\xe9\\ \\\t.\"\n[-$LM\\Gone]\n\"d\\e\"=\"\\f\"\n"
          "@=\"\\g\"\n[$LM\\Warn]\n\"h\"=\"\\\\ \\\" \\n\"\n",
     0},
    {utf16(crlf(R5 + "[$LM\\Warn16]\n\"\u00e9\\\u00e9\"=\"\\\u00fc\u4e2d\\t\"\n")), 0},

    // Refused, with nothing written: files regedit refuses as a whole...
    {"[$LM\\NoHeader]\n\"a\"=\"1\"\n",
     ":1: not a registry file: the first line must be REGEDIT4 or Windows Registry Editor Version 5.00"},
    {"\nREGEDIT4\n[$LM\\X]\n",
     ":1: not a registry file: the first line must be REGEDIT4 or Windows Registry Editor Version 5.00"},
    {"regedit4\n[$LM\\X]\n",
     ":1: not a registry file: the first line must be REGEDIT4 or Windows Registry Editor Version 5.00"},
    {"REGEDIT4 \n[$LM\\X]\n",
     ":1: not a registry file: the first line must be REGEDIT4 or Windows Registry Editor Version 5.00"},
    {"Windows Registry Editor Version 5.01\n[$LM\\X]\n",
     ":1: not a registry file: the first line must be REGEDIT4 or Windows Registry Editor Version 5.00"},
    {"", ":1: not a registry file: the first line must be REGEDIT4 or Windows Registry Editor Version 5.00"},
    {"\xEF\xBB\xBF" + R5 + "[$LM\\Bom]\n\"a\"=\"1\"\n",
     ":1: a UTF-8 byte-order mark, which regedit does not read: save the file as UTF-16 (\"Unicode\") or as UTF-8 "
     "without the mark"},
    {utf16(R5 + "[$LM\\X]\n").substr(2),
     ":1: a NUL character (regedit stops reading there)"},  // UTF-16 without its mark
    // ...lines regedit skips, losing what they say...
    {R4 + "[$LM\\Good]\n\"a\"=\"1\"\n[HKLM\\Software\\VorelPeer\\Short]\n\"b\"=\"2\"\n",
     ":4: regedit does not take HKLM: write HKEY_LOCAL_MACHINE"},
    {R4 + "[$LM\\Good]\n[HKEY_NOPE\\X]\n",
     ":3: unknown root \"HKEY_NOPE\" (regedit takes HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, "
     "HKEY_USERS and HKEY_CURRENT_CONFIG)"},
    {R4 + "[$LM\\Good]\n[ -$LM\\Good]\n",
     ":3: unknown root \" -HKEY_LOCAL_MACHINE\" (regedit takes HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, "
     "HKEY_CLASSES_ROOT, HKEY_USERS and HKEY_CURRENT_CONFIG)"},
    {R4 + "[$LM\\Good]\n[$LM\\Open\n\"a\"=\"1\"\n", ":3: a key line ends with ]"},
    {R4 + "\"a\"=\"1\"\n[$LM\\Good]\n", ":2: a value before the first [KEY]"},
    {R4 + "[$LM\\Good]\n\"a\"=\"1\"\n[-HKEY_CURRENT_CONFIG]\n", ":4: a whole root cannot be deleted"},
    {R4 + "[$LM\\Good]\n\"a\"=\"b\" junk\n", ":3: text after the closing quote"},
    {R4 + "[$LM\\Good]\n\"a\"=dword:1 junk\n", ":3: dword: takes 1 to 8 hex digits"},
    {R4 + "[$LM\\Good]\n\"a\"=hex:01,02 junk\n", ":3: expected , between hex bytes"},
    {R4 + "[$LM\\Good]\n\"a\"=\"1\"\n\"a\"=- junk\n", ":4: text after =-"},
    {R4 + "[$LM\\Good]\n\"a\"=\"open\n", ":3: unterminated quoted text"},
    {R4 + "[$LM\\Good]\n\"a\" \"b\"\n", ":3: expected = after the value name"},
    {R4 + "[$LM\\Good]\n\"a\"=plain\n", ":3: expected \"DATA\", -, dword:, hex: or hex(N): after ="},
    {R4 + "[$LM\\Good]\n\"a\"=\n", ":3: expected \"DATA\", -, dword:, hex: or hex(N): after ="},
    {R4 + "[$LM\\Good]\n\"a\"=str(2):\"x\"\n", ":3: expected \"DATA\", -, dword:, hex: or hex(N): after ="},
    {R4 + "[$LM\\Good]\n\"a\"=DWORD:1\n", ":3: expected \"DATA\", -, dword:, hex: or hex(N): after ="},
    {R4 + "[$LM\\Good]\n\"a\"=HEX:01\n", ":3: expected \"DATA\", -, dword:, hex: or hex(N): after ="},
    {R4 + "[$LM\\Good]\nplain=\"1\"\n", ":3: expected [KEY], \"NAME\"=... or @=..."},
    {R4 + "[$LM\\Good]\n@\n", ":3: expected = after the value name"},
    {R4 + "[$LM\\Good]\n\"a\"=dword:100000000\n", ":3: dword: takes 1 to 8 hex digits"},
    {R4 + "[$LM\\Good]\n\"a\"=dword:0x2a\n", ":3: dword: takes 1 to 8 hex digits"},
    {R4 + "[$LM\\Good]\n\"a\"=dword:-1\n", ":3: dword: takes 1 to 8 hex digits"},
    {R4 + "[$LM\\Good]\n\"a\"=dword:\n", ":3: dword: takes 1 to 8 hex digits"},
    {R4 + "[$LM\\Good]\n\"a\"=hex:01 ,02\n", ":3: expected , between hex bytes"},
    {R4 + "[$LM\\Good]\n\"a\"=hex:123\n", ":3: a hex byte has at most two digits"},
    {R4 + "[$LM\\Good]\n\"a\"=hex:01,,02\n", ":3: expected a hex byte such as 0a"},
    {R4 + "[$LM\\Good]\n\"a\"=hex:,01\n", ":3: expected a hex byte such as 0a"},
    {R4 + "[$LM\\Good]\n\"a\"=hex (1):41\n", ":3: expected \"DATA\", -, dword:, hex: or hex(N): after ="},
    {R4 + "[$LM\\Good]\n\"a\"=hex(100000000):01\n", ":3: a value type above hex(ffffffff)"},
    {R4 + "[$LM\\Good]\n\"a\"=hex(1 ):41\n", ":3: expected hex(N): with N in hex digits"},
    {R4 + "[$LM\\Good]\n\"a\"=hex(x):41\n", ":3: expected hex(N): with N in hex digits"},
    {R4 + "[$LM\\Good]\n\"a\"=hex:01,\\\n\n\"b\"=\"1\"\n",
     ":5: expected the hex data to go on after the \\ of the line before"},
    {R4 + "[$LM\\Good]\n\"a\"=hex:01,\\\n\"b\"=\"1\"\n",
     ":4: expected the hex data to go on after the \\ of the line before"},
    {R4 + "[$LM\\Good]\n\"a\"=hex:01,\\\n  \\\n  02\n",
     ":4: expected the hex data to go on after the \\ of the line before"},
    {R4 + "[$LM\\Good]\n\"a\"=hex:01\\\n,02\n", ":3: expected , between hex bytes"},
    {R4 + "[$LM\\Good]\n\"a\"=\"z\\0z\"\n", ":3: \\0 in a quoted text (regedit does not import that value)"},
    {R4 + "[$LM\\Good]\n\"a\"=\"1\"\n\"b\"=\"x" + std::string(1, '\0') + "y\"\n",
     ":4: a NUL character (regedit stops reading there)"},
    {R4 + "[$LM\\Good]\n\"b\"=hex:01,\\ junk\n  02\n", ":3: text after the \\ that continues the hex data"},
    // ...counted in lines as they are, CR LF one line end...
    {crlf(R4 + "[$LM\\Good]\n\"h\"=hex:01,\\\n  02,\\\n  03\n\"a\"=dword:x\n"), ":6: dword: takes 1 to 8 hex digits"},
    {utf16(crlf(R5 + "[$LM\\Good]\n\"h\"=hex:01,\\\n  02\n\"a\"=dword:x\n")), ":5: dword: takes 1 to 8 hex digits"},
    {utf16(R5 + "[$LM\\Good]\n\"a\"=\"1\"\n") + "\x41", ":4: the UTF-16 text ends in half a character"},
    // ...every wrong line of a file in line order, warnings among them; the continued lines of a wrong
    // hex value go with it, and the values under a wrong key line are still checked...
    {R4 + "[$LM\\Typos]\n\"a\"=dword:1g\n\"b\"=\"ok\"\n\"c\"=hex:01,zz,\\\n  02,\\\n  ; c\n  03\n"
          "[HKLM\\Software\\VorelPeer]\n\"d\"=\"x\\q\"\n\"e\"=str:\"x\"\n\"f\"=hex(1 ):41,\\\n  "
          "42\n[$LM\\Typos]\n\"g\"=-x\n",
     ":3: dword: takes 1 to 8 hex digits\n:5: expected a hex byte such as 0a\n"
     ":9: regedit does not take HKLM: write HKEY_LOCAL_MACHINE\n"
     ":10: warning: unknown escape \\q: the backslash is dropped, as regedit drops it\n"
     ":11: expected \"DATA\", -, dword:, hex: or hex(N): after =\n:12: expected hex(N): with N in hex digits\n"
     ":15: text after =-"},
    {R4 + "\"a\"=\"1\"\n\"b\"=\"2\"\n[-$LM\\Good]\n\"c\"=hex:zz\n[$LM\\Good]\n\"d\"=\"\\0\"\n\"e\"=\"1\"",
     ":2: a value before the first [KEY]\n:3: a value before the first [KEY]\n"
     ":7: \\0 in a quoted text (regedit does not import that value)"},
    {R4 + "[$LM\\Good]\n\"a\"=hex:zz\n\"b\"=\"x" + std::string(1, '\0') + "\"\n\"c\"=hex:zz\n",
     ":3: expected a hex byte such as 0a\n:4: a NUL character (regedit stops reading there)"},
    // ...and what breaks a registry limit (Wine's regedit writes the keys before it)
    {longKeyText(), ":4: a key name of 300 characters (the registry takes at most 255)"},
    {R4 + "[$LM\\Good]\n\"a\"=\"1\"\n\"" + std::string(20000, 'v') + "\"=\"2\"\n",
     ":4: a value name of 20000 characters (the registry takes at most 16383)"},
    {deepKeyText(511), ":4: a key more than 512 levels deep (the registry's limit)"},
};

TEST(RegeditPeer, SameRegistryAsRegedit)
{
    char dir[MAX_PATH];
    ASSERT_TRUE(GetTempPathA(sizeof dir, dir));
    const std::string file = std::string(dir) + "vorel-peer.reg";
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        std::string text = expand(c.text);
        FILE* f = fopen(file.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        clearRegistry();
        const std::string nothing = dumpRegistry();
        std::string theirs, regeditOutput;
        if (!c.refusal) {
            ASSERT_TRUE(runRegedit(file, regeditOutput)) << "case " << i << ": regedit did not run";
            theirs = dumpRegistry();
            if (text != R4) {
                EXPECT_NE(nothing, theirs) << "case " << i << ": regedit wrote nothing";
            }
            clearRegistry();
        }
        RegistryImport result;
        std::string error;
        bool imported = importRegistryFile(file.c_str(), &result, error);
        std::string ours = dumpRegistry();
        if (!c.refusal) {
            EXPECT_TRUE(imported) << "case " << i << ": " << error;
            EXPECT_EQ(theirs, ours) << "case " << i;
            EXPECT_EQ(regeditWarnings(regeditOutput), importerWarnings(result.warnings)) << "case " << i;
        } else {
            EXPECT_FALSE(imported) << "case " << i;
            std::string expected;
            for (const char* line = c.refusal; *line;) {
                const char* end = strchr(line, '\n');
                expected += file + std::string(line, end ? end - line : strlen(line)) + (end ? "\n" : "");
                line = end ? end + 1 : line + strlen(line);
            }
            EXPECT_EQ(expected, error) << "case " << i;
            EXPECT_EQ(nothing, ours) << "case " << i << ": a refused file wrote";
        }
    }
    clearRegistry();
    DeleteFileA(file.c_str());
}

}  // namespace
