/*
 * mirrorline.cpp: finding a pattern's mirror line (see mirrorline.h).
 */
#include "patmodel/mirrorline.h"

#include "geometry/edge.h"
#include "geometry/lines.h"
#include "geometry/vertex.h"
#include "patmodel/pattern.h"
#include "shell/ui/alerts.h"

static const unsigned char kNoMirrorFix[] = "\x2C" "getPatMirrorLine: tidying marks is not built";
static_assert(sizeof kNoMirrorFix == 0x2C + 2, "length byte of kNoMirrorFix");

static bool isMirrorEnd(const VertexRec *v) { return (v->flags2 & kVFlag2MirrorEnd) != 0; }

int getPatMirrorLine(PatRec **pat, VertexRec **first, VertexRec **second, int fix) {
  VertexRec *start = pat ? (*pat)->outline : nullptr;
  if (!start) return 0;
  VertexRec *v = start;
  while (!isMirrorEnd(v)) {
    v = v->next;
    if (v == start) return 0;
  }
  VertexRec *a, *b;
  if (isMirrorEnd(v->prev) && v->inEdge->curveType == kCurveLine) {
    a = v->prev;
    b = v;
  } else if (isMirrorEnd(v->next) && v->outEdge->curveType == kCurveLine) {
    a = v;
    b = v->next;
  } else {
    return 0;
  }
  if (first) *first = a;
  if (second) *second = b;
  if (fix && first && second) internalMessage(kNoMirrorFix);
  return 1;
}

int getPatMirrorLineEq(PatRec **pat, double *a, double *b, double *c, int fix) {
  VertexRec *p, *q;
  if (!getPatMirrorLine(pat, &p, &q, fix)) return 0;
  return normLineFromPts(p->pos, q->pos, a, b, c);
}
