/*
 * patsplit_test.cpp: split lines, linked copies and saved states as the pattern record and the
 * document see them: deletion refusals and removals, the selected split ends, the outline
 * reversal, regions, the walks over a pattern with its copies and the services that take the
 * copies along, disposal.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/dims.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/innerpts.h"
#include "patmodel/objkinds.h"
#include "patmodel/imageobj.h"
#include "patmodel/patlinks.h"
#include "patmodel/patwalk.h"
#include "patmodel/ringutil.h"
#include "patmodel/savedstate.h"
#include "patmodel/split.h"
#include "patmodel/tests/docfixture.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/beeps.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

class SplitTest : public DocTest {
 protected:
  /* A ring of points owned by pat, not in any pattern slot yet. */
  static VertexRec *ringOf(PatRec **pat, std::initializer_list<DPoint> pts) {
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.begin(), pts.size() * sizeof(DPoint));
    VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
    DisposeHandle(h);
    for (VertexRec *v = ring;;) {
      v->flags &= (uint16_t)~kVFlagSel1;
      if ((v = v->next) == ring) break;
    }
    return ring;
  }
  /* The 10 x 10 square with vertices at the middles of its bottom and top sides
     (0:(0,0) 1:(5,0) 2:(10,0) 3:(10,10) 4:(5,10) 5:(0,10)) and a split line of three points
     from vertex 1 to vertex 4. */
  PatRec **splitSquare() {
    PatRec **p = addPat({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}});
    VertexRec *o = (*p)->outline;
    VertexRec *ring = ringOf(p, {{5, 0}, {5, 5}, {5, 10}});
    EXPECT_EQ(attachPatSplit(ring, v(p, 1)->outEdge, v(p, 4)->outEdge, 0.0, 0.0), 1);
    (void)o;
    return p;
  }
  static VertexRec *v(PatRec **p, int i) {
    VertexRec *x = (*p)->outline;
    while (i-- > 0) x = x->next;
    return x;
  }
};

/* Each case selects some vertices of the split square and asks for their deletion. */
TEST_F(SplitTest, VertexDeletionRefusalsAndRemovalsWithASplitLine) {
  struct Case {
    const char *what;
    int outlineSel;     /* outline vertex to select, -1 none */
    int splitSel;       /* split ring vertex to select, -1 none */
    bool dart;          /* a dart uses the selected outline vertex */
    short beep;         /* 0: deleted */
    long outlineLeft;
    long splitLeft;
  } cases[] = {
      {"outline vertex at the split start", 1, -1, false, 44, 6, 3},
      {"outline vertex at the split end", 4, -1, false, 44, 6, 3},
      {"vertex whose incoming edge carries the start", 2, -1, false, 44, 6, 3},
      {"vertex whose incoming edge carries the end", 5, -1, false, 44, 6, 3},
      {"first vertex of the split line", -1, 0, false, 44, 6, 3},
      {"last vertex of the split line", -1, 2, false, 44, 6, 3},
      {"free outline vertex", 3, -1, false, 0, 5, 3},
      {"middle of the split line", -1, 1, false, 0, 6, 2},
      {"dart vertex", 3, -1, true, 47, 6, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PatRec **p = splitSquare();
    if (c.dart) {
      VertexRec *tip = addPatPoint(8, 5, p);
      ASSERT_EQ(addDart(tip, v(p, 3), v(p, 2), v(p, 4), p), 1);
      markDartVertices((*p)->darts);
    }
    if (c.outlineSel >= 0) v(p, c.outlineSel)->flags |= kVFlagSel1;
    if (c.splitSel >= 0) getNthNode((*p)->split->ring, c.splitSel)->flags |= kVFlagSel1;
    clearBeepLog();
    EXPECT_EQ(deleteSelectedVertices(gCurPatDoc), c.beep == 0 ? 1 : 0);
    EXPECT_EQ(gLastBeepMessage, c.beep);
    EXPECT_EQ(countVertices((*p)->outline), c.outlineLeft);
    EXPECT_EQ(countVertices((*p)->split->ring), c.splitLeft);
    /* The split's ends still name edges of the outline. */
    EXPECT_EQ((*p)->split->startEdge->owner, p);
    EXPECT_GE(getNodeIndex((*p)->split->startEdge->start, (*p)->outline), 0);
    EXPECT_GE(getNodeIndex((*p)->split->endEdge->start, (*p)->outline), 0);
    EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
    deletePat(p, 1);
  }
}

/* Which vertices guard the ends of a split line. When both ends stand on outline vertices,
   those vertices do; when an end lies inside an edge, both vertices of that edge do. The
   split line's own first and last vertices always do, its middle never. */
TEST_F(SplitTest, SelectedSplitEnds) {
  struct Case {
    bool onVertices;  /* the ends stand on outline vertices 1 and 4 */
    int outlineSel;   /* outline vertex to select, -1 none */
    int splitSel;     /* split ring vertex to select, -1 none */
    int selected;
  } cases[] = {
      {true, -1, -1, 0}, {true, 1, -1, 1},  {true, 4, -1, 1},  {true, 0, -1, 0},
      {true, 3, -1, 0},  {true, 2, -1, 0},  {true, -1, 0, 1},  {true, -1, 2, 1},
      {true, -1, 1, 0},  {false, 2, -1, 1}, {false, 1, -1, 1}, {false, 5, -1, 1},
      {false, 4, -1, 1}, {false, 0, -1, 0}, {false, 3, -1, 0}, {false, -1, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "ends on vertices " << c.onVertices << ", outline "
                                    << c.outlineSel << ", split " << c.splitSel);
    PatRec **p;
    if (c.onVertices) {
      p = splitSquare();
    } else {
      /* 0:(0,0) 1:(10,0) 2:(20,0) 3:(20,10) 4:(10,10) 5:(0,10); the line runs from the middle
         of edge 1-2 to the middle of edge 4-5. */
      p = addPat({{0, 0}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {0, 10}});
      VertexRec *ring = ringOf(p, {{15, 0}, {10, 5}, {5, 10}});
      ASSERT_EQ(attachPatSplit(ring, v(p, 1)->outEdge, v(p, 4)->outEdge, 0.5, 0.5), 1);
    }
    if (c.outlineSel >= 0) selectVertex(v(p, c.outlineSel), 1);
    if (c.splitSel >= 0) selectVertex(getNthNode((*p)->split->ring, c.splitSel), 1);
    EXPECT_EQ(splitEndSelected(p), c.selected);
    /* A hidden split line has no ends to guard. */
    (*p)->split->ring->flags |= kVFlagHidden;
    EXPECT_EQ(splitEndSelected(p), 0);
    deletePat(p, 1);
  }
  EXPECT_EQ(alertLogCount(), 0);
}

/* A vertex away from the split's edges goes; one next to them stays, also when the split is
   hidden (its end references must not come to name a freed edge). */
TEST_F(SplitTest, SplitEdgesAreGuardedAlsoWhenHidden) {
  PatRec **p = addPat({{0, 0}, {10, 0}, {10, 10}, {5, 12}, {0, 10}});
  VertexRec *ring = ringOf(p, {{0, 0}, {10, 10}});
  ASSERT_EQ(attachPatSplit(ring, v(p, 0)->outEdge, v(p, 2)->outEdge, 0.0, 0.0), 1);
  v(p, 4)->flags |= kVFlagSel1;
  v(p, 3)->flags |= kVFlagSel1;  /* incoming edge of 3 carries the end: refused */
  EXPECT_EQ(deleteSelectedVertices(gCurPatDoc), 0);
  EXPECT_EQ(gLastBeepMessage, 44);
  v(p, 3)->flags &= (uint16_t)~kVFlagSel1;
  clearBeepLog();
  EXPECT_EQ(deleteSelectedVertices(gCurPatDoc), 1);
  EXPECT_EQ(gBeepCount, 0);
  EXPECT_EQ(countVertices((*p)->outline), 4);
  /* A hidden split is absent for the count, but its edges are still guarded. */
  (*p)->split->ring->flags |= kVFlagHidden;
  v(p, 1)->flags |= kVFlagSel1;
  EXPECT_EQ(deleteSelectedVertices(gCurPatDoc), 0);
  EXPECT_EQ(gLastBeepMessage, 44);
}

TEST_F(SplitTest, ReversalCarriesTheSplitOnce) {
  /* Clockwise: 0:(0,0) 1:(0,10) 2:(5,10) 3:(10,10) 4:(10,0) 5:(5,0). */
  PatRec **p = addPat({{0, 0}, {0, 10}, {5, 10}, {10, 10}, {10, 0}, {5, 0}});
  VertexRec *ring = ringOf(p, {{5, 10}, {5, 5}, {5, 0}});
  ASSERT_EQ(attachPatSplit(ring, v(p, 2)->outEdge, v(p, 5)->outEdge, 0.25, 0.5), 1);
  ASSERT_FALSE(isPatCcw(p));
  ASSERT_EQ(assureCcwise(p), 1);
  EXPECT_TRUE(isPatCcw(p));
  const SplitRec *s = (*p)->split;
  EXPECT_EQ(s->ring, ring);  /* the split line itself stays */
  /* The same edges, now running the other way, and the positions measured from their new
     start. */
  EXPECT_TRUE(equalDPt(s->startEdge->start->pos, makeDPt(10, 10)));
  EXPECT_TRUE(equalDPt(s->startEdge->end->pos, makeDPt(5, 10)));
  EXPECT_TRUE(equalDPt(s->endEdge->start->pos, makeDPt(0, 0)));
  EXPECT_TRUE(equalDPt(s->endEdge->end->pos, makeDPt(5, 0)));
  EXPECT_DOUBLE_EQ(s->startParam, 0.75);
  EXPECT_DOUBLE_EQ(s->endParam, 0.5);
  EXPECT_GE(getNodeIndex(s->startEdge->start, (*p)->outline), 0);
  EXPECT_TRUE(ring->flags & kVFlagSplitLine);
  VertexRec *a, *b;
  EXPECT_EQ(findSplitEnds(p, &a, &b), 1);
  EXPECT_TRUE(equalDPt(a->pos, makeDPt(5, 10)));
  EXPECT_TRUE(equalDPt(b->pos, makeDPt(5, 0)));
  VertexRec *after = (*p)->outline;
  EdgeRec *startAfter = s->startEdge;
  EXPECT_EQ(assureCcwise(p), 1);
  EXPECT_EQ((*p)->outline, after);
  EXPECT_EQ(s->startEdge, startAfter);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
}

/* The point at a polyline position of a spline edge. */
static DPoint splinePointAt(const EdgeRec *e, double t) {
  long n = splinePtCount(e->spline);
  const DPoint *pts = (const DPoint *)*e->spline->pts;
  long k = (long)t;
  if (k > n - 2) k = n - 2;
  double f = t - (double)k, x, y;
  lerpDPt(pts[k], pts[k + 1], f, &x, &y);
  return makeDPt(x, y);
}

/* A split end on a spline edge names the same point after the reversal, also when the
   reversed spline is drawn through a different number of points. */
TEST_F(SplitTest, ReversalKeepsASplitEndOnASplineEdgeInPlace) {
  PatRec **p = addPat({{0, 0}, {0, 10}, {5, 10}, {10, 10}, {10, 0}, {5, 0}});
  giveEdgeSpline(v(p, 2)->outEdge, 9);  /* (5,10) to (10,10) through 9 points */
  VertexRec *ring = ringOf(p, {{6.875, 10}, {5, 5}, {5, 0}});
  ASSERT_EQ(attachPatSplit(ring, v(p, 2)->outEdge, v(p, 5)->outEdge, 3.0, 0.0), 1);
  DPoint before = splinePointAt(v(p, 2)->outEdge, 3.0);
  ASSERT_EQ(assureCcwise(p), 1);
  const SplitRec *s = (*p)->split;
  ASSERT_EQ(s->startEdge->curveType, kCurveSpline);
  DPoint after = splinePointAt(s->startEdge, s->startParam);
  EXPECT_NEAR(after.x, before.x, 1e-6);
  EXPECT_NEAR(after.y, before.y, 1e-6);
  EXPECT_GE(s->startParam, 0.0);
  EXPECT_LE(s->startParam, (double)(splinePtCount(s->startEdge->spline) - 1));
}

/* Every allocation of the reversal may fail: the outline and the split stay as they were, the
   failure is reported, and nothing is left behind. */
TEST_F(SplitTest, FailedReversalLeavesOutlineAndSplit) {
  PatRec **p = addPat({{0, 0}, {0, 10}, {5, 10}, {10, 10}, {10, 0}, {5, 0}});
  VertexRec *ring = ringOf(p, {{5, 10}, {5, 5}, {5, 0}});
  ASSERT_EQ(attachPatSplit(ring, v(p, 2)->outEdge, v(p, 5)->outEdge, 0.25, 0.5), 1);
  VertexRec *o = (*p)->outline;
  EdgeRec *start = (*p)->split->startEdge;
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long n = sweep.n();
    long live = tbMemLiveBlocks();
    alertLogClear();
    int ok = sweep.run([&] { return assureCcwise(p); });
    bool fired = sweep.fired();
    if (!fired) {
      EXPECT_EQ(ok, 1);
      return;
    }
    SCOPED_TRACE(n);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ((*p)->outline, o);
    EXPECT_EQ((*p)->split->startEdge, start);
    EXPECT_DOUBLE_EQ((*p)->split->startParam, 0.25);
    EXPECT_EQ(alertLogCount(), 1);
    EXPECT_EQ(tbMemLiveBlocks(), live);
  });
  gMemFailed = 0;
  EXPECT_TRUE(isPatCcw(p));
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
}

TEST_F(SplitTest, AppliedSplitIsLeftAndRegionCoversBothParts) {
  PatRec **p = splitSquare();
  (*p)->attrs |= kAttrSplitApplied;
  ASSERT_EQ(makePatRgn(p), 1);
  for (Point in : {Point{5, 2}, Point{5, 8}})
    EXPECT_TRUE(PtInRgn(in, (*p)->region)) << in.h;
  EXPECT_FALSE(PtInRgn(Point{5, 12}, (*p)->region));
  EXPECT_NE(getPatPolygon(p), nullptr);
  /* A split end off the outline's vertices: the outline is traced whole. */
  (*p)->split->ring->pos = makeDPt(5, 0.3);
  VertexRec *a, *b;
  EXPECT_EQ(findSplitEnds(p, &a, &b), 0);
  ASSERT_EQ(makePatRgn(p), 1);
  EXPECT_TRUE(PtInRgn(Point{5, 2}, (*p)->region));
  /* A clockwise pattern shown split is not reversed. */
  PatRec **q = addPat({{0, 0}, {0, 10}, {10, 10}});
  VertexRec *ring = ringOf(q, {{0, 0}, {10, 10}});
  ASSERT_EQ(attachPatSplit(ring, v(q, 0)->outEdge, v(q, 2)->outEdge, 0, 0), 1);
  (*q)->attrs |= kAttrSplitApplied;
  VertexRec *o = (*q)->outline;
  EXPECT_EQ(assureCcwise(q), 1);
  EXPECT_EQ((*q)->outline, o);
}

TEST_F(SplitTest, MovingAPatternMovesItsSplitLine) {
  PatRec **p = splitSquare();
  movePatGeometry(p, 3, -2);
  EXPECT_TRUE(equalDPt((*p)->split->ring->pos, makeDPt(8, -2)));
  VertexRec *a, *b;
  EXPECT_EQ(findSplitEnds(p, &a, &b), 1);
}

TEST_F(SplitTest, AttachFailureChangesNothing) {
  PatRec **p = square();
  VertexRec *ring = ringOf(p, {{0, 0}, {10, 10}});
  tbMemFailAfter(1, 0);
  EXPECT_EQ(attachPatSplit(ring, v(p, 0)->outEdge, v(p, 2)->outEdge, 0, 0), 0);
  tbMemFailAfter(0, 0);
  EXPECT_EQ((*p)->split, nullptr);
  EXPECT_FALSE(ring->flags & kVFlagSplitLine);
  EXPECT_EQ(gMemFailed, 1);
  gMemFailed = 0;
  disposeBound(ring);
}

/* ---- Linked copies ---- */

class CopyTest : public SplitTest {
 protected:
  PatRec **copyOf(PatRec **parent) {
    PatRec **c = square(4);
    EXPECT_EQ(linkChildPat(c, parent, kLinkOwned, 3), 1);
    return c;
  }
  static void selectWhole(PatRec **p) {
    (*p)->status |= kStatusSel1;
    for (VertexRec *x = (*p)->outline;;) {
      x->flags |= kVFlagSel1;
      if ((x = x->next) == (*p)->outline) break;
    }
  }
  static long listLength() {
    long n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
    return n;
  }
};

TEST_F(CopyTest, StraySelectedCopyIsKeptWithExplanation69) {
  PatRec **parent = square();
  PatRec **c = copyOf(parent);
  selectWhole(c);
  clearBeepLog();
  EXPECT_EQ(deleteSelectedPats((*gCurPatDoc)->firstPat), 0);
  EXPECT_EQ(gLastBeepMessage, 69);
  EXPECT_EQ(listLength(), 2);
  EXPECT_FALSE((*c)->status & kStatusSel1);
  EXPECT_FALSE((*c)->outline->flags & kVFlagSel1);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
}

TEST_F(CopyTest, SelectedOwnerTakesItsLockedCopiesAlong) {
  PatRec **other = square();
  PatRec **parent = square();
  PatRec **c1 = copyOf(parent);
  PatRec **c2 = copyOf(parent);
  (*c2)->attrs |= kAttrLocked;
  (void)c1;
  selectWhole(parent);
  clearBeepLog();
  EXPECT_EQ(deleteSelectedPats((*gCurPatDoc)->firstPat), 1);
  EXPECT_EQ(gBeepCount, 0);
  EXPECT_EQ((*gCurPatDoc)->firstPat, other);
  EXPECT_EQ(listLength(), 1);
}

TEST_F(CopyTest, DeletingWithOrWithoutOwnedObjects) {
  PatRec **parent = square();
  PatRec **c1 = copyOf(parent);
  copyOf(parent);
  /* A copy deleted on its own leaves its parent's list. */
  deletePat(c1, 0);
  ASSERT_NE((*parent)->copyLinks, nullptr);
  EXPECT_EQ((*parent)->copyLinks->next, nullptr);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
  /* With owned objects the copies go too. */
  deletePat(parent, 1);
  EXPECT_EQ((*gCurPatDoc)->firstPat, nullptr);
  /* Without, the copies stay as patterns of their own. */
  PatRec **p2 = square();
  PatRec **c3 = copyOf(p2);
  deletePat(p2, 0);
  EXPECT_EQ((*gCurPatDoc)->firstPat, c3);
  EXPECT_FALSE((*c3)->attrs & kAttrLinkedCopy);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
}

/* Deleting the pattern after one of its own copies, with its owned objects: the other copies
   go, the one the caller holds stays as a free pattern (it was freed and then written to). */
TEST_F(CopyTest, DeletingTheNextPatternKeepsTheCopyThatPrecedesIt) {
  PatRec **parent = square();
  PatRec **held = copyOf(parent);
  copyOf(parent);  // list: other copy, held, parent
  ASSERT_EQ((*held)->next, parent);
  EXPECT_EQ(deleteNextPat(held, 1), held);
  EXPECT_EQ((*gCurPatDoc)->firstPat, held);
  EXPECT_EQ((*held)->next, nullptr);
  EXPECT_FALSE((*held)->attrs & kAttrLinkedCopy);
  EXPECT_EQ((*held)->parent, nullptr);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
}

/* Homing moves the whole family by the same amount on screen: each member's first vertex goes
   to the origin and the rest is kept as pending translation. */
TEST_F(CopyTest, HomingMovesLinkedCopiesWithTheFamily) {
  PatRec **parent = square();
  movePatGeometry(parent, 10, 10);
  PatRec **c = copyOf(parent);
  movePatGeometry(c, 30, 30);
  homePatFamily(parent, 0);
  EXPECT_TRUE(equalDPt((*parent)->outline->pos, makeDPt(0, 0)));
  EXPECT_TRUE(equalDPt((*parent)->pendingOffset, makeDPt(0, 0)));
  EXPECT_TRUE(equalDPt((*c)->outline->pos, makeDPt(0, 0)));
  EXPECT_TRUE(equalDPt((*c)->pendingOffset, makeDPt(20, 20)));  /* on screen at 30 - 10 */
}

TEST_F(CopyTest, LinkFailureLeavesTheChildAlone) {
  PatRec **parent = square();
  PatRec **c = square();
  tbMemFailAfter(1, 0);
  EXPECT_EQ(linkChildPat(c, parent, 0, 0), 0);
  tbMemFailAfter(0, 0);
  EXPECT_FALSE((*c)->attrs & kAttrLinkedCopy);
  EXPECT_EQ((*c)->parent, nullptr);
  EXPECT_EQ((*parent)->copyLinks, nullptr);
  gMemFailed = 0;
}

/* ---- Walks over a pattern and its copies ---- */

/* What the walks' callbacks saw, in order; the callbacks take no context. */
static std::vector<PatRec **> sSeenOwners;
static long sStopAt = -1;  /* the callback answers 0 at this visit */

static int recordNode(VertexRec *node) {
  sSeenOwners.push_back(node->owner);
  return (long)sSeenOwners.size() - 1 != sStopAt;
}
static int recordEdge(EdgeRec *edge) {
  sSeenOwners.push_back(edge->owner);
  return (long)sSeenOwners.size() - 1 != sStopAt;
}
static PatRec **sFirstOfFamily;
static int recordPat(PatRec **pat) {
  sSeenOwners.push_back(pat);
  return pat == sFirstOfFamily ? 0 : 1;  /* the walk's answer must be the pattern's own */
}

/* A split pattern with an inner point; two copies, and a copy linked to the first copy. The
   node walk runs over the pattern's outline, split line and inner points, then each copy in
   list order with its own copies; the pattern walks take the direct copies only. */
TEST_F(CopyTest, WalksVisitThePatternThenEachCopy) {
  PatRec **parent = splitSquare();
  ASSERT_NE(addPatPoint(3, 3, parent), nullptr);
  PatRec **c1 = copyOf(parent);
  PatRec **c2 = copyOf(parent);
  PatRec **c11 = copyOf(c1);
  std::vector<PatRec **> nodes(6 + 3 + 1, parent);
  for (PatRec **c : {c1, c11, c2}) nodes.insert(nodes.end(), 4, c);

  sSeenOwners.clear();
  sStopAt = -1;
  EXPECT_EQ(forEachPatNode(parent, 1, recordNode), 1);
  EXPECT_EQ(sSeenOwners, nodes);

  /* A false answer inside a copy stops the walk there only when asked to. */
  sSeenOwners.clear();
  sStopAt = 10 + 4;  /* the first node of the copy's copy */
  EXPECT_EQ(forEachPatNode(parent, 1, recordNode), 0);
  EXPECT_EQ(sSeenOwners.size(), 15u);
  sSeenOwners.clear();
  EXPECT_EQ(forEachPatNode(parent, 0, recordNode), 1);
  EXPECT_EQ(sSeenOwners.size(), nodes.size());

  /* Edges: the outgoing edge of every vertex of outline and split line, then the copies'. */
  std::vector<PatRec **> edges(6 + 3, parent);
  for (PatRec **c : {c1, c11, c2}) edges.insert(edges.end(), 4, c);
  sSeenOwners.clear();
  sStopAt = -1;
  EXPECT_EQ(forEachPatEdge(parent, 1, recordEdge), 1);
  EXPECT_EQ(sSeenOwners, edges);
  sSeenOwners.clear();
  sStopAt = 9;
  EXPECT_EQ(forEachPatEdge(parent, 1, recordEdge), 0);
  EXPECT_EQ(sSeenOwners.size(), 10u);

  sSeenOwners.clear();
  sFirstOfFamily = parent;
  EXPECT_EQ(forPatAndCopies(parent, recordPat, nullptr), 0);
  EXPECT_EQ(sSeenOwners, (std::vector<PatRec **>{parent, c1, c2}));
  sSeenOwners.clear();
  forPatAndCopiesNoResult(parent, recordPat, nullptr);
  EXPECT_EQ(sSeenOwners.size(), 3u);
  sSeenOwners.clear();
  forPatAndCopiesNoResult(parent, nullptr, nullptr);
  EXPECT_TRUE(sSeenOwners.empty());
  EXPECT_EQ(forEachPatNode(nullptr, 1, recordNode), 0);
  EXPECT_EQ(alertLogCount(), 0) << "nothing reported as unsupported";
  sSeenOwners.clear();
}

/* Coincident neighbours go from the pattern and its copy, also where the outline's first
   vertex is one of them, and from free patterns; what stays is a whole ring of its pattern. */
TEST_F(CopyTest, RingCleanupTakesTheCopiesAlong) {
  PatRec **free = addPat({{50, 0}, {60, 0}, {60, 0.3}, {60, 10}, {50, 10}});
  PatRec **parent = addPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.2}});
  PatRec **copy = addPat({{0, 0}, {4, 0}, {4, 4}, {4.1, 4.1}, {0, 4}});
  ASSERT_EQ(linkChildPat(copy, parent, 0, 0), 1);
  EXPECT_EQ(cleanPatRings(parent), 1);
  EXPECT_EQ(countVertices((*parent)->outline), 4);
  EXPECT_EQ(countVertices((*copy)->outline), 4);
  EXPECT_EQ(countVertices((*free)->outline), 5) << "another family is left alone";
  EXPECT_EQ(cleanDocOutlines(), 1);
  EXPECT_EQ(countVertices((*free)->outline), 4);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
}

/* The clean-up may free outline vertices: a pattern whose darts or split line hold some is
   left whole and the refusal recorded; a measurement ending at a freed vertex goes with it. */
TEST_F(CopyTest, RingCleanupKeepsWhatDartsAndSplitsHold) {
  PatRec **darted = addPat({{0, 0}, {10, 0}, {10, 0.2}, {10, 10}, {0, 10}});
  VertexRec *tip = addPatPoint(5, 5, darted);
  ASSERT_NE(tip, nullptr);
  ASSERT_EQ(addDart(tip, v(darted, 3), v(darted, 2), v(darted, 4), darted), 1);
  markDartVertices((*darted)->darts);
  PatRec **split = splitSquare();
  long splitCount = countVertices((*split)->outline);
  PatRec **measured = addPat({{50, 0}, {60, 0}, {60, 0.3}, {60, 10}, {50, 10}});
  DimRec *d = newDim(nullptr, v(measured, 0), v(measured, 2), 0, 0);
  ASSERT_NE(d, nullptr);
  (*measured)->dims = d;
  GRuleRec **r = newGRule(1, 3);  // three sizes, base 1: two graded outlines
  ASSERT_NE(r, nullptr);
  (*r)->deltas[0] = makeDPt(-1, 0);
  (*r)->deltas[2] = makeDPt(1, 0);
  v(measured, 0)->gRule = r;
  ASSERT_EQ(buildGradedBounds(measured), 1);
  ASSERT_NE((*measured)->gradedBounds, nullptr);
  ASSERT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
  long before = alertLogCount();
  EXPECT_EQ(cleanDocOutlines(), 1);
  EXPECT_EQ(countVertices((*darted)->outline), 5);
  EXPECT_EQ(countVertices((*split)->outline), splitCount);
  EXPECT_EQ(alertLogCount() - before, 2);
  EXPECT_EQ(countVertices((*measured)->outline), 4);
  EXPECT_EQ((*measured)->dims, nullptr) << "its end vertex was merged away";
  EXPECT_EQ((*measured)->gradedBounds, nullptr) << "they no longer follow the outline";
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
}

/* Every spline edge of the family gets the resolution; a failure on one is reported and the
   others are still set. */
TEST_F(CopyTest, SplineResolutionOfAPatternAndItsCopies) {
  PatRec **parent = square(10);
  PatRec **copy = copyOf(parent);
  EdgeRec *own = (*parent)->outline->outEdge, *copied = (*copy)->outline->outEdge;
  giveEdgeSpline(own, 8);
  giveEdgeSpline(copied, 8);
  EXPECT_EQ(setPatSplineRes(parent, 5), 1);
  EXPECT_EQ(own->spline->resolution, 5);
  EXPECT_EQ(copied->spline->resolution, 5);
  long n = splinePtCount(copied->spline);

  tbMemFailAfter(1, 0);  /* the pattern's own polyline */
  EXPECT_EQ(setPatSplineRes(parent, 9), 0);
  tbMemFailAfter(0, 0);
  gMemFailed = 0;
  EXPECT_EQ(copied->spline->resolution, 9);
  EXPECT_GT(splinePtCount(copied->spline), n) << "the copy's polyline was rebuilt";
}

/* Centring one pattern on another moves its copies and its attached image by the same
   amount. */
TEST_F(CopyTest, AligningCentresMovesTheCopiesAlong) {
  PatRec **target = addPat({{100, 100}, {120, 100}, {120, 120}, {100, 120}});
  PatRec **a = square(10);
  PatRec **copy = copyOf(a);
  (*a)->pendingOffset = makeDPt(3, 4);
  (*copy)->pendingOffset = makeDPt(-1, -1);
  ASSERT_EQ(alignPatCentres(a, target), 1);
  DPoint moved = makeDPt((*a)->pendingOffset.x - 3, (*a)->pendingOffset.y - 4);
  EXPECT_TRUE(equalDPt(moved, makeDPt(105 - 3, 105 - 4)));
  EXPECT_TRUE(equalDPt((*copy)->pendingOffset, makeDPt(moved.x - 1, moved.y - 1)));

  ImageObjRec *image = newImageObj();
  ASSERT_NE(image, nullptr);
  image->bounds = DRect{110, 110, 112, 112};
  addImageObjToDoc(gCurPatDoc, image);
  ASSERT_EQ(attachImageToPat(image, a, 0), 1);
  const DPoint before = (*a)->pendingOffset, copyBefore = (*copy)->pendingOffset;
  const long alerts = alertLogCount();
  ASSERT_EQ(alignPatCentres(a, square(2)), 1);
  const double dx = (*a)->pendingOffset.x - before.x, dy = (*a)->pendingOffset.y - before.y;
  EXPECT_TRUE(equalDPt((*copy)->pendingOffset, makeDPt(copyBefore.x + dx, copyBefore.y + dy)));
  EXPECT_NEAR(image->bounds.x0, 110 + dx, 1e-9);
  EXPECT_NEAR(image->bounds.y0, 110 + dy, 1e-9);
  EXPECT_EQ(alertLogCount(), alerts);
}

/* ---- Saved states and disposal ---- */

/* A document with a split pattern, a linked copy, dimensions and two saved states, one of them
   on view, is disposed by the fixture: the leak check and the sanitizers see every block freed
   exactly once. */
/* Rings handed over from another pattern are all re-owned, the second ring too, and the
   copies re-parented. */
TEST_F(CopyTest, OwnerLinksFollowRingsMovedBetweenPatterns) {
  PatRec **from = square(10);
  PatRec **p = splitSquare();
  PatRec **c = copyOf(p);
  (*p)->cutLine = ringOf(from, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
  setBoundOwner((*p)->outline, from);
  setBoundOwner((*p)->split->ring, from);
  (*c)->parent = from;
  EXPECT_FALSE(checkPatList((*gCurPatDoc)->firstPat));
  fixPatOwnerLinks(p);
  EXPECT_EQ((*p)->cutLine->owner, p);
  EXPECT_EQ((*p)->cutLine->next->outEdge->owner, p);
  EXPECT_EQ((*c)->parent, p);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
}

/* The list check catches a split that lost its marks or its place on the outline, a copy link
   that does not lead back, and a second pattern with the same id. */
TEST_F(CopyTest, ListCheckCatchesBrokenSplitsLinksAndIds) {
  struct Case {
    const char *what;
    void (*breakIt)(PatRec **p, PatRec **other);
  } cases[] = {
      {"unmarked split edge",
       [](PatRec **p, PatRec **) {
         (*p)->split->ring->next->outEdge->flags &= (uint16_t)~kEFlagSplitLine;
       }},
      {"split end on another pattern",
       [](PatRec **p, PatRec **o) { (*p)->split->endEdge = (*o)->outline->outEdge; }},
      {"copy link to a pattern that is no copy",
       [](PatRec **, PatRec **o) { (*o)->attrs &= (uint8_t)~kAttrLinkedCopy; }},
      {"duplicated id", [](PatRec **p, PatRec **o) { (*o)->id = (*p)->id; }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    PatRec **p = splitSquare();
    PatRec **other = square(3);
    PatRec **c = copyOf(other);
    ASSERT_TRUE(checkPatDoc(gCurPatDoc));
    k.breakIt(p, c);
    EXPECT_FALSE(checkPatDoc(gCurPatDoc));
    /* mend what the disposal relies on */
    disposePatList((*gCurPatDoc)->firstPat, 0);
    (*gCurPatDoc)->firstPat = nullptr;
  }
}

TEST_F(CopyTest, DisposingADocumentWithAStateOnViewFreesEverythingOnce) {
  PatRec **own = splitSquare();
  copyOf(own);
  PatRec **own2 = (*gCurPatDoc)->firstPat;
  PatDoc *d = *gCurPatDoc;
  /* Two states of one pattern each, made while their lists are the document's. */
  for (int i = 0; i < 2; i++) {
    d->firstPat = nullptr;
    square(3 + i);
    d->savedStates[i].pats = d->firstPat;
  }
  d->firstPat = own2;
  d->savedStateCount = 2;
  ASSERT_TRUE(checkPatDoc(gCurPatDoc));
  EXPECT_EQ(switchShownState(1, -1), 1);
  EXPECT_EQ(d->firstPat, d->savedStates[1].pats);
  EXPECT_EQ(d->stashPats, own2);
  EXPECT_EQ(switchShownState(0, -1), 1);  /* from one state to another: the stash stays */
  EXPECT_EQ(d->firstPat, d->savedStates[0].pats);
  EXPECT_EQ(d->stashPats, own2);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  /* TearDown disposes the document with state 0 on view. */
}

TEST_F(CopyTest, SwitchingStatesRoundTripsAndRefusesBadIndexes) {
  PatRec **own = square();
  PatDoc *d = *gCurPatDoc;
  d->savedStateCount = 1;
  EXPECT_EQ(switchShownState(-1, -1), 1);  /* own content on view: nothing to do */
  EXPECT_EQ(d->firstPat, own);
  EXPECT_EQ(switchShownState(-1, 0), 1);   /* no write-back of the own content into a state */
  EXPECT_EQ(d->savedStates[0].pats, nullptr);
  EXPECT_EQ(switchShownState(1, -1), 0);
  EXPECT_EQ(switchShownState(-2, -1), 0);
  EXPECT_EQ(d->shownState, -1);
  /* The file reader's way: put the empty state on view, read into it, file it back. */
  ASSERT_EQ(switchShownState(0, -1), 1);
  EXPECT_EQ(d->firstPat, nullptr);
  PatRec **read = square();
  ASSERT_EQ(switchShownState(-1, 0), 1);
  EXPECT_EQ(d->savedStates[0].pats, read);
  EXPECT_EQ(d->firstPat, own);
  EXPECT_EQ(d->shownState, -1);
  EXPECT_EQ(d->stashPats, nullptr);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

}  // namespace

/* The split line's ends take the mirror-line mark where the outline has it: an end on a
   marked vertex, or inside an edge whose two vertices are marked; other ends stay unmarked. */
TEST_F(SplitTest, SplitEndsTakeTheMirrorMarkOfTheOutline) {
  struct Case {
    const char *what;
    std::vector<int> marked;  /* outline vertices with the mark */
    bool first, last;
  } cases[] = {
      {"no mark", {}, false, false},
      {"the start's vertex", {1}, true, false},
      {"the end's vertex", {4}, false, true},
      {"a neighbour alone marks nothing", {2}, false, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    PatRec **p = splitSquare();
    for (int i : k.marked) v(p, i)->flags2 |= kVFlag2MirrorEnd;
    EXPECT_EQ(markSplitEnds(p), k.first || k.last ? 1 : 0);
    const SplitRec *s = (*p)->split;
    EXPECT_EQ((s->ring->flags2 & kVFlag2MirrorEnd) != 0, k.first);
    EXPECT_EQ((s->ring->prev->flags2 & kVFlag2MirrorEnd) != 0, k.last);
    deletePat(p, 1);
  }
  /* An end inside an edge whose two ends are marked (the mirror line runs along it). */
  PatRec **p = addPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  VertexRec *ring = ringOf(p, {{5, 0}, {5, 10}});
  ASSERT_EQ(attachPatSplit(ring, v(p, 0)->outEdge, v(p, 2)->outEdge, 0.5, 0.5), 1);
  v(p, 0)->flags2 |= kVFlag2MirrorEnd;
  v(p, 1)->flags2 |= kVFlag2MirrorEnd;
  EXPECT_EQ(markSplitEnds(p), 1);
  EXPECT_TRUE((*p)->split->ring->flags2 & kVFlag2MirrorEnd);
  EXPECT_FALSE((*p)->split->ring->prev->flags2 & kVFlag2MirrorEnd);
}
