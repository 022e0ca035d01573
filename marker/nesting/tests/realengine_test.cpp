/*
 * realengine_test.cpp: a marker of the shirt fixture (SHIRT.GAR) in four sizes with two pieces
 * kept in place, its request built by the driver and run through textile_nesting_api of the
 * built libquarlex2.so in run mode 1 until the first solution: no finding of level 9, every
 * kept piece back exactly where it was, and the independent layout check finds no overlap and
 * every piece within the width. The same marker on folded fabric nests legally with its fold
 * pairs and fold pieces.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "marker/files/tests/mrkfixture.h"
#include "marker/files/tests/shirtfixture.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/refresh.h"
#include "marker/nesting/layoutcheck/layoutcheck.h"
#include "marker/nesting/nestconstraints.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestpolygons.h"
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
int32_t recordError(NestErrorDetails *d) {
  gLevels.push_back(d->level);
  return 0;
}

}  // namespace

class RealEngine : public MrkFileTest {
 protected:
  void SetUp() override {
    MrkFileTest::SetUp();
    dir = fs::temp_directory_path() / ("vestamo-nest-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char *f : {"SHIRT.GAR", "SHIRT.PAT"})
      fs::copy_file(shirtFixtureDir() / f, dir / f);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
  }
  void TearDown() override {
    freeNestRequestRecord(req);
    forgetNestRecords(gCurMarker);
    fs::remove_all(dir);
    MrkFileTest::TearDown();
  }
  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  NestRequest *req = nullptr;
  void nestShirt(bool folded);
};

/* The shirt in four sizes nested until the first solution, on open fabric with two pieces kept
   in place (each comes back where it was), on folded fabric with none; the layout legal. */
void RealEngine::nestShirt(bool folded) {
  if (folded) (*(*gCurMarker)->params)->fabricLayout = kFabricFolded;
  Str255 name;
  CopyCStringToPascal("SHIRT.GAR", name);
  MGarmentRec **g = addGarmentFile(name, vol, dirID, 0);
  ASSERT_NE(g, nullptr);
  for (int s = 0; s < 4; s++) (*g)->sizeQty[s] = 1;
  ASSERT_EQ(refreshMarkerPieces(), 1);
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
  nestMarkerRec(doc)->keepPlaced = 1;

  req = newNestRequestRecord(doc);
  ASSERT_EQ(buildNestPolygons(req), 1);
  req->surfaceWidth = nestFabricWidth(doc) * (folded ? 2 : 1);
  req->layerType = folded ? NESTING_LAYER_F : NESTING_LAYER_OPEN;
  ASSERT_EQ(buildNestConstraints(req), 1);
  ASSERT_GE(req->polyCount, 32);
  req->outPlaced = (int32_t *)NewPtrClear((Size)req->polyCount * 4);
  req->outFlip = (int32_t *)NewPtrClear((Size)req->polyCount * 4);
  req->outX = (double *)NewPtrClear((Size)req->polyCount * 8);
  req->outY = (double *)NewPtrClear((Size)req->polyCount * 8);
  req->outRot = (double *)NewPtrClear((Size)req->polyCount * 8);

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

  gSolutions = 0;
  gLevels.clear();
  gStart = std::chrono::steady_clock::now();
  textile_nesting_api_set_mode(1);
  textile_nesting_enable_vertex_number_adaption(1);
  const int32_t result = textile_nesting_api(
      req->polygonPoints, req->vertexCounts, req->rotAngles, req->flips, req->rotTolerances,
      req->placeGroups, req->polyCount, req->surfaceWidth, NESTING_NO_PATTERN, 0, 0, 0, 0,
      req->layerType, 0, nullptr, nullptr, 0, 20, 1, NESTING_MARKER_COMBI_MIX, 100000.0, 0.0,
      stopAfterFirstSolution, countSolution, recordError, req->constraints, req->constraintCount,
      req->outPlaced, req->outX, req->outY, req->outRot, req->outFlip, &req->outLength1,
      &req->outLength2, &req->outYield, NESTING_DUMP_NONE);
  EXPECT_EQ(result, 0);
  EXPECT_GE(gSolutions, 1);
  for (int32_t level : gLevels) EXPECT_LT(level, 9);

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
}

TEST_F(RealEngine, ShirtInFourSizesNestsLegallyAroundKeptPieces) { nestShirt(false); }

// On folded fabric the pairs and fold pieces the driver sends are laid within the doubled
// width without overlap.
TEST_F(RealEngine, ShirtOnFoldedFabricNestsLegally) { nestShirt(true); }
