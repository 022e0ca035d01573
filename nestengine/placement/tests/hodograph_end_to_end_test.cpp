/*
 * hodograph_end_to_end_test.cpp: the hodographs of the outlines a request really produces.
 *
 * An ESICUP request goes through validation, which builds each stencil's KBF outline; the
 * star-shaped decompositions of the stencils are built from those; and pairs of stencils at
 * their allowed orientations (0 and 180 degrees) are judged as the hodograph tests judge any
 * pair (nestengine/hodographs/tests/hodograph_oracle.h): by Clipper alone, by both methods,
 * the convolution method using the stencils' own decompositions.
 */
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <random>
#include <string>
#include <vector>

#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/star_decomposition.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"
#include "nestengine/hodographs/star_pieces.h"
#include "nestengine/hodographs/tests/hodograph_oracle.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/request_validation.h"
#include "validate_directly.h"
#include "validation_fixtures.h"

namespace {

int32_t ignore_findings(NestErrorDetails *) { return 0; }

/* Validation alone, leaving the stencil table for inspection. */
int32_t validate(valfix::Request &r) { return valfix::validate_directly(r, ignore_findings); }

Points kbf_outline(int32_t k) {
  const StencilOutlineRec *p = stencil_table[k].outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0];
  return Points(p->pts, p->pts + 2 * p->count);
}

/* The decomposition turned by 180 degrees about the origin, like the outline. */
struct TurnedStars {
  std::vector<Points> pieces;
  std::vector<double *> ptrs;
  std::vector<int32_t> counts;
  StarDecomposition record;
  explicit TurnedStars(const StarDecomposition *p) {
    for (int32_t i = 0; i < p->count; i++) {
      Points q(p->pieces[i], p->pieces[i] + 2 * p->counts[i]);
      for (double &v : q) v = -v;
      pieces.push_back(q);
    }
    for (Points &q : pieces) {
      ptrs.push_back(q.data());
      counts.push_back(point_count(q));
    }
    record = {ptrs.data(), p->count, counts.data()};
  }
};

TEST(HodographEndToEnd, StripPackingRequestStencils) {
#if VESTAMO_HAVE_STRIP_PACKING
  std::vector<std::vector<double>> outlines = polyfix::load_strip_packing_outlines();
  if (outlines.empty()) GTEST_SKIP() << "no strip-packing instances";
  valfix::Request r;
  std::mt19937 pick(15);
  const int32_t kStencils = 16;
  for (int32_t i = 0; i < kStencils; i++) r.add(outlines[pick() % outlines.size()], 180.0);
  r.allowed_time = 0.0;
  r.surface_width = 5000.0;
  ASSERT_EQ(validate(r), VALIDATION_OK);
  ASSERT_EQ(build_stencil_star_decompositions(), 0);
  std::mt19937 rng(151);
  for (int32_t trial = 0; trial < 12; trial++) {
    int32_t i = 1 + (int32_t)(rng() % kStencils), j = 1 + (int32_t)(rng() % kStencils);
    ASSERT_NE(stencil_table[i].star_decomposition, nullptr) << i;
    ASSERT_NE(stencil_table[j].star_decomposition, nullptr) << j;
    Points a = kbf_outline(i), b = kbf_outline(j);
    TurnedStars turned(stencil_table[j].star_decomposition);
    bool bTurn = trial % 2 == 1;
    if (bTurn)
      for (double &v : b) v = -v;
    const StarDecomposition *pStarsB = bTurn ? &turned.record : stencil_table[j].star_decomposition;
    check_pair_both(a, b, nullptr, rng,
                    "stencils " + std::to_string(i) + " and " + std::to_string(j) +
                        (bTurn ? " turned" : ""),
                    40, stencil_table[i].star_decomposition, pStarsB);
    if (::testing::Test::HasFailure()) break;
  }
  free_engine_data();
#else
  GTEST_SKIP() << "nlohmann-json is not installed";
#endif
}

}  // namespace
