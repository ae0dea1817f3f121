// The session script's registry actions, on HKLM or HKCU paths (redirected in a sandbox).
#include "registry_actions.h"

#include "host_control.h"
#include "quoted_text.h"

#include <cstdio>

namespace {

struct TypeName {
    const char* name;
    DWORD type;
};

const TypeName typeNames[] = {
    {"REG_NONE", REG_NONE},           {"REG_SZ", REG_SZ},       {"REG_EXPAND_SZ", REG_EXPAND_SZ},
    {"REG_BINARY", REG_BINARY},       {"REG_DWORD", REG_DWORD}, {"REG_DWORD_BIG_ENDIAN", REG_DWORD_BIG_ENDIAN},
    {"REG_LINK", REG_LINK},           {"REG_MULTI_SZ", REG_MULTI_SZ}, {"REG_QWORD", REG_QWORD},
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
    if (_stricmp(head.c_str(), "HKLM") == 0 || _stricmp(head.c_str(), "HKEY_LOCAL_MACHINE") == 0)
        *root = HKEY_LOCAL_MACHINE;
    else if (_stricmp(head.c_str(), "HKCU") == 0 || _stricmp(head.c_str(), "HKEY_CURRENT_USER") == 0)
        *root = HKEY_CURRENT_USER;
    else
        return false;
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

void listValues(HKEY root, const std::string& subkey)
{
    HKEY key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        hostPrintf("(no key)\n");
        return;
    }
    for (DWORD i = 0;; ++i) {
        char name[16384];
        BYTE data[65536];
        DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
        if (RegEnumValueA(key, i, name, &nameSize, 0, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        std::string shown = nameSize ? std::string(name, nameSize) : "(default)";
        std::string bytes((const char*)data, dataSize);
        if (type == REG_SZ) {
            if (!bytes.empty() && bytes.back() == '\0')
                bytes.pop_back();  // the terminating zero; anything else stays visible
            hostPrintf("%s = %s\n", shown.c_str(), quoted(bytes).c_str());
        } else {
            std::string hex;
            for (size_t b = 0; b < bytes.size(); ++b) {
                char buf[4];
                snprintf(buf, sizeof buf, b ? ",%02x" : "%02x", (unsigned char)bytes[b]);
                hex += buf;
            }
            hostPrintf("%s = %s hex:%s\n", shown.c_str(), typeName(type).c_str(), hex.c_str());
        }
    }
    RegCloseKey(key);
}

bool setValue(HKEY root, const std::string& subkey, const std::string& name, DWORD type, const std::string& bytes,
              std::string& message)
{
    HKEY key;
    if (RegCreateKeyExA(root, subkey.c_str(), 0, 0, 0, KEY_ALL_ACCESS, 0, &key, 0) != ERROR_SUCCESS) {
        message = "cannot create the key " + subkey;
        return false;
    }
    LONG result = RegSetValueExA(key, name.c_str(), 0, type, (const BYTE*)bytes.data(), (DWORD)bytes.size());
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        message = "cannot set the value " + name;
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
    if (args[0] == "raw" && !parseType(args[3], &type)) {
        message = "reg raw: unknown value type \"" + args[3] + "\"";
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
        if (RegCreateKeyExA(root, subkey.c_str(), 0, 0, 0, KEY_ALL_ACCESS, 0, &key, 0) != ERROR_SUCCESS) {
            message = "cannot create the key " + subkey;
            return false;
        }
        RegCloseKey(key);
    } else if (verb == "set") {
        return setValue(root, subkey, args[2], REG_SZ, args[3] + '\0', message);
    } else if (verb == "raw") {
        parseType(args[3], &type);
        parseHex(args[4], &bytes);
        return setValue(root, subkey, args[2], type, bytes, message);
    } else if (verb == "delete") {
        if (args.size() == 3) {
            HKEY key;
            if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
                RegDeleteValueA(key, args[2].c_str());
                RegCloseKey(key);
            }
        } else {
            RegDeleteTreeA(root, subkey.c_str());
            RegDeleteKeyA(root, subkey.c_str());
        }
    } else if (verb == "list") {
        listValues(root, subkey);
    }
    return true;
}
