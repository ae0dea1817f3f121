// Window mode: the host as a program a person uses, with a drawing area, a command-line pane,
// a status line and a menu.
#pragma once

#include "exit_codes.h"
#include "script_reader.h"

#include <cstdio>

struct WindowModeOptions {
    const char* programName = "vhost";  // starts its error lines
    bool sandbox = false;  // said in the title: nothing done here lasts
    FILE* transcript = 0;  // also gets every piece of transcript text
    const std::string* scriptName = 0;  // a script to run first, or 0
    const std::vector<ScriptAction>* script = 0;
};

// Opens the window (with Drawing1 open, unless a script runs first), then serves the person until
// File > Exit or the close box; unloads every module and gives the exit code. A script that fails
// ends it at once, with everything left as it is.
ExitCode runWindowMode(const WindowModeOptions& options);
// Tells Wine's display driver whether a window manager runs (scripts/host says so); before the
// scratch registry starts, as the driver reads the real registry.
void followWindowManager();
