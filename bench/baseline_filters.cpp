// The filters Vorel's is set beside, in a module built and loaded as Vorel.arx is (its entry point
// in module_entry.cpp), so that a call into them costs what a call into Vorel's filter costs: an
// empty filter, and the floor.
#include "host_interface.h"

// The command the benchmark's chord is bound to, or 0: the floor knows the answer without looking.
static const char* floorCommand;

extern "C" __declspec(dllexport) void setFloorCommand(const char* command) { floorCommand = command; }

extern "C" __declspec(dllexport) int emptyFilter(MSG*) { return 0; }

// Exactly what a filter must do for the message, and nothing else: reject what is no key-down;
// ask for the key's name and the two modifier states; for a bound chord rewrite the record and
// send the command text to the active drawing.
extern "C" __declspec(dllexport) int floorFilter(MSG* msg)
{
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return 0;
    char name[60];
    GetKeyNameTextA((LONG)msg->lParam, name, sizeof name);
    GetAsyncKeyState(VK_MENU);
    GetAsyncKeyState(VK_CONTROL);
    if (floorCommand) {
        msg->message = WM_CHAR;
        msg->wParam = 8;
        AcApDocManager* documents = acDocManagerPtr();
        documents->sendStringToExecute(documents->mdiActiveDocument(), floorCommand, true, false, true);
    }
    return 0;
}
