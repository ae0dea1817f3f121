// Reads session scripts and runs their actions against the host, also from inside modal dialogs.
#include "session_script.h"

#include "dialog_actions.h"
#include "host_control.h"
#include "module_loading.h"
#include "quoted_text.h"
#include "registry_actions.h"
#include "system_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace {

// What a script may hold, checked as it is read, so that no script makes the host run out of
// memory. A line has room for any action on a value of 1 MiB (the registry's standard limit)
// written out whole, four characters a byte as \xNN, with the longest path and value name.
const size_t kMaxScriptBytes = 64 << 20;
const size_t kMaxLineBytes = 8 << 20;
const size_t kMaxScriptTokens = 1 << 20;
// Text typed key by key is queued as key events before it goes out.
const size_t kMaxTypedText = 65536;

struct ActionShape {
    const char* name;
    int minArgs, maxArgs;
};

const ActionShape shapes[] = {
    {"load", 1, 1},   {"unload", 1, 1},  {"new", 1, 1},    {"close", 0, 0},  {"activate", 1, 1},
    {"command", 1, 1}, {"type", 1, 1},   {"press", 1, 1},  {"getvar", 1, 1}, {"setvar", 2, 2},
    {"begin", 1, 1},  {"end", 1, 1},     {"reg", 2, 5},    {"dialog", 1, 3}, {"echo", 0, 1000},
};

// An error line: what it quotes of the script shows its control bytes escaped, never raw.
std::string at(const std::string& name, int line, const std::string& message)
{
    return escapedControls(name + ":" + std::to_string(line) + ": " + message);
}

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

bool typeable(const std::string& text)
{
    for (char c : text)
        if (c != '\n' && c != '\r' && (VkKeyScanA(c) == -1 || (VkKeyScanA(c) & 0xFF) == 0xFF))
            return false;
    return true;
}

bool isVariable(const std::string& name)
{
    return _stricmp(name.c_str(), "snapmode") == 0 || _stricmp(name.c_str(), "orthomode") == 0;
}

// Splits one line into at most maxTokens tokens; false with a message on bad quoting or more.
bool tokenize(const std::string& line, size_t maxTokens, std::vector<std::string>& tokens, std::string& message)
{
    size_t i = 0, n = line.size();
    for (;;) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= n || line[i] == '#')
            return true;
        if (tokens.size() == maxTokens) {
            message = "more than " + std::to_string(kMaxScriptTokens) + " tokens in the script";
            return false;
        }
        std::string token;
        if (line[i] != '"') {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                token += line[i++];
            tokens.push_back(token);
            continue;
        }
        ++i;
        for (;;) {
            if (i >= n) {
                message = "unterminated quoted text";
                return false;
            }
            char c = line[i++];
            if (c == '"')
                break;
            if (c != '\\') {
                token += c;
                continue;
            }
            if (i >= n) {
                message = "unterminated quoted text";
                return false;
            }
            char e = line[i++];
            switch (e) {
            case '"': token += '"'; break;
            case '\\': token += '\\'; break;
            case 't': token += '\t'; break;
            case 'n': token += '\n'; break;
            case 'r': token += '\r'; break;
            case 'x': {
                int digits = 0, value = 0;
                while (digits < 2 && i < n && isxdigit((unsigned char)line[i])) {
                    char h = line[i++];
                    value = value * 16 + (isdigit((unsigned char)h) ? h - '0' : (tolower(h) - 'a' + 10));
                    ++digits;
                }
                if (digits == 0) {
                    message = "\\x needs hex digits";
                    return false;
                }
                token += (char)value;
                break;
            }
            default:
                message = std::string("unknown escape \\") + e;
                return false;
            }
        }
        if (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            message = "text after a closing quote";
            return false;
        }
        tokens.push_back(token);
    }
}

// Checks what can be checked before the session starts; false with a message.
bool checkAction(const std::vector<std::string>& t, std::string& message)
{
    // Every token ends up a zero-terminated name or text, which a NUL byte would silently cut.
    for (const std::string& token : t)
        if (token.find('\0') != std::string::npos) {
            message = "a NUL byte (\\x00) would cut the name or text there; reg raw writes any bytes";
            return false;
        }
    const ActionShape* shape = 0;
    for (const ActionShape& s : shapes)
        if (t[0] == s.name)
            shape = &s;
    if (!shape) {
        message = "unknown action " + shownQuoted(t[0]);
        return false;
    }
    int args = (int)t.size() - 1;
    if (args < shape->minArgs || args > shape->maxArgs) {
        message = t[0] + ": wrong number of arguments";
        return false;
    }
    const std::string& a = args > 0 ? t[1] : t[0];
    long value;
    int mods;
    UINT vk;
    HostRequest request;
    // The file functions take a path as 8-bit text of at most MAX_PATH; a much longer one they
    // would cut to its length modulo 65536 and open another file.
    if ((t[0] == "load" || t[0] == "unload") && a.size() >= MAX_PATH) {
        message = t[0] + ": a file path of " + std::to_string(a.size()) + " characters (at most " +
                  std::to_string(MAX_PATH - 1) + ")";
        return false;
    }
    if (t[0] == "press" && !hostParseChord(a.c_str(), &mods, &vk)) {
        message = "press: unknown key " + shownQuoted(a);
        return false;
    }
    if ((t[0] == "command" || t[0] == "type") && !typeable(a)) {
        message = t[0] + ": a character that no key types";
        return false;
    }
    const std::string& typed = t[0] == "dialog" && args == 3 ? t[3] : a;
    if ((t[0] == "command" || t[0] == "type" || t[0] == "dialog") && typed.size() > kMaxTypedText) {
        message = t[0] + ": a text of " + std::to_string(typed.size()) + " characters to type (at most " +
                  std::to_string(kMaxTypedText) + ")";
        return false;
    }
    if ((t[0] == "getvar" || t[0] == "setvar") && !isVariable(a)) {
        message = t[0] + ": unknown system variable " + shownQuoted(a);
        return false;
    }
    if (t[0] == "setvar" && !parseInt(t[2], -32768, 32767, &value)) {
        message = "setvar: the value must be an integer from -32768 to 32767";
        return false;
    }
    if ((t[0] == "begin" || t[0] == "end") && !hostRequestFromName(a.c_str(), &request)) {
        message = t[0] + ": unknown input request " + shownQuoted(a);
        return false;
    }
    if (t[0] == "reg")
        return checkRegistryAction(std::vector<std::string>(t.begin() + 1, t.end()), message);
    if (t[0] == "dialog") {
        const std::string& what = t[1];
        bool ok = (what == "show" && args == 1) ||
                  ((what == "click" || what == "select") && args == 2 && parseInt(t[2], -1, 65535, &value)) ||
                  (what == "type" && args == 3 && parseInt(t[2], 0, 65535, &value) && typeable(t[3]));
        if (!ok) {
            message = "dialog: expected show, click ID, select ROW or type ID TEXT";
            return false;
        }
    }
    return true;
}

// Takes a script line by line, checking each as it comes.
class ScriptParser {
public:
    ScriptParser(const std::string& name, std::vector<ScriptAction>& actions) : name_(name), actions_(actions) {}

    // The line being read: the number the next line added gets.
    int line() const { return lineNumber_ + 1; }

    bool add(const std::string& line, std::string& error)
    {
        ++lineNumber_;
        ScriptAction action{lineNumber_, {}};
        std::string message;
        if (!tokenize(line, kMaxScriptTokens - tokens_, action.tokens, message) ||
            (!action.tokens.empty() && !checkAction(action.tokens, message))) {
            error = at(name_, lineNumber_, message);
            return false;
        }
        tokens_ += action.tokens.size();
        if (!action.tokens.empty())
            actions_.push_back(std::move(action));
        return true;
    }

private:
    const std::string& name_;
    std::vector<ScriptAction>& actions_;
    int lineNumber_ = 0;
    size_t tokens_ = 0;
};

// Reads f to its end through parser, within the limits; false at the first fault.
bool readLines(FILE* f, const std::string& name, ScriptParser& parser, std::string& error, bool& unreadable)
{
    static char chunk[1 << 16];
    std::string line;
    size_t total = 0;
    for (;;) {
        size_t n = fread(chunk, 1, sizeof chunk, f);
        if (n == 0)
            break;
        size_t take = n < kMaxScriptBytes - total ? n : kMaxScriptBytes - total;
        total += take;
        for (size_t start = 0; start < take;) {
            const char* newline = (const char*)memchr(chunk + start, '\n', take - start);
            size_t end = newline ? (size_t)(newline - chunk) : take;
            if (line.size() + (end - start) > kMaxLineBytes) {
                error = at(name, parser.line(), "a line longer than " + std::to_string(kMaxLineBytes >> 20) +
                                                    " MiB (" + std::to_string(kMaxLineBytes) + " bytes)");
                return false;
            }
            line.append(chunk + start, end - start);
            start = end;
            if (newline) {
                if (!parser.add(line, error))
                    return false;
                line.clear();
                ++start;
            }
        }
        if (take < n) {
            error = at(name, parser.line(), "the script is longer than " + std::to_string(kMaxScriptBytes >> 20) +
                                                " MiB (" + std::to_string(kMaxScriptBytes) + " bytes)");
            return false;
        }
    }
    if (ferror(f)) {
        error = escapedControls(name.c_str()) + ": cannot be read (" + systemText(GetLastError()) + ")";
        unreadable = true;
        return false;
    }
    return line.empty() || parser.add(line, error);
}

// The running session, reachable from the idle turns of a modal dialog.
const std::vector<ScriptAction>* session = 0;
std::string sessionName;
size_t nextAction = 0;
bool stayAtEnd = false;

[[noreturn]] void finish(int code)
{
    if (code == kExitOk)
        hostUnloadAllModules();
    hostEndOpenLine();
    hostEndRegistrySandbox();
    fflush(stdout);
    fflush(stderr);
    ExitProcess(code);
}

[[noreturn]] void failAt(int line, const std::string& message, int code)
{
    fprintf(stderr, "%s\n", at(sessionName, line, message).c_str());
    finish(code);
}

// The host's reason starts with the path as given: a long one is shown in part.
std::string shownReason(const std::string& path, const std::string& reason)
{
    if (reason.compare(0, path.size(), path) != 0)
        return reason;
    return shownText(path) + reason.substr(path.size());
}

void runAction(const ScriptAction& action)
{
    const std::vector<std::string>& t = action.tokens;
    const std::string& verb = t[0];
    const char* a = t.size() > 1 ? t[1].c_str() : "";
    std::string reason;
    if (verb == "load") {
        if (!loadModule(t[1], reason))
            failAt(action.line, "cannot load " + shownReason(t[1], reason), kExitModuleError);
    } else if (verb == "unload") {
        // A locked module, or one whose command is running, stays; the host has said so on the
        // command line.
        if (!unloadModule(t[1], reason) && !hostModuleInfo(a, 0, 0))
            failAt(action.line, "cannot unload " + shownReason(t[1], reason), kExitScriptError);
    } else if (verb == "new") {
        if (!hostNewDrawing(a))
            failAt(action.line, "a drawing named " + shownText(t[1]) + " is already open", kExitScriptError);
    } else if (verb == "close") {
        // A drawing a running command works in stays; the host has said so on the command line.
        if (!hostCloseDrawing() && !hostActiveDrawingName())
            failAt(action.line, "close: no drawing is open", kExitScriptError);
    } else if (verb == "activate") {
        if (!hostActivateDrawing(a))
            failAt(action.line, "activate: no drawing named " + shownText(t[1]), kExitScriptError);
    } else if (verb == "command") {
        hostTypeKeys(a);
        hostPressKey(0, VK_RETURN);
    } else if (verb == "type") {
        hostTypeKeys(a);
    } else if (verb == "press") {
        int modifiers;
        UINT vk;
        hostParseChord(a, &modifiers, &vk);
        hostPressKey(modifiers, vk);
    } else if (verb == "getvar" || verb == "setvar") {
        if (!hostActiveDrawingName())
            failAt(action.line, verb + ": no drawing is open", kExitScriptError);
        std::string name = t[1];
        for (char& c : name)
            c = (char)tolower((unsigned char)c);
        if (verb == "setvar") {
            hostSetVar(name.c_str(), atoi(t[2].c_str()));
        } else {
            int value = 0;
            hostGetVar(name.c_str(), &value);
            hostPrintf("%s = %d\n", name.c_str(), value);
        }
    } else if (verb == "begin" || verb == "end") {
        if (!hostActiveDrawingName())
            failAt(action.line, verb + ": no drawing is open", kExitScriptError);
        HostRequest request;
        hostRequestFromName(a, &request);
        verb == "begin" ? hostBeginRequest(request) : hostEndRequest(request);
    } else if (verb == "reg") {
        std::string message;
        if (!runRegistryAction(std::vector<std::string>(t.begin() + 1, t.end()), message))
            failAt(action.line, "reg: " + message, kExitScriptError);
    } else if (verb == "dialog") {
        std::string message;
        if (!findOpenDialog())
            failAt(action.line, "dialog: no dialog is open", kExitScriptError);
        if (!runDialogAction(std::vector<std::string>(t.begin() + 1, t.end()), message))
            failAt(action.line, "dialog: " + message, kExitScriptError);
    } else if (verb == "echo") {
        std::string text;
        for (size_t i = 1; i < t.size(); ++i)
            text += (i > 1 ? " " : "") + t[i];
        hostPrintf("%s\n", text.c_str());
    }
}

// A modal dialog went idle: the session goes on inside it.
bool continueInDialog(HWND dialog)
{
    if (nextAction >= session->size()) {
        if (stayAtEnd)  // the dialog is the person's now
            return false;
        int line = session->empty() ? 1 : session->back().line;
        failAt(line, "a dialog is still open at the end of the script", kExitScriptError);
    }
    runAction((*session)[nextAction++]);
    return true;
}

void runActions(const std::string& name, const std::vector<ScriptAction>& actions)
{
    session = &actions;
    sessionName = name;
    hostSetIdleHandler(continueInDialog);
    while (nextAction < actions.size()) {
        runAction(actions[nextAction++]);
        hostFlushInput();
        hostPumpMessages();
    }
}

}  // namespace

bool readSessionScript(const std::string& name, std::vector<ScriptAction>& actions, std::string& error,
                       bool* unreadable)
{
    bool cannotRead = false;
    if (!unreadable)
        unreadable = &cannotRead;
    *unreadable = false;
    FILE* f = name == "-" ? stdin : fopen(name.c_str(), "rb");
    if (!f) {
        error = escapedControls(name.c_str()) + ": cannot be read (" + systemText(GetLastError()) + ")";
        *unreadable = true;
        return false;
    }
    // The bytes as they are: a text-mode stream would end at a Ctrl+Z byte.
    if (f == stdin)
        _setmode(_fileno(stdin), _O_BINARY);
    ScriptParser parser(name, actions);
    bool ok = readLines(f, name, parser, error, *unreadable);
    if (f != stdin)
        fclose(f);
    return ok;
}

int runSessionScript(const std::string& name, const std::vector<ScriptAction>& actions)
{
    runActions(name, actions);
    finish(kExitOk);
}

void runSessionScriptThenStay(const std::string& name, const std::vector<ScriptAction>& actions)
{
    stayAtEnd = true;
    runActions(name, actions);
}
