// Whole requests on patterned fabric and along a grain line, and the lower piece of a double
// layer mirrored from its upper piece: the pieces' poses are checked against the request's own
// geometry (pattern points moved by the returned poses, the grain line's slope, Clipper for
// overlaps), never against the engine's transforms.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tests/error_list_aside.h"
#include "nestengine/foundation/tests/stepping_clock.h"
#include "nestengine/hodographs/tests/clipper_oracle.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/entry_position.h"
#include "nestengine/placement/nesting_api.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/tests/placed_outline.h"

namespace {

std::vector<std::string> gErrors;
int32_t remember(NestErrorDetails *pDetails) {
  char zText[NEST_ERROR_TEXT_SIZE];
  textile_nesting_generate_error_message_from_error_details(pDetails, 0, zText);
  gErrors.push_back(zText);
  return 0;
}

const double kWidth = 20.0;

// n pieces, each a trapezoid 6 long and 3 to 2 high (no symmetry to hide a wrong turn), laid
// on a fabric 20 wide with the request's pattern and constraints.
struct Request {
  std::vector<std::vector<double>> aShapes;
  std::vector<const double *> aPolys;
  std::vector<int32_t> aCounts, aFlips, aPlaced, aFlipOut;
  std::vector<double> aSteps, aTols, aX, aY, aRot;
  std::vector<NestConstraint> aConstraints;
  std::vector<std::vector<double>> aHoles;  // unusable regions of the surface
  int32_t surface_pattern = 0;
  double y_repeat = 0.0, y_offset = 0.0;
  double length1 = 0.0, length2 = 0.0, yield = 0.0;

  explicit Request(int32_t n) {
    for (int32_t i = 0; i < n; i++) {
      double x = 10.0 * i;
      aShapes.push_back({x, 0, x, 3, x + 6, 2, x + 6, 0});
      aCounts.push_back(4);
      aFlips.push_back(0);
      aSteps.push_back(180.0);
      aTols.push_back(0.0);
    }
    for (auto &s : aShapes) aPolys.push_back(s.data());
    aPlaced.assign(n, 0);
    aFlipOut.assign(n, 0);
    aX.assign(n, 0.0);
    aY.assign(n, 0.0);
    aRot.assign(n, 0.0);
  }
  int32_t run() {
    int32_t n = (int32_t)aCounts.size();
    std::vector<const double *> aHolePtrs;
    std::vector<int32_t> aHoleCounts;
    for (const std::vector<double> &h : aHoles) {
      aHolePtrs.push_back(h.data());
      aHoleCounts.push_back((int32_t)(h.size() / 2));
    }
    const int32_t nHoles = (int32_t)aHoles.size();
    return textile_nesting_api(
        aPolys.data(), aCounts.data(), aSteps.data(), aFlips.data(), aTols.data(), nullptr, n,
        kWidth, surface_pattern, 0.0, y_repeat, 0.0, y_offset, 0, 0,
        nHoles ? aHolePtrs.data() : nullptr, nHoles ? aHoleCounts.data() : nullptr, nHoles, 0, 0,
        2, 100000.0, 0.0, nullptr, nullptr, remember, aConstraints.data(),
        (int32_t)aConstraints.size(), aPlaced.data(), aX.data(), aY.data(), aRot.data(),
        aFlipOut.data(), &length1, &length2, &yield, 0);
  }
  // Piece i's outline, or a point of its own coordinates, at its returned pose: turned and
  // mirrored about vertex 0, which moves by the returned translation.
  std::vector<double> outline(int32_t i) const {
    return placed(aShapes[i], aShapes[i][0] + aX[i], aShapes[i][1] + aY[i],
                  aRot[i] * M_PI / 180.0, aFlipOut[i]);
  }
  std::vector<double> point(int32_t i, double x, double y) const {
    std::vector<double> p = {aShapes[i][0], aShapes[i][1], x, y};
    std::vector<double> q = placed(p, p[0] + aX[i], p[1] + aY[i], aRot[i] * M_PI / 180.0,
                                   aFlipOut[i]);
    return {q[2], q[3]};
  }
  // The largest common area of two pieces and how far any vertex leaves the band.
  double worst_overlap() const {
    double worst = 0.0;
    for (size_t i = 0; i < aShapes.size(); i++)
      for (size_t j = i + 1; j < aShapes.size(); j++) {
        std::vector<double> a = outline((int32_t)i), b = outline((int32_t)j);
        ClipperLib::Paths out =
            clipper_op(ClipperLib::ctIntersection, {clipper_path(a.data(), 4)},
                       {clipper_path(b.data(), 4)});
        worst = std::max(worst, clipper_paths_area(out));
      }
    return worst;
  }
  double worst_band_excess() const {
    double worst = 0.0;
    for (size_t i = 0; i < aShapes.size(); i++) {
      std::vector<double> a = outline((int32_t)i);
      for (size_t v = 1; v < a.size(); v += 2)
        worst = std::max({worst, -a[v], a[v] - kWidth, -a[v - 1]});
    }
    return worst;
  }
};

// The distance of v from the nearest whole multiple of the repeat past the origin.
double phase_error(double v, double origin, double repeat) {
  double r = fmod(v - origin, repeat);
  if (r < 0.0) r += repeat;
  return std::min(r, repeat - r);
}

class EntryAlignment : public ::testing::Test {
 protected:
  void SetUp() override {
    gErrors.clear();
    textile_nesting_api_set_mode(1);
    // Each run reads the clock once: 500 s a reading within the 100,000 s allowed gives 200
    // runs. They reach every line of the engine that 1,000 runs reach for these requests (the
    // fixing phase and the legality cache included), at a fifth of the time.
    steppingclock::install(500000);
  }
  void TearDown() override {
    textile_nesting_api_set_mode(1);
    steppingclock::remove();
  }
  void expect_no_failure() {
    for (const std::string &e : gErrors) {
      EXPECT_EQ(e.find("not available"), std::string::npos) << e;
      EXPECT_EQ(e.find("level 9"), std::string::npos) << e;
    }
  }
};

}  // namespace

TEST_F(EntryAlignment, StripedRequestPutsEveryPatternPointInPhaseWithTheRepeat) {
  // Stripes 3.0 apart from y = 0.5; each piece's point (2, 1) of its own coordinates must lie
  // on a stripe line 0.4 past the origin: y = 0.9 + 3k.
  struct Case {
    int32_t pieces;
    double repeat, offset, line;
  } cases[] = {{4, 3.0, 0.5, 0.4}, {6, 2.5, 0.0, 1.7}};
  for (const Case &k : cases) {
    Request req(k.pieces);
    req.surface_pattern = 1;
    req.y_repeat = k.repeat;
    req.y_offset = k.offset;
    std::vector<PatternPositionData> aData;
    for (int32_t i = 0; i < k.pieces; i++)
      aData.push_back(
          PatternPositionData{i, {req.aShapes[i][0] + 2.0, 1.0}, {1e20, k.line}});
    for (PatternPositionData &d : aData)
      req.aConstraints.push_back(NestConstraint{PATTERN_POSITION, &d});
    ASSERT_EQ(req.run(), 0) << k.pieces;
    expect_no_failure();
    for (int32_t i = 0; i < k.pieces; i++) {
      ASSERT_EQ(req.aPlaced[i], 1) << i;
      std::vector<double> p = req.point(i, req.aShapes[i][0] + 2.0, 1.0);
      EXPECT_LT(phase_error(p[1], k.offset + k.line, k.repeat), 1e-6)
          << "piece " << i << " point y " << p[1];
    }
    EXPECT_LT(req.worst_overlap(), 1e-6);
    EXPECT_LT(req.worst_band_excess(), 1e-6);
    EXPECT_GT(req.yield, 0.0);
  }
}

TEST_F(EntryAlignment, GrainLineTurnsEveryPieceWithTheGrainAndKeepsThemApart) {
  // One straight grain line rising 1 in 20 over the whole marker: every piece lies turned by
  // its slope (or that plus the half turn its rotation step allows).
  Request req(4);
  std::vector<double> aGrain = {0.0, 0.0, 2000.0, 100.0};
  GrainLineData grain{aGrain.data(), 2, 0};
  req.aConstraints.push_back(NestConstraint{GRAIN_LINE, &grain});
  ASSERT_EQ(req.run(), 0);
  expect_no_failure();
  double slope = atan2(100.0, 2000.0) * 180.0 / M_PI;
  for (int32_t i = 0; i < 4; i++) {
    ASSERT_EQ(req.aPlaced[i], 1) << i;
    double turn = fmod(req.aRot[i] - slope + 720.0, 180.0);
    EXPECT_LT(std::min(turn, 180.0 - turn), 1e-6) << "piece " << i << " at " << req.aRot[i];
  }
  EXPECT_LT(req.worst_overlap(), 1e-6);
  EXPECT_LT(req.worst_band_excess(), 1e-6);
}

// The pieces are laid on a remnant sheet, whichever way round its outline runs: the surface
// outside the sheet is what they keep off. Read the other way round, the sheet itself became
// the obstacle and every piece was laid beyond its far end.
TEST_F(EntryAlignment, ARemnantSheetIsUsedWhicheverWayItsOutlineRuns) {
  // A sheet 40 long on the lower 16 of the width, its far end cut at a slant from (40, 0)
  // to (36, 16).
  struct Case {
    const char *what;
    std::vector<double> sheet;
  } cases[] = {
      {"clockwise", {0, 0, 0, 16, 36, 16, 40, 0}},
      {"counterclockwise", {0, 0, 40, 0, 36, 16, 0, 16}},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    gErrors.clear();
    Request req(5);
    RemnantSheetData sheet{c.sheet.data(), 4};
    req.aConstraints.push_back(NestConstraint{REMNANT_SHEET, &sheet});
    ASSERT_EQ(req.run(), 0);
    expect_no_failure();
    for (int32_t i = 0; i < 5; i++) {
      ASSERT_EQ(req.aPlaced[i], 1) << i;
      std::vector<double> a = req.outline(i);
      for (size_t v = 0; v + 1 < a.size(); v += 2) {
        EXPECT_LE(a[v], 40 - 4 * a[v + 1] / 16 + 1e-3) << "piece " << i << " beyond the sheet";
        EXPECT_LE(a[v + 1], 16 + 1e-3) << "piece " << i << " above the sheet";
      }
    }
    EXPECT_LT(req.worst_overlap(), 1e-6);
    EXPECT_LT(req.worst_band_excess(), 1e-6);
  }
}

// Every piece may lie in either of two bands across the width (the unusable strip between
// them kept free): each piece is laid within one of its bands.
TEST_F(EntryAlignment, EachPieceLiesInOneOfItsTwoBands) {
  Request req(5);
  std::vector<FixedPositionData> bands;
  for (int32_t i = 0; i < 5; i++) {
    bands.push_back(FixedPositionData{i, 0, 0, 1e20, 1e20, 0, 8});
    bands.push_back(FixedPositionData{i, 0, 0, 1e20, 1e20, 12, 20});
  }
  for (FixedPositionData &b : bands) req.aConstraints.push_back(NestConstraint{FIXED_POSITION, &b});
  ASSERT_EQ(req.run(), 0);
  expect_no_failure();
  for (int32_t i = 0; i < 5; i++) {
    ASSERT_EQ(req.aPlaced[i], 1) << i;
    std::vector<double> a = req.outline(i);
    double ymin = 1e300, ymax = -1e300;
    for (size_t v = 1; v < a.size(); v += 2) {
      ymin = std::min(ymin, a[v]);
      ymax = std::max(ymax, a[v]);
    }
    EXPECT_TRUE(ymax <= 8 + 1e-3 || ymin >= 12 - 1e-3) << "piece " << i << ": " << ymin << " to " << ymax;
  }
  EXPECT_LT(req.worst_overlap(), 1e-6);
}

// A surface with a hole in it, as a remnant or a keep-out shape of the fabric leaves one: every
// piece is laid round it, apart from the others and within the band. The hodograph of a piece
// against the hole was missing, so the request failed.
TEST_F(EntryAlignment, AHoleInTheSurfaceIsLaidRound) {
  struct Case {
    const char *what;
    std::vector<double> hole;
  } cases[] = {
      {"a square in the middle of the band", {0, 6, 0, 14, 8, 14, 8, 6}},
      {"a notch from the lower edge", {0, 0, 0, 9, 5, 9, 5, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gErrors.clear();
    Request req(5);
    req.aHoles.push_back(c.hole);
    ASSERT_EQ(req.run(), 0);
    expect_no_failure();
    for (int32_t i = 0; i < 5; i++) {
      ASSERT_EQ(req.aPlaced[i], 1) << i;
      std::vector<double> a = req.outline(i);
      ClipperLib::Paths common = clipper_op(ClipperLib::ctIntersection, {clipper_path(a.data(), 4)},
                                            {clipper_path(c.hole.data(), 4)});
      EXPECT_LT(clipper_paths_area(common), 1e-6) << "piece " << i << " lies on the hole";
    }
    EXPECT_LT(req.worst_overlap(), 1e-6);
    EXPECT_LT(req.worst_band_excess(), 1e-6);
  }
}

// ---- The lower piece of a double-layer pair ----

namespace {

class DoubleLayerMirror : public ::testing::Test {
 protected:
  PlacementRec *p = &g_cur_plaz;
  ErrorListAside errs;
  void SetUp() override {
    errs.set_aside();
    g_surface_box = SurfaceBox{0.0, 0.0, 100.0, 40.0, 4000.0};
    // Stencil 1, the upper piece: a trapezoid; stencil 2, the lower piece: its mirror image.
    // Reference points at the first vertices.
    plazfix::table(2);
    plazfix::stencil(1, {0, 0, 0, 4, 6, 2, 6, 0}, 1);
    plazfix::stencil(2, {0, 0, 6, 0, 6, -2, 0, -4}, 1);
    stencil_table[1].dl_partner = 2;
    stencil_table[2].dl_partner = 1;
    ASSERT_EQ(plaz_alloc(p), 0);
    ASSERT_EQ(plaz_reset_entries(p), 0);
  }
  void TearDown() override {
    layer_type = 0;
    free_run_state();
    free_all_stencils();
    errs.give_back();
  }
};

}  // namespace

TEST_F(DoubleLayerMirror, LowerPieceLiesAsTheMirrorOfItsUpperPieceAcrossTheFold) {
  // Entry 1 (stencil 1) lies; entry 2 (stencil 2, the same copy) is the lower piece. Its
  // outline at the position found must be the upper outline reflected at y = 20.
  const std::vector<double> upper = {0, 0, 0, 4, 6, 2, 6, 0}, lower = {0, 0, 6, 0, 6, -2, 0, -4};
  struct Case {
    int32_t layer;
    double x, y;
  } cases[] = {{2, 12.0, 3.0}, {1, 40.5, 9.25}, {2, 0.0, 0.0}};
  for (const Case &k : cases) {
    layer_type = k.layer;
    p->position[2] = k.x;
    p->position[3] = k.y;
    p->dl_role[1] = PLAZ_ROLE_UPPER;
    p->dl_role[2] = PLAZ_ROLE_LOWER;
    PlazCandidateRec c;
    plaz_candidate_init(&c);
    c.stencil = 2;
    c.entry = 2;
    double pos[2] = {0.0, 0.0};
    ASSERT_EQ(hg_find_entry_position(p, &c, pos, nullptr), 0) << k.layer;
    std::vector<double> want = placed(upper, k.x, k.y, 0.0, 0);
    for (size_t i = 1; i < want.size(); i += 2) want[i] = 40.0 - want[i];
    std::vector<double> got = placed(lower, pos[0], pos[1], 0.0, 0);
    auto as_points = [](const std::vector<double> &v) {
      std::vector<std::pair<double, double>> s;
      for (size_t i = 0; i + 1 < v.size(); i += 2) s.push_back({v[i], v[i + 1]});
      std::sort(s.begin(), s.end());
      return s;
    };
    auto a = as_points(want), b = as_points(got);
    for (size_t i = 0; i < a.size(); i++) {
      EXPECT_NEAR(a[i].first, b[i].first, 1e-9) << k.x;
      EXPECT_NEAR(a[i].second, b[i].second, 1e-9) << k.y;
    }
  }
}
