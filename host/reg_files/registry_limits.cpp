// The registry's limits on key and value names, and the messages that refuse a name over them.
#include "registry_limits.h"

namespace {

// "a key name of 300 characters (the registry takes at most 255)", with what follows the limit.
bool lengthFits(size_t characters, size_t most, const char* what, const char* after, std::string& message)
{
    if (characters <= most)
        return true;
    message = std::string("a ") + what + " of " + std::to_string(characters) +
              " characters (the registry takes at most " + std::to_string(most) + after + ")";
    return false;
}

}  // namespace

bool keyNameFits(size_t characters, std::string& message)
{
    return lengthFits(characters, kRegistryMaxKeyName, "key name", "", message);
}

bool valueNameFits(size_t characters, std::string& message)
{
    return lengthFits(characters, kRegistryMaxValueName, "value name", "", message);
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
    return lengthFits(characters, kRegistryMaxPath, "key path", " in one call", message);
}
