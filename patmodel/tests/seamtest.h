// Shared helpers of the seam tests: a bulging spline edge, the points of a ring.
#ifndef VESTAMO_PATMODEL_TESTS_SEAMTEST_H
#define VESTAMO_PATMODEL_TESTS_SEAMTEST_H

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "geometry/edge.h"
#include "geometry/tests/splinetest.h"
#include "geometry/tests/geomtest.h"
#include "geometry/vertex.h"
#include "patmodel/pattern.h"
#include "patmodel/split.h"

// A spline edge from its start to its end through a point `bulge` to the right of its middle
// (outside, on a ring running the way the patterns' rings run).
inline void bulgeEdge(EdgeRec *e, double bulge) {
  DPoint a = e->start->pos, b = e->end->pos;
  double len = hypot(b.x - a.x, b.y - a.y);
  DPoint n = makeDPt((b.y - a.y) / len, (a.x - b.x) / len);
  std::vector<DPoint> nodes{a, makeDPt((a.x + b.x) / 2 + bulge * n.x, (a.y + b.y) / 2 + bulge * n.y), b};
  SplineRec *rec = fitNodes(nodes);
  ASSERT_NE(rec, nullptr);
  e->curveType = kCurveSpline;
  e->spline = rec;
}

// The positions of a ring's vertices from its first.
inline std::vector<DPoint> ringPoints(const VertexRec *first) {
  std::vector<DPoint> out;
  const VertexRec *v = first;
  do {
    out.push_back(v->pos);
    v = v->next;
  } while (v != first);
  return out;
}

// The split from the first outline vertex to the third, applied (a diagonal of a square).
inline void applyDiagonalSplit(PatRec **pat) {
  VertexRec *o = (*pat)->outline;
  VertexRec *line = makeRing({o->pos, o->next->next->pos}, pat);
  ASSERT_EQ(attachPatSplit(line, o->outEdge, o->next->next->outEdge, 0, 0), 1);
  (*pat)->attrs |= kAttrSplitApplied;
}

#endif
