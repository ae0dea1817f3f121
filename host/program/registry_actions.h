// The session script's "reg ..." actions: set up and inspect registry values.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// args are the tokens after "reg". Both give false with a one-line message on bad arguments.
bool checkRegistryAction(const std::vector<std::string>& args, std::string& message);
bool runRegistryAction(const std::vector<std::string>& args, std::string& message);
// Prints every value of an open key as reg list does; false with a message when the registry
// refuses one (the key deleted meanwhile, for one), after printing those before it.
bool listRegistryKey(HKEY key, std::string& message);
