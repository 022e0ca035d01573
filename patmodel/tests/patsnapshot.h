// patsnapshot.h: deep snapshots of patterns and documents for the pattern-model tests. Two
// snapshots are equal when every number and every block address they saw is the same, so a
// failed operation that put back new blocks in place of old ones is caught too.
#ifndef VESTAMO_PATMODEL_TESTS_PATSNAPSHOT_H
#define VESTAMO_PATMODEL_TESTS_PATSNAPSHOT_H

#include <string.h>

#include <vector>

#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/tests/splinetest.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelist.h"
#include "patmodel/split.h"

// Flattens the state of patterns into two append-only lists, one of numbers and one of addresses,
// so that comparing two states is a plain vector comparison. The document walk takes a snapshot of
// each pattern and appends it, and the pattern walk in turn goes through its rings, their rules
// and its darts. Entries carry no labels: position alone gives them meaning, so both sides of a
// comparison must come from the same walk. Stored addresses are only compared and not followed, so
// a snapshot may outlive the blocks it saw.
struct Snapshot {
  std::vector<double> nums;
  std::vector<const void *> ptrs;
  bool operator==(const Snapshot &o) const { return nums == o.nums && ptrs == o.ptrs; }
};

// The address goes in first, so an absent rule still leaves a null in its place. All kMaxSizes
// slots are recorded whatever sizeCount says, so a stray write past the sizes in use shows too.
inline void snapRule(Snapshot &s, GRuleRec **r) {
  s.ptrs.push_back(r);
  if (!r) return;
  s.nums.insert(s.nums.end(), {(double)(*r)->kind, (double)(*r)->refOffset,
                               (double)(*r)->sizeCount, (double)(*r)->baseSize});
  for (int i = 0; i < kMaxSizes; i++)
    s.nums.insert(s.nums.end(), {(*r)->deltas[i].x, (*r)->deltas[i].y, (*r)->dists[i],
                                 (double)(*r)->isExplicit[i]});
}

// Needs a closed ring, since the walk ends only on coming back to first. An empty slot leaves one
// null.
inline void snapRing(Snapshot &s, VertexRec *first) {
  s.ptrs.push_back(first);
  if (!first) return;
  VertexRec *v = first;
  do {
    s.ptrs.insert(s.ptrs.end(), {v, v->next, v->prev, v->owner, v->dirPoint, v->info});
    s.nums.insert(s.nums.end(), {v->pos.x, v->pos.y, (double)v->kind, (double)v->flags,
                                 (double)v->flags2, (double)v->cornerType, v->cornerParam1,
                                 (double)v->dirMode});
    if (v->dirPoint) s.nums.insert(s.nums.end(), {v->dirPoint->x, v->dirPoint->y});
    snapRule(s, v->gRule);
    snapRule(s, v->gRuleAlt1);
    snapRule(s, v->gRuleAlt2);
    EdgeRec *e = v->outEdge;
    // The continue goes to the loop's test, so v must be advanced here; otherwise the walk would
    // stop at the first vertex or stay on a later one forever.
    if (e == nullptr) {  // inner points are linked without edges
      v = v->next;
      continue;
    }
    s.ptrs.insert(s.ptrs.end(), {e, e->spline, e->owner, e->start, e->end});
    s.nums.insert(s.nums.end(), {(double)e->curveType, (double)e->flags, (double)e->edgeFlags,
                                 e->seamWidth, e->ringSeamWidth});
    if (e->curveType == kCurveSpline && e->spline) {
      const SplineRec *r = e->spline;
      s.nums.push_back(r->count);
      // With count 3 this takes control points 0 to 3, and the next loop takes 8 knots.
      for (long i = 0; i <= r->count; i++)
        s.nums.insert(s.nums.end(), {ctrlPtsOf(r)[i].x, ctrlPtsOf(r)[i].y});
      for (long i = 0; i < r->count + 5; i++) s.nums.push_back(knotsOf(r)[i]);
      // The polyline counts by its number of points, not by their coordinates.
      s.nums.push_back((double)splinePtCount(r));
    }
    v = v->next;
  } while (v != first);
}

// The closing null keeps adjacent lists apart: a dart moved from darts to cutDarts would otherwise
// give the same addresses in the same order.
inline void snapDarts(Snapshot &s, DartRec *d) {
  for (; d; d = d->next) s.ptrs.insert(s.ptrs.end(), {d, d->tip, d->mid, d->legStart, d->legEnd});
  s.ptrs.push_back(nullptr);
}

inline Snapshot snap(PatRec **pat) {
  Snapshot s;
  PatRec *p = *pat;
  s.nums.insert(s.nums.end(), {(double)p->status, (double)p->attrs, (double)p->seamMode,
                               (double)p->upkeep});
  // Dimensions, graded bounds and the split's ring are held by address alone; changes inside them
  // do not show.
  s.ptrs.insert(s.ptrs.end(), {p->split, p->refPoint, p->gradedBounds, p->dims, p->next});
  if (p->split)
    s.ptrs.insert(s.ptrs.end(), {p->split->ring, p->split->startEdge, p->split->endEdge});
  snapRing(s, p->outline);
  snapRing(s, p->cutLine);
  snapRing(s, p->innerPoints);
  snapDarts(s, p->darts);
  snapDarts(s, p->cutDarts);
  return s;
}

inline void snapLinks(Snapshot &s, const AttachLinkRec *l) {
  for (; l; l = l->next) {
    s.ptrs.insert(s.ptrs.end(), {l, l->object});
    s.nums.insert(s.nums.end(), {(double)l->linkFlags, (double)l->linkFlags2});
  }
  s.ptrs.push_back(nullptr);
}

// Every pattern of the document in list order, with its record's fields, links and rings, and
// the document's id counters.
inline Snapshot snapDoc(PatDoc **doc) {
  Snapshot s;
  PatDoc *d = *doc;
  s.nums.insert(s.nums.end(), {(double)d->nextPatId, (double)d->nextAnnotId,
                               (double)d->nextImageId});
  for (PatRec **pat = d->firstPat; pat; pat = (*pat)->next) {
    Snapshot one = snap(pat);
    s.nums.insert(s.nums.end(), one.nums.begin(), one.nums.end());
    s.ptrs.insert(s.ptrs.end(), one.ptrs.begin(), one.ptrs.end());
    PatRec *p = *pat;
    s.ptrs.insert(s.ptrs.end(), {pat, p->parent, p->name, p->region, p->sizeList,
                                 p->annotLinks, p->imageLinks});
    s.nums.insert(s.nums.end(), {(double)p->id, (double)p->options, p->pendingOffset.x,
                                 p->pendingOffset.y, p->rotCos, p->rotSin, p->grainStart.x,
                                 p->grainStart.y, p->grainEnd.x, p->grainEnd.y});
    // The characters are taken besides the address, so a name rewritten in place is noticed.
    for (const char *c = p->name; c && *c; c++) s.nums.push_back(*c);
    snapLinks(s, p->copyLinks);
    if (p->sizeList)
      for (uint8_t f : p->sizeList->sizeFlags) s.nums.push_back(f);
  }
  return s;
}

#endif
