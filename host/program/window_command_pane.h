// Window mode's command-line pane: the transcript as the host prints it, and the input being typed.
#pragma once

#include <windows.h>

#include <cstdio>

// Creates the pane in the frame and makes it the host's output; every piece of transcript text
// also goes to transcript (when not 0), flushed at once.
HWND createCommandPane(HWND frame, FILE* transcript);
// Shows the pending input on the pane's last line, after "Command: ".
void showPendingInput(const char* pending);
