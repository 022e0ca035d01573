/*
 * markerhooks.cpp: the defaults of the marker shell's and files' services (see markerhooks.h).
 */
#include "marker/model/markerhooks.h"

#include <math.h>

#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/rayprobe.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

static double noFitScale(void) { return NAN; }
static void noScrollRange(ControlHandle, double) {}
static int noMarkerWindow(StringPtr) { return 0; }
static RgnHandle noPaletteImage(MPieceRec **, RgnHandle, MrkDoc **) { return nullptr; }
static void noPaletteRedraw(MPieceRec **) {}
static void noOutputDefaults(MrkPatDoc **, MrkOutputSettingsRec **) {}

static int splitInnerPointsByRay(PieceOutlineRec **rec, int32_t *countA, Handle *listA,
                                 int32_t *countB, Handle *listB, const PiecePolyRec *poly) {
  *countA = *countB = 0;
  *listA = *listB = nullptr;
  if (!outlineHoldsData(rec) || !(*rec)->innerPoints || (*rec)->innerCount <= 0 || !poly)
    return 1;
  const int32_t n = (*rec)->innerCount;
  const Size bytes = (Size)n * (Size)sizeof(InnerPointRec);
  Handle a = NewHandle(bytes);
  Handle b = allocFailed(a) ? nullptr : NewHandle(bytes);
  if (!a || allocFailed(b)) {
    reportResError();
    DisposeHandle(a);
    return 0;
  }
  const InnerPointRec *src = (const InnerPointRec *)*(*rec)->innerPoints;
  InnerPointRec *pa = (InnerPointRec *)*a, *pb = (InnerPointRec *)*b;
  for (int32_t i = 0; i < n; i++) {
    if (ptInPolyRay(src[i].pos, poly->count, polyPoints(poly))) pa[(*countA)++] = src[i];
    else pb[(*countB)++] = src[i];
  }
  /* Shrinking never fails; an empty list is no list. */
  Handle *lists[2] = {&a, &b};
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

MrkShellHooks gMrkShellHooks = {noFitScale,     noScrollRange,   noMarkerWindow,
                                noPaletteImage, noPaletteRedraw, noOutputDefaults,
                                splitInnerPointsByRay};

static void noClear(int) {}
static void noLastMove(double *dx, double *dy) { *dx = *dy = 0; }
static void noUndoRecord(MrkDoc **) {}

MrkEditHooks gMrkEditHooks = {noClear, noLastMove, noUndoRecord};
