// The session script's registry actions, on HKLM or HKCU paths (redirected in a sandbox).
#include "registry_actions.h"

#include "host_control.h"
#include "quoted_text.h"
#include "registry_limits.h"
#include "registry_roots.h"
#include "registry_text.h"

#include <cstdio>
#include <vector>

namespace {

struct TypeName {
    const char* name;
    DWORD type;
};

const TypeName typeNames[] = {
    {"REG_NONE", REG_NONE},           {"REG_SZ", REG_SZ},
    {"REG_EXPAND_SZ", REG_EXPAND_SZ}, {"REG_BINARY", REG_BINARY},
    {"REG_DWORD", REG_DWORD},         {"REG_DWORD_BIG_ENDIAN", REG_DWORD_BIG_ENDIAN},
    {"REG_LINK", REG_LINK},           {"REG_MULTI_SZ", REG_MULTI_SZ},
    {"REG_QWORD", REG_QWORD},
};

struct Shape {
    const char* name;
    size_t minArgs, maxArgs;  // after the verb
};

const Shape shapes[] = {{"create", 1, 1}, {"set", 3, 3}, {"raw", 4, 4}, {"delete", 1, 2}, {"list", 1, 1}};

// "HKLM\Software\X" -> root and subkey; false for another root.
bool splitPath(const std::string& path, HKEY* root, std::string* subkey)
{
    size_t slash = path.find('\\');
    std::string head = path.substr(0, slash);
    *subkey = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    const RegistryRoot* named = rootByName(head, RootUse::kSessionScript);
    if (!named)
        named = rootByShortName(head, RootUse::kSessionScript);
    if (!named)
        return false;
    *root = named->key;
    return !subkey->empty();
}

bool parseType(const std::string& text, DWORD* type)
{
    for (const TypeName& t : typeNames)
        if (_stricmp(t.name, text.c_str()) == 0) {
            *type = t.type;
            return true;
        }
    return false;
}

bool parseHex(const std::string& text, std::string* bytes)
{
    std::string digits;
    for (char c : text)
        if (c != ',' && c != ' ')
            digits += c;
    if (digits.size() % 2)
        return false;
    bytes->clear();
    for (size_t i = 0; i < digits.size(); i += 2) {
        unsigned value;
        if (!isxdigit((unsigned char)digits[i]) || !isxdigit((unsigned char)digits[i + 1]) ||
            sscanf(digits.substr(i, 2).c_str(), "%2x", &value) != 1)
            return false;
        *bytes += (char)value;
    }
    return true;
}

std::string typeName(DWORD type)
{
    for (const TypeName& t : typeNames)
        if (t.type == type)
            return t.name;
    return "type" + std::to_string(type);
}

// A name's length as the registry counts it: the characters the ANSI text converts to.
size_t registryLength(const std::string& name) { return wideFromAnsi(name).size(); }

// The registry holds text values as UTF-16; a script writes and reads them as ANSI text, as the
// 8-bit registry functions would convert them. Those functions take no path over MAX_PATH, so the
// actions use the wide ones and convert here.
bool isTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::string storedData(DWORD type, const std::string& bytes)
{
    if (!isTextType(type))
        return bytes;
    std::wstring wide = wideFromAnsi(bytes);
    return std::string((const char*)wide.data(), wide.size() * sizeof(wchar_t));
}

std::string shownBytes(DWORD type, const BYTE* data, DWORD size)
{
    if (!isTextType(type))
        return std::string((const char*)data, size);
    return ansiFromWide(std::wstring((const wchar_t*)data, size / sizeof(wchar_t)));
}

// The path and every name in it within the registry's limits, so that none is cut on the way.
bool checkKeyPath(const std::string& subkey, std::string& message)
{
    size_t depth = 0;
    for (size_t start = 0; start <= subkey.size();) {
        size_t end = subkey.find('\\', start);
        if (end == std::string::npos)
            end = subkey.size();
        if (end > start && (!keyNameFits(registryLength(subkey.substr(start, end - start)), message) ||
                            !keyDepthFits(++depth, message)))
            return false;
        start = end + 1;
    }
    return keyPathFits(registryLength(subkey), message);
}

// What reg list shows of a value's data at most; the rest is counted.
const size_t kShownData = 1024;

// A string that lacks its terminating zero is marked: a program that reads it whole gets text
// running on past its end, so the listing must not show it as the same string with its zero.
const char kNoTerminatingZero[] = " (no terminating zero)";

std::string shownData(DWORD type, std::string bytes)
{
    bool unterminated = type == REG_SZ && (bytes.empty() || bytes.back() != '\0');
    if (type == REG_SZ && !unterminated)
        bytes.pop_back();  // the terminating zero; anything else stays visible
    size_t leftOut = bytes.size() > kShownData ? bytes.size() - kShownData : 0;
    bytes.resize(bytes.size() - leftOut);
    std::string shown;
    if (type == REG_SZ) {
        shown = quoted(bytes);
    } else {
        shown = typeName(type) + " hex:";
        for (size_t b = 0; b < bytes.size(); ++b) {
            char buf[4];
            snprintf(buf, sizeof buf, b ? ",%02x" : "%02x", (unsigned char)bytes[b]);
            shown += buf;
        }
    }
    if (leftOut)
        shown += "... (" + std::to_string(leftOut) + (leftOut == 1 ? " more byte)" : " more bytes)");
    if (unterminated)
        shown += kNoTerminatingZero;
    return shown;
}

bool listValues(HKEY root, const std::string& subkey, std::string& message)
{
    HKEY key;
    if (RegOpenKeyExW(root, wideFromAnsi(subkey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        hostPrintf("(no key)\n");
        return true;
    }
    bool ok = listRegistryKey(key, message);
    RegCloseKey(key);
    if (!ok)
        message = "cannot list " + shownText(subkey) + ": " + message;
    return ok;
}

bool createKey(HKEY root, const std::string& subkey, HKEY* key, std::string& message)
{
    std::wstring path = wideFromAnsi(subkey);
    if (RegCreateKeyExW(root, path.c_str(), 0, 0, 0, KEY_ALL_ACCESS, 0, key, 0) == ERROR_SUCCESS)
        return true;
    message = "cannot create the key " + shownText(subkey);
    return false;
}

// What is not there is deleted already; any other refusal is said.
bool deleteKeyOrValue(HKEY root, const std::string& subkey, const std::string* valueName, std::string& message)
{
    std::wstring path = wideFromAnsi(subkey);
    LONG result;
    if (valueName) {
        HKEY key;
        result = RegOpenKeyExW(root, path.c_str(), 0, KEY_SET_VALUE, &key);
        if (result == ERROR_SUCCESS) {
            result = RegDeleteValueW(key, wideFromAnsi(*valueName).c_str());
            RegCloseKey(key);
        }
    } else {
        result = RegDeleteTreeW(root, path.c_str());
        if (result == ERROR_SUCCESS)
            result = RegDeleteKeyW(root, path.c_str());
    }
    if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND)
        return true;
    message = "cannot delete " + shownText(valueName ? *valueName : subkey) + " (error " + std::to_string(result) + ")";
    return false;
}

bool setValue(HKEY root, const std::string& subkey, const std::string& name, DWORD type, const std::string& bytes,
              std::string& message)
{
    HKEY key;
    if (!createKey(root, subkey, &key, message))
        return false;
    // The registry counts a zero character just past a string's bytes as a terminating zero its
    // writer forgot: a character that is not zero follows them, so that exactly the bytes given are
    // stored, with a terminating zero only where the script wrote one.
    std::string stored = storedData(type, bytes);
    std::string followed = stored + "\x01\x01";
    LONG result =
        RegSetValueExW(key, wideFromAnsi(name).c_str(), 0, type, (const BYTE*)followed.data(), (DWORD)stored.size());
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        message = "cannot set the value " + shownText(name);
        return false;
    }
    return true;
}

}  // namespace

bool checkRegistryAction(const std::vector<std::string>& args, std::string& message)
{
    const Shape* shape = 0;
    for (const Shape& s : shapes)
        if (args[0] == s.name)
            shape = &s;
    if (!shape) {
        message = "reg: expected create, set, raw, delete or list";
        return false;
    }
    if (args.size() - 1 < shape->minArgs || args.size() - 1 > shape->maxArgs) {
        message = "reg " + args[0] + ": wrong number of arguments";
        return false;
    }
    HKEY root;
    std::string subkey, bytes;
    DWORD type;
    if (!splitPath(args[1], &root, &subkey)) {
        message = "reg: a path starts with HKLM\\ or HKCU\\ and names a key";
        return false;
    }
    std::string limit;
    if (!checkKeyPath(subkey, limit) || (args.size() > 2 && !valueNameFits(registryLength(args[2]), limit))) {
        message = "reg " + args[0] + ": " + limit;
        return false;
    }
    if (args[0] == "raw" && !parseType(args[3], &type)) {
        message = "reg raw: unknown value type " + shownQuoted(args[3]);
        return false;
    }
    if (args[0] == "raw" && !parseHex(args[4], &bytes)) {
        message = "reg raw: data must be hex bytes like 41,42,00";
        return false;
    }
    return true;
}

bool runRegistryAction(const std::vector<std::string>& args, std::string& message)
{
    HKEY root;
    std::string subkey, bytes;
    DWORD type = REG_NONE;
    splitPath(args[1], &root, &subkey);
    const std::string& verb = args[0];
    if (verb == "create") {
        HKEY key;
        if (!createKey(root, subkey, &key, message))
            return false;
        RegCloseKey(key);
    } else if (verb == "set") {
        return setValue(root, subkey, args[2], REG_SZ, args[3] + '\0', message);
    } else if (verb == "raw") {
        parseType(args[3], &type);
        parseHex(args[4], &bytes);
        return setValue(root, subkey, args[2], type, bytes, message);
    } else if (verb == "delete") {
        return deleteKeyOrValue(root, subkey, args.size() == 3 ? &args[2] : 0, message);
    } else if (verb == "list") {
        return listValues(root, subkey, message);
    }
    return true;
}

// The buffers take the longest name and data the key reports; a value that grew past them since is
// read again with the key's new sizes, a few times. Any other error ends the listing with a message.
bool listRegistryKey(HKEY key, std::string& message)
{
    std::vector<wchar_t> name;
    std::vector<BYTE> data;
    for (DWORD i = 0, retries = 0;;) {
        DWORD maxName = 0, maxData = 0;
        if (name.empty()) {
            LONG info = RegQueryInfoKeyW(key, 0, 0, 0, 0, 0, 0, 0, &maxName, &maxData, 0, 0);
            if (info != ERROR_SUCCESS) {
                message = "the registry refused the key's sizes (error " + std::to_string(info) + ")";
                return false;
            }
            name.resize(maxName + 1);
            data.resize(maxData + 1);
        }
        DWORD nameSize = (DWORD)name.size(), dataSize = (DWORD)data.size(), type = 0;
        LONG result = RegEnumValueW(key, i, name.data(), &nameSize, 0, &type, data.data(), &dataSize);
        if (result == ERROR_NO_MORE_ITEMS)
            return true;
        if (result == ERROR_MORE_DATA && ++retries <= 3) {
            name.clear();
            continue;
        }
        if (result != ERROR_SUCCESS) {
            message = "the registry refused value " + std::to_string(i) + " (error " + std::to_string(result) + ")";
            return false;
        }
        // A name may hold any character: one a terminal acts on, or a line break, is escaped.
        std::string shownName =
            nameSize ? escapedControls(ansiFromWide(std::wstring(name.data(), nameSize))) : "(default)";
        std::string shown = shownData(type, shownBytes(type, data.data(), dataSize));
        hostPrintf("%s = %s\n", shownName.c_str(), shown.c_str());
        ++i;
        retries = 0;
    }
}

bool readRegistryValue(const std::string& path, const std::string& name, DWORD* type, std::string* bytes)
{
    HKEY root, key;
    std::string subkey;
    if (!splitPath(path, &root, &subkey) || RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    LONG result = RegQueryValueExA(key, name.c_str(), 0, type, 0, &size);
    // A value that grows between the two calls is read again.
    while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
        bytes->resize(size);
        result = RegQueryValueExA(key, name.c_str(), 0, type, (BYTE*)&(*bytes)[0], &size);
        if (result == ERROR_SUCCESS) {
            bytes->resize(size);
            break;
        }
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

std::string shownRegistryData(DWORD type, const std::string& bytes) { return shownData(type, bytes); }
