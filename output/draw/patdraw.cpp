/*
 * patdraw.cpp: provisional drawing of a document's objects (see patdraw.h).
 */
#include "output/draw/patdraw.h"

#include "geometry/vertex.h"
#include "patmodel/gradedbound.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"

namespace {

/* The ring at the offset, closed, with straight lines in the current pen. */
void traceRingAt(const VertexRec *first, DPoint offset) {
  if (!first) return;
  int32_t h, v;
  modelToViewInts(first->pos.x + offset.x, first->pos.y + offset.y, &h, &v);
  MoveTo((short)h, (short)v);
  const VertexRec *p = first;
  do {
    p = p->next;
    modelToViewInts(p->pos.x + offset.x, p->pos.y + offset.y, &h, &v);
    LineTo((short)h, (short)v);
  } while (p && p != first);
}

void withBlackPen(const VertexRec *ring, DPoint offset) {
  PenState saved;
  GetPenState(&saved);
  PenNormal();
  RGBColor fore;
  GetForeColor(&fore);
  ForeColor(blackColor);
  traceRingAt(ring, offset);
  RGBForeColor(&fore);
  SetPenState(&saved);
}

} // namespace

void drawPat(PatRec **pat) {
  if (!pat) return;
  withBlackPen((*pat)->outline, (*pat)->pendingOffset);
}

void drawCutLine(PatRec **pat) {
  if (!pat || !((*pat)->status & kStatusSeamShown)) return;
  withBlackPen((*pat)->cutLine, (*pat)->pendingOffset);
}

void drawGradedOutlines(PatRec **pat) {
  if (!pat) return;
  for (GradedBoundRec **g = (*pat)->gradedBounds; g; g = (*g)->next)
    withBlackPen((*g)->outline, (*pat)->pendingOffset);
}

void drawGridAndOrigin(double, double, int) {}
void drawConstrLinesForPass(ConstrLineRec *, int, int) {}
void drawAnnotsForPass(AnnotRec *, int, int) {}
void drawImage(ImageObjRec *) {}
void drawExtraOverlay(void) {}
void drawPatDoc(PatDoc **) {}
void drawToolExtraFeedback(void) {}
