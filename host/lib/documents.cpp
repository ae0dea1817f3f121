// Drawings: opening, closing, switching; their system variables, reactors and input requests.
#include "contract_check.h"

std::vector<std::unique_ptr<HostDocument>> hostDocuments;
HostDocument* hostActiveDocument = 0;
HostDocument* hostCurrentDocument = 0;

namespace {

HostDocument* findDocument(const char* name)
{
    for (auto& d : hostDocuments)
        if (sameText(d->name.c_str(), name))
            return d.get();
    return 0;
}

short* variableOf(HostDocument* document, const char* name)
{
    if (!document || !name)
        return 0;
    if (sameText(name, "snapmode"))
        return &document->snapmode;
    if (sameText(name, "orthomode"))
        return &document->orthomode;
    return 0;
}

void callReactor(AcEdInputContextReactor* r, HostRequest request, bool begin)
{
    static const AcGePoint3d origin = {0, 0, 0};
    static const ads_name noEntity = {0, 0};
    static const ads_matrix identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const int ok = RTNORM;
    switch (request) {
    case kReqGetPoint: begin ? r->beginGetPoint(0, "", 0, "") : r->endGetPoint(ok, origin, ""); break;
    case kReqGetAngle: begin ? r->beginGetAngle(0, "", 0, "") : r->endGetAngle(ok, 0, ""); break;
    case kReqGetDistance: begin ? r->beginGetDistance(0, "", 0, "") : r->endGetDistance(ok, 0, ""); break;
    case kReqGetOrientation: begin ? r->beginGetOrientation(0, "", 0, "") : r->endGetOrientation(ok, 0, ""); break;
    case kReqGetCorner: begin ? r->beginGetCorner(&origin, "", 0, "") : r->endGetCorner(ok, origin, ""); break;
    case kReqGetScaleFactor: begin ? r->beginGetScaleFactor(0, "", 0, "") : r->endGetScaleFactor(ok, 1, ""); break;
    case kReqGetString: begin ? r->beginGetString("", 0) : r->endGetString(ok, ""); break;
    case kReqGetKeyword: begin ? r->beginGetKeyword("", 0, "") : r->endGetKeyword(ok, ""); break;
    case kReqGetInteger: begin ? r->beginGetInteger(0, "", 0, "") : r->endGetInteger(ok, 0, ""); break;
    case kReqGetColor: begin ? r->beginGetColor(0, "", 0, "") : r->endGetColor(ok, 0, ""); break;
    case kReqGetReal: begin ? r->beginGetReal(0, "", 0, "") : r->endGetReal(ok, 0, ""); break;
    case kReqEntsel: begin ? r->beginEntsel("", 0, "") : r->endEntsel(ok, noEntity, origin, ""); break;
    case kReqNentsel:
        begin ? r->beginNentsel("", false, 0, "") : r->endNentsel(ok, noEntity, origin, identity, 0, "");
        break;
    case kReqSSGet: begin ? r->beginSSGet("", 0, "", "", 0, 0) : r->endSSGet(ok, 0); break;
    case kReqDragSequence: begin ? r->beginDragSequence("") : r->endDragSequence(ok, origin, origin); break;
    case kReqQuiescentState: begin ? r->beginQuiescentState() : r->endQuiescentState(); break;
    case kReqCount: break;
    }
}

void runRequestHalf(HostRequest request, bool begin)
{
    HostDocument* document = hostActiveDocument;
    if (!document)
        return;
    if (begin)
        contractRequestBegins(document, request);
    // A reactor may detach itself (or others) while it runs: call the attachments as they were.
    std::vector<AcEdInputContextReactor*> reactors = document->reactors;
    for (AcEdInputContextReactor* r : reactors)
        callReactor(r, request, begin);
    if (!begin)
        contractRequestEnded(document, request);
}

// What a module left attached to a drawing that is closing would be called for a drawing that is
// gone.
void checkReactorsOfClosing(HostDocument* closing)
{
    for (AcEdInputContextReactor* r : closing->reactors)
        contractBreach(kRuleReactorOnClosedDrawing, contractModuleOfReactor(r),
                       "input-context reactor in " + closing->name);
}

const char* const requestNames[kReqCount] = {"getpoint",   "getangle",       "getdistance",  "getorientation",
                                             "getcorner",  "getscalefactor", "getstring",    "getkeyword",
                                             "getinteger", "getcolor",       "getreal",      "entsel",
                                             "nentsel",    "ssget",          "dragsequence", "quiescentstate"};

}  // namespace

AcEdInputPointManager* HostDocument::inputPointManager()
{
    CONTRACT_CALL("inputPointManager");
    return this;
}

// A second attach of the same reactor is one attachment, or (VOREL_HOST_ATTACH=twice) a second one,
// which needs a second remove.
Acad::ErrorStatus HostDocument::addInputContextReactor(AcEdInputContextReactor* reactor)
{
    CONTRACT_CALL("addInputContextReactor");
    if (!reactor)
        return Acad::eInvalidInput;
    if (!hostAttachesTwice())
        for (AcEdInputContextReactor* r : reactors)
            if (r == reactor)
                return Acad::eDuplicateKey;
    reactors.push_back(reactor);
    return Acad::eOk;
}

Acad::ErrorStatus HostDocument::removeInputContextReactor(AcEdInputContextReactor* reactor)
{
    CONTRACT_CALL("removeInputContextReactor");
    for (size_t i = 0; i < reactors.size(); ++i)
        if (reactors[i] == reactor) {
            reactors.erase(reactors.begin() + i);
            return Acad::eOk;
        }
    return Acad::eKeyNotFound;
}

bool hostNewDrawing(const char* name)
{
    if (!name || !*name || findDocument(name))
        return false;
    hostDocuments.push_back(std::make_unique<HostDocument>(name));
    HostDocument* document = hostDocuments.back().get();
    hostActiveDocument = hostCurrentDocument = document;
    hostBroadcastDrawingMessage(AcRx::kLoadDwgMsg, document);
    return true;
}

bool hostCloseDrawing()
{
    HostDocument* closing = hostActiveDocument;
    if (!closing)
        return false;
    // A command started there still works in it when it returns.
    for (size_t i = hostRunningCommands.size(); i-- > 0;)
        if (hostRunningCommands[i].document == closing) {
            hostPrintf("%s cannot be closed while the command %s is running in it.\n", closing->name.c_str(),
                       hostRunningCommands[i].name.c_str());
            return false;
        }
    hostBroadcastDrawingMessage(AcRx::kUnloadDwgMsg, closing);
    checkReactorsOfClosing(closing);
    contractForgetDrawing(closing);
    hostForgetDocument(closing);
    for (size_t i = 0; i < hostDocuments.size(); ++i)
        if (hostDocuments[i].get() == closing) {
            hostDocuments.erase(hostDocuments.begin() + i);
            break;
        }
    hostActiveDocument = hostCurrentDocument = hostDocuments.empty() ? 0 : hostDocuments.back().get();
    return true;
}

bool hostActivateDrawing(const char* name)
{
    HostDocument* document = findDocument(name);
    if (!document)
        return false;
    hostActiveDocument = hostCurrentDocument = document;
    return true;
}

bool hostIsOpenDocument(const AcApDocument* document)
{
    for (auto& d : hostDocuments)
        if (static_cast<const AcApDocument*>(d.get()) == document)
            return true;
    return false;
}

int hostDrawingCount() { return (int)hostDocuments.size(); }
const char* hostDrawingName(int index)
{
    return index >= 0 && index < (int)hostDocuments.size() ? hostDocuments[index]->name.c_str() : 0;
}
const char* hostActiveDrawingName() { return hostActiveDocument ? hostActiveDocument->name.c_str() : 0; }
const char* hostDocumentName(AcApDocument* document) { return static_cast<HostDocument*>(document)->name.c_str(); }

bool hostGetVar(const char* name, int* value)
{
    short* v = variableOf(hostActiveDocument, name);
    if (!v)
        return false;
    *value = *v;
    return true;
}

bool hostSetVar(const char* name, int value)
{
    short* v = variableOf(hostActiveDocument, name);
    if (!v || value < -32768 || value > 32767)
        return false;
    *v = (short)value;
    contractUserSetsVariable(hostActiveDocument, name);
    return true;
}

bool hostRequestFromName(const char* name, HostRequest* request)
{
    for (int i = 0; i < kReqCount; ++i)
        if (sameText(name, requestNames[i])) {
            *request = (HostRequest)i;
            return true;
        }
    return false;
}

void hostBeginRequest(HostRequest request) { runRequestHalf(request, true); }
void hostEndRequest(HostRequest request) { runRequestHalf(request, false); }
int hostReactorCount() { return hostActiveDocument ? (int)hostActiveDocument->reactors.size() : 0; }

extern "C" int acedGetVar(const char* name, resbuf* result)
{
    HMODULE module = CONTRACT_CALL("acedGetVar");
    short* v = variableOf(hostCurrentDocument, name);
    if (!v || !result)
        return RTERROR;
    result->rbnext = 0;
    result->restype = RTSHORT;
    result->resval.rint = *v;
    contractVariableRead(module, hostCurrentDocument, name, *v);
    return RTNORM;
}

extern "C" int acedSetVar(const char* name, const resbuf* value)
{
    HMODULE module = CONTRACT_CALL("acedSetVar");
    short* v = variableOf(hostCurrentDocument, name);
    if (!v || !value || value->restype != RTSHORT)
        return RTERROR;
    contractVariableSet(module, hostCurrentDocument, name, value->resval.rint);
    *v = value->resval.rint;
    return RTNORM;
}
