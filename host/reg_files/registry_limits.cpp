// The registry's limits on key and value names, and the messages that refuse a name over them.
#include "registry_limits.h"

bool keyNameFits(size_t characters, std::string& message)
{
    if (characters <= kRegistryMaxKeyName)
        return true;
    message = "a key name of " + std::to_string(characters) + " characters (the registry takes at most " +
              std::to_string(kRegistryMaxKeyName) + ")";
    return false;
}

bool valueNameFits(size_t characters, std::string& message)
{
    if (characters <= kRegistryMaxValueName)
        return true;
    message = "a value name of " + std::to_string(characters) + " characters (the registry takes at most " +
              std::to_string(kRegistryMaxValueName) + ")";
    return false;
}

bool keyDepthFits(size_t depth, std::string& message)
{
    if (depth <= kRegistryMaxDepth)
        return true;
    message = "a key more than " + std::to_string(kRegistryMaxDepth) + " levels deep (the registry's limit)";
    return false;
}

bool keyPathFits(size_t characters, std::string& message)
{
    if (characters <= kRegistryMaxPath)
        return true;
    message = "a key path of " + std::to_string(characters) + " characters (the registry takes at most " +
              std::to_string(kRegistryMaxPath) + " in one call)";
    return false;
}
