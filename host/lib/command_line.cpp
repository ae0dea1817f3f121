// The host window, its message loop with the registered filters, and the command line.
#include "host_internal.h"

#include <deque>
#include <string>

std::vector<HostCommand> hostCommands;
std::vector<AcedFilterWinMsgFn> hostFilters;
std::vector<HostRunningCommand> hostRunningCommands;

namespace {

struct QueuedString {
    HostDocument* document;
    std::string text;
};

bool refuseFilters = false;
std::string pendingInput;
std::deque<QueuedString> queuedStrings;
bool runningQueuedStrings = false;

// The command line holds one word; longer input is cut here.
const size_t kMaxPendingInput = 255;

void printVariables()
{
    int snap = 0, ortho = 0;
    hostGetVar("snapmode", &snap);
    hostGetVar("orthomode", &ortho);
    hostPrintf("snapmode = %d, orthomode = %d\n", snap, ortho);
}

void toggleVariable(const char* name)
{
    int value = 0;
    if (!hostGetVar(name, &value))
        return;
    hostSetVar(name, value ? 0 : 1);
    hostPrintf("%s = %d\n", name, value ? 0 : 1);
}

void submitPendingInput()
{
    if (pendingInput.empty())
        return;
    std::string word;
    word.swap(pendingInput);
    hostPrintf("Command: %s\n", word.c_str());
    if (runHostCommand(word.c_str()))
        return;
    for (const HostCommand& c : hostCommands)
        if (sameText(c.localName.c_str(), word.c_str()) || sameText(c.globalName.c_str(), word.c_str())) {
            AcRxFunctionPtr handler = c.handler;  // the handler may change the command list
            hostRunningCommands.push_back({c.localName, handler, hostActiveDocument});
            handler();
            hostRunningCommands.pop_back();
            return;
        }
    hostPrintf("Unknown command \"%s\".\n", word.c_str());
}

}  // namespace

void hostProcessMessage(MSG* msg)
{
    // Each filter sees the record as the one before left it; a filter may remove itself.
    std::vector<AcedFilterWinMsgFn> filters = hostFilters;
    UINT before = msg->message;
    for (AcedFilterWinMsgFn f : filters)
        f(msg);
    // Alt going up opens the menu bar only when no other key went down while it was held; the
    // default window procedure judges that from the key messages it sees, and never sees a key
    // that a filter took. It is told instead, as the mode that the Alt press armed is cancelled.
    if ((before == WM_KEYDOWN || before == WM_SYSKEYDOWN) && msg->message != before && GetKeyState(VK_MENU) < 0)
        DefWindowProcA(msg->hwnd ? msg->hwnd : adsw_acadMainWnd(), WM_CANCELMODE, 0, 0);
    TranslateMessage(msg);
    DispatchMessageA(msg);
    hostRunQueuedStrings();
}

int hostPumpMessages()
{
    int processed = 0;
    MSG msg;
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        // WM_QUIT ends the loop that asked for it (window mode's, once a script is done), not this pump.
        if (msg.message == WM_QUIT) {
            PostQuitMessage((int)msg.wParam);
            break;
        }
        hostProcessMessage(&msg);
        ++processed;
    }
    hostRunQueuedStrings();
    return processed;
}

extern "C" int acedRegisterFilterWinMsg(AcedFilterWinMsgFn filter)
{
    if (!filter || refuseFilters)
        return 0;
    for (AcedFilterWinMsgFn f : hostFilters)
        if (f == filter)
            return 0;
    hostFilters.push_back(filter);
    return 1;
}

extern "C" int acedRemoveFilterWinMsg(AcedFilterWinMsgFn filter)
{
    for (size_t i = 0; i < hostFilters.size(); ++i)
        if (hostFilters[i] == filter) {
            hostFilters.erase(hostFilters.begin() + i);
            return 1;
        }
    return 0;
}

void hostRefuseFilters(bool refuse) { refuseFilters = refuse; }
int hostFilterCount() { return (int)hostFilters.size(); }
AcedFilterWinMsgFn hostFilterAt(int index)
{
    return index >= 0 && index < (int)hostFilters.size() ? hostFilters[index] : 0;
}
int hostCommandCount() { return (int)hostCommands.size(); }

bool hostCommandExists(const char* name) { return hostCommandGroup(name) != 0; }

const char* hostCommandGroup(const char* name)
{
    for (const HostCommand& c : hostCommands)
        if (sameText(c.localName.c_str(), name) || sameText(c.globalName.c_str(), name))
            return c.group.c_str();
    return 0;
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

bool runHostCommand(const char* word)
{
    HostRequest request;
    bool ours = sameText(word, "SNAP") || sameText(word, "ORTHO") || sameText(word, "SELECT") || sameText(word, "PICK");
    if (ours && !hostActiveDrawingName()) {
        hostPrintf("No drawing is open.\n");
        return true;
    }
    if (sameText(word, "SNAP")) {
        toggleVariable("snapmode");
    } else if (sameText(word, "ORTHO")) {
        toggleVariable("orthomode");
    } else if (sameText(word, "SELECT") || sameText(word, "PICK")) {
        request = sameText(word, "SELECT") ? kReqSSGet : kReqEntsel;
        hostBeginRequest(request);
        printVariables();
        hostEndRequest(request);
    } else {
        return false;
    }
    return true;
}
