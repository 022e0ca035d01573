/*
 * gradeddraw.cpp: graded outlines (see gradeddraw.h).
 */
#include "output/draw/gradeddraw.h"

#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "output/draw/drawInt.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "output/draw/edgedraw.h"
#include "output/draw/patdraw.h"
#include "patmodel/garment.h"
#include "patmodel/gradedbound.h"
#include "patmodel/modelhooks.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelist.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/strutils.h"

namespace {

// A pattern without a size list, or an index outside 0 to kMaxSizes - 1, counts as not switched
// off, so the array is never read out of range.
bool switchedOffInPat(PatRec **pat, int32_t i) {
  const SizeListRec *list = (*pat)->sizeList;
  return list && i >= 0 && i < kMaxSizes && list->sizeFlags[i] != 0;
}

}  // namespace

// Below the mode's size count, both the mode's flag and the pattern's own list must allow the
// size; from that count on, only the pattern's list decides.
int isGradedSizeShown(PatRec **pat, int32_t i) {
  int32_t mode = gCurPatDoc ? (*(*gCurPatDoc)->state)->gradeMode : 0;
  int32_t modeCount = getModeSizeCount(mode);
  if (i < modeCount) {
    const uint8_t *flags = getModeSizeFlags(mode);
    return flags && flags[i] && !switchedOffInPat(pat, i);
  }
  return !switchedOffInPat(pat, i);
}

void drawGradedOutlines(PatRec **pat) {
  if (!pat || !(*pat)->gradedBounds || ((*pat)->status & kStatusHidden)) return;
  if (gDragRedraw && !gBufferedDrawing) return;
  if (((*pat)->attrs & kAttrLinkedCopy) &&
      !(gCurPatDoc && ((*(*gCurPatDoc)->state)->dispB & kDispBEditCopies)))
    return;
  short h, v;
  patViewPos(pat, &h, &v);
  shiftOrigin((short)-h, (short)-v);
  // Saved rather than simply cleared afterwards, so a call made while the flag is already set
  // leaves it set. While set, edges and marks skip the linked-copy colour.
  uint8_t wasGraded = gDrawingGraded;
  gDrawingGraded = 1;
  PenState ps;
  GetPenState(&ps);
  if ((*pat)->attrs & kAttrLocked) PenPat(&gPatGray);
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  const bool useCut = ((*pat)->options & kOptGradedCutLines) != 0;
  GradedBoundRec **rec = (*pat)->gradedBounds;
  // Records run from the largest index down with none for the base size, and colours are numbered
  // the same way. With count 4 and base 1, sizes 3, 2 and 0 take colours 2, 1 and 0.
  for (int32_t i = count - 1, c = count - 2; i >= 0 && rec; i--) {
    if (i == base) continue;
    GradedBoundRec **here = rec;
    // Record and colour advance before the visibility test, so a size that is not shown still uses
    // up both and the later sizes keep theirs.
    rec = (*rec)->next;
    const int colour = c--;
    if (!isGradedSizeShown(pat, i)) continue;
    setSizePenColor(colour);
    // A size without a cut line falls back to its outline.
    VertexRec *ring = useCut && (*here)->cutLine ? (*here)->cutLine : (*here)->outline;
    drawGradedRing(ring);
    drawInnerPoints((*here)->innerPoints);
    restorePenColor();
  }
  SetPenState(&ps);
  gDrawingGraded = wasGraded;
  shiftOrigin(h, v);
}

void eraseGradedOutlines(PatRec **pat) {
  if (!pat || !(*pat)->gradedBounds) return;
  // With buffered drawing nothing is erased here; the pattern is handed to the invalidation hook
  // instead.
  if (gBufferedDrawing) {
    gInvalPatHook(pat);
    return;
  }
  EraseStyleRec es;
  beginEraseStyle(&es, 1);
  drawGradedOutlines(pat);
  endEraseStyle(&es);
}

void drawGradedRing(VertexRec *first) {
  // The hidden flag of the first vertex hides the whole ring.
  if (!first || (first->flags & kVFlagHidden)) return;
  drawRingEdges(first, kRingGradedNotches);
}

void drawGradedNotch(VertexRec *v) {
  if (v->kind != kVertexCurve) return;
  // This line takes the current size colour; drawNotchShape then sets its own, unless colour
  // changes are suppressed.
  if (v->dirPoint) {
    Point p, q;
    modelToViewPt(v->pos, &p);
    modelToViewPt(*v->dirPoint, &q);
    MoveTo(p.h, p.v);
    LineTo(q.h, q.v);
  }
  drawNotchShape(v);
}
