/*
 * reflinecmd.cpp: the reference line from the selection (see reflinecmd.h).
 */
#include "design/commands/reflinecmd.h"

#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/constrbuild.h"
#include "patmodel/darts.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "services/ui/memfail.h"

namespace {

DPoint pendingPos(const VertexRec *v) {
  DPoint o = v->owner ? (*v->owner)->pendingOffset : DPoint{0, 0};
  return DPoint{v->pos.x + o.x, v->pos.y + o.y};
}

ConstrLineRec *firstLine(void) { return (*(*gCurPatDoc)->objLists)->constrLines; }

/* A marked line that is not the new one gives up its place to an unmarked copy: the undo
   snapshot shares the lines it did not duplicate, so the line itself must not change. 0 when
   the copy cannot be made. */
int unmarkByCopy(ConstrLineRec *line) {
  ConstrLineRec *copy = newConstrLine(line->a, line->b, line->c);
  if (allocFailed(copy)) return 0;
  copy->flags = (uint16_t)(line->flags & ~kConstrLineMarked);
  copy->next = line->next;
  ConstrLineRec **at = &(*(*gCurPatDoc)->objLists)->constrLines;
  while (*at != line) at = &(*at)->next;
  *at = copy;
  line->next = nullptr;
  return 1;
}

}  // namespace

int setRefLineFromSel(void) {
  if (!gCurPatDoc) return 0;
  DocStateRec *st = *(*gCurPatDoc)->state;
  ConstrLineRec *old = docRefLine(gCurPatDoc);
  ConstrLineRec *line = nullptr;
  if (DartRec *d = (DartRec *)getFirstSelVisObj(kKindDart)) {
    if (!addConstrLineThroughPts(gCurPatDoc, pendingPos(d->tip), pendingPos(d->mid))) return 0;
    line = firstLine();
    deselectDart(d, 1);
  } else if (EdgeRec *e = (EdgeRec *)getFirstSelVisObj(5 + kCurveLine)) {
    if (!addConstrLineThroughPts(gCurPatDoc, pendingPos(e->start), pendingPos(e->end))) return 0;
    line = firstLine();
    deselectEdge(e, 1);
  } else if (ConstrLineRec *c = (ConstrLineRec *)getFirstSelVisObj(kKindConstrLine)) {
    if (c == old) return 0;
    line = c;
  } else {
    return 0;
  }
  invalSelSummary();
  /* One marked line: the former one (and any other left marked) loses the flag. */
  for (ConstrLineRec *c = firstLine(); c;) {
    ConstrLineRec *next = c->next;
    if (c != line && (c->flags & kConstrLineMarked) && !unmarkByCopy(c)) return 0;
    c = next;
  }
  line->flags |= kConstrLineMarked;
  st = *(*gCurPatDoc)->state;
  st->refLine = line;
  st->curConstrLine = line;
  return 1;
}
