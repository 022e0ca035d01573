/*
 * innerpts.cpp: adding inner points and the reference point (see innerpts.h).
 */
#include "patmodel/innerpts.h"

#include "geometry/bound.h"
#include "geometry/dpoint.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/regions.h"
#include "services/ui/memfail.h"
#include "patmodel/pattern.h"
#include "patmodel/objkinds.h"

VertexRec *addPatPoint(double x, double y, PatRec **pat) {
  VertexRec *p = tryAddPatPoint(x, y, pat);
  if (!p) {
    /* Without memory for one point the program cannot go on; when the user declines to
       quit, the caller gives up. */
    fatalIfNil(p);
    return nullptr;
  }
  return p;
}

VertexRec *tryAddPatPoint(double x, double y, PatRec **pat) {
  VertexRec *p = newVertex(makeDPt(x, y), kVertexInner);
  if (!p) return nullptr;  /* newVertex has set gMemFailed */
  p->owner = pat;
  clearPatSelFree(pat);  /* a new point is in selection 1 */
  VertexRec *first = (*pat)->innerPoints;
  if (first) {
    p->next = first;
    p->prev = first->prev;
    first->prev->next = p;
    first->prev = p;
  } else {
    p->next = p->prev = p;
  }
  (*pat)->innerPoints = p;
  return p;
}

/* The new point p (nil passes through) made pat's unselected reference point. */
static VertexRec *becomeRefPoint(VertexRec *p, PatRec **pat) {
  if (!p) return nullptr;
  p->flags &= (uint16_t)~kVFlagSel1;
  (*pat)->refPoint = p;
  return p;
}

VertexRec *addPatRefPoint(PatRec **pat) {
  return becomeRefPoint(addPatPoint(kRefPointPos, kRefPointPos, pat), pat);
}

VertexRec *tryAddPatRefPoint(PatRec **pat) {
  return becomeRefPoint(tryAddPatPoint(kRefPointPos, kRefPointPos, pat), pat);
}

void removePatPoint(VertexRec *p, PatRec **pat) {
  if (p == nullptr) return;
  if (p->next == p) {
    (*pat)->innerPoints = nullptr;
  } else {
    p->prev->next = p->next;
    p->next->prev = p->prev;
    if ((*pat)->innerPoints == p) (*pat)->innerPoints = p->next;
  }
  if ((*pat)->refPoint == p) (*pat)->refPoint = nullptr;
  disposeVertex(p);
}

int purgeStrayPoints(PatDoc **doc) {
  for (PatRec **pat = (*doc)->firstPat; pat; pat = (*pat)->next) {
    if ((*pat)->region == nullptr || (*pat)->innerPoints == nullptr) continue;
    Rect box = (**(*pat)->region).rgnBBox;
    /* Walk a fixed number of steps: removing points changes where the ring starts. */
    long n = 0;
    VertexRec *p = (*pat)->innerPoints;
    do {
      n++;
      p = p->next;
    } while (p != (*pat)->innerPoints);
    for (long i = 0; i < n; i++) {
      VertexRec *next = p->next;
      Point q;
      dPtToPt(p->pos, &q);
      if (p != (*pat)->refPoint && !PtInRect(q, &box)) removePatPoint(p, pat);
      p = next;
    }
  }
  return 1;
}

void resetPatPoints(PatRec **pat) {
  disposeVertexRing((*pat)->innerPoints);
  (*pat)->innerPoints = nullptr;
  (*pat)->refPoint = nullptr;
  addPatRefPoint(pat);
}

VertexRec *dupPointRing(VertexRec *ring, PatRec **pat) {
  if (ring == nullptr) return nullptr;
  PatRec **srcOwner = ring->owner;
  VertexRec *first = nullptr, *src = ring;
  do {
    /* Everything the point holds: the pattern record stores an inner point's vertex data
       (corner attributes, curve values, direction mode) as well as its position. */
    VertexRec *v = newVertex(src->pos, src->kind);
    if (v == nullptr || !copyVertexData(src, v) || !copyVertexGradeRules(src, v)) {
      disposeVertex(v);
      disposeVertexRing(first);
      gMemFailed = 1;
      return nullptr;
    }
    v->owner = pat;
    setNodeFlags(v, src->flags);
    if (first == nullptr) {
      first = v->next = v->prev = v;
    } else {
      v->next = first;
      v->prev = first->prev;
      first->prev->next = v;
      first->prev = v;
    }
    src = src->next;
  } while (src != ring);
  /* Nothing can fail from here on: the darts and the reference point follow the copies. */
  VertexRec *dst = first;
  src = ring;
  do {
    if (src->flags & kDartMarks) remapDartRefs(src, dst, 3);
    if (srcOwner != nullptr && src == (*srcOwner)->refPoint) (*pat)->refPoint = dst;
    src = src->next;
    dst = dst->next;
  } while (src != ring);
  return first;
}

int copyPatPoints(PatRec **src, PatRec **dst) {
  if ((*src)->innerPoints == nullptr) {
    (*dst)->innerPoints = nullptr;
    return 1;
  }
  VertexRec *copy = dupPointRing((*src)->innerPoints, dst);
  if (copy == nullptr) return 0;
  (*dst)->innerPoints = copy;
  return 1;
}
