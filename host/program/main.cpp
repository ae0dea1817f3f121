// The stand-in host program: loads modules into the host and runs session scripts, headless or
// in the host's window; imports and exports registration files.
#include "gui_import.h"
#include "gui_window.h"
#include "host_control.h"
#include "quoted_text.h"
#include "reg_export.h"
#include "session_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace {

const char* const kUsage =
    "usage: vhost [--sandbox] [--timeout SECONDS] [--transcript FILE] --script FILE|-\n"
    "       vhost --gui [--sandbox] [--timeout SECONDS] [--transcript FILE] [--script FILE|-]\n"
    "       vhost --import FILE\n"
    "       vhost [--sandbox] --export FILE KEY\n";

// A session's time limit; a day is more than any script needs, and its milliseconds fit Sleep.
const unsigned long kMaxTimeoutSeconds = 86400;
DWORD timeoutSeconds = 30;
FILE* transcript = 0;

DWORD WINAPI watchdog(void*)
{
    Sleep(timeoutSeconds * 1000);
    fprintf(stderr, "vhost: the session did not finish within %lu s\n", timeoutSeconds);
    fflush(stdout);
    hostEndRegistrySandbox();
    ExitProcess(kExitTimeout);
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

bool readScript(const char* script, std::string& name, std::vector<ScriptAction>& actions)
{
    name = script;
    std::string error;
    if (!readSessionScript(name, actions, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

int importFile(const char* path)
{
    RegistryImport result;
    std::string error;
    if (!importRegistryFile(path, &result, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return kExitImportError;
    }
    for (const std::string& warning : result.warnings)
        fprintf(stderr, "%s\n", warning.c_str());
    printf("%s\n", describeImport(path, result).c_str());
    return kExitOk;
}

int exportFile(const char* path, const char* key, bool sandbox)
{
    if (sandbox && !hostBeginRegistrySandbox()) {
        fprintf(stderr, "vhost: cannot make the scratch registry\n");
        return kExitModuleError;
    }
    std::string error;
    bool exported = exportRegistryFile(path, key, error);
    hostEndRegistrySandbox();
    if (!exported) {
        fprintf(stderr, "vhost: %s\n", escapedControls(error.c_str()).c_str());
        return kExitImportError;
    }
    printf("Exported %s to %s.\n", key, path);
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv)
{
    // Transcript lines end in "\n" alone.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    bool sandbox = false, gui = false, timeoutGiven = false;
    const char* script = 0;
    const char* transcriptPath = 0;
    const char* importPath = 0;
    const char* exportPath = 0;
    const char* exportKey = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--sandbox") == 0) {
            sandbox = true;
        } else if (strcmp(argv[i], "--gui") == 0) {
            gui = true;
        } else if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            if (!parseTimeout(argv[++i], &timeoutSeconds)) {
                fprintf(stderr, "vhost: --timeout takes a whole number of seconds from 1 to %lu, not \"%s\"\n",
                        kMaxTimeoutSeconds, escapedControls(argv[i]).c_str());
                return kExitScriptError;
            }
            timeoutGiven = true;
        } else if (strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            script = argv[++i];
        } else if (strcmp(argv[i], "--transcript") == 0 && i + 1 < argc) {
            transcriptPath = argv[++i];
        } else if (strcmp(argv[i], "--import") == 0 && i + 1 < argc) {
            importPath = argv[++i];
        } else if (strcmp(argv[i], "--export") == 0 && i + 2 < argc) {
            exportPath = argv[++i];
            exportKey = argv[++i];
        } else {
            fprintf(stderr, "vhost: unknown argument \"%s\"\n%s", escapedControls(argv[i]).c_str(), kUsage);
            return kExitScriptError;
        }
    }
    if (importPath) {
        if (argc != 3) {
            fprintf(stderr, "vhost: --import writes to the registry and exits; it takes no other option\n%s", kUsage);
            return kExitScriptError;
        }
        return importFile(importPath);
    }
    if (exportPath) {
        if (argc != (sandbox ? 5 : 4)) {
            fprintf(stderr, "vhost: --export writes a file and exits; it takes no other option but --sandbox\n%s", kUsage);
            return kExitScriptError;
        }
        return exportFile(exportPath, exportKey, sandbox);
    }
    if (!script && !gui) {
        fputs(kUsage, stderr);
        return kExitScriptError;
    }

    std::string name;
    std::vector<ScriptAction> actions;
    if (script && !readScript(script, name, actions))
        return kExitScriptError;
    if (transcriptPath && !(transcript = fopen(transcriptPath, "wb"))) {
        fprintf(stderr, "vhost: cannot write the transcript %s\n", escapedControls(transcriptPath).c_str());
        return kExitScriptError;
    }

    // A person at the window takes the time they need; a script gets its timeout.
    if (!gui || timeoutGiven)
        CreateThread(0, 0, watchdog, 0, 0, 0);
    if (sandbox && !hostBeginRegistrySandbox()) {
        fprintf(stderr, "vhost: cannot make the scratch registry\n");
        return kExitModuleError;
    }
    if (gui) {
        WindowModeOptions options;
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
        fprintf(stderr, "vhost: cannot create the host window\n");
        hostEndRegistrySandbox();
        return kExitModuleError;
    }
    return runSessionScript(name, actions);
}
