// The session script's "reg ..." actions: set up and inspect registry values.
#pragma once

#include <string>
#include <vector>

// args are the tokens after "reg". Both give false with a one-line message on bad arguments.
bool checkRegistryAction(const std::vector<std::string>& args, std::string& message);
bool runRegistryAction(const std::vector<std::string>& args, std::string& message);
