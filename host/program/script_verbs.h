// The session script's verbs: for each its name, its arguments, what is checked before the
// session starts and what it does.
#pragma once

#include "exit_codes.h"

#include <string>
#include <vector>

// An action's tokens: the verb's name, then its arguments, and which of them the script wrote in
// double quotes (a check tells the text "missing" from the word missing by it).
struct ScriptTokens : std::vector<std::string> {
    using std::vector<std::string>::vector;
    std::vector<bool> quoted;  // by token; a token past its end was written bare

    bool isQuoted(size_t index) const { return index < quoted.size() && quoted[index]; }
};

struct ScriptVerb {
    const char* name;
    int minArgs, maxArgs;
    // What can be checked before the session starts, beyond the count; false with a message.
    bool (*check)(const ScriptTokens& tokens, std::string& error);
    // Does it; false with the message of a script error.
    bool (*run)(const ScriptTokens& tokens, std::string& error);
    // What the session ends with when the action fails.
    ExitCode failure;
};

// The verb of an action, whose tokens it checks whole (the arguments it takes, what it names).
bool checkScriptAction(const ScriptTokens& tokens, const ScriptVerb** verb, std::string& error);
// A whole number from lo to hi, in digits with an optional sign and nothing else.
bool parseInt(const std::string& s, long lo, long hi, long* value);
// The tokens from the one at from on as the script wrote them, quoted ones in quotes, long ones
// shown in part.
std::string scriptActionText(const ScriptTokens& tokens, size_t from);
