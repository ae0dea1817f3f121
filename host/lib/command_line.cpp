// The command line: pending input, typing, submitting a word, queued command text, own commands.
#include "host_internal.h"

#include <deque>
#include <string>

std::vector<HostCommand> hostCommands;
std::vector<HostRunningCommand> hostRunningCommands;

namespace {

struct QueuedString {
    HostDocument* document;
    std::string text;
};

std::string pendingInput;
std::deque<QueuedString> queuedStrings;
bool runningQueuedStrings = false;

// The command line holds one word, as long as any text a session script may type (a script's
// longer text is refused at its line); only input past that is cut here.
const size_t kMaxPendingInput = 65536;

void toggleVariable(const char* name)
{
    int value = 0;
    if (!hostGetVar(name, &value))
        return;
    hostSetVar(name, value ? 0 : 1);
    hostPrintf("%s = %d\n", name, value ? 0 : 1);
}

// A request that shows what the snap and ortho modes are while it is open.
void showVariablesDuring(HostRequest request)
{
    hostBeginRequest(request);
    int snap = 0, ortho = 0;
    hostGetVar("snapmode", &snap);
    hostGetVar("orthomode", &ortho);
    hostPrintf("snapmode = %d, orthomode = %d\n", snap, ortho);
    hostEndRequest(request);
}

void snapCommand() { toggleVariable("snapmode"); }
void orthoCommand() { toggleVariable("orthomode"); }
void selectCommand() { showVariablesDuring(kReqSSGet); }
void pickCommand() { showVariablesDuring(kReqEntsel); }

struct OwnCommand {
    const char* name;
    void (*run)();
};

// The host's own commands, each working on the active drawing.
const OwnCommand kOwnCommands[] = {
    {"SNAP", snapCommand},
    {"ORTHO", orthoCommand},
    {"SELECT", selectCommand},
    {"PICK", pickCommand},
};

// Runs the host's own command of that name; false when there is none.
bool runOwnCommand(const char* word)
{
    for (const OwnCommand& command : kOwnCommands) {
        if (!sameText(word, command.name))
            continue;
        if (hostActiveDrawingName())
            command.run();
        else
            hostPrintf("No drawing is open.\n");
        return true;
    }
    return false;
}

// A module's command by its local or global name, or 0.
const HostCommand* findCommand(const char* name)
{
    for (const HostCommand& c : hostCommands)
        if (sameText(c.localName.c_str(), name) || sameText(c.globalName.c_str(), name))
            return &c;
    return 0;
}

void runModuleCommand(const HostCommand& command)
{
    AcRxFunctionPtr handler = command.handler;  // the handler may change the command list
    hostRunningCommands.push_back({command.localName, handler, hostActiveDocument});
    handler();
    hostRunningCommands.pop_back();
}

void submitPendingInput()
{
    if (pendingInput.empty())
        return;
    std::string word;
    word.swap(pendingInput);
    hostPrintf("Command: %s\n", word.c_str());
    if (runOwnCommand(word.c_str()))
        return;
    if (const HostCommand* command = findCommand(word.c_str()))
        runModuleCommand(*command);
    else
        hostPrintf("Unknown command \"%s\".\n", word.c_str());
}

}  // namespace

int hostCommandCount() { return (int)hostCommands.size(); }

bool hostCommandExists(const char* name) { return findCommand(name) != 0; }

const char* hostCommandGroup(const char* name)
{
    const HostCommand* command = findCommand(name);
    return command ? command->group.c_str() : 0;
}

void hostTypeChar(char c)
{
    if (c == '\b') {
        if (!pendingInput.empty())
            pendingInput.erase(pendingInput.size() - 1);
    } else if (c == '\r' || c == '\n' || c == ' ') {
        submitPendingInput();
    } else if ((unsigned char)c >= 0x20 && c != 0x7F && pendingInput.size() < kMaxPendingInput) {
        pendingInput += c;
    }
}

const char* hostPendingInput() { return pendingInput.c_str(); }

void hostTypeText(const char* text)
{
    for (; *text; ++text)
        hostTypeChar(*text);
}

void hostQueueString(HostDocument* document, const char* text) { queuedStrings.push_back({document, text}); }

void hostRunQueuedStrings()
{
    // Text queued while queued text runs (a command that sends more) joins the same turn.
    if (runningQueuedStrings)
        return;
    runningQueuedStrings = true;
    while (!queuedStrings.empty()) {
        QueuedString next = queuedStrings.front();
        queuedStrings.pop_front();
        if (next.document != hostActiveDocument)
            hostActiveDocument = hostCurrentDocument = next.document;
        hostTypeText(next.text.c_str());
    }
    runningQueuedStrings = false;
}

void hostForgetDocument(HostDocument* document)
{
    for (size_t i = queuedStrings.size(); i-- > 0;)
        if (queuedStrings[i].document == document)
            queuedStrings.erase(queuedStrings.begin() + i);
}
