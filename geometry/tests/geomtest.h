// Shared helpers of the geometry tests: a leak-checking fixture and ring builders.
#ifndef VESTAMO_GEOMETRY_TESTS_GEOMTEST_H
#define VESTAMO_GEOMETRY_TESTS_GEOMTEST_H

#include <gtest/gtest.h>

#include <string.h>

#include <initializer_list>

#include "geometry/bound.h"
#include "geometry/spline.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

// Every block a test makes must be gone when it ends; the out-of-memory flag starts clear.
class LeakCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tbMemFailAfter(0, 0);
    gMemFailed = 0;
    alertLogClear();
    baseline = tbMemLiveBlocks();
  }
  void TearDown() override {
    tbMemFailAfter(0, 0);
    EXPECT_EQ(tbMemLiveBlocks(), baseline) << "a block leaked";
  }
  long baseline = 0;
};

// A handle holding the points, for the routines that take a relocatable block.
inline Handle newPtsHandle(std::initializer_list<DPoint> pts) {
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.begin(), pts.size() * sizeof(DPoint));
  return h;
}

inline VertexRec *makeRing(std::initializer_list<DPoint> pts, PatRec **owner = nullptr) {
  Handle h = newPtsHandle(pts);
  VertexRec *v = makeBoundFromPts(owner, (long)pts.size(), h);
  DisposeHandle(h);
  return v;
}

// Turns e into a spline edge whose polyline has nPts points running straight from its start
// to its end (nodes and control points filled likewise).
inline void giveEdgeSpline(EdgeRec *e, long nPts) {
  SplineRec *rec = newEdgeSpline();
  ASSERT_NE(rec, nullptr);
  rec->count = 3;
  rec->resolution = 7;
  ASSERT_TRUE(allocSplineArraysPts(rec, nPts));
  DPoint a = e->start->pos, b = e->end->pos;
  DPoint *pts = (DPoint *)*rec->pts;
  for (long k = 0; k < nPts; k++) lerpDPt(a, b, (double)k / (double)(nPts - 1), &pts[k].x, &pts[k].y);
  DPoint *nodes = (DPoint *)*rec->nodes, *ctrl = (DPoint *)*rec->ctrlPts;
  nodes[0] = a;
  nodes[1] = b;
  for (int k = 0; k <= rec->count; k++) lerpDPt(a, b, k / 3.0, &ctrl[k].x, &ctrl[k].y);
  double *knots = (double *)*rec->knots;
  for (int k = 0; k < rec->count + 5; k++) knots[k] = k < 4 ? 0 : 1;
  e->curveType = kCurveSpline;
  e->spline = rec;
}

#endif
