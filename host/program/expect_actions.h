// The session script's "expect ..." actions: what must hold at that point of the session.
#pragma once

#include "script_verbs.h"

#include <string>

// tokens are the whole action, "expect" first. The check takes the forms the help names;
// running gives false with "expected WHAT, found WHAT" when what it states does not hold.
bool checkExpectAction(const ScriptTokens& tokens, std::string& error);
bool runExpectAction(const ScriptTokens& tokens, std::string& error);
