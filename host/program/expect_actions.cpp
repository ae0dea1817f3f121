// The session script's expect actions: each form tells what it states from what it finds.
#include "expect_actions.h"

#include "dialog_actions.h"
#include "host_control.h"
#include "quoted_text.h"
#include "registry_actions.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The tokens after "expect"; a form's check and its test see them whole, the form's name first.
struct ExpectForm {
    const char* name;
    size_t tokens;  // with "expect" and the form's name
    bool (*check)(const ScriptTokens& t);
    // True when what the action states holds; else found says what there is instead.
    bool (*test)(const ScriptTokens& t, std::string* found);
};

bool checkVariable(const ScriptTokens& t)
{
    long value;
    return parseInt(t[2], -32768, 32767, &value);
}

bool testVariable(const ScriptTokens& t, std::string* found)
{
    int value = 0;
    if (!hostActiveDrawingName()) {
        *found = "no drawing open";
        return false;
    }
    hostGetVar(t[1].c_str(), &value);
    *found = std::to_string(value);
    return value == atoi(t[2].c_str());
}

bool testLine(const ScriptTokens& t, std::string* found)
{
    std::string last = hostLastLine();
    *found = shownQuoted(last);
    return last == t[2];
}

// A value's data is "TEXT" in quotes; the bare word missing states there is no such value.
bool checkRegistry(const ScriptTokens& t)
{
    std::string limit;
    return (t.isQuoted(4) || t[4] == "missing") && checkRegistryAction({"set", t[2], t[3], t[4]}, limit);
}

bool testRegistry(const ScriptTokens& t, std::string* found)
{
    DWORD type = REG_NONE;
    std::string bytes;
    if (!readRegistryValue(t[2], t[3], &type, &bytes)) {
        *found = "missing";
        return !t.isQuoted(4);
    }
    *found = shownRegistryData(type, bytes);
    return t.isQuoted(4) && type == REG_SZ && (bytes == t[4] || bytes == t[4] + '\0');
}

// A control's state is the bare word enabled or disabled; its text is in quotes.
bool checkDialog(const ScriptTokens& t)
{
    long id;
    return parseInt(t[2], -1, 65535, &id) && (t.isQuoted(3) || t[3] == "enabled" || t[3] == "disabled");
}

bool testDialog(const ScriptTokens& t, std::string* found)
{
    bool enabled;
    std::string text;
    if (!readDialogControl(t[2], &enabled, &text, *found))
        return false;
    if (t.isQuoted(3)) {
        *found = shownQuoted(text);
        return text == t[3];
    }
    *found = enabled ? "enabled" : "disabled";
    return *found == t[3];
}

// The file functions take a path of at most MAX_PATH characters.
bool checkModule(const ScriptTokens& t) { return t.back().size() < MAX_PATH && (t.size() == 3 || t[2] == "loaded"); }

bool testLoaded(const ScriptTokens& t, std::string* found)
{
    bool loaded = hostModuleInfo(t.back().c_str(), 0, 0);
    *found = loaded ? "loaded" : "not loaded";
    return loaded == (t[1] == "loaded");
}

const ExpectForm kForms[] = {
    {"snapmode", 3, checkVariable, testVariable},
    {"orthomode", 3, checkVariable, testVariable},
    {"line", 3, 0, testLine},
    {"reg", 5, checkRegistry, testRegistry},
    {"dialog", 4, checkDialog, testDialog},
    {"loaded", 3, checkModule, testLoaded},
    {"not", 4, checkModule, testLoaded},
};

const ExpectForm* formOf(const ScriptTokens& t)
{
    for (const ExpectForm& f : kForms)
        if (t[1] == f.name && !t.isQuoted(1))
            return t.size() == f.tokens && (!f.check || f.check(t)) ? &f : 0;
    return 0;
}

}  // namespace

bool checkExpectAction(const ScriptTokens& tokens, std::string& error)
{
    if (formOf(tokens))
        return true;
    error =
        "expect: expected snapmode N, orthomode N, line \"TEXT\", reg PATH NAME \"DATA\"|missing, "
        "dialog ID enabled|disabled|\"TEXT\", loaded FILE or not loaded FILE";
    return false;
}

bool runExpectAction(const ScriptTokens& tokens, std::string& error)
{
    std::string found;
    if (formOf(tokens)->test(tokens, &found))
        return true;
    error = "expected " + scriptActionText(tokens, 1) + ", found " + found;
    return false;
}
