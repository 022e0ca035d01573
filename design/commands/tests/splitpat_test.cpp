// Cutting a pattern in two along its split line: the shapes the splice must handle (ends inside
// edges, ends on vertices, a bite out of one edge), what the pieces carry away (inner points,
// the reference point, darts), the command's undo and its behaviour when memory runs out, and
// reversing or deleting the split line.
#include "undofixture.h"

#include <math.h>

#include <algorithm>

#include "design/commands/runsplines.h"
#include "design/commands/splitpat.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/seamwidth.h"
#include "geometry/spline.h"
#include "patmodel/darts.h"
#include "patmodel/innerpts.h"
#include "patmodel/seam.h"
#include "patmodel/split.h"
#include "platform/base/tests/alloc_sweep.h"
#include "services/ui/messages.h"

namespace {

using namespace undotest;

// The shoelace sum over straight chords between neighbouring vertices, halved. A counter-clockwise
// ring gives a positive area: the rectangle 0..10 x 0..4 adds 0, 40, 40 and 0, so the result is
// 40. The ring must be closed and not null, because the loop reads its first vertex before any
// test.
double ringArea(const VertexRec *first) {
  double a = 0;
  const VertexRec *v = first;
  do {
    a += v->pos.x * v->next->pos.y - v->next->pos.x * v->pos.y;
    v = v->next;
  } while (v != first);
  return a / 2;
}

// Copies the positions out, starting at the given vertex, so a list taken before a change can
// still be compared after it. Two lists are equal only if the rings also start at the same point.
std::vector<std::pair<double, double>> ringPts(const VertexRec *first) {
  std::vector<std::pair<double, double>> a;
  const VertexRec *v = first;
  do {
    a.push_back({v->pos.x, v->pos.y});
    v = v->next;
  } while (v != first);
  return a;
}

int patCount(PatDoc **doc) {
  int n = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) n++;
  return n;
}

class SplitPatTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    keepMessagesLoaded(kMsgDartCut);
  }
  /* The rectangle 0..10 x 0..4, counter-clockwise from the origin. */
  PatRec **rect() { return addPat({{0, 0}, {10, 0}, {10, 4}, {0, 4}}, "R"); }
  // Here s and e are the indices of the outline edges on which the line's first and last points
  // lie. Edge i leaves vertex i, so on rect() 0 is the bottom, 1 the right side, 2 the top and 3
  // the left side.
  static void addSplit(PatRec **pat, const std::vector<DPoint> &pts, int s, int e) {
    addSplitLine(pat, pts, s, e);
  }
  // Used by the tests that go through the command, which works on the selection. splitPatAtSplit
  // is given its pattern directly and needs no selection.
  void select(PatRec **p) {
    selectWhole(p);
    invalSelSummary();
  }
};

TEST_F(SplitPatTest, ShapesSplitIntoTwoRingsWhoseAreasSumToTheOriginal) {
  struct Case {
    const char *name;
    std::vector<DPoint> split;
    int s, e;
    // Kept is the pattern that was split, which stays in its own record; new is the piece cut off,
    // which gets a second one.
    double keptArea, newArea;
    size_t keptCount, newCount;
  };
  // The expected values follow one rule: the pattern keeps the side to the left of the line's
  // direction. Going down at x = 4, left is towards larger x, so it keeps 6 x 4 = 24 and loses 4 x
  // 4 = 16. The bite is a triangle of base 4 and height 2, area 4. The larger piece there has the
  // 4 corners plus the 3 line points, 7 vertices, and the bite has just the 3 line points.
  const Case cases[] = {
      /* ends inside the top and the bottom edge: two rectangles */
      {"across", {{4, 4}, {4, 0}}, 2, 0, 24, 16, 4, 4},
      /* ends on the vertices (10, 4) and (0, 0): no vertex added, two triangles */
      {"corners", {{10, 4}, {0, 0}}, 1, 3, 20, 20, 3, 3},
      /* from the bottom edge back to it, the start toward its start vertex: a bite */
      {"bite", {{3, 0}, {5, 2}, {7, 0}}, 0, 0, 36, 4, 7, 3},
      /* the same line the other way: the pattern keeps the bite */
      {"bite reversed", {{7, 0}, {5, 2}, {3, 0}}, 0, 0, 4, 36, 3, 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PatRec **p = rect();
    addSplit(p, c.split, c.s, c.e);
    ASSERT_EQ(splitPatAtSplit(p, 0), 1);
    ASSERT_EQ(patCount(doc()), 2);
    // The new piece is put at the head of the document's list, directly before the pattern it came
    // from. The other tests fetch it in the same way.
    PatRec **n = (*doc())->firstPat;
    ASSERT_NE(n, p);
    EXPECT_EQ((*n)->next, p);
    // The line is used up by the split, so the kept pattern has none left.
    EXPECT_EQ((*p)->split, nullptr);
    EXPECT_NEAR(ringArea((*p)->outline), c.keptArea, 1e-9);
    EXPECT_NEAR(ringArea((*n)->outline), c.newArea, 1e-9);
    EXPECT_EQ(ringPts((*p)->outline).size(), c.keptCount);
    EXPECT_EQ(ringPts((*n)->outline).size(), c.newCount);
    EXPECT_EQ(countVertices((*p)->outline), (long)c.keptCount);
    EXPECT_TRUE(checkPatDoc(doc()));
    /* The piece cut off moved apart by the separation along the line's normal. */
    const DPoint d = makeDPt(c.split.back().x - c.split.front().x,
                             c.split.back().y - c.split.front().y);
    const double len = sqrt(d.x * d.x + d.y * d.y);
    // The separation is held in the pending offsets, not in the vertex positions. Only the
    // difference between the two offsets is checked, and without its sign, so either piece may be
    // the one that moves. For "across", d is (0, -4) and the offset 10 in x and 0 in y; for
    // "corners", d is (-10, -4), which gives about 3.71 and 9.28. The bite uses its first and last
    // point only, so its middle point has no influence.
    const DPoint off = makeDPt((*n)->pendingOffset.x - (*p)->pendingOffset.x,
                               (*n)->pendingOffset.y - (*p)->pendingOffset.y);
    EXPECT_NEAR(fabs(off.x), 10 * fabs(d.y) / len, 1e-9);
    EXPECT_NEAR(fabs(off.y), 10 * fabs(d.x) / len, 1e-9);
    while ((*doc())->firstPat) deletePat((*doc())->firstPat, 1);
  }
}

// A split that ends on existing vertices needs each of them twice, once in either ring. Different
// corner types on the two ends show whether the second vertex is a full copy or a bare point.
TEST_F(SplitPatTest, EndsOnVerticesPassTheirAttributesToBothPieces) {
  PatRec **p = rect();
  nthVertex(p, 2)->cornerType = 5;  /* (10, 4) */
  nthVertex(p, 0)->cornerType = 7;  /* (0, 0) */
  addSplit(p, {{10, 4}, {0, 0}}, 1, 3);
  ASSERT_EQ(splitPatAtSplit(p, 0), 1);
  PatRec **n = (*doc())->firstPat;
  for (PatRec **q : {p, n}) {
    int found = 0;
    VertexRec *v = (*q)->outline;
    do {
      // Counts only when position and corner type both match, so a vertex that lost its type
      // leaves the total below 2, just as a missing vertex does. The positions can be compared
      // exactly because the line's ends are given the same coordinates as the corners.
      if (v->pos.x == 10 && v->pos.y == 4) found += v->cornerType == 5;
      if (v->pos.x == 0 && v->pos.y == 0) found += v->cornerType == 7;
      // Points of the split line carry this flag while they belong to the line. Once they are part
      // of an outline it has to be gone from every vertex of both rings.
      EXPECT_FALSE(v->flags & kVFlagSplitLine);
      v = v->next;
    } while (v != (*q)->outline);
    EXPECT_EQ(found, 2);
  }
}

TEST_F(SplitPatTest, InnerPointsGoByRegionAndTheReferencePointIsInBoth) {
  PatRec **p = rect();
  addPatRefPoint(p);
  addPatPoint(2, 2, p);
  addPatPoint(8, 2, p);
  addPatPoint(1, 1, p);
  addSplit(p, {{4, 4}, {4, 0}}, 2, 0);
  ASSERT_EQ(splitPatAtSplit(p, 0), 1);
  PatRec **n = (*doc())->firstPat;
  // Collects the x positions of the ordinary inner points. The reference point is left out of the
  // list, but its owner is checked with the others, since a point that changes pieces must also
  // change its owner.
  auto xs = [](PatRec **q) {
    std::vector<double> a;
    VertexRec *v = (*q)->innerPoints;
    // A pattern without inner points has a null ring, which the loop below could not start on.
    if (!v) return a;
    do {
      if (v != (*q)->refPoint) a.push_back(v->pos.x);
      EXPECT_EQ(v->owner, q);
      v = v->next;
    } while (v != (*q)->innerPoints);
    return a;
  };
  // The cut is at x = 4 and the pattern keeps 4..10, so only the point at x = 8 stays. The points
  // at 2 and 1 go to the new piece; just their number is checked, which leaves their order in the
  // ring open.
  EXPECT_EQ(xs(p), std::vector<double>({8}));
  EXPECT_EQ(xs(n).size(), 2u);
  ASSERT_NE((*p)->refPoint, nullptr);
  ASSERT_NE((*n)->refPoint, nullptr);
  // Both pieces must have a reference point vertex of their own; one shared vertex would sit in
  // two rings with a single owner.
  EXPECT_NE((*p)->refPoint, (*n)->refPoint);
  EXPECT_EQ((*p)->refPoint->pos.x, kRefPointPos);
  EXPECT_TRUE(checkPatDoc(doc()));
}

TEST_F(SplitPatTest, DartAcrossTheLineGoesWithMessageAndOthersStay) {
  /* A wide pattern with a dart on each side of x = 10 and one whose middle is the split's end. */
  PatRec **p = addPat({{0, 0}, {4, 0}, {5, -0.5}, {6, 0}, {9, 0}, {10, -0.5}, {11, 0}, {14, 0},
                       {15, -0.5}, {16, 0}, {20, 0}, {20, 10}, {0, 10}});
  addPatRefPoint(p);
  VertexRec *tipL = addPatPoint(5, 3, p), *tipR = addPatPoint(15, 3, p),
            *tipX = addPatPoint(10, 3, p);
  // The arguments after the tip are the dart's middle vertex and then its two outer vertices: here
  // (5, -0.5) between (4, 0) and (6, 0).
  ASSERT_EQ(addDart(tipL, nthVertex(p, 2), nthVertex(p, 1), nthVertex(p, 3), p), 1);
  ASSERT_EQ(addDart(tipX, nthVertex(p, 5), nthVertex(p, 4), nthVertex(p, 6), p), 1);
  ASSERT_EQ(addDart(tipR, nthVertex(p, 8), nthVertex(p, 7), nthVertex(p, 9), p), 1);
  // Edge 4 runs from (9, 0) to (10, -0.5), so the line ends on that edge's end vertex, which is
  // the middle of the dart at tipX. The outer vertices of that dart, at x = 9 and x = 11, then
  // fall on different pieces.
  addSplit(p, {{10, 10}, {10, -0.5}}, 11, 4);
  clearMessageLog();
  ASSERT_EQ(splitPatAtSplit(p, 0), 1);
  PatRec **n = (*doc())->firstPat;
  auto count = [](PatRec **q) {
    int k = 0;
    for (DartRec *d = (*q)->darts; d; d = d->next) k++;
    return k;
  };
  EXPECT_EQ(gMessageCount, 1);
  EXPECT_EQ(gLastMessage, kMsgDartCut);
  // Of the three darts, the one cut through is removed, with a single message. The other two are
  // divided one to each piece, so neither is lost or listed twice.
  EXPECT_EQ(count(p) + count(n), 2);
  EXPECT_EQ(count(p), 1);
  EXPECT_EQ(count(n), 1);
  EXPECT_TRUE(checkPatDarts(p));
  EXPECT_TRUE(checkPatDarts(n));
  EXPECT_TRUE(checkPatDoc(doc()));
}

TEST_F(SplitPatTest, SplitEndVerticesAreTheLineEndsOrTheVerticesTheyLieOn) {
  PatRec **p = rect();
  addSplit(p, {{4, 4}, {10, 0}}, 2, 0);  /* inside the top edge, on vertex (10, 0) */
  // The line's points form a closed ring too: its first vertex is the start, and the one before
  // that, reached through prev, is the end.
  const VertexRec *r = (*p)->split->ring;
  EXPECT_EQ(isSplitEndVertex(r, p), 1);
  EXPECT_EQ(isSplitEndVertex(r->prev, p), 1);
  /* One end inside an edge: every end vertex of both edges counts. */
  for (int i = 0; i < 4; i++) EXPECT_EQ(isSplitEndVertex(nthVertex(p, i), p), 1) << i;
  // Here both ends lie on vertices, so only those two count: edge 0 ends in vertex 1 and edge 2 in
  // vertex 3. The start vertices of the same edges, 0 and 2, do not.
  PatRec **q = square(20, 0);
  addSplit(q, {{30, 0}, {20, 10}}, 0, 2);  /* on vertices (30, 0) and (20, 10) */
  const int want[4] = {0, 1, 0, 1};
  for (int i = 0; i < 4; i++) EXPECT_EQ(isSplitEndVertex(nthVertex(q, i), q), want[i]) << i;
}

// The group is a ring linked through groupNext, so the new piece must be inserted into it without
// breaking the way back to the first member.
TEST_F(SplitPatTest, PieceCutOffJoinsThePatternsGroup) {
  PatRec **p = rect();
  PatRec **o = square(30, 0);
  group({p, o});
  addSplit(p, {{4, 4}, {4, 0}}, 2, 0);
  select(p);
  ASSERT_EQ(doSplitPatCmd(), 1);
  PatRec **n = (*doc())->firstPat;
  ASSERT_NE(n, p);
  int members = 0;
  PatRec **g = p;
  do {
    members++;
    // The limit of 10 ends the walk when the ring has been closed without p in it; otherwise a
    // wrong link would hang the test instead of failing it.
    g = (*g)->groupNext;
  } while (g && g != p && members < 10);
  EXPECT_EQ(members, 3);
  EXPECT_NE((*n)->groupNext, nullptr);
  EXPECT_TRUE(checkPatDoc(doc()));
}

// Linked copies, annotations and images each have a link list on the pattern. For an object that
// changes pieces, its back reference and its entry in the list have to move together, and both are
// checked.
TEST_F(SplitPatTest, AttachmentsGoWithThePieceTheyLieOn) {
  /* Cut at x = 80: the pattern keeps 80..200, the piece cut off is 0..80. */
  PatRec **p = addPat({{0, 0}, {200, 0}, {200, 80}, {0, 80}}, "P");
  addSplit(p, {{80, 80}, {80, 0}}, 2, 0);
  // The objects lie clearly on one side of the cut at x = 80: the left copy, left note and image
  // start at x = 10, the right copy at 150 and the right note at 120.
  PatRec **leftCopy = square(10, 10, 20, "left copy"), **rightCopy = square(150, 10, 20, "right copy");
  ASSERT_EQ(linkChildPat(leftCopy, p, kLinkOwned, 3), 1);
  ASSERT_EQ(linkChildPat(rightCopy, p, 0, 0), 1);
  AnnotRec *leftNote = addAnnot("L", 10, 10), *rightNote = addAnnot("R", 120, 10);
  ImageObjRec *leftImage = addImage("left.png", 10, 40);
  ASSERT_EQ(attachAnnotToPat(leftNote, p, kLinkOwned), 1);
  ASSERT_EQ(attachAnnotToPat(rightNote, p, 0), 1);
  ASSERT_EQ(attachImageToPat(leftImage, p, kLinkOwned), 1);
  makePatRgn(leftCopy);
  makePatRgn(rightCopy);
  gQuietAlerts = 1;  /* images do not follow a moved pattern yet: an internal message */
  ASSERT_EQ(splitPatAtSplit(p, 0), 1);
  gQuietAlerts = 0;
  PatRec **n = (*doc())->firstPat;
  ASSERT_NE(n, p);
  EXPECT_EQ((*leftCopy)->parent, n);
  EXPECT_EQ((*rightCopy)->parent, p);
  ASSERT_NE(findCopyLink(leftCopy), nullptr);
  // The left links were made with other flags than the right ones, so a link that was newly made
  // with default values, rather than moved, would show here.
  EXPECT_EQ(findCopyLink(leftCopy)->linkFlags, kLinkOwned) << "the link keeps its flags";
  EXPECT_EQ(findCopyLink(leftCopy)->linkFlags2, 3);
  EXPECT_EQ(leftNote->owner, n);
  EXPECT_EQ(rightNote->owner, p);
  EXPECT_EQ(leftImage->owner, n);
  ASSERT_NE((*n)->annotLinks, nullptr);
  EXPECT_EQ((*n)->annotLinks->object, (void *)leftNote);
  EXPECT_EQ((*n)->annotLinks->linkFlags, kLinkOwned);
  ASSERT_NE((*p)->annotLinks, nullptr);
  EXPECT_EQ((*p)->annotLinks->object, (void *)rightNote);
  // The left note's link must be gone from the old list as well; if it stayed, one note would be
  // linked to two patterns.
  EXPECT_EQ((*p)->annotLinks->next, nullptr);
  EXPECT_EQ((*p)->imageLinks, nullptr);
  EXPECT_EQ(danglingRefs(doc()), "");
  EXPECT_TRUE(checkPatDoc(doc()));
}

TEST_F(SplitPatTest, SplineEdgeCutAtItsDeepestPointKeepsItsCurveInBothPieces) {
  PatRec **p = addPat({{0, 0}, {50, -5}, {100, 0}, {100, 40}, {0, 40}});
  // Turns the two bottom edges, from (0, 0) through (50, -5) to (100, 0), into one spline edge.
  // The outline then has four edges, which makes the top edge number 2 in the split below; before
  // the conversion it was number 3.
  ASSERT_EQ(convertRunToSpline(nthVertex(p, 0), nthVertex(p, 2)), 1);
  ASSERT_EQ((*p)->outline->outEdge->curveType, kCurveSpline);
  /* From the top edge down to the bottom of the curve. */
  addSplit(p, {{50, 40}, {50, -5}}, 2, 0);
  ASSERT_EQ(splitPatAtSplit(p, 0), 1);
  PatRec **n = (*doc())->firstPat;
  for (PatRec **q : {p, n}) {
    int splines = 0;
    double lowest = 0;
    VertexRec *v = (*q)->outline;
    do {
      EdgeRec *e = v->outEdge;
      if (e->curveType == kCurveSpline) {
        splines++;
        const DPoint *pts = (const DPoint *)*e->spline->pts;
        // Takes the lowest stored point of the curve. The limit of -4.5 below leaves room for
        // stored points that do not hit the bottom at -5 exactly, yet fails if the half was
        // replaced by a flat edge.
        for (long i = 0; i < splinePtCount(e->spline); i++) lowest = std::min(lowest, pts[i].y);
        /* The curve runs between the edge's own vertices. */
        EXPECT_NEAR(pts[0].x, e->start->pos.x, 1e-6);
        EXPECT_NEAR(pts[0].y, e->start->pos.y, 1e-6);
        EXPECT_NEAR(pts[splinePtCount(e->spline) - 1].x, e->end->pos.x, 1e-6);
        EXPECT_NEAR(pts[splinePtCount(e->spline) - 1].y, e->end->pos.y, 1e-6);
      }
      v = v->next;
    } while (v != (*q)->outline);
    // The line cuts the one spline edge in two, so each piece has exactly one; the edge made from
    // the split line must not become a spline.
    EXPECT_EQ(splines, 1) << (q == p ? "kept" : "cut off");
    EXPECT_LT(lowest, -4.5) << "the half of the curve reaches down to its bottom";
  }
  EXPECT_TRUE(checkPatDoc(doc()));
}

TEST_F(SplitPatTest, ShownSeamIsRebuiltOnBothPiecesAndGradedOutlinesOnRequest) {
  PatRec **p = addPat({{0, 0}, {100, 0}, {100, 40}, {0, 40}});
  setRingSeamWidth((*p)->outline, 5);
  commitPatSeamWidths(p);
  (*p)->upkeep |= kUpkeepHasSeam;
  ASSERT_EQ(refreshCutLine(p), 1);
  (*p)->status |= kStatusSeamShown;
  gradeOver(p, {"S", "M", "L"});
  ASSERT_EQ(buildGradedBounds(p), 1);
  addSplit(p, {{40, 40}, {40, 0}}, 2, 0);
  // The second argument asks for the graded outlines to be rebuilt on both pieces. The other tests
  // pass 0.
  ASSERT_EQ(splitPatAtSplit(p, 1), 1);
  PatRec **n = (*doc())->firstPat;
  for (PatRec **q : {p, n}) {
    SCOPED_TRACE(q == p ? "kept" : "cut off");
    EXPECT_NE((*q)->cutLine, nullptr) << "the seam allowance is there at once";
    EXPECT_FALSE((*q)->status & kStatusSeamStale);
    EXPECT_NE((*q)->gradedBounds, nullptr);
  }
  EXPECT_TRUE(checkPatDoc(doc()));
}

// One faulty dart must not stop the loop that hands out the darts: the split still succeeds, the
// faulty dart is dropped with an internal message and the sound ones reach their pieces.
TEST_F(SplitPatTest, DartWithoutOwnerIsDroppedAndTheOthersStillDistributed) {
  PatRec **p = addPat({{0, 0}, {4, 0}, {5, -0.5}, {6, 0}, {14, 0}, {15, -0.5}, {16, 0},
                       {20, 0}, {20, 10}, {0, 10}});
  VertexRec *tipL = addPatPoint(5, 3, p), *tipR = addPatPoint(15, 3, p),
            *tipBad = addPatPoint(12, 3, p);
  ASSERT_EQ(addDart(tipL, nthVertex(p, 2), nthVertex(p, 1), nthVertex(p, 3), p), 1);
  ASSERT_EQ(addDart(tipR, nthVertex(p, 5), nthVertex(p, 4), nthVertex(p, 6), p), 1);
  ASSERT_EQ(addDart(tipBad, nthVertex(p, 5), nthVertex(p, 4), nthVertex(p, 6), p), 1);
  /* The faulty dart first in the list: its tip belongs to no pattern's rings any more. */
  DartRec **link = &(*p)->darts;
  while (*link && (*link)->tip != tipBad) link = &(*link)->next;
  ASSERT_NE(*link, nullptr);
  DartRec *bad = *link;
  *link = bad->next;
  bad->next = (*p)->darts;
  (*p)->darts = bad;
  tipBad->flags |= kVFlagHidden;
  addSplit(p, {{10, 10}, {10, 0}}, 8, 3);
  alertLogClear();
  gQuietAlerts = 1;
  ASSERT_EQ(splitPatAtSplit(p, 0), 1);
  gQuietAlerts = 0;
  PatRec **n = (*doc())->firstPat;
  auto count = [](PatRec **q) {
    int k = 0;
    for (DartRec *d = (*q)->darts; d; d = d->next) k++;
    return k;
  };
  EXPECT_EQ(count(p), 1);
  EXPECT_EQ(count(n), 1);
  bool said = false;
  // Other messages may be logged too, so the whole log is searched for the internal one instead of
  // expecting it at a fixed place.
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (alertLogGet(i, &rec) && rec.kind == kAlertLogInternal)
      said |= pstr(rec.text).find("splitDarts: no owner") != std::string::npos;
  }
  EXPECT_TRUE(said);
  EXPECT_FALSE(tipBad->flags & kDartMarks) << "its marks are cleared";
  EXPECT_TRUE(checkPatDarts(p));
  EXPECT_TRUE(checkPatDarts(n));
}

// The saved bytes are taken after the selection is made and before the command runs, so Undo has
// to bring back exactly that state, including the split line and one single pattern.
TEST_F(SplitPatTest, CommandIsUndoneToTheSavedBytes) {
  PatRec **p = rect();
  addPatRefPoint(p);
  addPatPoint(2, 2, p);
  addSplit(p, {{4, 4}, {4, 0}}, 2, 0);
  select(p);
  const std::string before = serialise(doc());
  ASSERT_EQ(doSplitPatCmd(), 1);
  EXPECT_EQ(patCount(doc()), 2);
  EXPECT_TRUE(checkPatDoc(doc()));
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(patCount(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
  EXPECT_TRUE(checkPatDoc(doc()));
}

TEST_F(SplitPatTest, AllocationFailureAnywhereLeavesTheDocumentAsItWas) {
  gQuietAlerts = 1;
  // Each pass builds the same pattern again and lets an allocation fail during the split. A pass
  // in which no failure was triggered means the split needed no further allocation, and it must
  // then succeed.
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    while ((*doc())->firstPat) deletePat((*doc())->firstPat, 1);
    PatRec **p = rect();
    addPatRefPoint(p);
    addPatPoint(2, 2, p);
    addSplit(p, {{4, 4}, {4, 0}}, 2, 0);
    PatRec **n = nullptr;
    const std::string before = serialise(doc());
    (void)n;
    PatRec **cur = p;
    int ok = sweep.run([&] { return splitPatAtSplit(cur, 0); });
    if (!sweep.fired()) {
      EXPECT_EQ(ok, 1);
      return;
    }
    // The failure flag is reset before the checks, so that they do not run under the failure that
    // was provoked.
    gMemFailed = 0;
    // The bytes are compared when the split reports failure and one pattern is left. The
    // structural check below applies to every pass with a failure, whatever the split returned.
    if (ok == 0 && patCount(doc()) == 1) {
      EXPECT_EQ(firstDiff(serialise(doc()), before), "");
    }
    EXPECT_TRUE(checkPatDoc(doc()));
  });
  gQuietAlerts = 0;
}

TEST_F(SplitPatTest, CommandUnderFailingMemoryRestoresTheDocument) {
  gQuietAlerts = 1;
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    // Each pass gets a new document rather than an emptied one, so nothing that earlier passes
    // recorded or selected is carried into the comparison.
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    PatRec **p = rect();
    addSplit(p, {{4, 4}, {4, 0}}, 2, 0);
    addPatRefPoint(p);
    select(p);
    const std::string before = serialise(doc());
    long ok = sweep.run([&] { return doSplitPatCmd(); });
    gMemFailed = 0;
    expectCommandWholeOrNothing(sweep, ok, doc(), before);
  });
  gQuietAlerts = 0;
}

TEST_F(SplitPatTest, ReversingTwiceRestoresTheLineAndFoldedPatternsRefuse) {
  PatRec **p = rect();
  addSplit(p, {{4, 4}, {5, 2}, {4, 0}}, 2, 0);
  SplitRec *s = (*p)->split;
  // These values match the points: the top edge runs from x = 10 to 0, so x = 4 is (10 - 4) / 10 =
  // 0.6 along it, and on the bottom edge from 0 to 10 it is 0.4.
  s->startParam = 0.6;
  s->endParam = 0.4;
  EdgeRec *es = s->startEdge, *ee = s->endEdge;
  const auto pts = ringPts(s->ring);
  ASSERT_EQ(reverseOrDeletePatSplit(p, 1), 1);
  const std::vector<std::pair<double, double>> reversed = {{4, 0}, {5, 2}, {4, 4}};
  // A reversal has to turn round the point order and also exchange the two edges and their
  // parameters. With only one of these done, the ends would no longer lie where their edges say.
  // The parameters are exchanged, not recomputed, so exact comparison holds.
  EXPECT_EQ(ringPts((*p)->split->ring), reversed);
  EXPECT_EQ((*p)->split->startEdge, ee);
  EXPECT_EQ((*p)->split->startParam, 0.4);
  ASSERT_EQ(reverseOrDeletePatSplit(p, 1), 1);
  EXPECT_EQ(ringPts((*p)->split->ring), pts);
  EXPECT_EQ((*p)->split->startEdge, es);
  EXPECT_EQ((*p)->split->endEdge, ee);
  EXPECT_EQ((*p)->split->startParam, 0.6);
  EXPECT_EQ((*p)->split->endParam, 0.4);
  EXPECT_TRUE(checkPatDoc(doc()));

  (*p)->attrs |= kAttrSplitApplied;
  // With the split applied, neither reversing (1) nor deleting (0) is allowed, and the line must
  // still be there after both refusals.
  EXPECT_EQ(reverseOrDeletePatSplit(p, 1), 0);
  EXPECT_EQ(reverseOrDeletePatSplit(p, 0), 0);
  EXPECT_NE((*p)->split, nullptr);
  (*p)->attrs &= (uint8_t)~kAttrSplitApplied;

  select(p);
  const std::string before = serialise(doc());
  // The argument 0 deletes the line through the command, and Undo must restore it byte for byte.
  ASSERT_EQ(doSplitLineCmd(0), 1);
  EXPECT_EQ((*p)->split, nullptr);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

}  // namespace

namespace {

/* The check must end on a ring that runs into a one-vertex loop behind its first vertex. */
TEST(RingHasSelfLoop, FindsAVertexThatIsItsOwnNext) {
  struct Case {
    const char *name;
    std::vector<int> next; /* next[i]: index of vertex i's next vertex */
    int want;
  } cases[] = {
      {"triangle", {1, 2, 0}, 0},
      {"two vertices", {1, 0}, 0},
      {"one vertex", {0}, 1},
      {"loop behind the first", {1, 2, 2}, 1},
  };
  for (const Case &c : cases) {
    // The vector gets its full size before the links are set, because next holds addresses of its
    // elements and a later growth would move them. In the last case 0 leads to 1, 1 to 2 and 2 to
    // itself, so a walk that waits for vertex 0 would never end.
    std::vector<VertexRec> v(c.next.size());
    for (size_t i = 0; i < v.size(); i++) v[i].next = &v[(size_t)c.next[i]];
    EXPECT_EQ(ringHasSelfLoop(&v[0]), c.want) << c.name;
  }
  // A null ring counts as having no loop.
  EXPECT_EQ(ringHasSelfLoop(nullptr), 0);
}

}  // namespace
