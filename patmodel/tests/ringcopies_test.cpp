// Reversed ring copies, splits made and copied from points, inner points removed, purged and
// copied.
#include <string.h>

#include "docfixture.h"
#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/innerpts.h"
#include "patmodel/ringcopy.h"
#include "patmodel/split.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

using RingCopies = DocTest;

// The caller owns the returned handle. The tests dispose it straight after newPatSplit and go on
// reading the split, so the split's ring must hold its own coordinates by then.
Handle ptsHandle(std::initializer_list<DPoint> pts) {
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.begin(), pts.size() * sizeof(DPoint));
  return h;
}

// Only the second delta is set; a different dx for each rule lets a test tell afterwards which
// rule reached which vertex.
GRuleRec **ruleOfKind(int32_t kind, double dx) {
  GRuleRec **r = newGRule(0, 2);
  (*r)->kind = kind;
  (*r)->deltas[1] = makeDPt(dx, 0);
  return r;
}

// a, b, c becomes c, b, a: each image keeps its vertex's rules (relative kinds swapped, copied
// or moved) and flag word; the source keeps its rules only when they were copied.
TEST_F(RingCopies, RevBoundCarriesRulesAndMarks) {
  // With move 0 the rules are duplicated and the source keeps its own; with move 1 they are handed
  // over and the source's pointers become null.
  for (int move = 0; move <= 1; move++) {
    SCOPED_TRACE(move);
    PatRec **pat = addPat({{0, 0}, {10, 0}, {5, 8}});
    VertexRec *a = (*pat)->outline, *b = a->next, *c = b->next;
    a->gRule = ruleOfKind(kGRuleRelBefore, 1);
    b->gRule = ruleOfKind(kGRuleAbsolute, 2);
    c->gRule = ruleOfKind(kGRuleRelAfter, 3);
    c->flags |= kDartLegStartMark;
    VertexRec *r = revBound(a, pat, 0, move);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(countVertices(r), 3);
    // The reversed ring starts at c, so positions and deltas read backwards. The kinds still read
    // in source order because two changes cancel out: reversal gives after, absolute, before, and
    // swapping the relative kinds turns that into before, absolute, after.
    const double xs[] = {5, 10, 0};
    const double dx[] = {3, 2, 1};
    const int32_t kinds[] = {kGRuleRelBefore, kGRuleAbsolute, kGRuleRelAfter};
    VertexRec *w = r;
    for (int i = 0; i < 3; i++, w = w->next) {
      EXPECT_EQ(w->pos.x, xs[i]) << i;
      ASSERT_NE(w->gRule, nullptr);
      EXPECT_EQ((*w->gRule)->deltas[1].x, dx[i]) << i;
      EXPECT_EQ((*w->gRule)->kind, kinds[i]) << i;
      EXPECT_EQ((w->flags & kDartLegStartMark) != 0, i == 0) << i;
    }
    EXPECT_EQ(a->gRule == nullptr, move == 1);
    if (!move) {
      // The swap of relative kinds must happen on the copy alone, so the source rule still reads
      // as it was set.
      EXPECT_EQ((*a->gRule)->kind, kGRuleRelBefore);
    }
    // The mark was put on by hand with no dart behind it, so it comes off before the pattern is
    // deleted.
    c->flags &= (uint16_t)~kDartLegStartMark;
    // The reversed ring was not made the pattern's outline; the test disposes it separately,
    // before the pattern goes.
    disposeBound(r);
    deletePat(pat, 1);
  }
}

TEST_F(RingCopies, SplitFromPointsAndCopiedToAnotherPattern) {
  PatRec **pat = addPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  VertexRec *o = (*pat)->outline;
  // The ends are the midpoints of the bottom edge, (0,0) to (10,0), and of the top edge, (10,10)
  // to (0,10), which agrees with the two parameters of 0.5.
  Handle h = ptsHandle({{5, 0}, {5, 10}});
  newPatSplit(2, h, o->outEdge, o->next->next->outEdge, 0.5, 0.5);
  DisposeHandle(h);
  ASSERT_NE((*pat)->split, nullptr);
  EXPECT_TRUE((*pat)->split->ring->flags & kVFlagSplitLine);
  EXPECT_EQ(isSplitOneSegment(pat), 1);

  PatRec **other = addPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(copySplitToPat(pat, other), 1);
  ASSERT_NE((*other)->split, nullptr);
  // The copy must hang on the target's own edges at the same places in the outline, those leaving
  // its first and third vertices, and not point back into the source pattern.
  EXPECT_EQ((*other)->split->startEdge, (*other)->outline->outEdge);
  EXPECT_EQ((*other)->split->endEdge, (*other)->outline->next->next->outEdge);
  EXPECT_EQ((*other)->split->endParam, 0.5);
  EXPECT_NE((*other)->split->ring, (*pat)->split->ring);
  EXPECT_EQ((*other)->split->ring->owner, other);

  // A three-point split is not one segment; a hidden one counts as absent and is not copied.
  PatRec **third = addPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  h = ptsHandle({{5, 0}, {6, 5}, {5, 10}});
  VertexRec *t = (*third)->outline;
  newPatSplit(3, h, t->outEdge, t->next->next->outEdge, 0.5, 0.5);
  DisposeHandle(h);
  EXPECT_EQ(isSplitOneSegment(third), 0);
  (*third)->split->ring->flags |= kVFlagHidden;
  PatRec **fourth = addPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // The 1 here means that nothing failed, not that a split was made.
  EXPECT_EQ(copySplitToPat(third, fourth), 1);
  EXPECT_EQ((*fourth)->split, nullptr);
}

TEST_F(RingCopies, CopySplitOutOfMemoryLeavesNothing) {
  PatRec **pat = addPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  VertexRec *o = (*pat)->outline;
  Handle h = ptsHandle({{5, 0}, {5, 5}, {5, 10}});
  newPatSplit(3, h, o->outEdge, o->next->next->outEdge, 0.5, 0.5);
  DisposeHandle(h);
  PatRec **other = addPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // A run in which the fault fired must return 0, attach nothing and free whatever it had
  // allocated. A run in which it did not fire must succeed.
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    // The count is taken anew in each run, so a leak is charged to the run that caused it.
    long before = tbMemLiveBlocks();
    int ok = sweep.run([&] { return copySplitToPat(pat, other); });
    if (!sweep.fired()) {
      EXPECT_EQ(ok, 1);
      return;
    }
    EXPECT_EQ(ok, 0);
    EXPECT_EQ((*other)->split, nullptr);
    EXPECT_EQ(tbMemLiveBlocks(), before);
    // The failure flag outlasts the failed call and is cleared so that the next run starts without
    // it.
    gMemFailed = 0;
  });
}

TEST_F(RingCopies, InnerPointsRemovedPurgedResetAndCopied) {
  PatRec **pat = addPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  ASSERT_NE(addPatRefPoint(pat), nullptr);
  VertexRec *inside = addPatPoint(5, 5, pat);
  // At x 50 this point lies outside the square, which ends at x 10, so the purge below has
  // something to remove.
  VertexRec *outside = addPatPoint(50, 5, pat);
  inside->gRule = ruleOfKind(kGRuleAbsolute, 4);
  inside->flags |= kVFlagHidden;
  ASSERT_NE((*pat)->region, nullptr);

  PatRec **other = addPat({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(copyPatPoints(pat, other), 1);
  VertexRec *c = (*other)->innerPoints;
  ASSERT_NE(c, nullptr);
  // Reference point, inside and outside make three: copying does not filter out the stray point.
  EXPECT_EQ(countVertices(c), 3);
  EXPECT_EQ(c->owner, other);
  EXPECT_EQ((*other)->refPoint->pos.x, kRefPointPos);
  EXPECT_NE((*other)->refPoint, (*pat)->refPoint);
  // The search goes by position and relies on the copy holding a point at x 5, as it has no other
  // end.
  VertexRec *copiedInside = c;  // the first inner point is the last one added
  while (copiedInside->pos.x != 5) copiedInside = copiedInside->next;
  ASSERT_NE(copiedInside->gRule, nullptr);
  EXPECT_NE(copiedInside->gRule, inside->gRule);
  EXPECT_TRUE(copiedInside->flags & kVFlagHidden);

  // The outside point leaves the ring here, and its pointer must not be followed afterwards.
  EXPECT_EQ(purgeStrayPoints(gCurPatDoc), 1);
  EXPECT_EQ(countVertices((*pat)->innerPoints), 2);  // the reference point always stays
  EXPECT_NE((*pat)->refPoint, nullptr);
  (void)outside;
  removePatPoint(inside, pat);
  EXPECT_EQ((*pat)->innerPoints, (*pat)->refPoint);
  // Unlike the purge, an explicit removal takes the reference point too, and the emptied ring
  // leaves a null pointer.
  removePatPoint((*pat)->refPoint, pat);
  EXPECT_EQ((*pat)->innerPoints, nullptr);
  removePatPoint(nullptr, pat);
  // A reset drops the copied points, stray or not, and keeps the reference point as a ring of one.
  resetPatPoints(other);
  EXPECT_EQ(countVertices((*other)->innerPoints), 1);
  EXPECT_EQ((*other)->innerPoints, (*other)->refPoint);
}

}  // namespace
