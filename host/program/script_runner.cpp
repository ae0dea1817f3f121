// Runs a session script's actions one after the other, from the host's loop or from the idle
// turns of a modal loop an action opened (a module's dialog, a menu).
#include "script_runner.h"

#include "host_control.h"
#include "script_verbs.h"

#include <cstdio>

namespace {

// The running session, reachable from the idle turns of a modal loop.
const std::vector<ScriptAction>* session = 0;
std::string sessionName;
size_t nextAction = 0;
bool stayAtEnd = false;
bool tracing = false;

void printError(int line, const std::string& message)
{
    fprintf(stderr, "%s\n", scriptErrorLine(sessionName, line, message).c_str());
}

// Runs the next action; false with the session's exit code once it failed.
bool runNextAction(ExitCode& failure)
{
    const ScriptAction& action = (*session)[nextAction++];
    if (tracing) {
        // The transcript printed so far comes first where both streams end up together.
        fflush(stdout);
        fprintf(stderr, "%s\n", scriptErrorLine(sessionName, action.line, scriptActionText(action.tokens, 0)).c_str());
        fflush(stderr);
    }
    std::string error;
    if (action.verb->run(action.tokens, error))
        return true;
    printError(action.line, error);
    failure = action.verb->failure;
    return false;
}

// An error inside a modal loop ends the program there, with the steps the session's end takes on
// an error and the sandbox's end: below this call are the loop and the module's code that opened
// it, which returning would run on after the error.
[[noreturn]] void endInsideModalLoop(ExitCode code)
{
    hostEndOpenLine();
    hostEndRegistrySandbox();
    fflush(stdout);
    fflush(stderr);
    ExitProcess(code);
}

// A modal loop went idle: the session goes on inside it.
bool continueInModalLoop(HWND)
{
    if (nextAction >= session->size()) {
        if (stayAtEnd)  // the dialog is the person's now
            return false;
        printError(session->empty() ? 1 : session->back().line, "a dialog is still open at the end of the script");
        endInsideModalLoop(kExitScriptError);
    }
    ExitCode failure;
    if (!runNextAction(failure))
        endInsideModalLoop(failure);
    return true;
}

// Runs the actions to their end (kExitOk) or to the first that fails (its exit code).
ExitCode runActions(const std::string& name, const std::vector<ScriptAction>& actions)
{
    session = &actions;
    sessionName = name;
    hostSetIdleHandler(continueInModalLoop);
    while (nextAction < actions.size()) {
        ExitCode failure;
        if (!runNextAction(failure))
            return failure;
        hostFlushInput();
        hostPumpMessages();
    }
    return kExitOk;
}

}  // namespace

void traceScriptActions(bool on) { tracing = on; }

ExitCode runSessionScript(const std::string& name, const std::vector<ScriptAction>& actions)
{
    ExitCode code = runActions(name, actions);
    if (code == kExitOk)
        hostUnloadAllModules();
    if (code == kExitOk && hostContractBreaches())
        code = kExitContractBreach;
    hostEndOpenLine();
    return code;
}

ExitCode runSessionScriptThenStay(const std::string& name, const std::vector<ScriptAction>& actions)
{
    stayAtEnd = true;
    ExitCode code = runActions(name, actions);
    if (code != kExitOk)
        hostEndOpenLine();
    return code;
}
