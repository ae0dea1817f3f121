// Imports a registration (.reg) file: the whole file is read and checked, then written.
#include "gui_import.h"

#include "reg_file.h"

#include <cstdio>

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

bool apply(const std::string& name, const RegPlan& plan, RegistryImport* result, std::string& error)
{
    HKEY open = 0;
    LONG code = ERROR_SUCCESS;
    const RegChange* failed = 0;
    for (const RegChange& change : plan.changes) {
        if (change.kind == RegChange::kCreateKey || change.kind == RegChange::kDeleteKey) {
            if (open)
                RegCloseKey(open);
            open = 0;
        }
        const wchar_t* valueName = change.name.empty() ? 0 : change.name.c_str();
        if (change.kind == RegChange::kCreateKey) {
            code = createKey(change.root, change.key, &open);
            if (code == ERROR_SUCCESS)
                ++result->keys;
        } else if (change.kind == RegChange::kDeleteKey) {
            if (RegDeleteTreeW(change.root, change.key.c_str()) == ERROR_SUCCESS)
                ++result->deleted;
        } else if (change.kind == RegChange::kSetValue) {
            code = RegSetValueExW(open, valueName, 0, change.type, (const BYTE*)change.data.data(),
                                  (DWORD)change.data.size());
            if (code == ERROR_SUCCESS)
                ++(change.type == REG_SZ ? result->values : result->others);
        } else if (RegDeleteValueW(open, valueName) == ERROR_SUCCESS) {
            ++result->deleted;
        }
        if (code != ERROR_SUCCESS) {
            failed = &change;
            break;
        }
    }
    if (open)
        RegCloseKey(open);
    if (!failed)
        return true;
    char text[256];
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, 0, code, 0, text, sizeof text, 0);
    std::string reason = text;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    error = lineError(name, failed->line,
                      std::string(failed->kind == RegChange::kCreateKey ? "cannot create the key" : "cannot write the value") +
                          " (error " + std::to_string(code) + (reason.empty() ? "" : ": " + reason) +
                          "); the changes before this line were made");
    return false;
}

std::string counted(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

bool importRegistryText(const std::string& name, const std::string& text, RegistryImport* result,
                        std::string& error)
{
    *result = RegistryImport();
    RegPlan plan;
    int line = 0;
    std::string message;
    if (!readRegistryFile(text, plan, &line, message)) {
        error = lineError(name, line, message);
        return false;
    }
    result->ignored = plan.ignored;
    return apply(name, plan, result, error);
}

bool importRegistryFile(const char* path, RegistryImport* result, std::string& error)
{
    FILE* f = fopen(path, "rb");
    std::string text;
    bool readOk = f != 0;
    if (f) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        readOk = !ferror(f);
        fclose(f);
    }
    if (!readOk) {
        error = std::string(path) + ": cannot be read";
        return false;
    }
    return importRegistryText(path, text, result, error);
}

std::string describeImport(const char* path, const RegistryImport& result)
{
    std::string line = std::string("Imported ") + path + ": " + counted(result.keys, "key", "keys") + ", " +
                       counted(result.values, "string value", "string values");
    if (result.others)
        line += ", " + counted(result.others, "value of another type", "values of other types");
    if (result.deleted)
        line += ", " + counted(result.deleted, "deletion", "deletions");
    if (result.ignored)
        line += ", " + counted(result.ignored, "value under a deleted key ignored", "values under deleted keys ignored");
    return line + ".";
}
