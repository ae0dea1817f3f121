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
// A value of the key at a script's PATH (HKLM\...): false when the key or the value is missing.
bool readRegistryValue(const std::string& path, const std::string& name, DWORD* type, std::string* bytes);
// A value's data as reg list shows it: "TEXT" for a string, else TYPE hex:41,42.
std::string shownRegistryData(DWORD type, const std::string& bytes);
