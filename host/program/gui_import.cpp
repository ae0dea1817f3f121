// Imports a REGEDIT4 registration file: its keys under HKEY_LOCAL_MACHINE and their string values.
#include "gui_import.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

struct Operation {
    enum Kind { kCreateKey, kDeleteKey, kSetValue, kDeleteValue } kind;
    std::string key, name, data;
};

const char kRoot[] = "HKEY_LOCAL_MACHINE";

std::string trimmed(const std::string& s)
{
    size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string lineError(int line, const std::string& message) { return "line " + std::to_string(line) + ": " + message; }

// A quoted text starting at text[*at] == '"'; moves *at past the closing quote.
bool readQuoted(const std::string& text, size_t* at, std::string* out, std::string& message)
{
    out->clear();
    for (size_t i = *at + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            *at = i + 1;
            return true;
        }
        if (c != '\\') {
            *out += c;
            continue;
        }
        if (++i >= text.size())
            break;
        switch (text[i]) {
        case '\\': *out += '\\'; break;
        case '"': *out += '"'; break;
        case 'n': *out += '\n'; break;
        default:
            message = std::string("unknown escape \\") + text[i];
            return false;
        }
    }
    message = "unterminated quoted text";
    return false;
}

void skipBlanks(const std::string& text, size_t* at)
{
    while (*at < text.size() && (text[*at] == ' ' || text[*at] == '\t'))
        ++*at;
}

// "dword:0000002a", "hex:41,42", "hex(7):..." name data of other types.
bool isOtherType(const std::string& data)
{
    size_t colon = data.find(':');
    if (colon == std::string::npos)
        return false;
    std::string type = data.substr(0, colon);
    for (char& c : type)
        c = (char)tolower((unsigned char)c);
    if (type == "dword" || type == "hex")
        return true;
    return type.size() > 5 && type.compare(0, 4, "hex(") == 0 && type.back() == ')';
}

bool parseKeyLine(const std::string& line, int number, std::vector<Operation>& operations, bool* deleted,
                  std::string& error)
{
    size_t close = line.rfind(']');
    if (close == std::string::npos || close != line.size() - 1) {
        error = lineError(number, "a key line ends with ]");
        return false;
    }
    std::string path = line.substr(1, close - 1);
    *deleted = !path.empty() && path[0] == '-';
    if (*deleted)
        path.erase(0, 1);
    size_t slash = path.find('\\');
    std::string root = path.substr(0, slash);
    if (_stricmp(root.c_str(), kRoot) != 0) {
        error = lineError(number, "only keys under HKEY_LOCAL_MACHINE are imported, not " + root);
        return false;
    }
    if (slash == std::string::npos || slash + 1 >= path.size()) {
        error = lineError(number, "no key named under HKEY_LOCAL_MACHINE");
        return false;
    }
    operations.push_back({*deleted ? Operation::kDeleteKey : Operation::kCreateKey, path.substr(slash + 1), "", ""});
    return true;
}

bool parseValueLine(const std::string& line, int number, const std::string& key, std::vector<Operation>& operations,
                    int* skipped, std::string& error)
{
    std::string message, name, data;
    size_t at = 0;
    if (line[0] == '@') {
        at = 1;
    } else if (line[0] != '"') {
        error = lineError(number, "expected [KEY], \"NAME\"=... or @=...");
        return false;
    } else if (!readQuoted(line, &at, &name, message)) {
        error = lineError(number, message);
        return false;
    }
    skipBlanks(line, &at);
    if (at >= line.size() || line[at] != '=') {
        error = lineError(number, "expected = after the value name");
        return false;
    }
    ++at;
    skipBlanks(line, &at);
    std::string rest = line.substr(at);
    if (rest == "-") {
        operations.push_back({Operation::kDeleteValue, key, name, ""});
        return true;
    }
    if (isOtherType(rest)) {
        ++*skipped;
        return true;
    }
    if (rest.empty() || rest[0] != '"') {
        error = lineError(number, "expected \"DATA\", - or a typed value");
        return false;
    }
    size_t end = 0;
    if (!readQuoted(rest, &end, &data, message)) {
        error = lineError(number, message);
        return false;
    }
    if (!trimmed(rest.substr(end)).empty()) {
        error = lineError(number, "text after the closing quote");
        return false;
    }
    operations.push_back({Operation::kSetValue, key, name, data});
    return true;
}

bool parse(const std::string& text, std::vector<Operation>& operations, int* skipped, std::string& error)
{
    // Logical lines: a line ending in a backslash goes on in the next one (long hex data).
    std::vector<std::pair<int, std::string>> lines;
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int number = 0;
    bool continued = false;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = trimmed(text.substr(start, end - start));
        ++number;
        start = end + 1;
        bool goesOn = !line.empty() && line.back() == '\\';
        if (goesOn)
            line.pop_back();
        if (continued)
            lines.back().second += line;
        else
            lines.push_back({number, line});
        continued = goesOn;
    }
    size_t first = 0;
    while (first < lines.size() && lines[first].second.empty())
        ++first;
    if (first == lines.size() || lines[first].second != "REGEDIT4") {
        error = lineError(first < lines.size() ? lines[first].first : 1, "not a REGEDIT4 file");
        return false;
    }
    std::string key;
    bool keyDeleted = false;
    for (size_t i = first + 1; i < lines.size(); ++i) {
        const std::string& line = lines[i].second;
        int n = lines[i].first;
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            if (!parseKeyLine(line, n, operations, &keyDeleted, error))
                return false;
            key = operations.back().key;
            continue;
        }
        if (key.empty() || keyDeleted) {
            error = lineError(n, key.empty() ? "a value before the first [KEY]" : "a value under a deleted key");
            return false;
        }
        if (!parseValueLine(line, n, key, operations, skipped, error))
            return false;
    }
    return true;
}

std::string systemError(const char* what, const std::string& key, LONG code)
{
    return std::string(what) + " HKEY_LOCAL_MACHINE\\" + key + " (error " + std::to_string(code) + ")";
}

bool apply(const std::vector<Operation>& operations, RegistryImport* result, std::string& error)
{
    HKEY open = 0;
    bool ok = true;
    for (const Operation& op : operations) {
        LONG code = ERROR_SUCCESS;
        if (op.kind == Operation::kCreateKey || op.kind == Operation::kDeleteKey) {
            if (open)
                RegCloseKey(open);
            open = 0;
        }
        if (op.kind == Operation::kCreateKey) {
            code = RegCreateKeyExA(HKEY_LOCAL_MACHINE, op.key.c_str(), 0, 0, 0, KEY_SET_VALUE, 0, &open, 0);
            if (code != ERROR_SUCCESS) {
                error = systemError("cannot create", op.key, code);
                ok = false;
                break;
            }
            ++result->keys;
        } else if (op.kind == Operation::kDeleteKey) {
            code = RegDeleteTreeA(HKEY_LOCAL_MACHINE, op.key.c_str());
            if (code == ERROR_SUCCESS)
                ++result->deleted;
        } else if (op.kind == Operation::kSetValue) {
            code = RegSetValueExA(open, op.name.empty() ? 0 : op.name.c_str(), 0, REG_SZ, (const BYTE*)op.data.c_str(),
                                  (DWORD)op.data.size() + 1);
            if (code != ERROR_SUCCESS) {
                error = systemError("cannot write a value to", op.key, code);
                ok = false;
                break;
            }
            ++result->values;
        } else if (RegDeleteValueA(open, op.name.empty() ? 0 : op.name.c_str()) == ERROR_SUCCESS) {
            ++result->deleted;
        }
    }
    if (open)
        RegCloseKey(open);
    return ok;
}

std::string counted(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

bool importRegistryText(const std::string& text, RegistryImport* result, std::string& error)
{
    *result = RegistryImport();
    std::vector<Operation> operations;
    int skipped = 0;
    if (!parse(text, operations, &skipped, error))
        return false;
    result->skipped = skipped;
    return apply(operations, result, error);
}

bool importRegistryFile(const char* path, RegistryImport* result, std::string& error)
{
    FILE* f = fopen(path, "rb");
    if (!f) {
        error = "cannot be read";
        return false;
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    bool readOk = !ferror(f);
    fclose(f);
    if (!readOk) {
        error = "cannot be read";
        return false;
    }
    return importRegistryText(text, result, error);
}

std::string describeImport(const char* path, const RegistryImport& result)
{
    std::string line = std::string("Imported ") + path + ": " + counted(result.keys, "key", "keys") + ", " +
                       counted(result.values, "string value", "string values");
    if (result.deleted)
        line += ", " + counted(result.deleted, "deletion", "deletions");
    if (result.skipped)
        line += ", " + counted(result.skipped, "value of another type skipped", "values of other types skipped");
    return line + ".";
}
