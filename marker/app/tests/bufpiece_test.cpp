/*
 * bufpiece_test.cpp: the marker model's piece outlines with the buffered-outline builder
 * installed as its hook: the main polygon of a buffered piece is the builder's ring of the
 * piece's outline.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bufgeom.h"
#include "geometry/bound.h"
#include "marker/app/prefs/bufoutline.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/refresh.h"
#include "marker/model/refreshhooks.h"
#include "marker/model/tests/garmentfixture.h"

namespace {

class BufferedPieceOutline : public GarmentMarkerTest {};

std::vector<DPoint> polyPts(const PiecePolyRec *p) {
  const DPoint *q = (const DPoint *)*p->points;
  return std::vector<DPoint>(q, q + p->count + 1);
}

TEST_F(BufferedPieceOutline, TheMainPolygonIsTheBuiltRing) {
  gRefreshHooks.makeBufferedRing = makeBufferedRingHook;
  MGarmentRec **g = readFixture(0);
  PatRec **back = (*g)->piecePats[backIndex];
  struct Case {
    uint32_t mode;
    double d[4];
    double box[4];
  };
  const Case cases[] = {{kBufferBySides, {2, 6, 3, 5}, {-2, -3, 126, 85}},
                        {kBufferAlways, {1, 2, 3, 4}, {-1, -3, 122, 84}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    PieceOutlineRec **rec = buildSizeOutline(back, 1, c.mode, c.d);
    ASSERT_NE(rec, nullptr);
    ASSERT_NE((*rec)->sew, nullptr);
    for (int i = 0; i < 4; i++) EXPECT_NEAR((*rec)->box[i], c.box[i], 1e-9) << i;
    /* Size 1 is the base size: its ring is the outline itself. */
    VertexRec *want = buildBufferedOutline((*back)->outline, c.mode, c.d[0], c.d[1], c.d[2], c.d[3]);
    ASSERT_NE(want, nullptr);
    std::vector<DPoint> got = polyPts((*rec)->main), ring = buftest::ptsOf(want);
    if (got.size() == ring.size() + 1) got.pop_back(); /* the closing repeat */
    ASSERT_EQ(got.size(), ring.size());
    /* The same points, possibly from another start. */
    size_t start = 0;
    while (start < ring.size() && (ring[start].x != got[0].x || ring[start].y != got[0].y)) start++;
    ASSERT_LT(start, ring.size());
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_NEAR(got[i].x, ring[(start + i) % ring.size()].x, 1e-9) << i;
      EXPECT_NEAR(got[i].y, ring[(start + i) % ring.size()].y, 1e-9) << i;
    }
    disposeBound(want);
    freeOutlineData(rec);
    DisposeHandle((Handle)rec);
  }
}

}  // namespace
