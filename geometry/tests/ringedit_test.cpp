// Ring editing: the invariants under a random edit sequence, and the rules of each edit.
#include <math.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "geomtest.h"
#include "geometry/boundcheck.h"
#include "geometry/edgemeasure.h"
#include "geometry/ringedit.h"
#include "patmodel/current.h"
#include "patmodel/dims.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/splineruns.h"
#include "patmodel/tests/patmodeltest.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

using RingEditTest = LeakCheckTest;

VertexRec *nth(VertexRec *v, long n) {
  while (n-- > 0) v = v->next;
  return v;
}

// A ring of n vertices on a circle of radius r, some edges turned into (straight) splines.
VertexRec *circleRing(long n, double r, std::mt19937 &rng, PatRec **owner = nullptr) {
  Handle h = NewHandle((Size)(n * (long)sizeof(DPoint)));
  DPoint *p = (DPoint *)*h;
  for (long i = 0; i < n; i++) p[i] = makeDPt(r * cos(6.2831853 * i / n), r * sin(6.2831853 * i / n));
  VertexRec *first = makeBoundFromPts(owner, n, h);
  DisposeHandle(h);
  VertexRec *v = first;
  do {
    v->outEdge->seamWidth = (double)(rng() % 4);
    if (rng() % 3 == 0) giveEdgeSpline(v->outEdge, 5);
    v = v->next;
  } while (v != first);
  return first;
}

// Frees a second ring's records in the way joinRingAtVertex needs: b's ring becomes part of
// a's, a's old outgoing edge is left over.
void joinRings(VertexRec *a, VertexRec *b) {
  VertexRec *bp = b->prev, *an = a->next;
  EdgeRec *ao = a->outEdge;
  joinRingAtVertex(a, b);
  connectWithOldEdge(bp, an);
  disposeEdge(ao);
}

// Adds a dimension between v and w to pat's chain.
void addDim(PatRec **pat, VertexRec *v, VertexRec *w) {
  DimRec *d = newDim(nullptr, v, w, 0, 0);
  ASSERT_NE(d, nullptr);
  d->next = (*pat)->dims;
  (*pat)->dims = d;
}

long countDims(PatRec **pat) {
  long n = 0;
  for (DimRec *d = (*pat)->dims; d != nullptr; d = d->next) n++;
  return n;
}

// True when both ends of every dimension of pat are vertices of ring.
bool dimsEndOnRing(PatRec **pat, VertexRec *ring) {
  std::set<const VertexRec *> on;
  VertexRec *v = ring;
  do {
    on.insert(v);
    v = v->next;
  } while (v != ring);
  for (DimRec *d = (*pat)->dims; d != nullptr; d = d->next)
    if (!on.count(d->vertex1) || !on.count(d->vertex2)) return false;
  return true;
}

// Empty when every curve edge of the ring begins and ends at its vertices: the first and last
// node, control point and polyline point of its spline lie on the edge's start and end. Else
// what first does not.
std::string curveEndsMismatch(const VertexRec *ring) {
  const double tol = 1e-6;
  auto off = [&](DPoint a, DPoint b) { return fabs(a.x - b.x) > tol || fabs(a.y - b.y) > tol; };
  const VertexRec *v = ring;
  long i = 0;
  do {
    const EdgeRec *e = v->outEdge;
    if (e->curveType == kCurveSpline) {
      const SplineRec *sp = e->spline;
      if (sp == nullptr || sp->count < 3) return "edge " + std::to_string(i) + ": no spline";
      const DPoint *nodes = (const DPoint *)*sp->nodes, *ctrl = (const DPoint *)*sp->ctrlPts,
                   *pts = (const DPoint *)*sp->pts;
      long m = splinePtCount(sp);
      DPoint a = e->start->pos, b = e->end->pos;
      const char *bad = off(nodes[0], a) || off(nodes[sp->count - 2], b) ? "nodes"
                        : off(ctrl[0], a) || off(ctrl[sp->count], b)     ? "control points"
                        : off(pts[0], a) || off(pts[m - 1], b)           ? "polyline"
                                                                         : nullptr;
      if (bad != nullptr) return "edge " + std::to_string(i) + ": the ends of its " + bad;
    } else if (e->spline != nullptr) {
      return "edge " + std::to_string(i) + ": a straight edge with a spline";
    }
    v = v->next;
    i++;
  } while (v != ring);
  return "";
}

// Edits of a pattern's outline, which refresh the pattern and keep its dimensions.
class RingEditPatTest : public LeakCheckTest {
 protected:
  static void SetUpTestSuite() { makeToolboxPort(); }
  void SetUp() override {
    LeakCheckTest::SetUp();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
    pat = newPat();
    ASSERT_NE(pat, nullptr);
  }
  void TearDown() override {
    disposePat(pat);
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    LeakCheckTest::TearDown();
  }
  PatRec **pat = nullptr;
};

}  // namespace

// The ring invariants hold after every edit of a long random sequence, also when memory runs
// out in the middle of an edit: the links close, every curve edge ends at its vertices, no
// dimension is left naming a vertex that has left the ring, and nothing leaks.
TEST_F(RingEditPatTest, RandomEditsKeepTheRingWhole) {
  std::mt19937 rng(20261215);
  VertexRec *ring = circleRing(8, 100.0, rng, pat);
  (*pat)->outline = ring;
  ASSERT_TRUE(checkBound(ring));
  long dimsAdded = 0, dimsRemoved = 0;
  for (int step = 0; step < 3000; step++) {
    long n = countVertices(ring);
    if (rng() % 3 == 0 && countDims(pat) < 40) {
      addDim(pat, nth(ring, (long)(rng() % (unsigned)n)), nth(ring, (long)(rng() % (unsigned)n)));
      dimsAdded++;
    }
    long dimsBefore = countDims(pat);
    VertexRec *v = nth(ring, (long)(rng() % (unsigned)n));
    bool oom = rng() % 7 == 0;
    if (oom) tbMemFailAfter(1 + (long)(rng() % 3), 0);
    int op = (int)(rng() % 12);
    if (n > 40) op = 4;  // keep the ring small: connect across a run
    if (n < 4 && (op == 2 || op == 3 || op == 4 || op == 5 || op == 8 || op == 10)) op = 0;
    switch (op) {
      case 0: {  // split an edge in the middle
        EdgeRec *e = v->outEdge;
        DPoint m;
        edgeMidPt(e, &m.x, &m.y);
        if (splitEdgeAtPt(m, e, rng() % 2 ? kVertexCurve : kVertexCorner)) disposeEdge(e);
        break;
      }
      case 1: {  // add a vertex at a quarter of an edge
        DPoint q;
        if (ptAtLengthOnEdge(v->outEdge, 0.25, &q.x, &q.y))
          addVertexOnEdge(q, v->outEdge, rng() % 2 ? kVertexCurve : kVertexCorner, 0.25, 1);
        break;
      }
      case 2: {  // unlink, then free what was taken out
        if (v == ring) ring = v->next;
        EdgeRec *in = v->inEdge, *out = v->outEdge;
        if (unlinkVertex(v, nullptr)) {
          disposeEdge(in);
          disposeEdge(out);
          disposeVertex(v);
        }
        break;
      }
      case 3:
        if (v == ring) ring = v->next;
        deleteVertex(v);
        break;
      case 4: {  // connect across up to three vertices
        VertexRec *b = nth(v, 2 + (long)(rng() % 3));
        if (b != v) {
          for (VertexRec *w = v->next; w != b; w = w->next)
            if (w == ring) ring = v;
          if (rng() % 2) connectVertices(v, b);
          else connectVerticesKeepCurve(v, b);
        }
        break;
      }
      case 5: {  // collapse an edge and free the pieces
        VertexRec *b = v->next;
        if (b == ring) ring = v;
        EdgeRec *gone = v->outEdge;
        if (collapseEdge(v, b)) {
          disposeEdge(gone);
          disposeVertex(b);
        }
        break;
      }
      case 6: {  // join a second ring; its vertex that goes had a dimension to v
        tbMemFailAfter(0, 0);
        VertexRec *other = circleRing(3 + (long)(rng() % 3), 20.0, rng, pat);
        addDim(pat, v, other);
        dimsBefore++;
        dimsAdded++;
        joinRings(v, other);
        break;
      }
      case 7: {  // splice a second ring in before v
        tbMemFailAfter(0, 0);
        VertexRec *other = circleRing(3, 15.0, rng, pat);
        if (oom) tbMemFailAfter(1 + (long)(rng() % 3), 0);
        if (!spliceRingAt(v, other)) disposeBound(other);
        break;
      }
      case 8: {  // a zero-length edge, then the cleanup
        insertVertexCopy(v, (int)(rng() % 2));
        ring = removeCoincidentVertices(ring);
        break;
      }
      case 10: {  // the corners on both sides of v become the ends of a curve through v
        VertexRec *w = ring;
        do {
          w->flags &= (uint16_t)~kVFlagSel1;
          w = w->next;
        } while (w != ring);
        v->flags |= kVFlagSel1;
        if (v == ring) ring = v->prev;
        VertexRec *start = selVerticesToCurvePoints(ring, (uint8_t)(rng() % 2));
        if (start != nullptr) ring = start;
        break;
      }
      case 11: {  // a curve edge back to straight edges through its nodes or control points
        EdgeRec *e = v->outEdge;
        for (long k = 0; k < n && e->curveType != kCurveSpline; k++) e = e->next;
        if (e->curveType != kCurveSpline) break;
        if (rng() % 2) splineEdgeToNodes(e);
        else splineEdgeToPoints(e);
        break;
      }
      default: {  // a point at a distance, kept as a vertex
        DPoint off = makeDPt(1, 1);
        splitBoundAtDist(v, rng() % 2 ? kVertexCurve : kVertexCorner, off, (double)(rng() % 30),
                         (int)(rng() % 2), (int)(rng() % 2), 0, 0.5);
        break;
      }
    }
    tbMemFailAfter(0, 0);
    (*pat)->outline = ring;
    ASSERT_TRUE(checkBound(ring)) << "step " << step << " op " << op;
    ASSERT_EQ(curveEndsMismatch(ring), "") << "step " << step << " op " << op;
    ASSERT_GE(countVertices(ring), 2);
    ASSERT_TRUE(dimsEndOnRing(pat, ring)) << "step " << step << " op " << op;
    dimsRemoved += dimsBefore - countDims(pat);
  }
  EXPECT_GT(dimsRemoved, dimsAdded / 4) << "the edits took vertices with dimensions away";
  gMemFailed = 0;
}

TEST_F(RingEditTest, SplitStraightEdgeKeepsWidthsAndHidesOldEdge) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}});
  EdgeRec *e = r->outEdge;
  e->seamWidth = 1.25;
  e->ringSeamWidth = 2.5;
  e->edgeFlags = kEdgeSplitMark;
  VertexRec *v = splitEdgeAtPt(makeDPt(5, 0), e, kVertexCorner);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(e->flags & kEFlagHidden);
  for (EdgeRec *x : {v->inEdge, v->outEdge}) {
    EXPECT_EQ(x->curveType, kCurveLine);
    EXPECT_EQ(x->seamWidth, 1.25);
    EXPECT_EQ(x->ringSeamWidth, 2.5);
    EXPECT_TRUE(x->edgeFlags & kEdgeSplitMark);
  }
  EXPECT_EQ(countVertices(r), 4);
  EXPECT_TRUE(checkBound(r));
  disposeEdge(e);
  disposeBound(r);
}

// A failed allocation anywhere in a split leaves the ring exactly as it was.
TEST_F(RingEditTest, SplitFailingForLackOfMemoryChangesNothing) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}});
  giveEdgeSpline(r->outEdge, 9);
  EdgeRec *e = r->outEdge;
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long k = sweep.n();
    VertexRec *v = sweep.run([&] { return splitEdgeAtPt(makeDPt(5, 0), e, kVertexCurve); });
    bool fired = sweep.fired();
    if (v) {  // a polyline that could not be refined still makes a usable split
      EXPECT_EQ(countVertices(r), 4);
      if (!fired) return;
      ASSERT_TRUE(checkBound(r));
      disposeEdge(e);                           // undo it and go on failing later
      ASSERT_EQ(unlinkVertex(v, nullptr), 1);   // the halves join into one spline again
      disposeEdge(v->inEdge);
      disposeEdge(v->outEdge);
      disposeVertex(v);
      e = r->outEdge;
      return;
    }
    EXPECT_EQ(r->outEdge, e);
    EXPECT_EQ(countVertices(r), 3);
    EXPECT_TRUE(checkBound(r));
    ASSERT_LT(k, 200);
  });
  disposeEdge(e);
  EXPECT_TRUE(checkBound(r));
  disposeBound(r);
  gMemFailed = 0;
}

TEST_F(RingEditTest, AddCurvePointAtEndTurnsTheEndIntoOne) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}});
  VertexRec *end = r->next;
  VertexRec *got = addVertexOnEdge(makeDPt(9.8, 0.1), r->outEdge, kVertexCurve, 0.25, 1);
  EXPECT_EQ(got, end);
  EXPECT_EQ(end->kind, kVertexCurve);
  EXPECT_NE(end->dirPoint, nullptr);
  EXPECT_EQ(countVertices(r), 3);
  disposeBound(r);
}

TEST_F(RingEditTest, UnlinkAveragesSeamWidths) {
  struct Case { double in, out, want; } cases[] = {{1.0, 2.0, 1.5}, {2.0, 2.0, 2.0}, {0.0, 3.0, 1.5}};
  for (const Case &c : cases) {
    VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    VertexRec *v = r->next;
    EdgeRec *in = v->inEdge, *out = v->outEdge;
    in->seamWidth = c.in;
    out->seamWidth = c.out;
    in->ringSeamWidth = c.out;
    out->ringSeamWidth = c.in;
    ASSERT_EQ(unlinkVertex(v, nullptr), 1);
    EXPECT_EQ(r->outEdge->seamWidth, c.want);
    EXPECT_EQ(r->outEdge->ringSeamWidth, c.want);
    EXPECT_TRUE(v->flags & kVFlagHidden);
    EXPECT_TRUE(checkBound(r));
    disposeEdge(in);
    disposeEdge(out);
    disposeVertex(v);
    disposeBound(r);
  }
}

// Between two splines the new edge carries one spline running from neighbour to neighbour.
TEST_F(RingEditTest, UnlinkBetweenSplinesJoinsThem) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {20, 5}, {0, 20}});
  VertexRec *v = r->next;
  giveEdgeSpline(v->inEdge, 5);
  giveEdgeSpline(v->outEdge, 5);
  EdgeRec *in = v->inEdge, *out = v->outEdge;
  ASSERT_EQ(unlinkVertex(v, nullptr), 1);
  EdgeRec *e = r->outEdge;
  ASSERT_EQ(e->curveType, kCurveSpline);
  const DPoint *pts = (const DPoint *)*e->spline->pts;
  long last = splinePtCount(e->spline) - 1;
  EXPECT_NEAR(pts[0].x, 0, 1e-9);
  EXPECT_NEAR(pts[last].x, 20, 1e-9);
  EXPECT_NEAR(pts[last].y, 5, 1e-9);
  disposeEdge(in);
  disposeEdge(out);
  disposeVertex(v);
  disposeBound(r);
}

TEST_F(RingEditTest, UnlinkRefusesToLeaveOneVertex) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}});
  EXPECT_EQ(unlinkVertex(r->next, nullptr), 0);
  EXPECT_TRUE(checkBound(r));
  disposeBound(r);
}

TEST_F(RingEditTest, ConnectVertices) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}, {5, 15}, {0, 10}});
  EdgeRec *e = r->outEdge;
  EXPECT_EQ(connectVertices(r, r->next), 1);  // neighbours: nothing changes
  EXPECT_EQ(r->outEdge, e);
  EXPECT_EQ(countVertices(r), 5);
  EXPECT_EQ(connectVertices(r, r), 0);
  VertexRec *b = nth(r, 3);
  b->inEdge->seamWidth = 0.75;
  giveEdgeSpline(b->inEdge, 4);
  ASSERT_EQ(connectVerticesKeepCurve(r, b), 1);
  EXPECT_EQ(countVertices(r), 3);
  EXPECT_EQ(r->next, b);
  EXPECT_EQ(r->outEdge->curveType, kCurveSpline);
  EXPECT_EQ(r->outEdge->seamWidth, 0.75);
  EXPECT_TRUE(checkBound(r));
  disposeBound(r);
}

TEST_F(RingEditTest, CollapseNeedsNeighboursAndThreeVertices) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(collapseEdge(r, nth(r, 2)), nullptr);
  VertexRec *y = r->next;
  EdgeRec *gone = r->outEdge;
  EXPECT_EQ(collapseEdge(y, r), r);  // either order: the one whose next is the other stays
  EXPECT_TRUE(y->flags & kVFlagHidden);
  EXPECT_TRUE(gone->flags & kEFlagHidden);
  EXPECT_TRUE(checkBound(r));
  disposeEdge(gone);
  disposeVertex(y);
  disposeBound(r);
  VertexRec *two = makeRing({{0, 0}, {10, 0}});
  EXPECT_EQ(collapseEdge(two, two->next), nullptr);
  disposeBound(two);
}

TEST_F(RingEditTest, CoincidentCleanup) {
  // four vertices, two coincident: one goes
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10.2, 0.1}, {0, 10}});
  r = removeCoincidentVertices(r);
  EXPECT_EQ(countVertices(r), 3);
  EXPECT_TRUE(checkBound(r));
  disposeBound(r);
  // three vertices are never changed, however close
  VertexRec *t = makeRing({{0, 0}, {0.1, 0}, {0.1, 0.1}});
  EXPECT_EQ(removeCoincidentVertices(t), t);
  EXPECT_EQ(countVertices(t), 3);
  disposeBound(t);
  // the curve point survives, the corner goes, whichever comes first
  VertexRec *c = makeRing({{0, 0}, {10, 0}, {10.1, 0}, {10, 10}, {0, 10}});
  VertexRec *curve = nth(c, 2);
  curve->kind = kVertexCurve;
  curve->dirPoint = (DPoint *)NewPtrClear(sizeof(DPoint));
  c = removeCoincidentVertices(c);
  EXPECT_EQ(countVertices(c), 4);
  EXPECT_EQ(c->next, curve);
  disposeBound(c);
}

TEST_F(RingEditTest, MergeHandsOverRulesAndMark) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  VertexRec *v = r->next, *n = v->next;
  v->gRule = newGRule(0, 3);
  v->flags |= kVFlagMergeMark;
  int changed = 0;
  EXPECT_EQ(mergeVertexIntoNeighbour(r, v, 1, &changed), r);
  EXPECT_EQ(changed, 0);
  EXPECT_NE(n->gRule, nullptr);
  EXPECT_TRUE(n->flags & kVFlagMergeMark);
  EXPECT_EQ(r->next, n);
  VertexRec *first = mergeVertexIntoNeighbour(r, r->prev, 0, &changed);  // r goes
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(countVertices(first), 2);
  EXPECT_TRUE(checkBound(first));
  disposeBound(first);
}

TEST_F(RingEditTest, PointAtDistance) {
  // 50 model units are 10 centimetres; distance 0 walks the minimum of 0.1 cm
  VertexRec *r = makeRing({{0, 0}, {50, 0}, {50, 50}});
  DPoint p;
  EXPECT_EQ(ptAtDistFromVertex(r, 0.0, 1, &p), r->outEdge);
  EXPECT_NEAR(p.x, 0.5, 1e-9);
  EXPECT_NEAR(p.y, 0.0, 1e-9);
  EXPECT_EQ(ptAtDistFromVertex(r, 12.0, 1, &p), r->next->outEdge);
  EXPECT_NEAR(p.x, 50, 1e-9);
  EXPECT_NEAR(p.y, 10, 1e-9);
  EXPECT_EQ(ptAtDistFromVertex(r, 2.0, 0, &p), r->inEdge);  // backward along the diagonal
  EXPECT_NEAR(sqrt(p.x * p.x + p.y * p.y), 10, 1e-9);
  EXPECT_EQ(ptAtDistFromVertex(r, 100.0, 1, &p), nullptr);
  VertexRec *s = splitBoundAtDist(r, kVertexCurve, makeDPt(0, 3), 5.0, 1, 1, 2, 0.25);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pos.x, 25);
  EXPECT_EQ(s->dirPoint->y, 3);
  EXPECT_EQ(s->curveKind, 2);
  EXPECT_EQ(s->curveParam, 0.25);
  EXPECT_EQ(splitBoundAtDist(r, kVertexCorner, makeDPt(0, 0), 10.05, 1, 1, 0, 0.5), r->next->next);
  EXPECT_TRUE(checkBound(r));
  disposeBound(r);
}

TEST_F(RingEditTest, RunMarks) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(findMarkedInRun(r, nth(r, 3)), nullptr);
  markRunVertices(r->next, nth(r, 2));
  EXPECT_EQ(findMarkedInRun(r, nth(r, 3)), r->next);
  EXPECT_EQ(findMarkedInRun(nth(r, 3), r), nullptr);
  unmarkRunVertices(r, nth(r, 3));
  EXPECT_EQ(findMarkedInRun(r, nth(r, 3)), nullptr);
  disposeBound(r);
}

TEST_F(RingEditTest, InsertCopyAndSplice) {
  VertexRec *r = makeRing({{0, 0}, {10, 0}, {10, 10}});
  VertexRec *v = r->next;
  v->flags |= kVFlagSplitLine;
  v->inEdge->seamWidth = 4;
  VertexRec *c = insertVertexCopy(v, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(v->next, c);
  EXPECT_TRUE(c->flags & kVFlagSplitLine);
  EXPECT_EQ(v->outEdge->seamWidth, 4);
  EXPECT_TRUE(equalDPt(c->pos, v->pos));
  VertexRec *other = makeRing({{30, 30}, {40, 30}, {40, 40}});
  VertexRec *p = r->prev;
  ASSERT_EQ(spliceRingAt(r, other), 1);
  EXPECT_EQ(p->next, other);
  EXPECT_EQ(countVertices(r), 4 + 3 + 1);
  EXPECT_TRUE(equalDPt(r->prev->pos, other->pos));  // the copy of b comes before a
  EXPECT_TRUE(checkBound(r));
  disposeBound(r);
}

namespace {

using ChainTest = LeakCheckTest;

std::vector<DPoint> ringPts(const VertexRec *first) {
  std::vector<DPoint> out;
  const VertexRec *v = first;
  do {
    out.push_back(v->pos);
    v = v->next;
  } while (v != first);
  return out;
}

// Two open chains appended and closed: the second moves onto the first's end, the gap edge
// stays the closing edge until closeChainAt makes it straight; splitting the closed ring at
// two vertices gives two closed rings that share the cut point.
TEST_F(ChainTest, AppendCloseAndSplitKeepRingsWhole) {
  VertexRec *chain = makeRing({{0, 0}, {10, 0}, {10, 10}});
  chain->prev->outEdge->edgeFlags |= kEdgeGap;
  VertexRec *tail = makeRing({{50, 50}, {50, 60}, {40, 60}});
  tail->prev->outEdge->edgeFlags |= kEdgeGap;
  appendRingAt(chain, tail);
  ASSERT_TRUE(checkBound(chain));
  std::vector<DPoint> want = {{0, 0}, {10, 0}, {10, 10}, {10, 20}, {0, 20}};
  std::vector<DPoint> got = ringPts(chain);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
  EXPECT_TRUE(chain->prev->outEdge->edgeFlags & kEdgeGap);
  closeChainAt(chain->prev, chain);
  EXPECT_FALSE(chain->prev->outEdge->edgeFlags & kEdgeGap);
  ASSERT_TRUE(checkBound(chain));

  VertexRec *cut = nth(chain, 2), *second = nullptr;
  EXPECT_EQ(splitRingAt(chain, chain->next, &second), 0) << "neighbours leave no ring";
  ASSERT_EQ(splitRingAt(chain, cut, &second), 1);
  ASSERT_EQ(second, cut);
  ASSERT_TRUE(checkBound(chain));
  ASSERT_TRUE(checkBound(second));
  EXPECT_EQ(countVertices(chain), 3);  // (0,0) (10,0) and the copy of (10,10)
  EXPECT_EQ(countVertices(second), 3); // (10,10) (10,20) (0,20)
  EXPECT_NEAR(chain->prev->pos.y, 10, 1e-9);
  EXPECT_NEAR(second->prev->pos.x, 0, 1e-9);
  disposeBound(chain);
  disposeBound(second);
}

}  // namespace
