// The stand-in host program: loads modules into the host and runs session scripts, headless or
// in the host's window; imports and exports registration files.
#include "exit_codes.h"
#include "gui_import.h"
#include "host_control.h"
#include "quoted_text.h"
#include "reg_export.h"
#include "script_reader.h"
#include "script_runner.h"
#include "system_text.h"
#include "window_frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <io.h>
#include <string>

#ifndef VOREL_VERSION_STRING
#error VOREL_VERSION_STRING is defined by the build
#endif

namespace {

// The name error lines start with: what people typed (scripts/host passes it on), or our own.
std::string programName = "vhost";

enum OptionId {
    kOptScript = 1000, kOptGui, kOptSandbox, kOptTimeout, kOptTranscript, kOptImport, kOptExport, kOptVersion
};

const option kOptions[] = {
    {"script", required_argument, 0, kOptScript},
    {"gui", no_argument, 0, kOptGui},
    {"sandbox", no_argument, 0, kOptSandbox},
    {"timeout", required_argument, 0, kOptTimeout},
    {"transcript", required_argument, 0, kOptTranscript},
    {"import", required_argument, 0, kOptImport},
    {"export", required_argument, 0, kOptExport},
    {"help", no_argument, 0, 'h'},
    {"version", no_argument, 0, kOptVersion},
    {0, 0, 0, 0},
};

// One line of the help for each option.
struct OptionHelp {
    const char* form;
    const char* text;
};
const OptionHelp kHelp[] = {
    {"    --script FILE      ", "run the session script FILE (- reads standard input)"},
    {"    --gui              ", "open the host's window; a script given runs in it first"},
    {"    --sandbox          ", "redirect HKEY_LOCAL_MACHINE to a scratch key for the run, deleted at exit"},
    {"    --timeout SECONDS  ", "end with exit code 3 after SECONDS, 1 to 86400 (default 30; the window: none)"},
    {"    --transcript FILE  ", "also write the transcript to FILE"},
    {"    --import FILE      ", "import a .reg file into the registry, as regedit /s does, and exit"},
    {"    --export FILE KEY  ", "write KEY and everything under it to a .reg file, as regedit does, and exit"},
    {"-h, --help             ", "show this help and exit"},
    {"    --version          ", "show the version and exit"},
};

// What an option's value is called in messages: "--script needs a FILE".
const char* valueName(int id)
{
    return id == kOptTimeout ? "SECONDS" : "FILE";
}

const char* optionName(int id)
{
    for (const option* o = kOptions; o->name; ++o)
        if (o->val == id)
            return o->name;
    return "?";
}

void printHelp()
{
    const char* n = programName.c_str();
    printf("Usage: %s [--sandbox] [--timeout SECONDS] [--transcript FILE] --script FILE\n"
           "       %s --gui [--sandbox] [--timeout SECONDS] [--transcript FILE] [--script FILE]\n"
           "       %s --import FILE [--timeout SECONDS]\n"
           "       %s [--sandbox] [--timeout SECONDS] --export FILE KEY\n"
           "Runs the Vorel stand-in host: a session script headless or in the host's window, the\n"
           "transcript on standard output; or imports or exports a registration file.\n\n",
           n, n, n, n);
    for (const OptionHelp& h : kHelp)
        printf("  %s%s\n", h.form, h.text);
    printf("\nExit codes: 0 done, 1 a module or the host could not start, 2 a script or usage error,\n"
           "3 the time limit, 4 a file could not be read or written, or an import or export was refused.\n");
}

// A line of its own on standard error, starting with the program's name.
void complain(const std::string& message)
{
    fprintf(stderr, "%s: %s\n", programName.c_str(), message.c_str());
}

int usageError(const std::string& message)
{
    complain(message);
    fprintf(stderr, "Try '%s --help'.\n", programName.c_str());
    return kExitScriptError;
}

std::string quoted(const char* text) { return "\"" + escapedControls(text) + "\""; }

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
        for (const option* o = kOptions; o->name; ++o)
            if (strncmp(o->name, given.c_str() + 2, given.size() - 2) == 0)
                matches += std::string(count++ ? ", --" : "--") + o->name;
    if (count > 1)
        return "option " + quoted(given.c_str()) + " is ambiguous: " + matches;
    return "unknown option " + quoted(given.c_str());
}

// The run's time limit: a day is more than any script needs, and its milliseconds fit Sleep.
const unsigned long kMaxTimeoutSeconds = 86400;
DWORD timeoutSeconds = 30;
const char* timedWhat = "the session";
FILE* transcript = 0;
DWORD mainThread = 0;
bool windowMode = false;

DWORD WINAPI watchdog(void* started)
{
    SetEvent(started);
    Sleep(timeoutSeconds * 1000);
    complain(std::string(timedWhat) + " did not finish within " + std::to_string(timeoutSeconds) + " s");
    fflush(stdout);
    if (transcript)
        fflush(transcript);
    hostEndRegistrySandbox();
    if (windowMode && SetThreadDesktop(GetThreadDesktop(mainThread)))
        closeOwnDesktop();
    // Not ExitProcess: the main thread may be inside the C runtime reading a stream that never
    // ends, holding the locks the runtime's shutdown would wait for.
    TerminateProcess(GetCurrentProcess(), kExitTimeout);
    return 0;
}

// Whole seconds from 1 to kMaxTimeoutSeconds, in digits only: no sign, no space, no overflow.
bool parseTimeout(const char* text, DWORD* seconds)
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
    *seconds = (DWORD)value;
    return true;
}

// Headless with --transcript: standard output and the file both get the transcript.
void scriptOutput(const char* text)
{
    fputs(text, stdout);
    fflush(stdout);
    fputs(text, transcript);
    fflush(transcript);
}

int readScript(const char* script, std::string& name, std::vector<ScriptAction>& actions)
{
    name = script;
    ScriptReader reader(name);
    std::string error;
    if (reader.read(actions, error))
        return kExitOk;
    if (reader.unreadable()) {
        complain(error);
        return kExitFileError;
    }
    fprintf(stderr, "%s\n", error.c_str());
    return kExitScriptError;
}

// "FILE:LINE: message" names its place; any other error (the file cannot be read) is the
// program's and starts with its name.
void importError(const char* path, const std::string& error)
{
    std::string place = std::string(path) + ":";
    bool located = error.compare(0, place.size(), place) == 0 && error.size() > place.size() &&
                   error[place.size()] >= '0' && error[place.size()] <= '9';
    if (located)
        fprintf(stderr, "%s\n", error.c_str());
    else
        complain(error);
}

int importFile(const char* path)
{
    RegistryImport result;
    std::string error;
    if (!importRegistryFile(path, &result, error)) {
        importError(path, error);
        return kExitFileError;
    }
    for (const std::string& warning : result.warnings)
        fprintf(stderr, "%s\n", warning.c_str());
    printf("%s\n", describeImport(path, result).c_str());
    return kExitOk;
}

int exportFile(const char* path, const char* key, bool sandbox)
{
    if (sandbox && !hostBeginRegistrySandbox()) {
        complain("cannot make the scratch registry");
        return kExitModuleError;
    }
    std::string error;
    bool exported = exportRegistryFile(path, key, error);
    hostEndRegistrySandbox();
    if (!exported) {
        complain(escapedControls(error.c_str()));
        return kExitFileError;
    }
    printf("Exported %s to %s.\n", key, path);
    return kExitOk;
}

std::string ownName(const char* argv0)
{
    std::string name = argv0 && *argv0 ? argv0 : "vhost";
    name = name.substr(name.find_last_of("\\/") + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

}  // namespace

int main(int argc, char** argv)
{
    // Transcript lines end in "\n" alone, and a script from standard input is read byte for byte
    // as a script file is.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    const char* typed = getenv("VOREL_PROGRAM_NAME");
    programName = typed && *typed ? typed : ownName(argc > 0 ? argv[0] : 0);

    bool sandbox = false, gui = false, timeoutGiven = false, otherThanImport = false, otherThanExport = false;
    const char* script = 0;
    const char* transcriptPath = 0;
    const char* importPath = 0;
    const char* exportPath = 0;
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":h", kOptions, 0)) != -1) {
        if (c != kOptImport && c != kOptTimeout)
            otherThanImport = true;
        if (c != kOptExport && c != kOptTimeout && c != kOptSandbox)
            otherThanExport = true;
        switch (c) {
        case 'h':
            printHelp();
            return kExitOk;
        case kOptVersion:
            printf("%s (Vorel stand-in host) %s\n", programName.c_str(), VOREL_VERSION_STRING);
            return kExitOk;
        case kOptScript: script = optarg; break;
        case kOptGui: gui = true; break;
        case kOptSandbox: sandbox = true; break;
        case kOptTranscript: transcriptPath = optarg; break;
        case kOptImport: importPath = optarg; break;
        case kOptExport: exportPath = optarg; break;
        case kOptTimeout:
            if (!parseTimeout(optarg, &timeoutSeconds))
                return usageError("--timeout takes a whole number of seconds from 1 to " +
                                  std::to_string(kMaxTimeoutSeconds) + ", not " + quoted(optarg));
            timeoutGiven = true;
            break;
        case ':':
            if (strchr(argv[optind - 1], '='))
                return usageError("--" + std::string(optionName(optopt)) + " takes no value");
            return usageError("--" + std::string(optionName(optopt)) + " needs " +
                              (optopt == kOptTimeout ? "" : "a ") + valueName(optopt) +
                              (optopt == kOptExport ? " and a KEY" : ""));
        default:
            return usageError(unknownOption(offendingOption(argv)));
        }
    }
    // --export's KEY is the one argument that is no option.
    const char* exportKey = exportPath && optind < argc ? argv[optind++] : 0;
    if (optind < argc)
        return usageError("unexpected argument " + quoted(argv[optind]));
    if (exportPath && !exportKey)
        return usageError("--export needs a FILE and a KEY");
    if (importPath && otherThanImport)
        return usageError("--import writes to the registry and exits; it takes no other option but --timeout");
    if (exportPath && otherThanExport)
        return usageError("--export writes a file and exits; it takes no other option but --sandbox and --timeout");
    if (!importPath && !exportPath && !script && !gui)
        return usageError("nothing to do: give --script FILE, --gui, --import FILE or --export FILE KEY");

    // The limit covers the whole run, reading included. A person at the window takes the time
    // they need unless a limit is given.
    if (importPath)
        timedWhat = "the import";
    if (exportPath)
        timedWhat = "the export";
    mainThread = GetCurrentThreadId();
    windowMode = gui;
    if (!gui || timeoutGiven) {
        // Running before the program can end: under Wine a process that exits while a thread of
        // it is still starting can crash on its way out (exit code 139 instead of its own).
        HANDLE started = CreateEventA(0, TRUE, FALSE, 0);
        if (CreateThread(0, 0, watchdog, started, 0, 0))
            WaitForSingleObject(started, INFINITE);
    }
    if (importPath)
        return importFile(importPath);
    if (exportPath)
        return exportFile(exportPath, exportKey, sandbox);
    // Reading a script already asks for keys (its chords are checked).
    hostUseOwnDesktop(gui);
    std::string name;
    std::vector<ScriptAction> actions;
    if (script) {
        int code = readScript(script, name, actions);
        if (code != kExitOk)
            return code;
    }
    if (transcriptPath && !(transcript = fopen(transcriptPath, "wb"))) {
        complain(escapedControls(transcriptPath) + ": cannot be written (" + systemText(GetLastError()) + ")");
        return kExitFileError;
    }

    if (sandbox && !hostBeginRegistrySandbox()) {
        complain("cannot make the scratch registry");
        return kExitModuleError;
    }
    if (gui) {
        WindowModeOptions options;
        options.programName = programName.c_str();
        options.sandbox = sandbox;
        options.transcript = transcript;
        if (script) {
            options.scriptName = &name;
            options.script = &actions;
        }
        int code = runWindowMode(options);
        hostEndRegistrySandbox();
        if (transcript)
            fclose(transcript);
        return code;
    }
    if (transcript)
        hostSetOutput(scriptOutput);
    if (!hostCreateMainWindow(false)) {
        complain("cannot create the host window");
        hostEndRegistrySandbox();
        return kExitModuleError;
    }
    int code = runSessionScript(name, actions);
    hostEndRegistrySandbox();
    return code;
}
