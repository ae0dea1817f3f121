// The host program's command line: one table of options for the parser and the help.
#pragma once

#include <string>
#include <vector>

// What the command line asks for, once it is known to be right.
struct ProgramOptions {
    bool sandbox = false;
    bool gui = false;
    bool trace = false;  // each action on standard error before it runs
    bool check = false;  // the script read and checked only
    unsigned long timeoutSeconds = 30;  // the run's time limit; 0 for none
    const char* script = 0;
    const char* transcript = 0;
    const char* importFile = 0;
    const char* exportFile = 0;
    const char* exportKey = 0;
    std::vector<const char*> modulePaths;  // in the order given
};

struct CommandLine {
    // What the first of the arguments to decide it asks for: the help, the version, or a usage
    // error (error says why); else the run that options describe.
    enum Request { kRun, kShowHelp, kShowVersion, kUsageError } request = kRun;
    std::string error;
    ProgramOptions options;
    // The window opens: --gui on a command line that runs (no usage error, no --help or --version);
    // what a script holds is read in the window.
    bool windowMode = false;
};

CommandLine parseCommandLine(int argc, char** argv);

// The usage, a line for each option and the exit codes; name is the program's name as typed.
void printHelp(const std::string& name);
void printVersion(const std::string& name);
