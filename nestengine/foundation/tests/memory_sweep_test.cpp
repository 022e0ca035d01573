// Out-of-memory sweeps over the engine's geometry: the set operations, vertex reduction, the
// equidistant outlines and the derived outlines of a stencil. With each allocation failing in
// turn, every run must end with the routine's documented out-of-memory result (99, or the
// error its header names), leave no engine block behind, and the next call must give exactly
// what it gives with memory to spare.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/equidistant_outline.h"
#include "nestengine/foundation/fuzz/fuzz_polygon_input.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/stencil_outlines.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/vertex_reduction.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

using Points = std::vector<double>;

const Points kSquare = {0, 0, 0, 10, 10, 10, 10, 0};
const Points kShifted = {5, 5, 5, 15, 15, 15, 15, 5};
const Points kInner = {3, 3, 3, 6, 6, 6, 6, 3};
const Points kComb = {0, 0, 0, 10, 2, 10, 2, 3, 4, 3, 4, 10, 6, 10, 6, 3, 8, 3, 8, 10, 10, 10,
                      10, 0};
const Points kCombCut = {-1, 4, -1, 6, 11, 6, 11, 4};

// What a set operation gave: its return, and per outline the count and the area.
struct SetResult {
  int32_t rc = -1;
  std::vector<std::pair<int32_t, double>> outlines;
  bool operator==(const SetResult &o) const { return rc == o.rc && outlines == o.outlines; }
  // The same outlines, their areas within tol.
  bool near(const SetResult &o, double tol) const {
    if (rc != o.rc || outlines.size() != o.outlines.size()) return false;
    for (size_t i = 0; i < outlines.size(); i++)
      if (outlines[i].first != o.outlines[i].first ||
          std::fabs(outlines[i].second - o.outlines[i].second) > tol)
        return false;
    return true;
  }
};

SetResult set_operation(const Points &a, const Points &b, int32_t op, bool bNothingOnFailure) {
  double **polygons = nullptr, **angles = nullptr, *areas = nullptr;
  int32_t *counts = nullptr, number = -1, relation = 0;
  SetResult r;
  r.rc = npolygon_udi(a.data(), 0, -1.0, (int32_t)a.size() / 2, b.data(), 0, -1.0,
                      (int32_t)b.size() / 2, &relation, 0, 0, &polygons, &angles, &areas, &counts,
                      &number, 0, op);
  if (r.rc != 0 && bNothingOnFailure) {
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(!polygons && !angles && !areas && !counts);
  }
  for (int32_t i = 0; i < number; i++) r.outlines.push_back({counts[i], areas[i]});
  release_polygon_set(&polygons, &angles, &areas, &counts, &number);
  return r;
}

// A step that fails inside the operation is retried once with B moved 0.01 away from A, so a
// run may also succeed with B so moved: the same outlines, their areas off by that shift.
TEST(MemorySweep, SetOperationsFailWith99AndHandNothingOut) {
  struct Case {
    const char *what;
    const Points &a, &b;
    int32_t op;
  } cases[] = {
      {"crossing difference", kSquare, kShifted, BOOLEAN_DIFFERENCE},
      {"crossing intersection", kSquare, kShifted, BOOLEAN_INTERSECTION},
      {"crossing union", kSquare, kShifted, BOOLEAN_UNION},
      {"bridged hole", kSquare, kInner, BOOLEAN_DIFFERENCE},
      {"comb cut into five", kComb, kCombCut, BOOLEAN_DIFFERENCE},
      {"comb teeth", kComb, kCombCut, BOOLEAN_INTERSECTION},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetResult want = set_operation(c.a, c.b, c.op, true);
    ASSERT_EQ(want.rc, 0);
    int64_t before = engineBlocksInUse();
    long runs = sweepAllocationFailures(ne_alloc_fail_after, ne_alloc_fault_fired, [&](AllocationSweep &sweep) {
      SetResult got = sweep.run([&] { return set_operation(c.a, c.b, c.op, true); });
      if (sweep.fired()) {
        EXPECT_TRUE(got.rc == 99 || got.near(want, 0.05));
      }
      EXPECT_EQ(engineBlocksInUse(), before);
      EXPECT_EQ(set_operation(c.a, c.b, c.op, true), want);
    });
    EXPECT_GT(runs, 2);
  }
}

TEST(MemorySweep, VertexReductionFailsWith99AndWritesNothing) {
  struct Result {
    int32_t rc = -1;
    Points pts;
    bool operator==(const Result &o) const { return rc == o.rc && pts == o.pts; }
  };
  auto reduce = [](int32_t mode) {
    Result r;
    double *aPts = nullptr, *aAngles = nullptr, sum = 0.0;
    int32_t n = -7;
    r.rc = vbt(kComb.data(), nullptr, (int32_t)kComb.size() / 2, 0, 0, 0, 1e99, 1e99, 1e99, &aPts,
               &aAngles, &n, &sum, mode, 6, 3, 1e99, VBT_REMOVAL | VBT_EXTENSION | VBT_SLIDE);
    if (r.rc == 0) {
      r.pts.assign(aPts, aPts + 2 * n);
    } else {
      EXPECT_TRUE(aPts == nullptr && aAngles == nullptr && n == -7);
    }
    ne_free(aPts);
    ne_free(aAngles);
    return r;
  };
  for (int32_t mode : {0, 1}) {
    Result want = reduce(mode);
    ASSERT_EQ(want.rc, 0);
    int64_t before = engineBlocksInUse();
    sweepAllocationFailures(ne_alloc_fail_after, ne_alloc_fault_fired, [&](AllocationSweep &sweep) {
      Result got = sweep.run([&] { return reduce(mode); });
      if (sweep.fired()) {
        EXPECT_EQ(got.rc, 99);
      }
      EXPECT_EQ(engineBlocksInUse(), before);
      EXPECT_EQ(reduce(mode), want);
    });
  }
}

TEST(MemorySweep, EquidistantOutlinesFailWithTheirErrorAndHandNothingOut) {
  auto offset = [](int32_t mode, double d) {
    double **polys = nullptr, **angles = nullptr, *areas = nullptr;
    int32_t number = -1, *counts = nullptr;
    int32_t rc = eqd_outline(kComb.data(), nullptr, (int32_t)kComb.size() / 2, d, 0.0, mode, &polys,
                             &number, &counts, &angles, &areas);
    SetResult r;
    r.rc = rc;
    if (rc != 0) {
      EXPECT_TRUE(number == 0 && !polys && !counts && !angles && !areas);
    }
    for (int32_t i = 0; i < number; i++) r.outlines.push_back({counts[i], areas[i]});
    free_polygon_set(polys, angles, counts, areas, number);
    return r;
  };
  // Outwards round the comb; inwards, where its teeth thin to nothing.
  for (auto [mode, d] : {std::pair<int32_t, double>{1, 0.5}, {0, 1.2}}) {
    SetResult want = offset(mode, d);
    ASSERT_EQ(want.rc, 0);
    int64_t before = engineBlocksInUse();
    sweepAllocationFailures(ne_alloc_fail_after, ne_alloc_fault_fired, [&](AllocationSweep &sweep) {
      SetResult got = sweep.run([&] { return offset(mode, d); });
      if (sweep.fired()) {
        EXPECT_TRUE(got.rc == 1 || got == want);
      }
      EXPECT_EQ(engineBlocksInUse(), before);
      EXPECT_EQ(offset(mode, d), want);
    });
  }
}

// The derived outlines of one stencil, built as validation and the placement build them. The
// request outline's points are the engine's own blocks, so that the leak check counts them.
class StencilSweep {
 public:
  explicit StencilSweep(const Points &outline) : outline_(outline) {}
  // The table of one stencil holding the request outline.
  void build() {
    reset_engine_globals(0);
    run_geometry[RUN_STENCIL_SPACING] = 1.0;
    grow_stencil_table(1);
    init_stencil_defaults(1, 1);
    stencil_count = 1;
    StencilRec *p = &stencil_table[1];
    int32_t n = (int32_t)outline_.size() / 2;
    ASSERT_EQ(stencil_new_outlines(p, STENCIL_KIND_REQUEST, STENCIL_SLOT_OUTER, 1), 0);
    StencilOutlineRec *o = p->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
    o->pts = (double *)ne_malloc(outline_.size() * sizeof(double));
    ASSERT_NE(o->pts, nullptr);
    memcpy(o->pts, outline_.data(), outline_.size() * sizeof(double));
    o->count = n;
    polygon_signed_area(o->pts, n, &o->area);
    p->area = o->area;
  }
  // Every derived outline; the first failing return, 0 when all worked.
  static int32_t derive() {
    int32_t rc = erzeuge_kbf_umrisse(2, 1);
    if (rc == 0) rc = erzeuge_gp_umriss(2, 1);
    if (rc == 0) rc = compute_stencil_extremes();
    if (rc == 0) rc = erzeuge_rahmen_umrisse(2, 1, FRAME_FROM_KBF | FRAME_FROM_GP);
    if (rc == 0) rc = erzeuge_eqd_umrisse(2, 1, 2, -8.0);
    return rc;
  }
  // The outline count of every kind and slot; frees the table.
  static std::vector<int32_t> finish() {
    std::vector<int32_t> counts;
    const StencilRec *p = &stencil_table[1];
    for (int32_t kind = 0; kind < STENCIL_KIND_COUNT; kind++)
      for (int32_t slot = 0; slot < STENCIL_SLOT_COUNT; slot++)
        counts.push_back(p->outline_counts[kind][slot]);
    free_all_stencils();
    run_geometry[RUN_STENCIL_SPACING] = 0.0;
    return counts;
  }

 private:
  Points outline_;
};

TEST(MemorySweep, DerivedStencilOutlinesFailWith99AndLeaveNothing) {
  Points clockwise(kComb);  // the engine's stencils run clockwise
  for (size_t i = 0; i < clockwise.size() / 2; i++) clockwise[i * 2 + 1] = -kComb[i * 2 + 1];
  StencilSweep stencil(clockwise);
  int64_t before = engineBlocksInUse();
  stencil.build();
  ASSERT_EQ(StencilSweep::derive(), 0);
  std::vector<int32_t> want = StencilSweep::finish();
  ASSERT_EQ(engineBlocksInUse(), before);
  long runs = sweepAllocationFailures(ne_alloc_fail_after, ne_alloc_fault_fired, [&](AllocationSweep &sweep) {
    stencil.build();
    int32_t rc = sweep.run([] { return StencilSweep::derive(); });
    std::vector<int32_t> got = StencilSweep::finish();
    if (sweep.fired()) {
      EXPECT_TRUE(rc == 99 || (rc == 0 && got == want)) << rc;
    }
    EXPECT_EQ(engineBlocksInUse(), before);
    stencil.build();
    EXPECT_EQ(StencilSweep::derive(), 0);
    EXPECT_EQ(StencilSweep::finish(), want);
  });
  EXPECT_GT(runs, 20);
}

// The allocator counts every allocation that gave null, of each of its three routines, and
// only those: what a request reads to tell that memory ran short on its way.
TEST(MemorySweep, TheAllocatorCountsEveryFailedAllocation) {
  void *pKept = ne_malloc(8);
  ASSERT_NE(pKept, nullptr);
  struct Case {
    const char *what;
    void *(*allocate)(void *);
    bool bResizes;  // gives pKept's block, resized
  } cases[] = {
      {"malloc", [](void *) { return ne_malloc(16); }, false},
      {"calloc", [](void *) { return ne_calloc(4, 4); }, false},
      {"realloc of none", [](void *) { return ne_realloc(nullptr, 16); }, false},
      {"realloc of a block", [](void *p) { return ne_realloc(p, 64); }, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int64_t before = ne_alloc_failures();
    ne_alloc_fail_after(1, 0);
    EXPECT_EQ(c.allocate(pKept), nullptr);
    EXPECT_EQ(ne_alloc_failures(), before + 1);
    void *p = c.allocate(pKept);  // the failure was one allocation
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ne_alloc_failures(), before + 1);
    if (c.bResizes) pKept = p;
    else ne_free(p);
  }
  ne_alloc_fail_after(0, 0);
  ne_free(pKept);
}

}  // namespace
