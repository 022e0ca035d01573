// polyclip_test.cpp: the clip operation against the area identity over random pairs (crossing,
// touching, nested, with holes), the hole flags of results, the range check and the allocation
// failure path.
#include "platform/polyclip/polyclip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Ring = std::vector<ClipVertex>;

// A ClipPolygon over the given rings; hole flags as given (inputs are read even-odd anyway).
struct Poly {
  std::vector<Ring> rings;
  std::vector<ClipVertexList> lists;
  std::vector<int32_t> holes;
  ClipPolygon p{};
  explicit Poly(std::vector<Ring> r, std::vector<int32_t> h = {}) : rings(std::move(r)) {
    for (auto &ring : rings) lists.push_back({(int32_t)ring.size(), ring.data()});
    holes = h.empty() ? std::vector<int32_t>(rings.size(), 0) : h;
    p = {(int32_t)rings.size(), holes.data(), lists.data()};
  }
};

Ring box(double l, double t, double r, double b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

// A star-shaped polygon around (cx, cy): random radii at increasing angles, never self-crossing.
Ring star(std::mt19937 &rng, double cx, double cy, double radius, int n) {
  std::uniform_real_distribution<double> r(0.3 * radius, radius), jitter(0.1, 0.9);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    double a = (i + jitter(rng)) * 2 * M_PI / n;
    double rr = r(rng);
    ring.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  return ring;
}

double clipArea(int op, const Poly &a, const Poly &b, ClipPolygon *keep = nullptr) {
  ClipPolygon out{};
  EXPECT_TRUE(clipPolygons(op, &a.p, &b.p, &out));
  double area = clipPolygonArea(&out);
  if (keep) *keep = out; else freeClipPolygon(&out);
  return area;
}

void expectIdentity(const Poly &a, const Poly &b, const char *what) {
  double ia = clipArea(kClipIntersection, a, b), ua = clipArea(kClipUnion, a, b);
  double aa = clipPolygonArea(&a.p), ba = clipPolygonArea(&b.p);
  EXPECT_NEAR(ia + ua, aa + ba, 1e-6 * std::max(aa, ba)) << what;
  EXPECT_GE(ia, -1e-9) << what;
}

TEST(ClipPolygons, AreaIdentityOverRandomPairs) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> pos(-50, 50);
  for (int i = 0; i < 300; ++i) {
    Poly a({star(rng, pos(rng), pos(rng), 40, 3 + i % 12)});
    Poly b({star(rng, pos(rng), pos(rng), 40, 3 + (i * 7) % 14)});
    expectIdentity(a, b, "crossing");
    // The second moved so that one of its vertices lies on one of the first's.
    Ring shared = b.rings[0];
    ClipVertex to = a.rings[0][i % a.rings[0].size()], from = shared[0];
    for (auto &v : shared) v = {v.x + to.x - from.x, v.y + to.y - from.y};
    Poly c({shared});
    expectIdentity(a, c, "vertex shared");
    // The fallback form agrees with the intersection.
    ClipPolygon byDiff{};
    ASSERT_TRUE(clipIntersectionByDifference(&a.p, &c.p, &byDiff));
    EXPECT_NEAR(clipPolygonArea(&byDiff), clipArea(kClipIntersection, a, c),
                1e-6 * clipPolygonArea(&a.p));
    freeClipPolygon(&byDiff);
  }
}

TEST(ClipPolygons, TouchingNestedAndHoles) {
  Poly left({box(0, 0, 10, 10)}), right({box(10, 0, 20, 10)}), corner({box(10, 10, 20, 20)});
  EXPECT_NEAR(clipArea(kClipIntersection, left, right), 0, 1e-12);
  EXPECT_NEAR(clipArea(kClipUnion, left, right), 200, 1e-9);
  EXPECT_NEAR(clipArea(kClipIntersection, left, corner), 0, 1e-12);
  expectIdentity(left, right, "edge");
  expectIdentity(left, corner, "vertex");

  Poly inner({box(2, 2, 5, 5)});
  EXPECT_NEAR(clipArea(kClipIntersection, left, inner), 9, 1e-9);
  EXPECT_NEAR(clipArea(kClipUnion, left, inner), 100, 1e-9);

  // A frame (box with a square hole) united with a box beside it keeps its hole, flagged.
  Poly frame({box(0, 0, 10, 10), box(3, 3, 7, 7)}, {0, 1});
  EXPECT_NEAR(clipPolygonArea(&frame.p), 84, 1e-9);
  ClipPolygon out{};
  EXPECT_NEAR(clipArea(kClipUnion, frame, Poly({box(10, 0, 15, 10)}), &out), 134, 1e-9);
  ASSERT_EQ(out.numContours, 2);
  EXPECT_EQ(out.hole[0] + out.hole[1], 1);
  for (int c = 0; c < 2; ++c) {
    double signedArea = clipContourArea(&out.contour[c]);
    // Outer contours clockwise (negative), holes anticlockwise.
    EXPECT_EQ(signedArea > 0, out.hole[c] != 0) << c;
  }
  freeClipPolygon(&out);
  EXPECT_EQ(out.numContours, 0);
  EXPECT_EQ(out.contour, nullptr);
  expectIdentity(frame, Poly({box(5, 5, 12, 12)}), "frame");
  expectIdentity(frame, inner, "inside the hole");
  EXPECT_NEAR(clipArea(kClipIntersection, frame, Poly({box(4, 4, 6, 6)})), 0, 1e-12);
}

TEST(ClipPolygons, InputVerticesComeBackExactly) {
  // 99.95 lies off the scaled grid; the intersection's corners lie on the inputs' coordinates
  // (two of them where edges cross) and keep them.
  Poly a({box(0, 0, 100, 100)}), b({box(99.95, 10, 300, 20)});
  ClipPolygon out{};
  ASSERT_TRUE(clipPolygons(kClipIntersection, &a.p, &b.p, &out));
  ASSERT_EQ(out.numContours, 1);
  for (int32_t i = 0; i < out.contour[0].numVertices; ++i) {
    const ClipVertex v = out.contour[0].vertex[i];
    EXPECT_TRUE(v.x == 99.95 || v.x == 100.0) << v.x;
    EXPECT_TRUE(v.y == 10.0 || v.y == 20.0) << v.y;
  }
  freeClipPolygon(&out);
}

TEST(ClipPolygons, RefusesWhatItCannotClip) {
  Poly ok({box(0, 0, 1, 1)});
  Poly far({box(0, 0, 1, kClipCoordLimit)});
  Poly nan({box(0, 0, 1, NAN)});
  ClipPolygon out{};
  EXPECT_FALSE(clipPolygons(kClipIntersection, &ok.p, &far.p, &out));
  EXPECT_EQ(out.numContours, 0);
  EXPECT_FALSE(clipPolygons(kClipUnion, &nan.p, &ok.p, &out));
  EXPECT_FALSE(clipPolygons(2, &ok.p, &ok.p, &out));
  EXPECT_FALSE(clipPolygons(kClipUnion, nullptr, &ok.p, &out));
  // Just inside the range still clips, without wrapping.
  Poly big({box(0, 0, 1, kClipCoordLimit * 0.999)});
  EXPECT_NEAR(clipArea(kClipUnion, ok, big), kClipCoordLimit * 0.999, 1e-3);
  // Degenerate contours are ignored.
  Poly line({{{0, 0}, {5, 5}}});
  EXPECT_NEAR(clipArea(kClipUnion, line, ok), 1, 1e-12);
}

int gAllowed = 0;
void *failAfter(size_t bytes) { return gAllowed-- > 0 ? std::malloc(bytes) : nullptr; }

TEST(ClipPolygons, AllocationFailureGivesEmptyResult) {
  Poly a({box(0, 0, 10, 10), box(3, 3, 7, 7)}, {0, 1}), b({box(5, 5, 20, 20)});
  for (int allowed = 0; allowed < 4; ++allowed) {
    gAllowed = allowed;
    setClipAllocator(failAfter);
    ClipPolygon out{};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(clipPolygons(kClipUnion, &a.p, &b.p, &out));
    std::string err = testing::internal::GetCapturedStderr();
    setClipAllocator(nullptr);
    EXPECT_EQ(out.numContours, 0) << allowed;
    EXPECT_NE(err.find("gpc malloc failure: "), std::string::npos) << allowed;
    freeClipPolygon(&out);
  }
}

}  // namespace
