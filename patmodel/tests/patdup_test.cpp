// Duplicating patterns and families: what a duplicate carries, where it goes in the list, and a
// family copy that runs out of memory at any allocation leaving the document as it was.
#include <string.h>

#include "docfixture.h"
#include "patsnapshot.h"
#include "geometry/bound.h"
#include "geometry/seamwidth.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/dims.h"
#include "patmodel/innerpts.h"
#include "patmodel/patdup.h"
#include "patmodel/patlinks.h"
#include "patmodel/seam.h"
#include "patmodel/split.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

VertexRec *nthVertex(VertexRec *first, int i) {
  while (i-- > 0) first = first->next;
  return first;
}

GRuleRec **shiftRule(double dx, double dy) {
  GRuleRec **r = newGRule(1, 3);
  for (int i = 0; i < 3; i++) (*r)->deltas[i] = makeDPt(dx * (i - 1), dy * (i - 1));
  return r;
}

// A 40 x 20 piece with a middle vertex on its long sides, a reference point and a dart tip
// among its inner points, a dart at the bottom middle, a split line across it, graded
// vertices, a cut line and two linked copies (the second one graded).
class Dup : public DocTest {
 protected:
  void TearDown() override {
    tbMemFailAfter(0, 0);
    gDupFamilyOrder = 0;
    DocTest::TearDown();
  }

  PatRec **makeFamily(bool withSeam = true) {
    PatRec **pat = addPat({{0, 0}, {20, 0}, {40, 0}, {40, 20}, {20, 20}, {0, 20}});
    EXPECT_NE(addPatRefPoint(pat), nullptr);
    VertexRec *tip = addPatPoint(20, 6, pat);
    VertexRec *o = (*pat)->outline;
    EXPECT_EQ(addDart(tip, nthVertex(o, 1), nthVertex(o, 0), nthVertex(o, 2), pat), 1);
    markDartVertices((*pat)->darts);
    Handle h = NewHandle(2 * sizeof(DPoint));
    ((DPoint *)*h)[0] = makeDPt(30, 0);
    ((DPoint *)*h)[1] = makeDPt(30, 20);
    newPatSplit(2, h, nthVertex(o, 1)->outEdge, nthVertex(o, 3)->outEdge, 0.5, 0.5);
    DisposeHandle(h);
    nthVertex(o, 2)->gRule = shiftRule(1, 0);
    nthVertex(o, 3)->gRule = shiftRule(1, 1);
    if (withSeam) {
      (*pat)->upkeep |= kUpkeepHasSeam;
      setRingSeamWidth(o, 2);
      commitPatSeamWidths(pat);
      (*pat)->status |= kStatusSeamShown;
      EXPECT_EQ(refreshCutLine(pat), 1);
    }
    (*pat)->pendingOffset = makeDPt(3, 4);
    (*pat)->seamMode |= 0x10 | 0x40;
    (*pat)->upkeep |= kUpkeepMirrored;
    (*pat)->options = 0x48;
    (*pat)->modTime = 77;
    (*pat)->sizeList->sizeFlags[2] = 1;
    copyA = addPat({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
    copyB = addPat({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
    EXPECT_EQ(linkChildPat(copyA, pat, kLinkOwned, 3), 1);
    EXPECT_EQ(linkChildPat(copyB, pat, 0, 5), 1);
    (*copyB)->outline->gRule = shiftRule(0, 1);
    EXPECT_EQ(buildGradedBounds(copyB), 1);
    other = addPat({{100, 0}, {110, 0}, {110, 10}});
    // List: other, copyB, copyA, pat.
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    return pat;
  }
  // A duplicate shares its source's id; the tests take it out again before the document
  // checks run.
  void dropFirstFamily() {
    (*gCurPatDoc)->firstPat = deleteFirstPat((*gCurPatDoc)->firstPat, 1);
  }
  PatRec **copyA = nullptr, **copyB = nullptr, **other = nullptr;
};

TEST_F(Dup, APatternCopyCarriesItsPartsAndKeepsItsId) {
  PatRec **src = makeFamily();
  const Snapshot before = snap(src);
  const int32_t nextId = (*gCurPatDoc)->nextPatId;
  ASSERT_EQ(dupPat(src), 1);
  PatRec **dup = (*gCurPatDoc)->firstPat;
  ASSERT_NE(dup, src);
  EXPECT_TRUE(snap(src) == before);
  EXPECT_EQ((*dup)->next, other);
  EXPECT_EQ((*dup)->id, (*src)->id);
  EXPECT_EQ((*gCurPatDoc)->nextPatId, nextId);
  EXPECT_STREQ((*dup)->name, (*src)->name);
  EXPECT_NE((*dup)->name, (*src)->name);
  EXPECT_FALSE((*dup)->status & kStatusSel1);
  EXPECT_FALSE((*dup)->attrs & kAttrLinkedCopy);
  EXPECT_EQ((*dup)->copyLinks, nullptr);
  EXPECT_EQ(countVertices((*dup)->outline), 6);
  EXPECT_EQ(nthVertex((*dup)->outline, 3)->pos.x, 40);
  ASSERT_NE(nthVertex((*dup)->outline, 3)->gRule, nullptr);
  EXPECT_NE(nthVertex((*dup)->outline, 3)->gRule, nthVertex((*src)->outline, 3)->gRule);
  // The split, the inner points and the dart name the copy's own vertices.
  ASSERT_TRUE(patHasSplit(dup));
  EXPECT_EQ((*dup)->split->startEdge, nthVertex((*dup)->outline, 1)->outEdge);
  EXPECT_EQ((*dup)->split->endEdge, nthVertex((*dup)->outline, 3)->outEdge);
  EXPECT_EQ(countVertices((*dup)->innerPoints), 2);
  ASSERT_NE((*dup)->refPoint, nullptr);
  EXPECT_EQ((*dup)->refPoint->owner, dup);
  ASSERT_NE((*dup)->darts, nullptr);
  DartRec *dart = (*dup)->darts;
  EXPECT_EQ(dart->mid, nthVertex((*dup)->outline, 1));
  EXPECT_EQ(dart->legStart, (*dup)->outline);
  EXPECT_EQ(dart->tip->owner, dup);
  EXPECT_TRUE(checkPatDarts(dup));
  // The cut line is the copy's own, with its darts on it, shown as the source's is.
  ASSERT_NE((*dup)->cutLine, nullptr);
  EXPECT_NE((*dup)->cutLine, (*src)->cutLine);
  EXPECT_EQ(countVertices((*dup)->cutLine), countVertices((*src)->cutLine));
  EXPECT_EQ((*dup)->cutLine->owner, dup);
  EXPECT_TRUE((*dup)->status & kStatusSeamShown);
  for (DartRec *d = (*dup)->cutDarts; d; d = d->next) {
    EXPECT_EQ(d->legStart->owner, dup);
    EXPECT_EQ(d->tip->owner, dup);
  }
  EXPECT_EQ((*dup)->cutDarts != nullptr, (*src)->cutDarts != nullptr);
  // Placement, flags and the rest of the record.
  EXPECT_EQ((*dup)->pendingOffset.x, 3);
  EXPECT_EQ((*dup)->pendingOffset.y, 4);
  EXPECT_EQ((*dup)->seamMode & 0x70, 0x50);
  EXPECT_TRUE((*dup)->upkeep & kUpkeepMirrored);
  EXPECT_TRUE((*dup)->upkeep & kUpkeepHasSeam);
  EXPECT_EQ((*dup)->options, 0x48u);
  EXPECT_EQ((*dup)->modTime, 77u);
  EXPECT_EQ((*dup)->sizeList->sizeFlags[2], 1);
  EXPECT_EQ((*dup)->grainEnd.x, (*src)->grainEnd.x);
  EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
  dropFirstFamily();
}

// seamMode 0x20 is taken only when the source has no 0x40.
TEST_F(Dup, TheSeamModeMarksAreTakenOneWay) {
  const struct { uint8_t src, want; } cases[] = {
      {0x40, 0x40}, {0x20, 0x20}, {0x60, 0x40}, {0x10, 0x10}, {0x30, 0x30}, {0x00, 0x00},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE((int)c.src);
    PatRec **src = addPat({{0, 0}, {10, 0}, {0, 10}});
    (*src)->seamMode = (uint8_t)(((*src)->seamMode & 0x0f) | c.src);
    ASSERT_EQ(dupPat(src), 1);
    PatRec **dup = (*gCurPatDoc)->firstPat;
    EXPECT_EQ((*dup)->seamMode & 0x70, c.want);
    EXPECT_EQ((*dup)->seamMode & 0x0f, (*src)->seamMode & 0x0f);
    dropFirstFamily();
  }
}

// Each linked copy is duplicated, linked to the new parent with its link's flags and put in
// the list either beside the parent or behind the third pattern.
TEST_F(Dup, AFamilyCopyLinksTheCopiesToTheNewParentInOrder) {
  for (int order = 0; order <= 1; order++) {
    SCOPED_TRACE(order);
    PatRec **src = makeFamily(false);
    gDupFamilyOrder = (uint8_t)order;
    ASSERT_EQ(dupPatFamily(src), 1);
    EXPECT_EQ(gDupFamilyOrder, 0);
    PatRec **p = (*gCurPatDoc)->firstPat;
    EXPECT_EQ((*p)->id, (*src)->id);
    AttachLinkRec *l1 = (*p)->copyLinks;
    ASSERT_NE(l1, nullptr);
    AttachLinkRec *l2 = l1->next;
    ASSERT_NE(l2, nullptr);
    EXPECT_EQ(l2->next, nullptr);
    PatRec **a = (PatRec **)l1->object, **b = (PatRec **)l2->object;
    EXPECT_EQ((*a)->id, (*copyA)->id);
    EXPECT_EQ((*b)->id, (*copyB)->id);
    EXPECT_EQ(l1->linkFlags, kLinkOwned);
    EXPECT_EQ(l1->linkFlags2, 3);
    EXPECT_EQ(l2->linkFlags2, 5);
    EXPECT_EQ((*a)->parent, p);
    EXPECT_TRUE((*b)->attrs & kAttrLinkedCopy);
    EXPECT_FALSE((*a)->status & kStatusGradedStale);
    EXPECT_TRUE((*b)->status & kStatusGradedStale);  // its source had graded outlines
    // Swapping: p, b, a, other, ...; behind the third: p, other, b, a, ...
    PatRec **want[2][4] = {{p, b, a, other}, {p, other, b, a}};
    PatRec **q = p;
    for (int i = 0; i < 4; i++, q = (*q)->next) EXPECT_EQ(q, want[order][i]) << i;
    EXPECT_TRUE(checkPatList((*gCurPatDoc)->firstPat));
    disposePatList((*gCurPatDoc)->firstPat, 0);
    (*gCurPatDoc)->firstPat = nullptr;
  }
}

// Whichever allocation fails, the document is as it was: the same patterns in the same order
// with the same ids, flags, links and rings, the same counters, and no block left over.
TEST_F(Dup, AFamilyCopyThatRunsOutOfMemoryLeavesTheDocumentAsItWas) {
  PatRec **src = makeFamily();
  const Snapshot before = snapDoc(gCurPatDoc);
  const long live0 = tbMemLiveBlocks();
  long runs = sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    gMemFailed = 0;
    int ok = sweep.run([&] { return dupPatFamily(src); });
    if (!sweep.fired()) {
      EXPECT_EQ(ok, 1);
      dropFirstFamily();
      EXPECT_TRUE(snapDoc(gCurPatDoc) == before);
      return;
    }
    ASSERT_EQ(ok, 0);
    EXPECT_TRUE(gMemFailed);
    ASSERT_TRUE(snapDoc(gCurPatDoc) == before);
    ASSERT_TRUE(checkPatDoc(gCurPatDoc));
    ASSERT_EQ(tbMemLiveBlocks(), live0);
  });
  EXPECT_GT(runs, 20);
  gMemFailed = 0;
  alertLogClear();
}

}  // namespace
