// The host's message loop: each message through the modules' filters, in order, then dispatched.
#include "contract_check.h"

#include <algorithm>
#include <vector>

std::vector<AcedFilterWinMsgFn> hostFilters;

namespace {

bool refuseFilters = false;

// Alt going up opens the menu bar only when no other key went down while it was held; the default
// window procedure judges that from the key messages it sees, and never sees a key that a filter
// took. It is told instead, as the mode that the Alt press armed is cancelled.
void cancelAltMenu(const MSG* msg, UINT before)
{
    bool keyTaken = (before == WM_KEYDOWN || before == WM_SYSKEYDOWN) && msg->message != before;
    if (keyTaken && GetKeyState(VK_MENU) < 0)
        DefWindowProcA(msg->hwnd ? msg->hwnd : adsw_acadMainWnd(), WM_CANCELMODE, 0, 0);
}

}  // namespace

void hostProcessMessage(MSG* msg)
{
    // Each filter sees the record as the one before left it; a filter may remove itself.
    std::vector<AcedFilterWinMsgFn> filters = hostFilters;
    UINT before = msg->message;
    for (AcedFilterWinMsgFn f : filters)
        contractCallFilter(f, msg);
    cancelAltMenu(msg, before);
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
    HMODULE module = CONTRACT_CALL("acedRegisterFilterWinMsg");
    if (!filter || refuseFilters)
        return 0;
    if (std::find(hostFilters.begin(), hostFilters.end(), filter) != hostFilters.end()) {
        contractBreach(kRuleFilterTwice, module, "acedRegisterFilterWinMsg");
        return 0;
    }
    hostFilters.push_back(filter);
    return 1;
}

extern "C" int acedRemoveFilterWinMsg(AcedFilterWinMsgFn filter)
{
    HMODULE module = CONTRACT_CALL("acedRemoveFilterWinMsg");
    auto found = std::find(hostFilters.begin(), hostFilters.end(), filter);
    if (found == hostFilters.end()) {
        contractBreach(kRuleFilterNotRegistered, module, "acedRemoveFilterWinMsg");
        return 0;
    }
    hostFilters.erase(found);
    return 1;
}

void hostRefuseFilters(bool refuse) { refuseFilters = refuse; }
int hostFilterCount() { return (int)hostFilters.size(); }
AcedFilterWinMsgFn hostFilterAt(int index)
{
    return index >= 0 && index < (int)hostFilters.size() ? hostFilters[index] : 0;
}
