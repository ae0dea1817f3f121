// The program's own error lines, which start with the name it was called by.
#pragma once

#include <string>

// What people typed (scripts/host passes it on in VOREL_PROGRAM_NAME), or the program file's own
// name without its folder and extension.
void setProgramName(const char* argv0);
const std::string& programName();

// A line of its own on standard error: "NAME: message".
void complain(const std::string& message);
