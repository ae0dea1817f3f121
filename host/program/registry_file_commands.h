// --import and --export: a registration file into the registry or out of it, and the program's
// lines about it.
#pragma once

#include "exit_codes.h"

ExitCode importFile(const char* path);
// With sandbox, the scratch registry is exported.
ExitCode exportFile(const char* path, const char* key, bool sandbox);
// One line on standard error when an import was cut short since the program last ran (killed, or
// out of time), naming the file and how far it got; said once.
void reportUnfinishedImport();
