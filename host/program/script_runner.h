// Running a session script's actions against the host, also inside the modal loops they open.
#pragma once

#include "exit_codes.h"
#include "script_reader.h"

// While on, each action is printed on standard error as "FILE:LINE: action" before it runs.
void traceScriptActions(bool on);

// Runs the actions; at their end unloads every module and ends the transcript's last line. A
// failed action prints its error line on standard error and ends the session there with its exit
// code, the modules left as they are. Gives the exit code.
ExitCode runSessionScript(const std::string& name, const std::vector<ScriptAction>& actions);

// Window mode: runs the actions the same way, then returns kExitOk with everything left as it is,
// so the person at the window goes on by hand, also in a dialog the script left open. A failed
// action ends the session as above.
ExitCode runSessionScriptThenStay(const std::string& name, const std::vector<ScriptAction>& actions);
