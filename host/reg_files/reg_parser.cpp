// Reads a registration (.reg) file the way regedit does, every line checked before anything is written.
#include "reg_parser.h"

#include "registry_limits.h"
#include "registry_roots.h"
#include "registry_text.h"

#include <cstdio>

namespace {

const wchar_t kHeader4[] = L"REGEDIT4";
const wchar_t kHeader5[] = L"Windows Registry Editor Version 5.00";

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

// The hex byte of one or two digits at line[*at], added to bytes; 0, or what is wrong there.
const char* readHexByte(const std::wstring& line, size_t* at, std::string* bytes)
{
    int value = hexDigit(line[*at]);
    if (value < 0)
        return "expected a hex byte such as 0a";
    ++*at;
    if (*at < line.size() && hexDigit(line[*at]) >= 0)
        value = value * 16 + hexDigit(line[(*at)++]);
    if (*at < line.size() && hexDigit(line[*at]) >= 0)
        return "a hex byte has at most two digits";
    bytes->push_back((char)value);
    return 0;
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

// The longest line a value the registry takes needs: a name of 16383 characters, each escaped,
// and 1 MB of data (the registry's limit on a value in its standard format) as hex, with the
// syntax around them. A longer line is not read.
const size_t kMaxLine = 2 * 16383 + 3 * 1024 * 1024 + 64;

// The text's lines one at a time, split at CR LF, LF or CR alike, each decoded as it is reached.
class Lines {
public:
    enum Stop { kNotStopped, kNul, kTooLong };

    // The first size bytes of bytes.
    Lines(const std::string& bytes, size_t size, bool unicode)
        : bytes_(bytes), size_(size), unicode_(unicode), at_(unicode ? 1 : 0)
    {
    }

    // The next line; false at the end of the text, and at a NUL character or a line longer than
    // kMaxLine, which end the reading (stop() says which).
    bool next(std::wstring& line)
    {
        if (done_)
            return false;
        ++index_;
        if (unicode_)
            return take((const wchar_t*)bytes_.data(), size_ / 2, line);
        return take(bytes_.data(), size_, line);
    }
    size_t index() const { return index_; }  // of the line last reached, from 0
    Stop stop() const { return stop_; }
    bool endsInHalfCharacter() const { return unicode_ && size_ % 2; }

    // The index of the line that holds the byte at offset.
    static size_t lineAt(const std::string& bytes, bool unicode, size_t offset)
    {
        if (unicode)
            return countLineEnds((const wchar_t*)bytes.data() + 1, offset / 2 - 1, bytes.size() / 2 - 1);
        return countLineEnds(bytes.data(), offset, bytes.size());
    }

private:
    template <class Char>
    bool take(const Char* text, size_t size, std::wstring& line)
    {
        size_t start = at_, end = start;
        while (end < size && text[end] != '\r' && text[end] != '\n' && text[end] != 0 && end - start <= kMaxLine)
            ++end;
        if (end - start > kMaxLine || (end < size && text[end] == 0)) {
            stop_ = end - start > kMaxLine ? kTooLong : kNul;
            done_ = true;
            return false;
        }
        decode(text + start, end - start, line);
        if (end == size)
            done_ = true;
        else
            at_ = end + (text[end] == '\r' && end + 1 < size && text[end + 1] == '\n' ? 2 : 1);
        return true;
    }
    static void decode(const wchar_t* text, size_t size, std::wstring& line) { line.assign(text, size); }
    // ASCII reads the same in every ANSI code page: such a line is widened as it is, into the room
    // the line before left, without a conversion call (most lines of most files, each a call).
    static void decode(const char* text, size_t size, std::wstring& line)
    {
        line.resize(size);
        for (size_t i = 0; i < size; ++i) {
            if ((unsigned char)text[i] >= 0x80) {
                line = wideFromAnsi(text, size);
                return;
            }
            line[i] = (wchar_t)text[i];
        }
    }
    // Line ends before text[count]; a CR there whose LF is past it has not ended its line yet.
    template <class Char>
    static size_t countLineEnds(const Char* text, size_t count, size_t size)
    {
        size_t ends = 0;
        for (size_t i = 0; i < count; ++i)
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n')))
                ++ends;
        return ends;
    }

    const std::string& bytes_;
    size_t size_;
    bool unicode_;
    size_t at_;  // in characters of the encoding, the byte-order mark counted
    size_t index_ = (size_t)-1;
    bool done_ = false;
    Stop stop_ = kNotStopped;
};

std::string shownCharacter(wchar_t c)
{
    if (c >= 0x20 && c != 0x7f)
        return utf8FromWide(std::wstring(1, c));
    char text[8];
    snprintf(text, sizeof text, "\\x%02x", (unsigned)c);
    return text;
}

class Reader {
public:
    Reader(const std::string& bytes, size_t size, bool unicode, RegCheck& check, RegChangeSink* sink)
        : lines_(bytes, size, unicode), unicode_(unicode), check_(check), sink_(sink)
    {
    }

    void read();
    bool stoppedEarly() const { return lines_.stop() != Lines::kNotStopped; }

private:
    bool note(size_t index, bool warning, const std::string& message)
    {
        if (quiet_ && !warning)
            return false;
        ++(warning ? check_.warnings : check_.errors);
        if (check_.notes.size() < RegCheck::kMaxNotes)
            check_.notes.push_back({(int)index + 1, warning, message});
        return false;
    }
    bool fail(size_t index, const std::string& message) { return note(index, false, message); }
    bool nextLine();
    void skipContinuedLines(bool continues);
    void emit(const RegChange& change);
    void readBody();
    void noteWhereReadingStopped();
    bool readKeyLine(size_t index, size_t at);
    bool readValueLine(size_t* index, size_t at);
    bool readValueData(size_t* index, size_t at, RegChange* change);
    bool readDword(size_t index, size_t at, RegChange* change);
    bool readHexValue(size_t* index, size_t at, RegChange* change);
    void readIgnoredLine(size_t index, size_t at);
    bool readQuoted(size_t index, size_t* at, std::wstring* out);
    bool readHexType(size_t index, size_t* at, DWORD* type);
    bool readHexBytes(size_t* index, size_t at, std::string* bytes);
    bool nextHexLine(size_t* index, size_t* at);
    std::string stringData(const std::string& bytes) const;

    Lines lines_;
    std::wstring line_;  // the line last read
    bool unicode_;
    RegCheck& check_;
    RegChangeSink* sink_;
    bool stopped_ = false;  // the sink refused a change
    bool quiet_ = false;  // reading a line regedit ignores: warnings only
    bool inKey_ = false, keyDeleted_ = false;
    HKEY root_ = 0;
    std::wstring key_;
};

bool Reader::nextLine() { return !stopped_ && lines_.next(line_); }

// A \ at the end of a line (before any ; comment) continues hex data on the next line.
bool continuesHex(const std::wstring& line)
{
    size_t end = line.find(L';');
    end = end == std::wstring::npos ? line.size() : end;
    while (end > 0 && isBlank(line[end - 1]))
        --end;
    return end > 0 && line[end - 1] == L'\\';
}

// After a wrong hex value, its continued lines are part of it and say nothing more.
void Reader::skipContinuedLines(bool continues)
{
    while (continues && nextLine()) {
        size_t at = 0;
        skipBlanks(line_, &at);
        if (at < line_.size() && line_[at] == L';')
            continue;  // comment lines may sit between the parts
        continues = continuesHex(line_);
    }
}

void Reader::emit(const RegChange& change)
{
    if (sink_ && !check_.errors && !stopped_ && !sink_->take(change))
        stopped_ = true;
}

void Reader::read()
{
    size_t at = 0;
    nextLine();
    const std::wstring& first = line_;
    skipBlanks(first, &at);
    if (first.compare(at, std::wstring::npos, kHeader4) != 0 && first.compare(at, std::wstring::npos, kHeader5) != 0) {
        // regedit reads nothing more of such a file
        if (lines_.stop() == Lines::kNotStopped) {
            fail(0, "not a registry file: the first line must be REGEDIT4 or Windows Registry Editor Version 5.00");
            return;
        }
    } else {
        readBody();
    }
    if (!stopped_)
        noteWhereReadingStopped();
}

// The lines after the header, each a key, a value, a comment or blank.
void Reader::readBody()
{
    while (nextLine()) {
        size_t i = lines_.index();
        const std::wstring& line = line_;
        size_t at = 0;
        skipBlanks(line, &at);
        if (at == line.size() || line[at] == L';' || line[at] == L'#')
            continue;
        if (line[at] == L'[') {
            if (!readKeyLine(i, at)) {
                // what follows a wrong key line is still checked, as values of some key
                inKey_ = true;
                keyDeleted_ = false;
            }
        } else if (inKey_ && keyDeleted_) {
            readIgnoredLine(i, at);
        } else if (line[at] != L'"' && line[at] != L'@') {
            fail(i, "expected [KEY], \"NAME\"=... or @=...");
        } else if (!inKey_) {
            fail(i, "a value before the first [KEY]");
        } else {
            readValueLine(&i, at);
        }
    }
}

// A limit of what is read, or a text that ends in half a character, said on the line it ends at.
void Reader::noteWhereReadingStopped()
{
    if (lines_.stop() == Lines::kNul) {
        fail(lines_.index(), "a NUL character (regedit stops reading there)");
    } else if (lines_.stop() == Lines::kTooLong) {
        // a limit of what is read: the one line said
        check_ = RegCheck();
        fail(lines_.index(), "a line of more than " + std::to_string(kMaxLine) +
                                 " characters, longer than any a registry value needs (a name of 16383 characters "
                                 "and 1 MB of data in hex)");
    } else if (lines_.endsInHalfCharacter()) {
        fail(lines_.index(), "the UTF-16 text ends in half a character");
    }
}

// regedit ignores what a deleted key's section says, but still warns of unknown escapes in it.
void Reader::readIgnoredLine(size_t index, size_t at)
{
    const std::wstring& line = line_;
    if (line[at] != L'"' && line[at] != L'@')
        return;
    ++check_.ignored;
    quiet_ = true;
    std::wstring text;
    bool named = true;
    if (line[at] == L'@')
        ++at;
    else
        named = readQuoted(index, &at, &text);
    skipBlanks(line, &at);
    if (named && at < line.size() && line[at] == L'=') {
        ++at;
        skipBlanks(line, &at);
        if (at < line.size() && line[at] == L'"')
            readQuoted(index, &at, &text);
    }
    quiet_ = false;
}

bool Reader::readKeyLine(size_t index, size_t at)
{
    const std::wstring& line = line_;
    // The last ] closes the path (a key name may hold one); regedit ignores what follows it.
    size_t close = line.rfind(L']');
    if (close == std::wstring::npos || close < at)
        return fail(index, "a key line ends with ]");
    std::wstring path = line.substr(at + 1, close - at - 1);
    bool deleted = !path.empty() && path[0] == L'-';
    if (deleted)
        path.erase(0, 1);
    size_t slash = path.find(L'\\');
    const RegistryRoot* root;
    std::string refused;
    if (!regeditRoot(path.substr(0, slash), RootUse::kRegeditImport, &root, refused))
        return fail(index, refused);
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
    emit({deleted ? RegChange::kDeleteKey : RegChange::kCreateKey, (int)index + 1, root_, key, {}, 0, {}});
    return true;
}

bool Reader::readQuoted(size_t index, size_t* at, std::wstring* out)
{
    const std::wstring& line = line_;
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
        // regedit knows \\ \" \n \r; before any other character it drops the backslash, and warns.
        switch (line[i]) {
        case L'n': *out += L'\n'; break;
        case L'r': *out += L'\r'; break;
        case L'\\':
        case L'"': *out += line[i]; break;
        case L'0': return fail(index, "\\0 in a quoted text (regedit does not import that value)");
        default:
            note(index, true,
                 "warning: unknown escape \\" + shownCharacter(line[i]) +
                     ": the backslash is dropped, as regedit drops it");
            *out += line[i];
            break;
        }
    }
    return fail(index, "unterminated quoted text");
}

bool Reader::readHexType(size_t index, size_t* at, DWORD* type)
{
    const std::wstring& line = line_;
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
        if (n > 0xffffffffULL)
            return fail(index, "a value type above hex(ffffffff)");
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
        const std::wstring& line = line_;
        skipBlanks(line, &at);
        if (at == line.size() || line[at] == L';')
            return true;
        if (line[at] == L'\\') {
            if (!restIsEnd(line, at + 1)) {
                fail(*index, "text after the \\ that continues the hex data");
                skipContinuedLines(true);
                return false;
            }
            // the end of the file ends the data
            if (!nextHexLine(index, &at))
                return true;
            if (at == line_.size() || hexDigit(line_[at]) < 0) {
                fail(*index, "expected the hex data to go on after the \\ of the line before");
                skipContinuedLines(continuesHex(line_));
                return false;
            }
            continue;
        }
        const char* wrong = readHexByte(line, &at, bytes);
        if (!wrong && at < line.size() && line[at] == L',') {
            ++at;
            continue;
        }
        if (!wrong && restIsEnd(line, at))
            return true;
        fail(*index, wrong ? wrong : "expected , between hex bytes");
        skipContinuedLines(continuesHex(line));
        return false;
    }
}

// After a \ that continues hex data: the next line that is neither blank nor a comment (regedit
// passes over both between the parts), *at at its first non-blank; false at the end of the file.
bool Reader::nextHexLine(size_t* index, size_t* at)
{
    do {
        if (!nextLine())
            return false;
        *at = 0;
        skipBlanks(line_, at);
    } while (*at == line_.size() || line_[*at] == L';');
    *index = lines_.index();
    return true;
}

// String types given as hex bytes: UTF-16 in a Unicode file, ANSI otherwise (converted as
// regedit converts them); regedit adds a terminating zero where the bytes end without one.
std::string Reader::stringData(const std::string& bytes) const
{
    if (bytes.empty())
        return bytes;
    std::wstring text = unicode_ ? std::wstring((const wchar_t*)bytes.data(), bytes.size() / 2)
                                 : wideFromAnsi(bytes.data(), bytes.size());
    if (unicode_ ? text.back() != L'\0' : bytes.back() != '\0')
        text += L'\0';
    return std::string((const char*)text.data(), text.size() * sizeof(wchar_t));
}

bool Reader::readValueLine(size_t* index, size_t at)
{
    const std::wstring& line = line_;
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
    if (!readValueData(index, at, &change))
        return false;
    emit(change);
    return true;
}

// What follows the = of a value line: what the value becomes, or that it is deleted.
bool Reader::readValueData(size_t* index, size_t at, RegChange* change)
{
    const std::wstring& line = line_;
    if (at < line.size() && line[at] == L'-') {
        if (!restIsEnd(line, at + 1))
            return fail(*index, "text after =-");
        change->kind = RegChange::kDeleteValue;
        return true;
    }
    if (at < line.size() && line[at] == L'"') {
        std::wstring data;
        if (!readQuoted(*index, &at, &data))
            return false;
        if (!restIsEnd(line, at))
            return fail(*index, "text after the closing quote");
        data += L'\0';
        change->data.assign((const char*)data.data(), data.size() * sizeof(wchar_t));
        return true;
    }
    if (startsWith(line, at, L"dword:"))
        return readDword(*index, at + 6, change);
    if (startsWith(line, at, L"hex:") || startsWith(line, at, L"hex("))
        return readHexValue(index, at, change);
    return fail(*index, "expected \"DATA\", -, dword:, hex: or hex(N): after =");
}

// The digits after dword:
bool Reader::readDword(size_t index, size_t at, RegChange* change)
{
    const std::wstring& line = line_;
    skipBlanks(line, &at);
    size_t digits = 0;
    DWORD value = 0;
    for (; at < line.size() && hexDigit(line[at]) >= 0; ++at, ++digits)
        value = value * 16 + hexDigit(line[at]);
    if (digits == 0 || digits > 8 || !restIsEnd(line, at))
        return fail(index, "dword: takes 1 to 8 hex digits");
    change->type = REG_DWORD;
    change->data.assign((const char*)&value, sizeof value);
    return true;
}

// hex: or hex(N): and the bytes after it, on as many lines as they continue to.
bool Reader::readHexValue(size_t* index, size_t at, RegChange* change)
{
    std::string bytes;
    if (!readHexType(*index, &at, &change->type)) {
        skipContinuedLines(continuesHex(line_));
        return false;
    }
    if (!readHexBytes(index, at, &bytes))
        return false;
    bool isString = change->type == REG_SZ || change->type == REG_EXPAND_SZ || change->type == REG_MULTI_SZ;
    // An odd number of bytes is no UTF-16 text to end with a zero: they are the value's bytes as
    // they are, as the export writes a string value of an odd size (regedit reads garbage there).
    bool asGiven = unicode_ && bytes.size() % 2;
    change->data = isString && !asGiven ? stringData(bytes) : bytes;
    return true;
}

}  // namespace

void readRegistryFile(const std::string& bytes, RegCheck& check, RegChangeSink* sink)
{
    check = RegCheck();
    bool unicode = bytes.compare(0, 2, "\xFF\xFE") == 0;
    if (!unicode && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        check.errors = 1;
        check.notes.push_back({1, false,
                               "a UTF-8 byte-order mark, which regedit does not read: save the file as UTF-16 "
                               "(\"Unicode\") or as UTF-8 without the mark"});
        return;
    }
    // The limits of what is read end the reading where it meets the first: a NUL or a long line
    // within the first 64 MB, else the 64 MB themselves, the file then refused in one line.
    bool tooLong = bytes.size() > kMaxRegFileBytes;
    Reader reader(bytes, tooLong ? kMaxRegFileBytes : bytes.size(), unicode, check, tooLong ? 0 : sink);
    reader.read();
    if (tooLong && !reader.stoppedEarly()) {
        check = RegCheck();
        check.errors = 1;
        check.notes.push_back({(int)Lines::lineAt(bytes, unicode, kMaxRegFileBytes) + 1, false,
                               "the file goes on past " + std::to_string(kMaxRegFileBytes) +
                                   " bytes (64 MB), the most a .reg file may hold"});
    }
}
