// The program's own error lines, which start with the name it was called by.
#include "program_messages.h"

#include "host_control.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string name = "vhost";

std::string ownName(const char* argv0)
{
    std::string own = argv0 && *argv0 ? argv0 : "vhost";
    own = own.substr(own.find_last_of("\\/") + 1);
    size_t dot = own.rfind('.');
    if (dot != std::string::npos && dot > 0)
        own.erase(dot);
    return own;
}

}  // namespace

void setProgramName(const char* argv0)
{
    const char* typed = getenv("VOREL_PROGRAM_NAME");
    name = typed && *typed ? typed : ownName(argv0);
    hostSetProgramName(name.c_str());
}

const std::string& programName() { return name; }

void complain(const std::string& message) { fprintf(stderr, "%s: %s\n", name.c_str(), message.c_str()); }
