// The contract on system variables: a module sets a variable only to 0 or to a value it read from
// that drawing, and the values from before a drawing's requests are back once they have ended.
#include "contract_check.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

const char* const kVariables[] = {"snapmode", "orthomode"};
const int kVariableCount = 2;

int variableIndex(const char* name)
{
    for (int i = 0; i < kVariableCount; ++i)
        if (name && sameText(name, kVariables[i]))
            return i;
    return -1;
}

short valueIn(const HostDocument* document, int variable)
{
    return variable == 0 ? document->snapmode : document->orthomode;
}

// What a module read from a drawing, for each variable.
struct Reads {
    std::set<short> values[kVariableCount];
};
std::map<std::pair<HMODULE, HostDocument*>, Reads> reads;

// A drawing's open requests, from the first begin until every kind begun has had its end. A
// request's end is matched to its begin by kind; an end of a kind not open closes nothing.
struct OpenRequests {
    bool open[kReqCount] = {};
    int openKinds = 0;
    short before[kVariableCount] = {};
    HMODULE setter[kVariableCount] = {};  // the module that set it last while they were open
    bool userSet[kVariableCount] = {};  // then a module's value is not judged
};
std::map<HostDocument*, OpenRequests> openRequests;

// A value changed by a module while requests were open that is not what was there before them.
void judge(HostDocument* document, OpenRequests& requests, int variable)
{
    HMODULE setter = requests.setter[variable];
    short before = requests.before[variable], now = valueIn(document, variable);
    requests.setter[variable] = 0;
    if (!setter || requests.userSet[variable] || now == before)
        return;
    std::string values = std::to_string(before) + " before, " + std::to_string(now) + " after";
    contractBreach(kRuleSettingsNotRestored, setter,
                   std::string(kVariables[variable]) + " in " + document->name + ": " + values);
}

}  // namespace

void contractVariableRead(HMODULE module, HostDocument* document, const char* name, short value)
{
    int variable = variableIndex(name);
    if (module && document && variable >= 0)
        reads[std::make_pair(module, document)].values[variable].insert(value);
}

void contractVariableSet(HMODULE module, HostDocument* document, const char* name, short value)
{
    int variable = variableIndex(name);
    if (!module || !document || variable < 0)
        return;
    const std::set<short>& read = reads[std::make_pair(module, document)].values[variable];
    if (value != 0 && !read.count(value)) {
        std::string call = std::string("acedSetVar ") + kVariables[variable] + " " + std::to_string(value);
        contractBreach(kRuleUnreadValue, module, call + " in " + document->name);
    }
    auto found = openRequests.find(document);
    if (found != openRequests.end())
        found->second.setter[variable] = module;
}

void contractUserSetsVariable(HostDocument* document, const char* name)
{
    int variable = variableIndex(name);
    auto found = openRequests.find(document);
    if (variable >= 0 && found != openRequests.end())
        found->second.userSet[variable] = true;
}

void contractRequestBegins(HostDocument* document, HostRequest request)
{
    OpenRequests& requests = openRequests[document];
    if (requests.openKinds == 0)
        for (int v = 0; v < kVariableCount; ++v)
            requests.before[v] = valueIn(document, v);
    if (!requests.open[request]) {
        requests.open[request] = true;
        ++requests.openKinds;
    }
}

void contractRequestEnded(HostDocument* document, HostRequest request)
{
    auto found = openRequests.find(document);
    if (found == openRequests.end() || !found->second.open[request])
        return;
    OpenRequests& requests = found->second;
    requests.open[request] = false;
    if (--requests.openKinds > 0)
        return;
    for (int v = 0; v < kVariableCount; ++v)
        judge(document, requests, v);
    openRequests.erase(found);
}

void contractModuleLeftDrawings(HMODULE module)
{
    for (auto& [document, requests] : openRequests)
        for (int v = 0; v < kVariableCount; ++v)
            if (requests.setter[v] == module)
                judge(document, requests, v);
    for (auto i = reads.begin(); i != reads.end();)
        i = i->first.first == module ? reads.erase(i) : std::next(i);
}

void contractForgetDrawing(HostDocument* document)
{
    openRequests.erase(document);
    for (auto i = reads.begin(); i != reads.end();)
        i = i->first.second == document ? reads.erase(i) : std::next(i);
}
