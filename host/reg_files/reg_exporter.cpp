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

class Exporter {
public:
    explicit Exporter(std::wstring& out) : out_(out), name_(256), data_(4096) {}

    // The key's line, its values and then each subkey's, in the registry's enumeration order.
    bool exportKey(HKEY key, const std::wstring& path);
    std::string error;

private:
    bool exportValues(HKEY key, const std::wstring& path);
    void writeValue(DWORD nameLength, DWORD type, DWORD size);
    void writeQuoted(const wchar_t* text, size_t length);
    void writeHex(DWORD type, const BYTE* data, DWORD size, size_t lineStart);
    bool grow(HKEY key, const std::wstring& path, bool forKeys, DWORD dataWanted);
    bool fail(const std::wstring& path, LONG code);
    bool endOfList(const std::wstring& path, LONG code);

    std::wstring& out_;
    std::vector<wchar_t> name_;
    std::vector<BYTE> data_;  // two bytes more than the registry is offered, for a zero after the data
};

bool Exporter::fail(const std::wstring& path, LONG code)
{
    // A subkey listed a moment ago and not found now went the same way.
    if (code == ERROR_KEY_DELETED || code == ERROR_FILE_NOT_FOUND)
        error = ansiFromWide(path) + ": the key was deleted while it was being exported";
    else
        error = ansiFromWide(path) + ": cannot be read (" + systemText(code) + ")";
    return false;
}

// An error while listing ends the list. A deleted key fails the export; any other error ends it
// as regedit ends it there, with what was listed before: Wine's Perflib\009, whose values come
// from the performance counters, lists none, and regedit writes it with none.
bool Exporter::endOfList(const std::wstring& path, LONG code)
{
    return code == ERROR_KEY_DELETED ? fail(path, code) : true;
}

// After ERROR_MORE_DATA: the buffers grow to the largest name and data the key reports now. A key
// whose reported largest fits what failed has changed in between; it is an error, not a retry.
bool Exporter::grow(HKEY key, const std::wstring& path, bool forKeys, DWORD dataWanted)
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
    if (!grown)
        return fail(path, ERROR_MORE_DATA);
    return true;
}

bool Exporter::exportKey(HKEY key, const std::wstring& path)
{
    out_ += L"[" + path + L"]\r\n";
    if (!exportValues(key, path))
        return false;
    out_ += L"\r\n";
    for (DWORD i = 0;;) {
        DWORD length = (DWORD)name_.size();
        LONG code = RegEnumKeyExW(key, i, name_.data(), &length, 0, 0, 0, 0);
        if (code == ERROR_NO_MORE_ITEMS)
            return true;
        if (code == ERROR_MORE_DATA) {
            if (!grow(key, path, true, 0))
                return false;
            continue;
        }
        if (code != ERROR_SUCCESS)
            return endOfList(path, code);
        std::wstring childPath = path + L"\\" + std::wstring(name_.data(), length);
        HKEY child;
        code = RegOpenKeyExW(key, name_.data(), 0, KEY_READ, &child);
        if (code != ERROR_SUCCESS)
            return fail(childPath, code);
        bool done = exportKey(child, childPath);
        RegCloseKey(child);
        if (!done)
            return false;
        ++i;
    }
}

bool Exporter::exportValues(HKEY key, const std::wstring& path)
{
    for (DWORD i = 0;;) {
        DWORD nameLength = (DWORD)name_.size(), size = (DWORD)data_.size() - 2, type = 0;
        LONG code = RegEnumValueW(key, i, name_.data(), &nameLength, 0, &type, data_.data(), &size);
        if (code == ERROR_NO_MORE_ITEMS)
            return true;
        if (code == ERROR_MORE_DATA) {
            if (!grow(key, path, false, size))
                return false;
            continue;
        }
        if (code != ERROR_SUCCESS)
            return endOfList(path, code);
        data_[size] = data_[size + 1] = 0;
        writeValue(nameLength, type, size);
        ++i;
    }
}

// Text in quotes with \ " and line breaks escaped; it ends at a NUL character, as regedit's does.
void Exporter::writeQuoted(const wchar_t* text, size_t length)
{
    out_ += L'"';
    for (size_t i = 0; i < length && text[i]; ++i) {
        switch (text[i]) {
        case L'\\': out_ += L"\\\\"; break;
        case L'"': out_ += L"\\\""; break;
        case L'\n': out_ += L"\\n"; break;
        case L'\r': out_ += L"\\r"; break;
        default: out_ += text[i];
        }
    }
    out_ += L'"';
}

void Exporter::writeHex(DWORD type, const BYTE* data, DWORD size, size_t lineStart)
{
    wchar_t buf[32];
    if (type == REG_BINARY)
        out_ += L"hex:";
    else
        swprintf(buf, 32, L"hex(%x):", (unsigned)type), out_ += buf;
    for (DWORD i = 0; i < size; ++i) {
        swprintf(buf, 32, L"%02x", data[i]);
        out_ += buf;
        if (i + 1 == size)
            break;
        out_ += L',';
        if (out_.size() - lineStart >= kHexLineEnd) {
            out_ += L"\\\r\n  ";
            lineStart = out_.size() - 2;
        }
    }
}

void Exporter::writeValue(DWORD nameLength, DWORD type, DWORD size)
{
    size_t lineStart = out_.size();
    if (nameLength == 0)
        out_ += L'@';
    else
        writeQuoted(name_.data(), nameLength);
    out_ += L'=';
    const BYTE* data = data_.data();
    const wchar_t* text = (const wchar_t*)data;
    size_t chars = size / 2;
    if (type == REG_SZ && size % 2 == 0 && chars > 0 && text[chars - 1] == 0 && wcslen(text) == chars - 1) {
        writeQuoted(text, chars - 1);
    } else if (type == REG_SZ && size % 2 == 1) {
        // No text holds an odd number of bytes; regedit writes the characters it reads there,
        // and so do we: the first byte alone, or all but the last whole character and the half.
        if (size == 1) {
            wchar_t first = data[0];
            writeQuoted(&first, 1);
        } else {
            writeQuoted(text, chars - 1);
        }
    } else if (type == REG_DWORD && size == 4) {
        wchar_t buf[32];
        swprintf(buf, 32, L"dword:%08x", (unsigned)*(const DWORD*)data);
        out_ += buf;
    } else {
        // Other types, and strings or dwords whose bytes their usual form would not give back
        // (a zero inside, no zero at the end, a dword of another size), keep every byte.
        writeHex(type, data, size, lineStart);
    }
    out_ += L"\r\n";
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

}  // namespace

bool exportRegistryText(HKEY key, const std::wstring& shownPath, std::string& out, std::string& error)
{
    std::wstring text = kHeader;
    Exporter exporter(text);
    if (!exporter.exportKey(key, shownPath)) {
        error = exporter.error;
        return false;
    }
    out = "\xFF\xFE" + std::string((const char*)text.data(), text.size() * sizeof(wchar_t));
    return true;
}

bool exportRegistryFile(const char* path, const char* key, std::string& error)
{
    if (!*path) {
        error = "no file to export to given";
        return false;
    }
    HKEY opened;
    if (!openNamedKey(key, &opened, error))
        return false;
    std::string bytes;
    bool exported = exportRegistryText(opened, wideFromAnsi(key), bytes, error);
    RegCloseKey(opened);
    return exported && writeWholeFile(path, bytes, error);
}
