/*
 * nestsections_test.cpp: section slots joined into the marker's arrays and one combined
 * version (section order, summed minutes, a section without a version as unplaced), a single
 * section left alone, placement groups spread over sections, and a pass with no accepted
 * solution undone to exactly the pieces and positions it began with.
 */
#include <gtest/gtest.h>

#include <stdint.h>

#include <map>
#include <set>
#include <vector>

#include "nestfixture.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "marker/model/versions.h"
#include "marker/nesting/nestapply.h"
#include "marker/nesting/nestrequest.h"
#include "marker/nesting/nestsections.h"
#include "platform/toolbox/memory.h"

namespace {

PatInstance **fakePiece(int32_t k) { return (PatInstance **)(uintptr_t)(0x1000 + 16 * k); }

/* A version of n pieces (placed flags, x = base + j) with its minutes, unlinked. */
MrkVersionRec *sectionVersion(MrkDoc **doc, int32_t n, double base, double minutes) {
  (*doc)->versionPieceCount = n;
  MrkVersionRec *v = addMarkerVersion(doc, 0);
  for (int32_t j = 0; j < n; j++) {
    v->pieceInts[j] = 1;
    v->pieceX[j] = base + j;
    v->pieceY[j] = 2 * (base + j);
    v->pieceAngle[j] = 90;
  }
  EXPECT_EQ(setNestVersionValues(v, n, minutes, 0, 0), 1);
  MrkVersionRec *copy = copyNestVersion(v);
  disposeVersionList(doc);
  return copy;
}

std::set<PatInstance **> visiblePieces(MrkDoc **doc, std::map<PatInstance **, DPoint> *where) {
  std::set<PatInstance **> out;
  MrkCursor c = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p;
       p = getNextVisPatInstance(&c)) {
    out.insert(p);
    if (where) (*where)[p] = (*p)->position;
  }
  return out;
}

}  // namespace

class NestSectionsTest : public NestTest {
 protected:
  void TearDown() override {
    while (gNestRequests) disposeNestRequest(gNestRequests->runId);
    NestTest::TearDown();
  }
  /* Slot k filled as the worker leaves it after section k + 1. */
  void fillSlot(int32_t k, int32_t n, int32_t first, double minutes, bool withVersion) {
    NestSectionSlot *s = nestSectionSlot(fx.doc, k);
    ASSERT_NE(s, nullptr);
    s->count = n;
    s->insts = (PatInstance ***)NewPtrClear((Size)n * sizeof(void *));
    s->kinds = (int32_t *)NewPtrClear((Size)n * sizeof(int32_t));
    for (int32_t j = 0; j < n; j++) {
      s->insts[j] = fakePiece(first + j);
      s->kinds[j] = (first + j) % 4;
    }
    if (withVersion) s->version = sectionVersion(fx.doc, n, 100.0 * (k + 1), minutes);
  }
  /* The marker's run arrays cleared, the fake pieces never disposed. */
  void dropFakeArrays() {
    DisposePtr((Ptr)nm().nestPieceInsts);
    DisposePtr((Ptr)nm().nestPieceKinds);
    nm().nestPieceInsts = nullptr;
    nm().nestPieceKinds = nullptr;
    nm().nestPieceCount = nm().nestPieceRoom = 0;
  }
};

// Sections of 10, 4 and 7 polygons join into 21 entries in section order; the combined
// version holds each slot's placement and the sum of their minutes; the newest version's
// efficiency and length stay; the slots are emptied.
TEST_F(NestSectionsTest, ThreeSectionsJoinInSectionOrder) {
  nm().sectionCount = 3;
  fillSlot(0, 10, 0, 1.5, true);
  fillSlot(1, 4, 10, 2.25, true);
  fillSlot(2, 7, 14, 3.0, true);
  (*fx.doc)->versionPieceCount = 7;
  MrkVersionRec *newest = addMarkerVersion(fx.doc, 0);
  ASSERT_EQ(setNestVersionValues(newest, 7, 9.0, 81.5, 333.0), 1);
  setNestBestVersion(fx.doc, newest);

  ASSERT_EQ(mergeSectionResults(fx.doc, 0), 1);
  ASSERT_EQ(nm().nestPieceCount, 21);
  for (int32_t i = 0; i < 21; i++) {
    EXPECT_EQ(nm().nestPieceInsts[i], fakePiece(i)) << i;
    EXPECT_EQ(nm().nestPieceKinds[i], i % 4) << i;
  }
  MrkVersionRec *v = nestBestVersion(fx.doc);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ((*fx.doc)->versions, v);
  EXPECT_EQ((*fx.doc)->versionCount, 1);
  EXPECT_EQ((*fx.doc)->versionPieceCount, 21);
  EXPECT_DOUBLE_EQ(nestVersionMinutes(v, 21), 6.75);
  EXPECT_DOUBLE_EQ(nestVersionEfficiency(v, 21), 81.5);
  EXPECT_DOUBLE_EQ(nestVersionLength(v, 21), 333.0);
  EXPECT_DOUBLE_EQ(v->pieceX[0], 100.0);
  EXPECT_DOUBLE_EQ(v->pieceX[10], 200.0);
  EXPECT_DOUBLE_EQ(v->pieceX[20], 306.0);
  EXPECT_DOUBLE_EQ(v->pieceY[13], 406.0);
  for (int32_t k = 0; k < 3; k++) {
    EXPECT_EQ(nestSectionSlot(fx.doc, k)->count, 0);
    EXPECT_EQ(nestSectionSlot(fx.doc, k)->version, nullptr);
  }
  dropFakeArrays();
}

// A section whose solutions were all refused has no version: its polygons join unplaced
// and add no minutes. Joining only the arrays makes no version and keeps the slots' versions.
TEST_F(NestSectionsTest, ASectionWithoutAVersionJoinsUnplaced) {
  nm().sectionCount = 2;
  fillSlot(0, 3, 0, 1.0, true);
  fillSlot(1, 2, 3, 0.0, false);
  ASSERT_EQ(mergeSectionResults(fx.doc, 0), 1);
  MrkVersionRec *v = nestBestVersion(fx.doc);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(std::vector<int32_t>(v->pieceInts, v->pieceInts + 5),
            (std::vector<int32_t>{1, 1, 1, 0, 0}));
  EXPECT_DOUBLE_EQ(nestVersionMinutes(v, 5), 1.0);
  dropFakeArrays();

  fillSlot(0, 3, 0, 1.0, true);
  fillSlot(1, 2, 3, 0.0, false);
  MrkVersionRec *before = nestBestVersion(fx.doc);
  ASSERT_EQ(mergeSectionResults(fx.doc, 1), 1);
  EXPECT_EQ(nm().nestPieceCount, 5);
  EXPECT_EQ(nestBestVersion(fx.doc), before);
  EXPECT_NE(nestSectionSlot(fx.doc, 0)->version, nullptr) << "arrays only: slots stay";
  dropFakeArrays();
}

// With one section nothing is saved or joined.
TEST_F(NestSectionsTest, OneSectionDoesNothing) {
  fx.entry(0, 50, 100, 2);
  ASSERT_EQ(build(), 1);
  nm().sectionCount = 1;
  PatInstance ***insts = nm().nestPieceInsts;
  EXPECT_EQ(saveSectionResult(req), 1);
  EXPECT_EQ(mergeSectionResults(fx.doc, 0), 1);
  EXPECT_EQ(nm().nestPieceInsts, insts);
  EXPECT_EQ(nm().slots, nullptr) << "no slot was touched";
}

// Groups {0, 1} over sections 1 and 2: G = 2, S = 2, group g of section s becomes
// s G S + g + s - 1.
TEST_F(NestSectionsTest, GroupsSpreadOverSections) {
  MPieceRec **a = fx.entry(0, 50, 100, 1);
  MPieceRec **b = fx.entry(1, 40, 60, 1);
  ASSERT_EQ(build(false), 1);
  ASSERT_EQ(req->polyCount, 2);
  (*b)->sizeIndex = 1;
  ng().sizeSection[0] = 1;
  ng().sizeSection[1] = 2;
  std::map<MPieceRec **, int32_t> group{{a, 0}, {b, 1}};
  for (int32_t i = 0; i < 2; i++) req->placeGroups[i] = group[(*piece(i))->entry];
  spreadSectionGroups(req);
  for (int32_t i = 0; i < 2; i++)
    EXPECT_EQ(req->placeGroups[i], (*piece(i))->entry == a ? 4 : 10);
  (*b)->sizeIndex = 0;
}

TEST_F(NestSectionsTest, CountsSectionsAndGroupsOfEntriesToNest) {
  MPieceRec **a = fx.entry(0, 50, 100, 1);
  MPieceRec **b = fx.entry(1, 40, 60, 1);
  MPieceRec **c = fx.entry(2, 40, 60, 1);
  (*b)->sizeIndex = 1;
  (*c)->sizeIndex = 2;
  ng().sizeSection[0] = 1;
  ng().sizeSection[1] = 2;
  ng().sizeSection[2] = 2;
  ng().piecePlaceGroup[2] = 5;
  EXPECT_EQ(countSections(0), 2);
  EXPECT_EQ(countPlaceGroups(), 2);
  nestEntryRec(a)->heldCount = 1;  /* nothing left to nest of section 1 */
  EXPECT_EQ(countSections(0), 1);
  nm().combiType = 2;
  nestEntryRec(a)->heldCount = 0;
  EXPECT_EQ(countSections(0), 1) << "mix: one section";
  EXPECT_EQ(countSections(1), 2);
  (*b)->sizeIndex = (*c)->sizeIndex = 0;
}

// A pass that takes pieces off (its cut), rebuilds the request and accepts no solution is
// undone: exactly the pieces that were on the marker, at their positions, the ones the cut
// took off included; the pieces the pass made are gone.
TEST_F(NestSectionsTest, APassWithoutASolutionIsUndone) {
  MPieceRec **a = fx.entry(0, 50, 100, 3);
  fx.entry(1, 40, 60, 2);
  ASSERT_GE(buildNestRequest(30, 0, 15, 1, 100, 1, 0, nullptr, 1), 0);
  NestRequest *r = gNestRequests;
  /* The first run's solution laid along the marker. */
  std::vector<int32_t> placed(r->polyCount, 1);
  std::vector<double> x(r->polyCount), y(r->polyCount, 0), rot(r->polyCount, 0);
  for (int32_t i = 0; i < r->polyCount; i++) x[i] = 20.0 * i;
  (*fx.doc)->versionPieceCount = r->polyCount;
  MrkVersionRec *v = addMarkerVersion(fx.doc, 0);
  for (int32_t i = 0; i < r->polyCount; i++) {
    v->pieceInts[i] = 1;
    v->pieceX[i] = x[i];
  }
  setNestBestVersion(fx.doc, v);
  applyNestSolution(fx.doc, placed.data(), x.data(), y.data(), rot.data(), nullptr, 0);
  std::map<PatInstance **, DPoint> before;
  const std::set<PatInstance **> start = visiblePieces(fx.doc, &before);
  ASSERT_EQ((int32_t)start.size(), r->polyCount);

  savePassStart(r);
  ASSERT_NE(nestSectionSlot(fx.doc, 0)->insts, nullptr);
  /* The cut: the two pieces right of x = 50 taken off and unlinked; the others kept. */
  for (PatInstance **p : start)
    if ((*p)->position.x > 250) removePatInstance(p, fx.doc, 0);
  gPlacedHooks.unlinkHiddenInstances(fx.doc, 0);
  for (PatInstance **p : visiblePieces(fx.doc, nullptr)) (*p)->flags |= kInstSelected;
  nm().nestKeepPlaced = 1;
  clearNestMarks(fx.doc);
  ASSERT_GE(buildNestRequest(30, 0, 15, 1, 100, 1, 0, nullptr, 0), 0);
  r = gNestRequests;
  EXPECT_GT((*a)->total - (*a)->remaining, 0);
  restoreSavedPass(r);

  std::map<PatInstance **, DPoint> after;
  EXPECT_EQ(visiblePieces(fx.doc, &after), start);
  for (const auto &[p, at] : before) {
    EXPECT_NEAR(after[p].x, at.x, 1e-9);
    EXPECT_NEAR(after[p].y, at.y, 1e-9);
  }
  EXPECT_EQ(nm().nestPieceCount, (int32_t)start.size());
  EXPECT_EQ((*fx.doc)->versionCount, 1);
  EXPECT_NE(nestBestVersion(fx.doc), nullptr);
  EXPECT_EQ(nestSectionSlot(fx.doc, 0)->insts, nullptr);
}

// Without running the engine, the arrays of every section are prepared and joined in section
// order (as the saved-versions dialog needs them); no version is made.
TEST_F(NestSectionsTest, PreparedArraysOfAllSectionsInSectionOrder) {
  MPieceRec **a = fx.entry(0, 50, 100, 2);
  MPieceRec **b = fx.entry(1, 40, 60, 3);
  (*b)->sizeIndex = 1;
  ng().sizeSection[0] = 1;
  ng().sizeSection[1] = 2;
  nm().sectionCount = 2;
  ASSERT_EQ(prepareSectionArrays(fx.doc), 1);
  ASSERT_EQ(nm().nestPieceCount, 5);
  std::vector<MPieceRec **> entries;
  for (int32_t i = 0; i < 5; i++) entries.push_back((*nm().nestPieceInsts[i])->entry);
  EXPECT_EQ(entries, (std::vector<MPieceRec **>{a, a, b, b, b}));
  EXPECT_EQ((*fx.doc)->versions, nullptr);
  EXPECT_NE(nestSectionSlot(fx.doc, 1)->insts, nullptr) << "arrays only: the slots stay";
  clearSectionSlots(fx.doc);
  (*b)->sizeIndex = 0;
}
