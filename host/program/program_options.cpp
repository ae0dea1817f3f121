// The host program's options in one table for the parser; their help is help.txt, which
// scripts/host prints too before a build.
#include "program_options.h"

#include "program_text.h"
#include "quoted_text.h"

#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <vector>

#ifndef VOREL_VERSION_STRING
#error VOREL_VERSION_STRING is defined by the build
#endif

namespace {

enum OptionId {
    kOptHelp = 'h',
    kOptScript = 1000,
    kOptGui,
    kOptSandbox,
    kOptTimeout,
    kOptTranscript,
    kOptImport,
    kOptExport,
    kOptVersion,
    kOptTrace,
    kOptCheck,
    kOptModulePath
};

struct ProgramOption {
    OptionId id;
    const char* name;
    const char* value;  // what follows the option, as the help names it; 0 when it takes none
    const char* needs;  // what the message on a missing value says it needs
};

// In the order the help (help.txt) lists them, which is also the order an ambiguous abbreviation's
// matches are named in.
const ProgramOption kOptions[] = {
    {kOptScript, "script", "FILE", "a FILE"},
    {kOptGui, "gui", 0, 0},
    {kOptSandbox, "sandbox", 0, 0},
    {kOptTimeout, "timeout", "SECONDS", "SECONDS"},
    {kOptTranscript, "transcript", "FILE", "a FILE"},
    {kOptTrace, "trace", 0, 0},
    {kOptCheck, "check", 0, 0},
    {kOptModulePath, "module-path", "DIR", "a DIR"},
    {kOptImport, "import", "FILE", "a FILE"},
    {kOptExport, "export", "FILE KEY", "a FILE and a KEY"},
    {kOptHelp, "help", 0, 0},
    {kOptVersion, "version", 0, 0},
};

// The run's time limit: a day is more than any script needs, and its milliseconds fit Sleep.
const unsigned long kMaxTimeoutSeconds = 86400;

const ProgramOption* findOption(int id)
{
    for (const ProgramOption& o : kOptions)
        if (o.id == id)
            return &o;
    return 0;
}

// The table as getopt_long takes it, ending in a zero entry.
const option* getoptTable()
{
    static std::vector<option> table;
    if (table.empty()) {
        for (const ProgramOption& o : kOptions)
            table.push_back({o.name, o.value ? required_argument : no_argument, 0, o.id});
        table.push_back({0, 0, 0, 0});
    }
    return table.data();
}

// An argument as typed, in quotes, with its control bytes escaped.
std::string typedQuoted(const char* text) { return "\"" + escapedControls(text) + "\""; }

// The option a failed getopt_long looked at, without a value given with "=".
std::string offendingOption(char** argv)
{
    if (optopt > 0 && optopt < 256)
        return std::string("-") + (char)optopt;
    std::string arg = argv[optind - 1];
    return arg.substr(0, arg.find('='));
}

// An abbreviation getopt_long refused matches several options, or it matches none.
std::string unknownOption(const std::string& given)
{
    std::string matches;
    int count = 0;
    if (given.size() > 2 && given[1] == '-')
        for (const ProgramOption& o : kOptions)
            if (strncmp(o.name, given.c_str() + 2, given.size() - 2) == 0)
                matches += std::string(count++ ? ", --" : "--") + o.name;
    if (count > 1)
        return "option " + typedQuoted(given.c_str()) + " is ambiguous: " + matches;
    return "unknown option " + typedQuoted(given.c_str());
}

// A missing value, or one given with "=" to an option that takes none.
std::string badValue(char** argv)
{
    const ProgramOption* o = findOption(optopt);
    std::string name = std::string("--") + (o ? o->name : "?");
    if (strchr(argv[optind - 1], '=') || !o || !o->needs)
        return name + " takes no value";
    return name + " needs " + o->needs;
}

// Whole seconds from 1 to kMaxTimeoutSeconds, in digits only: no sign, no space, no overflow.
bool parseTimeout(const char* text, unsigned long* seconds)
{
    unsigned long value = 0;
    if (!*text)
        return false;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + (unsigned long)(*c - '0');
        if (value > kMaxTimeoutSeconds)
            return false;
    }
    if (value < 1)
        return false;
    *seconds = value;
    return true;
}

void refuse(CommandLine& line, const std::string& error)
{
    line.request = CommandLine::kUsageError;
    line.error = error;
}

// An empty name is no file: refused as a missing one is, before the system is asked about it.
void takeFileName(int id, const char** name, CommandLine& line)
{
    const ProgramOption* o = findOption(id);
    if (*optarg)
        *name = optarg;
    else
        refuse(line, std::string("--") + o->name + " needs " + o->needs + ", not an empty name");
}

// What the options seen so far say beyond their values.
struct OptionsSeen {
    bool gui = false;
    bool timeout = false;
    bool otherThanImport = false;
    bool otherThanExport = false;

    void note(int id)
    {
        gui = gui || id == kOptGui;
        timeout = timeout || id == kOptTimeout;
        otherThanImport = otherThanImport || (id != kOptImport && id != kOptTimeout);
        otherThanExport = otherThanExport || (id != kOptExport && id != kOptTimeout && id != kOptSandbox);
    }
};

// One option, while nothing before it has decided the request.
void takeOption(int id, char** argv, CommandLine& line)
{
    ProgramOptions& o = line.options;
    switch (id) {
    case kOptHelp: line.request = CommandLine::kShowHelp; break;
    case kOptVersion: line.request = CommandLine::kShowVersion; break;
    case kOptScript: takeFileName(id, &o.script, line); break;
    case kOptGui: o.gui = true; break;
    case kOptSandbox: o.sandbox = true; break;
    case kOptTranscript: takeFileName(id, &o.transcript, line); break;
    case kOptTrace: o.trace = true; break;
    case kOptCheck: o.check = true; break;
    case kOptModulePath: o.modulePaths.push_back(optarg); break;
    case kOptImport: takeFileName(id, &o.importFile, line); break;
    case kOptExport: takeFileName(id, &o.exportFile, line); break;
    case kOptTimeout:
        if (!parseTimeout(optarg, &o.timeoutSeconds))
            refuse(line, "--timeout takes a whole number of seconds from 1 to " + std::to_string(kMaxTimeoutSeconds) +
                             ", not " + typedQuoted(optarg));
        break;
    case ':': refuse(line, badValue(argv)); break;
    default: refuse(line, unknownOption(offendingOption(argv)));
    }
}

// What the options ask for together, once each was taken.
void checkTogether(int argc, char** argv, const OptionsSeen& seen, CommandLine& line)
{
    ProgramOptions& o = line.options;
    // --export's KEY is the one argument that is no option.
    if (o.exportFile && optind < argc)
        o.exportKey = argv[optind++];
    if (optind < argc)
        refuse(line, "unexpected argument " + typedQuoted(argv[optind]));
    else if (o.exportFile && !o.exportKey)
        refuse(line, "--export needs a FILE and a KEY");
    else if (o.importFile && seen.otherThanImport)
        refuse(line, "--import writes to the registry and exits; it takes no other option but --timeout");
    else if (o.exportFile && seen.otherThanExport)
        refuse(line, "--export writes a file and exits; it takes no other option but --sandbox and --timeout");
    else if (o.check && (o.gui || !o.script))
        refuse(line, "--check reads a --script FILE and exits; it takes no --gui");
    else if (!o.importFile && !o.exportFile && !o.script && !o.gui)
        refuse(line, "nothing to do: give --script FILE, --gui, --import FILE or --export FILE KEY");
    // A person at the window takes the time they need unless a limit is given.
    if (o.gui && !seen.timeout)
        o.timeoutSeconds = 0;
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv)
{
    CommandLine line;
    OptionsSeen seen;
    opterr = 0;
    optind = 0;  // from the first argument, getopt's state started afresh
    // Every argument is looked at, even past the first that decides the request: whether the
    // window opens depends on them all.
    int id;
    while ((id = getopt_long(argc, argv, ":h", getoptTable(), 0)) != -1) {
        seen.note(id);
        if (line.request == CommandLine::kRun)
            takeOption(id, argv, line);
    }
    if (line.request == CommandLine::kRun)
        checkTogether(argc, argv, seen, line);
    // A usage error is one whatever the display: only a command line that runs opens the window.
    line.windowMode = seen.gui && line.request == CommandLine::kRun;
    return line;
}

namespace {

void replaceAll(std::string& text, const std::string& field, const std::string& value)
{
    for (size_t at = 0; (at = text.find(field, at)) != std::string::npos; at += value.size())
        text.replace(at, field.size(), value);
}

// The text with each {program} and {version} filled in.
std::string filledIn(std::string text, const std::string& name)
{
    replaceAll(text, "{program}", name);
    replaceAll(text, "{version}", VOREL_VERSION_STRING);
    return text;
}

}  // namespace

void printHelp(const std::string& name) { fputs(filledIn(kHelpText, name).c_str(), stdout); }

void printVersion(const std::string& name) { fputs(filledIn(kVersionText, name).c_str(), stdout); }
