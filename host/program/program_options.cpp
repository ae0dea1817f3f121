// The host program's options in one table, which the parser and the help both read.
#include "program_options.h"

#include "quoted_text.h"

#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <vector>

namespace {

enum OptionId {
    kOptHelp = 'h',
    kOptScript = 1000, kOptGui, kOptSandbox, kOptTimeout, kOptTranscript, kOptImport, kOptExport, kOptVersion
};

struct ProgramOption {
    OptionId id;
    const char* name;
    const char* value;  // what follows the option in the help; 0 when it takes none
    const char* needs;  // what the message on a missing value says it needs
    const char* help;
};

// In the order the help lists them, which is also the order an ambiguous abbreviation's matches
// are named in.
const ProgramOption kOptions[] = {
    {kOptScript, "script", "FILE", "a FILE", "run the session script FILE (- reads standard input)"},
    {kOptGui, "gui", 0, 0, "open the host's window; a script given runs in it first"},
    {kOptSandbox, "sandbox", 0, 0, "redirect HKLM and HKCU to scratch keys for the run, deleted at exit"},
    {kOptTimeout, "timeout", "SECONDS", "SECONDS",
     "end with exit code 3 after SECONDS, 1 to 86400 (default 30; the window: none)"},
    {kOptTranscript, "transcript", "FILE", "a FILE", "also write the transcript to FILE"},
    {kOptImport, "import", "FILE", "a FILE", "import a .reg file into the registry, as regedit /s does, and exit"},
    {kOptExport, "export", "FILE KEY", "a FILE and a KEY",
     "write KEY and everything under it to a .reg file, as regedit does, and exit"},
    {kOptHelp, "help", 0, 0, "show this help and exit"},
    {kOptVersion, "version", 0, 0, "show the version and exit"},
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
    bool information = false;  // --help or --version
    bool malformed = false;    // one getopt_long refused
    bool otherThanImport = false;
    bool otherThanExport = false;

    void note(int id)
    {
        gui = gui || id == kOptGui;
        information = information || id == kOptHelp || id == kOptVersion;
        malformed = malformed || id == ':' || id == '?';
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
    case kOptImport: takeFileName(id, &o.importFile, line); break;
    case kOptExport: takeFileName(id, &o.exportFile, line); break;
    case kOptTimeout:
        o.timeoutGiven = true;
        if (!parseTimeout(optarg, &o.timeoutSeconds))
            refuse(line, "--timeout takes a whole number of seconds from 1 to " +
                         std::to_string(kMaxTimeoutSeconds) + ", not " + typedQuoted(optarg));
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
    else if (!o.importFile && !o.exportFile && !o.script && !o.gui)
        refuse(line, "nothing to do: give --script FILE, --gui, --import FILE or --export FILE KEY");
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv)
{
    CommandLine line;
    OptionsSeen seen;
    opterr = 0;
    // Every argument is looked at, even past the first that decides the request: whether the
    // window opens depends on them all.
    int id;
    while ((id = getopt_long(argc, argv, ":h", getoptTable(), 0)) != -1) {
        seen.note(id);
        if (line.request == CommandLine::kRun)
            takeOption(id, argv, line);
    }
    line.windowMode = seen.gui && !seen.malformed && !seen.information;
    if (line.request == CommandLine::kRun)
        checkTogether(argc, argv, seen, line);
    return line;
}

void printHelp(const std::string& name)
{
    const char* n = name.c_str();
    printf("Usage: %s [--sandbox] [--timeout SECONDS] [--transcript FILE] --script FILE\n"
           "       %s --gui [--sandbox] [--timeout SECONDS] [--transcript FILE] [--script FILE]\n"
           "       %s --import FILE [--timeout SECONDS]\n"
           "       %s [--sandbox] [--timeout SECONDS] --export FILE KEY\n"
           "Runs the Vorel stand-in host: a session script headless or in the host's window, the\n"
           "transcript on standard output; or imports or exports a registration file.\n\n",
           n, n, n, n);
    for (const ProgramOption& o : kOptions) {
        std::string form = o.id < 256 ? std::string("-") + (char)o.id + ", --" : std::string("    --");
        form += o.name;
        if (o.value)
            form += std::string(" ") + o.value;
        printf("  %-23s%s\n", form.c_str(), o.help);
    }
    printf("\nExit codes: 0 done, 1 a module or the host could not start, 2 a script or usage error,\n"
           "3 the time limit, 4 a file could not be read or written, or an import or export was refused.\n");
}
