// The shape library, the comparison of one outline with it, and the product class of a stencil
// set.
#include <gtest/gtest.h>
#include <math.h>

#include <string.h>

#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/shape_classes.h"

namespace {

std::vector<double> reference(int32_t c) {
  int32_t n = 0;
  const ShapeClassRec *a = shape_library(&n);
  return std::vector<double>(a[c].pts, a[c].pts + 2 * a[c].vertex_count);
}

// The reference stretched by (sx, sy) about the origin, then moved by (dx, dy).
std::vector<double> stretched(int32_t c, double sx, double sy, double dx, double dy) {
  std::vector<double> p = reference(c);
  for (size_t i = 0; i < p.size(); i += 2) {
    p[i] = p[i] * sx + dx;
    p[i + 1] = p[i + 1] * sy + dy;
  }
  return p;
}

struct Rotations {
  IntervalList list{nullptr, nullptr, nullptr, 0};
  double lo, hi, step;
  Rotations(double l, double h, double s) : lo(l), hi(h), step(s) {
    list.lower = &lo;
    list.upper = &hi;
    list.step = &step;
    list.count = 1;
  }
};

TEST(ShapeLibrary, ReferencePolygonsAsStated) {
  int32_t n = 0;
  const ShapeClassRec *a = shape_library(&n);
  ASSERT_EQ(n, 3);
  const char *aNames[] = {"Kissen", "Unterhose", "Helm (Unterhose)"};
  const double aAreas[] = {150.467, 461.933, 668.326};
  for (int32_t c = 0; c < 3; c++) {
    SCOPED_TRACE(aNames[c]);
    EXPECT_STREQ(a[c].name, aNames[c]);
    ASSERT_EQ(a[c].vertex_count, 30);
    double area = 0.0;
    polygon_signed_area(a[c].pts, 30, &area);  // clockwise: positive
    // The vertices are given to three decimals; the stated areas are within 2e-5 of theirs.
    EXPECT_NEAR(area, aAreas[c], 2e-5 * aAreas[c]);
    EXPECT_EQ(a[c].area, aAreas[c]);
    int32_t aExt[4];
    polygon_extreme_vertices(a[c].pts, 30, aExt);
    for (int32_t i = 0; i < 4; i++) EXPECT_EQ(aExt[i], a[c].extremes[i]) << i;
    EXPECT_NE(point_in_polygon(a[c].inner_x, a[c].inner_y, a[c].pts, 30, NEST_NO_BOUNDARY, nullptr), 0);
  }
  build_shape_library();  // built once: a second call adds nothing
  shape_library(&n);
  EXPECT_EQ(n, 3);
}

TEST(ShapeLibrary, OutlinesMatchTheirClassAtTheAngleThatTurnsThemBack) {
  struct Case {
    const char *zWhat;
    int32_t reference;      // the outline: this reference, stretched and moved
    double sx, sy, turn;    // ... and turned counter-clockwise about its first vertex
    Rotations rot;
    int32_t result, cls;
    double angle;
  } aCases[] = {
      {"cushion stretched apart in x and y", 0, 3.0, 0.5, 0.0, {0.0, NEST_TWO_PI, 0.0}, 0, 0, 0.0},
      {"cushion, no rotation allowed", 0, 1.0, 2.0, 0.0, {0.0, 0.0, 0.0}, 0, 0, 0.0},
      {"briefs turned a quarter", 1, 2.0, 2.0, NEST_HALF_PI, {0.0, NEST_TWO_PI, NEST_HALF_PI},
       0, 1, 1.5 * NEST_PI},
      {"helmet", 2, 0.5, 0.7, 0.0, {0.0, 0.0, 0.0}, 0, 2, 0.0},
      {"briefs turned a quarter, no rotation allowed", 1, 1.0, 1.0, NEST_HALF_PI,
       {0.0, 0.0, 0.0}, 1, -1, 0.0},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.zWhat);
    std::vector<double> p = stretched(c.reference, c.sx, c.sy, 100.0, 40.0);
    int32_t n = (int32_t)(p.size() / 2);
    rotate_polygon_about(p.data(), n, p[0], p[1], c.turn, 1);
    double area = 0.0;
    polygon_signed_area(p.data(), n, &area);
    int32_t cls = 7;
    double angle = -5.0, similarity = -5.0;
    EXPECT_EQ(match_shape_class(p.data(), n, area, &c.rot.list, &cls, &angle, &similarity),
              c.result);
    EXPECT_EQ(cls, c.cls);
    if (c.result != 0) {
      EXPECT_EQ(angle, -5.0);  // untouched without a match
      continue;
    }
    EXPECT_NEAR(angle, c.angle, 1e-9);
    EXPECT_NEAR(similarity, 1.0, 2e-5);  // the stated areas, see above
  }
}

TEST(ShapeLibrary, APerfectFitEndsTheSearch) {
  // The cushion at angle 0 fits at once: none of the other seven angles nor the other two
  // classes is tried. A rectangle tries all 24.
  std::vector<double> p = stretched(0, 2.0, 0.5, 7.0, 3.0);
  Rotations rot(0.0, NEST_TWO_PI, 0.0);
  int32_t cls = 7, before = shape_comparison_count();
  EXPECT_EQ(match_shape_class(p.data(), 30, 0.0, &rot.list, &cls, nullptr, nullptr), 0);
  EXPECT_EQ(cls, 0);
  EXPECT_EQ(shape_comparison_count() - before, 1);
  std::vector<double> q = plazfix::rect(0, 0, 10, 4);
  before = shape_comparison_count();
  EXPECT_EQ(match_shape_class(q.data(), 4, 40.0, &rot.list, &cls, nullptr, nullptr), 1);
  EXPECT_EQ(shape_comparison_count() - before, 24);
}

TEST(ShapeLibrary, ARectangleMatchesNothing) {
  std::vector<double> p = plazfix::rect(0, 0, 10, 4);
  Rotations rot(0.0, NEST_TWO_PI, 0.0);
  int32_t cls = 7;
  EXPECT_EQ(match_shape_class(p.data(), 4, 40.0, &rot.list, &cls, nullptr, nullptr), 1);
  EXPECT_EQ(cls, SHAPE_CLASS_NONE);
}

TEST(ShapeLibrary, ASimilarityOfExactlyNineTenthsIsNoMatch) {
  EXPECT_EQ(shape_similarity_matches(0.9), 0);
  EXPECT_EQ(shape_similarity_matches(nextafter(0.9, 1.0)), 1);
  EXPECT_EQ(shape_similarity_matches(-1e99), 0);
}

class StencilSetClass : public ::testing::Test {
 protected:
  void TearDown() override { free_all_stencils(); }
  // Stencil k: the outline, without rotation, area and stored extremes measured.
  static void stencil(int32_t k, const std::vector<double> &p) {
    plazfix::stencil(k, p, 1);
    intervals_reset(&stencil_table[k]);
  }
};

TEST_F(StencilSetClass, ProductClassBySizesAndShapes) {
  // Stretching by (a / 1.2, 1.2) multiplies the area by a and the extent across by 1.2 only.
  const double w = 1.2;
  struct Case {
    const char *zWhat;
    std::vector<int32_t> refs;  // per stencil the reference (-1 a 10 x 10 square)
    std::vector<std::pair<double, double>> scales;  // per stencil the stretch in x and y
    int32_t product;
  } aCases[] = {
      {"four equal cushions", {0, 0, 0, 0}, {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
       PRODUCT_CLASS_CUSHIONS},
      {"cushions of areas 1 and 2.4", {0, 0}, {{1, 1}, {2.4 / w, w}}, PRODUCT_CLASS_CUSHIONS},
      {"cushions of areas 1 and 2.5", {0, 0}, {{1, 1}, {2.5 / w, w}}, PRODUCT_CLASS_NONE},
      {"cushions 1.5 times as wide across", {0, 0}, {{1, 1}, {1, 1.5}}, PRODUCT_CLASS_NONE},
      {"briefs of areas 1 to 1.9", {1, 1, 1}, {{1, 1}, {1.5 / w, w}, {1.9 / w, w}},
       PRODUCT_CLASS_BRIEFS},
      {"briefs of areas 1 and 2", {1, 1}, {{1, 1}, {2.0 / w, w}}, PRODUCT_CLASS_NONE},
      {"a cushion among briefs", {1, 1, 0}, {{1, 1}, {1, 1}, {1, 1}}, PRODUCT_CLASS_NONE},
      {"3 helmets of 8", {2, 2, 2, -1, -1, -1, -1, -1}, std::vector<std::pair<double, double>>(8, {1, 1}),
       PRODUCT_CLASS_HELMETS},
      {"2 helmets of 8", {2, 2, -1, -1, -1, -1, -1, -1}, std::vector<std::pair<double, double>>(8, {1, 1}),
       PRODUCT_CLASS_NONE},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.zWhat);
    int32_t n = (int32_t)c.refs.size();
    plazfix::table(n);
    for (int32_t k = 1; k <= n; k++) {
      int32_t ref = c.refs[k - 1];
      auto [sx, sy] = c.scales[k - 1];
      stencil(k, ref < 0 ? plazfix::rect(0, 0, 10, 10) : stretched(ref, sx, sy, 100.0 * k, 0.0));
    }
    ASSERT_EQ(classify_stencil_set(), 0);
    EXPECT_EQ(g_product_class, c.product);
    for (int32_t k = 1; k <= n; k++)
      EXPECT_EQ(stencil_table[k].shape_class, c.refs[k - 1]) << k;
    free_all_stencils();
  }
}

TEST_F(StencilSetClass, MembersOfAnEqualGroupTakeTheHeadsClass) {
  plazfix::table(2);
  stencil(1, stretched(1, 1, 1, 0, 0));
  stencil(2, plazfix::rect(0, 0, 10, 10));  // not compared: its head is stencil 1
  static int32_t aMembers[2] = {1, 2};
  for (int32_t k = 1; k <= 2; k++) {
    stencil_table[k].equal_members = (int32_t *)ne_malloc(sizeof aMembers);
    memcpy(stencil_table[k].equal_members, aMembers, sizeof aMembers);
    stencil_table[k].equal_count = 2;
  }
  ASSERT_EQ(classify_stencil_set(), 0);
  EXPECT_EQ(stencil_table[2].shape_class, 1);
  EXPECT_EQ(g_product_class, PRODUCT_CLASS_BRIEFS);
}

}  // namespace
