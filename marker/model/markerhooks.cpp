/*
 * markerhooks.cpp: the defaults of the marker shell's and files' services (see markerhooks.h).
 */
#include "marker/model/markerhooks.h"

#include <math.h>

#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/mrkoutput.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/rayprobe.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"
#include "services/util/hooktrace.h"

// Supplies the default functions behind gMrkShellHooks and gMrkEditHooks, so that model code can
// call through the tables with no shell in place. Many only trace their name and answer nothing,
// zero or nil; others do the model's share of the work on gCurMarker, such as clearing selection
// bits and copying them to marks. The two tables meet in the state record's undo field:
// keepMoveUndo stores a displacement there and lastKeptMove reads it back. Without a current
// marker these state-changing defaults leave everything alone.
static double noFitScale(void) {
  traceHookDefault("gMrkShellHooks.noFitScale");
  return NAN;
}
static void noScrollRange(ControlHandle, double) {
  traceHookDefault("gMrkShellHooks.noScrollRange");
}
static int noMarkerWindow(StringPtr) {
  traceHookDefault("gMrkShellHooks.noMarkerWindow");
  return 0;
}
static RgnHandle noPaletteImage(MPieceRec **, RgnHandle, MrkDoc **) {
  traceHookDefault("gMrkShellHooks.noPaletteImage");
  return nullptr;
}
static void noPaletteRedraw(MPieceRec **) {
  traceHookDefault("gMrkShellHooks.noPaletteRedraw");
}
static void noOutputDefaults(MrkPatDoc **, MrkOutputSettingsRec **) {}
static PlotConfig **outputRecordAlone(MrkDoc **doc) {
  traceHookDefault("gMrkShellHooks.outputRecordAlone");
  return (PlotConfig **)markerOutputRec(doc);
}

// Sorts the outline's inner points into list A, inside the polygon, and list B, the rest, copying
// them so that the outline keeps its own. On 1 the caller owns whichever lists are not nil; with
// no points or no polygon both are nil and that still counts as success. 0 means memory was short
// and nothing is handed over.
static int splitInnerPointsByRay(PieceOutlineRec **rec, int32_t *countA, Handle *listA,
                                 int32_t *countB, Handle *listB, const PiecePolyRec *poly) {
  *countA = *countB = 0;
  *listA = *listB = nullptr;
  if (!outlineHoldsData(rec) || !(*rec)->innerPoints || (*rec)->innerCount <= 0 || !poly)
    return 1;
  const int32_t n = (*rec)->innerCount;
  const Size bytes = (Size)n * (Size)sizeof(InnerPointRec);
  // How the points divide is not known yet, so each list is given room for all n and cut down
  // afterwards.
  Handle a = NewHandle(bytes);
  Handle b = allocFailed(a) ? nullptr : NewHandle(bytes);
  if (!a || allocFailed(b)) {
    reportResError();
    DisposeHandle(a);
    return 0;
  }
  // The raw pointers are taken only after both allocations and are not used once the handles are
  // resized, since a Toolbox allocation may move blocks.
  const InnerPointRec *src = (const InnerPointRec *)*(*rec)->innerPoints;
  InnerPointRec *pa = (InnerPointRec *)*a, *pb = (InnerPointRec *)*b;
  for (int32_t i = 0; i < n; i++) {
    if (ptInPolyRay(src[i].pos, poly->count, polyPoints(poly))) pa[(*countA)++] = src[i];
    else pb[(*countB)++] = src[i];
  }
  /* Shrinking never fails; an empty list is no list. */
  Handle *lists[2] = {&a, &b};
  // With 10 points of which 10 lie inside, A keeps its full size and B is disposed of and set to
  // nil, so a count of 0 goes with a nil list.
  const int32_t counts[2] = {*countA, *countB};
  for (int k = 0; k < 2; k++) {
    if (counts[k] == 0) {
      DisposeHandle(*lists[k]);
      *lists[k] = nullptr;
    } else {
      SetHandleSize(*lists[k], (Size)counts[k] * (Size)sizeof(InnerPointRec));
    }
  }
  *listA = a;
  *listB = b;
  return 1;
}

/* ---- Selection and redraw ---- */

static MrkStateRec **curState(void) {
  return gCurMarker ? (*(*gCurMarker)->patDoc)->state : nullptr;
}

// Only traces the two counts; the selectionKind field in the state record is not written here.
static void recordSelectionKind(int32_t pieces, int32_t lines) {
  traceHookDefault("gMrkShellHooks.recordSelectionKind");
  traceCmd("setSelectionKind", pieces, lines, 0, 0);
}

/* The bit (selected, else marked) cleared on every guide line, and on every piece unless
   linesOnly; clearing the selected bit zeroes the counts it concerns. */
static void clearBits(int flag, bool linesOnly) {
  // Lines are cleared whether hidden or not, and so are pieces, since the walk does not look at
  // any other flag. Otherwise an undeleted item could come back selected without being counted.
  if (!gCurMarker) return;
  const uint8_t bit = flag ? kGuideSelected : kGuideMarked;
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next) (*g)->flags &= (uint8_t)~bit;
  if (!linesOnly) {
    const uint8_t pieceBit = flag ? kInstSelected : kInstMarked;
    for (MrkListNode **n = (*gCurMarker)->listByLeft; n; n = (*n)->next)
      if (PatInstance **p = (PatInstance **)(*n)->item) (*p)->flags &= (uint8_t)~pieceBit;
  }
  // The marked bit has no counter, so the counts change only for the selected bit. With linesOnly
  // the pieces keep their bits, and therefore selectedPieces must keep its value.
  if (flag) {
    MrkStateRec **st = curState();
    (*st)->selectedGuides = 0;
    if (!linesOnly) {
      (*st)->selectedPieces = 0;
      (*st)->selectionKind = 0;
    }
  }
}

static void clearAllBits(int flag) {
  traceHookDefault("gMrkShellHooks.clearAllBits");
  clearBits(flag, false);
  traceCmd("clearAllSelection", flag, 0, 0, 0);
}

static void clearLineBits(int flag) {
  traceHookDefault("gMrkShellHooks.clearLineBits");
  clearBits(flag, true);
  traceCmd("clearLineSelection", flag, 0, 0, 0);
}

static void recordInvalSelection(MrkDoc **) {
  traceHookDefault("gMrkShellHooks.recordInvalSelection");
  traceCmd("invalSelection", 0, 0, 0, 0);
}
static void recordInvalStatus(WindowPtr) {
  traceHookDefault("gMrkShellHooks.recordInvalStatus");
  traceCmd("invalStatusStrip", 0, 0, 0, 0);
}
static void recordInvalEnd(WindowPtr) {
  traceHookDefault("gMrkShellHooks.recordInvalEnd");
  traceCmd("invalMarkerEnd", 0, 0, 0, 0);
}
static void recordInvalContent(WindowPtr) {
  traceHookDefault("gMrkShellHooks.recordInvalContent");
  traceCmd("invalMarkerContent", 0, 0, 0, 0);
}

// Overwrites the marked bit with the selected one on every line and piece: items not selected lose
// an old mark. bumpSelectedGuideLines calls this through markSelection before it records the move.
static void copySelectedToMarked(void) {
  traceHookDefault("gMrkShellHooks.copySelectedToMarked");
  if (!gCurMarker) return;
  // The shift by one works only while the marked bit is the one directly above the selected bit,
  // for lines and pieces alike. Moving either constant in mrkdoc.h would break this without a
  // compile error.
  for (GuideLineRec **g = (*gCurMarker)->guides; g; g = (*g)->next)
    (*g)->flags = (uint8_t)(((*g)->flags & ~kGuideMarked) | (((*g)->flags & kGuideSelected) << 1));
  for (MrkListNode **n = (*gCurMarker)->listByLeft; n; n = (*n)->next)
    if (PatInstance **p = (PatInstance **)(*n)->item)
      (*p)->flags = (uint8_t)(((*p)->flags & ~kInstMarked) | (((*p)->flags & kInstSelected) << 1));
}

// Holds one move only: a second call replaces the first, so moves of 5 and then 3 leave 3, not 8.
// The trace cuts the displacement to whole numbers, while the record keeps the fractions.
static void keepMoveUndo(double dx, double dy) {
  traceHookDefault("gMrkShellHooks.keepMoveUndo");
  if (MrkStateRec **st = curState()) {
    (*st)->undo.kind = 2;
    (*st)->undo.displacement = DPoint{dx, dy};
  }
  traceCmd("recordMoveUndo", (int32_t)dx, (int32_t)dy, 0, 0);
}

// The nil answer is what makes the guide line code trace its redraw strips instead of marking them
// in a window.
static WindowPtr noWindowOf(MrkDoc **) {
  traceHookDefault("gMrkShellHooks.noWindowOf");
  return nullptr;
}
static double noSectionSpacing(MrkDoc **) { return 0.0; }

/* Without the palette no entry owns anything: the array alone goes. */
static void freePaletteArray(MrkDoc **doc) {
  traceHookDefault("gMrkShellHooks.freePaletteArray");
  if (!doc) return;
  // Pointer and count are reset together, so a second call finds nothing to dispose of and no
  // reader sees a count without an array.
  if ((*doc)->paletteEntries) DisposeHandle((*doc)->paletteEntries);
  (*doc)->paletteEntries = nullptr;
  (*doc)->paletteEntryCount = 0;
}

// The entries are matched to the members by position alone. Neighbours of the same signature, such
// as clearAllBits and clearLineBits, could be swapped without the compiler noticing, so a new hook
// must go in at the same place here as in the header.
MrkShellHooks gMrkShellHooks = {noFitScale,           noScrollRange,      noMarkerWindow,
                                noPaletteImage,       noPaletteRedraw,    noOutputDefaults,
                                splitInnerPointsByRay, recordSelectionKind, clearAllBits,
                                clearLineBits,        recordInvalSelection, recordInvalStatus,
                                recordInvalEnd,       copySelectedToMarked, keepMoveUndo,
                                noWindowOf,           recordInvalContent, noSectionSpacing,
                                freePaletteArray,     outputRecordAlone};

static void noClear(int) {
  traceHookDefault("gMrkEditHooks.noClear");
}
/* The move the default recorder keeps in the state record. */
static void lastKeptMove(double *dx, double *dy) {
  traceHookDefault("gMrkEditHooks.lastKeptMove");
  *dx = *dy = 0;
  MrkStateRec **st = curState();
  // Kind 2 is the value keepMoveUndo writes. With any other kind the displacement may not belong
  // to a move, so the answer stays 0, 0, as it does without a current marker.
  if (st && (*st)->undo.kind == 2) {
    *dx = (*st)->undo.displacement.x;
    *dy = (*st)->undo.displacement.y;
  }
}
static void noUndoRecord(MrkDoc **) {
  traceHookDefault("gMrkEditHooks.noUndoRecord");
}

MrkEditHooks gMrkEditHooks = {noClear, lastKeptMove, noUndoRecord};
