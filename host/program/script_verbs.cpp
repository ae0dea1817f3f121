// The session script's verbs in one table: what each takes, checks and does.
#include "script_verbs.h"

#include "dialog_actions.h"
#include "expect_actions.h"
#include "host_control.h"
#include "module_loading.h"
#include "quoted_text.h"
#include "registry_actions.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

bool parseInt(const std::string& s, long lo, long hi, long* value)
{
    if (s.empty())
        return false;
    char* end = 0;
    long v = strtol(s.c_str(), &end, 10);
    if (*end || v < lo || v > hi)
        return false;
    *value = v;
    return true;
}

std::string scriptActionText(const ScriptTokens& tokens, size_t from)
{
    std::string text;
    for (size_t i = from; i < tokens.size(); ++i)
        text += (i > from ? " " : "") + (tokens.isQuoted(i) ? shownQuoted(tokens[i]) : shownText(tokens[i]));
    return text;
}

namespace {

// Text typed key by key is queued as key events before it goes out.
const size_t kMaxTypedText = 65536;

bool typeable(const std::string& text)
{
    for (char c : text)
        if (c != '\n' && c != '\r' && (hostKeyScan(c) == -1 || (hostKeyScan(c) & 0xFF) == 0xFF))
            return false;
    return true;
}

ScriptTokens argumentsOf(const ScriptTokens& t) { return ScriptTokens(t.begin() + 1, t.end()); }

// ---- checks, before the session starts

// The file functions take a path as 8-bit text of at most MAX_PATH; a much longer one they would
// cut to its length modulo 65536 and open another file.
bool checkModulePath(const ScriptTokens& t, std::string& error)
{
    if (t[1].size() < MAX_PATH)
        return true;
    error = t[0] + ": a file path of " + std::to_string(t[1].size()) + " characters (at most " +
            std::to_string(MAX_PATH - 1) + ")";
    return false;
}

bool checkTypedLength(const std::string& verb, const std::string& text, std::string& error)
{
    if (text.size() <= kMaxTypedText)
        return true;
    error = verb + ": a text of " + std::to_string(text.size()) + " characters to type (at most " +
            std::to_string(kMaxTypedText) + ")";
    return false;
}

bool checkTyped(const ScriptTokens& t, std::string& error)
{
    if (!typeable(t[1])) {
        error = t[0] + ": a character that no key types";
        return false;
    }
    return checkTypedLength(t[0], t[1], error);
}

bool checkChord(const ScriptTokens& t, std::string& error)
{
    int modifiers;
    UINT virtualKey;
    if (hostParseChord(t[1].c_str(), &modifiers, &virtualKey))
        return true;
    error = "press: unknown key " + shownQuoted(t[1]);
    return false;
}

bool checkVariable(const ScriptTokens& t, std::string& error)
{
    if (_stricmp(t[1].c_str(), "snapmode") == 0 || _stricmp(t[1].c_str(), "orthomode") == 0)
        return true;
    error = t[0] + ": unknown system variable " + shownQuoted(t[1]);
    return false;
}

bool checkSetting(const ScriptTokens& t, std::string& error)
{
    long value;
    if (!checkVariable(t, error))
        return false;
    if (parseInt(t[2], -32768, 32767, &value))
        return true;
    error = "setvar: the value must be an integer from -32768 to 32767";
    return false;
}

bool checkRequest(const ScriptTokens& t, std::string& error)
{
    HostRequest request;
    if (hostRequestFromName(t[1].c_str(), &request))
        return true;
    error = t[0] + ": unknown input request " + shownQuoted(t[1]);
    return false;
}

bool checkRegistry(const ScriptTokens& t, std::string& error) { return checkRegistryAction(argumentsOf(t), error); }

bool checkDialog(const ScriptTokens& t, std::string& error)
{
    size_t args = t.size() - 1;
    long value;
    if (!checkTypedLength(t[0], args == 3 ? t[3] : t[1], error))
        return false;
    const std::string& what = t[1];
    if ((what == "show" && args == 1) ||
        ((what == "click" || what == "select") && args == 2 && parseInt(t[2], -1, 65535, &value)) ||
        (what == "type" && args == 3 && parseInt(t[2], 0, 65535, &value) && typeable(t[3])))
        return true;
    error = "dialog: expected show, click ID, select ROW or type ID TEXT";
    return false;
}

// ---- what they do

// The host's reason starts with the path as given: a long one is shown in part.
std::string shownReason(const std::string& path, const std::string& reason)
{
    if (reason.compare(0, path.size(), path) != 0)
        return reason;
    return shownText(path) + reason.substr(path.size());
}

bool runLoad(const ScriptTokens& t, std::string& error)
{
    if (loadModule(t[1], error))
        return true;
    error = "cannot load " + shownReason(t[1], error);
    return false;
}

// A locked module, or one whose command is running, stays; the host has said so on the command
// line.
bool runUnload(const ScriptTokens& t, std::string& error)
{
    if (unloadModule(t[1], error) || hostModuleInfo(t[1].c_str(), 0, 0))
        return true;
    error = "cannot unload " + shownReason(t[1], error);
    return false;
}

bool runNew(const ScriptTokens& t, std::string& error)
{
    if (hostNewDrawing(t[1].c_str()))
        return true;
    error = "a drawing named " + shownText(t[1]) + " is already open";
    return false;
}

// A drawing a running command works in stays; the host has said so on the command line.
bool runClose(const ScriptTokens&, std::string& error)
{
    if (hostCloseDrawing() || hostActiveDrawingName())
        return true;
    error = "close: no drawing is open";
    return false;
}

bool runActivate(const ScriptTokens& t, std::string& error)
{
    if (hostActivateDrawing(t[1].c_str()))
        return true;
    error = "activate: no drawing named " + shownText(t[1]);
    return false;
}

bool runCommand(const ScriptTokens& t, std::string&)
{
    hostTypeKeys(t[1].c_str());
    hostPressKey(0, VK_RETURN);
    return true;
}

bool runType(const ScriptTokens& t, std::string&)
{
    hostTypeKeys(t[1].c_str());
    return true;
}

bool runPress(const ScriptTokens& t, std::string&)
{
    int modifiers;
    UINT virtualKey;
    hostParseChord(t[1].c_str(), &modifiers, &virtualKey);
    hostPressKey(modifiers, virtualKey);
    return true;
}

// Variables and requests are the active drawing's.
bool needDrawing(const ScriptTokens& t, std::string& error)
{
    if (hostActiveDrawingName())
        return true;
    error = t[0] + ": no drawing is open";
    return false;
}

// A variable's name as getvar prints it.
std::string lowerCase(std::string name)
{
    for (char& c : name)
        c = (char)tolower((unsigned char)c);
    return name;
}

bool runGetvar(const ScriptTokens& t, std::string& error)
{
    if (!needDrawing(t, error))
        return false;
    std::string name = lowerCase(t[1]);
    int value = 0;
    hostGetVar(name.c_str(), &value);
    hostPrintf("%s = %d\n", name.c_str(), value);
    return true;
}

bool runSetvar(const ScriptTokens& t, std::string& error)
{
    if (!needDrawing(t, error))
        return false;
    hostSetVar(lowerCase(t[1]).c_str(), atoi(t[2].c_str()));
    return true;
}

bool runRequestHalf(const ScriptTokens& t, std::string& error)
{
    if (!needDrawing(t, error))
        return false;
    HostRequest request;
    hostRequestFromName(t[1].c_str(), &request);
    t[0] == "begin" ? hostBeginRequest(request) : hostEndRequest(request);
    return true;
}

bool runRegistry(const ScriptTokens& t, std::string& error)
{
    if (runRegistryAction(argumentsOf(t), error))
        return true;
    error = "reg: " + error;
    return false;
}

bool runDialog(const ScriptTokens& t, std::string& error)
{
    if (runDialogAction(argumentsOf(t), error))
        return true;
    error = "dialog: " + error;
    return false;
}

bool runEcho(const ScriptTokens& t, std::string&)
{
    std::string text;
    for (size_t i = 1; i < t.size(); ++i)
        text += (i > 1 ? " " : "") + t[i];
    hostPrintf("%s\n", text.c_str());
    return true;
}

bool runModules(const ScriptTokens&, std::string&)
{
    hostPrintModules();
    return true;
}

const ScriptVerb kVerbs[] = {
    {"load", 1, 1, checkModulePath, runLoad, kExitModuleError},
    {"unload", 1, 1, checkModulePath, runUnload, kExitScriptError},
    {"new", 1, 1, 0, runNew, kExitScriptError},
    {"close", 0, 0, 0, runClose, kExitScriptError},
    {"activate", 1, 1, 0, runActivate, kExitScriptError},
    {"command", 1, 1, checkTyped, runCommand, kExitScriptError},
    {"type", 1, 1, checkTyped, runType, kExitScriptError},
    {"press", 1, 1, checkChord, runPress, kExitScriptError},
    {"getvar", 1, 1, checkVariable, runGetvar, kExitScriptError},
    {"setvar", 2, 2, checkSetting, runSetvar, kExitScriptError},
    {"begin", 1, 1, checkRequest, runRequestHalf, kExitScriptError},
    {"end", 1, 1, checkRequest, runRequestHalf, kExitScriptError},
    {"reg", 2, 5, checkRegistry, runRegistry, kExitScriptError},
    {"dialog", 1, 3, checkDialog, runDialog, kExitScriptError},
    {"echo", 0, 1000, 0, runEcho, kExitScriptError},
    {"expect", 2, 4, checkExpectAction, runExpectAction, kExitExpectFailed},
    {"modules", 0, 0, 0, runModules, kExitScriptError},
};

}  // namespace

bool checkScriptAction(const ScriptTokens& tokens, const ScriptVerb** verb, std::string& error)
{
    // Every token ends up a zero-terminated name or text, which a NUL byte would silently cut.
    for (const std::string& token : tokens)
        if (token.find('\0') != std::string::npos) {
            error = "a NUL byte (\\x00) would cut the name or text there; reg raw writes any bytes";
            return false;
        }
    *verb = 0;
    for (const ScriptVerb& v : kVerbs)
        if (tokens[0] == v.name)
            *verb = &v;
    if (!*verb) {
        error = "unknown action " + shownQuoted(tokens[0]);
        return false;
    }
    int args = (int)tokens.size() - 1;
    // Where a verb takes several, too many is said with the count: 1001 words to echo say more
    // than "wrong".
    if (args > (*verb)->maxArgs && (*verb)->maxArgs > 1) {
        error = tokens[0] + ": " + std::to_string(args) + " arguments, more than the " +
                std::to_string((*verb)->maxArgs) + " it takes";
        return false;
    }
    if (args < (*verb)->minArgs || args > (*verb)->maxArgs) {
        error = tokens[0] + ": wrong number of arguments";
        return false;
    }
    return !(*verb)->check || (*verb)->check(tokens, error);
}
