/*
 * patoffset.cpp: the pending translation of patterns (see pattern.h).
 *
 * A translation stays pending (drawn, hit-tested and output on top of the geometry) only while
 * no translated point can leave the 16-bit window range at the document's largest zoom;
 * otherwise it is applied to the geometry at once.
 */
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/docview.h"
#include "patmodel/geommove.h"
#include "patmodel/grainline.h"
#include "patmodel/modelhooks.h"
#include "patmodel/patdoc.h"
#include "patmodel/imageobj.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/split.h"

// Handles closed rings and nil-terminated chains alike. A direction point holds an absolute
// position, so it must shift with its vertex.
void moveRingPositions(VertexRec *first, double dx, double dy) {
  if (!first) return;
  VertexRec *v = first;
  do {
    v->pos.x += dx;
    v->pos.y += dy;
    if (v->dirPoint) {
      v->dirPoint->x += dx;
      v->dirPoint->y += dy;
    }
    v = v->next;
  } while (v && v != first);
}

// The given translation replaces the pending one, so a caller that wants to add must pass the sum.
// On return the pending value may already be zero, because applyPatOffset has moved it into the
// geometry.
void setPatOffset(PatRec **pat, double dx, double dy) {
  (*pat)->pendingOffset = makeDPt(dx, dy);
  Rect b;
  calcPatBounds(pat, &b);
  double k = (*(*gCurPatDoc)->state)->maxZoom;
  const double L = kPatOffsetLimit;
  bool fits = dx * k <= L && dy * k <= L && dx * k >= -L && dy * k >= -L &&
              (dx - b.left) * k >= -L && (b.right + dx) * k <= L &&
              (dy - b.top) * k >= -L && (b.bottom + dy) * k <= L;
  if (!fits) applyPatOffset(pat);
}

void applyPatOffset(PatRec **pat) {
  DPoint d = (*pat)->pendingOffset;
  movePatGeometry(pat, d.x, d.y);
  (*pat)->pendingOffset = makeDPt(0.0, 0.0);
}

// Leaves pendingOffset alone, so a caller that wants the pattern to stay in place must compensate
// there.
void movePatGeometry(PatRec **pat, double dx, double dy) {
  // Noted before the clearing, since it decides the rebuild at the end, once rings and grain line
  // are in their new place.
  bool graded = (*pat)->gradedBounds != nullptr;
  if (graded) clearGradedBounds(pat);
  moveRingPositions((*pat)->outline, dx, dy);
  moveRingPositions((*pat)->cutLine, dx, dy);
  moveRingSplines((*pat)->outline, dx, dy);
  moveRingSplines((*pat)->cutLine, dx, dy);
  if ((*pat)->split) {
    moveRingPositions((*pat)->split->ring, dx, dy);
    moveRingSplines((*pat)->split->ring, dx, dy);
  }
  moveRingPositions((*pat)->innerPoints, dx, dy);
  moveGrainLine(pat, dx, dy);
  (*pat)->status |= kStatusRgnStale;
  // Clears the stale mark only when the region could be made; after a failure updateChangedPats
  // still finds the pattern.
  refreshPatRgn(pat);
  calcPatGrainLine(gCurPatDoc, pat);
  if (graded) buildGradedBounds(pat);
}

// Passing each value back unchanged repeats the range test against the present maxZoom.
void reapplyAllPatOffsets(void) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    setPatOffset(p, (*p)->pendingOffset.x, (*p)->pendingOffset.y);
}

/* The family is the pattern, its linked copies, its annotations, its images and its twins. */
void homePatFamily(PatRec **pat, int withTwins) {
  // The outline must not be nil; homePats checks this beforehand.
  DPoint first = (*pat)->outline->pos;
  DPoint e = makeDPt(-first.x, -first.y);
  movePatGeometry(pat, e.x, e.y);
  // w is where the first vertex was drawn: at (30, 10) with (5, 0) pending, e is (-30, -10) and w
  // is (35, 10). The whole family therefore shifts by -w.
  DPoint w = makeDPt((*pat)->pendingOffset.x - e.x, (*pat)->pendingOffset.y - e.y);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **c = (PatRec **)l->object;
    if (!(*c)->outline) continue;
    DPoint cf = (*c)->outline->pos;
    DPoint ec = makeDPt(-cf.x, -cf.y);
    movePatGeometry(c, ec.x, ec.y);
    DPoint cp = (*c)->pendingOffset;
    // Adding back -ec keeps the copy where it was drawn, and -w shifts it with its owner. With w
    // (35, 10), a copy starting at (50, 10) with nothing pending gets (15, 0), its old distance
    // from the owner.
    setPatOffset(c, cp.x - ec.x - w.x, cp.y - ec.y - w.y);
    refreshPatRgn(c);
  }
  (*pat)->pendingOffset = makeDPt(0.0, 0.0);
  refreshPatRgn(pat);
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next)
    moveAttachedAnnot((AnnotRec *)l->object, makeDPt(-w.x, -w.y));
  for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next)
    offsetImageObj((ImageObjRec *)l->object, -w.x, -w.y);
  if (withTwins) gMoveHiddenTwinPatsHook(pat, -w.x, -w.y);
}

void homePats(int noLocked) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    // Linked copies are placed along with their parent; homing them here too would lose their
    // distance from it.
    if (((*p)->attrs & kAttrLinkedCopy) || !(*p)->outline) continue;
    // Tests the parent alone: a locked copy of an unlocked pattern still moves.
    if (noLocked && ((*p)->attrs & kAttrLocked)) continue;
    homePatFamily(p, 0);
  }
}
