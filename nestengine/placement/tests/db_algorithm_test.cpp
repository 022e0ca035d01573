// The database algorithm through textile_nesting_api: a request with DB_ALGORITHM is served
// from the host's stored markers (a supplier double). The best stored marker is laid, annealed
// (its overlaps pulled apart) and shorter and returned through the outputs and
// INTERMEDIATE_SOLUTION; a request without a stored marker, or with one that cannot be made
// legal in the request's time, fails with its message.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "nestengine/foundation/tests/stepping_clock.h"
#include "nestengine/placement/nesting_api.h"
#include "nestengine/placement/nesting_main.h"
#include "validation_fixtures.h"

namespace {

using valfix::rect;

std::vector<std::string> gMessages;
int32_t remember_message(NestErrorDetails *pDetails) {
  char zText[NEST_ERROR_TEXT_SIZE];
  textile_nesting_generate_error_message_from_error_details(pDetails, 0, zText);
  gMessages.push_back(zText);
  return 0;
}

struct Report {
  std::vector<int32_t> placed;
  std::vector<double> x, y, rot;
  double length1;
};
std::vector<Report> gReports;
int32_t gPieces = 0;
int32_t remember_report(const int32_t *pPlaced, const double *pX, const double *pY,
                        const double *pRot, const int32_t *, double length1, double, double) {
  gReports.push_back({std::vector<int32_t>(pPlaced, pPlaced + gPieces),
                      std::vector<double>(pX, pX + gPieces), std::vector<double>(pY, pY + gPieces),
                      std::vector<double>(pRot, pRot + gPieces), length1});
  return 0;
}

// Stops the request from its gStopAt-th question on: the annealing asks every 50 steps, the
// placement runs every 2000 ms of engine time.
int32_t gPolls = 0, gStopAt = 200;
int32_t stop_later(void) { return ++gPolls >= gStopAt ? 1 : 0; }

// The stored markers the supplier hands out, one each call.
std::vector<std::vector<std::vector<double>>> gMarkers;
std::vector<double> gWidths;
std::vector<std::vector<double>> gAngles;  // per marker the pieces' angles; empty: all 0
size_t gNext = 0;
std::vector<const double *> gPolyView;
std::vector<int32_t> gCountView;
int32_t supply(const double *const **pPolys, const int32_t **pCounts, int32_t *pN,
               NestStoredMarker *pInfo) {
  if (gNext >= gMarkers.size()) return 1;
  const auto &m = gMarkers[gNext];
  pInfo->angles = gNext < gAngles.size() ? gAngles[gNext].data() : nullptr;
  pInfo->width = gWidths[gNext++];
  gPolyView.clear();
  gCountView.clear();
  for (const auto &p : m) {
    gPolyView.push_back(p.data());
    gCountView.push_back((int32_t)p.size() / 2);
  }
  *pPolys = gPolyView.data();
  *pCounts = gCountView.data();
  *pN = (int32_t)m.size();
  return 0;
}

// Four rectangles on a 10 wide surface, turnable by 90 degrees.
struct DbRequest {
  std::vector<std::vector<double>> aShapes = {rect(0, 0, 4, 3), rect(0, 0, 2, 5),
                                              rect(0, 0, 3, 3), rect(0, 0, 6, 2)};
  std::vector<const double *> aPolys;
  std::vector<int32_t> aCounts, aFlips, aPlaced, aFlipOut;
  std::vector<double> aSteps, aTols, aX, aY, aRot;
  int32_t db = 1;
  double allowed = 100000.0;  // seconds
  std::vector<NestConstraint> aConstraints;
  double length1 = -5.0, length2 = -5.0, yield = -5.0;

  int32_t run(bool bDatabase) {
    int32_t n = (int32_t)aShapes.size();
    aPolys.clear();
    for (auto &s : aShapes) aPolys.push_back(s.data());
    aCounts.clear();
    for (auto &sh : aShapes) aCounts.push_back((int32_t)sh.size() / 2);
    aFlips.assign(n, 0);
    aSteps.assign(n, 90.0);
    aTols.assign(n, 0.0);
    aPlaced.assign(n, -1);
    aFlipOut.assign(n, -1);
    aX.assign(n, -1.0);
    aY.assign(n, -1.0);
    aRot.assign(n, -1.0);
    aConstraints.clear();
    if (bDatabase) aConstraints.push_back(NestConstraint{DB_ALGORITHM, &db});
    gPieces = n;
    gPolls = 0;
    return textile_nesting_api(aPolys.data(), aCounts.data(), aSteps.data(), aFlips.data(),
                               aTols.data(), nullptr, n, 10.0, 0, 0.0, 0.0, 0.0, 0.0, 0, 0,
                               nullptr, nullptr, 0, 0, 0, 2, allowed, 0.0, stop_later,
                               remember_report, remember_message,
                               aConstraints.empty() ? nullptr : aConstraints.data(),
                               (int32_t)aConstraints.size(), aPlaced.data(), aX.data(),
                               aY.data(), aRot.data(), aFlipOut.data(), &length1, &length2,
                               &yield, 0);
  }
  // Polygon i as the outputs lay it: turned about its first vertex, then moved.
  std::vector<double> laid(size_t i) const {
    std::vector<double> a = aShapes[i];
    double x0 = a[0], y0 = a[1], t = aRot[i] * M_PI / 180.0;
    for (size_t v = 0; v < a.size(); v += 2) {
      double dx = a[v] - x0, dy = a[v + 1] - y0;
      a[v] = x0 + dx * cos(t) - dy * sin(t) + aX[i];
      a[v + 1] = y0 + dx * sin(t) + dy * cos(t) + aY[i];
    }
    return a;
  }
};

// Axis-parallel boxes of the laid rectangles: on the surface (with the 0.1 the engine's own
// legality test allows at its edges), apart, and the length they reach.
double expect_legal_and_measure(const DbRequest &r) {
  std::vector<std::vector<double>> aBox;
  for (size_t i = 0; i < r.aShapes.size(); i++) {
    EXPECT_EQ(r.aPlaced[i], 1) << i;
    std::vector<double> a = r.laid(i), b = {1e99, -1e99, 1e99, -1e99};
    for (size_t v = 0; v < a.size(); v += 2) {
      b[0] = fmin(b[0], a[v]);
      b[1] = fmax(b[1], a[v]);
      b[2] = fmin(b[2], a[v + 1]);
      b[3] = fmax(b[3], a[v + 1]);
    }
    EXPECT_GE(b[0], -0.1) << i;
    EXPECT_GE(b[2], -0.1) << i;
    EXPECT_LE(b[3], 10.0 + 0.1) << i;
    aBox.push_back(b);
  }
  double length = 0.0;
  for (size_t i = 0; i < aBox.size(); i++) {
    length = fmax(length, aBox[i][1] - fmin(0.0, aBox[i][0]));
    for (size_t j = i + 1; j < aBox.size(); j++) {
      double w = fmin(aBox[i][1], aBox[j][1]) - fmax(aBox[i][0], aBox[j][0]);
      double h = fmin(aBox[i][3], aBox[j][3]) - fmax(aBox[i][2], aBox[j][2]);
      EXPECT_FALSE(w > 1e-6 && h > 1e-6) << i << " overlaps " << j;
    }
  }
  return length;
}

// The supplier hands out this one stored marker of the 10 wide surface; nothing heard yet.
void supply_only(const std::vector<std::vector<double>> &aMarker) {
  gMarkers = {aMarker};
  gWidths = {10.0};
  gNext = 0;
  gMessages.clear();
  gReports.clear();
}

// Runs a database request with room for the annealing from stage II and the compaction after
// it; the result must be legal, and the last report to the host must be the outputs. Returns
// the length the laid pieces reach (-1 when the request failed).
double run_with_room_and_check(DbRequest &r) {
  gStopAt = 2000;
  int32_t rc = r.run(true);
  gStopAt = 200;
  EXPECT_EQ(rc, 0) << (gMessages.empty() ? "" : gMessages.back()) << " polls " << gPolls;
  if (rc != 0) return -1.0;
  double length = expect_legal_and_measure(r);
  EXPECT_NEAR(r.length1, length, 1e-6);
  EXPECT_FALSE(gReports.empty());
  if (gReports.empty()) return length;
  const Report &last = gReports.back();
  EXPECT_EQ(last.placed, r.aPlaced);
  EXPECT_EQ(last.x, r.aX);
  EXPECT_EQ(last.y, r.aY);
  EXPECT_EQ(last.rot, r.aRot);
  EXPECT_EQ(last.length1, r.length1);
  return length;
}

class DbAlgorithm : public ::testing::Test {
 protected:
  void SetUp() override {
    gMessages.clear();
    gReports.clear();
    gMarkers.clear();
    gWidths.clear();
    gAngles.clear();
    gNext = 0;
    textile_nesting_api_set_mode(1);
    textile_nesting_set_template_supplier(supply);
    steppingclock::install(1);
  }
  void TearDown() override {
    textile_nesting_set_template_supplier(nullptr);
    steppingclock::remove();
  }
};

// A loose stored marker (length 21) comes back annealed: legal, shorter, and the last report to
// the host is the outputs.
TEST_F(DbAlgorithm, StoredMarkerIsAnnealedAndReturned) {
  gMarkers = {{rect(0, 0, 4, 3), rect(6, 0, 2, 5), rect(10, 0, 3, 3), rect(15, 0, 6, 2)}};
  gWidths = {10.0};
  DbRequest r;
  double length = run_with_room_and_check(r);
  EXPECT_LT(length, 21.0 - 1e-6) << gPolls;
  EXPECT_EQ(gNext, 1u);
  // The stored marker's result: its yield (the best of the request) and its time.
  EXPECT_NEAR(g_db_template_yield[1], r.yield, 1e-9);
  EXPECT_EQ(g_db_template_yield[0], g_db_template_yield[1]);
  EXPECT_GT(g_db_template_minutes[1], 0.0);
}

// The engine's own marker, handed back as a stored marker, returns no longer than it was.
TEST_F(DbAlgorithm, EngineMarkerComesBackNoLonger) {
  DbRequest first;
  gStopAt = 1;  // the first run's marker will do
  ASSERT_EQ(first.run(false), 0);
  gStopAt = 200;
  double firstLength = expect_legal_and_measure(first);
  std::vector<std::vector<double>> aPieces;
  for (size_t i = 0; i < first.aShapes.size(); i++) aPieces.push_back(first.laid(i));
  gMarkers = {aPieces};
  gWidths = {10.0};
  gAngles = {first.aRot};
  DbRequest r;
  ASSERT_EQ(r.run(true), 0) << (gMessages.empty() ? "" : gMessages.back()) << " polls " << gPolls;
  EXPECT_LE(expect_legal_and_measure(r), firstLength + 1e-6);
}

// No stored marker or one of another width: the request fails with its message and leaves the
// outputs alone.
TEST_F(DbAlgorithm, NoUsableStoredMarkerFailsWithItsMessage) {
  struct Case {
    std::vector<std::vector<std::vector<double>>> markers;
    std::vector<double> widths;
    const char *zMessage;
  } aCases[] = {
      {{}, {}, "1 (von 1) Schnittbildvorlagen nicht mehr in DB vorhanden."},
      {{{rect(0, 0, 4, 3)}}, {12.0}, "1 (von 1) Schnittbildvorlagen nicht mehr in DB vorhanden."},
  };
  for (const Case &c : aCases) {
    gMarkers = c.markers;
    gWidths = c.widths;
    gNext = 0;
    gMessages.clear();
    DbRequest r;
    EXPECT_EQ(r.run(true), 1) << c.zMessage;
    bool bFound = false;
    for (const std::string &z : gMessages) bFound |= z.find(c.zMessage) != std::string::npos;
    EXPECT_TRUE(bFound) << c.zMessage;
    EXPECT_EQ(r.aPlaced, std::vector<int32_t>(4, -1));
    EXPECT_EQ(g_db_template_yield[0], -1e99) << c.zMessage;  // no result of a stored marker
    EXPECT_EQ(g_db_template_yield[1], 0.0) << c.zMessage;
  }
  // without a supplier as well
  textile_nesting_set_template_supplier(nullptr);
  gMessages.clear();
  DbRequest r;
  EXPECT_EQ(r.run(true), 1);
  ASSERT_FALSE(gMessages.empty());
  EXPECT_NE(gMessages.back().find("Schnittbildvorlagen"), std::string::npos);
}

// Copies that overlap in the stored marker are pulled apart by the annealing, which starts
// from the template as it lies: the result is legal, no longer than the template, and it is
// what the outputs and the last report to the host say. The engine's own legality test passes
// on the annealed layout as well.
TEST_F(DbAlgorithm, OverlappingTemplateComesBackLegal) {
  struct Case {
    std::vector<std::vector<double>> shapes, marker;
  } aCases[] = {
      // two pieces, the second lying 2 into the first
      {{rect(0, 0, 4, 3), rect(0, 0, 4, 4)}, {rect(0, 0, 4, 3), rect(2, 1, 4, 4)}},
      // four pieces, the first two overlapping, the third on the fourth
      {{rect(0, 0, 4, 3), rect(0, 0, 2, 5), rect(0, 0, 3, 3), rect(0, 0, 6, 2)},
       {rect(0, 0, 4, 3), rect(1, 0, 2, 5), rect(5, 0, 3, 3), rect(6, 1, 6, 2)}},
  };
  for (const Case &c : aCases) {
    double templateLength = 0.0;
    for (const auto &p : c.marker)
      for (size_t v = 0; v < p.size(); v += 2) templateLength = fmax(templateLength, p[v]);
    supply_only(c.marker);
    DbRequest r;
    r.aShapes = c.shapes;
    EXPECT_LE(run_with_room_and_check(r), templateLength + 1e-9);
    EXPECT_GT(g_db_template_yield[1], 0.0);
  }
}

// An overlapping template that the annealing cannot make legal in the request's time (none
// left for it, or the host stopping it at its first question) fails with its message, the
// outputs untouched and no report of a marker.
TEST_F(DbAlgorithm, TemplateNotLegalInItsTimeFailsWithItsMessage) {
  struct Case {
    double allowed;
    int32_t stopAt;
  } aCases[] = {{0.001, 100000}, {100000.0, 1}};
  for (const Case &c : aCases) {
    supply_only({rect(0, 0, 4, 3), rect(1, 0, 2, 5), rect(1, 0, 3, 3), rect(0, 1, 6, 2)});
    DbRequest r;
    r.allowed = c.allowed;
    gStopAt = c.stopAt;
    int32_t rc = r.run(true);
    gStopAt = 200;
    EXPECT_EQ(rc, 1) << c.allowed;
    bool bFound = false;
    for (const std::string &z : gMessages)
      bFound |= z.find("The stored marker gives no legal marker") != std::string::npos;
    EXPECT_TRUE(bFound) << c.allowed;
    EXPECT_EQ(r.aPlaced, std::vector<int32_t>(4, -1));
    EXPECT_TRUE(gReports.empty());
    EXPECT_EQ(g_db_template_yield[0], -1e99);
  }
}

}  // namespace
