// Result-buffer lists: acutBuildList makes them and acutRelRb releases them, each list once, and
// a module releases every list it had made before its message 2 has returned.
#include "contract_check.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

std::map<resbuf*, HMODULE> liveLists;  // each with the module that made it (0: the host or a test)

void freeList(resbuf* list)
{
    while (list) {
        resbuf* next = list->rbnext;
        if (list->restype == RTSTR)
            free(list->resval.rstring);
        free(list);
        list = next;
    }
}

// One element's value from the arguments; false for a type whose value this host cannot read.
bool readValue(resbuf* rb, int type, va_list* args)
{
    switch (type) {
    case RTSHORT: rb->resval.rint = (short)va_arg(*args, int); return true;
    case RTLONG: rb->resval.rlong = va_arg(*args, long); return true;
    case RTREAL: rb->resval.rreal = va_arg(*args, double); return true;
    case RTSTR: {
        const char* s = va_arg(*args, const char*);
        rb->resval.rstring = _strdup(s ? s : "");
        return true;
    }
    case RTPOINT: {
        const double* p = va_arg(*args, const double*);
        memcpy(rb->resval.rpoint, p, sizeof rb->resval.rpoint);
        return true;
    }
    default: return false;
    }
}

}  // namespace

int hostLiveResultBufferCount() { return (int)liveLists.size(); }

void contractModuleLeftLists(HMODULE module)
{
    for (auto& [list, maker] : liveLists)
        if (maker == module) {
            contractBreach(kRuleListNeverReleased, module, "acutBuildList");
            maker = 0;  // the host's now: a later module at the same address did not make it
        }
}

extern "C" resbuf* acutBuildList(int type, ...)
{
    HMODULE module = CONTRACT_CALL("acutBuildList");
    va_list args;
    va_start(args, type);
    resbuf* head = 0;
    resbuf** tail = &head;
    for (; type != 0; type = va_arg(args, int)) {
        resbuf* rb = (resbuf*)calloc(1, sizeof(resbuf));
        rb->restype = (short)type;
        *tail = rb;
        tail = &rb->rbnext;
        if (!readValue(rb, type, &args)) {  // the rest of the arguments cannot be found
            va_end(args);
            freeList(head);
            return 0;
        }
    }
    va_end(args);
    if (head)
        liveLists[head] = module;
    return head;
}

extern "C" int acutRelRb(resbuf* list)
{
    HMODULE module = CONTRACT_CALL("acutRelRb");
    if (!list)
        return RTNORM;
    auto found = liveLists.find(list);
    if (found == liveLists.end()) {
        // Freeing it would free what the host never gave, or free it twice.
        contractBreach(kRuleUnknownList, module, "acutRelRb");
        return RTERROR;
    }
    liveLists.erase(found);
    freeList(list);
    return RTNORM;
}
