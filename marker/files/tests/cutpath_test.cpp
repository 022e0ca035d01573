/*
 * cutpath_test.cpp: the knife path of placed pieces, replayed from the cut file into knife
 * strokes: a table of pieces (plain, started mid-edge, segments not cut, stretched and kept
 * slits, V and box notches, a notch at point 0, a meeting point, folded pieces with and
 * without leads and both run orders, fold-cut halves, marked points and an internal line),
 * golden files of the plain rectangle and the folded cases, the cut polygon's notch records
 * beside a shaped notch, and a piece that cannot be split for fold cutting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cutreplay.h"
#include "marker/files/cutcmds.h"
#include "marker/files/cutpath.h"
#include "marker/files/cutpathInt.h"
#include "marker/files/cutprefs.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/model/mgarment.h"
#include "marker/model/notchkind.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "patmodel/notches.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"

using namespace cuttest;

namespace {

constexpr double kTol = 0.03;   /* file rounding at 20 file units per marker unit: 0.025 */

/* ---- A placed piece around a polygon ---- */

struct PlacedPiece {
  MGarmentRec **garment = nullptr;
  MPieceRec **entry = nullptr;
  PieceOutlineRec **rec = nullptr;
  PatInstance **inst = nullptr;
  PatRec **pat = nullptr;

  PlacedPiece(PiecePolyRec *main, DPoint pos, int32_t code, const char *name = "FRONT") {
    garment = newMGarment();
    entry = newMPiece();
    (*entry)->garment = garment;
    (*entry)->pieceIndex = 0;
    pat = (PatRec **)NewHandleClear((Size)sizeof(PatRec));
    (*pat)->name = (char *)NewPtrClear((Size)strlen(name) + 1);
    strcpy((*pat)->name, name);
    (*garment)->piecePats[0] = pat;
    rec = newEmptyPieceOutline();
    (*rec)->main = main;
    polyBounds(main, &(*rec)->box[0], &(*rec)->box[1], &(*rec)->box[2], &(*rec)->box[3]);
    inst = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
    (*inst)->outline = rec;
    (*inst)->entry = entry;
    (*inst)->position = pos;
    (*inst)->orientation = code;
  }
  ~PlacedPiece() {
    freeOutlineData(rec);
    DisposeHandle((Handle)rec);
    DisposeHandle((Handle)inst);
    DisposeHandle((Handle)entry);
    DisposePtr((*pat)->name);
    DisposeHandle((Handle)pat);
    disposeMGarment(garment);
  }
  /* The cut polygon as the writer builds it before a run. */
  void prepare() {
    const int32_t code = (*inst)->orientation;
    gCutWriter.foldedMode = code >= 5 && code <= 8;
    (*rec)->cutPoly = buildNotchedCutPoly((*rec)->main);
    gCutWriter.foldedMode = 0;
  }
};

/* ---- Settings ---- */

struct Settings {
  uint8_t notchesFirst = 0, replunge = 0, fromFirst = 0, stretch = 0;
  uint8_t runsFromEnds = 1, leads = 0;
  uint8_t defaultV = 0, allV = 0;
};

void applySettings(const Settings &s) {
  resetCutPrefs();
  gCutNotchesFirst = s.notchesFirst;
  gCutReplunge = s.replunge || s.notchesFirst;
  gCutFromFirstVertex = s.fromFirst;
  gStretchShortSlits = s.stretch;
  gFoldRunsFromEnds = s.runsFromEnds;
  gFoldLeads = s.leads;
  gCutDefaultNotchesAsV = s.defaultV;
  gCutAllNotchesAsV = s.allV;
}

class CutPathTest : public ::testing::Test {
 protected:
  void SetUp() override { applySettings(Settings{}); }
  void TearDown() override {
    resetCutPrefs();
    gCutDefaultNotchesAsV = gCutAllNotchesAsV = 0;
    gCutWriter = CutWriterState{};
  }
};

/* ---- Fixtures ---- */

const DPoint kOrigin{0, 0};

/* A 50 x 20 rectangle with extra points on its lower edge at the given x. */
std::vector<DPoint> rectWithPoints(std::vector<double> xs, DPoint start = {0, 0}) {
  std::vector<DPoint> pts{start};
  for (double x : xs) pts.push_back({x, 0});
  pts.push_back({50, 0});
  pts.push_back({50, 20});
  pts.push_back({0, 20});
  if (start.x != 0 || start.y != 0) pts.push_back({0, 0});
  pts.push_back(start);
  return pts;
}

std::string cutPiece(PlacedPiece &piece, DPoint pos, Replay *out) {
  CutCapture cap;
  int32_t number = 1;
  const int ok = cutPlacedPiece(piece.inst, &number);
  const std::string text = cap.text();
  *out = replayCut(text, cap.scale(), gCutWriter.widthUnits, pos);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(number, 2);
  return text;
}

struct PieceCase {
  const char *name;
  std::vector<DPoint> pts;
  std::vector<uint8_t> flags;
  std::vector<NotchSpec> notches;
  Settings settings;
  std::function<void(Expectation &, const std::vector<DPoint> &)> expect;
};

TEST_F(CutPathTest, EveryOutlineSegmentIsCutOnceWithItsNotches) {
  const double d = 0.5 / 2 * 5;   /* half of a 0.5 cm notch */
  Settings stretch;
  stretch.stretch = 1;
  Settings first;
  first.fromFirst = 1;
  Settings notchesFirst;
  notchesFirst.notchesFirst = 1;
  const std::vector<PieceCase> cases = {
      {"plain rectangle", rectWithPoints({}), {}, {}, {}, nullptr},
      {"point 0 in the middle of an edge", rectWithPoints({}, {25, 0}), {}, {}, {}, nullptr},
      {"from the first point", rectWithPoints({}, {25, 0}), {}, {}, first, nullptr},
      {"segments not cut", rectWithPoints({20}), {0, kCutFlagNoCut, 0, kCutFlagNoCut}, {}, {},
       nullptr},
      {"slits of 0.6 cm stretched to 1.0, 1.2 cm kept",
       rectWithPoints({10, 30}),
       {},
       {{1, {10, 3}, kNotchSlit, 0.5}, {2, {30, 6}, kNotchSlit, 0.5}},
       stretch,
       [](Expectation &e, const std::vector<DPoint> &) {
         e.slits.push_back({{10, 0}, {10, 5}});
         e.slits.push_back({{30, 0}, {30, 6}});
       }},
      {"slits cut before the outline",
       rectWithPoints({10, 30}),
       {},
       {{1, {10, 3}, kNotchSlit, 0.5}, {2, {30, 6}, kNotchSlit, 0.5}},
       notchesFirst,
       [](Expectation &e, const std::vector<DPoint> &) {
         e.slits.push_back({{10, 0}, {10, 3}});
         e.slits.push_back({{30, 0}, {30, 6}});
       }},
      {"V notch of 0.5 cm",
       rectWithPoints({20}),
       {},
       {{1, {20, 4}, kNotchV, 0.5}},
       {},
       [d](Expectation &e, const std::vector<DPoint> &p) {
         expectShape(e, p, 1, {20, 4}, kNotchV, d);
       }},
      {"box notch of 0.5 cm",
       rectWithPoints({20}),
       {},
       {{1, {20, 4}, kNotchBox, 0.5}},
       {},
       [d](Expectation &e, const std::vector<DPoint> &p) {
         expectShape(e, p, 1, {20, 4}, kNotchBox, d);
       }},
      {"V notch at point 0",
       rectWithPoints({}, {25, 0}),
       {},
       {{0, {25, 4}, kNotchV, 0.5}},
       {},
       [d](Expectation &e, const std::vector<DPoint> &p) {
         expectShape(e, p, 0, {25, 4}, kNotchV, d);
       }},
      {"slit at point 0",
       rectWithPoints({}, {25, 0}),
       {},
       {{0, {25, 4}, kNotchSlit, 0.5}},
       {},
       [](Expectation &e, const std::vector<DPoint> &) { e.slits.push_back({{25, 0}, {25, 4}}); }},
      {"meeting point with a notch",
       rectWithPoints({20}),
       {0, 0, kCutFlagMeeting},
       {{2, {48, 2}, kNotchSlit, 0.5}, {3, {48, 18}, kNotchSlit, 0.5}},
       {},
       [](Expectation &e, const std::vector<DPoint> &) {
         e.slits.push_back({{50, 0}, {48, 2}});
         e.slits.push_back({{50, 20}, {48, 18}});
       }},
  };
  for (const PieceCase &c : cases) {
    SCOPED_TRACE(c.name);
    applySettings(c.settings);
    PlacedPiece piece(makeCutTestPoly(c.pts, c.flags, c.notches), {100, 50}, kOrientNormal);
    piece.prepare();
    Replay r;
    cutPiece(piece, {100, 50}, &r);
    Expectation e;
    if (c.expect) c.expect(e, c.pts);
    EXPECT_EQ(checkCut(r, c.pts, c.flags, e, kTol), "");
  }
}

TEST_F(CutPathTest, TheCutStartsAtTheFirstCornerAndComesBackToIt) {
  PlacedPiece piece(makeCutTestPoly(rectWithPoints({}, {25, 0}), {}, {}), kOrigin, 0);
  Replay r;
  cutPiece(piece, kOrigin, &r);
  ASSERT_FALSE(r.cuts.empty());
  EXPECT_TRUE(nearPt(r.cuts.front().a, {50, 0}, kTol));
  EXPECT_TRUE(nearPt(r.cuts.back().b, {50, 0}, kTol));
  /* Vertices 0 to the corner come last. */
  EXPECT_TRUE(nearPt(r.cuts.back().a, {25, 0}, kTol));
}

TEST_F(CutPathTest, TheKnifeIsUpOverSegmentsThatAreNotCut) {
  PlacedPiece piece(makeCutTestPoly(rectWithPoints({20}), {0, kCutFlagNoCut}, {}), kOrigin, 0);
  Replay r;
  const std::string text = cutPiece(piece, kOrigin, &r);
  /* Point 1 (20, 0) -> point 2 (50, 0) is passed with the knife up, then lowered at 2. */
  EXPECT_NE(text.find("X400Y9000*M15*X1000Y9000*M14*X1000Y8600*"), std::string::npos) << text;
}

/* A folded half lying with its fold, point 0 -> point 1, on the far fabric edge (y = 450 at
   the position (10, 420)); its split point is point 2, the corner away from the fold. */
const std::vector<DPoint> kFolded = {{0, 30}, {40, 30}, {40, 0}, {0, 0}, {0, 30}};
const DPoint kFoldedAt{10, 420};

/* The leads of a folded piece: 5 cm on the extension of the run's first or last segment. */
Stroke leadIn(DPoint a, DPoint b) {
  const double e = 25.0, len = dist(a, b);
  return {{a.x - (b.x - a.x) / len * e, a.y - (b.y - a.y) / len * e}, a};
}
Stroke leadOut(DPoint a, DPoint b) {
  const double e = 25.0, len = dist(a, b);
  return {b, {b.x + (b.x - a.x) / len * e, b.y + (b.y - a.y) / len * e}};
}

TEST_F(CutPathTest, FoldedPiecesNeverCutTheirFold) {
  struct FoldCase {
    const char *name;
    uint8_t leads, runsFromEnds;
    std::vector<Stroke> leadStrokes;
  };
  const std::vector<DPoint> &p = kFolded;
  const std::vector<FoldCase> cases = {
      {"runs from the ends", 0, 1, {}},
      {"runs from the ends with leads", 1, 1, {leadIn(p[1], p[2]), leadIn(p[4], p[3])}},
      {"runs from the split point", 0, 0, {}},
      {"runs from the split point with leads", 1, 0, {leadOut(p[2], p[1]), leadOut(p[3], p[4])}},
  };
  for (const FoldCase &c : cases) {
    SCOPED_TRACE(c.name);
    Settings s;
    s.leads = c.leads;
    s.runsFromEnds = c.runsFromEnds;
    applySettings(s);
    /* Notches at the split point and at both ends of the fold: the fold's are not cut. */
    const std::vector<NotchSpec> notches = {{0, {2, 28}, kNotchSlit, 0.5},
                                            {1, {38, 28}, kNotchSlit, 0.5},
                                            {2, {38, 2}, kNotchSlit, 0.5}};
    PlacedPiece piece(makeCutTestPoly(p, {}, notches), kFoldedAt, kOrientFoldSecond);
    piece.prepare();
    Replay r;
    cutPiece(piece, kFoldedAt, &r);
    Expectation e;
    e.uncut = {0};
    e.extras = c.leadStrokes;
    e.slits.push_back({{40, 0}, {38, 2}});
    EXPECT_EQ(checkCut(r, p, {}, e, kTol), "");
  }
}

TEST_F(CutPathTest, AFoldCutPieceIsCutAsItsTwoHalves) {
  /* A 40 x 30 piece folded along y = 15: both halves together cut the whole outline once,
     the fold line between them not at all, and the notch on the fold line once. */
  const std::vector<DPoint> pts = {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
  PlacedPiece piece(makeCutTestPoly(pts, {}, {{2, {38, 28}, kNotchSlit, 0.5}}), {100, 100}, 0);
  (*piece.garment)->pieceByte1[0] = 0x01;
  piece.prepare();
  Replay r;
  cutPiece(piece, {100, 100}, &r);
  Expectation e;
  e.slits.push_back({{40, 30}, {38, 28}});
  EXPECT_EQ(checkCut(r, pts, {}, e, kTol), "");
}

TEST_F(CutPathTest, MarkedPointsInsideAndOnTheBoxAreWritten) {
  PlacedPiece piece(makeCutTestPoly({{0, 0}, {50, 0}, {50, 20}, {0, 20}, {0, 0}}, {}, {}),
                    {100, 50}, 0);
  const InnerPointRec pts[] = {
      {1, {10, 10}, {0, 0}},   /* inside: M43 */
      {2, {50, 5}, {0, 0}},    /* on the box edge: M44 */
      {1, {60, 5}, {0, 0}},    /* outside: left out */
      {3, {20, 10}, {0, 0}},   /* kind 3 writes nothing */
  };
  (*piece.rec)->innerPoints = NewHandle((Size)sizeof pts);
  memcpy(*(*piece.rec)->innerPoints, pts, sizeof pts);
  (*piece.rec)->innerCount = 4;
  Replay r;
  cutPiece(piece, {100, 50}, &r);
  ASSERT_EQ(r.marks.size(), 2u);
  EXPECT_TRUE(nearPt(r.marks[0].first, {10, 10}, kTol));
  EXPECT_EQ(r.marks[0].second, 1);
  EXPECT_TRUE(nearPt(r.marks[1].first, {50, 5}, kTol));
  EXPECT_EQ(r.marks[1].second, 2);

  /* The skip setting and marker-made pieces write none. */
  gCutSkipMarkedPoints = 1;
  cutPiece(piece, {100, 50}, &r);
  EXPECT_TRUE(r.marks.empty());
  gCutSkipMarkedPoints = 0;
  (*piece.garment)->flags |= kGarmentMarkerMade;
  cutPiece(piece, {100, 50}, &r);
  EXPECT_TRUE(r.marks.empty());
}

TEST_F(CutPathTest, AnInternalCutLineIsCutOnceBeforeTheOutline) {
  const std::vector<DPoint> outline = {{0, 0}, {50, 0}, {50, 20}, {0, 20}, {0, 0}};
  const std::vector<DPoint> inner = {{10, 5}, {20, 5}, {20, 15}, {10, 15}, {10, 5}};
  const std::vector<DPoint> plain = {{30, 5}, {40, 5}, {40, 15}, {30, 5}};
  PlacedPiece piece(makeCutTestPoly(outline, {}, {}), kOrigin, 0);
  AttachLinkRec *cut = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  cut->object = makeCutTestPoly(inner, {}, {});
  cut->linkFlags = kInnerLinkCutOut;
  AttachLinkRec *drawn = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  drawn->object = makeCutTestPoly(plain, {}, {});
  cut->next = drawn;
  (*piece.rec)->innerLinks = cut;
  Replay r;
  cutPiece(piece, kOrigin, &r);
  /* The inner line's four sides, then the outline's. */
  std::vector<Stroke> innerCuts(r.cuts.begin(), r.cuts.begin() + 4);
  std::vector<Stroke> outerCuts(r.cuts.begin() + 4, r.cuts.end());
  Replay ri, ro;
  ri.cuts = innerCuts;
  ro.cuts = outerCuts;
  EXPECT_EQ(checkCut(ri, inner, {}, {}, kTol), "");
  EXPECT_EQ(checkCut(ro, outline, {}, {}, kTol), "");
}

TEST_F(CutPathTest, AnOpenLineIsCutFromItsFirstPointAndKeepsItsEnds) {
  /* An open internal line with corners: cut once from its first point to its last, never
     back from the last to the first; V notches at its ends stay slits, the middle one a V. */
  const std::vector<DPoint> line = {{0, 0}, {20, 0}, {20, 20}, {30, 20}, {40, 20}};
  PiecePolyRec *poly = makeCutTestPoly(line, {},
                                       {{0, {0, 3}, kNotchV, 0.5},
                                        {3, {30, 17}, kNotchV, 0.5},
                                        {4, {40, 17}, kNotchV, 0.5}});
  ASSERT_EQ(poly->notchCount, 3);   /* an open line has no second record for its first point */
  PiecePolyRec *cut = buildNotchedCutPoly(poly);
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(nearPt(polyPoints(cut)[0], {0, 0}, 1e-9));
  EXPECT_TRUE(nearPt(polyPoints(cut)[cut->count], {40, 20}, 1e-9));
  EXPECT_EQ(cut->notchCount, 2);
  CutRing ring;
  ASSERT_TRUE(cutRingOf(cut, &ring));
  CutCapture cap;
  ASSERT_EQ(cutClosedOutline(&ring, -1, kOrigin, 1, ring.n), 1);
  const Replay r = replayCut(cap.text(), cap.scale(), gCutWriter.widthUnits, kOrigin);
  ASSERT_FALSE(r.cuts.empty());
  EXPECT_TRUE(nearPt(r.cuts.front().a, {0, 0}, kTol));
  Expectation e;
  expectShape(e, line, 3, {30, 17}, kNotchV, 1.25);
  e.slits.push_back({{0, 0}, {0, 3}});
  e.slits.push_back({{40, 20}, {40, 17}});
  EXPECT_EQ(checkCut(r, line, {}, e, kTol), "");
  freePiecePoly(cut);
  freePiecePoly(poly);
}

TEST_F(CutPathTest, GoldenFiles) {
  struct Golden {
    const char *file;
    std::vector<DPoint> pts;
    std::vector<NotchSpec> notches;
    int32_t code;
    DPoint at;
    Settings settings;
  };
  Settings leads;
  leads.leads = 1;
  Settings outwards;
  outwards.runsFromEnds = 0;
  const std::vector<Golden> goldens = {
      {"rectangle.cut", {{0, 0}, {50, 0}, {50, 20}, {0, 20}, {0, 0}}, {}, 0, {10, 0}, {}},
      {"folded-leads.cut", kFolded, {}, kOrientFoldSecond, kFoldedAt, leads},
      {"folded-split-notch.cut", kFolded, {{2, {38, 2}, kNotchSlit, 0.5}}, kOrientFoldSecond,
       kFoldedAt, outwards},
  };
  for (const Golden &g : goldens) {
    SCOPED_TRACE(g.file);
    applySettings(g.settings);
    PlacedPiece piece(makeCutTestPoly(g.pts, {}, g.notches), g.at, g.code);
    piece.prepare();
    CutCapture cap;
    int32_t number = 1;
    ASSERT_EQ(cutPlacedPiece(piece.inst, &number), 1);
    const std::string text = cap.text();
    const std::string path =
        std::string(VESTAMO_SOURCE_DIR) + "/marker/files/tests/fixtures/cutpath/" + g.file;
    if (getenv("VESTAMO_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << text;
    std::ifstream in(path, std::ios::binary);
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(text, want.str());
  }
}

TEST_F(CutPathTest, NotchesBesideAShapedNotchLoseTheirRecordsWithTheirPoints) {
  /* A V notch of 0.5 cm at x = 20 with three slit notches within 1.25 units of it (19.2 and
     19.6 before, 20.6 after) and two neighbours beyond (15 and 30). The three go with their
     points; the neighbours keep their records, so their slits stay on their own points. */
  const std::vector<DPoint> pts = rectWithPoints({15, 19.2, 19.6, 20, 20.6, 30});
  PlacedPiece piece(makeCutTestPoly(pts, {},
                                    {{1, {15, 3}, kNotchSlit, 0.5},
                                     {2, {19.2, 2}, kNotchSlit, 0.5},
                                     {3, {19.6, 2}, kNotchSlit, 0.5},
                                     {4, {20, 4}, kNotchV, 0.5},
                                     {5, {20.6, 2}, kNotchSlit, 0.5},
                                     {6, {30, 3}, kNotchSlit, 0.5}}),
                    kOrigin, 0);
  piece.prepare();
  const PiecePolyRec *cp = (*piece.rec)->cutPoly;
  ASSERT_NE(cp, nullptr);
  ASSERT_EQ(cp->notchCount, 2);
  std::vector<DPoint> at;
  for (int32_t i = 0; i <= cp->count; i++)
    if (polyMarks(cp)[i] & kCutFlagNotch) at.push_back(polyPoints(cp)[i]);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_TRUE(nearPt(at[0], {15, 0}, 1e-9) && nearPt(polyNotchTips(cp)[0], {15, 3}, 1e-9));
  EXPECT_TRUE(nearPt(at[1], {30, 0}, 1e-9) && nearPt(polyNotchTips(cp)[1], {30, 3}, 1e-9));
  Replay r;
  cutPiece(piece, kOrigin, &r);
  Expectation e;
  expectShape(e, pts, 4, {20, 4}, kNotchV, 1.25);
  e.slits.push_back({{15, 0}, {15, 3}});
  e.slits.push_back({{30, 0}, {30, 3}});
  EXPECT_EQ(checkCut(r, pts, {}, e, kTol), "");
}

TEST_F(CutPathTest, APieceThatCannotBeSplitForFoldCuttingStopsTheFileAndIsNamed) {
  /* An outline without area has no two halves. */
  PlacedPiece piece(makeCutTestPoly({{0, 0}, {10, 10}, {0, 0}}, {}, {}), kOrigin, 0, "COLLAR");
  (*piece.garment)->pieceByte1[0] = 0x01;
  alertLogClear();
  CutCapture cap;
  int32_t number = 1;
  EXPECT_EQ(cutPlacedPiece(piece.inst, &number), 0);
  EXPECT_TRUE(errorShownWith(kCutErrCannotUnfold, "COLLAR"));
}

}  // namespace
