// The request road of textile_nesting_api: entry checks, the stencil table built and freed
// within a request, validation findings through the callback, the tuning rules of a full run,
// and the switches and master settings kept between requests.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tests/stepping_clock.h"
#include "nestengine/placement/master_settings.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_api.h"
#include "nestengine/placement/nesting_request.h"

namespace {

struct Seen {
  int32_t code;
  std::string text;
  int32_t stencils;            // stencil_count while the callback ran
  std::vector<std::string> names;
  // Stencil 1 as validation left it: its area, the vertex counts of its request, KBF and GP
  // outlines, and its slot-0 extremes (min x, max x, min y, max y).
  double area1 = 0.0, request_area1 = 0.0;
  int32_t counts1[3] = {0, 0, 0};
  double box1[4] = {0, 0, 0, 0};
};
std::vector<Seen> gSeen;

int32_t remember(NestErrorDetails *pDetails) {
  char zText[NEST_ERROR_TEXT_SIZE];
  textile_nesting_generate_error_message_from_error_details(pDetails, 0, zText);
  Seen s{pDetails->code, zText, stencil_count, {}};
  for (int32_t k = 1; k <= stencil_count; k++) s.names.push_back(stencil_table[k].name);
  if (stencil_count >= 1) {
    const StencilRec *p = &stencil_table[1];
    s.area1 = p->area;
    for (int32_t kind = 0; kind < 3; kind++)
      if (p->outline_counts[kind][0] >= 1) s.counts1[kind] = p->outlines[kind][0][0]->count;
    if (p->outline_counts[0][0] >= 1) s.request_area1 = p->outlines[0][0][0]->area;
    double aBox[4] = {p->ext_xmin[0], p->ext_xmax[0], p->ext_ymin[0], p->ext_ymax[0]};
    memcpy(s.box1, aBox, sizeof aBox);
  }
  gSeen.push_back(s);
  return 0;
}

// A request of unit squares, with every argument a field so that each test changes one thing.
struct Request {
  std::vector<std::vector<double>> aShapes;
  std::vector<const double *> aPolys;
  std::vector<int32_t> aCounts, aFlips, aPlaced, aFlipOut;
  std::vector<double> aSteps, aTols, aX, aY, aRot;
  std::vector<NestConstraint> constraints;
  int32_t surface_pattern = 0, layer_type = 0, combi = 2, dump = 0;
  double allowed_time = 100000.0, termination_yield = 0.0;
  double length1 = -5.0, length2 = -5.0, yield = -5.0;

  explicit Request(int32_t n) {
    for (int32_t i = 0; i < n; i++) {
      double x = 2.0 * i;
      aShapes.push_back({x, 0, x, 1, x + 1, 1, x + 1, 0});
      aCounts.push_back(4);
      aFlips.push_back(0);
      aSteps.push_back(90.0);
      aTols.push_back(0.0);
    }
    for (auto &s : aShapes) aPolys.push_back(s.data());
    aPlaced.assign(n, -1);
    aFlipOut.assign(n, -1);
    aX.assign(n, -1.0);
    aY.assign(n, -1.0);
    aRot.assign(n, -1.0);
  }
  int32_t run() {
    int32_t n = (int32_t)aCounts.size();
    return textile_nesting_api(aPolys.data(), aCounts.data(), aSteps.data(), aFlips.data(),
                               aTols.data(), nullptr, n, 150.0, surface_pattern, 0.0, 0.0, 0.0,
                               0.0, layer_type, 0, nullptr, nullptr, 0, 0, 0, combi,
                               allowed_time, termination_yield, nullptr, nullptr, remember,
                               constraints.data(), (int32_t)constraints.size(), aPlaced.data(), aX.data(), aY.data(), aRot.data(),
                               aFlipOut.data(), &length1, &length2, &yield, dump);
  }
  bool outputs_untouched() const {
    for (size_t i = 0; i < aPlaced.size(); i++)
      if (aPlaced[i] != -1 || aX[i] != -1.0 || aFlipOut[i] != -1) return false;
    return length1 == -5.0 && length2 == -5.0 && yield == -5.0;
  }
};

class NestingApi : public ::testing::Test {
 protected:
  void SetUp() override {
    gSeen.clear();
    textile_nesting_api_set_mode(1);
    // 100 s at every reading: a full request's runs reach their time limit after a few runs.
    steppingclock::install(100000);
  }
  void TearDown() override {
    textile_nesting_api_set_mode(1);
    textile_nesting_set_surface_length(0.0);
    steppingclock::remove();
  }
};

TEST_F(NestingApi, ValidationOnlyRequestBuildsAndFreesTheStencilTable) {
  textile_nesting_api_set_mode(0);
  Request req(3);
  req.surface_pattern = 7;  // reported by validation once the table exists
  EXPECT_EQ(req.run(), 0);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].code, 134);
  EXPECT_EQ(gSeen[0].text, "Pattern type '7' unknown. Assuming 'NESTING_NO_PATTERN'.");
  EXPECT_EQ(gSeen[0].stencils, 3);
  EXPECT_EQ(gSeen[0].names, (std::vector<std::string>{"POLYGON0", "POLYGON1", "POLYGON2"}));
  EXPECT_EQ(stencil_table, nullptr);  // freed at the end of the request
  EXPECT_EQ(stencil_count, 0);
  EXPECT_TRUE(req.outputs_untouched());
}

TEST_F(NestingApi, ValidationTurnsPolygonsClockwiseAndDerivesTheirOutlines) {
  textile_nesting_api_set_mode(0);
  Request req(1);
  req.aShapes[0] = {0, 0, 1, 0, 1, 1, 0, 1};  // counterclockwise
  req.aPolys[0] = req.aShapes[0].data();
  req.surface_pattern = 7;  // a finding, so the callback sees the built stencils
  EXPECT_EQ(req.run(), 0);
  ASSERT_EQ(gSeen.size(), 1u);
  const Seen &s = gSeen[0];
  EXPECT_DOUBLE_EQ(s.area1, 1.0);  // positive: now clockwise
  EXPECT_DOUBLE_EQ(s.request_area1, 1.0);
  EXPECT_EQ(s.counts1[0], 4);
  EXPECT_EQ(s.counts1[1], 4);  // KBF
  EXPECT_EQ(s.counts1[2], 4);  // GP
  EXPECT_EQ(std::vector<double>(s.box1, s.box1 + 4), (std::vector<double>{0, 1, 0, 1}));
}

TEST_F(NestingApi, EnumeratedValuesAreRepairedWithTheirCatalogueCodes) {
  textile_nesting_api_set_mode(0);
  struct Case {
    int32_t layer, combi, code;
  } aCases[] = {{5, 2, 135}, {0, 0, 136}, {0, 1, 137}, {0, 9, 138}};
  for (const Case &c : aCases) {
    gSeen.clear();
    Request req(1);
    req.layer_type = c.layer;
    req.combi = c.combi;
    EXPECT_EQ(req.run(), 0);
    ASSERT_EQ(gSeen.size(), 1u) << c.code;
    EXPECT_EQ(gSeen[0].code, c.code);
  }
}

TEST_F(NestingApi, FullRequestPlacesEveryPolygonAndWritesTheOutputs) {
  Request req(2);
  EXPECT_EQ(req.run(), 0);
  for (const Seen &s : gSeen) EXPECT_EQ(s.text.find("level 9"), std::string::npos) << s.text;
  EXPECT_EQ(req.aPlaced, (std::vector<int32_t>{1, 1}));
  EXPECT_GT(req.yield, 0.0);
  EXPECT_LE(req.yield, 100.0);
  EXPECT_GE(req.length1, 1.0);
  EXPECT_EQ(req.length2, 0.0);
  EXPECT_EQ(stencil_table, nullptr);
}

// The host's surface length: pieces that cover more than the width times that length are
// refused by validation (error 158, naming the length they need and the one given) before
// any run, and the outputs stay untouched; a length that fits, and 0 (the length at load),
// let the same request nest. A double layer counts both layers. Lengths that are negative or
// not finite are refused and leave the setting as it was.
TEST_F(NestingApi, PiecesThatCannotFitTheSurfaceLengthAreRefusedAtOnce) {
  // refused: error 158; else the request goes on to its runs (which lay the squares when the
  // length leaves room for them).
  struct Case {
    double length;
    int32_t layer_type;
    int32_t refused;
  } aCases[] = {{0.01, 0, 1}, {0.015, 0, 1}, {0.015, 2, 0}, {5.0, 0, 0}, {0.0, 0, 0}};
  for (const Case &c : aCases) {
    gSeen.clear();
    ASSERT_EQ(textile_nesting_set_surface_length(c.length), 0);
    Request req(3);  // three unit squares on a width of 150: they need a length of 0.02
    req.layer_type = c.layer_type;
    int32_t result = req.run();
    if (c.refused || c.length >= 1.0 || c.length == 0.0) {
      EXPECT_EQ(result, c.refused) << c.length << " " << c.layer_type;
    }
    int32_t refusals = 0;
    for (const Seen &s : gSeen) {
      if (s.code != 158) continue;
      refusals++;
      char zWant[200];
      snprintf(zWant, sizeof zWant,
               "The pieces cover 3.00 and need a surface at least 0.02 long on the width 150.00; "
               "the surface is %.2f long. Terminating nesting process.",
               c.length);
      EXPECT_EQ(s.text, zWant);
    }
    EXPECT_EQ(refusals, c.refused) << c.length;
    if (c.refused) {
      EXPECT_TRUE(req.outputs_untouched());
    } else if (result == 0) {
      EXPECT_EQ(req.aPlaced, (std::vector<int32_t>{1, 1, 1})) << c.length;
    }
    EXPECT_EQ(stencil_table, nullptr);
  }
  ASSERT_EQ(textile_nesting_set_surface_length(0.01), 0);
  EXPECT_EQ(textile_nesting_set_surface_length(-1.0), 1);
  EXPECT_EQ(textile_nesting_set_surface_length(NAN), 1);
  EXPECT_EQ(textile_nesting_set_surface_length(INFINITY), 1);
  Request still(3);
  EXPECT_EQ(still.run(), 1);  // 0.01 stayed
  textile_nesting_set_surface_length(0.0);
}

// Pieces that fit the surface by their area but not by their shape (unit squares on a surface
// shorter than one square) pass validation; when no run lays them all, the request ends
// without a layout and says so once, naming the surface's length and width (error 159),
// instead of ending silently. A surface that holds them hears nothing of it.
TEST_F(NestingApi, PiecesThatNoRunCanLayOnTheSurfaceAreToldWhenTheRunsEnd) {
  struct Case {
    double length;
    int32_t told;
  } aCases[] = {{0.5, 1}, {0.99, 1}, {5.0, 0}};
  for (const Case &c : aCases) {
    gSeen.clear();
    ASSERT_EQ(textile_nesting_set_surface_length(c.length), 0);
    Request req(3);
    const int32_t result = req.run();
    EXPECT_EQ(result, c.told) << c.length;
    int32_t told = 0;
    for (const Seen &s : gSeen) {
      EXPECT_NE(s.code, 158) << s.text;
      if (s.code != 159) continue;
      told++;
      char zWant[200];
      snprintf(zWant, sizeof zWant,
               " laid every piece on the surface, %.2f long on the width 150.00: the pieces "
               "need a longer surface. Terminating nesting process.",
               c.length);
      EXPECT_EQ(s.text.rfind("No run of ", 0), 0u) << s.text;
      EXPECT_NE(s.text.find(zWant), std::string::npos) << s.text;
    }
    EXPECT_EQ(told, c.told) << c.length;
    if (!c.told) {
      EXPECT_EQ(req.aPlaced, (std::vector<int32_t>{1, 1, 1}));
    }
    EXPECT_EQ(stencil_table, nullptr);
  }
  textile_nesting_set_surface_length(0.0);
}

// An L whose inner corner comes three times in a row, beside two squares: the repeats are
// noted and dropped, and every piece is placed.
TEST_F(NestingApi, OutlineWithATripledVertexNests) {
  Request req(3);
  req.aShapes[1] = {2, 0, 2, 3, 3, 3, 3, 1, 3, 1, 3, 1, 4, 1, 4, 0};
  req.aCounts[1] = 8;
  req.aPolys[1] = req.aShapes[1].data();
  EXPECT_EQ(req.run(), 0);
  int32_t nNoted = 0;
  for (const Seen &s : gSeen) {
    EXPECT_EQ(s.text.find("level 9"), std::string::npos) << s.text;
    nNoted += s.code == 156;
  }
  EXPECT_EQ(nNoted, 1);
  EXPECT_EQ(req.aPlaced, (std::vector<int32_t>{1, 1, 1}));
  EXPECT_GT(req.yield, 0.0);
}

// Polygon i of the request where the outputs put it: turned by its rotation about its first
// vertex, then moved (the polygons here are never flipped).
std::vector<std::pair<double, double>> laid(const Request &req, size_t i) {
  const std::vector<double> &s = req.aShapes[i];
  const double a = req.aRot[i] * M_PI / 180.0, c = cos(a), d = sin(a);
  std::vector<std::pair<double, double>> out;
  for (size_t k = 0; k + 1 < s.size(); k += 2) {
    const double dx = s[k] - s[0], dy = s[k + 1] - s[1];
    out.push_back({s[0] + c * dx - d * dy + req.aX[i], s[1] + d * dx + c * dy + req.aY[i]});
  }
  return out;
}

// On folded fabric (the request's width is the doubled width, the fold its middle line) each
// left/right pair is laid as mirror images across the fold: the left or the right one below
// the fold, the other its mirror image above it, vertex for vertex. The right polygons come as
// the host sends them, the left ones mirrored about the x-axis; two squares lie beside them.
TEST_F(NestingApi, LeftRightPairsOnFoldedFabricLieAsMirrorImagesAcrossTheFold) {
  Request req(6);
  const std::vector<double> shapes[2] = {{0, 0, 30, 0, 30, 20, 10, 50, 0, 50},
                                         {0, 0, 12, 0, 20, 30, 0, 40}};
  for (int32_t p = 0; p < 2; p++) {
    std::vector<double> mirrored = shapes[p];
    for (size_t k = 1; k < mirrored.size(); k += 2) mirrored[k] = -mirrored[k];
    req.aShapes[2 * p] = shapes[p];
    req.aShapes[2 * p + 1] = mirrored;
    for (int32_t m = 0; m < 2; m++) {
      req.aPolys[2 * p + m] = req.aShapes[2 * p + m].data();
      req.aCounts[2 * p + m] = (int32_t)shapes[p].size() / 2;
      req.aSteps[2 * p + m] = 180.0;
    }
  }
  LeftRightData pairs[2] = {{0, 1, 1}, {2, 3, 1}};
  for (LeftRightData &d : pairs) req.constraints.push_back(NestConstraint{LEFT_RIGHT, &d});
  req.layer_type = 1;
  ASSERT_EQ(req.run(), 0);
  for (const Seen &s : gSeen) EXPECT_EQ(s.text.find("level 9"), std::string::npos) << s.text;
  EXPECT_EQ(req.aPlaced, (std::vector<int32_t>(6, 1)));
  const double fold = 150.0 / 2;
  for (const LeftRightData &d : pairs) {
    SCOPED_TRACE(d.left);
    std::vector<std::pair<double, double>> a = laid(req, (size_t)d.left), b = laid(req, (size_t)d.right);
    auto top = [](const std::vector<std::pair<double, double>> &v) {
      double y = -1e300;
      for (const auto &q : v) y = std::max(y, q.second);
      return y;
    };
    if (top(a) > top(b)) std::swap(a, b);  // a the one below the fold
    for (auto &v : b) v.second = 2 * fold - v.second;
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); k++) {
      EXPECT_LE(a[k].second, fold + 1e-6) << k;
      EXPECT_NEAR(a[k].first, b[k].first, 1e-6) << k;
      EXPECT_NEAR(a[k].second, b[k].second, 1e-6) << k;
    }
  }
}

TEST_F(NestingApi, MalformedRequestsAreRefusedBeforeAnythingIsRead) {
  textile_nesting_api_set_mode(0);
  auto refused = [](Request &req) {
    gSeen.clear();
    int32_t rc = req.run();
    return rc == 1 && gSeen.size() == 1 && gSeen[0].code == 1 &&
           gSeen[0].text.find("Invalid request") != std::string::npos && gSeen[0].stencils == 0;
  };
  Request zero(2);
  zero.aCounts[1] = 0;
  EXPECT_TRUE(refused(zero));
  Request missing(2);
  missing.aPolys[0] = nullptr;
  EXPECT_TRUE(refused(missing));
  Request nan(2);
  nan.aShapes[1][3] = NAN;
  EXPECT_TRUE(refused(nan));
  Request dump(1);
  dump.dump = 4;
  EXPECT_TRUE(refused(dump));
}

TEST_F(NestingApi, NoPolygonsIsErrorTwentyUnlessOnlyDumping) {
  Request none(0);
  EXPECT_EQ(none.run(), 1);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].code, 20);
  EXPECT_EQ(gSeen[0].text,
            "The number '0' of polygons is smaller than or equal to 0. This is not allowed.");
  // Dump only: no folder set, nothing written and the request fails; with a folder it
  // succeeds with the dump's notice alone, 0 polygons or not.
  gSeen.clear();
  none.dump = NESTING_DUMP_ONLY;
  textile_nesting_set_dump_folder(nullptr);
  EXPECT_EQ(none.run(), 1);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_NE(gSeen[0].text.find("no dump folder is set"), std::string::npos) << gSeen[0].text;
  char zFolder[] = "/tmp/vestamo_api_dump_XXXXXX";
  ASSERT_NE(mkdtemp(zFolder), nullptr);
  textile_nesting_set_dump_folder(zFolder);
  gSeen.clear();
  EXPECT_EQ(none.run(), 0);
  textile_nesting_set_dump_folder(nullptr);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].text, "Dump files 'nest0000.nst' and 'nest0000.dxf' successfully written.");
  std::string zCommand = std::string("rm -rf '") + zFolder + "'";
  EXPECT_EQ(system(zCommand.c_str()), 0);
}

TEST_F(NestingApi, TimeAndYieldRules) {
  struct Case {
    double time, yield, limit, stop, target;
    int32_t compaction_off;
  } aCases[] = {
      {0.0, 80.0, 15.0, 80.0, 0.0, 0},
      {3.0, 0.0, 3.0, 101.0, 0.0, 1},
      {4.0, -500.0, 4.0, 101.0, 500.0, 0},
  };
  for (const Case &c : aCases) {
    // the caller's switch, which only the time rule clears
    textile_nesting_enable_compaction(1);
    Request req(1);
    req.allowed_time = c.time;
    req.termination_yield = c.yield;
    req.run();
    EXPECT_EQ(nest_time_limit, c.limit) << c.time;
    EXPECT_EQ(nest_stop_yield, c.stop) << c.time;
    EXPECT_EQ(nest_target_length[0], c.target) << c.time;
    EXPECT_EQ(nest_target_length[1], c.target) << c.time;
    EXPECT_EQ(compaction, c.compaction_off ? 0 : 1) << c.time;
    EXPECT_EQ(nest_iteration_limit, 2147483647);
  }
  // The presets' switch alone does not make a hodograph run compact.
  Request req(1);
  req.allowed_time = 60.0;
  req.run();
  EXPECT_EQ(compaction, 0);
  EXPECT_EQ(compaction_requested, 0);
}

TEST_F(NestingApi, SmallRotationStepsRaiseArfExpOnlyAboveThreeQuarters) {
  Request four(4);
  four.aSteps = {10, 20, 30, 90};
  four.run();
  EXPECT_EQ(g_arf_exp.value.d, 1.0);  // the default preset for four stencils
  Request five(5);
  five.aSteps = {10, 20, 30, 90, 45};
  five.run();
  EXPECT_EQ(g_arf_exp.value.d, 15.0);
}

TEST_F(NestingApi, MasterSettingsWaitForTheNextFullRequest) {
  textile_nesting_enable_compaction(0);
  NestMasterSetting hglr{3, -2.9};
  EXPECT_EQ(textile_nesting_master(1, &hglr), 0);
  textile_nesting_api_set_mode(0);
  Request req(1);
  req.run();
  EXPECT_EQ(master_setting_pending(7), 1);  // validation-only requests leave the queue
  textile_nesting_api_set_mode(1);
  compaction = 1;
  req.run();
  EXPECT_EQ(master_setting_pending(7), 0);
  EXPECT_EQ(compaction, 0);
  EXPECT_EQ(g_hglr.value.i, -2);
  // The next request has an empty queue: the presets' switch, which a run does not follow.
  req.run();
  EXPECT_EQ(compaction, 0);
  EXPECT_EQ(compaction_requested, 0);
  textile_nesting_enable_compaction(1);
  req.run();
  EXPECT_EQ(compaction, 1);

  gSeen.clear();
  NestMasterSetting bad{10, 1.0};
  textile_nesting_master(1, &bad);
  textile_nesting_master(2, &hglr);
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[0].text, "Error 1, level 5: 'id '10' for action_id '1' unknown.'");
  EXPECT_EQ(gSeen[1].text, "Error 1, level 5: 'action_id '2' unknown.'");
  EXPECT_EQ(master_setting_pending(3), 0);
}

// What the placement is handed: the parameter texts and switches at the time the placement
// runs, caught at its first report of a marker.
struct Tuning {
  std::vector<std::string> texts;
  int32_t compaction = -1, vertex_limit = -1, mask = -1, switch_1 = -1;
  double factor = -1.0;
};
std::vector<Tuning> gTunings;

int32_t gCaught = 0;
int32_t catch_tuning(const int32_t *, const double *, const double *, const double *,
                     const int32_t *, double, double, double) {
  if (gCaught++) return 0;
  Tuning t;
  for (const char *zName : {"arf_exp", "hglr", "hgas", "hgas3p1", "fixts", "hgas5eqd"}) {
    const char *z = named_param_text(zName);
    t.texts.push_back(z ? z : "<none>");
  }
  t.compaction = compaction;
  t.vertex_limit = hodo_vertex_limit;
  t.factor = hodo_filter_factor;
  t.mask = hodo_option_mask;
  t.switch_1 = master_switch_1;
  gTunings.push_back(t);
  return 0;
}

TEST_F(NestingApi, TwoFullRequestsLeaveExactlyTheSecondsTuning) {
  gTunings.clear();
  steppingclock::step = 1000000000;  // one run per request
  auto run = [](int32_t product_type, int32_t pieces, int32_t layer, int32_t n) {
    Request req(n);
    std::vector<int32_t> aPlaced(n), aFlip(n);
    std::vector<double> aX(n), aY(n), aRot(n);
    double l1 = 0, l2 = 0, y = 0;
    gCaught = 0;
    return textile_nesting_api(req.aPolys.data(), req.aCounts.data(), req.aSteps.data(),
                               req.aFlips.data(), req.aTols.data(), nullptr, n, 150.0, 0, 0.0,
                               0.0, 0.0, 0.0, layer, 0, nullptr, nullptr, 0, product_type,
                               pieces, 2, 100000.0, 0.0, nullptr, catch_tuning, nullptr,
                               nullptr, 0, aPlaced.data(), aX.data(), aY.data(), aRot.data(),
                               aFlip.data(), &l1, &l2, &y, 0);
  };
  // Sports jacket, layer 2, one piece: row 15 with vertex limit 14; compaction queued off.
  textile_nesting_enable_compaction(0);
  run(6, 1, 2, 3);
  // Then an unknown product type (the neutral code) with 25 stencils and a queued "hgas".
  NestMasterSetting hgas{5, 4.0};
  textile_nesting_master(1, &hgas);
  run(14, 1, 0, 25);
  ASSERT_EQ(gTunings.size(), 2u);
  EXPECT_EQ(gTunings[0].texts, (std::vector<std::string>{"7.0", "3", "4", "0.3", "1",
                                                         "@d[12,12][14,14][16,16][18,18][20,20]"}));
  EXPECT_EQ(gTunings[0].compaction, 0);
  EXPECT_EQ(gTunings[0].vertex_limit, 14);
  const Tuning &t = gTunings[1];
  EXPECT_EQ(t.texts, (std::vector<std::string>{"2.0", "1", "4", "0.30", "2",
                                               "@d[12,12][14,14][16,16][18,18][20,20]"}));
  EXPECT_EQ(t.compaction, 0);  // the presets' switch alone: the run does not compact
  EXPECT_EQ(t.vertex_limit, 6);
  EXPECT_EQ(t.factor, 180.0);
  EXPECT_EQ(t.switch_1, 0);
  EXPECT_EQ(t.mask, 0);
  // After the request only the typed values stay, those of the second request.
  EXPECT_EQ(find_named_param("hgas"), nullptr);
  EXPECT_EQ(g_hgas.value.i, 4);
  EXPECT_EQ(g_arf_exp.value.d, 2.0);
  EXPECT_EQ(hodo_vertex_limit, 6);
}

}  // namespace
