/*
 * pieceoutline_test.cpp: outline records: their measures in centimetres.
 */
#include <gtest/gtest.h>

#include "markertest.h"
#include "marker/model/pieceoutline.h"

namespace {

using PieceOutlineTest = MarkerTest;

/* A record holding a polygon of the given points (closing point added) as main, and another as
   sew when given. */
PieceOutlineRec **recordOf(const std::vector<DPoint> &mainPts, const std::vector<DPoint> &sewPts) {
  auto polyOf = [](const std::vector<DPoint> &pts) -> PiecePolyRec * {
    if (pts.empty()) return nullptr;
    PiecePolyRec *p = newPiecePoly((int32_t)pts.size());
    for (size_t i = 0; i < pts.size(); i++) polyPoints(p)[i] = pts[i];
    polyPoints(p)[pts.size()] = pts[0];
    return p;
  };
  PieceOutlineRec **rec = newEmptyPieceOutline();
  (*rec)->main = polyOf(mainPts);
  (*rec)->sew = polyOf(sewPts);
  return rec;
}

TEST_F(PieceOutlineTest, MeasuresInCentimetresFromTheSewPolygonWhenThereIsOne) {
  /* 50 units = 10 cm. */
  const std::vector<DPoint> square = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
  const std::vector<DPoint> far = {{1e6, 1e6}, {1e6 + 50, 1e6}, {1e6 + 50, 1e6 + 50},
                                   {1e6, 1e6 + 50}};
  const std::vector<DPoint> clockwise = {{0, 0}, {0, 50}, {50, 50}, {50, 0}};
  const std::vector<DPoint> buffered = {{-5, -5}, {55, -5}, {55, 55}, {-5, 55}};
  const std::vector<DPoint> triangle = {{10, 10}, {40, 10}, {10, 50}}; /* 3-4-5 times 10 units */
  struct Case {
    const char *what;
    std::vector<DPoint> main, sew;
    double area, perimeter;
  } cases[] = {
      {"10 cm square", square, {}, 100, 40},
      {"far from the origin", far, {}, 100, 40},
      {"clockwise gives a negative area", clockwise, {}, -100, 40},
      {"buffered: the sew polygon counts", buffered, square, 100, 40},
      {"right triangle off the origin", triangle, {}, 24, 24},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PieceOutlineRec **rec = recordOf(c.main, c.sew);
    double area = -1, perimeter = -1, third = -1;
    EXPECT_EQ(outlineMeasures(rec, &area, &perimeter, &third), 1);
    EXPECT_NEAR(area, c.area, 1e-9);
    EXPECT_NEAR(perimeter, c.perimeter, 1e-9);
    EXPECT_EQ(third, 0);
    freeOutlineData(rec);
    DisposeHandle((Handle)rec);
  }
  /* Nil and emptied records have no measures. */
  PieceOutlineRec **rec = recordOf(square, {});
  freeOutlineData(rec);
  for (PieceOutlineRec **r : {(PieceOutlineRec **)nullptr, rec}) {
    double area = -1, perimeter = -1, third = -1;
    EXPECT_EQ(outlineMeasures(r, &area, &perimeter, &third), 0);
    EXPECT_EQ(area, 0);
    EXPECT_EQ(perimeter, 0);
  }
  DisposeHandle((Handle)rec);
}

}  // namespace
