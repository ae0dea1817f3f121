// The session script's verbs: for each its name, its arguments, what is checked before the
// session starts and what it does.
#pragma once

#include "exit_codes.h"

#include <string>
#include <vector>

// An action's tokens: the verb's name, then its arguments.
typedef std::vector<std::string> ScriptTokens;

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
