// The input-context reactor that switches SNAPMODE (and ORTHOMODE for selection sets) off while
// the host asks for objects, and the ADDSNAP and REMOVESNAP commands that attach and detach it.
#include "snap/selection_snap.h"

#include "host_interface.h"

// The values from before the open requests began. A request that begins while the other kind is
// open finds SNAPMODE already cleared, so only the first of them saves it; ORTHOMODE only
// selection sets touch.
static int savedSnapMode;
static int savedOrthoMode;
// 1 from a saving begin to the next end of the same kind: a pick (entsel or nentsel) and a
// selection set (ssget).
static unsigned char pickActive;
static unsigned char selectActive;

static int readVariable(const char* name)
{
    resbuf value = {};
    acedGetVar(name, &value);
    return value.resval.rint;
}

static void setVariable(const char* name, int value)
{
    resbuf* list = acutBuildList(RTSHORT, value, 0);
    acedSetVar(name, list);
    acutRelRb(list);
}

static void clearSnap()
{
    if (!pickActive && !selectActive)
        savedSnapMode = readVariable("snapmode");
    setVariable("snapmode", 0);
}

static void beginPick()
{
    if (pickActive)
        return;
    clearSnap();
    pickActive = 1;
}

// An end whose begin saved nothing has nothing to put back. While a selection set is still open
// SNAPMODE stays off for it; its own end puts the user's value back.
static void endPick()
{
    if (!pickActive)
        return;
    pickActive = 0;
    setVariable("snapmode", selectActive ? 0 : savedSnapMode);
}

static void beginSelect()
{
    if (selectActive)
        return;
    clearSnap();
    savedOrthoMode = readVariable("orthomode");
    setVariable("orthomode", 0);
    selectActive = 1;
}

static void endSelect()
{
    if (!selectActive)
        return;
    selectActive = 0;
    setVariable("snapmode", pickActive ? 0 : savedSnapMode);
    setVariable("orthomode", savedOrthoMode);
}

class SelectionSnapReactor : public AcEdInputContextReactor {
public:
    void beginEntsel(const char*, int, const char*) override { beginPick(); }
    void endEntsel(int, const ads_name, const AcGePoint3d&, const char*) override { endPick(); }
    void beginNentsel(const char*, bool, int, const char*) override { beginPick(); }
    void endNentsel(int, const ads_name, const AcGePoint3d&, const ads_matrix, const void*, const char*) override
    {
        endPick();
    }
    void beginSSGet(const char*, int, const char*, const char*, const AcGePoint3d*, const void*) override
    {
        beginSelect();
    }
    void endSSGet(int, const void*) override { endSelect(); }
};

// The one reactor, attached to every drawing.
static SelectionSnapReactor selectionSnapReactor;

static AcEdInputPointManager* currentInputPointManager()
{
    AcApDocument* document = acDocManagerPtr()->curDocument();
    return document ? document->inputPointManager() : 0;
}

extern "C" void addSnapCommand()
{
    if (AcEdInputPointManager* manager = currentInputPointManager())
        manager->addInputContextReactor(&selectionSnapReactor);
    acutPrintf("Pelrin context reactor added.\n");
}

extern "C" void removeSnapCommand()
{
    if (AcEdInputPointManager* manager = currentInputPointManager())
        manager->removeInputContextReactor(&selectionSnapReactor);
    acutPrintf("Pelrin context reactor removed.\n");
}
