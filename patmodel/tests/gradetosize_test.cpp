// Reshaping a pattern to one of its sizes: the reshaped pattern is that size's graded outline,
// its rules are rebased to it, so the nest it grades to is the nest of before; relative
// vertices keep their distance along the graded outline.
#include <math.h>

#include <random>
#include <vector>

#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/gradetosize.h"
#include "patmodel/grule.h"
#include "patmodel/innerpts.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodeltest.h"

namespace {

class GradeToSize : public PatModelTest {
 protected:
  static void SetUpTestSuite() { makeToolboxPort(); }
  void SetUp() override {
    PatModelTest::SetUp();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
  }
  void TearDown() override {
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    PatModelTest::TearDown();
  }
  PatRec **addPat(std::initializer_list<DPoint> pts) {
    PatRec **pat = newPat();
    EXPECT_NE(pat, nullptr);
    VertexRec *ring = makeRing(pts, pat);
    EXPECT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
    return pat;
  }
  /* Every size explicit, deltas from rng (the base's zero). */
  static GRuleRec **randomRule(int32_t n, int32_t base, std::mt19937 &rng) {
    std::uniform_real_distribution<double> d(-2.0, 2.0);
    GRuleRec **r = newGRule(base, n);
    for (int32_t i = 0; i < n; i++) {
      (*r)->deltas[i] = i == base ? DPoint{0, 0} : DPoint{d(rng), d(rng)};
      (*r)->isExplicit[i] = i != base;
    }
    return r;
  }
  /* Graded positions of every outline vertex, then every inner point, in every size. */
  static std::vector<std::vector<DPoint>> nest(PatRec **pat, int32_t n) {
    std::vector<std::vector<DPoint>> a((size_t)n);
    for (int32_t s = 0; s < n; s++) {
      for (VertexRec *first : {(*pat)->outline, (*pat)->innerPoints}) {
        if (!first) continue;
        VertexRec *v = first;
        do {
          a[(size_t)s].push_back(gradedVertexPos(v, s));
          v = v->next;
        } while (v != first);
      }
    }
    return a;
  }
};

// Property: on random graded patterns, reshaping to any size leaves every size of the nest
// where it was, vertex by vertex, and the pattern itself is the size it was reshaped to.
TEST_F(GradeToSize, ReshapedPatternGradesToTheSameNest) {
  std::mt19937 rng(113);
  std::uniform_int_distribution<int32_t> counts(2, 7);
  for (int round = 0; round < 30; round++) {
    SCOPED_TRACE(round);
    const int32_t n = counts(rng);
    const int32_t base = std::uniform_int_distribution<int32_t>(0, n - 1)(rng);
    const int32_t to = std::uniform_int_distribution<int32_t>(0, n - 1)(rng);
    PatRec **p = addPat({{0, 0}, {60, 0}, {60, 40}, {30, 55}, {0, 40}});
    VertexRec *v = (*p)->outline;
    do {
      v->gRule = randomRule(n, base, rng);
      v = v->next;
    } while (v != (*p)->outline);
    VertexRec *inner = addPatPoint(20, 20, p);
    ASSERT_NE(inner, nullptr);
    inner->gRule = randomRule(n, base, rng);
    const auto before = nest(p, n);
    EXPECT_EQ(gradePatToSize(p, to), to == base ? 0 : 1);
    const auto after = nest(p, n);
    for (int32_t s = 0; s < n; s++)
      for (size_t k = 0; k < before[(size_t)s].size(); k++) {
        EXPECT_NEAR(after[(size_t)s][k].x, before[(size_t)s][k].x, 1e-9) << "size " << s << " point " << k;
        EXPECT_NEAR(after[(size_t)s][k].y, before[(size_t)s][k].y, 1e-9) << "size " << s << " point " << k;
      }
    EXPECT_EQ((*(*p)->outline->gRule)->baseSize, to);
    EXPECT_NEAR((*p)->outline->pos.x, before[(size_t)to][0].x, 1e-9);
    EXPECT_NEAR(inner->pos.y, before[(size_t)to].back().y, 1e-9);
    deletePat(p, 1);
  }
}

// A relative vertex halfway along its edge is placed halfway along the graded edge, not moved
// by its own (stale) deltas; a size outside the pattern's range changes nothing.
TEST_F(GradeToSize, RelativeVertexKeepsItsDistanceAlongTheGradedEdge) {
  PatRec **p = addPat({{0, 0}, {25, 0}, {50, 0}, {50, 50}, {0, 50}});
  VertexRec *a = (*p)->outline, *mid = a->next, *b = mid->next;
  for (VertexRec *v : {a, b, b->next, b->next->next}) {
    v->gRule = newGRule(2, 5);
    for (int32_t s = 0; s < 5; s++) (*v->gRule)->isExplicit[s] = s != 2;
  }
  /* B and the corner above it move 1 cm outward per size. */
  for (VertexRec *v : {b, b->next})
    for (int32_t s = 0; s < 5; s++) (*v->gRule)->deltas[s] = makeDPt(s - 2.0, 0);
  GRuleRec **rel = newGRule(2, 5);
  (*rel)->kind = kGRuleRelBefore;
  (*rel)->refOffset = 1;
  for (int32_t s = 0; s < 5; s++) {
    (*rel)->dists[s] = (10.0 + (s - 2.0)) / 2;  /* half the graded edge, in centimetres */
    (*rel)->isExplicit[s] = s != 2;
  }
  mid->gRule = rel;
  EXPECT_EQ(gradePatToSize(p, 7), 0);
  EXPECT_EQ(mid->pos.x, 25);
  ASSERT_EQ(gradePatToSize(p, 4), 1);
  EXPECT_NEAR(b->pos.x, 60, 1e-9);
  EXPECT_NEAR(mid->pos.x, 30, 1e-6);
  EXPECT_NEAR(mid->pos.y, 0, 1e-6);
  EXPECT_EQ(countVertices((*p)->outline), 5);
}

}  // namespace
