// Alignment with the fabric pattern: relation points, the next legal position, the alignment of
// a compaction copy, the grid of a slot and the allowance cache.
#include <gtest/gtest.h>
#include <math.h>

#include <random>
#include <vector>

#include "hg_test_support.h"
#include "placement_fixtures.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/hodographs/alignment.h"
#include "nestengine/hodographs/pattern_links.h"

namespace {

// Stencil k: a unit square at (rx, ry) with the relations (type, partner, reverse index,
// point, direction) given.
struct Rel {
  int32_t type, partner, reverse;
  double x, y, direction;
};
// Writes straight into the table row, so the row must already exist; SetUp's plazfix::table(3)
// provides rows 1 to 3. The relation points are in the stencil's own coordinates, like the
// reference point, and what counts later is the difference: point (4.5, -1) with reference (3, -2)
// means an offset of (1.5, 1).
void stencil_with(int32_t k, double rx, double ry, const std::vector<Rel> &rels) {
  StencilRec *s = &stencil_table[k];
  s->ref_x = rx;
  s->ref_y = ry;
  stencil_new_outlines(s, STENCIL_KIND_KBF, STENCIL_SLOT_OUTER, 1);
  plazfix::fill_outline(s->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0],
                        plazfix::rect(rx, ry, 1, 1));
  // One element more than needed, so that an empty rels still asks for a block of non-zero size;
  // the grid and allowance tests pass an empty list.
  s->relations = (StencilRelation *)ne_calloc(rels.size() + 1, sizeof(StencilRelation));
  s->relation_count = (int32_t)rels.size();
  for (size_t i = 0; i < rels.size(); i++) {
    StencilRelation *e = &s->relations[i];
    *e = StencilRelation{rels[i].type, nullptr, rels[i].partner, 0, rels[i].reverse,
                         rels[i].x,    rels[i].y, rels[i].direction, -1, 0.0, 1};
  }
}

// The phase of v in the repeat rep from origin o, in [0, rep).
double phase(double v, double o, double rep) {
  // fmod keeps the sign of its first argument, so a negative remainder is lifted by one repeat: v
  // = -1, o = 0, rep = 4 gives -1 and then 3. A repeat of 0 would give NaN, which is why the
  // stripes test compares x directly and takes phases in y alone.
  double r = fmod(v - o, rep);
  return r < 0 ? r + rep : r;
}

class Alignment : public ::testing::Test {
 protected:
  // Frees before it builds, so it can run again on top of itself. Two tests call SetUp and
  // TearDown by hand inside their loops, in addition to the calls the framework makes around the
  // test.
  void SetUp() override {
    free_engine_data();
    plazfix::table(3);
    allowance_cache_free();
    surface_pattern = 2;
    g_rapport_x = 4.0;
    g_rapport_y = 6.0;
  }
  void TearDown() override {
    surface_pattern = 0;
    g_rapport_x = g_rapport_y = 0.0;
    // The access functions are a global hook; left set, they would reach into the next test, where
    // the first call of the two-relation test expects to find none.
    compaction_copy_access = CompactionCopyAccess{nullptr, nullptr};
    allowance_cache_free();
    free_engine_data();
  }
  // Aligns stencil 1's relation 0 near (x, y) against stencil 2 at (bx, by).
  Points align(double x, double y, double angle, double bx, double by, double bAngle,
               const PatternOriginRec &o) {
    // Relation 0 is fixed here and the result comes back as a two-element Points; a non-zero
    // return is recorded as a failure but does not stop the calling test.
    double out[2];
    EXPECT_EQ(abricht_bestimme_naechste_legale_pos(1, 0, x, y, angle, bx, by, bAngle, -1, -1, &o,
                                                   out),
              0);
    return {out[0], out[1]};
  }
};

TEST_F(Alignment, RelationPointAndReferencePositionAreInverse) {
  stencil_with(1, 3.0, -2.0, {{8, 2, 0, 4.5, -1.0, 0.0}});
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-20, 20), ua(0, 2 * NEST_PI);
  for (int i = 0; i < 50; i++) {
    double x = u(rng), y = u(rng), a = ua(rng), p[2], q[2];
    relation_point_world(1, 0, x, y, a, p);
    // The relation point keeps its distance from the reference point.
    EXPECT_NEAR(hypot(p[0] - x, p[1] - y), hypot(1.5, 1.0), 1e-9);
    ref_position_for_point(1, 0, p[0], p[1], a, q);
    EXPECT_NEAR(q[0], x, 1e-9);
    EXPECT_NEAR(q[1], y, 1e-9);
  }
  double p[2];
  // Fixes the sense of rotation, which the random part cannot: counterclockwise, (1.5, 1) becomes
  // (-1, 1.5), so the point lies at (10 - 1, 10 + 1.5).
  relation_point_world(1, 0, 10.0, 10.0, NEST_HALF_PI, p);  // (1.5, 1) turned a quarter
  EXPECT_NEAR(p[0], 9.0, 1e-12);
  EXPECT_NEAR(p[1], 11.5, 1e-12);
}

TEST_F(Alignment, NextLegalPositionByTypeOnChecks) {
  // Stencil 1's relation point (0.5, 0.5) from its reference (0, 0); stencil 2's (0.25, 1.5).
  const PatternOriginRec o = {0.75, 1.25};
  // Each flag switches on one check below, so a row states what its type does to x and to y
  // separately. Type 4, for example, takes the partner's phase in x and leaves y exactly as asked.
  struct Case {
    int32_t type;
    double direction;
    bool x_same_phase, y_same_phase, y_mirrored, y_kept, y_half, x_kept;
  } cases[] = {
      {4, 0.0, true, false, false, true, false, false},
      {8, 0.0, true, true, false, false, false, false},
      {1, 0.0, true, false, true, false, false, false},
      {2, 0.0, true, false, false, false, true, false},
      {16, 0.0, false, false, true, false, false, true},
  };
  for (const Case &c : cases) {
    // A fresh table for each row, so that no relation of the previous type is left on stencils 1
    // and 2.
    SetUp();
    stencil_with(1, 0.0, 0.0, {{c.type, 2, 0, 0.5, 0.5, c.direction}});
    stencil_with(2, 0.0, 0.0, {{c.type, 1, 0, 0.25, 1.5, c.direction}});
    double x = 13.3, y = 20.9, bx = 5.1, by = 2.2;
    Points r = align(x, y, 0.0, bx, by, 0.0, o);
    // At angle 0 a relation point is the reference position plus its offset, so the partner's lies
    // at (5.35, 3.7). Measured from the origin (0.75, 1.25) that is (4.6, 2.45), which makes the x
    // phase 0.6 in a repeat of 4.
    double pax = r[0] + 0.5, pay = r[1] + 0.5, pbx = bx + 0.25, pby = by + 1.5;
    ASSERT_TRUE(std::isfinite(r[0]) && std::isfinite(r[1]));
    if (c.x_same_phase) {
      EXPECT_NEAR(phase(pax, o.ox, 4.0), phase(pbx, o.ox, 4.0), 1e-9) << c.type;
    }
    if (c.x_kept) {
      EXPECT_DOUBLE_EQ(r[0], x) << c.type;
    }
    if (c.y_same_phase) {
      EXPECT_NEAR(phase(pay, o.oy, 6.0), phase(pby, o.oy, 6.0), 1e-9) << c.type;
    }
    if (c.y_kept) {
      EXPECT_DOUBLE_EQ(r[1], y) << c.type;
    }
    if (c.y_mirrored) {
      // Mirrored means that the two distances from the origin add up to a whole number of repeats.
      // The partner's is 2.45, so this one's must be 3.55 plus a multiple of 6.
      EXPECT_NEAR(phase(pay - o.oy + (pby - o.oy), 0.0, 6.0), 0.0, 1e-9) << c.type;
    }
    if (c.y_half) {
      // Taking the phase in 3.0, half the repeat, accepts points on the origin line and points
      // midway between two such lines; the partner's y plays no part.
      EXPECT_NEAR(phase(pay, o.oy, 3.0), 0.0, 1e-9) << c.type;
    }
    // The point stays within one repeat of where it was asked to go.
    EXPECT_LT(fabs(r[0] - x), 4.0 + 1e-9) << c.type;
    EXPECT_LT(fabs(r[1] - y), 6.0 + 1e-9) << c.type;
    TearDown();
  }
}

TEST_F(Alignment, StripesAlignOnlyAcrossTheFabric) {
  surface_pattern = 1;
  g_rapport_x = 0.0;  // stripes: no repeat along the marker
  const PatternOriginRec o = {0.0, 0.5};
  for (double direction : {0.0, NEST_HALF_PI}) {
    for (int32_t type : {1, 2, 8}) {
      SetUp();
      // SetUp has just put back pattern 2 and an x repeat of 4, so the stripe settings have to be
      // made again in every round.
      surface_pattern = 1;
      g_rapport_x = 0.0;
      stencil_with(1, 0.0, 0.0, {{type, 2, 0, 0.5, 0.5, direction}});
      stencil_with(2, 0.0, 0.0, {{type, 1, 0, 0.25, 1.5, direction}});
      Points r = align(13.3, 20.9, 0.0, 5.1, 2.2, 0.0, o);
      ASSERT_TRUE(std::isfinite(r[0]) && std::isfinite(r[1])) << type << " " << direction;
      EXPECT_DOUBLE_EQ(r[0], 13.3) << type << " " << direction;
      // Vertical, or type 8: y takes the partner's phase.
      if (direction != 0.0 || type == 8) {
        // The partner's point is at y = 3.7, which is 3.2 past the origin 0.5. The own offset and
        // the origin are both 0.5 and cancel, so r[1] itself must be 3.2 plus a multiple of 6.
        EXPECT_NEAR(phase(r[1] + 0.5, 0.5, 6.0), phase(2.2 + 1.5, 0.5, 6.0), 1e-9);
      }
      TearDown();
    }
  }
}

TEST_F(Alignment, TurnedStencilsAlignTheirTurnedPoints) {
  const PatternOriginRec o = {0.0, 0.0};
  stencil_with(1, 0.0, 0.0, {{8, 2, 0, 2.0, 0.0, 0.0}});
  stencil_with(2, 0.0, 0.0, {{8, 1, 0, 0.0, 1.0, 0.0}});
  // The quarter turn carries offset (2, 0) to (0, 2) and the half turn carries (0, 1) to (0, -1),
  // so the partner's point is at (3.3, 0.1). An alignment that used the unturned offsets would
  // miss these phases.
  Points r = align(10.2, 7.7, NEST_HALF_PI, 3.3, 1.1, NEST_PI, o);
  double pa[2], pb[2];
  relation_point_world(1, 0, r[0], r[1], NEST_HALF_PI, pa);
  relation_point_world(2, 0, 3.3, 1.1, NEST_PI, pb);
  EXPECT_NEAR(phase(pa[0], 0, 4), phase(pb[0], 0, 4), 1e-9);
  EXPECT_NEAR(phase(pa[1], 0, 6), phase(pb[1], 0, 6), 1e-9);
}

// The compaction's state as the test gives it: per copy a stencil, a pose.
struct FakeCompaction {
  // Parallel arrays indexed by copy number from 0; stencil numbers start at 1.
  std::vector<int32_t> stencil;
  std::vector<double> x, y, angle;
};
int32_t fake_copy_pose(const struct CompactionState *p, int32_t k, int32_t *pStencil,
                       double *pAngle) {
  // The test passes its own struct under the engine's pointer type, and this cast takes it back.
  // That holds as long as the code in between hands the pointer on without reading through it.
  const FakeCompaction *f = (const FakeCompaction *)(const void *)p;
  if (k < 0 || k >= (int32_t)f->stencil.size()) return 1;
  *pStencil = f->stencil[k];
  *pAngle = f->angle[k];
  return 0;
}
int32_t fake_first_copy(const struct CompactionState *p, int32_t s, double *pX, double *pY,
                        double *pAngle) {
  // Searches from copy 0 upwards, so with several copies of stencil s the lowest number wins; 1
  // means that there is none and leaves the outputs untouched.
  const FakeCompaction *f = (const FakeCompaction *)(const void *)p;
  for (size_t k = 0; k < f->stencil.size(); k++)
    if (f->stencil[k] == s) {
      *pX = f->x[k];
      *pY = f->y[k];
      *pAngle = f->angle[k];
      return 0;
    }
  return 1;
}

TEST_F(Alignment, ACopyWithTwoRelationsEndsWhereTheSecondAsks) {
  // Stencil 1 has relation 0 to stencil 2 and relation 1 to stencil 3. The third value is the
  // index of the matching relation on the partner, hence the 1 in stencil 3's entry further down.
  stencil_with(1, 0.0, 0.0, {{8, 2, 0, 0.5, 0.5, 0.0}, {8, 3, 0, 0.5, 0.5, 0.0}});
  stencil_with(2, 0.0, 0.0, {{8, 1, 0, 0.0, 0.0, 0.0}});
  stencil_with(3, 0.0, 0.0, {{8, 1, 1, 0.0, 0.0, 0.0}});
  FakeCompaction f{{1, 2, 3}, {0.0, 1.3, 2.9}, {0.0, 0.4, 5.1}, {0.0, 0.0, 0.0}};
  const PatternOriginRec o = {0.0, 0.0};
  double out[2];
  // Without the compaction's access the copy stays where it was asked to go.
  abricht_align_copy((const CompactionState *)(const void *)&f, 0, &o, 10.0, 10.0, out);
  EXPECT_EQ(out[0], 10.0);
  EXPECT_EQ(out[1], 10.0);
  compaction_copy_access = CompactionCopyAccess{fake_copy_pose, fake_first_copy};
  abricht_align_copy((const CompactionState *)(const void *)&f, 0, &o, 10.0, 10.0, out);
  // The expected place is relation 1 solved alone from the same asked position, with copy 2's pose
  // (2.9, 5.1). Copy 1 would ask for x phase 1.3 instead of 2.9, so the result shows which
  // relation had the last word.
  double second[2];
  abricht_bestimme_naechste_legale_pos(1, 1, 10.0, 10.0, 0.0, 2.9, 5.1, 0.0, -1, -1, &o, second);
  EXPECT_DOUBLE_EQ(out[0], second[0]);
  EXPECT_DOUBLE_EQ(out[1], second[1]);
  EXPECT_NEAR(phase(out[0] + 0.5, 0, 4), phase(2.9, 0, 4), 1e-9);
}

TEST_F(Alignment, GridOfASlotFromItsLinks) {
  stencil_with(1, 0.0, 0.0, {});
  stencil_with(2, 0.0, 0.0, {});
  g_rapport_offset_x = 0.5;
  g_rapport_offset_y = 1.0;
  StencilRec *s = &stencil_table[1];
  s->pattern_constraints = (PatternLink *)ne_calloc(2, sizeof(PatternLink));
  // The first link gives x spacing |0.5 * 4 * 2| = 4 and x origin 0.5 + 0.25 = 0.75. The second
  // one names stencil 2 as partner and acts on y.
  s->pattern_constraints[0] = PatternLink{1, 0, 2.0, 0.0, 0.25, 0.0};
  s->pattern_constraints[1] = PatternLink{2, 2, 0.0, -1.0, 0.0, 0.75};
  s->pattern_count = 2;
  stencil_table[1].copies = stencil_table[2].copies = 1;
  stencil_table[3].copies = 0;
  PlacementRec plaz = {};
  ASSERT_EQ(plaz_alloc(&plaz), 0);
  ASSERT_EQ(plaz_reset_entries(&plaz), 0);
  int32_t e1 = plaz.stencil_entries[1][0], e2 = plaz.stencil_entries[2][0];
  double ox, oy, sx, sy;
  abricht_grid_for_copy(&plaz, e1, &ox, &oy, &sx, &sy);
  // Only the grid link counts while the partner is not placed: x spacing |0.5 rx fx|.
  EXPECT_DOUBLE_EQ(sx, 4.0);
  EXPECT_DOUBLE_EQ(ox, 0.75);
  EXPECT_DOUBLE_EQ(sy, 0.0);
  plaz.placed[e2] = 1;
  plaz.position[2 * e2] = 3.0;
  plaz.position[2 * e2 + 1] = 4.0;
  abricht_grid_for_copy(&plaz, e1, &ox, &oy, &sx, &sy);
  EXPECT_DOUBLE_EQ(sy, 6.0);
  // The partner's distance from the offset, 4 - 1 = 3, is multiplied by -1 and shifted by 0.75,
  // which gives -1.25.
  EXPECT_DOUBLE_EQ(oy, 1.0 + (4.0 - 1.0) * -1.0 + 0.75);
  // On stripes nothing is aligned along the marker.
  surface_pattern = 1;
  abricht_grid_for_copy(&plaz, e1, &ox, &oy, &sx, &sy);
  EXPECT_EQ(sx, 0.0);
  EXPECT_EQ(ox, 0.0);
  EXPECT_DOUBLE_EQ(sy, 6.0);
  surface_pattern = 0;
  abricht_grid_for_copy(&plaz, e1, &ox, &oy, &sx, &sy);
  EXPECT_EQ(sy, 0.0);
  plaz_free(&plaz);
  // TearDown does not reset the two offsets itself.
  g_rapport_offset_x = g_rapport_offset_y = 0.0;
}

TEST_F(Alignment, AllowanceOutlinesAreSweptOncePerRequest) {
  stencil_with(1, 0.0, 0.0, {});
  const StencilOutlineRec *pKbf = stencil_table[1].outlines[STENCIL_KIND_KBF][0][0];
  double *aPts = nullptr, area = 0.0;
  int32_t n = 0;
  // (0, 0): the KBF outline itself, or a copy of it.
  ASSERT_EQ(hg_verwalte_loesung_von_abrichtbed(1, 0.0, 0.0, &aPts, nullptr, &n, &area, 1), 0);
  EXPECT_EQ(aPts, pKbf->pts);
  ASSERT_EQ(hg_verwalte_loesung_von_abrichtbed(1, 0.0, 0.0, &aPts, nullptr, &n, &area, 0), 0);
  EXPECT_NE(aPts, pKbf->pts);
  expect_same_points(points_of(aPts, n), points_of(pKbf->pts, pKbf->count), 0.0);
  ne_free(aPts);

  // (2, 1): the unit square swept to [0, 3] x [0, 2].
  double *aFirst = nullptr;
  ASSERT_EQ(hg_verwalte_loesung_von_abrichtbed(1, 2.0, 1.0, &aFirst, nullptr, &n, &area, 1), 0);
  // The sweep adds its width to the square's in each direction: (1 + 2) * (1 + 1) = 6.
  EXPECT_NEAR(area, 6.0, 1e-9);
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (int32_t i = 0; i < n; i++) {
    x0 = fmin(x0, aFirst[2 * i]), x1 = fmax(x1, aFirst[2 * i]);
    y0 = fmin(y0, aFirst[2 * i + 1]), y1 = fmax(y1, aFirst[2 * i + 1]);
  }
  EXPECT_NEAR(x0, 0.0, 1e-12);
  EXPECT_NEAR(x1, 3.0, 1e-12);
  EXPECT_NEAR(y0, 0.0, 1e-12);
  EXPECT_NEAR(y1, 2.0, 1e-12);
  // Asked again, the cached outline comes back: swept once.
  double *aAgain = nullptr;
  // The live block count is taken before the repeated request; an unchanged count afterwards shows
  // that nothing was allocated and kept. With the last argument 1 the pointer is the cache's own,
  // so the test must not free it, unlike the copies it gets with 0.
  int64_t before = ne_alloc_live_blocks();
  ASSERT_EQ(hg_verwalte_loesung_von_abrichtbed(1, 2.0, 1.0, &aAgain, nullptr, &n, nullptr, 1), 0);
  EXPECT_EQ(aAgain, aFirst);
  EXPECT_EQ(ne_alloc_live_blocks(), before);
  // A new request starts an empty cache.
  nest_request_number++;
  ASSERT_EQ(hg_verwalte_loesung_von_abrichtbed(1, 2.0, 1.0, &aAgain, nullptr, &n, nullptr, 0), 0);
  EXPECT_NEAR(points_of(aAgain, n).size(), 2 * n, 0);
  ne_free(aAgain);
  nest_request_number--;
  // A stencil without outline has none.
  EXPECT_EQ(hg_verwalte_loesung_von_abrichtbed(3, 1.0, 0.0, &aAgain, nullptr, &n, nullptr, 0), 1);
  // aAgain still held the address of the block just freed, so a null here can only have been
  // written by the failing call.
  EXPECT_EQ(aAgain, nullptr);
}

TEST_F(Alignment, AllowanceCacheSurvivesShortMemory) {
  stencil_with(1, 0.0, 0.0, {});
  for (int64_t nth = 1; nth <= 12; nth++) {
    // Emptied in each round; a cached outline from the round before would spare the allocations
    // that are meant to fail.
    allowance_cache_free();
    double *aPts = nullptr;
    int32_t n = 0;
    ne_alloc_fail_after(nth, 0);
    int32_t rc = hg_verwalte_loesung_von_abrichtbed(1, 0.5, 0.5, &aPts, nullptr, &n, nullptr, 0);
    bool bFired = ne_alloc_fault_fired();
    ne_alloc_fail_after(0, 0);
    if (rc == 0) {
      // The sweep by (0.5, 0.5) turns the unit square into a 1.5 by 1.5 square, so four corners
      // remain. Success is also accepted when the fault fired, provided the result is complete.
      EXPECT_EQ(n, 4);
      ne_free(aPts);
    } else {
      EXPECT_TRUE(bFired);
      EXPECT_EQ(aPts, nullptr);
    }
    // Afterwards the cache works again.
    ASSERT_EQ(hg_verwalte_loesung_von_abrichtbed(1, 0.5, 0.5, &aPts, nullptr, &n, nullptr, 0), 0);
    ne_free(aPts);
  }
}

}  // namespace

