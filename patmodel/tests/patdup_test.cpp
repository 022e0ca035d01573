// Duplicating patterns and families: what a duplicate carries, where it goes in the list, and a
// family copy that runs out of memory at any allocation leaving the document as it was.
#include <string.h>

#include <vector>

#include "docfixture.h"
#include "patsnapshot.h"
#include "geometry/bound.h"
#include "geometry/seamwidth.h"
#include "geometry/vertex.h"
#include "patmodel/altsets.h"
#include "patmodel/darts.h"
#include "patmodel/gradedbound.h"
#include "patmodel/gradeops.h"
#include "patmodel/dims.h"
#include "patmodel/imageobj.h"
#include "patmodel/innerpts.h"
#include "patmodel/patdup.h"
#include "patmodel/patlinks.h"
#include "patmodel/seam.h"
#include "patmodel/split.h"
#include "platform/base/tests/alloc_sweep.h"
#include "services/ui/alerts.h"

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

// A 40 x 20 piece with a middle vertex on its long sides (the bottom one a dart's point), a reference point and a dart tip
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
    PatRec **pat = addPat({{0, 0}, {15, 0}, {20, -1}, {25, 0}, {40, 0}, {40, 20}, {20, 20},
                           {0, 20}});
    EXPECT_NE(addPatRefPoint(pat), nullptr);
    VertexRec *tip = addPatPoint(20, 12, pat);
    VertexRec *o = (*pat)->outline;
    EXPECT_EQ(addDart(tip, nthVertex(o, 2), nthVertex(o, 1), nthVertex(o, 3), pat), 1);
    markDartVertices((*pat)->darts);
    Handle h = NewHandle(2 * sizeof(DPoint));
    ((DPoint *)*h)[0] = makeDPt(32.5, 0);
    ((DPoint *)*h)[1] = makeDPt(30, 20);
    newPatSplit(2, h, nthVertex(o, 3)->outEdge, nthVertex(o, 5)->outEdge, 0.5, 0.5);
    DisposeHandle(h);
    nthVertex(o, 4)->gRule = shiftRule(1, 0);
    nthVertex(o, 5)->gRule = shiftRule(1, 1);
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
  EXPECT_EQ(countVertices((*dup)->outline), 8);
  EXPECT_EQ(nthVertex((*dup)->outline, 5)->pos.x, 40);
  ASSERT_NE(nthVertex((*dup)->outline, 5)->gRule, nullptr);
  EXPECT_NE(nthVertex((*dup)->outline, 5)->gRule, nthVertex((*src)->outline, 5)->gRule);
  // The split, the inner points and the dart name the copy's own vertices.
  ASSERT_TRUE(patHasSplit(dup));
  EXPECT_EQ((*dup)->split->startEdge, nthVertex((*dup)->outline, 3)->outEdge);
  EXPECT_EQ((*dup)->split->endEdge, nthVertex((*dup)->outline, 5)->outEdge);
  EXPECT_EQ(countVertices((*dup)->innerPoints), 2);
  ASSERT_NE((*dup)->refPoint, nullptr);
  EXPECT_EQ((*dup)->refPoint->owner, dup);
  ASSERT_NE((*dup)->darts, nullptr);
  DartRec *dart = (*dup)->darts;
  EXPECT_EQ(dart->mid, nthVertex((*dup)->outline, 2));
  EXPECT_EQ(dart->legStart, nthVertex((*dup)->outline, 1));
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

// End to end: the family made a two-dimensional grading (three sizes by two) and duplicated;
// the duplicate builds its graded outlines and its copies' in every grading mode, and the
// rules derived back from those outlines are each mode's deltas: set 1's, set 2's, or their
// sum over the grid.
TEST_F(Dup, AGradedFamilyCopyGradesInEveryModeAndItsOutlinesGiveBackTheDeltas) {
  PatRec **src = makeFamily(false);
  // The dart (vertices 1 to 3 and its tip) moves as one piece, so that its legs stay equal
  // and its point is placed in every size; the other vertices grade each their own way.
  auto set1 = [](int k, int i) {
    if (k >= 1 && k <= 3) k = 1;
    return makeDPt((i - 1) * 0.5 * (k + 1), (i - 1) * 0.25 * k);
  };
  auto set2 = [](int k, int j) {
    if (k >= 1 && k <= 3) k = 1;
    return makeDPt(0.2 * j, j * (1 + 0.5 * k));
  };
  auto giveSets = [&](VertexRec *node, int k) {
    disposeVertexGRules(node);
    GRuleRec **r1 = newGRule(1, 3), **r2 = newGRule(0, 2);
    for (int i = 0; i < 3; i++) (*r1)->deltas[i] = set1(k, i);
    for (int j = 0; j < 2; j++) (*r2)->deltas[j] = set2(k, j);
    node->gRuleAlt1 = node->gRule = r1;
    node->gRuleAlt2 = r2;
  };
  VertexRec *v = (*src)->outline;
  for (int k = 0; k < 8; k++, v = v->next) giveSets(v, k);
  giveSets((*src)->darts->tip, 1);
  for (PatRec **p : {src, copyA, copyB}) (*p)->upkeep |= kUpkeepAltSets;
  clearGradedBounds(copyB);
  (*(*gCurPatDoc)->state)->gradeMode = 1;
  ASSERT_EQ(dupPatFamily(src), 1);
  PatRec **dup = (*gCurPatDoc)->firstPat;
  deletePat(src, 1);  // the source family goes; the duplicate keeps its ids
  ASSERT_TRUE(checkPatDoc(gCurPatDoc));
  ASSERT_NE(nthVertex((*dup)->outline, 4)->gRuleAlt2, nullptr);

  for (int32_t mode : {2, 0, 1}) {
    SCOPED_TRACE(mode);
    setGradingMode(gCurPatDoc, mode);
    const int32_t count = mode == 1 ? 3 : mode == 2 ? 2 : 6, base = mode == 1 ? 1 : mode == 2 ? 0 : 2;
    auto want = [&](int k, int32_t size) {
      if (mode == 1) return set1(k, size);
      if (mode == 2) return set2(k, size);
      DPoint a = set1(k, size / 2), b = set2(k, size % 2);
      return makeDPt(a.x + b.x, a.y + b.y);
    };
    clearGradedBounds(dup);
    gGradeWarning = 0;
    ASSERT_EQ(buildGradedBounds(dup), 1);
    EXPECT_EQ(gGradeWarning, 0);
    ASSERT_EQ(rebuildCopyGradedBounds(dup), 1);
    for (AttachLinkRec *l = (*dup)->copyLinks; l; l = l->next)
      EXPECT_NE((*(PatRec **)l->object)->gradedBounds, nullptr);
    // One outline per size but the base, from the highest size down.
    VertexRec *outlines[kMaxSizes];
    outlines[base] = (*dup)->outline;
    GradedBoundRec **g = (*dup)->gradedBounds;
    for (int32_t size = count - 1; size >= 0; size--) {
      if (size == base) continue;
      ASSERT_NE(g, nullptr) << size;
      outlines[size] = (*g)->outline;
      g = (*g)->next;
    }
    EXPECT_EQ(g, nullptr);
    // The graded positions are the rules' deltas in grade units.
    VertexRec *v3 = nthVertex((*dup)->outline, 3);
    for (int32_t size = 0; size < count; size++) {
      DPoint d = want(3, size), at = nthVertex(outlines[size], 3)->pos;
      EXPECT_NEAR(at.x, v3->pos.x + 5 * d.x, 1e-9) << size;
      EXPECT_NEAR(at.y, v3->pos.y + 5 * d.y, 1e-9) << size;
    }
    // Forget the deltas and take them back from the outlines. The dart's point (vertex 2) is
    // graded by its dart: its rule is what the build placed.
    std::vector<DPoint> built;
    v = (*dup)->outline;
    for (int k = 0; k < 8; k++, v = v->next) {
      ASSERT_NE(v->gRule, nullptr);
      ASSERT_EQ((*v->gRule)->sizeCount, count);
      for (int32_t size = 0; size < count; size++) {
        built.push_back((*v->gRule)->deltas[size]);
        (*v->gRule)->deltas[size] = makeDPt(0, 0);
      }
    }
    ASSERT_EQ(gradeRulesFromSizePatterns(outlines, count, base, 0, base), 1);
    v = (*dup)->outline;
    for (int k = 0; k < 8; k++, v = v->next)
      for (int32_t size = 0; size < count; size++) {
        DPoint w = k == 2 ? built[k * count + size] : want(k, size);
        EXPECT_NEAR((*v->gRule)->deltas[size].x, w.x, 1e-9) << k << " " << size;
        EXPECT_NEAR((*v->gRule)->deltas[size].y, w.y, 1e-9) << k << " " << size;
      }
  }
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  gGradeWarning = 0;
}

}  // namespace

namespace {

// A family with an attached image is copied only with the image: without the image objects'
// copy service (the default of its hook) the copy is refused and the document is as it was.
TEST_F(Dup, WithoutTheImageCopyAFamilyWithAnImageIsNotCopied) {
  PatRec **src = makeFamily(false);
  ImageObjRec *image = newImageObj();
  ASSERT_NE(image, nullptr);
  addImageObjToDoc(gCurPatDoc, image);
  ASSERT_EQ(attachImageToPat(image, src, kLinkOwned), 1);
  const Snapshot before = snapDoc(gCurPatDoc);
  const long live = tbMemLiveBlocks();
  const int32_t ids[3] = {(*gCurPatDoc)->nextPatId, (*gCurPatDoc)->nextAnnotId,
                          (*gCurPatDoc)->nextImageId};
  alertLogClear();
  EXPECT_EQ(dupPatFamily(src), 0);
  EXPECT_EQ(alertLogCount(), 1) << "the refusal is told";
  EXPECT_TRUE(snapDoc(gCurPatDoc) == before);
  EXPECT_EQ((*(*gCurPatDoc)->objLists)->images, image);
  EXPECT_EQ(image->next, nullptr);
  EXPECT_EQ((*gCurPatDoc)->nextPatId, ids[0]);
  EXPECT_EQ((*gCurPatDoc)->nextAnnotId, ids[1]);
  EXPECT_EQ((*gCurPatDoc)->nextImageId, ids[2]);
  EXPECT_EQ(tbMemLiveBlocks(), live);
  alertLogClear();
}

}  // namespace
