// The CAD host's operations that a module calls, and nothing else: our own declarations,
// implemented by the stand-in host library (cadhost.dll). Argument types the host leaves open are
// our choice. What the host keeps for itself and its tests is in host/lib/host_control.h, which no module sees.
#pragma once

#include <windows.h>

#ifdef CADHOST_BUILD
#define CADHOST_API __declspec(dllexport)
#else
#define CADHOST_API __declspec(dllimport)
#endif

// The API version a module must report through acrxGetApiVersion to be loaded.
#define CADHOST_API_VERSION 15

namespace Acad {
enum ErrorStatus { eOk = 0, eInvalidInput = 3, eKeyNotFound = 4, eDuplicateKey = 5, eNotApplicable = 6 };
}

namespace AcRx {
enum AppMsgCode {
    kNullMsg = 0,
    kInitAppMsg = 1,
    kUnloadAppMsg = 2,
    kLoadDwgMsg = 3,
    kUnloadDwgMsg = 4,
};
enum AppRetCode { kRetOK = 0, kRetError = 3 };
}  // namespace AcRx

class AcRxClass;

// Every object the host hands out through its registry knows its class.
class AcRxObject {
public:
    virtual AcRxClass* isA() const = 0;

protected:
    ~AcRxObject() {}
};

class AcRxClass : public AcRxObject {
public:
    virtual bool isDerivedFrom(const AcRxClass* other) const = 0;
};

class AcRxDictionary : public AcRxObject {
public:
    CADHOST_API static AcRxClass* desc();
    virtual AcRxObject* at(const char* key) const = 0;
};

class AcRxDynamicLinker : public AcRxObject {
public:
    CADHOST_API static AcRxClass* desc();
    virtual bool unlockApplication(void* appId) const = 0;
    virtual bool registerAppMDIAware(void* appId) const = 0;
};

typedef void (*AcRxFunctionPtr)();
class AcEdUIContext;
class AcEdCommand;

#define ACRX_CMD_MODAL 0

class AcEdCommandStack : public AcRxObject {
public:
    virtual Acad::ErrorStatus addCommand(const char* group, const char* globalName, const char* localName, int flags,
                                         AcRxFunctionPtr handler, AcEdUIContext* uiContext = 0, int functionCode = -1,
                                         HINSTANCE resourceHandle = 0, AcEdCommand** commandOut = 0) = 0;
    virtual Acad::ErrorStatus removeGroup(const char* group) = 0;
};

// Input-request callbacks, in the host's slot order. A reactor overrides the ones it needs.
struct AcGePoint3d {
    double x, y, z;
};
typedef long ads_name[2];
typedef double ads_matrix[4][4];

class AcEdInputContextReactor {
public:
    virtual void beginGetPoint(const AcGePoint3d* pointIn, const char* prompt, int initGetFlags, const char* keywords)
    {
    }
    virtual void endGetPoint(int status, const AcGePoint3d& pointOut, const char* keyword) {}
    virtual void beginGetAngle(const AcGePoint3d* pointIn, const char* prompt, int initGetFlags, const char* keywords)
    {
    }
    virtual void endGetAngle(int status, double angle, const char* keyword) {}
    virtual void beginGetDistance(const AcGePoint3d* pointIn, const char* prompt, int initGetFlags,
                                  const char* keywords)
    {
    }
    virtual void endGetDistance(int status, double distance, const char* keyword) {}
    virtual void beginGetOrientation(const AcGePoint3d* pointIn, const char* prompt, int initGetFlags,
                                     const char* keywords)
    {
    }
    virtual void endGetOrientation(int status, double angle, const char* keyword) {}
    virtual void beginGetCorner(const AcGePoint3d* firstCorner, const char* prompt, int initGetFlags,
                                const char* keywords)
    {
    }
    virtual void endGetCorner(int status, const AcGePoint3d& secondCorner, const char* keyword) {}
    virtual void beginGetScaleFactor(const AcGePoint3d* pointIn, const char* prompt, int initGetFlags,
                                     const char* keywords)
    {
    }
    virtual void endGetScaleFactor(int status, double factor, const char* keyword) {}
    virtual void beginGetString(const char* prompt, int initGetFlags) {}
    virtual void endGetString(int status, const char* input) {}
    virtual void beginGetKeyword(const char* prompt, int initGetFlags, const char* keywords) {}
    virtual void endGetKeyword(int status, const char* keyword) {}
    virtual void beginGetInteger(const int* defaultValue, const char* prompt, int initGetFlags, const char* keywords) {}
    virtual void endGetInteger(int status, int value, const char* keyword) {}
    virtual void beginGetColor(const int* defaultValue, const char* prompt, int initGetFlags, const char* keywords) {}
    virtual void endGetColor(int status, int color, const char* keyword) {}
    virtual void beginGetReal(const double* defaultValue, const char* prompt, int initGetFlags, const char* keywords) {}
    virtual void endGetReal(int status, double value, const char* keyword) {}
    virtual void beginEntsel(const char* prompt, int initGetFlags, const char* keywords) {}
    virtual void endEntsel(int status, const ads_name entity, const AcGePoint3d& pickPoint, const char* keyword) {}
    virtual void beginNentsel(const char* prompt, bool pickFlag, int initGetFlags, const char* keywords) {}
    virtual void endNentsel(int status, const ads_name entity, const AcGePoint3d& pickPoint, const ads_matrix xform,
                            const void* containers, const char* keyword)
    {
    }
    virtual void beginSSGet(const char* prompt, int initGetFlags, const char* keywords, const char* selectModes,
                            const AcGePoint3d* points, const void* filter)
    {
    }
    virtual void endSSGet(int status, const void* selection) {}
    virtual void beginDragSequence(const char* prompt) {}
    virtual void endDragSequence(int status, const AcGePoint3d& pickPoint, const AcGePoint3d& cursor) {}
    virtual void beginQuiescentState() {}
    virtual void endQuiescentState() {}

protected:
    ~AcEdInputContextReactor() {}
};

class AcEdInputPointManager {
public:
    virtual Acad::ErrorStatus addInputContextReactor(AcEdInputContextReactor* reactor) = 0;
    virtual Acad::ErrorStatus removeInputContextReactor(AcEdInputContextReactor* reactor) = 0;

protected:
    ~AcEdInputPointManager() {}
};

class AcApDocument : public AcRxObject {
public:
    virtual AcEdInputPointManager* inputPointManager() = 0;
};

class AcApDocManager : public AcRxObject {
public:
    virtual AcApDocument* mdiActiveDocument() const = 0;
    virtual AcApDocument* curDocument() const = 0;
    virtual Acad::ErrorStatus sendStringToExecute(AcApDocument* document, const char* text, bool activate = true,
                                                  bool wrapUpInactiveDoc = false, bool echoString = true) = 0;
    virtual Acad::ErrorStatus pushResourceHandle(HINSTANCE instance) = 0;
    virtual Acad::ErrorStatus popResourceHandle() = 0;
};

// Result buffer for system variables and lists.
#define RTNONE 5000
#define RTREAL 5001
#define RTPOINT 5002
#define RTSHORT 5003
#define RTSTR 5005
#define RTLONG 5010
#define RTNORM 5100
#define RTERROR (-5001)

struct resbuf {
    resbuf* rbnext;
    short restype;
    union {
        double rreal;
        double rpoint[3];
        short rint;
        char* rstring;
        long rlong;
    } resval;
};

// A filter sees each window message before the host handles it; the host ignores its result.
typedef int (*AcedFilterWinMsgFn)(MSG* message);

extern "C" {
CADHOST_API AcRxDictionary* acrxSysRegistry();
CADHOST_API AcApDocManager* acDocManagerPtr();
CADHOST_API int acedRegisterFilterWinMsg(AcedFilterWinMsgFn filter);
CADHOST_API int acedRemoveFilterWinMsg(AcedFilterWinMsgFn filter);
CADHOST_API int acutPrintf(const char* format, ...);
CADHOST_API int acedGetVar(const char* name, resbuf* result);
CADHOST_API int acedSetVar(const char* name, const resbuf* value);
// Elements are (type, value) pairs ended by 0; RTSHORT takes an int, RTREAL a double, RTSTR a string.
CADHOST_API resbuf* acutBuildList(int type, ...);
CADHOST_API int acutRelRb(resbuf* list);
CADHOST_API HWND adsw_acadMainWnd();
}
