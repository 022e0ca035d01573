/*
 * realengine_test.cpp: a marker of the shirt fixture (SHIRT.GAR) in four sizes with two pieces
 * kept in place, its request built by the driver and run through textile_nesting_api of the
 * built libquarlex2.so in run mode 1 until the first solution: no finding of level 9, every
 * kept piece back exactly where it was, and the independent layout check finds no overlap and
 * every piece within the width. The same marker on folded fabric nests legally with its fold
 * pairs and fold pieces. Nested through the driver's own path (request, engine call on this
 * thread, the solution applied), every piece's outline lies on the engine's placed polygon,
 * the layout check of the marker's outlines finds nothing, and the marker written reads back
 * with the same placement; the program's --new-marker, --nest and --check commands agree.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "drivertest.h"
#include "onpolygon.h"
#include "marker/files/tests/mrkfixture.h"
#include "marker/files/tests/shirtfixture.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/refresh.h"
#include "marker/nesting/layoutcheck/layoutcheck.h"
#include "marker/nesting/nestcommand.h"
#include "marker/nesting/nestconstraints.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestpolygons.h"
#include "marker/nesting/nestrequest.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestsections.h"
#include "marker/nesting/nestshow.h"
#include "marker/nesting/nestapply.h"
#include "marker/nesting/nestengine.h"
#include "marker/nesting/nestjobwin.h"
#include "marker/model/versions.h"
#include "platform/toolbox/tbthreads.h"
#include "platform/toolbox/tbtime.h"
#include "nestengine/placement/nesting_api.h"
#include "platform/toolbox/files.h"

namespace fs = std::filesystem;

namespace {

int32_t gSolutions = 0;
std::vector<int32_t> gLevels;
std::chrono::steady_clock::time_point gStart;

/* Stops the run once it has given a solution (and, as a safety net, after two minutes). */
int32_t stopAfterFirstSolution() {
  return gSolutions > 0 ||
         std::chrono::steady_clock::now() - gStart > std::chrono::seconds(120);
}
int32_t countSolution(const int32_t *, const double *, const double *, const double *,
                      const int32_t *, double, double, double) {
  gSolutions++;
  return 0;
}
std::vector<int32_t> gCodes;
int32_t recordError(NestErrorDetails *d) {
  gLevels.push_back(d->level);
  gCodes.push_back(d->code);
  return 0;
}



struct Laid {
  int32_t orientation;
  double x, y;
  int32_t left, top;
  bool operator==(const Laid &) const = default;
};

/* The visible pieces as they lie, by left edge, top and position: the reader sorts a list
   that is out of left-edge order, so the comparison does not depend on the list's order. */
std::vector<Laid> placement(MrkDoc **doc) {
  std::vector<Laid> out;
  MrkCursor c = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p;
       p = getNextVisPatInstance(&c))
    out.push_back(Laid{(*p)->orientation, (*p)->position.x, (*p)->position.y, (*p)->left,
                       (*p)->top});
  std::sort(out.begin(), out.end(), [](const Laid &a, const Laid &b) {
    return std::tie(a.left, a.top, a.x, a.y, a.orientation) <
           std::tie(b.left, b.top, b.x, b.y, b.orientation);
  });
  return out;
}

std::string runProgram(const std::string &args, int *status) {
  const std::string command =
      std::string("VESTAMO_DISPLAY=headless '") + MARKER_PROGRAM_PATH + "' " + args + " 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, pipe)) out += buf;
  *status = pclose(pipe);
  return out;
}

/* The value of a field of the one-line JSON answer, as text. */
std::string field(const std::string &json, const std::string &name) {
  const size_t at = json.find("\"" + name + "\": ");
  if (at == std::string::npos) return "";
  const size_t from = at + name.size() + 4;
  return json.substr(from, json.find_first_of(",}", from) - from);
}

/* The numbers of a list field of a JSON line ("name": [a, b, ...]). */
std::vector<double> numberList(const std::string &json, const std::string &name) {
  std::vector<double> v;
  const size_t at = json.find("\"" + name + "\": [");
  if (at == std::string::npos) return v;
  for (const char *c = json.c_str() + at + name.size() + 5; *c && *c != ']';) {
    char *end = nullptr;
    v.push_back(strtod(c, &end));
    if (end == c) break;
    c = end;
    while (*c == ',' || *c == ' ') c++;
  }
  return v;
}

void allocateResults(NestRequest *req) {
  req->outPlaced = (int32_t *)NewPtrClear((Size)req->polyCount * 4);
  req->outFlip = (int32_t *)NewPtrClear((Size)req->polyCount * 4);
  req->outX = (double *)NewPtrClear((Size)req->polyCount * 8);
  req->outY = (double *)NewPtrClear((Size)req->polyCount * 8);
  req->outRot = (double *)NewPtrClear((Size)req->polyCount * 8);
}

/* The request through the engine in run mode 1 until its first solution: it succeeds with no
   finding of level 9. */
void runToFirstSolution(NestRequest *req) {
  gSolutions = 0;
  gLevels.clear();
  gCodes.clear();
  gStart = std::chrono::steady_clock::now();
  /* The engine's settings as the driver sets them for every call (a longest length an earlier
     run set stays in the engine otherwise), then run mode 1. */
  prepareNestEngineCall(req);
  textile_nesting_api_set_mode(1);
  const int32_t result = textile_nesting_api(
      req->polygonPoints, req->vertexCounts, req->rotAngles, req->flips, req->rotTolerances,
      req->placeGroups, req->polyCount, req->surfaceWidth, NESTING_NO_PATTERN, 0, 0, 0, 0,
      req->layerType, 0, nullptr, nullptr, 0, 20, 1, NESTING_MARKER_COMBI_MIX, 100000.0, 0.0,
      stopAfterFirstSolution, countSolution, recordError, req->constraints, req->constraintCount,
      req->outPlaced, req->outX, req->outY, req->outRot, req->outFlip, &req->outLength1,
      &req->outLength2, &req->outYield, NESTING_DUMP_NONE);
  EXPECT_EQ(result, 0) << ::testing::PrintToString(gCodes);
  EXPECT_GE(gSolutions, 1);
  for (int32_t level : gLevels) EXPECT_LT(level, 9);
}

/* The highest y of a polygon's points (x, y pairs). */
double topOf(const std::vector<double> &v) {
  double y = -1e300;
  for (size_t q = 1; q < v.size(); q += 2) y = std::max(y, v[q]);
  return y;
}

/* 1 when every vertex of b is one of a's (within 0.01). */
bool sameVertices(const std::vector<double> &a, const std::vector<double> &b) {
  if (a.size() != b.size()) return false;
  for (size_t q = 0; q + 1 < b.size(); q += 2) {
    double nearest = 1e300;
    for (size_t t = 0; t + 1 < a.size(); t += 2)
      nearest = std::min(nearest, hypot(a[t] - b[q], a[t + 1] - b[q + 1]));
    if (nearest >= 0.01) return false;
  }
  return true;
}

/* Whether the pair's polygons as sent are mirror images across the length: the right one
   mirrored and moved onto the left one's box lies on it. */
bool sentAsMirrorImages(const NestRequest *req, const LeftRightData *d) {
  std::vector<double> l(req->polygonPoints[d->left], req->polygonPoints[d->left] + 2 * req->vertexCounts[d->left]);
  std::vector<double> r(req->polygonPoints[d->right], req->polygonPoints[d->right] + 2 * req->vertexCounts[d->right]);
  auto low = [](const std::vector<double> &v, size_t from) {
    double m = 1e300;
    for (size_t q = from; q < v.size(); q += 2) m = std::min(m, v[q]);
    return m;
  };
  const double dx = low(l, 0) - low(r, 0), dy = low(l, 1) + topOf(r);
  for (size_t q = 0; q < r.size(); q += 2) r[q] += dx, r[q + 1] = dy - r[q + 1];
  return sameVertices(l, r);
}

}  // namespace

class RealEngine : public MrkFileTest {
 protected:
  void SetUp() override {
    /* No job window, as at the program's start: an earlier case's display torn down with the
       job list open leaves the list's record, which the first look at the window (a finished
       run's) frees, after the blocks were counted. */
    jobWindowOpen();
    MrkFileTest::SetUp();
    gNestQueueRunning = 1;  // these runs are started directly, not through the queue
    dir = fs::temp_directory_path() / ("vestamo-nest-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char *f : {"SHIRT.GAR", "SHIRT.PAT"})
      fs::copy_file(shirtFixtureDir() / f, dir / f);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
  }
  void TearDown() override {
    freeNestRequestRecord(req);
    while (gNestRequests) disposeNestRequest(gNestRequests->runId);
    forgetNestRecords(gCurMarker);
    fs::remove_all(dir);
    MrkFileTest::TearDown();
  }
  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  NestRequest *req = nullptr;
  void nestShirt(bool folded);
  void nestShirtOnPartOfTheFabric(bool remnantSheet);
  void nestFoldedAroundAKeptSleeve(bool keepSecond);
  void addShirt();
};

/* The shirt's garment on the current marker, one of each of its four sizes. */
void RealEngine::addShirt() { ASSERT_NE(addShirtInFourSizes(vol, dirID), nullptr); }

/* The shirt in four sizes nested until the first solution, on open fabric with two pieces kept
   in place (each comes back where it was), on folded fabric with none; the layout legal. */
void RealEngine::nestShirt(bool folded) {
  if (folded) (*(*gCurMarker)->params)->fabricLayout = kFabricFolded;
  addShirt();
  if (HasFatalFailure()) return;
  MrkDoc **doc = gCurMarker;

  /* Two pieces on the marker, kept where they are. */
  std::vector<PatInstance **> placed;
  const DPoint at[2] = {{100, 40}, {700, 120}};
  int k = 0;
  for (MPieceRec **e = (*doc)->pieces; e && k < 2 && !folded; e = (*e)->next) {
    if ((*e)->pieceIndex != 5 && (*e)->pieceIndex != 7) continue;  /* two of the small pieces */
    int32_t orientation = kOrientNormal;
    takePieceFromStock(e, &orientation);
    PatInstance **p = newPatInstance(e, at[k].x, at[k].y, orientation, 1, doc);
    ASSERT_NE(p, nullptr);
    const double *box = (*(*p)->outline)->box;
    ASSERT_LT(((*p)->position.y + box[3]) / 5, nestFabricWidth(doc)) << "kept within the width";
    placed.push_back(p);
    k++;
  }
  ASSERT_EQ(placed.size(), folded ? 0u : 2u);
  nestMarkerRec(doc)->nestKeepPlaced = 1;

  req = newNestRequestRecord(doc);
  ASSERT_EQ(buildNestPolygons(req), 1);
  req->surfaceWidth = nestFabricWidth(doc) * (folded ? 2 : 1);
  req->layerType = folded ? NESTING_LAYER_F : NESTING_LAYER_OPEN;
  ASSERT_EQ(buildNestConstraints(req), 1);
  ASSERT_GE(req->polyCount, 32);
  allocateResults(req);

  /* Where each kept piece's first vertex lies, in engine units. */
  std::vector<std::pair<int32_t, DPoint>> kept;
  NestMarkerRec *m = nestMarkerRec(doc);
  for (int32_t i = 0; i < req->polyCount; i++) {
    PatInstance **p = m->nestPieceInsts[i];
    if (!((*p)->flipParity & kNestKept)) continue;
    const DPoint v0 = polyPoints((*(*p)->outline)->main)[0];
    kept.push_back({i, DPoint{((*p)->position.x + v0.x) / 5, ((*p)->position.y + v0.y) / 5}});
  }
  ASSERT_EQ(kept.size(), folded ? 0u : 2u);

  runToFirstSolution(req);

  for (const auto &[i, P] : kept) {
    SCOPED_TRACE(i);
    EXPECT_EQ(req->outPlaced[i], 1);
    EXPECT_NEAR(req->polygonPoints[i][0] + req->outX[i], P.x, 1e-6);
    EXPECT_NEAR(req->polygonPoints[i][1] + req->outY[i], P.y, 1e-6);
    EXPECT_TRUE(fabs(req->outRot[i]) < 1e-6 || fabs(req->outRot[i] - 360) < 1e-6);
  }
  int32_t placedCount = 0;
  for (int32_t i = 0; i < req->polyCount; i++) placedCount += req->outPlaced[i];
  EXPECT_EQ(placedCount, req->polyCount);
  const LayoutInput in{req->polygonPoints, req->vertexCounts, req->polyCount, req->outPlaced,
                       req->outX, req->outY, req->outRot, req->outFlip, req->surfaceWidth};
  const LayoutReport r = checkLayout(in);
  EXPECT_EQ(r.overlaps, 0);
  EXPECT_EQ(r.outside, 0);
  for (const std::string &line : r.findings) ADD_FAILURE() << line;
  if (!folded) return;
  /* Each fold pair sent as mirror images lies as one piece below the fold and its mirror
     image above it: the fabric's two layers cut both at once. */
  const double fold = req->surfaceWidth / 2;
  int32_t pairs = 0, sent = 0;
  for (int32_t k = 0; k < req->constraintCount; k++) {
    if (req->constraints[k].type != LEFT_RIGHT) continue;
    sent++;
    const LeftRightData *d = (const LeftRightData *)req->constraints[k].data;
    SCOPED_TRACE(::testing::Message() << "pair " << d->left << ", " << d->right);
    /* The sleeves too, which the article turns: their partner is a mirror image in the
       pattern's frame, which is not the fold's. */
    if (!sentAsMirrorImages(req, d)) {
      ADD_FAILURE() << "not sent as mirror images across the fold";
      continue;
    }
    pairs++;
    std::vector<double> a = placedLayoutPolygon(in, d->left), b = placedLayoutPolygon(in, d->right);
    if (topOf(a) > topOf(b)) std::swap(a, b);
    EXPECT_LE(topOf(a), fold + 1e-6) << "below the fold";
    for (size_t q = 1; q < b.size(); q += 2) b[q] = 2 * fold - b[q];
    EXPECT_TRUE(sameVertices(a, b)) << "the upper one the mirror image of the lower one";
  }
  EXPECT_GE(pairs, 8);
  EXPECT_EQ(pairs, sent);
}

TEST_F(RealEngine, ShirtInFourSizesNestsLegallyAroundKeptPieces) { nestShirt(false); }

// The shirt's marker with a part of the fabric it may not use: a keep-out band across the width
// (the marker's own setting, sent as bands of every piece) or a remnant sheet (the usable
// sheet sent with the request, its outline running counterclockwise; the engine lays the
// pieces against the surface outside it). Every piece is laid, no piece lies over the
// unusable part, and the layout is legal.
void RealEngine::nestShirtOnPartOfTheFabric(bool remnantSheet) {
  addShirt();
  if (HasFatalFailure()) return;
  MrkDoc **doc = gCurMarker;
  const double W = nestFabricWidth(doc);
  /* The remnant: a sheet as wide as the fabric whose far end is cut at a slant. */
  std::vector<double> sheet = {0, 0, 1400, 0, 1300, W, 0, W};
  struct Case {
    const char *what;
    double keepOutCentre, keepOutWidth;  /* millimetres */
    bool remnant;
  } cases[] = {
      {"a keep-out band of 6 cm, 1 cm from the far edge", (W - 4) * 10, 60, false},
      {"a remnant sheet", 0, 0, true},
  };
  for (const Case &c : cases) {
    if (c.remnant != remnantSheet) continue;
    SCOPED_TRACE(c.what);
    NestMarkerRec *m = nestMarkerRec(doc);
    m->keepOutCentre = c.keepOutCentre;
    m->keepOutWidth = c.keepOutWidth;
    freeNestRequestRecord(req);
    req = newNestRequestRecord(doc);
    ASSERT_EQ(buildNestPolygons(req), 1);
    req->surfaceWidth = W;
    req->layerType = NESTING_LAYER_OPEN;
    ASSERT_EQ(buildNestConstraints(req), 1);
    /* The sheet goes behind the constraints the driver built; the request keeps its array. */
    RemnantSheetData remnant{sheet.data(), 4};
    std::vector<NestConstraint> constraints(req->constraints, req->constraints + req->constraintCount);
    if (c.remnant) constraints.push_back(NestConstraint{REMNANT_SHEET, &remnant});
    NestConstraint *built = req->constraints;
    const int32_t builtCount = req->constraintCount;
    req->constraints = constraints.data();
    req->constraintCount = (int32_t)constraints.size();
    allocateResults(req);
    runToFirstSolution(req);
    req->constraints = built;
    req->constraintCount = builtCount;

    const LayoutInput in{req->polygonPoints, req->vertexCounts, req->polyCount, req->outPlaced,
                         req->outX, req->outY, req->outRot, req->outFlip, req->surfaceWidth};
    const double low = (c.keepOutCentre - c.keepOutWidth / 2) / 10;
    const double high = (c.keepOutCentre + c.keepOutWidth / 2) / 10;
    for (int32_t i = 0; i < req->polyCount; i++) {
      SCOPED_TRACE(i);
      ASSERT_EQ(req->outPlaced[i], 1);
      const std::vector<double> poly = placedLayoutPolygon(in, i);
      double ymin = 1e300, ymax = -1e300;
      for (size_t k = 0; k + 1 < poly.size(); k += 2) {
        ymin = std::min(ymin, poly[k + 1]);
        ymax = std::max(ymax, poly[k + 1]);
        if (c.remnant) {
          /* Within the sheet: left of its slanted end, from (1400, 0) to (1300, W). */
          const double endX = 1400 - 100 * poly[k + 1] / W;
          EXPECT_LE(poly[k], endX + 1e-3) << "beyond the remnant at " << poly[k] << ", " << poly[k + 1];
        }
      }
      if (c.keepOutWidth > 0) {
        EXPECT_TRUE(ymax <= low + 1e-3 || ymin >= high - 1e-3)
            << "over the band: " << ymin << " to " << ymax;
      }
    }
    const LayoutReport r = checkLayout(in);
    EXPECT_EQ(r.overlaps, 0);
    EXPECT_EQ(r.outside, 0);
    for (const std::string &line : r.findings) ADD_FAILURE() << line;
  }
}

TEST_F(RealEngine, TheShirtNestsOnARemnantSheet) { nestShirtOnPartOfTheFabric(true); }

// The band lies where the fabric's width without it still takes the tallest piece (78 of 90
// cm): a band that leaves no strip wide enough is refused by the checks before queueing.
TEST_F(RealEngine, TheShirtNestsRoundAKeepOutBand) { nestShirtOnPartOfTheFabric(false); }

// On folded fabric the pairs and fold pieces the driver sends are laid within the doubled
// width without overlap, every pair of mirror images as mirror images across the fold.
TEST_F(RealEngine, ShirtOnFoldedFabricNestsLegally) { nestShirt(true); }

// On folded fabric with one sleeve of the turned left/right pair already laid (as the user
// placed it) and kept: every pair the driver sends is a pair of mirror images across the fold,
// the engine lays the whole order legally, the kept sleeve's mate as its mirror image, and the
// mate laid on the marker lies on its polygon.
void RealEngine::nestFoldedAroundAKeptSleeve(bool keepSecond) {
  (*(*gCurMarker)->params)->fabricLayout = kFabricFolded;
  addShirt();
  if (HasFatalFailure()) return;
  MrkDoc **doc = gCurMarker;
  MPieceRec **second = nullptr;
  for (MPieceRec **e = (*doc)->pieces; e && !second; e = (*e)->next) {
    MPieceRec **first = (*e)->partner;
    double c = 1, s = 0;
    if (first && (*first)->next == e && foldMirrorTurn(e, &c, &s)) second = e;
  }
  ASSERT_NE(second, nullptr) << "the shirt has a turned pair";
  MPieceRec **keep = keepSecond ? second : (*second)->partner;
  int32_t orientation = kOrientNormal;
  takePieceFromStock(keep, &orientation);
  PatInstance **laid = newPatInstance(keep, 100, 40, orientation, 1, doc);
  ASSERT_NE(laid, nullptr);
  nestMarkerRec(doc)->nestKeepPlaced = 1;

  req = newNestRequestRecord(doc);
  ASSERT_EQ(buildNestPolygons(req), 1);
  req->surfaceWidth = nestFabricWidth(doc) * 2;
  req->layerType = NESTING_LAYER_F;
  ASSERT_EQ(buildNestConstraints(req), 1);
  NestMarkerRec *m = nestMarkerRec(doc);
  int32_t keptAt = -1;
  for (int32_t i = 0; i < req->polyCount; i++)
    if (m->nestPieceInsts[i] == laid) keptAt = i;
  ASSERT_GE(keptAt, 0) << "the laid piece is kept";
  for (int32_t k = 0; k < req->constraintCount; k++) {
    if (req->constraints[k].type != LEFT_RIGHT) continue;
    const LeftRightData *d = (const LeftRightData *)req->constraints[k].data;
    SCOPED_TRACE(::testing::Message() << "pair " << d->left << ", " << d->right << " (kept " << keptAt << ")");
    EXPECT_TRUE(sentAsMirrorImages(req, d)) << "not sent as mirror images across the fold";
  }
  allocateResults(req);
  runToFirstSolution(req);
  int32_t placedCount = 0;
  for (int32_t i = 0; i < req->polyCount; i++) placedCount += req->outPlaced[i];
  EXPECT_EQ(placedCount, req->polyCount);
  const LayoutInput in{req->polygonPoints, req->vertexCounts, req->polyCount, req->outPlaced,
                       req->outX, req->outY, req->outRot, req->outFlip, req->surfaceWidth};
  const LayoutReport r = checkLayout(in);
  EXPECT_EQ(r.overlaps, 0);
  EXPECT_EQ(r.outside, 0);
  for (const std::string &line : r.findings) ADD_FAILURE() << line;
  /* The kept piece's mate lies as its mirror image across the fold, and laid on the marker it
     lies on its polygon. */
  int32_t mate = -1;
  for (int32_t k = 0; k < req->constraintCount; k++) {
    if (req->constraints[k].type != LEFT_RIGHT) continue;
    const LeftRightData *d = (const LeftRightData *)req->constraints[k].data;
    if (d->left == keptAt) mate = d->right;
    if (d->right == keptAt) mate = d->left;
  }
  ASSERT_GE(mate, 0) << "the kept piece is sent with its mate";
  std::vector<double> below = placedLayoutPolygon(in, keptAt), above = placedLayoutPolygon(in, mate);
  const double fold = req->surfaceWidth / 2;
  for (size_t q = 1; q < above.size(); q += 2) above[q] = 2 * fold - above[q];
  EXPECT_TRUE(sameVertices(below, above)) << "the mate the mirror image of the kept piece";
  applyNestSolution(doc, req->outPlaced, req->outX, req->outY, req->outRot, nullptr, 0);
  expectOnPolygon(m->nestPieceInsts[mate], req, mate);
}

TEST_F(RealEngine, FoldedShirtAroundAKeptSecondSleeveNestsLegally) { nestFoldedAroundAKeptSleeve(true); }
TEST_F(RealEngine, FoldedShirtAroundAKeptFirstSleeveNestsLegally) { nestFoldedAroundAKeptSleeve(false); }

TEST_F(RealEngine, TheSolutionLiesOnTheEnginesPolygonsAndReadsBack) {
  addShirt();
  if (HasFatalFailure()) return;
  MrkDoc **doc = gCurMarker;

  const NestRunSummary s = nestCurrentMarker(3.0, 11);
  ASSERT_EQ(s.result, 0);
  EXPECT_GE(s.solutions, 1);
  EXPECT_EQ(s.findings9, 0);
  NestRequest *req = findNestRequestById(s.runId);
  ASSERT_NE(req, nullptr);
  ASSERT_GE(req->polyCount, 32);
  NestMarkerRec *m = nestMarkerRec(doc);
  int32_t placed = 0;
  for (int32_t i = 0; i < req->polyCount; i++) {
    if (!req->outPlaced[i]) continue;
    placed++;
    expectOnPolygon(m->nestPieceInsts[i], req, i);
  }
  EXPECT_EQ(placed, req->polyCount);
  const LayoutReport r = checkMarkerLayout(doc);
  EXPECT_EQ(r.overlaps, 0);
  EXPECT_EQ(r.outside, 0);
  for (const std::string &line : r.findings) ADD_FAILURE() << line;

  const std::vector<Laid> before = placement(doc);
  ASSERT_EQ((int32_t)before.size(), placed);
  const Bytes bytes = writeMarkerBytes();
  ASSERT_FALSE(bytes.empty());
  while (gNestRequests) disposeNestRequest(gNestRequests->runId);
  forgetNestRecords(doc);
  freshMarker();
  ASSERT_EQ(readMarkerBytes(bytes), 1);
  EXPECT_EQ(placement(gCurMarker), before);
  EXPECT_TRUE(checkMarkerLayout(gCurMarker).legal());
}

// The folded shirt nested on the worker, its run ended by the test clock, each solution laid
// on the marker: the two plies cut each ordered piece once (never a second pair of sleeves,
// never a pair of the order left out) and the layout is legal.
TEST_F(RealEngine, FoldedShirtLaysEachOrderedPieceOnce) {
  (*(*gCurMarker)->params)->fabricLayout = kFabricFolded;
  addShirt();
  if (HasFatalFailure()) return;
  MrkDoc **doc = gCurMarker;
  /* Pieces across the fold folded as the program folds them. */
  struct KeepFoldHook {
    int (*saved)(PatInstance **, int) = gNestFoldPiece;
    ~KeepFoldHook() { gNestFoldPiece = saved; }
  } keepFold;
  gNestFoldPiece = foldNestPiece;
  const int32_t runId = buildNestRequest(1, 0.0, 15, 0, 100, nestMarkerRec(doc)->combiType, 0,
                                         nullptr, 1);
  ASSERT_GE(runId, 0);
  NestRequest *req = findNestRequestById(runId);
  ASSERT_NE(req, nullptr);
  ASSERT_TRUE(addNestSeed(req, 5));
  (*doc)->busy = 1;
  installNestEngine();
  tbAdvanceTestClock(0);
  gNestQueueRunning = 1;
  ThreadID t;
  ASSERT_EQ(NewThread(kCooperativeThread, nestThreadEntry, runId, 0, 4, nullptr, &t), noErr);
  ThreadState st;
  int32_t shown = 0, turned = 0;
  for (int turn = 0; GetThreadState(t, &st) == noErr && turn < 1000; turn++) {
    YieldToThread(t);
    if (shown < 3 && showNewSolutions(nullptr)) {
      SCOPED_TRACE(::testing::Message() << "solution " << ++shown);
      int32_t placed = 0, ordered = 0;
      countPlacedAndRequired(doc, &placed, &ordered);
      EXPECT_EQ(placed, ordered);
      const LayoutReport r = checkMarkerLayout(doc);
      EXPECT_TRUE(r.legal());
      for (const std::string &line : r.findings) ADD_FAILURE() << line;
      /* A sleeve turned for the fold and kept below it lies on its polygon as laid. */
      MrkVersionRec *v = nestBestVersion(doc);
      ASSERT_NE(v, nullptr);
      NestRequest laid = *req;
      laid.outPlaced = v->pieceInts;
      laid.outX = v->pieceX;
      laid.outY = v->pieceY;
      laid.outRot = v->pieceAngle;
      laid.outFlip = nullptr;
      NestMarkerRec *m = nestMarkerRec(doc);
      for (int32_t i = 0; i < req->polyCount; i++) {
        PatInstance **p = m->nestPieceInsts[i];
        if (m->nestPieceKinds[i] != 4 || !v->pieceInts[i] || ((*p)->flags & kInstHidden))
          continue;
        SCOPED_TRACE(i);
        turned++;
        expectOnPolygon(p, &laid, i);
      }
    }
    tbAdvanceTestClock(shown >= 3 ? 600 : 15);
  }
  ASSERT_EQ(GetThreadState(t, &st), threadNotFoundErr);
  EXPECT_GE(shown, 1);
  EXPECT_GE(turned, 1);
  while (gNestRequests) disposeNestRequest(gNestRequests->runId);
  forgetNestRunRec(doc);
  forgetNestRecords(doc);
}

// The shirt in four sizes nested by a job on the worker thread, the run ended by the test
// clock past its one-minute budget: the solutions shown on the way are versions of rising
// yield, and the best one, applied, is legal and reads back equal.
TEST_F(RealEngine, ShirtNestedOnTheWorkerUntilItsBudget) {
  addShirt();
  if (HasFatalFailure()) return;
  MrkDoc **doc = gCurMarker;
  const int32_t runId = buildNestRequest(1, 0.0, 15, 0, 100, nestMarkerRec(doc)->combiType, 0,
                                         nullptr, 1);
  ASSERT_GE(runId, 0);
  (*doc)->busy = 1;
  installNestEngine();
  tbAdvanceTestClock(0);
  gNestQueueRunning = 1;  // the end of an earlier test's run may have left the queue paused
  ThreadID t;
  ASSERT_EQ(NewThread(kCooperativeThread, nestThreadEntry, runId, 0, 4, nullptr, &t), noErr);
  ThreadState st;
  std::vector<double> yields;
  for (int turn = 0; GetThreadState(t, &st) == noErr && turn < 1000; turn++) {
    YieldToThread(t);
    if (showNewSolutions(nullptr))
      yields.push_back(nestVersionEfficiency((*doc)->versions, (*doc)->versionPieceCount));
    tbAdvanceTestClock(15);
  }
  ASSERT_EQ(GetThreadState(t, &st), threadNotFoundErr);
  EXPECT_EQ(nestRunRec(doc)->jobState, kNestJobDone);
  EXPECT_GE((*doc)->versionCount, 1);
  ASSERT_GE(yields.size(), 1u);
  for (size_t k = 1; k < yields.size(); k++) EXPECT_GE(yields[k], yields[k - 1] - 1e-9) << k;
  NestRequest *req = findNestRequestById(runId);
  ASSERT_NE(req, nullptr);
  MrkVersionRec *best = nestBestVersion(doc);
  ASSERT_NE(best, nullptr);
  applyNestSolution(doc, best->pieceInts, best->pieceX, best->pieceY, best->pieceAngle,
                    nullptr, 0);
  const LayoutReport r = checkMarkerLayout(doc);
  EXPECT_TRUE(r.legal());
  for (const std::string &line : r.findings) ADD_FAILURE() << line;
  const std::vector<Laid> before = placement(doc);
  const Bytes bytes = writeMarkerBytes();
  ASSERT_FALSE(bytes.empty());
  while (gNestRequests) disposeNestRequest(gNestRequests->runId);
  forgetNestRunRec(doc);
  forgetNestRecords(doc);
  freshMarker();
  ASSERT_EQ(readMarkerBytes(bytes), 1);
  EXPECT_EQ(placement(gCurMarker), before);
}

// A marker whose longest length cannot hold its pieces (the shirt in four sizes covers about
// 3.5 m of a 150 cm width; the marker may be 1 m long) is refused by the engine at once: the
// job on the worker fails without a solution and keeps the engine's text, which names the
// length; the --nest command prints that text as its refusal and exits 1.
TEST_F(RealEngine, PiecesThatCannotFitTheLongestMarkerAreRefusedNamingTheLength) {
  addShirt();
  if (HasFatalFailure()) return;
  MrkDoc **doc = gCurMarker;
  (*(*doc)->params)->maxLength = 1000.0;  // millimetres
  const NestWorkerSummary s = nestMarkerOnWorker(600.0, 1);
  EXPECT_NE(s.result, 0);
  EXPECT_EQ(s.solutions, 0);
  NestRunRec *run = nestRunRec(doc);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->jobState, kNestJobFailed);
  const std::string text = run->refusal;
  EXPECT_EQ(text.find("The pieces cover "), 0u) << text;
  EXPECT_NE(text.find("; the surface is 100.00 long. Terminating nesting process."),
            std::string::npos)
      << text;

  const Bytes bytes = writeMarkerBytes();
  ASSERT_FALSE(bytes.empty());
  const fs::path file = dir / "SHORT.MRK";
  std::ofstream(file, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
  int status = -1;
  const std::string out = runProgram("--nest '" + file.string() + "' --seconds 600", &status);
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  EXPECT_NE(out.find("{\"refused\": 158, \"text\": \"The pieces cover "), std::string::npos) << out;
  EXPECT_NE(out.find("the surface is 100.00 long"), std::string::npos) << out;
}

// A longest length the shirt's pieces fit by their area (623.47 cm at full density on its
// 90 cm) but that no layout reaches (640 cm would take 97.4 %): the engine runs, lays no
// marker, and the job fails saying so with the length, instead of ending without a word after
// its budget.
TEST_F(RealEngine, PiecesThatNoRunLaysWithinTheLongestMarkerFailNamingTheLength) {
  addShirt();
  if (HasFatalFailure()) return;
  MrkDoc **doc = gCurMarker;
  (*(*doc)->params)->maxLength = 6400.0;  // millimetres
  const Bytes bytes = writeMarkerBytes();
  ASSERT_FALSE(bytes.empty());
  const NestWorkerSummary s = nestMarkerOnWorker(5.0, 1);
  EXPECT_NE(s.result, 0);
  EXPECT_EQ(s.solutions, 0);
  NestRunRec *run = nestRunRec(doc);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->jobState, kNestJobFailed);
  EXPECT_EQ(run->refusalCode, kNestEngineNoRunFitsSurface);
  const std::string text = run->refusal;
  const std::string tail =
      " laid every piece on the surface, 640.00 long on the width 90.00: the pieces need a "
      "longer surface. Terminating nesting process.";
  EXPECT_EQ(text.find("No run of "), 0u) << text;
  EXPECT_NE(text.find(tail), std::string::npos) << text;

  // The command line on the marker as it was before the run says the same with the engine's
  // code, and exits 1.
  const fs::path file = dir / "TIGHT.MRK";
  std::ofstream(file, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
  int status = -1;
  const std::string out = runProgram("--nest '" + file.string() + "' --seconds 4", &status);
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  EXPECT_NE(out.find("{\"refused\": 159, \"text\": \"No run of "), std::string::npos) << out;
  EXPECT_NE(out.find(tail), std::string::npos) << out;
}

// The shirt on folded fabric with one piece of the order left out of nesting (its requested
// count 0, as a piece marked in a marker of an older format comes in), so that the layouts
// lay only part of the order: the command saves the best layout it found but says which
// pieces are left and exits 1, and --check of the saved marker tells the status strip's count
// of the order placed.
TEST_F(RealEngine, ANestThatLeavesPiecesUnplacedSaysSoAndFails) {
  (*(*gCurMarker)->params)->fabricLayout = kFabricFolded;
  addShirt();
  if (HasFatalFailure()) return;
  MPieceRec **out1 = nullptr;
  for (MPieceRec **e = (*gCurMarker)->pieces; e && !out1; e = (*e)->next)
    if (!(*e)->partner && (*e)->total > 0) out1 = e;
  ASSERT_NE(out1, nullptr);
  (*out1)->requested = 0;
  const Bytes bytes = writeMarkerBytes();
  ASSERT_FALSE(bytes.empty());
  const fs::path file = dir / "FOLDED.MRK", out = dir / "OUT.MRK";
  std::ofstream(file, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
  int nestStatus = -1, status = -1;
  const std::string nested = runProgram(
      "--nest '" + file.string() + "' --seconds 2 --seed 5 --out '" + out.string() + "'",
      &nestStatus);
  const std::string checked = runProgram("--check '" + out.string() + "'", &status);
  ASSERT_EQ(WEXITSTATUS(status), 0) << checked;
  const int ordered = std::stoi(field(checked, "ordered"));
  const int placed = std::stoi(field(checked, "ordered_placed"));
  ASSERT_GT(placed, 0) << checked;
  ASSERT_LT(placed, ordered) << "the order is not all placed: " << checked;
  EXPECT_EQ(WEXITSTATUS(nestStatus), 1) << nested;
  EXPECT_EQ(field(nested, "saved"), "true") << "the layout is kept all the same: " << nested;
  const std::string line = "marker --nest: " + std::to_string(ordered - placed) + " of the " +
                           std::to_string(ordered) + " pieces ordered are not placed.";
  EXPECT_NE(nested.find(line), std::string::npos) << nested;
}

// The commands: a new marker of every size, nested for a few seconds of processor time,
// written, and checked again: every piece placed, legal both times.
TEST_F(RealEngine, TheCommandsNestAndCheckAMarker) {
  int status = -1;
  const std::string a = (dir / "A.MRK").string(), b = (dir / "B.MRK").string();
  runProgram("--new-marker '" + (dir / "SHIRT.GAR").string() + "' --out '" + a + "'", &status);
  ASSERT_EQ(status, 0);
  const std::string nested =
      runProgram("--nest '" + a + "' --seconds 3 --seed 5 --out '" + b + "'", &status);
  ASSERT_EQ(status, 0) << nested;
  EXPECT_EQ(field(nested, "legal"), "true") << nested;
  // The job ran through the queue, was finished by the poller and saved the copy.
  EXPECT_EQ(field(nested, "state"), "5") << nested;
  EXPECT_EQ(field(nested, "saved"), "true") << nested;
  EXPECT_EQ(field(nested, "placed"), field(nested, "pieces")) << nested;
  EXPECT_EQ(field(nested, "sizes"), "4");
  EXPECT_GT(std::stod(field(nested, "efficiency")), 50.0) << nested;
  EXPECT_GT(std::stod(field(nested, "length")), 0.0);
  // The run on the worker made saved versions and showed them with yields that never fall.
  EXPECT_GE(std::stoi(field(nested, "versions_made")), 1) << nested;
  const size_t from = nested.find("\"yields\": [");
  ASSERT_NE(from, std::string::npos) << nested;
  std::vector<double> yields;
  for (const char *c = nested.c_str() + from + 11; *c && *c != ']';) {
    char *end = nullptr;
    yields.push_back(strtod(c, &end));
    c = end;
    while (*c == ',' || *c == ' ') c++;
  }
  ASSERT_GE(yields.size(), 1u) << nested;
  for (size_t k = 1; k < yields.size(); k++) EXPECT_GE(yields[k], yields[k - 1]) << nested;
  const std::string checked = runProgram("--check '" + b + "'", &status);
  ASSERT_EQ(status, 0) << checked;
  EXPECT_EQ(field(checked, "placed"), field(nested, "placed")) << checked;
  EXPECT_EQ(field(checked, "legal"), "true") << checked;
  EXPECT_EQ(checked.find("\"versions\": []"), std::string::npos) << "the saved versions were written";
  // Nested again over its own file, the marker keeps the versions it had behind the new run's.
  const std::vector<double> before = numberList(checked, "versions");
  const std::string again = runProgram("--nest '" + b + "' --seconds 1 --seed 6 --out '" + b + "'", &status);
  ASSERT_EQ(status, 0) << again;
  EXPECT_EQ(field(again, "saved"), "true") << again;
  const size_t made = (size_t)std::stoi(field(again, "versions_made"));
  const std::vector<double> after = numberList(runProgram("--check '" + b + "'", &status), "versions");
  ASSERT_GT(after.size(), made) << "the earlier versions were kept";
  ASSERT_LE(after.size() - made, before.size());
  EXPECT_EQ(std::vector<double>(after.begin() + (long)made, after.end()),
            std::vector<double>(before.begin(), before.begin() + (long)(after.size() - made)));
  // The original was copied, not nested.
  const std::string original = runProgram("--check '" + a + "'", &status);
  EXPECT_EQ(field(original, "placed"), "0") << original;

  /* Refusals: usage, and a file that is not there. */
  runProgram("--nest", &status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  runProgram("--nest '" + a + "' --seconds x", &status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string missing = runProgram("--nest '" + (dir / "NONE.MRK").string() + "'", &status);
  EXPECT_EQ(WEXITSTATUS(status), 1) << missing;
}

// A marker whose every piece is placed, nested again: kept as they lay, the pieces would all
// reach the engine fixed, and every run would hand back the layout it started from whatever its
// seed. Each run lays them anew and keeps only a layout at least as good: a shorter one, or
// the marker's own, which then is the result (written to --out; the input stays as it was).
TEST_F(RealEngine, ANestedMarkerNestedAgainIsLaidAnewAndNeverComesBackLonger) {
  int status = -1;
  const std::string a = (dir / "A.MRK").string(), b = (dir / "B.MRK").string();
  runProgram("--new-marker '" + (dir / "SHIRT.GAR").string() + "' --out '" + a + "'", &status);
  ASSERT_EQ(status, 0);
  const std::string first = runProgram("--nest '" + a + "' --seconds 2 --seed 5 --out '" + b + "'", &status);
  ASSERT_EQ(status, 0) << first;
  const double own = std::stod(field(first, "efficiency"));
  const std::string input = runProgram("--check '" + b + "'", &status);
  int startedFrom = 0;
  for (const char *seed : {"6", "7"}) {
    const std::string c = (dir / (std::string("C") + seed + ".MRK")).string();
    const std::string again =
        runProgram("--nest '" + b + "' --seconds 2 --seed " + seed + " --out '" + c + "'", &status);
    ASSERT_EQ(status, 0) << again;
    EXPECT_EQ(field(again, "saved"), "true") << again;
    EXPECT_EQ(field(again, "legal"), "true") << again;
    EXPECT_EQ(field(again, "placed"), field(first, "placed")) << again;
    const double efficiency = std::stod(field(again, "efficiency"));
    EXPECT_GE(efficiency, own - 0.0001) << again;
    const std::vector<double> yields = numberList(again, "yields");
    if (again.find("no layout as good as the marker's own") != std::string::npos) {
      EXPECT_NEAR(efficiency, own, 0.0001) << again;
      EXPECT_TRUE(yields.empty()) << again;
    } else {
      ASSERT_FALSE(yields.empty()) << again;
      for (double y : yields) EXPECT_GE(y, own - 0.0001) << again;
    }
    if (yields.size() == 1 && fabs(yields[0] - own) < 0.00005) startedFrom++;
    EXPECT_EQ(field(runProgram("--check '" + c + "'", &status), "legal"), "true");
  }
  EXPECT_LT(startedFrom, 2) << "both seeds gave back the layout they started from";
  EXPECT_EQ(runProgram("--check '" + b + "'", &status), input) << "the input stays as it was";
}

// --out is written once, through a temporary file of its own, and only with a result: a refused
// input leaves it as it was; a link of the user's own is written through (what it names keeps
// its permissions); files planted under the old temporary names stop nothing; runs started at
// once in one folder each save their own result; and a result that is not saved fails the run.
TEST_F(RealEngine, TheNestCommandWritesItsOutputOnceAndOnlyWithAResult) {
  int status = -1;
  const std::string a = (dir / "A.MRK").string();
  runProgram("--new-marker '" + (dir / "SHIRT.GAR").string() + "' --out '" + a + "'", &status);
  ASSERT_EQ(status, 0);
  auto bytes = [](const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Not a marker: refused, and the output untouched.
  std::ofstream(dir / "NOT.MRK") << "this is not a marker";
  std::ofstream(dir / "KEEP.MRK") << "keep me";
  std::string out = runProgram("--nest '" + (dir / "NOT.MRK").string() + "' --seconds 1 --out '" +
                                   (dir / "KEEP.MRK").string() + "'", &status);
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  EXPECT_EQ(bytes(dir / "KEEP.MRK"), "keep me");

  // Planted names of the old temporary scheme beside the output, and the output a link of
  // the user's own to a private file in another folder.
  const long now = (long)time(nullptr) + 2082844800L;  // seconds since 1904, the files' clock
  for (long n = now - 5; n < now + 120; n++) std::ofstream(dir / (std::to_string(n) + ".tmp")) << "";
  fs::create_directories(dir / "private");
  std::ofstream(dir / "private" / "REAL.MRK") << "old";
  fs::permissions(dir / "private" / "REAL.MRK", fs::perms(0600));
  fs::create_symlink(dir / "private" / "REAL.MRK", dir / "LINK.MRK");
  out = runProgram("--nest '" + a + "' --seconds 1 --seed 3 --out '" + (dir / "LINK.MRK").string() + "'",
                   &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(field(out, "saved"), "true") << out;
  EXPECT_TRUE(fs::is_symlink(dir / "LINK.MRK"));
  EXPECT_EQ(fs::status(dir / "private" / "REAL.MRK").permissions(), fs::perms(0600));
  std::string checked = runProgram("--check '" + (dir / "private" / "REAL.MRK").string() + "'", &status);
  EXPECT_EQ(status, 0) << checked;
  EXPECT_EQ(field(checked, "placed"), field(out, "placed")) << checked;
  EXPECT_EQ(field(runProgram("--check '" + a + "'", &status), "placed"), "0") << "the input stays";

  // Three runs at once in this folder, each to its own output.
  std::vector<FILE *> runs;
  for (int k = 0; k < 3; k++) {
    const std::string command = std::string("VESTAMO_DISPLAY=headless '") + MARKER_PROGRAM_PATH +
                                "' --nest '" + a + "' --seconds 1 --out '" +
                                (dir / ("P" + std::to_string(k) + ".MRK")).string() + "' 2>&1";
    runs.push_back(popen(command.c_str(), "r"));
    ASSERT_NE(runs.back(), nullptr);
  }
  for (int k = 0; k < 3; k++) {
    std::string text;
    char buf[512];
    while (fgets(buf, sizeof buf, runs[k])) text += buf;
    EXPECT_EQ(pclose(runs[k]), 0) << text;
    EXPECT_EQ(field(text, "saved"), "true") << text;
    checked = runProgram("--check '" + (dir / ("P" + std::to_string(k) + ".MRK")).string() + "'", &status);
    EXPECT_EQ(field(checked, "placed"), field(text, "placed")) << checked;
  }

  // A result that cannot be saved (a folder has the name) fails the run.
  fs::create_directories(dir / "FOLDER.MRK");
  out = runProgram("--nest '" + a + "' --seconds 1 --out '" + (dir / "FOLDER.MRK").string() + "'", &status);
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  EXPECT_EQ(field(out, "saved"), "false") << out;
  // So does one whose output is a link another user put there (only the administrator can
  // make one for the test); what it names stays as it was.
  if (geteuid() == 0) {
    std::ofstream(dir / "private" / "KEY") << "key";
    fs::permissions(dir / "private" / "KEY", fs::perms(0600));
    fs::create_symlink(dir / "private" / "KEY", dir / "THEIRS.MRK");
    ASSERT_EQ(lchown((dir / "THEIRS.MRK").c_str(), 4321, 4321), 0);
    out = runProgram("--nest '" + a + "' --seconds 1 --out '" + (dir / "THEIRS.MRK").string() + "'", &status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_EQ(bytes(dir / "private" / "KEY"), "key");
    EXPECT_EQ(fs::status(dir / "private" / "KEY").permissions(), fs::perms(0600));
  }
  // Nothing of the runs is left beside their files but the planted names.
  for (const auto &e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    EXPECT_NE(n[0], '.') << n << " was left";
  }
}

/* Whether the process runs the marker program and has its own handler for sig (its
   caught-signal mask in /proc): a child not yet past exec has this test's handlers. */
bool catchesSignal(pid_t pid, int sig) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec || !fs::equivalent(exe, MARKER_PROGRAM_PATH, ec)) return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
  return false;
}

// A termination request ends a long nesting run as its time running out does: the run stops
// and the command reports and ends on its own, long before its ten minutes.
TEST_F(RealEngine, ATerminationRequestEndsALongNestRun) {
  int status = -1;
  const std::string a = (dir / "A.MRK").string(), b = (dir / "B.MRK").string();
  runProgram("--new-marker '" + (dir / "SHIRT.GAR").string() + "' --out '" + a + "'", &status);
  ASSERT_EQ(status, 0);
  const std::string out = (dir / "out.txt").string();
  pid_t pid = fork();
  if (pid == 0) {
    setenv("VESTAMO_DISPLAY", "headless", 1);
    if (!freopen(out.c_str(), "w", stdout)) _exit(99);
    execl(MARKER_PROGRAM_PATH, MARKER_PROGRAM_PATH, "--nest", a.c_str(), "--seconds", "600", "--out",
          b.c_str(), (char *)nullptr);
    _exit(98);
  }
  ASSERT_GT(pid, 0);
  /* The request is sent once the program has its handler for it. */
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!catchesSignal(pid, SIGTERM) && std::chrono::steady_clock::now() < deadline) sched_yield();
  ASSERT_TRUE(catchesSignal(pid, SIGTERM));
  kill(pid, SIGTERM);
  int rc = 0;
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  pid_t got = 0;
  while ((got = waitpid(pid, &rc, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) sched_yield();
  if (got == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &rc, 0);
  }
  ASSERT_EQ(got, pid) << "the run went on after the request";
  ASSERT_TRUE(WIFEXITED(rc)) << "ended by the signal, not by itself";
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(field(text, "state"), "") << "the run's report\n" << text;
  /* What the run had found by then is what it saved; a run stopped before any finding fails. */
  EXPECT_EQ(WEXITSTATUS(rc) == 0, field(text, "saved") == "true") << text;
}

// A shirt marker 10 cm wide: its pieces cannot lie across the fabric, so the checks before
// nesting refuse it with message 55 before the engine is called.
TEST_F(RealEngine, TheNestCommandRefusesAMarkerNarrowerThanItsPieces) {
  int status = -1;
  const std::string a = (dir / "NARROW.MRK").string();
  runProgram("--new-marker '" + (dir / "SHIRT.GAR").string() + "' --width 10 --out '" + a + "'",
             &status);
  ASSERT_EQ(status, 0);
  const std::string nested = runProgram("--nest '" + a + "' --seconds 1", &status);
  EXPECT_EQ(WEXITSTATUS(status), 1) << nested;
  EXPECT_EQ(field(nested, "refused"), "55") << nested;
  EXPECT_NE(nested.find("NARROW.MRK is wider"), std::string::npos) << nested;
  EXPECT_EQ(field(nested, "solutions"), "") << nested;
}
