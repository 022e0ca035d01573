// Polygon measures and transformations of the engine.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <vector>

#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"

namespace {

// The unit square listed clockwise (x right, y up): the engine's positive orientation.
const std::vector<double> kSquareCw = {0, 0, 0, 1, 1, 1, 1, 0};

// A clockwise outline comes out positive and a counterclockwise one negative, so tests can use the
// sign to check the vertex order.
double area_of(const std::vector<double> &pts) {
  double a = 0;
  polygon_signed_area(pts.data(), (int32_t)(pts.size() / 2), &a);
  return a;
}

// Compares the flat lists value by value, so the same outline listed from another starting vertex
// fails. The printed index counts doubles: 5 is the y of vertex 2.
void expect_points(const std::vector<double> &got, const std::vector<double> &want,
                   const char *zWhat) {
  // Must come before the loop, which reads want up to the length of got. A failure here leaves
  // only this helper; the calling test goes on.
  ASSERT_EQ(got.size(), want.size()) << zWhat;
  for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 1e-12) << zWhat << " " << i;
}

TEST(EnginePolygonMeasure, ExtremesAreTheFirstVertexReachingThem) {
  // Two left corners share min x (indices 0 and 1), two right corners max x (2 and 3).
  const double rect[] = {0, 0, 0, 2, 3, 2, 3, 0};
  int32_t ext[4];
  polygon_extreme_vertices(rect, 4, ext);
  EXPECT_EQ(ext[EXTREME_MIN_X], 0);
  EXPECT_EQ(ext[EXTREME_MAX_X], 2);
  EXPECT_EQ(ext[EXTREME_MAX_Y], 1);
  EXPECT_EQ(ext[EXTREME_MIN_Y], 0);
  // The single lookup must agree with the batch form, ties included. The next two lines pin its
  // fallback: an unknown selector and an empty polygon both give index 0.
  for (int w = 0; w < 4; w++) EXPECT_EQ(polygon_extreme_vertex(rect, 4, w), ext[w]);
  EXPECT_EQ(polygon_extreme_vertex(rect, 4, 7), 0);
  EXPECT_EQ(polygon_extreme_vertex(rect, 0, 1), 0);
  // ext still holds nonzero indices from the rectangle, so a sum of 0 shows that they were
  // overwritten.
  polygon_extreme_vertices(rect, 1, ext);
  EXPECT_EQ(ext[1] + ext[2] + ext[3], 0);
  // Projected on 45 degrees, (3, 2) reaches about 3.54, ahead of (3, 0) at 2.12 and (0, 2) at
  // 1.41.
  EXPECT_EQ(farthest_vertex_in_direction(rect, 4, M_PI / 4), 2);
  EXPECT_EQ(farthest_vertex_in_direction(rect, 4, 1.5 * M_PI), 0);  // ties at min y: the first
  EXPECT_EQ(polygon_max_y(rect, 4), 2.0);
  EXPECT_EQ(polygon_min_y(rect, 4), 0.0);
  // An empty polygon gives extreme values that the first real coordinate replaces when results are
  // combined with min or max.
  EXPECT_EQ(polygon_max_y(rect, 0), -1e99);
  EXPECT_EQ(polygon_min_y(rect, 0), 1e99);
}

TEST(EnginePolygonMeasure, PerimeterAreaSignsAndOrientationAtTheTop) {
  double len = -1;
  polygon_perimeter(kSquareCw.data(), 4, 0, &len);
  EXPECT_DOUBLE_EQ(len, 4.0);
  // A 1 here leaves the outline open: the closing edge from (1, 0) to (0, 0) is not counted, so 4
  // becomes 3.
  polygon_perimeter(kSquareCw.data(), 4, 1, &len);
  EXPECT_DOUBLE_EQ(len, 3.0);
  polygon_perimeter(kSquareCw.data(), 0, 0, &len);
  EXPECT_EQ(len, 0.0);

  EXPECT_DOUBLE_EQ(area_of(kSquareCw), 1.0);
  EXPECT_DOUBLE_EQ(area_of({0, 0, 1, 0, 1, 1, 0, 1}), -1.0);  // counterclockwise
  EXPECT_EQ(area_of({0, 0, 5, 5}), 0.0);
  // Far from the origin the fan form keeps its precision.
  EXPECT_DOUBLE_EQ(area_of({1e7, 1e7, 1e7, 1e7 + 1, 1e7 + 1, 1e7 + 1, 1e7 + 1, 1e7}), 1.0);

  int32_t flag = -1;
  polygon_is_ccw_at_top(kSquareCw.data(), 4, &flag);
  EXPECT_EQ(flag, 0);  // top vertex (1, 1): the right end of the horizontal top edge
  const double ccw[] = {0, 0, 1, 0, 1, 1, 0, 1};
  polygon_is_ccw_at_top(ccw, 4, &flag);
  EXPECT_EQ(flag, 1);
}

TEST(EnginePolygonTransform, RotationModesTranslationsAndReversal) {
  std::vector<double> p = {1, 0};
  rotate_polygon_about(p.data(), 1, 0, 0, M_PI / 2, 0);
  expect_points(p, {0, -1}, "mode 0 turns clockwise");
  p = {1, 0};
  rotate_polygon_about(p.data(), 1, 0, 0, M_PI / 2, 1);
  expect_points(p, {0, 1}, "mode 1 turns counterclockwise");
  // The offset (1, 0) from the centre turns into (-1, 0), giving (1, 2). The two translations
  // below continue from that result, so the order of these calls matters.
  p = {3, 2};
  rotate_polygon_about(p.data(), 1, 2, 2, M_PI, 1);
  expect_points(p, {1, 2}, "about a centre");
  translate_polygon(p.data(), 1, 1, -2);
  expect_points(p, {2, 0}, "translate");
  translate_polygon_polar(p.data(), 1, 2, M_PI / 2);
  expect_points(p, {2, 2}, "translate polar");

  std::vector<double> tri = {1, 1, 2, 2, 3, 3}, pv = {10, 20, 30}, pe = {1, 2, 3};
  // Vertex order 0, 1, 2 becomes 0, 2, 1. The new edge 0 runs from vertex 0 to old vertex 2, which
  // is old edge 2 backwards, so it takes -3.
  reverse_polygon_order(tri.data(), pv.data(), pe.data(), 3);
  expect_points(tri, {1, 1, 3, 3, 2, 2}, "vertex 0 stays first");
  expect_points(pv, {10, 30, 20}, "per-vertex values follow");
  expect_points(pe, {-3, -2, -1}, "per-edge values follow their edges, negated");
}

TEST(EnginePolygonTransform, FlipKeepsOrientation) {
  std::vector<double> sq = kSquareCw, pv = {0, 1, 2, 3};
  // Mirroring y alone would make the listing counterclockwise, so the order after vertex 0 is
  // reversed too: (0, 1) becomes (0, -1) and moves from index 1 to 3.
  flip_polygon(sq.data(), pv.data(), 4, 0, 0, 1);
  expect_points(sq, {0, 0, 1, 0, 1, -1, 0, -1}, "mode 1 about cy = 0");
  expect_points(pv, {0, 3, 2, 1}, "values reversed with the vertices");
  EXPECT_DOUBLE_EQ(area_of(sq), 1.0);
  sq = kSquareCw;
  flip_polygon(sq.data(), nullptr, 4, 0.5, 0.5, 3);
  expect_points(sq, {1, 1, 1, 0, 0, 0, 0, 1}, "mode 3 is a half turn, order kept");
  sq = kSquareCw;
  flip_polygon(sq.data(), nullptr, 4, 2, 0, 2);
  expect_points(sq, {4, 0, 3, 0, 3, 1, 4, 1}, "mode 2 about cx = 2");
  EXPECT_DOUBLE_EQ(area_of(sq), 1.0);
}

// The placed outline computed point by point: undo the old turn, mirror by flip_from XOR
// flip_to, turn by the new angle, move R to T; a single mirror reverses the order after vertex
// 0. With equal flips only the angle difference turns.
std::vector<double> placed_by_hand(const std::vector<double> &base, double rx, double ry,
                                   int ff, double af, double tx, double ty, int ft, double at) {
  // Bit 1 mirrors y and bit 2 mirrors x. Going from flip 1 to 2 gives 3, both mirrors at once.
  int mirror = ff == ft ? 0 : ff ^ ft;
  // Equal flips need no mirror between the turns, so they collapse into one: angles 0.2 and 1.1
  // turn by 0.9.
  double turnBack = ff == ft ? 0.0 : -af, turnOn = ff == ft ? at - af : at;
  std::vector<double> out;
  for (size_t i = 0; i < base.size(); i += 2) {
    double x = base[i] - rx, y = base[i + 1] - ry;
    double x1 = x * cos(turnBack) - y * sin(turnBack), y1 = x * sin(turnBack) + y * cos(turnBack);
    if (mirror & 1) y1 = -y1;
    if (mirror & 2) x1 = -x1;
    out.push_back(tx + x1 * cos(turnOn) - y1 * sin(turnOn));
    out.push_back(ty + x1 * sin(turnOn) + y1 * cos(turnOn));
  }
  // Mirror 3 is a half turn and keeps the orientation, so only a single mirror needs the reversal.
  if (mirror == 1 || mirror == 2) {
    std::vector<double> rev = {out[0], out[1]};
    // The index is unsigned, so the loop stops at 2 and never steps below 0; vertex 0 is already
    // in rev.
    for (size_t i = out.size() - 2; i >= 2; i -= 2) {
      rev.push_back(out[i]);
      rev.push_back(out[i + 1]);
    }
    out = rev;
  }
  return out;
}

TEST(EnginePolygonTransform, PlacePolygonFlipRule) {
  const std::vector<double> base = {0, 0, 0, 2, 3, 2, 3, 1, 1, 0};
  // Between them the flip pairs give each mirror value from 0 to 3, with equal and differing
  // angles.
  struct Case { int ff; double af; int ft; double at; } cases[] = {
      {0, 0.0, 0, M_PI}, {0, 0.2, 0, 1.1}, {1, 0.3, 2, 0.3}, {3, 0.0, 1, 0.7},
      {0, 0.4, 1, 0.0},  {2, 1.0, 3, -0.5}, {1, 0.0, 0, 0.0},
  };
  for (const Case &c : cases) {
    std::vector<double> got = base;
    place_polygon(got.data(), nullptr, 5, 1, 1, c.ff, c.af, 10, 20, c.ft, c.at);
    expect_points(got, placed_by_hand(base, 1, 1, c.ff, c.af, 10, 20, c.ft, c.at), "place");
    // Independent of the hand computation: a single mirror without the reversal would negate the
    // area.
    EXPECT_NEAR(area_of(got), area_of(base), 1e-9) << c.ff << "->" << c.ft;
  }
  // Flip 1 -> 2 at the same angle is a half turn about R whatever the angle.
  std::vector<double> got = base;
  // R and T are both (1, 1), so no shift hides the pure turn.
  place_polygon(got.data(), nullptr, 5, 1, 1, 1, 0.3, 1, 1, 2, 0.3);
  std::vector<double> half = base;
  rotate_polygon_about(half.data(), 5, 1, 1, M_PI, 1);
  expect_points(got, half, "1 -> 2 is a half turn");
  // Equal flips: the same as move_polygon.
  got = base;
  std::vector<double> moved = base;
  place_polygon(got.data(), nullptr, 5, 1, 1, 2, 0.1, 4, 4, 2, 0.9);
  move_polygon(moved.data(), 5, 1, 1, 0.1, 4, 4, 0.9);
  expect_points(got, moved, "equal flips");
}

TEST(EnginePolygonTransform, MirrorAboutALineReversesFullyAndKeepsOrientation) {
  // A pentagon (odd count) mirrored at the diagonal y = x.
  const std::vector<double> base = {0, 0, 0, 2, 1, 3, 3, 1, 2, 0};
  const double l1[2] = {0, 0}, l2[2] = {1, 1};
  std::vector<double> pv = {0, 1, 2, 3, 4};
  double *pOut = nullptr, *pOutVals = nullptr;
  int32_t nOut = -1;
  // With output pointers given, the result arrives in arrays that the caller must free. With null
  // ones, as further down, the input itself is overwritten.
  ASSERT_EQ(mirror_polygon_about_line(const_cast<double *>(base.data()), pv.data(), 5, &pOut,
                                      &pOutVals, &nOut, l1, l2),
            0);
  ASSERT_EQ(nOut, 5);
  std::vector<double> got(pOut, pOut + 10), vals(pOutVals, pOutVals + 5);
  free(pOut);
  free(pOutVals);
  // Each point swaps x and y, then the whole list is reversed. Unlike flip_polygon, vertex 0 does
  // not stay first: (0, 0) ends up last.
  expect_points(got, {0, 2, 1, 3, 3, 1, 2, 0, 0, 0}, "mirrored, fully reversed");
  expect_points(vals, {4, 3, 2, 1, 0}, "values reversed with them");
  EXPECT_NEAR(area_of(got), area_of(base), 1e-12);

  std::vector<double> inPlace = base;
  mirror_polygon_about_line(inPlace.data(), nullptr, 5, nullptr, nullptr, nullptr, l1, l2);
  expect_points(inPlace, got, "in place gives the same");
}

TEST(EnginePolygonTransform, MergeCoincidentPointsKeepsTheUnflaggedPoint) {
  std::vector<double> pts = {0, 0, 5, 5, 0, 0};
  std::vector<int32_t> flags = {0, 0, 1}, extra = {7, 8, 9};
  int32_t *aaExtra[1] = {extra.data()};
  int32_t n = 3;
  // Points 0 and 2 coincide and only point 2 is flagged, so point 0 survives but takes the later
  // place. Removing the earlier slot moves (5, 5) to index 0, and n drops to 2.
  merge_coincident_points(pts.data(), &n, flags.data(), 6, aaExtra, 1);
  ASSERT_EQ(n, 2);
  expect_points({pts[0], pts[1], pts[2], pts[3]}, {5, 5, 0, 0}, "survivor at the later place");
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 0);
  EXPECT_EQ(extra[0], 8);
  EXPECT_EQ(extra[1], 7);  // the unflagged point's own value travelled with it

  // Without flags the earlier point goes; a run of three near points leaves one.
  pts = {1, 1, 2, 2, 1 + 1e-8, 1, 1, 1 - 1e-8, 3, 3};
  n = 5;
  merge_coincident_points(pts.data(), &n, nullptr, 6, nullptr, 0);
  ASSERT_EQ(n, 3);
  // The three near points differ by about 1e-8, far more than the 1e-12 of expect_points, so this
  // also proves which one stays: the last.
  expect_points({pts[0], pts[1], pts[2], pts[3], pts[4], pts[5]}, {2, 2, 1, 1 - 1e-8, 3, 3},
                "earlier duplicates removed");
}

}  // namespace
