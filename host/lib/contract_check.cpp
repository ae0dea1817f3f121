// The contract check's rules and records: who called the host, whether that module may call now,
// and the breaches found, each said once on standard error.
#include "contract_check.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct RuleRow {
    const char* name;
    const char* meaning;
};

// Every rule of the host contract the host checks, by the name a breach line gives it.
const RuleRow kRules[] = {
    {"call-outside-load", "a host operation called before message 1 or after message 2 has returned"},
    {"filter-twice", "a window-message filter registered while it is registered already"},
    {"filter-not-registered", "a window-message filter removed that is not registered"},
    {"left-after-unload", "a filter, command or input-context reactor of the module there after message 2"},
    {"reactor-on-closed-drawing", "an input-context reactor attached to a drawing after its message 4"},
    {"unknown-list", "acutRelRb given a list acutBuildList did not make, or one released already"},
    {"list-never-released", "a list from acutBuildList not released when the module's message 2 returned"},
    {"unread-value", "a system variable set to a value other than 0 the module never read from that drawing"},
    {"settings-not-restored",
     "snapmode or orthomode not back at its value from before a drawing's "
     "requests once they ended, or once the module is unloaded while one is open"},
    {"send-not-to-active-drawing", "sendStringToExecute to no drawing, a closed one or one not active"},
    {"call-in-filter",
     "a filter called a host operation other than acDocManagerPtr, mdiActiveDocument and "
     "sendStringToExecute"},
    {"filter-result", "a window-message filter returned other than 0"},
    {"filter-record", "a filter changed the message other than by turning a key-down into the character 8"},
};

// The operations a filter may call: it sends a bound command to the active drawing.
const char* const kFilterOperations[] = {"acDocManagerPtr", "mdiActiveDocument", "sendStringToExecute"};

std::set<HMODULE> startedModules;  // between message 1 and the return of message 2
std::set<std::tuple<int, std::string, std::string>> recorded;  // rule, module, call
std::vector<std::string> breachLines;
bool insideFilter = false;

HMODULE moduleHolding(const void* address)
{
    HMODULE module = 0;
    DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!address || !GetModuleHandleExA(flags, (const char*)address, &module))
        return 0;
    return module;
}

HMODULE hostLibrary()
{
    static HMODULE library = moduleHolding((const void*)&hostLibrary);
    return library;
}

std::string moduleName(HMODULE module)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(module, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return "a module";
    const char* slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

bool filterMayCall(const char* operation)
{
    for (const char* allowed : kFilterOperations)
        if (strcmp(operation, allowed) == 0)
            return true;
    return false;
}

// A filter may turn the key-down of a bound key into a backspace character, and change nothing else.
bool allowedRewrite(const MSG& before, const MSG& after)
{
    bool sameRest = after.hwnd == before.hwnd && after.lParam == before.lParam && after.time == before.time &&
                    after.pt.x == before.pt.x && after.pt.y == before.pt.y;
    if (!sameRest)
        return false;
    if (after.message == before.message && after.wParam == before.wParam)
        return true;
    bool keyDown = before.message == WM_KEYDOWN || before.message == WM_SYSKEYDOWN;
    return keyDown && after.message == WM_CHAR && after.wParam == 8;
}

}  // namespace

HMODULE contractModuleAt(const void* address)
{
    HMODULE module = moduleHolding(address);
    if (module == hostLibrary() || module == GetModuleHandleA(0))
        return 0;
    return module;
}

HMODULE contractModuleOfReactor(AcEdInputContextReactor* reactor)
{
    if (HMODULE module = contractModuleAt(reactor))
        return module;
    return contractModuleAt(*(void**)reactor);
}

void contractBreach(ContractRule rule, HMODULE module, const std::string& call)
{
    if (!module)  // the host, the program and the tests are not bound by it
        return;
    std::string name = moduleName(module);
    if (!recorded.insert(std::make_tuple((int)rule, name, call)).second)
        return;
    breachLines.push_back(std::string(kRules[rule].name) + ": " + name + ": " + call);
    fprintf(stderr, "%s: contract breach: %s\n", hostProgramName(), breachLines.back().c_str());
    fflush(stderr);
}

HMODULE contractCall(void* returnAddress, const char* operation)
{
    HMODULE module = contractModuleAt(returnAddress);
    if (!module)
        return 0;
    if (!startedModules.count(module))
        contractBreach(kRuleCallOutsideLoad, module, operation);
    if (insideFilter && !filterMayCall(operation))
        contractBreach(kRuleCallInFilter, module, operation);
    return module;
}

void contractModuleStarts(HMODULE module) { startedModules.insert(module); }

void contractModuleStops(HMODULE module)
{
    contractModuleLeftLists(module);
    contractModuleLeftDrawings(module);
    startedModules.erase(module);
}

void contractCallFilter(AcedFilterWinMsgFn filter, MSG* msg)
{
    const MSG before = *msg;
    bool outerFilter = insideFilter;
    insideFilter = true;
    int result = filter(msg);
    insideFilter = outerFilter;
    // Nearly every call keeps the contract: only a breach needs to know whose filter it was.
    bool resultKept = result == 0, recordKept = allowedRewrite(before, *msg);
    if (resultKept && recordKept)
        return;
    HMODULE module = contractModuleAt((const void*)filter);
    if (!module)
        return;
    if (!resultKept)
        contractBreach(kRuleFilterResult, module, "window-message filter");
    if (!recordKept)
        contractBreach(kRuleFilterRecord, module, "window-message filter");
}

int hostContractBreaches() { return (int)breachLines.size(); }

const char* hostContractBreach(int index)
{
    return index >= 0 && index < (int)breachLines.size() ? breachLines[index].c_str() : 0;
}

void hostForgetContractBreaches()
{
    breachLines.clear();
    recorded.clear();
}
