// The selection summary against a brute-force count, the edge-chain bits, the first-selected
// and for-each entries and the selection changes.
#include "seltest.h"

#include <random>

#include "patmodel/groups.h"
#include "patmodel/innerpts.h"
#include "patmodel/pattern.h"

namespace {

/* An independent count of what the summary says, from the rings' own links. */
struct Oracle {
  // Indexed by kind number; the random test reads entries 1 to 12 and compares them with selCount.
  long count[14] = {};
  uint32_t bits = 0;
  void note(int k) {
    // Count and bit are kept in step, so bit k is set exactly when count[k] is above zero.
    count[k]++;
    bits |= 1u << k;
  }
};

// Walks the outline ring of each visible pattern once, then its inner points, reading only flags
// and links. It uses none of the summary's own functions, so agreement between the two means
// something.
Oracle bruteForce(PatDoc **doc) {
  Oracle o;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    // Vertices of a hidden pattern may still carry the selection flag, but they must not be
    // counted.
    if ((*p)->status & kStatusHidden) continue;
    VertexRec *first = (*p)->outline, *v = first;
    bool all = true;
    do {
      if (v->flags & kObjSel1) o.note(4);
      else all = false;
      EdgeRec *e = v->outEdge;
      // An edge counts as selected when both its ends are. With vertices 0, 1 and 3 of a ring
      // selected, only the edge from 0 to 1 qualifies. The gap of an open outline is left out even
      // when both ends are selected.
      if (!(e->edgeFlags & kEdgeGap) && (e->start->flags & kObjSel1) && (e->end->flags & kObjSel1)) {
        o.note(5);
        // Each selected edge is noted twice, once as an edge of any type and once under the kind
        // for its curve type.
        o.note(5 + e->curveType);
      }
      v = v->next;
    } while (v != first);
    // A wholly selected outline adds one here on top of its vertices and edges. Inner points have
    // no say in it.
    if (all) o.note(11);
    // Unlike the outline, this list does not close on itself and ends with null.
    for (VertexRec *q = (*p)->innerPoints; q; q = nextPatPoint(q, p))
      if (q->flags & kObjSel1) o.note(3);
  }
  return o;
}

}  // namespace

TEST_F(SelTest, SummaryMatchesBruteForceOverRandomSelections) {
  // The fixed seed gives the same 60 rounds on every run, so the round number in a failure trace
  // is enough to find the case again.
  std::mt19937 rng(67);
  for (int round = 0; round < 60; round++) {
    disposePatList((*gCurPatDoc)->firstPat, 0);
    (*gCurPatDoc)->firstPat = nullptr;
    int pats = 1 + (int)(rng() % 4);
    for (int i = 0; i < pats; i++) {
      std::vector<DPoint> pts;
      // Gives 3 to 8 corners on a circle of radius 40. Centres lie 100 apart, so pattern 0 spans
      // at most -40 to 40 and pattern 1 at most 60 to 140, without overlap.
      int n = 3 + (int)(rng() % 6);
      for (int k = 0; k < n; k++)
        pts.push_back(makeDPt(100 * i + 40 * cos(k * 6.283 / n), 40 * sin(k * 6.283 / n)));
      PatRec **p = addPat(pts, rng() % 3 == 0);
      for (VertexRec *v = (*p)->outline;;) {
        // Only the type changes and no spline is fitted here; the loop at the end of the round
        // turns the edges back into lines before the next round disposes of them.
        if (rng() % 4 == 0) v->outEdge->curveType = kCurveSpline;
        if (rng() % 2 == 0) v->flags |= kObjSel1;
        if ((v = v->next) == (*p)->outline) break;
      }
      if (rng() % 2) {
        VertexRec *q = addPatPoint(100 * i, 0, p);
        if (rng() % 2) q->flags |= kObjSel1;
      }
      // Hiding comes after the selection flags are set, so hidden patterns with selected vertices
      // do occur.
      if (rng() % 5 == 0) (*p)->status |= kStatusHidden;
    }
    // The flags were written directly, so the cached summary has to be dropped before it is asked.
    invalSelSummary();
    Oracle o = bruteForce(gCurPatDoc);
    uint32_t word = summary();
    // Kinds 1 and 2, which the oracle does not note, must come out as zero.
    for (int k = 1; k <= 12; k++) {
      SCOPED_TRACE(testing::Message() << "round " << round << " kind " << k);
      EXPECT_EQ(selCount(k), o.count[k]);
      EXPECT_EQ((word >> k) & 1u, (o.bits >> k) & 1u);
    }
    EXPECT_EQ(state()->anySelected != 0, o.bits != 0);
    EXPECT_TRUE(word & kSumValid);
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      for (VertexRec *v = (*p)->outline;;) {
        v->outEdge->curveType = kCurveLine;
        if ((v = v->next) == (*p)->outline) break;
      }
  }
}

/* Which edges are selected (by their start index) and what bits 16 and 15 say. */
struct ChainCase {
  const char *name;
  bool open;
  std::vector<int> verts;  /* selected vertices of a hexagon */
  int splineEdge;          /* -1 none */
  // The expected values of bit 16, which isSelSingleEdgeChain must match, and of bit 15.
  bool chain, straight;
};

// Edge i leaves vertex i, so vertices {1, 2, 3, 4} select edges 1, 2 and 3, one run, while {0, 1,
// 3, 4} select edges 0 and 3, which do not touch. All six edges of the closed hexagon have no end
// and are no chain; opened, the last edge is a gap and the other five form a run.
TEST_F(SelTest, EdgeChainBits) {
  const ChainCase cases[] = {
      {"one edge", false, {1, 2}, -1, true, true},
      {"a run", false, {1, 2, 3, 4}, -1, true, true},
      {"a run over the ring's start", false, {5, 0, 1}, -1, true, true},
      {"two runs", false, {0, 1, 3, 4}, -1, false, false},
      {"a lone vertex beside a run", false, {0, 1, 3}, -1, false, false},
      {"all edges of a closed outline", false, {0, 1, 2, 3, 4, 5}, -1, false, false},
      {"all edges of an open outline", true, {0, 1, 2, 3, 4, 5}, -1, true, true},
      {"a spline in the run", false, {1, 2, 3}, 2, true, false},
  };
  for (const ChainCase &c : cases) {
    SCOPED_TRACE(c.name);
    disposePatList((*gCurPatDoc)->firstPat, 0);
    (*gCurPatDoc)->firstPat = nullptr;
    PatRec **p = addPat({{0, 0}, {10, 0}, {20, 5}, {20, 15}, {10, 20}, {0, 20}}, c.open);
    if (c.splineEdge >= 0) edge(p, c.splineEdge)->curveType = kCurveSpline;
    for (int i : c.verts) vtx(p, i)->flags |= kObjSel1;
    invalSelSummary();
    EXPECT_EQ(bit(16), c.chain);
    EXPECT_EQ(bit(15), c.straight);
    int straight = -1;
    EXPECT_EQ(isSelSingleEdgeChain(&straight), c.chain ? 1 : 0);
    if (c.splineEdge >= 0) edge(p, c.splineEdge)->curveType = kCurveLine;
  }
}

TEST_F(SelTest, TwoEdgesOnTwoPatternsAreNoChainAndGapEdgesNeverCount) {
  PatRec **a = addPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  PatRec **b = addPat({{50, 0}, {60, 0}, {60, 10}, {50, 10}});
  selectEdge(edge(a, 0), 1);
  selectEdge(edge(b, 0), 1);
  invalSelSummary();
  // Both edges are counted, yet they cannot join into one run across two patterns.
  EXPECT_EQ(selCount(5), 2);
  EXPECT_FALSE(bit(16));
  deselectAll(gCurPatDoc, 1);
  /* The gap of an open outline runs from its last vertex to its first. */
  PatRec **o = addPat({{100, 0}, {110, 0}, {110, 10}, {100, 10}}, true);
  // Selects both ends of the gap edge: the two vertices count, the edge between them does not.
  vtx(o, 3)->flags |= kObjSel1;
  vtx(o, 0)->flags |= kObjSel1;
  invalSelSummary();
  ASSERT_TRUE(edge(o, 3)->edgeFlags & kEdgeGap);
  EXPECT_EQ(selCount(5), 0);
  EXPECT_EQ(selCount(4), 2);
  EXPECT_EQ(getFirstSelObj(5), nullptr);
}

TEST_F(SelTest, WholeSplitLineSetsBit13AndIsOnlyStraightEdges) {
  PatRec **p = addPat({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
  splitOf(p, 0, 2, makeDPt(20, 0), makeDPt(20, 40));
  invalSelSummary();
  EXPECT_FALSE(bit(13));
  EXPECT_FALSE(isSplitSelected());
  selectRing((*p)->split, 1);
  invalSelSummary();
  EXPECT_TRUE(bit(13));
  EXPECT_TRUE(bit(16));
  EXPECT_TRUE(bit(15));
  // The split line is a ring of its own; selecting all of it does not make the outline wholly
  // selected.
  EXPECT_FALSE(bit(11));
  EXPECT_FALSE(bit(14));
  EXPECT_EQ(selCount(5), 1);
  EXPECT_TRUE(isOnlyKindSelected(6));
  // The line's vertices are selected too, but with an edge selected the selection is no longer
  // vertices only.
  EXPECT_FALSE(isOnlyKindSelected(4));
  EXPECT_TRUE(isOnlyKindSelected(15));
  /* A wholly selected closed outline is no second run, but a spline edge on it is met on the
     way: the chain is not straight. */
  PatRec **q = addPat({{100, 0}, {140, 0}, {140, 40}});
  edge(q, 1)->curveType = kCurveSpline;
  selectPat(q, 1);
  invalSelSummary();
  EXPECT_TRUE(bit(16));
  EXPECT_FALSE(bit(15));
  deselectPat(q, 1);
  edge(q, 1)->curveType = kCurveLine;
  /* The whole pattern: bit 14 (a selected pattern with a split line). */
  selectPat(p, 1);
  invalSelSummary();
  EXPECT_TRUE(bit(14));
  EXPECT_TRUE(anySelPatHasSplit());
}

TEST_F(SelTest, SummaryIsCachedUntilInvalidated) {
  PatRec **p = addPat({{0, 0}, {10, 0}, {10, 10}});
  EXPECT_TRUE(isNothingSelected());
  vtx(p, 0)->flags |= kObjSel1;  /* behind the summary's back */
  EXPECT_TRUE(isNothingSelected());
  // Set to 1 so that the zero below shows that invalidating the summary also withdraws the repeat
  // of the last command.
  gCanRepeatCmd = 1;
  invalSelSummary();
  EXPECT_EQ(gCanRepeatCmd, 0);
  EXPECT_FALSE(isNothingSelected());
  EXPECT_TRUE(isOnlyKindSelected(4));
  EXPECT_EQ(getFirstSelVisObj(4), vtx(p, 0));
}

TEST_F(SelTest, GroupedPatternSetsBit17) {
  PatRec **a = addPat({{0, 0}, {10, 0}, {10, 10}});
  PatRec **b = addPat({{20, 0}, {30, 0}, {30, 10}});
  (*a)->groupNext = b;
  (*b)->groupNext = a;
  // Only one member of the two-pattern group ring is selected; selectWholeGroups has to bring in
  // the other.
  selectPat(a, 1);
  invalSelSummary();
  EXPECT_TRUE(bit(17));
  EXPECT_EQ(selectWholeGroups(), 1);
  EXPECT_TRUE(isPatSelected(b, 1));
  (*a)->groupNext = (*b)->groupNext = nullptr;
}

// The callback receives nothing but the object, so the visits are counted here; reset it before
// each walk.
static int gVisits;
// Deselects the object it is given, which changes the selection during the walk, and returns
// nonzero on the second visit only.
static int countAndDeselect(void *obj) {
  gVisits++;
  deselectVertex((VertexRec *)obj, 1);
  return gVisits == 2;
}

TEST_F(SelTest, ForEachTakesTheNextObjectAfterTheCall) {
  PatRec **p = addPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  for (int i = 0; i < 4; i++) vtx(p, i)->flags |= kObjSel1;
  vtx(p, 3)->flags |= kVFlagHidden;
  gVisits = 0;
  // Vertices 0, 1 and 2 are visited. The 1 returned at the second visit neither stops the walk nor
  // is lost when the third returns 0.
  EXPECT_EQ(forEachSelObj(4, countAndDeselect), 1);
  EXPECT_EQ(gVisits, 3);  /* the hidden one passed over */
  vtx(p, 3)->flags &= (uint16_t)~kVFlagHidden;
  gVisits = 0;
  // Vertex 3 was passed over before and is the only one still selected, so there is a single visit
  // and the result stays 0.
  EXPECT_EQ(forEachSelObjAll(4, countAndDeselect), 0);
  EXPECT_EQ(gVisits, 1);
}

TEST_F(SelTest, SaveAndRestoreSelection) {
  PatRec **p = addPat({{0, 0}, {10, 0}, {10, 10}});
  ConstrLineRec *l = lineAdd(1, 0, -5);
  vtx(p, 1)->flags |= kObjSel1;
  l->flags |= kObjSel1;
  saveSelection();
  deselectAll(gCurPatDoc, 1);
  // Selected after the save, so it must be off again afterwards: restoring replaces the current
  // selection and does not add to it.
  selectVertex(vtx(p, 2), 1);
  restoreSelection();
  EXPECT_TRUE(isVertexSelected(vtx(p, 1), 1));
  EXPECT_FALSE(isVertexSelected(vtx(p, 2), 1));
  EXPECT_TRUE(isConstrSelected(l, 1));
}

TEST_F(SelTest, MarkedVerticesLeaveAndComeBack) {
  PatRec **p = addPat({{0, 0}, {10, 0}, {10, 10}});
  selectMarkVertex(vtx(p, 0), 1);
  selectVertex(vtx(p, 1), 1);
  unselectMarkedVertices();
  EXPECT_FALSE(isVertexSelected(vtx(p, 0), 1));
  // The mark outlives the deselection, which is how the vertex can be found again; vertex 1 has no
  // mark and stays selected throughout.
  EXPECT_TRUE(isVertexMarked(vtx(p, 0)));
  EXPECT_TRUE(isVertexSelected(vtx(p, 1), 1));
  reselectMarkedVertices();
  EXPECT_TRUE(isVertexSelected(vtx(p, 0), 1));
}

TEST_F(SelTest, KeepPatsWithSelEdgeOrOneVertex) {
  PatRec **a = addPat({{0, 0}, {10, 0}, {10, 10}});
  PatRec **b = addPat({{20, 0}, {30, 0}, {30, 10}});
  PatRec **c = addPat({{40, 0}, {50, 0}, {50, 10}});
  selectEdge(edge(a, 0), 1);
  selectEdge(edge(b, 0), 1);
  edge(b, 0)->curveType = kCurveSpline;
  selectVertex(vtx(c, 0), 1);
  keepPatsWithSelEdge(0, 0, 0);
  EXPECT_EQ(countSelVertices(a), 2);
  EXPECT_EQ(countSelVertices(b), 0);  /* a spline edge needs anyEdge */
  EXPECT_EQ(countSelVertices(c), 0);
  // The first call deselected this edge, so it is selected again to show that the second argument
  // lets a spline edge keep its pattern.
  selectEdge(edge(b, 0), 1);
  keepPatsWithSelEdge(0, 1, 0);
  EXPECT_EQ(countSelVertices(b), 2);
  edge(b, 0)->curveType = kCurveLine;
  selectVertex(vtx(c, 0), 1);
  // Pattern a still has two selected vertices and is dropped; c has exactly one and is kept.
  keepPatsWithOneSelVertex(0, 0);
  EXPECT_EQ(countSelVertices(a), 0);
  EXPECT_EQ(countSelVertices(c), 1);
}

TEST_F(SelTest, Predicates) {
  PatRec **p = addPat({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, true);
  PatRec **q = addPat({{100, 0}, {140, 0}, {140, 40}, {100, 40}});
  VertexRec *pt = addPatPoint(120, 20, q);
  deselectVertex(pt, 1);
  invalSelSummary();
  // With no point selected this holds trivially.
  EXPECT_TRUE(allSelPointsInSelPats());
  EXPECT_FALSE(isOpenPatSelected());
  // One vertex is enough for the open pattern to count as selected, but the pattern is not wholly
  // selected, so allSelPointsInSelPats turns false.
  selectVertex(vtx(p, 1), 1);
  invalSelSummary();
  EXPECT_TRUE(isOpenPatSelected());
  EXPECT_TRUE(selVertsInOnePat());
  EXPECT_FALSE(allSelPointsInSelPats());
  selectVertex(vtx(q, 1), 1);
  invalSelSummary();
  EXPECT_FALSE(selVertsInOnePat());
  deselectAll(gCurPatDoc, 1);
  selectVertex(pt, 1);
  invalSelSummary();
  EXPECT_TRUE(isInnerPointOnlySelected());
  EXPECT_FALSE(isDartPointSelected());
  deselectAll(gCurPatDoc, 1);
  selectPat(q, 1);
  invalSelSummary();
  EXPECT_TRUE(isPlainPatSelected());
  EXPECT_FALSE(isPercentPatSelected());
  (*q)->shrinkAlong = 1.5;
  // The summary is not invalidated after the percentage changes, so the answer must come from the
  // pattern's current value.
  EXPECT_TRUE(isPercentPatSelected());
  EXPECT_FALSE(isDimPatSelected());
  EXPECT_FALSE(isOpenOrSplitEdgeSelected());
}
