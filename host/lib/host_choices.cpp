// The host's own choices where its contract leaves it free, read once from the environment, so
// that the tests run the same modules under each of them.
#include "host_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Choice {
    const char* variable;
    const char* usual;  // the default, also for an unset or empty variable
    const char* other;
};

const Choice kAttach = {"VOREL_HOST_ATTACH", "once", "twice"};
const Choice kRegistry = {"VOREL_HOST_REGISTRY", "dictionary", "subclass"};

// True for the other value; a value that is neither is said on standard error, and the usual one
// holds.
bool otherChosen(const Choice& choice)
{
    const char* value = getenv(choice.variable);
    if (!value || !*value || strcmp(value, choice.usual) == 0)
        return false;
    if (strcmp(value, choice.other) == 0)
        return true;
    fprintf(stderr, "%s: %s is \"%s\"; it takes %s or %s (%s holds)\n", hostProgramName(), choice.variable, value,
            choice.usual, choice.other, choice.usual);
    return false;
}

}  // namespace

bool hostAttachesTwice()
{
    static const bool twice = otherChosen(kAttach);
    return twice;
}

bool hostRegistryIsSubclass()
{
    static const bool subclass = otherChosen(kRegistry);
    return subclass;
}
