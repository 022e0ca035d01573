// The run loop through textile_nesting_api: its stop conditions (target yield, time on a fake
// process clock with the callbacks' time left out, an interrupt at the first poll, a request
// whose pieces are all fixed), the reports of better markers and the outputs, and the flip
// values the pass tries.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "nestengine/foundation/nesting_constraints.h"
#include "nestengine/foundation/tests/stepping_clock.h"
#include "nestengine/placement/nesting_api.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_main.h"
#include "nestengine/placement/placement_pass.h"
#include "nestengine/placement/run_loop.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"
#include "nestengine/placement/stencil_preparation.h"
#include "nestengine/placement/strategy_choice.h"
#include "validate_directly.h"

namespace {

// The stepping process clock; a callback moves it on by gCallbackMs, which the run timer must
// not count.
int64_t gCallbackMs = 0;
int64_t &gNow = steppingclock::now;
int64_t &gStep = steppingclock::step;

struct Report {
  std::vector<int32_t> placed, flip;
  std::vector<double> x, y, rot;
  double length1, length2, yield;
  int32_t runs;  // runs finished before the report
};
std::vector<Report> gReports;
int32_t gPolygons = 0;
int32_t on_solution(const int32_t *pPlaced, const double *pX, const double *pY,
                    const double *pRot, const int32_t *pFlip, double l1, double l2, double y) {
  Report r{{pPlaced, pPlaced + gPolygons}, {pFlip, pFlip + gPolygons}, {pX, pX + gPolygons},
           {pY, pY + gPolygons}, {pRot, pRot + gPolygons}, l1, l2, y, g_run_number};
  gReports.push_back(r);
  gNow += gCallbackMs;
  return 0;
}
int32_t gAnswer = 0, gPolls = 0;
int32_t on_interrupt(void) {
  gPolls++;
  gNow += gCallbackMs;
  return gAnswer;
}

std::vector<double> rect(double x, double y, double w, double h) {
  return {x, y, x + w, y, x + w, y + h, x, y + h};
}

struct Request {
  std::vector<std::vector<double>> shapes;
  std::vector<double> steps, tols;
  std::vector<int32_t> flips;
  std::vector<NestConstraint> constraints;
  double width = 20.0, time = 30.0, yield_stop = 0.0;
  int32_t seed = 7;
  std::vector<int32_t> placed, flip_out;
  std::vector<double> x, y, rot;
  double length1 = -5.0, length2 = -5.0, yield = -5.0;
  int32_t result = -1;

  void add(std::vector<double> s, double step = 90.0, int32_t flip = 0) {
    shapes.push_back(s);
    steps.push_back(step);
    flips.push_back(flip);
    tols.push_back(0.0);
  }
  int32_t run() {
    int32_t n = (int32_t)shapes.size();
    std::vector<const double *> polys;
    std::vector<int32_t> counts;
    for (auto &s : shapes) {
      polys.push_back(s.data());
      counts.push_back((int32_t)(s.size() / 2));
    }
    placed.assign(n, -1);
    flip_out.assign(n, -1);
    x.assign(n, -1.0);
    y.assign(n, -1.0);
    rot.assign(n, -1.0);
    std::vector<NestConstraint> all = constraints;
    all.push_back(NestConstraint{RANDOM_SEED, &seed});
    gPolygons = n;
    result = textile_nesting_api(polys.data(), counts.data(), steps.data(), flips.data(),
                                 tols.data(), nullptr, n, width, 0, 0.0, 0.0, 0.0, 0.0, 0, 0,
                                 nullptr, nullptr, 0, 20, 1, 2, time, yield_stop, on_interrupt,
                                 on_solution, nullptr, all.data(), (int32_t)all.size(),
                                 placed.data(), x.data(), y.data(), rot.data(), flip_out.data(),
                                 &length1, &length2, &yield, 0);
    return result;
  }
  bool untouched() const {
    for (size_t i = 0; i < placed.size(); i++)
      if (placed[i] != -1 || x[i] != -1.0) return false;
    return yield == -5.0 && length1 == -5.0;
  }
};

// Six rectangles of mixed sizes on a strip 20 wide.
void six_pieces(Request &r) {
  r.add(rect(0, 0, 12, 6));
  r.add(rect(0, 0, 9, 7));
  r.add(rect(0, 0, 8, 5));
  r.add(rect(0, 0, 6, 6));
  r.add(rect(0, 0, 5, 3));
  r.add(rect(0, 0, 4, 9));
}

class RunLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    steppingclock::install(1);
    gCallbackMs = 0;
    gAnswer = 0;
    gPolls = 0;
    gReports.clear();
    textile_nesting_api_set_mode(1);
  }
  void TearDown() override { steppingclock::remove(); }
};

// Every report is at least as good as the one before and the outputs are the last one.
void expect_reports_rise_to_the_outputs(const Request &r) {
  ASSERT_FALSE(gReports.empty());
  for (size_t i = 1; i < gReports.size(); i++)
    EXPECT_GE(gReports[i].yield, gReports[i - 1].yield - 1e-9) << i;
  const Report &last = gReports.back();
  EXPECT_EQ(r.placed, last.placed);
  EXPECT_EQ(r.x, last.x);
  EXPECT_EQ(r.y, last.y);
  EXPECT_EQ(r.rot, last.rot);
  EXPECT_EQ(r.flip_out, last.flip);
  EXPECT_EQ(r.length1, last.length1);
  EXPECT_EQ(r.yield, last.yield);
}

TEST_F(RunLoop, TargetYieldEndsAfterTheFirstMarkerThatReachesIt) {
  Request r;
  six_pieces(r);
  r.yield_stop = 60.0;
  ASSERT_EQ(r.run(), 0);
  expect_reports_rise_to_the_outputs(r);
  for (size_t i = 0; i + 1 < gReports.size(); i++) EXPECT_LT(gReports[i].yield, 60.0 - 1e-6);
  EXPECT_GE(r.yield, 60.0 - 1e-6);
  EXPECT_EQ(g_runs_done, gReports.back().runs + 1);  // no run after the one that reached it
}

TEST_F(RunLoop, TimeLimitOnTheFakeClockLeavesTheCallbacksOut) {
  Request r;
  six_pieces(r);
  r.time = 3.0;
  gStep = 20;
  gCallbackMs = 1000000;  // a thousand seconds in the host at every call
  ASSERT_EQ(r.run(), 0);
  EXPECT_GT(g_runs_done, 1);
  EXPECT_GE(g_elapsed_s, 3.0);
  EXPECT_LT(g_elapsed_s, 60.0);  // the host's time is not in it
  EXPECT_GT(gPolls, 0);
  expect_reports_rise_to_the_outputs(r);
}

TEST_F(RunLoop, InterruptAtTheFirstPollEndsAfterThatRun) {
  // How many clock readings one run takes: a run of a request whose limit every run reaches.
  Request probe;
  six_pieces(probe);
  probe.time = 0.001;
  ASSERT_EQ(probe.run(), 0);
  ASSERT_EQ(g_runs_done, 1);
  int64_t readings = g_elapsed_ms;
  ASSERT_GT(readings, 0);
  // A run of about a second: no poll inside it (every 2 s), the first at its end (after
  // 500 ms), where the host asks to stop. The run's marker is kept and returned.
  gStep = (1000 + readings - 1) / readings;
  gReports.clear();
  gPolls = 0;
  gAnswer = 1;
  Request r;
  six_pieces(r);
  ASSERT_EQ(r.run(), 0);
  EXPECT_EQ(gPolls, 1);
  EXPECT_EQ(g_runs_done, 1);
  EXPECT_EQ(g_interrupted, 1);
  expect_reports_rise_to_the_outputs(r);

  // Nothing fits across a strip 20 wide: no marker, the outputs stay as they were.
  Request wide;
  wide.add(rect(0, 0, 30, 30), 360.0);
  wide.add(rect(0, 0, 5, 5), 360.0);
  gReports.clear();
  gPolls = 0;
  EXPECT_EQ(wide.run(), 1);
  EXPECT_EQ(g_runs_done, 1);
  EXPECT_TRUE(gReports.empty());
  EXPECT_TRUE(wide.untouched());
}

TEST_F(RunLoop, AllPiecesFixedGiveOneRunWithEveryPieceInPlace) {
  Request r;
  r.add(rect(0, 0, 4, 3), 360.0);
  r.add(rect(0, 0, 5, 2), 360.0);
  r.add(rect(0, 0, 2, 6), 360.0);
  static const FixedPositionData aFixed[3] = {{0, 1.0, 2.0, 0, 0, 0, 0},
                                              {1, 7.5, 0.0, 0, 0, 0, 0},
                                              {2, 3.25, 10.0, 0, 0, 0, 0}};
  for (const FixedPositionData &f : aFixed)
    r.constraints.push_back(NestConstraint{FIXED_POSITION, (void *)&f});
  ASSERT_EQ(r.run(), 0);
  EXPECT_EQ(g_runs_done, 1);
  for (int32_t i = 0; i < 3; i++) {
    EXPECT_EQ(r.placed[i], 1) << i;
    EXPECT_NEAR(r.x[i], aFixed[i].x, 1e-6) << i;
    EXPECT_NEAR(r.y[i], aFixed[i].y, 1e-6) << i;
  }
  expect_reports_rise_to_the_outputs(r);
}

TEST_F(RunLoop, TwoRequestsWithOneSeedGiveOneCourse) {
  std::vector<std::vector<Report>> courses;
  std::vector<std::vector<double>> outputs;
  for (int32_t i = 0; i < 3; i++) {
    gNow = 0;
    gReports.clear();
    Request r;
    six_pieces(r);
    r.time = 2.0;
    gStep = 20;
    if (i != 2) {  // an unrelated request before the first and the second
      Request other;
      other.add(rect(0, 0, 3, 3));
      other.add(rect(0, 0, 7, 2));
      other.seed = 99;
      other.run();
      gNow = 0;
      gReports.clear();
    }
    ASSERT_EQ(r.run(), 0);
    courses.push_back(gReports);
    std::vector<double> out = r.x;
    out.insert(out.end(), r.y.begin(), r.y.end());
    out.insert(out.end(), r.rot.begin(), r.rot.end());
    out.push_back(r.yield);
    outputs.push_back(out);
  }
  for (int32_t i = 1; i < 3; i++) {
    EXPECT_EQ(outputs[i], outputs[0]) << i;
    ASSERT_EQ(courses[i].size(), courses[0].size()) << i;
    for (size_t k = 0; k < courses[0].size(); k++) {
      EXPECT_EQ(courses[i][k].x, courses[0][k].x) << i << " " << k;
      EXPECT_EQ(courses[i][k].yield, courses[0][k].yield) << i << " " << k;
      EXPECT_EQ(courses[i][k].runs, courses[0][k].runs) << i << " " << k;
    }
  }
}

// A compacting request with more time than a course runs the shorter request's course first,
// to the same reports after the same runs, and then rounds of runs and compaction: the host
// hears only of shorter markers after that, and the longer request ends at least as short.
// Eight rectangles: six_pieces and two more.
void eight_pieces(Request &r) {
  six_pieces(r);
  r.add(rect(0, 0, 7, 4));
  r.add(rect(0, 0, 3, 8));
}

// How many clock readings one run of eight_pieces takes.
int64_t readings_per_run() {
  Request probe;
  eight_pieces(probe);
  probe.time = 0.001;
  EXPECT_EQ(probe.run(), 0);
  EXPECT_EQ(g_runs_done, 1);
  return g_elapsed_ms > 0 ? g_elapsed_ms : 1;
}

TEST_F(RunLoop, ALongerCompactingRequestHoldsTheShorterOnesCourse) {
  // A run of about 2.5 s: the first marker's time leaves the course at a minute.
  int64_t readings = readings_per_run();
  int64_t step = (2500 + readings - 1) / readings;
  std::vector<std::vector<Report>> courses;
  std::vector<double> yields;
  std::vector<int32_t> runs;
  for (double time : {60.0, 120.0}) {
    gNow = 0;
    gReports.clear();
    gStep = step;
    Request r;
    eight_pieces(r);
    r.time = time;
    textile_nesting_enable_compaction(1);
    ASSERT_EQ(r.run(), 0) << time;
    expect_reports_rise_to_the_outputs(r);
    courses.push_back(gReports);
    yields.push_back(r.yield);
    runs.push_back(g_runs_done);
  }
  ASSERT_LE(courses[0].size(), courses[1].size());
  for (size_t k = 0; k < courses[0].size(); k++) {
    EXPECT_EQ(courses[1][k].x, courses[0][k].x) << k;
    EXPECT_EQ(courses[1][k].yield, courses[0][k].yield) << k;
    EXPECT_EQ(courses[1][k].runs, courses[0][k].runs) << k;
  }
  EXPECT_GT(runs[1], runs[0]);  // the rounds ran more runs
  EXPECT_GE(yields[1], yields[0]);
}

// A compacting request leaves the runs its first two fifths and the compaction the rest. A
// run as long as the runs so far that would reach into the compaction's part is not started:
// with runs of 3 s in 10 s only the first one runs (a second would end at 6 s, in the
// compaction's time); runs of half a second go on until about 4 s.
TEST_F(RunLoop, ACompactingRequestStartsNoRunThatWouldReachIntoTheCompaction) {
  const int64_t readings = readings_per_run();
  const struct {
    double run_seconds;
    int32_t least_runs, most_runs;
  } cases[] = {{3.0, 1, 1}, {0.5, 5, 9}};
  for (const auto &k : cases) {
    gNow = 0;
    gReports.clear();
    gStep = ((int64_t)(k.run_seconds * 1000.0) + readings - 1) / readings;
    Request r;
    eight_pieces(r);
    r.time = 10.0;
    textile_nesting_enable_compaction(1);
    ASSERT_EQ(r.run(), 0) << k.run_seconds;
    EXPECT_GE(g_runs_done, k.least_runs) << k.run_seconds;
    EXPECT_LE(g_runs_done, k.most_runs) << k.run_seconds;
    expect_reports_rise_to_the_outputs(r);
  }
}

TEST(PlacementPass, FlipValuesByFlipMode) {
  struct Case {
    int32_t mode;
    std::vector<int32_t> flips;
  } aCases[] = {{0, {0}},    {-1, {1}},   {-2, {2}},     {1, {0, 1}},
                {2, {0, 2}}, {3, {0, 1, 2}}, {4, {}}, {-3, {}}};
  for (const Case &c : aCases) {
    int32_t a[3] = {-9, -9, -9};
    int32_t n = pass_flip_values(c.mode, a);
    EXPECT_EQ(n, c.flips.empty() ? -1 : (int32_t)c.flips.size()) << c.mode;
    for (size_t i = 0; i < c.flips.size(); i++) EXPECT_EQ(a[i], c.flips[i]) << c.mode;
  }
}

}  // namespace

// The placement from a stored marker: one copy kept where the marker has it, one left out, one
// laid by the runs (the run limit 1 gives one run).
TEST_F(RunLoop, TemplatePlacementKeepsDropsAndLaysCopies) {
  valfix::Request r;
  r.add(rect(0, 0, 4, 3), 360.0);
  r.add(rect(0, 0, 5, 2), 360.0);
  r.add(rect(0, 0, 2, 6), 360.0);
  r.surface_width = 20.0;
  ASSERT_EQ(valfix::validate_directly(r, nullptr), VALIDATION_OK);
  manual_interrupt_callback = nullptr;  // no host: the last request's callbacks are not ours
  intermediate_solution_callback = nullptr;
  set_named_param_base_values();  // as a full request has them
  apply_product_presets();
  set_run_limits();
  ASSERT_NE(prepare_stencils(), 9);
  ASSERT_EQ(stencil_count, 3);
  std::vector<std::vector<double>> pos = {{}, {30.0, 4.0}, {0.0, 0.0}, {0.0, 0.0}};
  std::vector<std::vector<double>> ang = {{}, {0.0}, {0.0}, {0.0}};
  std::vector<std::vector<int32_t>> state = {{}, {1}, {0}, {2}};
  double *aaPos[4] = {nullptr, pos[1].data(), pos[2].data(), pos[3].data()};
  double *aaAng[4] = {nullptr, ang[1].data(), ang[2].data(), ang[3].data()};
  int32_t *aaState[4] = {nullptr, state[1].data(), state[2].data(), state[3].data()};
  EXPECT_EQ(run_placement_from_templates(aaPos, aaAng, aaState, 1, 0), 0);
  EXPECT_EQ(g_runs_done, 1);
  EXPECT_EQ(pos[1], (std::vector<double>{30.0, 4.0}));  // kept as given
  EXPECT_EQ(state[1][0], 1);
  EXPECT_EQ(pos[2], (std::vector<double>{1e99, 1e99}));  // left out
  EXPECT_EQ(ang[2][0], 0.0);
  EXPECT_EQ(state[3][0], 1);  // laid by the run, at a place on the surface
  EXPECT_LT(pos[3][0], 1e98);
  EXPECT_GE(pos[3][1], -1e-9);
  EXPECT_EQ(g_surface_width, 20.0);  // the width as the request gave it
  free_engine_data();
}
