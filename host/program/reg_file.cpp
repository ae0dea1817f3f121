// Reads a registration (.reg) file the way regedit does, into a plan checked whole before any write.
#include "reg_file.h"

#include "registry_limits.h"

namespace {

const wchar_t kHeader4[] = L"REGEDIT4";
const wchar_t kHeader5[] = L"Windows Registry Editor Version 5.00";

struct Root {
    const wchar_t* name;
    const wchar_t* shortName;  // regedit does not take it, but people write it
    HKEY key;
};

const Root kRoots[] = {
    {L"HKEY_LOCAL_MACHINE", L"HKLM", HKEY_LOCAL_MACHINE}, {L"HKEY_CURRENT_USER", L"HKCU", HKEY_CURRENT_USER},
    {L"HKEY_CLASSES_ROOT", L"HKCR", HKEY_CLASSES_ROOT},   {L"HKEY_USERS", L"HKU", HKEY_USERS},
    {L"HKEY_CURRENT_CONFIG", L"HKCC", HKEY_CURRENT_CONFIG},
};

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), 0, 0, 0, 0);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), &out[0], n, 0, 0);
    return out;
}

std::wstring fromAnsi(const char* bytes, size_t size)
{
    if (!size)
        return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, bytes, (int)size, 0, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes, (int)size, &out[0], n);
    return out;
}

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

int hexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

void skipBlanks(const std::wstring& s, size_t* at)
{
    while (*at < s.size() && isBlank(s[*at]))
        ++*at;
}

// Nothing but blanks and perhaps a ; comment from here to the end of the line.
bool restIsEnd(const std::wstring& s, size_t at)
{
    skipBlanks(s, &at);
    return at == s.size() || s[at] == L';';
}

bool startsWith(const std::wstring& s, size_t at, const wchar_t* prefix)
{
    return s.compare(at, wcslen(prefix), prefix) == 0;
}

class Reader {
public:
    Reader(const std::vector<std::wstring>& lines, bool unicode, RegPlan& plan)
        : lines_(lines), unicode_(unicode), plan_(plan)
    {
    }

    bool read(int* errorLine, std::string& message);

private:
    bool fail(size_t index, const std::string& message)
    {
        errorLine_ = (int)index + 1;
        message_ = message;
        return false;
    }
    bool readKeyLine(size_t index, size_t at);
    bool readValueLine(size_t* index, size_t at);
    bool readQuoted(size_t index, size_t* at, std::wstring* out);
    bool readHexType(size_t index, size_t* at, DWORD* type);
    bool readHexBytes(size_t* index, size_t at, std::string* bytes);
    std::string stringData(const std::string& bytes) const;

    const std::vector<std::wstring>& lines_;
    bool unicode_;
    RegPlan& plan_;
    bool inKey_ = false, keyDeleted_ = false;
    HKEY root_ = 0;
    std::wstring key_;
    int errorLine_ = 0;
    std::string message_;
};

bool Reader::read(int* errorLine, std::string& message)
{
    size_t at = 0;
    const std::wstring& first = lines_[0];
    skipBlanks(first, &at);
    if (first.compare(at, std::wstring::npos, kHeader4) != 0 && first.compare(at, std::wstring::npos, kHeader5) != 0) {
        fail(0, "not a registry file: the first line must be REGEDIT4 or Windows Registry Editor Version 5.00");
    } else {
        for (size_t i = 1; i < lines_.size() && !errorLine_; ++i) {
            const std::wstring& line = lines_[i];
            at = 0;
            skipBlanks(line, &at);
            if (at == line.size() || line[at] == L';' || line[at] == L'#')
                continue;
            if (line[at] == L'[') {
                readKeyLine(i, at);
            } else if (inKey_ && keyDeleted_) {
                // regedit ignores what a deleted key's section says
                if (line[at] == L'"' || line[at] == L'@')
                    ++plan_.ignored;
            } else if (line[at] != L'"' && line[at] != L'@') {
                fail(i, "expected [KEY], \"NAME\"=... or @=...");
            } else if (!inKey_) {
                fail(i, "a value before the first [KEY]");
            } else {
                readValueLine(&i, at);
            }
        }
    }
    *errorLine = errorLine_;
    message = message_;
    return errorLine_ == 0;
}

bool Reader::readKeyLine(size_t index, size_t at)
{
    const std::wstring& line = lines_[index];
    // The last ] closes the path (a key name may hold one); regedit ignores what follows it.
    size_t close = line.rfind(L']');
    if (close == std::wstring::npos || close < at)
        return fail(index, "a key line ends with ]");
    std::wstring path = line.substr(at + 1, close - at - 1);
    bool deleted = !path.empty() && path[0] == L'-';
    if (deleted)
        path.erase(0, 1);
    size_t slash = path.find(L'\\');
    std::wstring rootName = path.substr(0, slash);
    const Root* root = 0;
    for (const Root& r : kRoots) {
        if (_wcsicmp(r.name, rootName.c_str()) == 0)
            root = &r;
        else if (_wcsicmp(r.shortName, rootName.c_str()) == 0)
            return fail(index, "regedit does not take " + utf8(rootName) + ": write " + utf8(r.name));
    }
    if (!root)
        return fail(index, "unknown root \"" + utf8(rootName) +
                               "\" (regedit takes HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, "
                               "HKEY_USERS and HKEY_CURRENT_CONFIG)");
    std::wstring key;
    size_t depth = 0;
    for (size_t start = slash; start != std::wstring::npos && start < path.size();) {
        size_t end = path.find(L'\\', start + 1);
        std::wstring name = path.substr(start + 1, end == std::wstring::npos ? std::wstring::npos : end - start - 1);
        start = end;
        if (name.empty())
            continue;  // "A\\B" and "A\B\" name the key A\B, for the registry as for regedit
        std::string limit;
        if (!keyNameFits(name.size(), limit) || !keyDepthFits(++depth, limit))
            return fail(index, limit);
        key += (key.empty() ? L"" : L"\\") + name;
    }
    if (deleted && key.empty())
        return fail(index, "a whole root cannot be deleted");
    inKey_ = true;
    keyDeleted_ = deleted;
    root_ = root->key;
    key_ = key;
    plan_.changes.push_back({deleted ? RegChange::kDeleteKey : RegChange::kCreateKey, (int)index + 1, root_, key, L"",
                             0, ""});
    return true;
}

bool Reader::readQuoted(size_t index, size_t* at, std::wstring* out)
{
    const std::wstring& line = lines_[index];
    out->clear();
    for (size_t i = *at + 1; i < line.size(); ++i) {
        wchar_t c = line[i];
        if (c == L'"') {
            *at = i + 1;
            return true;
        }
        if (c != L'\\') {
            *out += c;
            continue;
        }
        if (++i == line.size())
            break;
        // regedit knows \\ \" \n \r; before any other character it drops the backslash.
        switch (line[i]) {
        case L'n': *out += L'\n'; break;
        case L'r': *out += L'\r'; break;
        case L'0': return fail(index, "\\0 in a quoted text (regedit does not import that value)");
        default: *out += line[i]; break;
        }
    }
    return fail(index, "unterminated quoted text");
}

bool Reader::readHexType(size_t index, size_t* at, DWORD* type)
{
    const std::wstring& line = lines_[index];
    *type = REG_BINARY;
    if (line.compare(*at, 4, L"hex:") == 0) {
        *at += 4;
        return true;
    }
    // hex(N): N in hex, as regedit reads it; hex() is type 0
    size_t i = *at + 4;
    skipBlanks(line, &i);
    unsigned long long n = 0;
    for (; i < line.size() && hexDigit(line[i]) >= 0; ++i) {
        n = n * 16 + hexDigit(line[i]);
        if (n >= 0xffffffffULL)
            return fail(index, "a value type above hex(fffffffe)");
    }
    if (line.compare(i, 2, L"):") != 0)
        return fail(index, "expected hex(N): with N in hex digits");
    *type = (DWORD)n;
    *at = i + 2;
    return true;
}

bool Reader::readHexBytes(size_t* index, size_t at, std::string* bytes)
{
    for (;;) {
        const std::wstring& line = lines_[*index];
        skipBlanks(line, &at);
        if (at == line.size() || line[at] == L';')
            return true;
        if (line[at] == L'\\') {
            if (!restIsEnd(line, at + 1))
                return fail(*index, "text after the \\ that continues the hex data");
            // Comment lines may sit between the parts; the end of the file ends the data.
            size_t next = *index + 1;
            for (; next < lines_.size(); ++next) {
                size_t first = 0;
                skipBlanks(lines_[next], &first);
                if (first == lines_[next].size() || lines_[next][first] != L';')
                    break;
            }
            if (next == lines_.size()) {
                *index = next - 1;
                return true;
            }
            *index = next;
            at = 0;
            skipBlanks(lines_[next], &at);
            if (at == lines_[next].size() || hexDigit(lines_[next][at]) < 0)
                return fail(next, "expected the hex data to go on after the \\ of the line before");
            continue;
        }
        int high = hexDigit(line[at]);
        if (high < 0)
            return fail(*index, "expected a hex byte such as 0a");
        int value = high;
        ++at;
        if (at < line.size() && hexDigit(line[at]) >= 0)
            value = value * 16 + hexDigit(line[at++]);
        if (at < line.size() && hexDigit(line[at]) >= 0)
            return fail(*index, "a hex byte has at most two digits");
        bytes->push_back((char)value);
        if (at < line.size() && line[at] == L',') {
            ++at;
            continue;
        }
        if (!restIsEnd(line, at))
            return fail(*index, "expected , between hex bytes");
        return true;
    }
}

// String types given as hex bytes: UTF-16 in a Unicode file, ANSI otherwise (converted as
// regedit converts them); regedit adds a terminating zero where the bytes end without one.
std::string Reader::stringData(const std::string& bytes) const
{
    if (bytes.empty())
        return bytes;
    std::wstring text = unicode_ ? std::wstring((const wchar_t*)bytes.data(), bytes.size() / 2)
                                 : fromAnsi(bytes.data(), bytes.size());
    if (unicode_ ? text.back() != L'\0' : bytes.back() != '\0')
        text += L'\0';
    return std::string((const char*)text.data(), text.size() * sizeof(wchar_t));
}

bool Reader::readValueLine(size_t* index, size_t at)
{
    const std::wstring& line = lines_[*index];
    std::wstring name;
    if (line[at] == L'@')
        ++at;
    else if (!readQuoted(*index, &at, &name))
        return false;
    std::string limit;
    if (!valueNameFits(name.size(), limit))
        return fail(*index, limit);
    skipBlanks(line, &at);
    if (at == line.size() || line[at] != L'=')
        return fail(*index, "expected = after the value name");
    ++at;
    skipBlanks(line, &at);
    RegChange change = {RegChange::kSetValue, (int)*index + 1, root_, key_, name, REG_SZ, ""};
    if (at < line.size() && line[at] == L'-') {
        if (!restIsEnd(line, at + 1))
            return fail(*index, "text after =-");
        change.kind = RegChange::kDeleteValue;
    } else if (at < line.size() && line[at] == L'"') {
        std::wstring data;
        if (!readQuoted(*index, &at, &data))
            return false;
        if (!restIsEnd(line, at))
            return fail(*index, "text after the closing quote");
        data += L'\0';
        change.data.assign((const char*)data.data(), data.size() * sizeof(wchar_t));
    } else if (startsWith(line, at, L"dword:")) {
        at += 6;
        skipBlanks(line, &at);
        size_t digits = 0;
        DWORD value = 0;
        for (; at < line.size() && hexDigit(line[at]) >= 0; ++at, ++digits)
            value = value * 16 + hexDigit(line[at]);
        if (digits == 0 || digits > 8 || !restIsEnd(line, at))
            return fail(*index, "dword: takes 1 to 8 hex digits");
        change.type = REG_DWORD;
        change.data.assign((const char*)&value, sizeof value);
    } else if (startsWith(line, at, L"hex:") || startsWith(line, at, L"hex(")) {
        std::string bytes;
        if (!readHexType(*index, &at, &change.type) || !readHexBytes(index, at, &bytes))
            return false;
        bool isString = change.type == REG_SZ || change.type == REG_EXPAND_SZ || change.type == REG_MULTI_SZ;
        if (isString && unicode_ && bytes.size() % 2)
            return fail(*index, "a string in a UTF-16 file given as an odd number of hex bytes");
        change.data = isString ? stringData(bytes) : bytes;
    } else {
        return fail(*index, "expected \"DATA\", -, dword:, hex: or hex(N): after =");
    }
    plan_.changes.push_back(change);
    return true;
}

// The text's lines, split at CR LF, LF or CR alike; false with the line of a NUL character.
bool splitLines(const std::wstring& text, std::vector<std::wstring>& lines, int* nulLine)
{
    lines.assign(1, std::wstring());
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            lines.push_back(std::wstring());
        } else if (c == L'\0') {
            *nulLine = (int)lines.size();
            return false;
        } else {
            lines.back() += c;
        }
    }
    return true;
}

}  // namespace

bool readRegistryFile(const std::string& bytes, RegPlan& plan, int* errorLine, std::string& message)
{
    plan = RegPlan();
    *errorLine = 1;
    bool unicode = bytes.compare(0, 2, "\xFF\xFE") == 0;
    if (!unicode && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        message = "a UTF-8 byte-order mark, which regedit does not read: save the file as UTF-16 (\"Unicode\") "
                  "or as UTF-8 without the mark";
        return false;
    }
    std::wstring text;
    if (unicode) {
        text.assign((const wchar_t*)(bytes.data() + 2), (bytes.size() - 2) / 2);
    } else {
        text = fromAnsi(bytes.data(), bytes.size());
    }
    std::vector<std::wstring> lines;
    if (!splitLines(text, lines, errorLine)) {
        message = "a NUL character (regedit stops reading there)";
        return false;
    }
    if (unicode && bytes.size() % 2) {
        *errorLine = (int)lines.size();
        message = "the UTF-16 text ends in half a character";
        return false;
    }
    return Reader(lines, unicode, plan).read(errorLine, message);
}
