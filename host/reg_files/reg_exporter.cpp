// Exports a registry key and its subtree as regedit does: the whole text first, then the file at once.
#include "reg_exporter.h"

#include "registry_roots.h"
#include "registry_text.h"
#include "system_text.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const wchar_t kHeader[] = L"Windows Registry Editor Version 5.00\r\n\r\n";
// regedit breaks a hex line after the comma that takes it to this many characters.
const size_t kHexLineEnd = 77;
// A key that changes while it is read is read again, up to this many times in all.
const int kReadAttempts = 16;
// "More data" for one item again and again, with the key's largest sizes already fitting, is a key
// changing faster than it can be read.
const int kMoreDataRetries = 64;

// How reading a key ended: a key deleted while it was read, or before it could be opened, vanished.
enum class Read { kDone, kVanished, kFailed };

// A key's values as the file's lines and its subkeys' names, from one reading of it.
struct KeyContents {
    std::wstring lines;
    std::vector<std::wstring> subkeys;
};

// Signalled when a key's values or its list of subkeys change after it is armed.
class ChangeWatch {
public:
    ChangeWatch() : event_(CreateEventW(0, TRUE, FALSE, 0)) {}
    ~ChangeWatch()
    {
        if (event_)
            CloseHandle(event_);
    }
    // False where the registry cannot watch the key: it is then read once.
    bool arm(HKEY key)
    {
        return event_ && ResetEvent(event_) &&
               RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, event_, TRUE) ==
                   ERROR_SUCCESS;
    }
    bool changed() const { return WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }

private:
    HANDLE event_;
};

class Exporter {
public:
    Exporter(std::wstring& out, RegistryExport* result) : out_(out), result_(result), name_(256), data_(4096) {}

    // The key's line, its values and then each subkey's, in the registry's enumeration order. A
    // subkey that vanishes before it is read whole is left out, as regedit leaves it out.
    Read exportKey(HKEY key, const std::wstring& path);
    std::string error;

private:
    Read readSettled(HKEY key, const std::wstring& path, KeyContents& contents);
    Read readValues(HKEY key, const std::wstring& path, std::wstring& lines);
    Read readSubkeyNames(HKEY key, const std::wstring& path, std::vector<std::wstring>& names);
    Read grow(HKEY key, const std::wstring& path, bool forKeys, DWORD dataWanted, int retries);
    Read fail(const std::wstring& path, LONG code);
    Read endOfList(const std::wstring& path, LONG code);

    std::wstring& out_;
    RegistryExport* result_;
    std::vector<wchar_t> name_;
    std::vector<BYTE> data_;  // two bytes more than the registry is offered, for a zero after the data
};

Read Exporter::fail(const std::wstring& path, LONG code)
{
    if (code == ERROR_KEY_DELETED || code == ERROR_FILE_NOT_FOUND) {
        error = ansiFromWide(path) + ": the key was deleted while it was being exported";
        return Read::kVanished;
    }
    error = ansiFromWide(path) + ": cannot be read (" + systemText(code) + ")";
    return Read::kFailed;
}

// An error while listing ends the list. A deleted key has vanished; any other error ends the list
// as regedit ends it there, with what was listed before: Wine's Perflib\009, whose values come
// from the performance counters, lists none, and regedit writes it with none.
Read Exporter::endOfList(const std::wstring& path, LONG code)
{
    return code == ERROR_KEY_DELETED ? fail(path, code) : Read::kDone;
}

// After ERROR_MORE_DATA: the buffers grow to the largest name and data the key reports now, and
// the item is read again. Where they fit already, the item that did not fit has gone since (a
// value with a long name came and went): it is read again all the same, a bounded number of times.
Read Exporter::grow(HKEY key, const std::wstring& path, bool forKeys, DWORD dataWanted, int retries)
{
    DWORD maxKeyName = 0, maxValueName = 0, maxData = 0;
    LONG code = RegQueryInfoKeyW(key, 0, 0, 0, 0, &maxKeyName, 0, 0, &maxValueName, &maxData, 0, 0);
    if (code != ERROR_SUCCESS)
        return fail(path, code);
    size_t nameWanted = (size_t)(forKeys ? maxKeyName : maxValueName) + 1;
    size_t dataSize = (size_t)(maxData > dataWanted ? maxData : dataWanted) + 2;
    bool grown = false;
    if (nameWanted > name_.size())
        name_.resize(nameWanted), grown = true;
    if (!forKeys && dataSize > data_.size())
        data_.resize(dataSize), grown = true;
    if (!grown && retries > kMoreDataRetries)
        return fail(path, ERROR_MORE_DATA);
    return Read::kDone;
}

// Read until the key held still while it was read; one that never did is written as last read,
// with a warning that says so.
Read Exporter::readSettled(HKEY key, const std::wstring& path, KeyContents& contents)
{
    ChangeWatch watch;
    for (int attempt = 1;; ++attempt) {
        bool watched = watch.arm(key);
        contents = KeyContents();
        Read read = readValues(key, path, contents.lines);
        if (read == Read::kDone)
            read = readSubkeyNames(key, path, contents.subkeys);
        if (read != Read::kDone || !watched || !watch.changed())
            return read;
        if (attempt == kReadAttempts) {
            result_->warnings.push_back(ansiFromWide(path) + ": changed each of the " + std::to_string(kReadAttempts) +
                                        " times it was read; exported as it was last read");
            return read;
        }
    }
}

Read Exporter::exportKey(HKEY key, const std::wstring& path)
{
    KeyContents contents;
    Read read = readSettled(key, path, contents);
    if (read != Read::kDone)
        return read;
    out_ += L"[" + path + L"]\r\n" + contents.lines + L"\r\n";
    for (const std::wstring& name : contents.subkeys) {
        std::wstring childPath = path + L"\\" + name;
        HKEY child;
        LONG code = RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &child);
        read = code == ERROR_SUCCESS ? Read::kDone : fail(childPath, code);
        size_t before = out_.size();
        if (code == ERROR_SUCCESS) {
            read = exportKey(child, childPath);
            RegCloseKey(child);
        }
        if (read == Read::kFailed)
            return read;
        if (read == Read::kVanished)
            out_.resize(before);
    }
    return Read::kDone;
}

Read Exporter::readSubkeyNames(HKEY key, const std::wstring& path, std::vector<std::wstring>& names)
{
    int retries = 0;
    for (DWORD i = 0;;) {
        DWORD length = (DWORD)name_.size();
        LONG code = RegEnumKeyExW(key, i, name_.data(), &length, 0, 0, 0, 0);
        if (code == ERROR_NO_MORE_ITEMS)
            return Read::kDone;
        if (code == ERROR_MORE_DATA) {
            Read grown = grow(key, path, true, 0, ++retries);
            if (grown != Read::kDone)
                return grown;
            continue;
        }
        if (code != ERROR_SUCCESS)
            return endOfList(path, code);
        names.push_back(std::wstring(name_.data(), length));
        retries = 0;
        ++i;
    }
}

// Text in quotes with \ " and line breaks escaped; it ends at a NUL character, as regedit's does.
void writeQuoted(std::wstring& out, const wchar_t* text, size_t length)
{
    out += L'"';
    for (size_t i = 0; i < length && text[i]; ++i) {
        switch (text[i]) {
        case L'\\': out += L"\\\\"; break;
        case L'"': out += L"\\\""; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        default: out += text[i];
        }
    }
    out += L'"';
}

void writeHex(std::wstring& out, DWORD type, const BYTE* data, DWORD size, size_t lineStart)
{
    wchar_t buf[32];
    if (type == REG_BINARY)
        out += L"hex:";
    else
        swprintf(buf, 32, L"hex(%x):", (unsigned)type), out += buf;
    for (DWORD i = 0; i < size; ++i) {
        swprintf(buf, 32, L"%02x", data[i]);
        out += buf;
        if (i + 1 == size)
            break;
        out += L',';
        if (out.size() - lineStart >= kHexLineEnd) {
            out += L"\\\r\n  ";
            lineStart = out.size() - 2;
        }
    }
}

// One value's line: a string as text, a dword as dword:; other types, and strings or dwords whose
// bytes their usual form would not give back (a zero inside, no zero at the end, an odd number of
// bytes, a dword of another size), keep every byte in hex.
void writeValue(std::wstring& out, const wchar_t* name, DWORD nameLength, DWORD type, const BYTE* data, DWORD size)
{
    size_t lineStart = out.size();
    if (nameLength == 0)
        out += L'@';
    else
        writeQuoted(out, name, nameLength);
    out += L'=';
    const wchar_t* text = (const wchar_t*)data;
    size_t chars = size / 2;
    if (type == REG_SZ && size % 2 == 0 && chars > 0 && text[chars - 1] == 0 && wcslen(text) == chars - 1) {
        writeQuoted(out, text, chars - 1);
    } else if (type == REG_DWORD && size == 4) {
        wchar_t buf[32];
        swprintf(buf, 32, L"dword:%08x", (unsigned)*(const DWORD*)data);
        out += buf;
    } else {
        writeHex(out, type, data, size, lineStart);
    }
    out += L"\r\n";
}

Read Exporter::readValues(HKEY key, const std::wstring& path, std::wstring& lines)
{
    int retries = 0;
    for (DWORD i = 0;;) {
        DWORD nameLength = (DWORD)name_.size(), size = (DWORD)data_.size() - 2, type = 0;
        LONG code = RegEnumValueW(key, i, name_.data(), &nameLength, 0, &type, data_.data(), &size);
        if (code == ERROR_NO_MORE_ITEMS)
            return Read::kDone;
        if (code == ERROR_MORE_DATA) {
            Read grown = grow(key, path, false, size, ++retries);
            if (grown != Read::kDone)
                return grown;
            continue;
        }
        if (code != ERROR_SUCCESS)
            return endOfList(path, code);
        data_[size] = data_[size + 1] = 0;
        writeValue(lines, name_.data(), nameLength, type, data_.data(), size);
        retries = 0;
        ++i;
    }
}

// The key that KEY names ("HKEY_LOCAL_MACHINE\Software\Quintan", a root as regedit spells it),
// opened for reading.
bool openNamedKey(const char* key, HKEY* opened, std::string& error)
{
    const char* slash = strchr(key, '\\');
    std::string rootName = slash ? std::string(key, slash) : std::string(key);
    if (rootName.empty()) {
        error = "no key to export given: name one such as HKEY_LOCAL_MACHINE\\Software\\Quintan";
        return false;
    }
    const RegistryRoot* root;
    std::string refused;
    if (!regeditRoot(rootName, RootUse::kRegeditExport, &root, refused)) {
        error = std::string(key) + ": " + refused;
        return false;
    }
    LONG code = RegOpenKeyExW(root->key, slash ? wideFromAnsi(slash + 1).c_str() : L"", 0, KEY_READ, opened);
    if (code == ERROR_FILE_NOT_FOUND)
        error = std::string(key) + ": no such key";
    else if (code != ERROR_SUCCESS)
        error = std::string(key) + ": cannot be opened (" + systemText(code) + ")";
    return code == ERROR_SUCCESS;
}

// The bytes as the whole of a new file at path; a file that could not be written whole is deleted,
// as one cut short would read as a smaller registry.
bool writeWholeFile(const char* path, const std::string& bytes, std::string& error)
{
    std::wstring widePath = wideFromUtf8(path);
    HANDLE file = CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) {
        error = std::string(path) + ": cannot be written (" + systemText((LONG)GetLastError()) + ")";
        return false;
    }
    DWORD written = 0;
    bool wrote = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, 0) && written == bytes.size();
    LONG writeCode = wrote ? ERROR_SUCCESS : (LONG)GetLastError();
    if (!CloseHandle(file) && wrote)
        wrote = false, writeCode = (LONG)GetLastError();
    if (!wrote) {
        DeleteFileW(widePath.c_str());
        error = std::string(path) + ": cannot be written (" + systemText(writeCode) + ")";
    }
    return wrote;
}

// The bytes on standard output, for the file named "-".
bool writeStandardOutput(const std::string& bytes, std::string& error)
{
    bool wrote = fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && fflush(stdout) == 0;
    if (!wrote)
        error = "standard output: cannot be written";
    return wrote;
}

}  // namespace

bool exportRegistryText(HKEY key, const std::wstring& shownPath, std::string& out, RegistryExport* result,
                        std::string& error)
{
    *result = RegistryExport();
    std::wstring text = kHeader;
    Exporter exporter(text, result);
    if (exporter.exportKey(key, shownPath) != Read::kDone) {
        error = exporter.error;
        return false;
    }
    out = "\xFF\xFE" + std::string((const char*)text.data(), text.size() * sizeof(wchar_t));
    return true;
}

bool exportRegistryFile(const char* path, const char* key, RegistryExport* result, std::string& error)
{
    *result = RegistryExport();
    if (!*path) {
        error = "no file to export to given";
        return false;
    }
    HKEY opened;
    if (!openNamedKey(key, &opened, error))
        return false;
    std::string bytes;
    bool exported = exportRegistryText(opened, wideFromAnsi(key), bytes, result, error);
    RegCloseKey(opened);
    if (!exported)
        return false;
    return strcmp(path, "-") == 0 ? writeStandardOutput(bytes, error) : writeWholeFile(path, bytes, error);
}
