// The PGS translation on pieces built in memory: segments joined into one closed outline and a
// loop behind a gap into a linked cut-out, notches and their twins, texts in threes, grading
// over one- and two-dimensional size sets, the grain line, seam widths, the side reset at a
// segment join, the mirror line, dates, failures that leave nothing, the garment of a model,
// and every damaged form of the PGS fixture translated without harm.
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "design/exchange/pgserrlog.h"
#include "design/exchange/pgsimport.h"
#include "design/exchange/pgsreader.h"
#include "design/exchange/pgstranslate.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/mirrorline.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "output/draw/edgedraw.h"
#include "pgsfixture.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/questions.h"

namespace {

PgsPoint pt(float x, float y, int kind = kPgsPointPlain) {
  PgsPoint p;
  p.x = x;
  p.y = y;
  p.kind = kind;
  return p;
}

// The offset (dx, dy) goes into the first two values of the notch block, from which a type 3 notch
// takes its direction.
PgsPoint notch(float x, float y, uint8_t type, float dx = 0, float dy = 0) {
  PgsPoint p = pt(x, y, kPgsPointNotch);
  p.notch.type = type;
  p.notch.v[0] = dx;
  p.notch.v[1] = dy;
  return p;
}

PgsPoint drill(float x, float y, uint8_t corner, uint8_t sub) {
  PgsPoint p = pt(x, y, kPgsPointDrill);
  p.drill.firstType = 2;
  p.drill.u = 10;
  p.drill.v = 0;
  p.drill.cornerType = corner;
  p.drill.subType = sub;
  return p;
}

PgsPoint text(float x, float y, const std::string &t) {
  PgsPoint p = pt(x, y, kPgsPointText);
  p.text = t;
  return p;
}

// The count is taken from the points, so the two agree as they would in a line read from a file.
PgsLine line(std::vector<PgsPoint> pts, float seam = 0, const std::string &name = "") {
  PgsLine l;
  l.name = name;
  l.seam = seam;
  l.points = std::move(pts);
  l.count = (int16_t)l.points.size();
  return l;
}

// A square of side s (mm) at (x, y) in four joined segments.
std::vector<PgsLine> square(float x, float y, float s, float seam = 0) {
  // Each segment begins at the point where the one before it ended. These equal end points are
  // what joins the segments, and so eight points become four vertices.
  return {line({pt(x, y), pt(x + s, y)}, seam), line({pt(x + s, y), pt(x + s, y + s)}, seam),
          line({pt(x + s, y + s), pt(x, y + s)}, seam), line({pt(x, y + s), pt(x, y)}, seam)};
}

PgsPiece pieceOf(std::vector<PgsLine> outline, const std::string &name = "FRONT") {
  PgsPiece p;
  p.outline = std::move(outline);
  p.streamName = name;
  p.number = 1;
  // The piece's own size in the first dimension. It has to be a value of the size set whenever a
  // test grades the piece; in the set S = 1, M = 2, L = 3 it picks M.
  p.header.dims[0] = 2;
  return p;
}

void setSpecial(PgsPiece *p, int slot, std::vector<PgsPoint> pts) {
  // The points of a slot count only together with its flag, so both are set here.
  p->hasSpecial[slot] = true;
  p->special[slot] = line(std::move(pts));
}

// Collects a circular list once round, starting with first; a null list gives an empty result.
std::vector<VertexRec *> ring(VertexRec *first) {
  std::vector<VertexRec *> v;
  if (!first) return v;
  VertexRec *x = first;
  // The test comes after the step because the ring ends at the vertex it began with. The limit
  // stops the walk on a damaged ring that never comes back to first.
  do v.push_back(x);
  while ((x = x->next) != first && v.size() < 100000);
  return v;
}

class PgsTranslate : public ::testing::Test {
 protected:
  // Records one empty region before any test counts memory blocks, so that storage the region code
  // may set up on first use and keep is not taken for a leak.
  static void SetUpTestSuite() {
    RgnHandle r = NewRgn();
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
  }
  void SetUp() override {
    gMemFailed = 0;
    alertLogClear();
    clearPgsWarnings();
    // The count is taken before the document is made and compared after it is disposed. Whatever a
    // translation allocates must therefore belong to the document or be released by the
    // translation itself, also when it fails.
    live = tbMemLiveBlocks();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
  }
  void TearDown() override {
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    EXPECT_EQ(tbMemLiveBlocks(), live);
  }
  // Translates into gCurPatDoc and returns 1 or 0. A caller that does not care about the count of
  // vertical grain lines can leave out the pointer.
  int translate(PgsPiece &p, long *vertical = nullptr) {
    long v = 0;
    return translatePgsPiece(&p, "T.EXP", p.number, vertical ? vertical : &v);
  }
  std::vector<PatRec **> pats() const {
    std::vector<PatRec **> v;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) v.push_back(p);
    return v;
  }
  // Cut-outs and internal lines are patterns in the same list, marked as linked copies; the first
  // pattern without that mark is the piece itself.
  PatRec **original() const {
    for (PatRec **p : pats())
      if (!((*p)->attrs & kAttrLinkedCopy)) return p;
    return nullptr;
  }
  std::vector<AnnotRec *> annots() const {
    std::vector<AnnotRec *> v;
    // The document may have no object lists, which counts as having no annotations.
    DocObjLists **lists = (*gCurPatDoc)->objLists;
    for (AnnotRec *a = lists ? (*lists)->annots : nullptr; a; a = a->next) v.push_back(a);
    return v;
  }
  long live = 0;
};

TEST_F(PgsTranslate, JoinedSegmentsCloseAndALoopBehindAGapBecomesALinkedCutout) {
  PgsPiece whole = pieceOf(square(0, 0, 100));
  ASSERT_EQ(translate(whole), 1);
  ASSERT_EQ(pats().size(), 1u);
  PatRec **p = original();
  EXPECT_EQ(ring((*p)->outline).size(), 4u);
  EXPECT_FALSE((*p)->attrs & kAttrOpen);
  EXPECT_TRUE(isPatCcw(p));
  EXPECT_STREQ((*p)->name, "FRONT");
  EXPECT_FALSE(pgsWarned(kPgsWarnEdgeIgnored));

  std::vector<PgsLine> two = square(0, 0, 100);
  // The first square ends at (0, 0) and the second begins at (20, 20). That jump ends the outline,
  // and the segments after it form a closed loop of their own.
  for (const PgsLine &l : square(20, 20, 30)) two.push_back(l);
  PgsPiece holed = pieceOf(two, "BACK");
  ASSERT_EQ(translate(holed), 1);
  PatRec **back = findPatByName("BACK", gCurPatDoc);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ring((*back)->outline).size(), 4u);
  ASSERT_NE((*back)->copyLinks, nullptr);
  // A single link, so the inner loop became one cut-out and not one for each of its segments.
  EXPECT_EQ((*back)->copyLinks->next, nullptr);
  PatRec **cut = (PatRec **)(*back)->copyLinks->object;
  EXPECT_TRUE((*cut)->attrs & kAttrLinkedCopy);
  EXPECT_FALSE((*cut)->attrs & kAttrOpen);
  EXPECT_TRUE((*cut)->seamMode & kSeamAltCopyColour);
  EXPECT_EQ(ring((*cut)->outline).size(), 4u);
  EXPECT_TRUE(isPatCcw(cut));
  double minX = 1e9;
  for (VertexRec *v : ring((*cut)->outline)) minX = std::min(minX, v->pos.x);
  // Coordinates are halved and not shifted, so the inner square keeps its place relative to the
  // outline.
  EXPECT_DOUBLE_EQ(minX, 10.0);  // 20 mm
}

TEST_F(PgsTranslate, NotchesAndTheirTwins) {
  struct Case {
    const char *what;
    PgsPoint end, start;       // the join of segments 0 and 1 at (100, 0)
    int notches, directionless;
  };
  const Case cases[] = {
      {"type 1 beside type 3", notch(100, 0, 1), notch(100, 0, 3, 4, 6), 1, 0},
      {"type 3 beside type 1", notch(100, 0, 3, 4, 6), notch(100, 0, 1), 1, 0},
      {"type 1 alone", notch(100, 0, 1), pt(100, 0), 1, 1},
      {"type 0", notch(100, 0, 0), pt(100, 0), 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PgsLine> s = square(0, 0, 100);
    // Both points lie at (100, 0) and merge into one vertex, which therefore gets a single notch
    // from the two. A type 1 notch has no direction of its own and takes that of a type 3 twin on
    // either side of the join; without a twin its direction is marked stale.
    s[0].points[1] = c.end;
    s[1].points[0] = c.start;
    PgsPiece p = pieceOf(s, c.what);
    ASSERT_EQ(translate(p), 1);
    PatRec **pat = findPatByName(c.what, gCurPatDoc);
    ASSERT_NE(pat, nullptr);
    int notches = 0, directionless = 0;
    for (VertexRec *v : ring((*pat)->outline)) {
      if (v->kind != kVertexCurve) continue;
      notches++;
      ASSERT_NE(v->dirPoint, nullptr);
      if (v->flags & kVFlagDirStale) {
        directionless++;
      } else {
        // The offset (4, 6) is converted like a position: halved, with y turned over, it becomes
        // (2, -3).
        EXPECT_DOUBLE_EQ(v->dirPoint->x - v->pos.x, 2.0);
        EXPECT_DOUBLE_EQ(v->dirPoint->y - v->pos.y, -3.0);
      }
    }
    EXPECT_EQ(notches, c.notches);
    EXPECT_EQ(directionless, c.directionless);
    // Notches sit on the existing corners, so none of the cases adds a vertex.
    EXPECT_EQ(ring((*pat)->outline).size(), 4u);
  }
}

TEST_F(PgsTranslate, TextsComeInThreesAndLeftoversWarn) {
  PgsPiece p = pieceOf(square(0, 0, 100));
  // Slot 7 is read three points at a time, and the first of each three must be the text point. The
  // seven points make a text, a triple that is passed over with a warning, and a single leftover
  // that still becomes a text but warns as well.
  setSpecial(&p, 7,
             {text(10, 10, "SIZE"), pt(20, 10), pt(30, 10),   // a text
              pt(10, 40), pt(20, 40), pt(30, 40),             // no text point first: skipped
              text(50, 60, "CUT 2")});                        // fewer than three left
  ASSERT_EQ(translate(p), 1);
  EXPECT_TRUE(pgsWarned(kPgsWarnNoText));
  EXPECT_TRUE(pgsWarned(kPgsWarnShortText));
  EXPECT_TRUE(gPgsWarnings.slots[3].raised);
  EXPECT_STREQ(gPgsWarnings.slots[3].names, "FRONT");
  PatRec **pat = original();
  std::vector<AnnotRec *> a = annots();
  ASSERT_EQ(a.size(), 2u);
  // The newest first: "CUT 2" at (25, -30), its lower-left corner on the point.
  EXPECT_NEAR(a[0]->textRect.left, 25, 1);
  EXPECT_NEAR(a[0]->textRect.bottom, -30, 1);
  EXPECT_NE(findAnnotLink(a[0]), nullptr);
  EXPECT_NE(findAnnotLink(a[1]), nullptr);
  long inner = 0;
  // The pattern's reference point can be in the same ring, so it is left out of the count.
  for (VertexRec *v : ring((*pat)->innerPoints)) inner += v != (*pat)->refPoint;
  EXPECT_EQ(inner, 3);  // the skipped triple stays
}

TEST_F(PgsTranslate, GradeTablesOverOneAndTwoDimensionalSizeSets) {
  PgsGradeTable t;
  // No breaks means a single step that holds for the whole range of sizes. The step of 10 in x
  // gives 1 cm and -20 in y gives 2 cm, since y is turned over.
  t.n = 0;
  t.dx = {10};
  t.dy = {-20};
  auto graded = [&](bool table2) {
    PgsPoint g = pt(100, 100, kPgsPointAttr);
    g.attr.has[1] = true;
    g.attr.tables[1] = t;
    if (table2) {
      g.attr.has[2] = true;
      g.attr.tables[2] = t;
    }
    return g;
  };

  // One dimension, S M L, the piece in M: one cm a size in x, two in y.
  PgsSizeSet one;
  const char *names1[3] = {"S", "M", "L"};
  for (int i = 0; i < 3; i++) {
    PgsSize s;
    s.name = names1[i];
    s.dims[0] = i + 1;
    one.sizes.push_back(s);
    one.values[0].push_back(i + 1);
    one.names[0].push_back(names1[i]);
  }
  // Unused dimensions still hold one value, 0, with an empty name, so the product of the value
  // counts stays the number of sizes: 3 x 1 x 1 x 1.
  for (int d = 1; d < 4; d++) one.values[d] = {0}, one.names[d] = {""};
  std::vector<PgsLine> s1 = square(0, 0, 100);
  // The end of segment 1 and the start of segment 2 both lie at (100, 100), so both get the table
  // that the merged corner should carry.
  s1[1].points[1] = graded(false);
  s1[2].points[0] = graded(false);
  PgsPiece p1 = pieceOf(s1, "ONE");
  p1.sizeSet = &one;
  ASSERT_EQ(translate(p1), 1);
  PatRec **pat1 = findPatByName("ONE", gCurPatDoc);
  GRuleRec **r1 = nullptr;
  for (VertexRec *v : ring((*pat1)->outline))
    if (v->gRule) r1 = v->gRule;
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ((*r1)->sizeCount, 3);
  EXPECT_EQ((*r1)->baseSize, 1);
  EXPECT_STREQ((*r1)->sizeNames[2], "L");
  // Deltas are measured from the base size, M at index 1: S is one step below at (-1, -2), M is
  // zero and L one step above at (1, 2).
  EXPECT_NEAR((*r1)->deltas[0].x, -1.0, 1e-9);
  EXPECT_NEAR((*r1)->deltas[0].y, -2.0, 1e-9);
  EXPECT_NEAR((*r1)->deltas[2].x, 1.0, 1e-9);
  EXPECT_NEAR((*r1)->deltas[2].y, 2.0, 1e-9);
  EXPECT_FALSE((*pat1)->upkeep & kUpkeepAltSets);

  // Two dimensions, 3 x 2: the first dimension named by the names' first parts.
  PgsSizeSet two;
  two.multi = true;
  const double v0[3] = {38, 40, 42};
  for (double a : v0)
    for (int b = 1; b <= 2; b++) {
      PgsSize s;
      s.name = std::to_string((int)a) + "." + (b == 1 ? "A" : "B");
      s.dims[0] = a;
      s.dims[1] = b;
      two.sizes.push_back(s);
    }
  two.values[0] = {38, 40, 42};
  two.names[0] = {"38", "40", "42"};
  two.values[1] = {1, 2};
  two.names[1] = {"A", "B"};
  for (int d = 2; d < 4; d++) two.values[d] = {0}, two.names[d] = {""};
  std::vector<PgsLine> s2 = square(0, 0, 100);
  s2[1].points[1] = graded(false);
  s2[2].points[0] = graded(false);
  PgsPiece p2 = pieceOf(s2, "TWO");
  p2.sizeSet = &two;
  // Base values 40 and 1 are found separately in each dimension: 40 is index 1 of 38, 40, 42, and
  // 1 is index 0 of 1, 2.
  p2.header.dims[0] = 40;
  p2.header.dims[1] = 1;
  ASSERT_EQ(translate(p2), 1);
  PatRec **pat2 = findPatByName("TWO", gCurPatDoc);
  EXPECT_TRUE((*pat2)->upkeep & kUpkeepAltSets);
  VertexRec *gv = nullptr;
  for (VertexRec *v : ring((*pat2)->outline))
    if (v->gRuleAlt1) gv = v;
  ASSERT_NE(gv, nullptr);
  GRuleRec **a1 = gv->gRuleAlt1, **a2 = gv->gRuleAlt2;
  ASSERT_NE(a2, nullptr);
  EXPECT_EQ((*a1)->sizeCount, 3);
  EXPECT_EQ((*a1)->baseSize, 1);
  EXPECT_STREQ((*a1)->sizeNames[0], "38");
  // Size 42 is one step above the base 40, which gives 10 mm or 1 cm.
  EXPECT_NEAR((*a1)->deltas[2].x, 1.0, 1e-9);
  EXPECT_EQ((*a2)->sizeCount, 2);
  EXPECT_EQ((*a2)->baseSize, 0);
  EXPECT_STREQ((*a2)->sizeNames[1], "B");
  // The point has table 1 only, so nothing grades the second dimension. Its rule is still made,
  // with both sizes and zero deltas.
  EXPECT_TRUE(isZeroGRule(a2));
  ASSERT_NE(gv->gRule, nullptr);
  // Beside the two rules by dimension the vertex has an ordinary one over all 3 x 2 combined
  // sizes.
  EXPECT_EQ((*gv->gRule)->sizeCount, 6);

  // No size set: 80 sizes named by number, and warning 24.
  std::vector<PgsLine> s3 = square(0, 0, 100);
  // Only one of the two merging points has the table this time, and the corner must still get its
  // rule.
  s3[1].points[1] = graded(false);
  PgsPiece p3 = pieceOf(s3, "NONE");
  ASSERT_EQ(translate(p3), 1);
  EXPECT_TRUE(pgsWarned(kPgsWarnNoSizeSet));
  EXPECT_TRUE(gPgsWarnings.slots[7].raised);
  GRuleRec **r3 = nullptr;
  for (VertexRec *v : ring((*findPatByName("NONE", gCurPatDoc))->outline))
    if (v->gRule) r3 = v->gRule;
  ASSERT_NE(r3, nullptr);
  EXPECT_EQ((*r3)->sizeCount, 80);
  EXPECT_STREQ((*r3)->sizeNames[79], "80");
}

TEST_F(PgsTranslate, BreaksSplitTheStepsBetweenSizes) {
  // Five sizes 1 to 5, the piece in size 3, a break at size 2: step 0 up to it, step 1 after.
  PgsSizeSet set;
  for (int i = 1; i <= 5; i++) {
    PgsSize s;
    s.name = std::to_string(i);
    s.dims[0] = i;
    set.sizes.push_back(s);
    set.values[0].push_back(i);
    set.names[0].push_back(s.name);
  }
  PgsPiece p = pieceOf(square(0, 0, 100));
  p.sizeSet = &set;
  p.header.dims[0] = 3;
  PgsGradeTable t;
  t.n = 1;
  t.breaks = {2};
  t.dx = {10, 30};
  t.dy = {0, 0};
  // The caller owns the returned rule and has to dispose of it, or the block count in TearDown no
  // longer matches.
  GRuleRec **r = makePgsGRule(&p, t, 0);
  ASSERT_NE(r, nullptr);
  // The sums run outward from size 3. Size 2 is 3 cm below it, and size 1 another 1 cm below that,
  // so -4; upward each size adds 3, giving 3 and 6.
  const double want[5] = {-4, -3, 0, 3, 6};  // cm: 1 between 1 and 2, 3 from 2 on
  for (int s = 0; s < 5; s++) EXPECT_NEAR((*r)->deltas[s].x, want[s], 1e-9) << s;
  disposeGRule(r);

  // A base size outside the list fails the rule, and with it the piece: nothing is left.
  p.header.dims[0] = 90;
  EXPECT_EQ(makePgsGRule(&p, t, 0), nullptr);
  EXPECT_TRUE(pgsWarned(kPgsWarnSizeIndex));
  PgsPoint g = pt(100, 100, kPgsPointAttr);
  g.attr.has[1] = true;
  g.attr.tables[1] = t;
  p.outline[1].points[1] = g;
  // The text gives the failing piece an annotation as well, so the checks below cover the removal
  // of more than the pattern.
  setSpecial(&p, 7, {text(10, 10, "GONE"), pt(20, 10), pt(30, 10)});
  EXPECT_EQ(translate(p), 0);
  EXPECT_TRUE(pgsWarned(kPgsWarnGradingFailed));
  EXPECT_TRUE(pats().empty());
  EXPECT_TRUE(annots().empty());
}

TEST_F(PgsTranslate, GrainLineSetsTheRotationAndCountsVerticals) {
  struct Case {
    float x0, y0, x1, y1;
    bool vertical;
    double cosA, sinA;
  };
  // The first line runs along y and is counted as vertical; its pattern gets cosine 0 and sine -1.
  // The second runs along x and leaves the pattern unrotated, at cosine 1 and sine 0.
  const Case cases[] = {{50, 10, 50, 90, true, 0, -1}, {10, 50, 90, 50, false, 1, 0}};
  for (const Case &c : cases) {
    PgsPiece p = pieceOf(square(0, 0, 100), c.vertical ? "V" : "H");
    setSpecial(&p, 0, {pt(c.x0, c.y0), pt(c.x1, c.y1)});
    long vertical = 0;
    ASSERT_EQ(translate(p, &vertical), 1);
    EXPECT_EQ(vertical, c.vertical ? 1 : 0);
    PatRec **pat = findPatByName(c.vertical ? "V" : "H", gCurPatDoc);
    EXPECT_NEAR((*pat)->rotCos, c.cosA, 1e-12);
    EXPECT_NEAR((*pat)->rotSin, c.sinA, 1e-12);
    // The grain line's points are no inner points of the pattern.
    EXPECT_EQ(ring((*pat)->innerPoints).size(), 1u);
  }
  PgsPiece none = pieceOf(square(0, 0, 100), "N");
  // A missing grain line brings a warning only; the piece is still translated.
  ASSERT_EQ(translate(none), 1);
  EXPECT_TRUE(pgsWarned(kPgsWarnNoGrain));
}

TEST_F(PgsTranslate, SeamWidthsAndTheSideResetAtAJoin) {
  // The end of segment 0 and the start of segment 1 meet at (100, 0). Corner (1, 0) gives
  // side 2, corner (2, 1) side 1: only end 2 / start 1 is reset, the other pairing is copied.
  struct Case {
    PgsPoint end, start;
    int32_t type, side;
  };
  const Case cases[] = {{drill(100, 0, 1, 0), drill(100, 0, 2, 1), 4, 0},
                        {drill(100, 0, 2, 1), drill(100, 0, 1, 0), 3, 1}};
  int n = 0;
  for (const Case &c : cases) {
    // Drawn so that the outline needs no turning round (which would mirror the corners).
    std::vector<PgsLine> s = {line({pt(0, 0), pt(0, 100)}, 10), line({pt(0, 100), pt(100, 100)}, 10),
                              line({pt(100, 100), pt(100, 0)}, 10), line({pt(100, 0), pt(0, 0)}, 10)};
    s[0].points[1] = c.end;
    s[1].points[0] = c.start;
    // In this outline segments 0 and 1 join at (0, 100), so both corner points are moved there. If
    // their positions differed, they would not merge into one corner.
    s[0].points[1].x = s[1].points[0].x = 0;
    s[0].points[1].y = s[1].points[0].y = 100;
    const std::string name = "J" + std::to_string(n++);
    PgsPiece p = pieceOf(s, name);
    ASSERT_EQ(translate(p), 1);
    PatRec **pat = findPatByName(name.c_str(), gCurPatDoc);
    VertexRec *corner = nullptr;
    for (VertexRec *v : ring((*pat)->outline)) {
      if (v->cornerMode == 2) corner = v;
      ASSERT_NE(v->outEdge, nullptr);
      // The seam width of 10 is halved like the coordinates, and every side must get it, not only
      // those beside the corner.
      EXPECT_DOUBLE_EQ(v->outEdge->ringSeamWidth, 5.0);
    }
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->cornerType, c.type);
    // In the first case the end has side 2 and the start side 1, so the side is reset to 0. In the
    // second the end has side 1 and the start side 2, and the 1 is kept.
    EXPECT_EQ(corner->cornerSide, c.side);
    // The corner length comes from the drill point's value of 10, converted to 1 cm and not halved
    // like a position.
    EXPECT_NEAR(corner->cornerLength, 1.0, 1e-6);
    EXPECT_TRUE((*pat)->upkeep & kUpkeepHasSeam);
    EXPECT_FALSE((*pat)->upkeep & kUpkeepNegSeam);
  }
  PgsPiece neg = pieceOf(square(0, 0, 100, -10), "NEG");
  ASSERT_EQ(translate(neg), 1);
  EXPECT_TRUE((*findPatByName("NEG", gCurPatDoc))->upkeep & kUpkeepNegSeam);
}

TEST_F(PgsTranslate, MirrorLineFromTheSymmetrySegment) {
  std::vector<PgsLine> s = square(0, 0, 100);
  // Segment 3 runs from (0, 100) to (0, 0), so both ends of the mirror line must have x = 0. The
  // hex escape stops after A6 because S is not a hex digit; a letter from A to F there would be
  // read as part of it.
  s[3].name = "\xA6SIMETRICA CADENA";
  PgsPiece p = pieceOf(s, "HALF");
  p.header.symmetry = 1;
  ASSERT_EQ(translate(p), 1);
  PatRec **pat = findPatByName("HALF", gCurPatDoc);
  VertexRec *a = nullptr, *b = nullptr;
  ASSERT_EQ(getPatMirrorLine(pat, &a, &b, 0), 1);
  EXPECT_DOUBLE_EQ(a->pos.x, 0.0);
  EXPECT_DOUBLE_EQ(b->pos.x, 0.0);
  EXPECT_FALSE(pgsWarned(kPgsWarnNoMirror));

  // The header calls for symmetry but no segment has the symmetry name. The piece is kept without
  // a mirror line, and a warning is raised.
  PgsPiece q = pieceOf(square(0, 0, 100), "NOFOLD");
  q.header.symmetry = 1;
  ASSERT_EQ(translate(q), 1);
  EXPECT_TRUE(pgsWarned(kPgsWarnNoMirror));
  EXPECT_TRUE(gPgsWarnings.slots[6].raised);
}

TEST_F(PgsTranslate, DatesThroughThePlatformParsingOrSixNumbers) {
  DateTimeRec d = {2024, 1, 2, 3, 4, 5, 0};
  uint32_t dashed = 0, parsed = 0;
  DateToSeconds(&d, &dashed);
  ASSERT_TRUE(tbParseDateTime("1/2/2003", "10:30", &parsed));
  PgsPiece p = pieceOf(square(0, 0, 100));
  p.hasAttrs = true;
  // Field 3 gives the creation time and field 4 the modification time. The first is six numbers
  // joined by dashes, the second a date and a time that the platform's own parser reads, so each
  // way of reading is used once.
  p.attrs = {"FRONT", "SIZES", "", "2024-01-02-03-04-05", "1/2/2003 10:30"};
  ASSERT_EQ(translate(p), 1);
  EXPECT_EQ((*original())->createTime, dashed);
  EXPECT_EQ((*original())->modTime, parsed);
  EXPECT_FALSE(pgsWarned(kPgsWarnDate));

  PgsPiece q = pieceOf(square(0, 0, 100), "BAD");
  // Two numbers where six are needed, and no form the parser takes either: the date is given up
  // with a warning while the piece goes through.
  q.attrs = {"BAD", "SIZES", "", "2024-01"};
  ASSERT_EQ(translate(q), 1);
  EXPECT_TRUE(pgsWarned(kPgsWarnDate));
}

TEST_F(PgsTranslate, InternalLinesOfPairsAndUnknownInternals) {
  PgsPiece p = pieceOf(square(0, 0, 100));
  // Slot 4 is read in pairs, each becoming an open linked pattern of two vertices; the third point
  // has no partner and makes no line.
  setSpecial(&p, 4, {pt(10, 10), pt(10, 90), pt(20, 10)});  // one line, one point left over
  setSpecial(&p, 5, {pt(50, 50)});
  setSpecial(&p, 2, {pt(60, 60)});
  ASSERT_EQ(translate(p), 1);
  PatRec **pat = original();
  long lines = 0;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **c = (PatRec **)l->object;
    lines++;
    EXPECT_TRUE((*c)->attrs & kAttrOpen);
    EXPECT_EQ(ring((*c)->outline).size(), 2u);
  }
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(pgsWarned(kPgsWarnUnknownInternal));
  // Neither the odd point of slot 4 nor the lone one of slot 5 may turn up among the inner points.
  long inner = 0;
  for (VertexRec *v : ring((*pat)->innerPoints)) inner += v != (*pat)->refPoint;
  EXPECT_EQ(inner, 1);  // slot 2's point
}

TEST_F(PgsTranslate, EveryDamagedFormOfThePgsFixtureIsTranslatedOrRefused) {
  const pgsfix::Bytes good = pgsfix::shirtPgs();
  long made = 0;
  auto run = [&](const pgsfix::Bytes &b) {
    // Each form gets a new document, so a pattern found in it can only come from this form. The
    // old document goes first, which also keeps the final block count right.
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
    alertLogClear();
    clearQuestionLog();
    // A PGS file is accepted by its name and damage is found only when the piece is read, so even
    // the empty form must open.
    ASSERT_EQ(openPgsRun("SHIRT.PGS", b.data(), (long)b.size()), 1);
    int done = 0;
    long vertical = 0;
    std::unique_ptr<PgsPiece> piece = readPgsPiece(&done);
    int ok = 0;
    if (piece) ok = translatePgsPiece(piece.get(), "SHIRT.PGS", piece->number, &vertical);
    made += ok;
    /* Not read: the continue question was asked. Read and not translated: the driver counts
       it among the patterns that could not be interpreted. */
    EXPECT_TRUE(piece || gQuestionCount > 0) << b.size();
    // A pattern is present exactly when the translation reported success; a refused piece must
    // leave none behind.
    EXPECT_EQ((*gCurPatDoc)->firstPat != nullptr, ok != 0) << b.size();
    gPgsRun = PgsRun{};
  };
  // Runs from the empty file to the complete one. The last round is undamaged, so at least one
  // translation has to succeed.
  for (size_t n = 0; n <= good.size(); n++) run(pgsfix::Bytes(good.begin(), good.begin() + (long)n));
  EXPECT_GE(made, 1);
  for (size_t i = 0; i < good.size(); i++)
    for (uint8_t x : {(uint8_t)0xFF, (uint8_t)0x01}) {
      pgsfix::Bytes b = good;
      b[i] ^= x;
      run(b);
    }
}

// The PGS fixture, read from its bytes, is the rectangle another system writes: four straight
// sides between corners (no curve point), 200 by 300 units, its graded corner keeping its rule
// and the 5-unit seam built, so that the piece can go on to a marker.
TEST_F(PgsTranslate, TheShirtFixtureBecomesARectangleWithItsSeam) {
  const pgsfix::Bytes bytes = pgsfix::shirtPgs();
  ASSERT_EQ(openPgsRun("SHIRT.PGS", bytes.data(), (long)bytes.size()), 1);
  int done = 0;
  std::unique_ptr<PgsPiece> piece = readPgsPiece(&done);
  ASSERT_NE(piece, nullptr);
  ASSERT_EQ(translate(*piece), 1);
  gPgsRun = PgsRun{};
  PatRec **p = original();
  ASSERT_NE(p, nullptr);
  std::vector<VertexRec *> corners = ring((*p)->outline);
  ASSERT_EQ(corners.size(), 4u);
  // The starting values lie far outside the piece, so the first corner replaces them all.
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  int graded = 0;
  for (VertexRec *v : corners) {
    EXPECT_NE(v->kind, kVertexCurve);
    EXPECT_EQ(v->outEdge->curveType, kCurveLine);
    minX = std::min(minX, v->pos.x), maxX = std::max(maxX, v->pos.x);
    minY = std::min(minY, v->pos.y), maxY = std::max(maxY, v->pos.y);
    graded += v->gRule != nullptr;
  }
  EXPECT_DOUBLE_EQ(maxX - minX, 200.0);
  EXPECT_DOUBLE_EQ(maxY - minY, 300.0);
  // Only one corner of the fixture has a grade table; a higher count would mean that its rule had
  // spread to others.
  EXPECT_EQ(graded, 1);
  EXPECT_NE((*p)->cutLine, nullptr) << "the seam is built";
  EXPECT_EQ(ring((*p)->cutLine).size(), 4u);
  EXPECT_FALSE(pgsWarned(kPgsWarnPointGraded));
}

// A part behind a gap whose two points run together (a damaged coordinate) is no outline: the
// closed loop after it stays the piece, whole, with no cut-out of one vertex beside it.
TEST_F(PgsTranslate, APartOfOnePointBehindAGapIsDropped) {
  // The first part's points are 0.02 apart and count as one. The jump to (400, 0) then begins a
  // new part, which closes over three segments and leaves three vertices.
  PgsPiece p = pieceOf({line({pt(0, 0), pt(-0.02f, 0)}), line({pt(400, 0), pt(400, 600)}),
                        line({pt(400, 600), pt(0, 600)}), line({pt(0, 600), pt(400, 0)})});
  ASSERT_EQ(translate(p), 1);
  ASSERT_EQ(pats().size(), 1u);
  EXPECT_EQ(ring((*original())->outline).size(), 3u);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

TEST(PgsGarmentName, StreamNamesAreMadeSafe) {
  const std::pair<const char *, const char *> cases[] = {
      {"SHIRT", "SHIRT.GAR"},
      {"SHIRT.V2.", "SHIRT V2.GAR"},
      {"../../etc/passwd", "-  -etc-passwd.GAR"},
      {"", "MODEL.GAR"},
      {"...", "MODEL.GAR"},
  };
  // Dots become spaces, slashes become dashes, and spaces at either end are dropped before .GAR is
  // added. So "../../etc/passwd" turns into "  -  -etc-passwd" and loses its two leading spaces. A
  // name with nothing left, such as "...", becomes MODEL.
  for (const auto &c : cases) {
    const std::string got = pgsGarmentFileName(c.first);
    EXPECT_EQ(got, c.second) << c.first;
    EXPECT_EQ(got.find('/'), std::string::npos);
  }
}

class PgsGarment : public PgsTranslate {
 protected:
  void SetUp() override {
    // Must come before the base SetUp counts the memory blocks, because these buffers outlive the
    // test and would otherwise look like a leak.
    ASSERT_EQ(initSizeTables(), 1);  // the program's size-name buffers, made once
    PgsTranslate::SetUp();
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folders.
    top = fs::temp_directory_path() / ("pgsgar_" + std::to_string(getpid()));
    fs::create_directories(top);
    const char *old = getenv("XDG_DATA_HOME");
    hadData = old != nullptr;
    // Copies the text, because the pointer from getenv need not stay valid after setenv.
    keepData = old ? old : "";
    // The error log is written below this folder. A folder of its own gives each test an empty log
    // and leaves the user's data alone.
    setenv("XDG_DATA_HOME", (top / "data").c_str(), 1);
    savedGarment = gCurGarment;
    gCurGarment = newDefaultGarment();
    ASSERT_NE(gCurGarment, nullptr);
  }
  void TearDown() override {
    // The garment was made after the base class counted the blocks, so it has to go before the
    // base TearDown counts them again.
    disposeGarment(gCurGarment);
    gCurGarment = savedGarment;
    // A variable that was not set before is removed, not set to an empty string, since a program
    // can tell the two apart.
    if (hadData) setenv("XDG_DATA_HOME", keepData.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(top);
    PgsTranslate::TearDown();
  }
  std::filesystem::path top;
  bool hadData = false;
  std::string keepData;
  GarmentRec **savedGarment = nullptr;
};

TEST_F(PgsGarment, PiecesJoinInOrderWithQuantitiesAndAMissingOneIsLogged) {
  for (const char *n : {"FRONT", "BACK", "SLEEVE"}) {
    PgsPiece p = pieceOf(square(0, 0, 100), n);
    ASSERT_EQ(translate(p), 1);
  }
  PgsModel m;
  m.streamName = "SHIRT";
  // The second field is the order number and the fifth the quantity. The lines are shuffled so
  // that the articles can come out as FRONT, BACK, SLEEVE only by sorting on 1, 2, 3. POCKET has
  // no pattern in the document and makes no article.
  m.lines = {{"SLEEVE", "3", "", "0", "2", "0", "0"},
             {"FRONT", "1", "", "0", "1", "0", "0"},
             {"POCKET", "4", "", "0", "1", "0", "0"},
             {"BACK", "2", "", "0", "1", "1", "0"}};  // a quantity the garment cannot take
  setupPgsGarment(m, "SHIRT.EXP");
  std::vector<ArticleRec **> a;
  for (ArticleRec **x = (*gCurGarment)->articles; x; x = (*x)->next) a.push_back(x);
  ASSERT_EQ(a.size(), 3u);
  const char *names[3] = {"FRONT", "BACK", "SLEEVE"};
  for (size_t i = 0; i < 3; i++) EXPECT_STREQ((*a[i])->name, names[i]);
  EXPECT_EQ((*a[0])->quantity, 1);
  EXPECT_EQ((*a[2])->quantity, 2);
  EXPECT_TRUE(pgsWarned(kPgsWarnQuantities));
  EXPECT_TRUE(gPgsWarnings.slots[2].raised);

  std::ifstream in(pgsErrLogPath());
  std::stringstream got;
  got << in.rdbuf();
  // Compares the whole log, so the three pieces that were found must not have written anything to
  // it.
  EXPECT_EQ(got.str(), "FILE: SHIRT.EXP\t\tPOCKET: Set garment info: can't find pattern in file.\n");
}

TEST_F(PgsGarment, ASeamThatCannotBeBuiltIsLogged) {
  // 10 mm wide segments give 5 mm of seam on a 100 mm square; -300 mm (150 mm inward) leaves
  // no cut line to build. Only the failure is logged, and the piece is still taken.
  PgsPiece good = pieceOf(square(0, 0, 100, 10), "GOOD");
  ASSERT_EQ(translate(good), 1);
  PgsPiece bad = pieceOf(square(0, 0, 100, -300), "BAD");
  ASSERT_EQ(translate(bad), 1);
  // A failed seam does not undo the pattern, unlike a failed grade rule, which removes the whole
  // piece.
  EXPECT_NE(findPatByName("BAD", gCurPatDoc), nullptr);
  std::ifstream in(pgsErrLogPath());
  std::stringstream got;
  got << in.rdbuf();
  // GOOD does not appear, so a seam that was built logs nothing. The pattern number is the piece's
  // own, which pieceOf sets to 1.
  EXPECT_EQ(got.str(), "FILE: T.EXP\tPattern: 1\t\tBAD  :  Seam could not be added!\n");
}

}  // namespace
