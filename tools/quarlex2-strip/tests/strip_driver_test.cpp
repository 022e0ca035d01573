// The strip-packing driver: reading instances (and refusing malformed ones, through the command
// too), the scale, the independent check of a layout, and the engine on jakobs1 and shirts
// under the fake process clock: rising reports that each pass the check, outputs equal to the
// last report, and one course for one seed (twice in a process, after an unrelated request, in
// a forked child); the compaction of the engine's markers of every instance.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "nestengine/foundation/tests/stepping_clock.h"
#include "tools/quarlex2-strip/strip_driver.h"

namespace {

const std::string kInstances = std::string(VESTAMO_SHARED_DIR) + "/bench/strip-packing/";

std::string item(const std::string &shape, const std::string &orientations = "[0]",
                 const std::string &demand = "1") {
  return "{\"demand\": " + demand + ", \"allowed_orientations\": " + orientations +
         ", \"shape\": {\"type\": \"simple_polygon\", \"data\": " + shape + "}}";
}
const std::string kSquare = "[[0,0],[2,0],[2,2],[0,2],[0,0]]";

TEST(StripDriver, MalformedInstancesAreRefusedWithTheirReason) {
  struct Case {
    std::string text, message;
  } aCases[] = {
      {"[1, 2]", "not a JSON object"},
      {"{\"items\": []}", "no strip_height"},
      {"{\"strip_height\": -3, \"items\": [" + item(kSquare) + "]}",
       "the strip height is not a positive number"},
      {"{\"strip_height\": 10, \"items\": []}", "no items"},
      {"{\"strip_height\": 10, \"items\": [" + item("[[0,0],[1,0],[0,0]]") + "]}",
       "item 0 has fewer than 3 vertices"},
      {"{\"strip_height\": 10, \"items\": [" + item(kSquare) + ", " +
           item("[[0,0],[1,0],[1e999,1]]") + "]}",
       "not valid JSON"},
      {"{\"strip_height\": 10, \"items\": [" + item(kSquare, "[0, 45]") + "]}",
       "item 0: unknown orientations"},
      {"{\"strip_height\": 10, \"items\": [" + item(kSquare, "[0]", "0") + "]}",
       "item 0: demand out of range"},
      {"{\"strip_height\": 10, \"items\": [" + item("[[0,0],[1,0],[2,0]]") + "]}",
       "item 0 has no area"},
  };
  for (const Case &c : aCases) {
    strip::Instance in;
    EXPECT_EQ(strip::parse_instance(c.text, "t", &in), c.message) << c.text;
  }
  strip::Instance in;
  ASSERT_EQ(strip::parse_instance("{\"strip_height\": 10, \"items\": [" +
                                      item(kSquare, "[0, 90, 180, 270]", "3") + ", " +
                                      item("[[0,0],[4,0],[0,1]]", "[180, 0]") + "]}",
                                  "t", &in),
            "");
  ASSERT_EQ(in.copies.size(), 4u);
  EXPECT_EQ(in.copies[0].pts.size(), 8u);  // the closing vertex dropped
  EXPECT_EQ(in.copies[0].step, 90.0);
  EXPECT_EQ(in.copies[3].step, 180.0);
  EXPECT_EQ(in.item_area, 3 * 4.0 + 2.0);
}

// The command refuses each malformed input with exit 2, its message, and no picture.
TEST(StripDriver, CommandExitsTwoOnMalformedInput) {
  std::string dir = std::string(VESTAMO_BINARY_DIR) + "/strip_driver_test";
  ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
  struct Case {
    std::string args, text, message;
  } aCases[] = {
      {"", "{\"strip_height\": 10, \"items\": []}", "no items"},
      {"", "{\"strip_height\": 10, \"items\": [" + item("[[0,0],[1,0]]") + "]}",
       "item 0 has fewer than 3 vertices"},
      {"", "{\"strip_height\": 10, \"items\": [" + item(kSquare, "[90]") + "]}",
       "item 0: unknown orientations"},
      {"--seconds x", "{}", "not a number: --seconds x"},
      {"--scale 0", "{}", "--scale must be above 0"},
  };
  for (const Case &c : aCases) {
    std::string in = dir + "/in.json", svg = dir + "/out.svg", err = dir + "/err.txt";
    std::ofstream(in) << c.text;
    remove(svg.c_str());
    std::string cmd = std::string("'") + QUARLEX2_STRIP_PATH + "' '" + in + "' --svg '" + svg +
                      "' " + c.args + " >/dev/null 2>'" + err + "'";
    int status = system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.message;
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.message;
    std::ifstream e(err);
    std::string text((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_FALSE(std::ifstream(svg).good()) << c.message;
  }
}

TEST(StripDriver, ScaleBringsTheWidthIntoTheHundreds) {
  struct Case {
    double width, scale;
  } aCases[] = {{15, 10}, {40, 10}, {79, 10}, {104, 1}, {100, 1}, {999, 1},
                {1000, 0.1}, {2550, 0.1}, {5752, 0.1}, {0.5, 1000}};
  for (const Case &c : aCases) {
    double f = strip::default_scale(c.width);
    EXPECT_NEAR(f, c.scale, 1e-12 * c.scale) << c.width;
    EXPECT_GE(c.width * f, 100.0 - 1e-9);
    EXPECT_LT(c.width * f, 1000.0);
  }
}

// Two unit-area copies of a 2 x 2 square (one turnable) and a triangle on a strip 4 wide.
strip::Instance small_instance() {
  strip::Instance in;
  EXPECT_EQ(strip::parse_instance("{\"strip_height\": 4, \"items\": [" +
                                      item(kSquare, "[0, 90, 180, 270]", "2") + ", " +
                                      item("[[1,1],[3,1],[1,3]]", "[0, 180]") + "]}",
                                  "small", &in),
            "");
  return in;
}

strip::Layout layout(std::vector<double> x, std::vector<double> y, std::vector<double> rot,
                     std::vector<int32_t> flip = {0, 0, 0}) {
  strip::Layout l;
  l.placed.assign(x.size(), 1);
  l.x = x;
  l.y = y;
  l.rotation = rot;
  l.flip = flip;
  return l;
}

TEST(StripDriver, CheckJudgesLayoutsByTheInterfaceRule) {
  strip::Instance in = small_instance();
  // The triangle (first vertex (1, 1)) turned by 180 about it spans x -1 .. 1: moved by
  // (5, 2) it covers 4 .. 6 and y 1 .. 3. A square turned by 90 about (0, 0) spans x -2 .. 0.
  struct Case {
    strip::Layout l;
    bool legal;
    double length;
    std::string fault;
  } aCases[] = {
      {layout({0, 4, 5}, {0, 0, 2}, {0, 90, 180}), true, 6.0, ""},
      {layout({0, 1.5, 5}, {0, 0, 2}, {0, 0, 180}), false, 0, "copies 0 and 1 overlap"},
      {layout({0, 0, 5}, {0, 2.5, 2}, {0, 0, 180}), false, 0, "copy 1 leaves the strip"},
      {layout({0, 2, 5}, {0, 0, 2}, {0, 45, 180}), false, 0, "copy 1 is at an orientation"},
      {layout({0, 2, 5}, {0, 0, 2}, {0, 0, 180}, {0, 1, 0}), false, 0, "copy 1 is flipped"},
      {layout({0, 2, 5}, {0, 0, 2}, {0, 0, -180}), true, 6.0, ""},
      {layout({0, 2, 5}, {0, 0, 2}, {0, 0, 90}), false, 0, "copy 2 is at an orientation"},
  };
  for (const Case &c : aCases) {
    strip::Check ck = strip::check_layout(in, 1.0, c.l);
    EXPECT_EQ(ck.legal, c.legal) << ck.fault;
    if (c.legal) {
      EXPECT_NEAR(ck.length, c.length, 1e-12);
      EXPECT_NEAR(ck.density, 10.0 / (4.0 * c.length), 1e-12);
    } else {
      EXPECT_EQ(ck.fault.rfind(c.fault, 0), 0u) << ck.fault;
    }
  }
  strip::Layout missing = layout({0, 2, 5}, {0, 0, 2}, {0, 0, 180});
  missing.placed[2] = 0;
  EXPECT_EQ(strip::check_layout(in, 1.0, missing).fault, "copy 2 is not placed");
  // Scaled: the same layout in engine units ten times as large.
  strip::Layout big = layout({0, 40, 50}, {0, 0, 20}, {0, 90, 180});
  EXPECT_TRUE(strip::check_layout(in, 10.0, big).legal);
}

// ---- The engine on the instances, under the fake process clock ----------------------------

int32_t never(void) { return 0; }

std::vector<strip::Layout> gReports;
void record(const strip::Layout &l) { gReports.push_back(l); }

struct Course {
  std::vector<strip::Layout> reports;
  strip::RunResult result;
};

Course run_course(const strip::Instance &in, double seconds, int32_t seed) {
  gReports.clear();
  steppingclock::install(5);
  strip::RunOptions opt;
  opt.seconds = seconds;
  opt.seed = seed;
  opt.interrupt = never;
  opt.on_solution = record;
  Course c;
  c.result = strip::run_instance(in, opt);
  steppingclock::remove();
  c.reports = gReports;
  return c;
}

bool same_layout(const strip::Layout &a, const strip::Layout &b) {
  return a.placed == b.placed && a.flip == b.flip && a.x == b.x && a.y == b.y &&
         a.rotation == b.rotation && a.length1 == b.length1 && a.length2 == b.length2 &&
         a.yield == b.yield;
}

bool same_course(const Course &a, const Course &b) {
  if (a.reports.size() != b.reports.size()) return false;
  for (size_t i = 0; i < a.reports.size(); i++)
    if (!same_layout(a.reports[i], b.reports[i])) return false;
  return a.result.engine_result == b.result.engine_result &&
         same_layout(a.result.layout, b.result.layout);
}

void expect_sound_course(const strip::Instance &in, const Course &c) {
  ASSERT_EQ(c.result.engine_result, 0);
  ASSERT_FALSE(c.reports.empty());
  EXPECT_EQ((int32_t)c.reports.size(), c.result.solutions);
  EXPECT_GE(c.result.first_seconds, 0.0);  // the processor time to the first report
  for (size_t i = 0; i < c.reports.size(); i++) {
    strip::Check ck = strip::check_layout(in, c.result.scale, c.reports[i]);
    EXPECT_TRUE(ck.legal) << in.name << " report " << i << ": " << ck.fault;
    if (i > 0) {
      EXPECT_GE(c.reports[i].yield, c.reports[i - 1].yield) << in.name << " " << i;
    }
  }
  EXPECT_TRUE(same_layout(c.result.layout, c.reports.back())) << in.name;
  strip::Check ck = strip::check_layout(in, c.result.scale, c.result.layout);
  EXPECT_TRUE(ck.legal) << ck.fault;
  // The engine's yield is the density of the rebuilt layout.
  EXPECT_NEAR(c.result.layout.yield, 100.0 * ck.density, 1e-6) << in.name;
}

TEST(StripDriverEngine, ReportsRiseAndEachPassesTheCheck) {
  for (const char *zName : {"jakobs1", "shirts"}) {
    strip::Instance in;
    std::string err = strip::load_instance(kInstances + zName + ".json", &in);
    if (!err.empty()) GTEST_SKIP() << zName << ": " << err;
    Course c = run_course(in, 1.0, 1);
    expect_sound_course(in, c);
  }
}

TEST(StripDriverEngine, OneSeedGivesOneCourse) {
  strip::Instance in, other;
  std::string err = strip::load_instance(kInstances + "jakobs1.json", &in);
  if (!err.empty()) GTEST_SKIP() << err;
  ASSERT_EQ(strip::load_instance(kInstances + "fu.json", &other), "");
  Course first = run_course(in, 0.4, 3);
  expect_sound_course(in, first);
  Course second = run_course(in, 0.4, 3);
  EXPECT_TRUE(same_course(first, second));
  run_course(other, 0.2, 11);
  Course after = run_course(in, 0.4, 3);
  EXPECT_TRUE(same_course(first, after));
  // A forked child runs it once more and sends back whether its course is the same.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    Course child = run_course(in, 0.4, 3);
    char answer = same_course(first, child) ? 'y' : 'n';
    ssize_t w = write(fds[1], &answer, 1);
    _exit(w == 1 ? 0 : 1);
  }
  close(fds[1]);
  char answer = '?';
  ASSERT_EQ(read(fds[0], &answer, 1), 1);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(answer, 'y');
  // Another seed takes another course.
  Course seven = run_course(in, 0.4, 7);
  EXPECT_FALSE(same_course(first, seven));
}

// The compaction on the engine's own markers of every instance: a request that asks for it
// ends with a marker that passes the check and is never longer than the best marker the runs
// reported before the compaction took the rest of the time. The fake clock runs fast (20 ms a
// reading), so 8 s (the last three fifths of it the compaction's) are a short run; the interrupt
// stops a run that should go on far longer than that.
// A compaction that shortens the marker reports it when its share of the time is over: by the
// fake clock's time a report came, it is told apart from the runs' reports before it.
int32_t gPolls = 0;
int32_t stop_after_many_polls(void) { return ++gPolls > 20000 ? 1 : 0; }
std::vector<int64_t> gReportMs;
void record_with_time(const strip::Layout &l) {
  gReports.push_back(l);
  gReportMs.push_back(steppingclock::now);
}

// The engine's surface is as long as the instance can need: three rectangles of 1000 x 9 on a
// strip 10 high lie end to end, 3000 long, which at the default scale of 10 is 30,000 of the
// engine's units, beyond the 20,000 its surface had when nothing gave it a length. A length
// given too short is refused at once: no layout, the engine's text naming the length in the
// line, exit 1 and no picture.
TEST(StripDriverEngine, SurfaceIsAsLongAsTheInstanceNeeds) {
  const std::string kLong = "[[0,0],[1000,0],[1000,9],[0,9]]";
  strip::Instance in;
  ASSERT_EQ(strip::parse_instance(
                "{\"strip_height\": 10, \"items\": [" + item(kLong, "[0]", "3") + "]}",
                "long", &in),
            "");
  EXPECT_NEAR(strip::surface_length(in), 3.0 * 27000.0 / 10.0 + 2.0 * hypot(1000.0, 9.0),
              1e-9);
  Course c = run_course(in, 2.0, 1);
  expect_sound_course(in, c);
  EXPECT_EQ(strip::check_layout(in, c.result.scale, c.result.layout).length, 3000.0);
  EXPECT_EQ(c.result.length, strip::surface_length(in));

  std::string dir = std::string(VESTAMO_BINARY_DIR) + "/strip_driver_test";
  ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
  std::string file = dir + "/long.json", svg = dir + "/long.svg", out = dir + "/long.out";
  std::ofstream(file) << "{\"strip_height\": 10, \"items\": [" + item(kLong, "[0]", "3") + "]}";
  remove(svg.c_str());
  std::string cmd = std::string("'") + QUARLEX2_STRIP_PATH + "' '" + file + "' --svg '" + svg +
                    "' --seconds 100 --length 2000 >'" + out + "' 2>/dev/null";
  int status = system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream o(out);
  std::string line((std::istreambuf_iterator<char>(o)), std::istreambuf_iterator<char>());
  EXPECT_NE(line.find("\"legal\":false"), std::string::npos) << line;
  EXPECT_NE(line.find("\"solutions\":0"), std::string::npos) << line;
  EXPECT_EQ(line.find("first_seconds"), std::string::npos) << line;  // no layout came
  EXPECT_NE(line.find("\"refused\":\"The pieces cover 2700000.00 and need a surface at least "
                      "27000.00 long on the width 100.00; the surface is 20000.00 long."),
            std::string::npos)
      << line;
  EXPECT_FALSE(std::ifstream(svg).good());
}

TEST(StripDriverEngine, CompactionNeverIllegalNeverLonger) {
  int32_t tried = 0, shorter = 0;
  for (const char *zName : {"albano", "blaz1", "dagli", "fu", "jakobs1", "jakobs2", "mao",
                            "marques", "shapes0", "shapes1", "shirts", "swim", "trousers"}) {
    strip::Instance in;
    std::string err = strip::load_instance(kInstances + zName + ".json", &in);
    if (!err.empty()) continue;
    gReports.clear();
    gReportMs.clear();
    gPolls = 0;
    steppingclock::install(20);
    strip::RunOptions opt;
    opt.seconds = 8.0;
    opt.seed = 1;
    opt.compact = true;
    opt.interrupt = stop_after_many_polls;
    opt.on_solution = record_with_time;
    strip::RunResult r = strip::run_instance(in, opt);
    steppingclock::remove();
    ASSERT_EQ(r.engine_result, 0) << zName;
    ASSERT_FALSE(gReports.empty()) << zName;
    EXPECT_LE(gPolls, 20000) << zName << ": stopped by the interrupt";
    size_t last_run = gReports.size();
    while (last_run > 0 && gReportMs[last_run - 1] >= (int64_t)(opt.seconds * 1000.0))
      last_run--;
    ASSERT_GT(last_run, 0u) << zName;
    EXPECT_GE(last_run + 1, gReports.size()) << zName << ": one report of the compaction";
    strip::Check given = strip::check_layout(in, r.scale, gReports[last_run - 1]);
    strip::Check compacted = strip::check_layout(in, r.scale, r.layout);
    strip::Check reported = strip::check_layout(in, r.scale, gReports.back());
    EXPECT_EQ(reported.length, compacted.length) << zName << ": the outputs are the last report";
    ASSERT_TRUE(given.legal) << zName << ": " << given.fault;
    EXPECT_TRUE(compacted.legal) << zName << ": " << compacted.fault;
    EXPECT_LE(compacted.length, given.length + 1e-9) << zName;
    EXPECT_NEAR(r.layout.yield, 100.0 * compacted.density, 1e-6) << zName;
    tried++;
    shorter += compacted.length < given.length - 1e-9;
  }
  if (tried == 0) GTEST_SKIP() << "no strip-packing instances";
  // With the levels its share of the fake time gives it the compaction closes gaps (on 5 of
  // the 13 markers at this seed); a marker whose runs took the whole time stays as it was.
  EXPECT_GE(shorter, 3) << shorter << " of " << tried << " markers got shorter";
}

}  // namespace
