// Gerber piece objects translated into patterns of a fresh document: outline, notches, grading
// with its size walk, internals, the mirror line, seams and corners, reference points, and a
// whole data file imported, saved and read back.
#include <cmath>
#include <cstring>
#include <set>

#include "design/exchange/gerberalerts.h"
#include "design/exchange/gerberfile.h"
#include "design/exchange/gerberpiece.h"
#include "dxftranslatetest.h"
#include "gerbertest.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "output/draw/edgedraw.h"
#include "patmodel/current.h"
#include "patmodel/grule.h"
#include "patmodel/mirrorline.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/regions.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/shapeprefs.h"
#include "storage/files/tests/memfile.h"
#include "storage/patfile/patdocfile.h"

using gerberfix::Bytes;
using gerberfix::Internal;
using gerberfix::Piece;
using gerberfix::Rule;
using gerberfix::Seam;
using GPoint = gerberfix::Point;

namespace {

// Gives the free functions and tests below the base class's walk around a ring of vertices, which
// returns them as a vector.
const auto ring = DxfTranslateTest::ring;

class GerberPieceTest : public DxfTranslateTest {
 protected:
  void SetUp() override {
    DxfTranslateTest::SetUp();
    // Kept because a test may change the settings, and they are global.
    saved = gGerberSettings;
    clearGerberWarnings();
  }
  void TearDown() override {
    gGerberSettings = saved;
    folder.remove();
    DxfTranslateTest::TearDown();
  }
  static std::string lastAlert() { return gerberLastAlert(); }
  /* Imports the piece; the pattern it made (the first that is not a linked line). */
  PatRec **import(const Piece &p, int expect = 1) {
    // The times 100 and 200 are the created and modified times of the object. The search below
    // starts at the first pattern of the document, so a test that imports twice replaces the
    // document in between. Linked copies are passed over because the lines inside a piece become
    // patterns of their own.
    Bytes b = gerberfix::piece(p);
    EXPECT_EQ(importGerberPiece(0, p.name.c_str(), 100, 200, b.data(), (long)b.size()), expect);
    for (PatRec **q = (*gCurPatDoc)->firstPat; q; q = (*q)->next)
      if (!((*q)->attrs & kAttrLinkedCopy)) return q;
    return nullptr;
  }
  // Finds a corner by the point number from the file, which the import keeps in auxShort. Tests
  // use this instead of a position in the ring, so they don't depend on where the ring starts. The
  // result is null when no vertex has the number.
  static VertexRec *byNumber(PatRec **pat, int n) {
    for (VertexRec *v : ring((*pat)->outline))
      if (v->auxShort == n) return v;
    return nullptr;
  }
  // Follows the piece's links to the patterns made from its internal lines.
  static std::vector<PatRec **> lines(PatRec **pat) {
    std::vector<PatRec **> v;
    for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) v.push_back((PatRec **)l->object);
    return v;
  }
  GerberPieceSettings saved;
  GerberFolder folder;
};

TEST_F(GerberPieceTest, OutlinePointsBecomeModelUnitsWithNameStampsAndNumbers) {
  Piece p = gerberfix::squarePiece("FRONT", 39370);  // 10 cm: 50 model units
  p.points[1].notch = 1;
  // A value of 8 or more makes the fixture write the notch offset, so this corner tests the longer
  // form of a point beside the plain notch on corner 2.
  p.points[2].notch = 9;
  p.points[2].notchDx = 3937;
  PatRec **pat = import(p);
  ASSERT_NE(pat, nullptr);
  EXPECT_STREQ((*pat)->name, "FRONT");
  EXPECT_EQ((*pat)->createTime, 100u + 2082852000u);
  EXPECT_EQ((*pat)->modTime, 200u + 2082852000u);
  // 39370 / 3937 is 10 cm, and at 5 units to the centimetre the side is 50.
  const double side = 39370.0 / 3937.0 * 5.0;
  // Compared as sets, so neither the starting corner nor the direction of the ring matters; the
  // size check below makes sure no corner is doubled.
  std::set<std::pair<long, long>> want = {{0, 0}, {(long)side, 0}, {(long)side, (long)side}, {0, (long)side}};
  std::set<std::pair<long, long>> got;
  for (VertexRec *v : ring((*pat)->outline)) {
    got.insert({std::lround(v->pos.x), std::lround(v->pos.y)});
    // The set holds rounded values, so this checks separately that x is a whole multiple of the
    // side to within 1e-9.
    EXPECT_NEAR(std::fmod(std::fabs(v->pos.x), side), 0.0, 1e-9);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(ring((*pat)->outline).size(), 4u);
  for (int n : {2, 3}) {
    VertexRec *v = byNumber(pat, n);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, kVertexCurve);
    ASSERT_NE(v->dirPoint, nullptr);
  }
  // The notch with an offset keeps its direction at the default notch length.
  VertexRec *w = byNumber(pat, 3);
  // The offset in the file is a centimetre, but only its direction counts: the distance to the
  // direction point is the preference gNotchLength, taken in centimetres and turned into units by
  // the factor 5.
  EXPECT_NEAR(std::sqrt(distSqDPt(*w->dirPoint, w->pos)), 5.0 * gNotchLength, 1e-9);
  // These flags are marks used while the import runs and must be gone from the finished outline.
  for (VertexRec *v : ring((*pat)->outline)) EXPECT_EQ(v->flags & (kVFlagImportRefPoint | kVFlagImportMirrorEnd), 0);
}

TEST_F(GerberPieceTest, LastPointIsDroppedOnlyWhenTheFileSaysSo) {
  Piece p = gerberfix::squarePiece();
  GPoint extra = p.points[0];
  extra.x = 20000;  // a corner of its own, not on a straight run
  extra.y = 3937;
  extra.attr = 2;
  p.points.push_back(extra);
  p.closing = 0;
  // The point is dropped only when closing is 0 and its attr is 2. The loop below changes one of
  // the two at a time, closing 1 with attr 2 and then closing 0 with attr 1, and the fifth corner
  // must stay both times.
  EXPECT_EQ(ring((*import(p))->outline).size(), 4u);
  for (uint8_t closing : {1, 0}) {
    // A new document for each pass, because import() returns the first pattern it finds.
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    p.closing = closing;
    p.points.back().attr = closing ? 2 : 1;
    EXPECT_EQ(ring((*import(p))->outline).size(), 5u);
  }
}

TEST_F(GerberPieceTest, UngradedPieceKeepsItsHeaderSizeList) {
  Piece p = gerberfix::squarePiece();
  // With label kind 0 the size is the value of the byte and not a text: the byte 36 has to come
  // out as the name "36".
  p.labels = {std::string(1, (char)36), std::string(1, (char)38), std::string(1, (char)40)};
  p.breaks = {1, 1, 1};
  p.base = 1;
  p.labelKind = 0;
  PatRec **pat = import(p);
  GRuleRec **g = (*pat)->outline ? nullptr : nullptr;
  // Which vertex carries the rule is left open; any that has one will do, and the count at the end
  // shows that there is just one.
  for (VertexRec *v : ring((*pat)->outline))
    if (v->gRule) g = v->gRule;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ((*g)->sizeCount, 3);
  EXPECT_EQ((*g)->baseSize, 1);
  EXPECT_STREQ((*g)->sizeNames[0], "36");
  EXPECT_STREQ((*g)->sizeNames[2], "40");
  // The rule is there for its list of sizes alone, so it moves nothing.
  for (int s = 0; s < 3; s++) EXPECT_EQ((*g)->deltas[s].x, 0.0);
  long graded = 0;
  for (VertexRec *v : ring((*pat)->outline)) graded += v->gRule != nullptr;
  // A single vertex is enough to keep the three sizes and the base with a piece that has no
  // grading.
  EXPECT_EQ(graded, 1);
}

/* A square whose points all take rule 1 (or rule); N sizes, base B, the given break flags and
   S + 1 pairs of (k + 1) cm along x. */
Piece gradedSquare(int n, int base, std::vector<uint8_t> breaks, int steps, int16_t rule = 1) {
  Piece p = gerberfix::squarePiece();
  p.labels.clear();
  for (int s = 0; s < n; s++) p.labels.push_back("S" + std::to_string(s));
  p.breaks = breaks;
  p.base = (int16_t)base;
  p.steps = (int16_t)steps;
  Rule g;
  g.number = 1;
  // Each pair is a centimetre longer than the one before, so a delta shows which pairs went into
  // it. The name of the rule and its y values play no part.
  for (int j = 0; j <= steps; j++) g.pairs.push_back({3937 * (j + 1), 0});
  p.rules.push_back(g);
  for (GPoint &q : p.points) {
    q.attr = 0;
    // The rule table holds only number 1, so any other value here, except 0, makes the points
    // refer to a rule that is not in the piece.
    q.rule = rule;
  }
  return p;
}

TEST_F(GerberPieceTest, SizeWalkTakesOnePairPerSizeWithItsOwnStep) {
  // In the first case five sizes have four steps between them and the pairs are 1, 2, 3 and 4 cm.
  // Below base 2 they are subtracted going down: size 1 is -2 and size 0 is -2 - 1 = -3. Above it
  // they add up: size 3 is 3 and size 4 is 3 + 4 = 7. One pair too many or too few must raise the
  // warning.
  struct Case {
    const char *what;
    int n, base;
    std::vector<uint8_t> breaks;
    int steps;
    bool warned;
    std::vector<double> dx;  /* expected deltas, empty: not checked */
  } cases[] = {
      {"N 5, B 2, all flags, S 3", 5, 2, {1, 1, 1, 1, 1}, 3, false, {-3, -2, 0, 3, 7}},
      {"N 5, B 2, all flags, S 4", 5, 2, {1, 1, 1, 1, 1}, 4, true, {}},
      {"N 5, B 2, all flags, S 2", 5, 2, {1, 1, 1, 1, 1}, 2, true, {}},
      {"only the end sizes flagged", 5, 0, {1, 0, 0, 0, 1}, 0, false, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    clearGerberWarnings();
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    PatRec **pat = import(gradedSquare(c.n, c.base, c.breaks, c.steps));
    // The counter may go up more than once for a piece, so only zero against not zero is compared.
    EXPECT_EQ(gGerberWarnings.sizeSteps != 0, c.warned);
    EXPECT_EQ(gGerberWarnings.missingRule, 0);
    VertexRec *v = byNumber(pat, 2);
    ASSERT_NE(v->gRule, nullptr);
    // Deltas are kept in centimetres and not in model units, so they compare directly with the
    // pairs.
    GRuleRec *g = *v->gRule;
    ASSERT_EQ(g->sizeCount, c.n);
    for (size_t s = 0; s < c.dx.size(); s++) EXPECT_NEAR(g->deltas[s].x, c.dx[s], 1e-9) << s;
    if (c.breaks[1] == 0) {
      // The sizes between are interpolated on the line through the two end sizes.
      double step = g->deltas[4].x / 4.0;
      // Without this check a rule of zeros would also lie on a straight line and pass the loop
      // below.
      EXPECT_GT(std::fabs(step), 0.1);
      for (int s = 0; s < 5; s++) EXPECT_NEAR(g->deltas[s].x, step * s, 1e-9) << s;
      // An interpolated size must stay marked as such and not look like one that was given in the
      // file.
      EXPECT_EQ(g->isExplicit[2], 0);
    }
  }
}

TEST_F(GerberPieceTest, RuleNumbersZeroMissingAndNoneGradeAccordingly) {
  // Three sizes with base 1 and pairs of 1 and 2 cm, so the largest size of an ordinary point
  // moves by 2.
  Piece p = gradedSquare(3, 1, {1, 1, 1}, 1);
  p.points[0].rule = 0;    // a zero rule
  p.points[3].attr = 1;    // no rule fields: interpolated
  PatRec **pat = import(p);
  // Rule number 0 means no movement and is not looked up, so it is not a missing rule; nor is a
  // point without rule fields.
  EXPECT_EQ(gGerberWarnings.missingRule, 0);
  VertexRec *zero = byNumber(pat, 1), *none = byNumber(pat, 4), *graded = byNumber(pat, 2);
  ASSERT_NE(zero->gRule, nullptr);
  EXPECT_TRUE(isZeroGRule(zero->gRule));
  ASSERT_NE(none->gRule, nullptr);
  // The point without rule fields follows its graded neighbours and does not stand still as the
  // one with the zero rule does.
  EXPECT_EQ((*none->gRule)->kind, kGRuleProportional);
  ASSERT_NE(graded->gRule, nullptr);
  EXPECT_NEAR((*graded->gRule)->deltas[2].x, 2.0, 1e-9);

  disposePatDoc(gCurPatDoc);
  gCurPatDoc = newPatDoc();
  p = gradedSquare(3, 1, {1, 1, 1}, 1, 5);  // rule 5 is not in the piece
  import(p);
  // All four points refer to the absent rule, yet the warning is counted once.
  EXPECT_EQ(gGerberWarnings.missingRule, 1);
}

TEST_F(GerberPieceTest, TwoReferencePointsTurnThePieceThreeLeaveIt) {
  // Points 1 and 2 lie 100 units apart along x. With exactly two reference points the piece turns
  // so that this line follows the document's grain: upright for a vertical grain, and half a turn
  // for a horizontal one, which makes dx -100. A third reference point leaves the direction open
  // and the piece unturned.
  struct Case {
    int refs;
    uint8_t grainDir;
    double dx, dy;  /* point 2 less point 1 after the import */
  } cases[] = {{2, kGrainVertical, 0, 100}, {2, kGrainHorizontal, -100, 0},
               {3, kGrainVertical, 100, 0}, {3, kGrainHorizontal, 100, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.refs * 10 + c.grainDir);
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    (*gCurPatDoc)->grainDir = c.grainDir;
    Piece p = gerberfix::squarePiece();
    p.points[1].x = 78740;  // 20 by 10 cm: 100 by 50 units
    p.points[2].x = 78740;
    // Code 3 marks a reference point; the first two or three corners get it.
    for (int i = 0; i < c.refs; i++) p.points[(size_t)i].codes = {3};
    PatRec **pat = import(p);
    VertexRec *a = byNumber(pat, 1), *b = byNumber(pat, 2);
    EXPECT_NEAR(b->pos.x - a->pos.x, c.dx, 1e-9);
    // Taken without its sign, so the upright case doesn't settle which of the two ends is on top.
    EXPECT_NEAR(std::fabs(b->pos.y - a->pos.y), c.dy, 1e-9);
    for (VertexRec *v : ring((*pat)->outline)) EXPECT_EQ(v->flags & kVFlagImportRefPoint, 0);
  }
}

TEST_F(GerberPieceTest, InternalsBecomePointsLinesOrTheGrain) {
  Piece p = gerberfix::squarePiece("PIECE", 78740);
  auto pt = [](int32_t x, int32_t y) {
    GPoint q;
    q.x = x;
    q.y = y;
    return q;
  };
  // Six internals, of which the first two have a single point and become inner points. H and C are
  // closed, O is an open line, and S is left out, which makes three lines.
  Internal drill{0, 'D', {pt(10000, 10000)}, ""};
  Internal single{0, 'O', {pt(20000, 20000)}, ""};
  Internal h{0, 'H', {pt(5000, 5000), pt(15000, 5000), pt(15000, 15000), pt(5000, 5000)}, ""};
  Internal c{0, 'C', {pt(40000, 40000), pt(50000, 40000), pt(50000, 50000), pt(40000, 40000)}, ""};
  Internal o{0, 'O', {pt(1000, 60000), pt(30000, 60000)}, ""};
  Internal s{0, 'S', {pt(1000, 70000), pt(30000, 70000)}, ""};  // S lines are off by default
  p.internals = {drill, single, h, c, o, s};
  PatRec **pat = import(p);
  long inner = 0;
  // The piece's own reference point sits in the same ring and is not one of the internals.
  for (VertexRec *v : ring((*pat)->innerPoints)) inner += v != (*pat)->refPoint;
  EXPECT_EQ(inner, 2);
  std::vector<PatRec **> ls = lines(pat);
  ASSERT_EQ(ls.size(), 3u);
  int closedCutOuts = 0, open = 0;
  for (PatRec **l : ls) {
    EXPECT_TRUE((*l)->attrs & kAttrLinkedCopy);
    // The closing point repeats the first one in the file and must be merged with it, so four
    // points give a ring of three.
    if (!((*l)->attrs & kAttrOpen) && ((*l)->seamMode & kSeamAltCopyColour) && ring((*l)->outline).size() == 3) closedCutOuts++;
    if ((*l)->attrs & kAttrOpen) open++;
  }
  EXPECT_EQ(closedCutOuts, 2);
  EXPECT_EQ(open, 1);

  // The grain line sets the stored rotation (the translation turns the piece back at its end).
  PatRec **q = (*gCurPatDoc)->firstPat;
  (*q)->rotCos = 1;
  (*q)->rotSin = 0;
  // setPieceGrain is called directly from here on, because after an import the turn has already
  // been applied and the stored rotation no longer shows it.
  setPieceGrain(q, makeDPt(0, 5), makeDPt(10, 5));
  EXPECT_EQ((*q)->rotCos, 1);
  setPieceGrain(q, makeDPt(5, 0), makeDPt(5, 10));
  EXPECT_EQ((*q)->rotCos, 0);
  EXPECT_EQ((*q)->rotSin, 1);
  // A line of 3 by 4 has length 5, which gives the values 0.6 and 0.8.
  setPieceGrain(q, makeDPt(0, 0), makeDPt(3, 4));
  EXPECT_NEAR((*q)->rotCos, 0.6, 1e-12);
  EXPECT_NEAR((*q)->rotSin, -0.8, 1e-12);
}

TEST_F(GerberPieceTest, MirrorLineFromTwoPointsOnAnEdge) {
  auto pt = [](int32_t x, int32_t y) {
    GPoint q;
    q.x = x;
    q.y = y;
    return q;
  };
  Piece p = gerberfix::squarePiece();
  // The first mirror line has a single point and must be reported. The second runs along the edge
  // between corners 2 and 3 and must still be found, so one bad internal does not end the search.
  p.internals = {Internal{0, 'M', {pt(0, 0)}, ""}, Internal{0, 'M', {pt(39370, 0), pt(39370, 39370)}, ""}};
  PatRec **pat = import(p);
  EXPECT_EQ(lastAlert(), "FRONT: unexpected data for mirror line");
  long ends = 0;
  for (VertexRec *v : ring((*pat)->outline)) ends += (v->flags2 & kVFlag2MirrorEnd) != 0;
  EXPECT_EQ(ends, 2);

  disposePatDoc(gCurPatDoc);
  gCurPatDoc = newPatDoc();
  alertLogClear();
  // Both ends are corners of the piece, but no edge joins them, so neither may be marked.
  p.internals = {Internal{0, 'M', {pt(0, 0), pt(39370, 39370)}, ""}};  // a diagonal
  pat = import(p);
  EXPECT_EQ(lastAlert(), "FRONT: Correct mirror line not found.");
  for (VertexRec *v : ring((*pat)->outline)) EXPECT_EQ(v->flags2 & kVFlag2MirrorEnd, 0);
}

TEST_F(GerberPieceTest, SeamWidthsAndCorners) {
  Piece p = gerberfix::squarePiece();
  p.seamCount = 2;
  Seam first;
  first.span = 2;
  first.widthFlag = 1;
  // 3937 raw units give a width of 5; the minus sign is not kept in the width but shows in the
  // pattern's kUpkeepNegSeam flag.
  first.width = -3937;  // the other side too, from here on
  Seam rest;
  // Two points cover one edge and four points the other three, which gives one width of 5 and
  // three of 10.
  rest.span = 4;
  rest.widthFlag = 1;
  rest.width = 7874;
  p.seams = {first, rest};
  PatRec **pat = import(p);
  std::vector<double> widths;
  for (VertexRec *v : ring((*pat)->outline)) {
    EXPECT_EQ(v->outEdge->seamWidth, v->outEdge->ringSeamWidth);
    widths.push_back(v->outEdge->ringSeamWidth);
  }
  // Sorted because the ring may start at any corner; only the set of widths is of interest.
  std::sort(widths.begin(), widths.end());
  EXPECT_EQ(widths, (std::vector<double>{5, 10, 10, 10}));
  EXPECT_TRUE((*pat)->upkeep & kUpkeepNegSeam);

  // The corner type depends on the code and sometimes on the kind as well: code 5 gives 10 with
  // kind 0 and 9 with kind 2, while code 4 gives 8 with both. Codes without a corner form, among
  // them 19 and 100, give 0.
  struct Case {
    int16_t code;
    uint8_t kind;
    int32_t type;
  } cases[] = {{1, 0, 1}, {3, 0, 7}, {4, 0, 8}, {4, 2, 8}, {5, 0, 10}, {5, 2, 9}, {7, 0, 4},
               {7, 2, 3}, {10, 2, 5}, {13, 2, 3}, {16, 0, 13}, {14, 0, 0}, {15, 2, 0},
               {19, 0, 0}, {100, 0, 0}, {2, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    // A bare vertex and segment are enough, since setVertexCorner works on these two alone; a
    // whole import for each code isn't needed.
    VertexRec v{};
    GerberSeamSeg s{};
    s.cornerCode = c.code;
    s.corner1Kind = c.kind;
    s.corner1Value = 3937;
    s.corner2Value = 7874;
    setVertexCorner(&v, &s);
    EXPECT_EQ(v.cornerType, c.type);
    EXPECT_EQ(v.cornerParam1, 5.0);
    // The second value is taken over only by type 13; the first is converted for each case here,
    // even when the type is 0.
    EXPECT_EQ(v.cornerParam2, c.type == 13 ? 10.0 : 0.0);
  }
}

TEST_F(GerberPieceTest, DataFilePiecesSurviveSavingAndReading) {
  Piece a = gerberfix::squarePiece("FRONT");
  Piece b = gerberfix::gradedPiece("BACK");
  std::vector<gerberfix::DataObject> objs = {{"FRONT", gerberfix::piece(a)}, {"BACK", gerberfix::piece(b)}};
  folder.make();
  short vol = folder.vol;
  long dirID = folder.dirID;
  folder.put("piece001.pce", gerberfix::dataFile(objs));
  folder.put("piece.ctl", gerberfix::catalog(gerberfix::catalogFor(objs)));
  long err = 0;
  GerberCatalog *cat = readGerberCatalog("piece.ctl", vol, dirID, &err);
  ASSERT_NE(cat, nullptr);
  // Goes by catalog index, so each entry's file number and slot must lead to the right object in
  // the data file.
  for (long i = 0; i < cat->count; i++) {
    long start = 0, end = 0;
    uint32_t created = 0, modified = 0;
    Ptr bytes = openGerberObject(kGerberPiece, vol, dirID, i, cat, &start, &end, &created, &modified);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(importGerberPiece(start, cat->entries[i].name, created, modified, (const uint8_t *)bytes, end), 1);
    // The bytes returned by openGerberObject belong to the caller and are released once the import
    // has read them.
    DisposePtr(bytes);
  }
  disposeGerberCatalog(cat);
  PatRec **back = findPatByName("BACK", gCurPatDoc);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(findPatByName("FRONT", gCurPatDoc), nullptr);

  // The bytes are copied out of the first MemFile, so reading starts from a new file at its
  // beginning.
  Bytes saved;
  {
    MemFile f;
    ASSERT_EQ(writePatDoc(f.ref), 1);
    saved = f.bytes();
  }
  PatDoc **doc = newPatDoc();
  PatDoc **cur = gCurPatDoc;
  // readPatDoc fills the current document, so an empty one takes its place for the reading. The
  // imported one is put back before the result is checked, so that teardown finds the document it
  // expects.
  gCurPatDoc = doc;
  int ok = 0;
  {
    MemFile f(saved);
    ok = readPatDoc(f.ref);
  }
  gCurPatDoc = cur;
  ASSERT_EQ(ok, 1);
  for (const char *name : {"FRONT", "BACK"}) {
    SCOPED_TRACE(name);
    PatRec **x = findPatByName(name, cur), **y = findPatByName(name, doc);
    ASSERT_NE(y, nullptr);
    std::vector<VertexRec *> rx = ring((*x)->outline), ry = ring((*y)->outline);
    // Equal lengths are required before the loop, which uses one index for both rings; vertices
    // are compared place by place, so their order has to survive as well.
    ASSERT_EQ(rx.size(), ry.size());
    for (size_t i = 0; i < rx.size(); i++) {
      EXPECT_NEAR(rx[i]->pos.x, ry[i]->pos.x, 1e-9);
      EXPECT_NEAR(rx[i]->pos.y, ry[i]->pos.y, 1e-9);
      EXPECT_EQ(rx[i]->kind, ry[i]->kind);
      EXPECT_EQ(rx[i]->gRule != nullptr, ry[i]->gRule != nullptr);
      if (rx[i]->gRule && ry[i]->gRule) {
        EXPECT_TRUE(equalGRules(rx[i]->gRule, ry[i]->gRule));
      }
    }
    EXPECT_EQ(ring((*x)->innerPoints).size(), ring((*y)->innerPoints).size());
    EXPECT_EQ((*x)->createTime, (*y)->createTime);
  }
  // The graded square's corners lie at the generated values / 3937 * 5.
  std::set<std::pair<long, long>> got;
  // Multiplied by 1000 before rounding, so a difference of a thousandth of a unit shows: 78740 /
  // 3937 * 5 = 100 becomes 100000.
  for (VertexRec *v : ring((*back)->outline)) got.insert({std::lround(v->pos.x * 1000), std::lround(v->pos.y * 1000)});
  EXPECT_EQ(got, (std::set<std::pair<long, long>>{{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}}));
  disposePatDoc(doc);
}

TEST_F(GerberPieceTest, DamagedPiecesAddNothing) {
  Piece p = gerberfix::squarePiece();
  // All 81 sizes are really in the object, so it is refused for passing the limit of 80 and not
  // for being short of data.
  p.labels.assign(81, "X");
  p.breaks.assign(81, 1);
  EXPECT_EQ(import(p, 0), nullptr);
  // The refusal must come before a pattern is added to the document, not only before it is
  // returned.
  EXPECT_EQ((*gCurPatDoc)->firstPat, nullptr);
  EXPECT_EQ(lastAlert(), "FRONT: damaged piece - more than 80 sizes or grade steps.");
}

}  // namespace

namespace {

/* A circle of n points, each graded (rule fields) and marked smooth by a code 10 past A. */
Piece gradedCircle(int n) {
  Piece p;
  p.name = "ROUND";
  for (int i = 0; i < n; i++) {
    GPoint q;
    q.number = (int16_t)(i + 1);
    // The points are spread evenly over one turn and the last stops short of the first, so no two
    // coincide. The radius of 200000 raw units keeps even 250 of them well apart.
    double t = 2 * M_PI * i / n;
    q.x = (int32_t)std::lround(200000 * std::cos(t));
    q.y = (int32_t)std::lround(200000 * std::sin(t));
    q.attr = 0;
    // Rule 0 with attr 0 counts as graded although nothing moves, so the circle needs no rule
    // table.
    q.rule = 0;
    q.codes = {10};
    p.points.push_back(q);
  }
  return p;
}

TEST_F(GerberPieceTest, GradedCurvePointsStaySharpOrAreKeptWithoutALimit) {
  gGerberSettings.keepGradedCurvePoints = 0;
  PatRec **pat = import(gradedCircle(250));
  // With the setting off all 250 points lose their smoothing, but the warning is given once for
  // the piece. No point is lost.
  EXPECT_EQ(gGerberWarnings.gradedCurvePoint, 1);
  EXPECT_EQ(ring((*pat)->outline).size(), 250u);

  disposePatDoc(gCurPatDoc);
  gCurPatDoc = newPatDoc();
  clearGerberWarnings();
  gGerberSettings.keepGradedCurvePoints = 1;
  pat = import(gradedCircle(250));
  EXPECT_EQ(gGerberWarnings.gradedCurvePoint, 0);
  // Every point comes back as a vertex of the smooth outline, also past the 200th.
  std::set<int> numbers;
  // Counts distinct point numbers and not vertices, so the test holds even if the smooth outline
  // has vertices beyond those in the file.
  for (VertexRec *v : ring((*pat)->outline)) numbers.insert(v->auxShort);
  EXPECT_EQ(numbers.size(), 250u);
  EXPECT_TRUE(numbers.count(250));
}

TEST_F(GerberPieceTest, DamagedPiecesAreTranslatedOrRefusedNeverOverrun) {
  Piece rich = gerberfix::gradedPiece();
  // Adds the optional parts that the graded piece lacks, such as a notch offset, codes, a mirror
  // line and a corner with values, so that the damage also falls on their fields.
  rich.points[0].notch = 9;
  rich.points[0].codes = {3, 9, 10};
  rich.points[2].codes = {3};
  rich.internals.push_back(Internal{0, 'H', rich.points, ""});
  rich.internals.push_back(Internal{0, 'M', {rich.points[0], rich.points[1]}, ""});
  // Corner code 16 becomes type 13, the one that uses both corner values.
  rich.seams[0].corner = 16;
  rich.seams[0].value1 = 3937;
  Bytes bytes = gerberfix::piece(rich);
  long imported = 0;
  // Every byte is inverted in turn, and the bytes of the 98-byte header are also set to 0x80. Each
  // import starts from an undamaged copy, so a failure can be traced to the one byte named in the
  // message.
  for (size_t i = 0; i < bytes.size(); i++)
    for (uint8_t v : {(uint8_t)(bytes[i] ^ 0xff), (uint8_t)0x80}) {
      if (v == 0x80 && i >= 98) continue;  // the header's counts also take a negative high byte
      Bytes b = bytes;
      b[i] = v;
      alertLogClear();
      int ok = importGerberPiece(0, "X", 0, 0, b.data(), (long)b.size());
      imported += ok;
      if (!ok) {
        // A refusal without an alert would leave the user with no piece and no reason.
        ASSERT_GT(alertLogCount(), 0) << "byte " << i;
      }
      if (i % 40 == 0) {  // keep the document small
        disposePatDoc(gCurPatDoc);
        gCurPatDoc = newPatDoc();
      }
    }
  // Makes sure the loop did reach the translation: if each damaged piece were refused early, the
  // test would show little.
  EXPECT_GT(imported, 0);
}

}  // namespace

namespace {

TEST_F(GerberPieceTest, GrainLineTurnsThePieceStraightAtTheEnd) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical);
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    Piece p = gerberfix::squarePiece();
    p.points[1].x = 78740;  // 20 by 10 cm: 100 by 50 units
    p.points[2].x = 78740;
    GPoint a, b;
    a.x = 10000;
    // The grain has 50000 raw units along x or 25000 along y; only its direction matters for the
    // turn.
    b.x = vertical ? 10000 : 60000;
    a.y = 5000;
    b.y = vertical ? 30000 : 5000;
    p.internals = {Internal{0, 'G', {a, b}, ""}};
    PatRec **pat = import(p);
    // Width and height are compared instead of corners, since a turn may also move the piece and
    // change which corner comes first.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (VertexRec *v : ring((*pat)->outline)) {
      minX = std::min(minX, v->pos.x);
      maxX = std::max(maxX, v->pos.x);
      minY = std::min(minY, v->pos.y);
      maxY = std::max(maxY, v->pos.y);
    }
    // A grain along y is a quarter turn of the piece; one along x leaves it.
    EXPECT_NEAR(maxX - minX, vertical ? 50.0 : 100.0, 1e-6);
    EXPECT_NEAR(maxY - minY, vertical ? 100.0 : 50.0, 1e-6);
    // The turn is carried out on the points themselves, so the stored rotation must be back at
    // none or the piece would be turned twice.
    EXPECT_NEAR((*pat)->rotCos, 1.0, 1e-9);
    EXPECT_NEAR((*pat)->rotSin, 0.0, 1e-9);
  }
}

TEST_F(GerberPieceTest, SeamOnOneSideIsBuilt) {
  PatRec **pat = import(gerberfix::gradedPiece("BACK"));
  EXPECT_EQ(gGerberWarnings.seam, 0);
  EXPECT_NE((*pat)->cutLine, nullptr);
  // The fixture's single seam of 3937 runs around all four edges, so each has a width of 5. It is
  // positive, so the flag for the other side stays off.
  for (VertexRec *v : ring((*pat)->outline)) EXPECT_EQ(v->outEdge->ringSeamWidth, 5.0);
  EXPECT_FALSE((*pat)->upkeep & kUpkeepNegSeam);
}

}  // namespace

namespace {

TEST_F(GerberPieceTest, GeneratedStorageAreaReadsWhole) {
  folder.make();
  gerberfix::writeStorageArea(folder.dir);
  long err = 0;
  GerberCatalog *pieces = readGerberCatalog("piece.ctl", folder.vol, folder.dirID, &err);
  ASSERT_NE(pieces, nullptr);
  ASSERT_EQ(pieces->count, 2);
  // The pieces come first, because the model below refers to them by name and both names must
  // already be in the document.
  for (long i = 0; i < pieces->count; i++) {
    long start = 0, end = 0;
    uint32_t created = 0, modified = 0;
    Ptr bytes = openGerberObject(kGerberPiece, folder.vol, folder.dirID, i, pieces, &start, &end,
                                 &created, &modified);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(importGerberPiece(start, pieces->entries[i].name, created, modified,
                                (const uint8_t *)bytes, end),
              1);
    DisposePtr(bytes);
  }
  disposeGerberCatalog(pieces);

  GerberCatalog *models = readGerberCatalog("model.ctl", folder.vol, folder.dirID, &err);
  ASSERT_NE(models, nullptr);
  long start = 0, end = 0;
  // The two times are optional: a caller that has no use for them passes null.
  Ptr bytes = openGerberObject(kGerberModel, folder.vol, folder.dirID, 0, models, &start, &end,
                               nullptr, nullptr);
  ASSERT_NE(bytes, nullptr);
  GerberModelRec model{};
  ASSERT_EQ(readGerberModelRec(start, (const uint8_t *)bytes, end, &model), 1);
  ASSERT_EQ(model.pieceCount, 2);
  EXPECT_NE(findPatByName(model.pieces[0].name, gCurPatDoc), nullptr);
  EXPECT_NE(findPatByName(model.pieces[1].name, gCurPatDoc), nullptr);
  disposeGerberModelRec(&model);
  DisposePtr(bytes);
  disposeGerberCatalog(models);

  // Reset so that the -1 checked below can only come from this call; a catalog that does not exist
  // gives a null result with the error set.
  err = 0;
  EXPECT_EQ(readGerberCatalog("alter.ctl", folder.vol, folder.dirID, &err), nullptr);
  EXPECT_EQ(err, -1);
  GerberCatalog *exported = scanGerberExportData(kGerberPiece, folder.vol, folder.dirID, &err);
  ASSERT_NE(exported, nullptr);
  // The folder also holds the catalogs and data files, and the scan must pick out SLEEVE.tmp
  // alone.
  ASSERT_EQ(exported->count, 1);
  // Export data has its own opening call and hands over no times, so the import below gets zeros
  // for them.
  bytes = openExportObject(folder.vol, folder.dirID, 0, exported, &start, &end);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(importGerberPiece(start, exported->entries[0].name, 0, 0, (const uint8_t *)bytes, end), 1);
  EXPECT_NE(findPatByName("SLEEVE", gCurPatDoc), nullptr);
  DisposePtr(bytes);
  disposeGerberCatalog(exported);
}

}  // namespace
