// The stand-in host program: loads modules into the host and runs session scripts, headless or
// in the host's window; imports and exports registration files.
#include "exit_codes.h"
#include "host_control.h"
#include "module_loading.h"
#include "program_messages.h"
#include "program_options.h"
#include "registry_file_commands.h"
#include "registry_text.h"
#include "script_reader.h"
#include "script_runner.h"
#include "time_limit.h"
#include "transcript_file.h"
#include "window_frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <string>
#include <vector>

namespace {

// Transcript lines end in "\n" alone, and a script from standard input is read byte for byte as a
// script file is.
void useBinaryStreams()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
}

ExitCode usageError(const std::string& message)
{
    complain(message);
    fprintf(stderr, "Try '%s --help'.\n", programName().c_str());
    return kExitScriptError;
}

ExitCode readScript(const std::string& name, std::vector<ScriptAction>& actions)
{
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

ExitCode runHeadless(const std::string& name, const std::vector<ScriptAction>& actions)
{
    if (transcriptFile())
        copyOutputToTranscript();
    if (!hostCreateMainWindow(false)) {
        complain("cannot create the host window");
        return kExitModuleError;
    }
    return runSessionScript(name, actions);
}

ExitCode runInWindow(const ProgramOptions& options, const std::string& name, const std::vector<ScriptAction>& actions)
{
    WindowModeOptions window;
    window.programName = programName().c_str();
    window.sandbox = options.sandbox;
    window.transcript = transcriptFile();
    if (options.script) {
        window.scriptName = &name;
        window.script = &actions;
    }
    ExitCode code = runWindowMode(window);
    return code == kExitOk && hostContractBreaches() ? kExitContractBreach : code;
}

// A session: the script read whole first, then run headless or in the window.
ExitCode runSession(const ProgramOptions& options)
{
    // Reading a script already asks for keys (its chords are checked); a check alone runs nothing
    // and needs no desktop of its own. The window's driver settings come first: the desktop and
    // the keys both start the display driver, which reads them once.
    if (options.check) {
        hostUseBuiltInKeyboardLayout(true);
    } else {
        if (options.gui)
            followWindowManager();
        hostUseOwnDesktop(options.gui);
    }
    std::string name = options.script ? options.script : "";
    std::vector<ScriptAction> actions;
    ExitCode code = options.script ? readScript(name, actions) : kExitOk;
    if (code != kExitOk || options.check)
        return code;
    addModuleFolders(options.script, options.modulePaths);
    traceScriptActions(options.trace);
    std::string error;
    if (options.transcript && !openTranscript(options.transcript, error)) {
        complain(error);
        return kExitFileError;
    }
    if (options.sandbox && !hostBeginRegistrySandbox()) {
        complain("cannot make the scratch registry");
        return kExitModuleError;
    }
    code = options.gui ? runInWindow(options, name, actions) : runHeadless(name, actions);
    hostEndRegistrySandbox();
    // A run that failed otherwise keeps its own code; the lost transcript is said either way.
    if (!transcriptWritten(error)) {
        complain(error);
        if (code == kExitOk)
            code = kExitFileError;
    }
    return code;
}

// The command line as typed, each argument in UTF-8: a file name keeps every character, where the
// 8-bit arguments would have it in the ANSI code page (another file, or none). Names go to the
// file functions as UTF-16 and to messages as UTF-8, the terminal's text under Wine.
std::vector<std::string> utf8Arguments()
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide && i < count; ++i)
        arguments.push_back(utf8FromWide(wide[i]));
    LocalFree(wide);
    return arguments;
}

ExitCode run(const ProgramOptions& options)
{
    // The limit covers the whole run, reading included.
    reportUnfinishedImport();
    const char* what = options.importFile ? "the import" : options.exportFile ? "the export" : "the session";
    if (options.timeoutSeconds)
        startTimeLimit({options.timeoutSeconds, what, options.gui});
    if (options.importFile)
        return importFile(options.importFile);
    // The KEY is registry text, which the program handles in the ANSI code page, as a script's paths.
    if (options.exportFile)
        return exportFile(options.exportFile, ansiFromWide(wideFromUtf8(options.exportKey)).c_str(), options.sandbox);
    return runSession(options);
}

// scripts/host asks, before it runs the program, whether the command line opens the window: the
// window gets the display and a headless run does not (under Wine only the program's starter can
// take DISPLAY away, as every program it starts keeps its Unix environment). The answer comes from
// the one reading of the options there is; nothing runs.
bool askedForWindowMode()
{
    const char* question = getenv("VOREL_ASK");
    return question && strcmp(question, "window-mode") == 0;
}

}  // namespace

int main()
{
    useBinaryStreams();
    std::vector<std::string> arguments = utf8Arguments();
    std::vector<char*> argvUtf8;
    for (std::string& argument : arguments)
        argvUtf8.push_back(&argument[0]);
    argvUtf8.push_back(0);
    int argc = (int)arguments.size();
    char** argv = argvUtf8.data();
    setProgramName(argc > 0 ? argv[0] : 0);
    CommandLine line = parseCommandLine(argc, argv);
    if (askedForWindowMode()) {
        printf("%s\n", line.windowMode ? "window" : "headless");
        return kExitOk;
    }
    switch (line.request) {
    case CommandLine::kShowHelp: printHelp(programName()); return kExitOk;
    case CommandLine::kShowVersion: printVersion(programName()); return kExitOk;
    case CommandLine::kUsageError: return usageError(line.error);
    case CommandLine::kRun: break;
    }
    return run(line.options);
}
