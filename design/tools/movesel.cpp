/*
 * movesel.cpp: moving the selection, the drag totals, marked-vertex stretching and snap lines
 * (see movesel.h).
 */
#include "design/tools/movesel.h"

#include <math.h>

#include "design/tools/constraints.h"
#include "design/tools/selection.h"
#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "output/draw/movedraw.h"
#include "patmodel/annot.h"
#include "patmodel/windowinfo.h"
#include "patmodel/geommove.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/selmove.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "services/ui/beeps.h"
#include "services/ui/strutils.h"

// Moves the selected objects of the current document and tidies up after a drag. During the drag
// the two totals gather every step, exact and rounded; afterwards they settle the annotations, and
// the marked vertices are stretched between their moved and fixed neighbours. The stretch relies
// on the selected vertices having moved already by the same offset it is given.
DPoint gDragTotal = {0, 0};
DPoint gDragRoundedTotal = {0, 0};

namespace {

bool isZeroMove(DPoint d) { return isNearDPt(d, makeDPt(0, 0), kMoveTolSq); }

bool isMarked(const VertexRec *v) { return (v->flags & kVFlagMark) != 0; }
bool isSel(const VertexRec *v) { return (v->flags & kVFlagSel1) != 0; }

/* Walks from m in one direction; the first selected, unmarked vertex and the count of 1 plus
   the unmarked vertices passed on the way. Nil when the ring has none. */
VertexRec *movedAnchorFrom(VertexRec *m, bool forward, long *count) {
  *count = 1;
  for (VertexRec *v = forward ? m->next : m->prev; v && v != m; v = forward ? v->next : v->prev) {
    if (isSel(v) && !isMarked(v)) return v;
    if (!isMarked(v)) (*count)++;
  }
  return nullptr;
}

// The mark is not looked at here: any unselected vertex will do as the fixed end.
VertexRec *fixedAnchorFrom(VertexRec *m, bool forward) {
  for (VertexRec *v = forward ? m->next : m->prev; v && v != m; v = forward ? v->next : v->prev)
    if (!isSel(v)) return v;
  return nullptr;
}

/* m moved by e with the matching ends of its two splines. */
void moveMarkedVertex(VertexRec *m, double ex, double ey) {
  // The spline control beside the vertex goes with it on both edges, end 2 of the incoming and end
  // 1 of the outgoing one, so the curves keep their handles relative to the vertex.
  moveVertex(m, ex, ey);
  if (m->inEdge) shiftSplineEndCtl(m->inEdge, ex, ey, 2);
  if (m->outEdge) shiftSplineEndCtl(m->outEdge, ex, ey, 1);
}

/* The pattern's position in window pixels from the port origin lies within 16-bit range. */
bool patPosDrawable(PatRec **pat, int32_t *h, int32_t *v) {
  modelToViewInts((*pat)->pendingOffset.x, (*pat)->pendingOffset.y, h, v);
  Rect port;
  GetPortBounds(tbCurrentPort(), &port);
  const int32_t x = *h - port.left, y = *v - port.top;
  return x > -32767 && x < 32767 && y > -32767 && y < 32767;
}

} // namespace

/* ---- Moving ---- */

void moveSelection(DPoint d) {
  if (!gCurPatDoc || isZeroMove(d)) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (isPatSelected(p, 1)) {
      // A selected pattern moves by its offset alone; its vertices keep their pattern coordinates.
      setPatOffset(p, (*p)->pendingOffset.x + d.x, (*p)->pendingOffset.y + d.y);
      moveUnselectedAttachments(p, d.x, d.y);
    } else {
      moveSelNodesOfPat(p, d);
    }
  }
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  moveSelConstrLines(lists->constrLines, d);
  moveSelAnnots(lists->annots, d);
  moveSelImages(lists->images, d);
}

int moveWholeDocument(DPoint d) {
  if (!gCurPatDoc) return 1;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    setPatOffset(p, (*p)->pendingOffset.x + d.x, (*p)->pendingOffset.y + d.y);
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  for (AnnotRec *a = lists->annots; a; a = a->next) offsetAnnot(a, d);
  for (ImageObjRec *img = lists->images; img; img = img->next) offsetImageObj(img, d.x, d.y);
  // A shift does not turn a line, so a and b are passed by value and only c can change.
  for (ConstrLineRec *c = lists->constrLines; c; c = c->next)
    translateLineEq(c->a, c->b, &c->c, d.x, d.y);
  return 1;
}

void raiseSelPats(void) {
  if (!gCurPatDoc) return;
  PatRec **selHead = nullptr, **selTail = nullptr, **restHead = nullptr, **restTail = nullptr;
  // next is read before the link is cut, as each pattern is appended to one of two new lists. With
  // B and D selected, A B C D becomes B D A C; a selected but hidden pattern stays with the rest.
  for (PatRec **p = (*gCurPatDoc)->firstPat, **next; p; p = next) {
    next = (*p)->next;
    (*p)->next = nullptr;
    const bool front = isPatSelected(p, 1) && isPatVisible(p);
    PatRec ***head = front ? &selHead : &restHead, ***tail = front ? &selTail : &restTail;
    if (*tail) (**tail)->next = p;
    else *head = p;
    *tail = p;
  }
  if (selTail) (*selTail)->next = restHead;
  (*gCurPatDoc)->firstPat = selHead ? selHead : restHead;
}

/* ---- Totals and annotations ---- */

void accumulateDragOffset(DPoint d, DPoint *exact, DPoint *rounded) {
  exact->x += d.x;
  exact->y += d.y;
  Point r;
  dPtToPt(d, &r);
  rounded->x += r.h;
  rounded->y += r.v;
}

void settleAnnotsAfterSteps(DPoint exact, DPoint rounded) {
  if (!gCurPatDoc || isOnlyKindSelected(kKindAnnot)) return;
  AnnotRec *first = (*(*gCurPatDoc)->objLists)->annots;
  // Two steps of 0.6 give an exact total of 1.2 but a rounded one of 2. Going back 2 and on by 1.2
  // leaves the annotation 1 unit from its start instead of 2.
  moveSelAndAttachedAnnots(first, makeDPt(-rounded.x, -rounded.y));
  moveSelAndAttachedAnnots(first, exact);
}

void settleDraggedAnnots(void) { settleAnnotsAfterSteps(gDragTotal, gDragRoundedTotal); }

/* ---- Marked vertices ---- */

int findStretchAnchors(VertexRec *m, DPoint *moved, DPoint *fixed) {
  long fwdCount, backCount;
  VertexRec *fwd = movedAnchorFrom(m, true, &fwdCount);
  // The ring is closed, so when the forward walk finds no moved vertex the backward one would find
  // none either.
  if (!fwd) return 0;
  VertexRec *back = movedAnchorFrom(m, false, &backCount);
  VertexRec *movedV, *fixedV;
  // The strict comparison gives a tie to the forward side. The fixed anchor is then sought in the
  // opposite direction, so that m lies between the two.
  if (back && backCount < fwdCount) {
    movedV = back;
    fixedV = fixedAnchorFrom(m, true);
  } else {
    movedV = fwd;
    fixedV = fixedAnchorFrom(m, false);
  }
  if (!fixedV) return 0;
  *moved = movedV->pos;
  *fixed = fixedV->pos;
  return 1;
}

int stretchMarkedVerts(PatRec **pat, DPoint d) {
  VertexRec *first = (*pat)->outline;
  if (!first) return 0;
  bool erased = false, any = false, unanchored = false;
  VertexRec *m = first;
  do {
    if (isMarked(m)) {
      // The old drawing has to be erased before the first marked vertex changes place, and once is
      // enough for the pattern. The second shiftOrigin undoes the first.
      if (!erased) {
        erased = true;
        int32_t h, v;
        if (gCurPatWindow && patPosDrawable(pat, &h, &v)) {
          shiftOrigin((short)-h, (short)-v);
          eraseMovedPartsAt(pat, 0, 0);
          shiftOrigin((short)h, (short)v);
        }
      }
      DPoint n, f, w;
      if (findStretchAnchors(m, &n, &f)) {
        // n has already moved, so n - d is where it stood before. With f at 0, n now at 12 and d
        // of 2, the old segment was 10 long; a vertex at 5 was halfway and goes to 6.
        mapPtToSegment(f, f, makeDPt(n.x - d.x, n.y - d.y), n, m->pos, &w);
        moveMarkedVertex(m, w.x - m->pos.x, w.y - m->pos.y);
      } else {
        moveMarkedVertex(m, d.x, d.y);
        unanchored = true;
      }
      any = true;
    }
    m = m->next;
  } while (m && m != first);
  if (unanchored) beepWithMessage(kBeepNoStretchAnchors);
  // Runs once, after the last marked vertex is placed, and not at all when none was found.
  if (any) updatePatAfterEdit(pat);
  return any ? 1 : 0;
}

int stretchAllMarkedVerts(DPoint d) {
  if (!gCurPatDoc) return 0;
  int any = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    VertexRec *first = (*p)->outline;
    if (!first) continue;
    bool marked = false;
    VertexRec *v = first;
    do {
      if (isMarked(v)) marked = true;
      v = v->next;
    } while (!marked && v && v != first);
    if (!marked) continue;
    any = 1;
    stretchMarkedVerts(p, d);
  }
  return any;
}

/* ---- Snap lines ---- */

int snapLineEquation(double x, double y, double *a, double *b, double *c) {
  // Without a document, 64 stands for a mode outside 0 to 3, so the caller's a and b are kept.
  const int32_t mode = gCurPatDoc ? (*(*gCurPatDoc)->state)->snapMode : 64;
  // c is set only on success, so that the line passes through (x, y): for a = 1, b = 0 and the
  // point (7, 3) it is -7, the vertical line x = 7.
  if (mode >= 0 && mode <= 3 && !snapLineEquation(mode, a, b)) return 0;
  *c = -*a * x - *b * y;
  return 1;
}
