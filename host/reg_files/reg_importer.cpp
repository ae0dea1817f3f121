// Imports a registration (.reg) file: the whole file is read and checked, then written.
#include "reg_importer.h"

#include "import_marker.h"
#include "reg_parser.h"
#include "registry_text.h"
#include "system_text.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

std::string lineError(const std::string& name, int line, const std::string& message)
{
    return name + ":" + std::to_string(line) + ": " + message;
}

// Creates the key one level at a time (the registry creates at most 32 levels in one call).
LONG createKey(HKEY root, const std::wstring& path, HKEY* key)
{
    HKEY parent = root;
    LONG code = ERROR_SUCCESS;
    size_t start = 0;
    do {
        size_t end = path.find(L'\\', start);
        std::wstring name = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        start = end == std::wstring::npos ? path.size() + 1 : end + 1;
        HKEY child;
        code = RegCreateKeyExW(parent, name.c_str(), 0, 0, 0, KEY_ALL_ACCESS, 0, &child, 0);
        if (parent != root)
            RegCloseKey(parent);
        if (code != ERROR_SUCCESS)
            return code;
        parent = child;
    } while (start <= path.size());
    *key = parent;
    return code;
}

// Makes the changes in file order, the key last named kept open for its values.
class Writer : public RegChangeSink {
public:
    explicit Writer(RegistryImport* result) : result_(result) {}
    ~Writer()
    {
        if (open_)
            RegCloseKey(open_);
    }
    bool take(const RegChange& change) override;
    const RegChange* failed() const { return code_ == ERROR_SUCCESS ? 0 : &failed_; }
    LONG code() const { return code_; }

private:
    RegistryImport* result_;
    HKEY open_ = 0;
    LONG code_ = ERROR_SUCCESS;
    RegChange failed_ = {};
};

bool Writer::take(const RegChange& change)
{
    if (change.kind == RegChange::kCreateKey || change.kind == RegChange::kDeleteKey) {
        if (open_)
            RegCloseKey(open_);
        open_ = 0;
    }
    const wchar_t* valueName = change.name.empty() ? 0 : change.name.c_str();
    LONG code = ERROR_SUCCESS;
    if (change.kind == RegChange::kCreateKey) {
        code = createKey(change.root, change.key, &open_);
        if (code == ERROR_SUCCESS)
            ++result_->keys;
    } else if (change.kind == RegChange::kDeleteKey) {
        if (RegDeleteTreeW(change.root, change.key.c_str()) == ERROR_SUCCESS)
            ++result_->deleted;
    } else if (change.kind == RegChange::kSetValue) {
        code = RegSetValueExW(open_, valueName, 0, change.type, (const BYTE*)change.data.data(),
                              (DWORD)change.data.size());
        if (code == ERROR_SUCCESS)
            ++(change.type == REG_SZ ? result_->values : result_->others);
    } else if (RegDeleteValueW(open_, valueName) == ERROR_SUCCESS) {
        ++result_->deleted;
    }
    if (code == ERROR_SUCCESS) {
        markImportProgress(change.line);
        return true;
    }
    code_ = code;
    failed_ = change;
    return false;
}

// The line of the last change a checked file makes.
class LastChange : public RegChangeSink {
public:
    bool take(const RegChange& change) override
    {
        line = change.line;
        return true;
    }
    int line = 0;
};

std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The notes as lines in line order, and one more saying how many were left out.
std::vector<std::string> noteLines(const std::string& name, const RegCheck& check, bool warningsOnly)
{
    std::vector<std::string> lines;
    int errors = check.errors, warnings = check.warnings;
    for (const RegNote& note : check.notes) {
        if (warningsOnly && !note.warning)
            continue;
        lines.push_back(lineError(name, note.line, note.message));
        --(note.warning ? warnings : errors);
    }
    if (warningsOnly)
        errors = 0;
    std::string more;
    if (errors)
        more = plural(errors, "more error", "more errors");
    if (warnings)
        more += (more.empty() ? "" : " and ") + plural(warnings, "more warning", "more warnings");
    if (!more.empty())
        lines.push_back(name + ": " + more + " not listed");
    return lines;
}

// Reads the file into text, no more than most bytes; the system's error code, ERROR_SUCCESS when
// the data ended or most were read. A disk file's room is taken at once, anything else (a pipe, a
// device) gets room for the most it may hold.
DWORD readUpTo(HANDLE file, size_t most, std::string& text)
{
    LARGE_INTEGER size;
    bool sized = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size);
    text.reserve(sized && (ULONGLONG)size.QuadPart < most ? (size_t)size.QuadPart + 1 : most);
    for (;;) {
        size_t had = text.size();
        size_t want = std::min<size_t>(1 << 20, most - had);
        text.resize(had + want);
        DWORD got = 0;
        BOOL read = ReadFile(file, &text[had], (DWORD)want, &got, 0);
        text.resize(had + got);
        if (!read) {
            DWORD code = GetLastError();
            // the writing end closed: the end of the data
            return code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF ? ERROR_SUCCESS : code;
        }
        if (got == 0 || text.size() == most)
            return ERROR_SUCCESS;
    }
}

// The file's bytes, read up to one byte past the most a .reg file may hold: enough to refuse a longer one.
bool readFileText(const char* path, std::string& text, std::string& error)
{
    HANDLE file = CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) {
        error = std::string(path) + ": cannot be read (" + systemText(GetLastError()) + ")";
        return false;
    }
    DWORD code;
    try {
        code = readUpTo(file, kMaxRegFileBytes + 1, text);
    } catch (const std::bad_alloc&) {
        CloseHandle(file);
        error = std::string(path) + ": not enough memory to read it";
        return false;
    }
    CloseHandle(file);
    if (code != ERROR_SUCCESS) {
        error = std::string(path) + ": cannot be read (" + systemText(code) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool importRegistryText(const std::string& name, const std::string& text, RegistryImport* result, std::string& error)
{
    *result = RegistryImport();
    try {
        RegCheck check;
        LastChange last;
        readRegistryFile(text, check, &last);
        if (check.errors) {
            error.clear();
            for (const std::string& line : noteLines(name, check, false))
                error += (error.empty() ? "" : "\n") + line;
            return false;
        }
        result->warnings = noteLines(name, check, true);
        result->ignored = check.ignored;
        Writer writer(result);
        markImportStarted(name, last.line);
        readRegistryFile(text, check, &writer);
        clearImportMark();
        const RegChange* failed = writer.failed();
        if (!failed)
            return true;
        error = lineError(name, failed->line,
                          std::string(failed->kind == RegChange::kCreateKey ? "cannot create the key"
                                                                            : "cannot write the value") +
                              " (" + systemText(writer.code()) + "); the changes before this line were made");
    } catch (const std::bad_alloc&) {
        error = name + ": not enough memory to import it";
    }
    return false;
}

bool importRegistryFile(const char* path, RegistryImport* result, std::string& error)
{
    *result = RegistryImport();
    std::string text;
    return readFileText(path, text, error) && importRegistryText(path, text, result, error);
}

std::string describeImport(const char* path, const RegistryImport& result)
{
    std::string line = std::string("Imported ") + path + ": " + plural(result.keys, "key", "keys") + ", " +
                       plural(result.values, "string value", "string values");
    if (result.others)
        line += ", " + plural(result.others, "value of another type", "values of other types");
    if (result.deleted)
        line += ", " + plural(result.deleted, "deletion", "deletions");
    if (result.ignored)
        line += ", " + plural(result.ignored, "value under a deleted key ignored", "values under deleted keys ignored");
    return line + ".";
}
