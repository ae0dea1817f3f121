// The stand-in host program: loads modules into the host and runs session scripts.
#include "host_control.h"
#include "session_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace {

const char* const kUsage =
    "usage: vhost [--sandbox] [--timeout SECONDS] --script FILE|-\n";

DWORD timeoutSeconds = 30;

DWORD WINAPI watchdog(void*)
{
    Sleep(timeoutSeconds * 1000);
    fprintf(stderr, "vhost: the session did not finish within %lu s\n", timeoutSeconds);
    fflush(stdout);
    hostEndRegistrySandbox();
    ExitProcess(kExitTimeout);
}

bool readAll(FILE* f, std::string& text)
{
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    return !ferror(f);
}

}  // namespace

int main(int argc, char** argv)
{
    // Transcript lines end in "\n" alone.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    bool sandbox = false;
    const char* script = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--sandbox") == 0) {
            sandbox = true;
        } else if (strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            char* end = 0;
            long s = strtol(argv[++i], &end, 10);
            if (*end || s <= 0) {
                fprintf(stderr, "vhost: --timeout takes a whole number of seconds\n");
                return kExitScriptError;
            }
            timeoutSeconds = (DWORD)s;
        } else if (strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            script = argv[++i];
        } else {
            fprintf(stderr, "vhost: unknown argument \"%s\"\n%s", argv[i], kUsage);
            return kExitScriptError;
        }
    }
    if (!script) {
        fputs(kUsage, stderr);
        return kExitScriptError;
    }

    std::string text;
    std::string name = strcmp(script, "-") == 0 ? "-" : script;
    FILE* f = name == "-" ? stdin : fopen(script, "rb");
    if (!f || !readAll(f, text)) {
        fprintf(stderr, "vhost: cannot read the script %s\n", script);
        return kExitScriptError;
    }
    if (f != stdin)
        fclose(f);
    std::vector<ScriptAction> actions;
    std::string error;
    if (!parseSessionScript(name, text, actions, error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return kExitScriptError;
    }

    CreateThread(0, 0, watchdog, 0, 0, 0);
    if (sandbox && !hostBeginRegistrySandbox()) {
        fprintf(stderr, "vhost: cannot make the scratch registry\n");
        return kExitModuleError;
    }
    if (!hostCreateMainWindow(false)) {
        fprintf(stderr, "vhost: cannot create the host window\n");
        hostEndRegistrySandbox();
        return kExitModuleError;
    }
    return runSessionScript(name, actions);
}
