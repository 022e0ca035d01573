// A hash of the current document's geometry, for comparing documents that should be equal:
// every pattern in list order (id, pending translation, outline, split line and inner points
// with their direction points, spline control points, split parameters), annotation boxes,
// construction lines and image placements. Values are compared to 1e-7 model units, so that
// sums taken in a different order still match.
#ifndef VESTAMO_DESIGN_TOOLS_TESTS_DOCHASH_H
#define VESTAMO_DESIGN_TOOLS_TESTS_DOCHASH_H

#include <math.h>
#include <stdint.h>

#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/imageobj.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/split.h"

namespace dochash {

struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void word(int64_t v) {
    for (int i = 0; i < 8; i++) {
      h ^= (uint64_t)((v >> (8 * i)) & 0xFF);
      h *= 1099511628211ull;
    }
  }
  void num(double d) { word((int64_t)llround(d * 1e7)); }
  void pt(DPoint p) {
    num(p.x);
    num(p.y);
  }
  void handle(Handle hd) {
    if (!hd) return;
    const DPoint *p = (const DPoint *)*hd;
    long n = GetHandleSize(hd) / (long)sizeof(DPoint);
    for (long i = 0; i < n; i++) pt(p[i]);
  }
  void ring(const VertexRec *first) {
    if (!first) return;
    const VertexRec *v = first;
    do {
      pt(v->pos);
      if (v->dirPoint) pt(*v->dirPoint);
      if (v->outEdge && v->outEdge->curveType == kCurveSpline && v->outEdge->spline)
        handle(v->outEdge->spline->ctrlPts);
      v = v->next;
    } while (v && v != first);
  }
};

inline uint64_t docHash(void) {
  Hasher x;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    x.word((*p)->id);
    x.pt((*p)->pendingOffset);
    x.ring((*p)->outline);
    x.ring((*p)->innerPoints);
    if (SplitRec *s = (*p)->split) {
      x.ring(s->ring);
      x.num(s->startParam);
      x.num(s->endParam);
    }
  }
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  for (AnnotRec *a = lists->annots; a; a = a->next) {
    x.word(a->textRect.left);
    x.word(a->textRect.top);
    x.word(a->textRect.right);
    x.word(a->textRect.bottom);
  }
  for (ConstrLineRec *c = lists->constrLines; c; c = c->next) {
    x.num(c->a);
    x.num(c->b);
    x.num(c->c);
  }
  for (ImageObjRec *i = lists->images; i; i = i->next) {
    x.num(i->bounds.x0);
    x.num(i->bounds.y0);
    x.num(i->bounds.x1);
    x.num(i->bounds.y1);
  }
  return x.h;
}

}  // namespace dochash

#endif
