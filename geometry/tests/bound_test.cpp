// Boundary rings: construction, copies, counts and extents, the invariant checker, and every
// allocation failure of ring construction.
#include <gtest/gtest.h>

#include <functional>

#include "geometry/pointinfo.h"
#include "geometry/boundcheck.h"
#include "geometry/constrline.h"
#include "geomtest.h"
#include "patmodel/grule.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

// Non-null on purpose: the checker test breaks a ring by setting one owner to null and expects the
// mismatch to be found.
PatRec **const kOwner = (PatRec **)0x1000;  // never dereferenced: only compared

// The fixture reports blocks still allocated when a test ends, so each test must dispose what it
// makes. Several disposal functions are checked by that alone, without an assertion.
class BoundTest : public LeakCheckTest {};

// A ring with what a deep copy must duplicate: a curve point with its direction point, a
// point information record, a spline edge, seam widths and flags.
VertexRec *makeRichRing() {
  // The first vertex is (0,0), so v->next is (10,0) and v->prev is (0,10).
  VertexRec *v = makeRing({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, kOwner);
  if (v == nullptr) return nullptr;
  VertexRec *curve = v->next;
  // The kind is set along with the direction point because checkBound rejects a ring with a stray
  // one. The point is a block of its own, freed with the vertex.
  curve->kind = kVertexCurve;
  curve->dirPoint = (DPoint *)NewPtr(sizeof(DPoint));
  *curve->dirPoint = makeDPt(12, 1);
  curve->cornerType = 5;
  curve->dirMode = 2;
  curve->flags2 = kVFlag2MirrorEnd;
  // The block is zeroed and byte 10 then marked with 42, so a copy can be told from a fresh empty
  // record.
  v->info = (PointInfoRec *)NewPtrClear(64);
  ((char *)v->info)[10] = 42;
  // Nine nodes spread evenly from (10,0) to (10,10) lie 1.25 apart, so node 4 is at y = 5, the
  // value the copy test expects to find unchanged.
  giveEdgeSpline(v->next->outEdge, 9);
  v->next->outEdge->seamWidth = 1.5;
  v->next->outEdge->ringSeamWidth = 2.5;
  // This is the closing edge, from (0,10) back to (0,0). A copy that stops before joining the
  // ring's ends would lose its flag.
  v->prev->outEdge->edgeFlags = kEdgeGap;
  return v;
}

TEST_F(BoundTest, TwoPointRingAndTooShortInput) {
  VertexRec *v = makeRing({{0, 0}, {5, 5}}, kOwner);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(checkBound(v));
  EXPECT_EQ(countVertices(v), 2);
  // With two vertices there are just two edges, and each is both the next and the previous of the
  // other.
  EXPECT_EQ(v->outEdge->next, v->inEdge);
  EXPECT_EQ(v->outEdge->prev, v->inEdge);
  EXPECT_EQ(v->inEdge->next, v->outEdge);
  EXPECT_EQ(v->flags, kVFlagSel1);
  EXPECT_EQ(v->auxShort, -1);
  EXPECT_EQ(v->curveParam, 0.5);
  EXPECT_EQ(v->outEdge->curveType, kCurveLine);
  disposeBound(v);
  EXPECT_EQ(makeRing({{0, 0}}, kOwner), nullptr);
  EXPECT_EQ(gMemFailed, 0);  // too short is not an allocation failure
}

TEST_F(BoundTest, CheckerCatchesBrokenLinks) {
  VertexRec *v = makeRing({{0, 0}, {10, 0}, {10, 10}}, kOwner);
  ASSERT_TRUE(checkBound(v));
  // Each case damages one link or owner and can put it back, so one ring serves them all. The
  // lambdas capture by reference, so the saved values must outlive the table.
  struct Breakage {
    const char *name;
    std::function<void()> apply, undo;
  };
  VertexRec *w = v->next;
  EdgeRec *e = w->outEdge;
  VertexRec *savedPrev = w->prev;
  EdgeRec *savedNext = e->next;
  const Breakage breakages[] = {
      {"prev not back", [&] { w->prev = w; }, [&] { w->prev = savedPrev; }},
      {"edge next", [&] { e->next = e; }, [&] { e->next = savedNext; }},
      {"edge start", [&] { e->start = v; }, [&] { e->start = w; }},
      {"owner", [&] { e->owner = nullptr; }, [&] { e->owner = kOwner; }},
      {"vertex owner", [&] { w->owner = nullptr; }, [&] { w->owner = kOwner; }},
      {"stray dir point", [&] { w->dirPoint = &w->pos; }, [&] { w->dirPoint = nullptr; }},
  };
  // The second check shows that the undo restored the ring; without it, a later case could fail
  // because of an earlier one's damage.
  for (const Breakage &b : breakages) {
    b.apply();
    EXPECT_FALSE(checkBound(v)) << b.name;
    b.undo();
    EXPECT_TRUE(checkBound(v)) << b.name;
  }
  // The ring has to be whole by now: disposal follows its links and frees direction points, and
  // the last case pointed one into the middle of a vertex.
  disposeBound(v);
}

TEST_F(BoundTest, CopyIsDeepAndLeavesTheSourceIntact) {
  VertexRec *src = makeRichRing();
  ASSERT_NE(src, nullptr);
  src->gRule = newGRule(0, 3);  // grade rules are not copied
  // An owner different from the source's shows that the copy takes the one passed in.
  VertexRec *copy = copyBound(src, (PatRec **)0x2000);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(checkBound(copy));
  EXPECT_EQ(copy->owner, (PatRec **)0x2000);
  EXPECT_EQ(copy->gRule, nullptr);
  VertexRec *curve = copy->next;
  EXPECT_EQ(curve->kind, kVertexCurve);
  ASSERT_NE(curve->dirPoint, src->next->dirPoint);
  EXPECT_EQ(curve->dirPoint->x, 12);
  EXPECT_EQ(curve->cornerType, 5);
  EXPECT_EQ(curve->dirMode, 2);
  EXPECT_EQ(curve->flags2, kVFlag2MirrorEnd);
  ASSERT_NE(copy->info, src->info);
  EXPECT_EQ(((char *)copy->info)[10], 42);
  EdgeRec *e = curve->outEdge;
  ASSERT_EQ(e->curveType, kCurveSpline);
  ASSERT_NE(e->spline, src->next->outEdge->spline);
  EXPECT_EQ(e->seamWidth, 1.5);
  EXPECT_EQ(e->ringSeamWidth, 2.5);
  EXPECT_EQ(copy->prev->outEdge->edgeFlags, kEdgeGap);
  // Changing the copy's spline leaves the source's alone.
  ((DPoint *)*e->spline->pts)[4].y = 99;
  EXPECT_EQ(((DPoint *)*src->next->outEdge->spline->pts)[4].y, 5);  // halfway up (10,0)-(10,10)

  // The copy goes first, so a block shared by mistake would already be gone when the source is
  // checked and disposed.
  disposeBound(copy);
  EXPECT_TRUE(checkBound(src));  // disposing the copy did not touch the source
  disposeBound(src);
}

TEST_F(BoundTest, CountsPositionsAndExtents) {
  VertexRec *v = makeRing({{-0.5, 0}, {10.7, 0}, {5, 8}}, kOwner);
  giveEdgeSpline(v->outEdge, 9);
  EXPECT_EQ(countVertices(v), 3);
  // The spline edge gives its start and seven inner points, the two straight edges one start each:
  // 8 + 1 + 1 = 10. An edge's end is counted as the start of the next.
  EXPECT_EQ(countCurvePts(v), 10);
  Handle h = NewHandle(0);
  long n = 0;
  ASSERT_EQ(boundToCurvePts(v, &n, h), h);
  ASSERT_EQ(n, 10);
  const DPoint *pts = (const DPoint *)*h;
  EXPECT_EQ(pts[0].x, -0.5);
  EXPECT_NEAR(pts[1].x, -0.5 + 11.2 / 8, 1e-12);  // first inner polyline point
  EXPECT_EQ(pts[8].x, 10.7);                     // the second vertex follows the spline
  // The same handle is filled again and shrinks from ten points to three, so pts must not be used
  // from here on.
  ASSERT_EQ(boundToPts(v, &n, h), h);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(GetHandleSize(h), 3 * (Size)sizeof(DPoint));
  // A stale count shows that a null ring sets it to 0 while the handle is still returned.
  n = 7;
  EXPECT_EQ(boundToPts(nullptr, &n, h), h);
  EXPECT_EQ(n, 0);
  Handle fresh = newPtsFromBound(v, &n);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(((const DPoint *)*fresh)[2].y, 8);
  EXPECT_EQ(newPtsFromBound(nullptr, &n), nullptr);

  ((DPoint *)*v->outEdge->spline->pts)[3].y = -4.2;  // the curve bulges below the vertices
  double x0, y0, x1, y1;
  // The extent follows the spline's polyline, not just the vertices, whose lowest y is 0.
  boundCurveExtent(v, &x0, &y0, &x1, &y1);
  EXPECT_EQ(y0, -4.2);
  EXPECT_EQ(x1, 10.7);
  Rect r;
  boundToRect(v, &r);
  EXPECT_EQ(r.left, -1);   // trunc(-0.5) - 1
  EXPECT_EQ(r.right, 11);  // trunc(10.7) + 1
  // trunc(-4.2) - 1 = -5: truncation goes toward zero, so the extra unit is what keeps the curve
  // inside the rectangle.
  EXPECT_EQ(r.top, -5);
  EXPECT_EQ(r.bottom, 9);
  DisposeHandle(h);
  DisposeHandle(fresh);
  disposeBound(v);
}

TEST_F(BoundTest, VertexOnlyRings) {
  VertexRec *src = makeRichRing();
  VertexRec *dup = duplicateVertexRing(src, kOwner);
  ASSERT_NE(dup, nullptr);
  // These rings have no edges, so they need their own checker and their own disposal.
  EXPECT_TRUE(checkVertexRing(dup));
  EXPECT_EQ(countVertices(dup), 4);
  EXPECT_EQ(dup->next->kind, kVertexCurve);
  EXPECT_EQ(dup->next->dirPoint->x, 12);
  EXPECT_EQ(dup->outEdge, nullptr);
  disposeVertexRing(dup);
  VertexRec *single = newVertex(makeDPt(1, 1), kVertexInner);
  // The smallest ring is a vertex linked to itself. Its duplicate must link to itself too, not
  // back to the source.
  single->next = single->prev = single;
  dup = duplicateVertexRing(single, kOwner);
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(dup->next, dup);
  disposeVertexRing(dup);
  disposeVertexRing(single);
  disposeBound(src);
}

// Runs make() with the n-th allocation failing, n = 1, 2, 3 ... until no failure fires: each
// failed run must give nil, set gMemFailed and leave no block behind; the last must succeed.
void expectCleanFailures(long baseline, const std::function<VertexRec *()> &make,
                         const std::function<void(VertexRec *)> &dispose, const char *what) {
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    const long nth = sweep.n();
    gMemFailed = 0;
    VertexRec *v = sweep.run([&] { return make(); });
    bool fired = sweep.fired();
    if (!fired) {
      ASSERT_NE(v, nullptr) << what;
      EXPECT_EQ(gMemFailed, 0) << what;
      dispose(v);
      // Success at n means n - 1 runs failed before it, so this demands at least two failures and
      // keeps the sweep from passing without testing any.
      EXPECT_GT(nth, 2) << what << ": the construction allocates more than this";
      return;
    }
    EXPECT_EQ(v, nullptr) << what << " with allocation " << nth << " failing";
    EXPECT_EQ(gMemFailed, 1) << what << " " << nth;
    // A wrongly returned ring is disposed so that it does not also count as a leak below.
    if (v != nullptr) dispose(v);
    EXPECT_EQ(tbMemLiveBlocks(), baseline) << what << " leaked with allocation " << nth << " failing";
  });
}

TEST_F(BoundTest, FailedConstructionLeavesNothingAllocated) {
  Handle pts = newPtsHandle({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {-5, 5}});
  long base = tbMemLiveBlocks();
  expectCleanFailures(base, [&] { return makeBoundFromPts(kOwner, 5, pts); }, disposeBound,
                      "makeBoundFromPts");
  VertexRec *src = makeRichRing();
  ASSERT_NE(src, nullptr);
  // The baseline is taken again because the source ring stays allocated throughout the next
  // sweeps.
  base = tbMemLiveBlocks();
  expectCleanFailures(base, [&] { return copyBound(src, kOwner); }, disposeBound, "copyBound");
  expectCleanFailures(base, [&] { return duplicateVertexRing(src, kOwner); }, disposeVertexRing,
                      "duplicateVertexRing");
  // This vertex has a direction point, whose allocation comes on top of the vertex's own; the
  // sweep's minimum of two failures relies on it.
  expectCleanFailures(base, [&] { return duplicateVertex(src->next); }, disposeVertex,
                      "duplicateVertex");
  EXPECT_TRUE(checkBound(src));
  disposeBound(src);
  DisposeHandle(pts);
}

TEST_F(BoundTest, GradeRulesSharedByAlternatesAreFreedOnce) {
  VertexRec *v = newVertex(makeDPt(0, 0), kVertexCurve);
  GRuleRec **rule = newGRule(0, 3);
  GRuleRec **own = newGRule(0, 3);
  // Five pointers end up sharing three rules: one for gRule and its first alternate, one for the
  // second alternate, one for the two direction pointers.
  v->gRule = v->gRuleAlt1 = rule;
  v->gRuleAlt2 = own;
  v->dirGRule = v->dirGRuleAlt2 = newGRule(1, 3);
  disposeVertex(v);  // ASan would report a double free; the fixture a leak
}

TEST_F(BoundTest, DirectionRulesWithoutPositionRulesAreFreed) {
  VertexRec *v = newVertex(makeDPt(0, 0), kVertexCurve);
  // The position rule stays null, so disposal must not take that as a sign that there are no rules
  // at all.
  v->dirGRule = newGRule(0, 2);
  disposeVertexGRules(v);
  EXPECT_EQ(v->dirGRule, nullptr);
  disposeVertex(v);
}

TEST_F(BoundTest, CopiedGradeRulesKeepTheirSharingAndFailCleanly) {
  VertexRec *src = newVertex(makeDPt(0, 0), kVertexCurve);
  VertexRec *dst = newVertex(makeDPt(1, 1), kVertexCorner);
  src->gRule = src->gRuleAlt1 = newGRule(0, 3);
  src->gRuleAlt2 = newGRule(0, 3);
  (*src->gRuleAlt2)->deltas[2] = makeDPt(1, 2);
  ASSERT_EQ(copyVertexFull(src, dst), 1);
  EXPECT_NE(dst->gRule, src->gRule);
  EXPECT_EQ(dst->gRuleAlt1, dst->gRule);  // the shared alternate shares the copy
  EXPECT_TRUE(equalGRules(dst->gRuleAlt2, src->gRuleAlt2));
  // Frees what the vertex owns but not the vertex, which is the target of the next copy.
  disposeVertexBlocks(dst);

  // When memory runs out in the rule copies, what the data copy made is freed again.
  src->info = (PointInfoRec *)NewPtrClear(32);
  // The first allocation is the information record's copy, so failing the second hits the rule
  // copies with that record already made.
  tbMemFailAfter(2, 0);
  EXPECT_EQ(copyVertexFull(src, dst), 0);
  tbMemFailAfter(0, 0);
  EXPECT_EQ(dst->info, nullptr);
  EXPECT_EQ(dst->gRule, nullptr);
  VertexRec *moved = newVertex(makeDPt(2, 2), kVertexCorner);
  // Ownership passes over: the source's pointer becomes null, so disposing both vertices frees the
  // rule once.
  moveVertexGRules(src, moved);
  EXPECT_EQ(src->gRule, nullptr);
  EXPECT_NE(moved->gRule, nullptr);
  disposeVertex(moved);
  disposeVertex(dst);
  disposeVertex(src);
}

TEST_F(BoundTest, AttributeReversalAndEdgeCopies) {
  VertexRec *v = newVertex(makeDPt(0, 0), kVertexCorner);
  for (int32_t type = 0; type <= 13; type++) {
    v->cornerType = type;
    v->cornerSide = 1;
    v->cornerParam1 = 1;
    v->cornerParam2 = 2;
    reverseVertexAttrs(v);
    EXPECT_EQ(v->cornerSide, 2);
    // Reversing swaps the two parameters for type 13 only; the side flips between 1 and 2 for
    // every type tried.
    EXPECT_EQ(v->cornerParam1, type == 13 ? 2 : 1) << type;
    reverseVertexAttrs(v);
    EXPECT_EQ(v->cornerType, type);
    EXPECT_EQ(v->cornerSide, 1);
    EXPECT_EQ(v->cornerParam1, 1);
  }
  v->cornerType = 3;
  // Types 3 and 4 are each other's reverse: 3 becomes 4 here, and the loop showed that a second
  // reversal brings 3 back.
  reverseVertexAttrs(v);
  EXPECT_EQ(v->cornerType, 4);
  v->dirMode = 3;
  reverseDirMode(v);
  EXPECT_EQ(v->dirMode, 2);
  clearVertexAttrs(v);
  EXPECT_EQ(v->cornerType, 0);
  disposeVertex(v);

  EdgeRec *src = newEdge(), *dst = newEdge();
  src->flags = 0x2004;
  dst->flags = 0x0001;
  src->seamWidth = 3;
  EXPECT_EQ(copyEdgeReversed(src, dst), 1);
  // Of 0x2004 only 0x2000 is carried over; 0x0004 is dropped and the target keeps its own 0x0001.
  EXPECT_EQ(dst->flags, 0x2001);
  EXPECT_EQ(dst->seamWidth, 3);
  EXPECT_EQ(copyEdge(nullptr, dst), 1);
  disposeEdge(src);
  disposeEdge(dst);
}

TEST_F(BoundTest, ReversedSplineCopyRunsBackAndAFailedOneLeavesAStraightEdge) {
  VertexRec *v = makeRing({{0, 0}, {10, 0}}, kOwner);
  giveEdgeSpline(v->outEdge, 5);
  EdgeRec *dst = newEdge();
  giveEdgeSpline(v->inEdge, 5);
  dst->curveType = kCurveSpline;  // a curve that the copy must free
  dst->spline = v->inEdge->spline;
  // The spline now belongs to dst, so the ring's edge must let go of it and become straight, or it
  // would be freed twice.
  v->inEdge->spline = nullptr;
  v->inEdge->curveType = kCurveLine;
  ASSERT_EQ(copyEdgeReversed(v->outEdge, dst), 1);
  ASSERT_EQ(dst->curveType, kCurveSpline);
  const DPoint *pts = (const DPoint *)*dst->spline->pts;
  EXPECT_TRUE(equalDPt(pts[0], makeDPt(10, 0)));
  EXPECT_TRUE(equalDPt(pts[splinePtCount(dst->spline) - 1], makeDPt(0, 0)));
  // The target holds a spline again when the copy fails. It must end as a straight edge with no
  // spline, not with the old curve or a partial one.
  tbMemFailAfter(1, 1);
  EXPECT_EQ(copyEdgeReversed(v->outEdge, dst), 0);
  tbMemFailAfter(0, 0);
  EXPECT_EQ(dst->curveType, kCurveLine);
  EXPECT_EQ(dst->spline, nullptr);
  EXPECT_EQ(copyEdge(v->outEdge, dst), 1);  // the forward copy exists
  EXPECT_EQ(dst->curveType, kCurveSpline);
  EXPECT_EQ(dst->spline->fixedPtCount, 5);
  disposeEdge(dst);
  disposeBound(v);
}

TEST_F(BoundTest, ConstructionLineChainsOfAnyLength) {
  ConstrLineRec *head = nullptr;
  // Long enough that disposal calling itself once per node would risk exhausting the stack.
  for (int i = 0; i < 100000; i++) {
    ConstrLineRec *line = newConstrLine(0, 1, -i);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->flags, 1);
    line->next = head;
    head = line;
  }
  disposeNodeChain(head);  // no deep recursion, no leak
  disposeNodeChain(nullptr);
  safeDisposePtr(nullptr);
}

}  // namespace
