// State shared by the host library's files: drawings, commands, filters, modules.
#pragma once

#include "host_control.h"

#include <memory>
#include <string>
#include <vector>

class HostDocument : public AcApDocument, public AcEdInputPointManager {
public:
    explicit HostDocument(const std::string& name) : name(name) {}
    AcRxClass* isA() const override;
    AcEdInputPointManager* inputPointManager() override;
    Acad::ErrorStatus addInputContextReactor(AcEdInputContextReactor* reactor) override;
    Acad::ErrorStatus removeInputContextReactor(AcEdInputContextReactor* reactor) override;

    std::string name;
    short snapmode = 0;
    short orthomode = 0;
    std::vector<AcEdInputContextReactor*> reactors;  // in attach order
};

struct HostCommand {
    std::string group, globalName, localName;
    AcRxFunctionPtr handler;
};

// A module's command that has not returned yet: while it runs (a modal dialog of it is open and
// the session goes on inside), its module is not freed and its drawing is not closed under it.
struct HostRunningCommand {
    std::string name;  // the local name
    AcRxFunctionPtr handler;
    HostDocument* document;  // where it was started; 0 with no drawing open
};

// Shared state; the host runs on one thread.
extern std::vector<std::unique_ptr<HostDocument>> hostDocuments;  // in opening order
extern HostDocument* hostActiveDocument;  // mdiActiveDocument
extern HostDocument* hostCurrentDocument;  // curDocument
extern std::vector<HostCommand> hostCommands;
extern std::vector<AcedFilterWinMsgFn> hostFilters;
extern std::vector<HostRunningCommand> hostRunningCommands;  // innermost last

AcRxClass* hostClassNamed(const char* name);
bool sameText(const char* a, const char* b);  // case-insensitive
// Sends a message to every loaded module, once per open drawing for the drawing messages.
void hostBroadcastDrawingMessage(AcRx::AppMsgCode message, HostDocument* document);
// Types the text that sendStringToExecute queued, until the queue is empty.
void hostRunQueuedStrings();
void hostQueueString(HostDocument* document, const char* text);
void hostForgetDocument(HostDocument* document);
bool hostIsOpenDocument(const AcApDocument* document);
// While a modal loop's idle turn runs, queued key events wait for that loop to send them.
void hostEnterIdleTurn();
void hostLeaveIdleTurn();
// The hooks that find the idle turns of the thread's modal loops: set with the first host window,
// removed with it.
void hostWatchModalLoops();
void hostStopWatchingModalLoops();
// A loaded module's image and the file it was loaded from, in loading order; 0 past the end.
HMODULE hostModuleHandle(int index);
const char* hostModuleFullPath(int index);
// What a module registered is told by where it lies: a function or an object in the module's
// image, a reactor also by its class's code there (a reactor made with new lies on the heap).
bool hostAddressInModule(const void* address, HMODULE handle);
bool hostReactorInModule(AcEdInputContextReactor* reactor, HMODULE handle);
