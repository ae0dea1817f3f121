// Loading and unloading modules for the program: the host's reasons as the program's errors.
#pragma once

#include <string>

// Both give false with the host's one-line reason, which starts with the path as given.
bool loadModule(const std::string& path, std::string& error);
bool unloadModule(const std::string& path, std::string& error);
