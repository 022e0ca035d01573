/*
 * endtoend_test.cpp: every pattern of a pattern document file, written and read back, becomes a
 * piece polygon whose area is the pattern's own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "storage/patfile/tests/docfile_fixture.h"
#include "marker/model/piecepoly.h"
#include "markertest.h"
#include "patmodel/ringutil.h"

namespace {

using PatFileToPolyTest = DocFileTest;

TEST_F(PatFileToPolyTest, EveryPatternOfAFileBecomesAPolygonOfItsArea) {
  const std::vector<std::vector<DPoint>> outlines = {
      {{0, 0}, {150, 0}, {150, 90}, {0, 90}},
      {{200, 0}, {320, 10}, {330, 120}, {260, 160}, {210, 100}},
      {{0, 200}, {60, 200}, {60, 230}, {30, 230}, {30, 300}, {0, 300}},
  };
  const std::vector<std::map<int, std::vector<DPoint>>> curves = {
      {}, {{1, {{345, 60}}}, {3, {{230, 140}, {215, 120}}}}, {{4, {{12, 270}}}}};
  for (size_t k = 0; k < outlines.size(); k++) {
    VertexRec *ring = makeRing(outlines[k], curves[k]);
    ASSERT_NE(ring, nullptr);
    PatRec **pat = newPat();
    ASSERT_NE(pat, nullptr);
    ASSERT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
  }
  Bytes bytes = writeDoc();
  PatDoc **read = nullptr;
  ASSERT_EQ(readInto(bytes, &read), 1);
  int seen = 0;
  for (PatRec **pat = (*read)->firstPat; pat; pat = (*pat)->next, seen++) {
    VertexRec *ring = (*pat)->outline;
    ASSERT_NE(ring, nullptr);
    PiecePolyRec *p = patternToPoly(ring, ring->pos.x, ring->pos.y, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(polyPoints(p)[0].x, 0);
    EXPECT_EQ(polyPoints(p)[0].y, 0);
    const double polyCm2 = shoelace2(polyPoints(p), p->count) / 2 / 25;
    /* The file keeps the ring's polylines, which the polygon re-evaluates at the standard
       flattening: they agree within what that flattening moves. */
    EXPECT_NEAR(polyCm2, calcPatArea(pat), 0.002 * fabs(calcPatArea(pat)) + 0.01)
        << "pattern " << seen;
    freePiecePoly(p);
  }
  EXPECT_EQ(seen, 3);
  disposePatDoc(read);
}

}  // namespace
