// Session scripts: one action a line, run against the stand-in host.
#pragma once

#include "exit_codes.h"

#include <string>
#include <vector>

struct ScriptAction {
    int line;
    std::vector<std::string> tokens;
};

// Reads the script file name ("-": standard input) and checks it whole before anything runs. It
// reads within limits (64 MiB a script, 8 MiB a line, 1,048,576 tokens) and no further than the
// first fault. On an error gives false with "FILE:LINE: message" in error, or "FILE: cannot be
// read (the system's reason)" with *unreadable set.
bool readSessionScript(const std::string& name, std::vector<ScriptAction>& actions, std::string& error,
                       bool* unreadable = 0);

// Runs the actions; gives the exit code. Error lines go to standard error.
int runSessionScript(const std::string& name, const std::vector<ScriptAction>& actions);

// Window mode: runs the actions the same way, then returns with everything left as it is, so the
// person at the window goes on by hand, also in a dialog the script left open. An error still
// ends the program as above.
void runSessionScriptThenStay(const std::string& name, const std::vector<ScriptAction>& actions);
