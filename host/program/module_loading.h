// Loading and unloading modules for the program: where bare names are found, and the host's
// reasons as the program's errors.
#pragma once

#include <string>
#include <vector>

// Both give false with the host's one-line reason, which starts with the path as given.
bool loadModule(const std::string& path, std::string& error);
bool unloadModule(const std::string& path, std::string& error);
// Where a bare module name is looked for: beside the script first (script is its file as given; 0
// or "-", standard input, has no folder), then in each of the folders, then beside the program.
void addModuleFolders(const char* script, const std::vector<const char*>& folders);
