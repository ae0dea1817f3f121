// The input-context reactor that switches SNAPMODE (and ORTHOMODE for selection sets) off while
// the host asks for objects, and the ADDSNAP and REMOVESNAP commands that attach and detach it.
#include "snap/selection_snap.h"

#include "host_interface.h"

#include <string.h>

// Room for this many drawings with the reactor attached or a request open. A drawing beyond it
// gets no reactor, so its settings are never touched; a slot comes free when its drawing closes,
// or has neither the reactor nor an open request any more.
#define SNAP_DRAWING_SLOTS 64

// What the module keeps of one drawing. Each drawing has variables of its own, and a user may
// switch drawings while a request waits in one, so each keeps its own saved values and open
// requests: a request in one drawing never puts another drawing's values back.
struct DrawingSnap {
    AcApDocument* document;  // 0 for a free slot
    // The values from before the drawing's open requests began. A request that begins while the
    // other kind is open finds SNAPMODE already cleared, so only the first of them saves it;
    // ORTHOMODE only selection sets touch.
    int savedSnapMode;
    int savedOrthoMode;
    // 1 from a saving begin to the next end of the same kind: a pick (entsel or nentsel) and a
    // selection set (ssget).
    unsigned char pickActive;
    unsigned char selectActive;
    // The reactor was asked once to attach here: a host may keep a second attachment of it, which
    // would outlive the module.
    unsigned char reactorAttached;
};

static DrawingSnap drawingSnaps[SNAP_DRAWING_SLOTS];

static DrawingSnap* findDrawing(const AcApDocument* document)
{
    for (DrawingSnap& slot : drawingSnaps)
        if (slot.document == document)
            return &slot;
    return 0;
}

// The drawing's slot, or a free one given to it; 0 when the table has no room left.
static DrawingSnap* takeDrawing(AcApDocument* document)
{
    if (DrawingSnap* slot = findDrawing(document))
        return slot;
    DrawingSnap* slot = findDrawing(0);
    if (slot) {
        memset(slot, 0, sizeof *slot);
        slot->document = document;
    }
    return slot;
}

static void releaseIfIdle(DrawingSnap& slot)
{
    if (!slot.reactorAttached && !slot.pickActive && !slot.selectActive)
        slot.document = 0;
}

// The host calls the reactor with the drawing of the request current: that drawing's slot, taken
// for a begin, or 0 when there is none to act on.
static DrawingSnap* notifiedDrawing(bool begin)
{
    AcApDocument* document = acDocManagerPtr()->curDocument();
    if (!document)
        return 0;
    return begin ? takeDrawing(document) : findDrawing(document);
}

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

static void clearSnap(DrawingSnap& slot)
{
    if (!slot.pickActive && !slot.selectActive)
        slot.savedSnapMode = readVariable("snapmode");
    setVariable("snapmode", 0);
}

static void beginPick()
{
    DrawingSnap* slot = notifiedDrawing(true);
    if (!slot || slot->pickActive)
        return;
    clearSnap(*slot);
    slot->pickActive = 1;
}

// An end whose begin saved nothing has nothing to put back. While a selection set is still open
// SNAPMODE stays off for it; its own end puts the user's value back.
static void endPick()
{
    DrawingSnap* slot = notifiedDrawing(false);
    if (!slot || !slot->pickActive)
        return;
    slot->pickActive = 0;
    setVariable("snapmode", slot->selectActive ? 0 : slot->savedSnapMode);
    releaseIfIdle(*slot);
}

static void beginSelect()
{
    DrawingSnap* slot = notifiedDrawing(true);
    if (!slot || slot->selectActive)
        return;
    clearSnap(*slot);
    slot->savedOrthoMode = readVariable("orthomode");
    setVariable("orthomode", 0);
    slot->selectActive = 1;
}

static void endSelect()
{
    DrawingSnap* slot = notifiedDrawing(false);
    if (!slot || !slot->selectActive)
        return;
    slot->selectActive = 0;
    setVariable("snapmode", slot->pickActive ? 0 : slot->savedSnapMode);
    setVariable("orthomode", slot->savedOrthoMode);
    releaseIfIdle(*slot);
}

// The drawing's requests will never end for the module (the reactor goes, or the module): the
// user's values go back now, snap first, as the requests' own ends would.
static void restoreOpenRequests(DrawingSnap& slot)
{
    if (slot.pickActive || slot.selectActive)
        setVariable("snapmode", slot.savedSnapMode);
    if (slot.selectActive)
        setVariable("orthomode", slot.savedOrthoMode);
    slot.pickActive = 0;
    slot.selectActive = 0;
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

// False when the table has no room left for the drawing.
static bool attachReactor(AcApDocument* document)
{
    DrawingSnap* slot = takeDrawing(document);
    if (!slot)
        return false;
    if (!slot->reactorAttached) {
        AcEdInputPointManager* manager = document->inputPointManager();
        if (manager)
            manager->addInputContextReactor(&selectionSnapReactor);
        slot->reactorAttached = manager != 0;
        releaseIfIdle(*slot);
    }
    return true;
}

extern "C" void addSnapCommand()
{
    AcApDocument* document = acDocManagerPtr()->curDocument();
    if (document && !attachReactor(document))
        acutPrintf("Vorel: no room for another drawing; the context reactor was not added.\n");
    else
        acutPrintf("Pelrin context reactor added.\n");
}

// Also the drawing's close: it takes what the module kept of it along.
extern "C" void removeSnapCommand()
{
    if (AcApDocument* document = acDocManagerPtr()->curDocument()) {
        if (DrawingSnap* slot = findDrawing(document)) {
            restoreOpenRequests(*slot);
            slot->document = 0;
        }
        if (AcEdInputPointManager* manager = document->inputPointManager())
            manager->removeInputContextReactor(&selectionSnapReactor);
    }
    acutPrintf("Pelrin context reactor removed.\n");
}

extern "C" void forgetSnapDrawings()
{
    // Before the module's unload the host unloads it from each open drawing, which gives their
    // values back. A drawing still here is one the host skipped; of those only the current
    // drawing's variables can be reached.
    AcApDocument* current = acDocManagerPtr()->curDocument();
    if (DrawingSnap* slot = current ? findDrawing(current) : 0)
        restoreOpenRequests(*slot);
    memset(drawingSnaps, 0, sizeof drawingSnaps);
}
