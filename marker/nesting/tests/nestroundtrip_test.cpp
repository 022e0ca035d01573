/*
 * nestroundtrip_test.cpp: the shirt fixture (SHIRT.GAR) in four sizes nested by the built
 * libquarlex2.so through the driver's own path (request, engine call on this thread, the
 * solution applied): every piece's outline lies on the engine's placed polygon, the layout
 * check of the marker's outlines finds nothing, and the marker written reads back with the
 * same placement. The program's --new-marker, --nest and --check commands agree on it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "onpolygon.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/tests/mrkfixture.h"
#include "marker/files/tests/shirtfixture.h"
#include "marker/model/placedlists.h"
#include "marker/model/refresh.h"
#include "marker/nesting/nestcommand.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestrequest.h"
#include "platform/toolbox/files.h"

namespace fs = std::filesystem;

namespace {

struct Laid {
  int32_t orientation;
  double x, y;
  int32_t left, top;
  bool operator==(const Laid &) const = default;
};

/* The visible pieces in left-edge order as they lie. */
std::vector<Laid> placement(MrkDoc **doc) {
  std::vector<Laid> out;
  MrkCursor c = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p;
       p = getNextVisPatInstance(&c))
    out.push_back(Laid{(*p)->orientation, (*p)->position.x, (*p)->position.y, (*p)->left,
                       (*p)->top});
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

}  // namespace

class NestRoundTrip : public MrkFileTest {
 protected:
  void SetUp() override {
    MrkFileTest::SetUp();
    dir = fs::temp_directory_path() / ("vestamo-nestrt-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char *f : {"SHIRT.GAR", "SHIRT.PAT"}) fs::copy_file(shirtFixtureDir() / f, dir / f);
  }
  void TearDown() override {
    while (gNestRequests) disposeNestRequest(gNestRequests->runId);
    forgetNestRecords(gCurMarker);
    fs::remove_all(dir);
    MrkFileTest::TearDown();
  }
  fs::path dir;
};

TEST_F(NestRoundTrip, TheSolutionLiesOnTheEnginesPolygonsAndReadsBack) {
  int16_t vol = 0;
  int32_t dirID = 0;
  ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
  Str255 name;
  CopyCStringToPascal("SHIRT.GAR", name);
  MGarmentRec **g = addGarmentFile(name, vol, dirID, 0);
  ASSERT_NE(g, nullptr);
  for (int s = 0; s < 4; s++) (*g)->sizeQty[s] = 1;
  ASSERT_EQ(refreshMarkerPieces(), 1);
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

// The commands: a new marker of every size, nested for a few seconds of processor time,
// written, and checked again: every piece placed, legal both times.
TEST_F(NestRoundTrip, TheCommandsNestAndCheckAMarker) {
  int status = -1;
  const std::string a = (dir / "A.MRK").string(), b = (dir / "B.MRK").string();
  runProgram("--new-marker '" + (dir / "SHIRT.GAR").string() + "' --out '" + a + "'", &status);
  ASSERT_EQ(status, 0);
  const std::string nested =
      runProgram("--nest '" + a + "' --seconds 3 --seed 5 --out '" + b + "'", &status);
  ASSERT_EQ(status, 0) << nested;
  EXPECT_EQ(field(nested, "legal"), "true") << nested;
  EXPECT_EQ(field(nested, "placed"), field(nested, "pieces")) << nested;
  EXPECT_EQ(field(nested, "sizes"), "4");
  EXPECT_GT(std::stod(field(nested, "efficiency")), 50.0) << nested;
  EXPECT_GT(std::stod(field(nested, "length")), 0.0);
  const std::string checked = runProgram("--check '" + b + "'", &status);
  ASSERT_EQ(status, 0) << checked;
  EXPECT_EQ(field(checked, "placed"), field(nested, "placed")) << checked;
  EXPECT_EQ(field(checked, "legal"), "true") << checked;

  /* Refusals: usage, and a file that is not there. */
  runProgram("--nest", &status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  runProgram("--nest '" + a + "' --seconds x", &status);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string missing = runProgram("--nest '" + (dir / "NONE.MRK").string() + "'", &status);
  EXPECT_EQ(WEXITSTATUS(status), 1) << missing;
}
