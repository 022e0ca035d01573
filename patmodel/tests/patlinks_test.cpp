// Linked copies: making one (always linked to the root), unlinking and finding links, deleting
// owned and output copies, and the propagation of offsets, rotations, size flags, ids and graded
// outlines from a parent to its copies.
#include <math.h>
#include <string.h>

#include "docfixture.h"
#include "patsnapshot.h"
#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/gradedbound.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patlinks.h"
#include "patmodel/sizelist.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

class Links : public DocTest {
 protected:
  void TearDown() override {
    tbMemFailAfter(0, 0);
    DocTest::TearDown();
  }
  VertexRec *ringOf(PatRec **owner, std::initializer_list<DPoint> pts) {
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.begin(), pts.size() * sizeof(DPoint));
    VertexRec *ring = makeBoundFromPts(owner, (long)pts.size(), h);
    DisposeHandle(h);
    return ring;
  }
  // A copy of src's square made through addLinkedCopy.
  PatRec **copyOf(PatRec **src, uint8_t flags = 0) {
    VertexRec *ring = ringOf(src, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    PatRec **copy = addLinkedCopy(src, ring, 1, flags, 0);
    if (copy) deselectPat(copy, 1);  // made selected, as every new pattern
    return copy;
  }
  GRuleRec **rule(double dy) {
    GRuleRec **r = newGRule(0, 2);
    (*r)->deltas[1] = makeDPt(0, dy);
    return r;
  }
};

TEST_F(Links, ACopyOfACopyIsLinkedToTheRootAndTakesItsPlacement) {
  PatRec **root = square();
  (*root)->pendingOffset = makeDPt(7, -2);
  (*root)->rotCos = 0;
  (*root)->rotSin = 1;
  (*root)->upkeep |= kUpkeepAltSets;
  PatRec **first = copyOf(root, kLinkOwned);
  ASSERT_NE(first, nullptr);
  PatRec **second = copyOf(first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ((*gCurPatDoc)->firstPat, second);
  EXPECT_EQ((*second)->parent, root);
  EXPECT_TRUE((*second)->attrs & kAttrLinkedCopy);
  EXPECT_TRUE((*second)->upkeep & kUpkeepAltSets);
  EXPECT_EQ((*second)->pendingOffset.x, 7);
  EXPECT_EQ((*second)->rotSin, 1);
  ASSERT_NE((*second)->refPoint, nullptr);
  EXPECT_EQ((*first)->copyLinks, nullptr);
  // Creation order in the root's list.
  ASSERT_NE((*root)->copyLinks, nullptr);
  EXPECT_EQ((*root)->copyLinks->object, first);
  EXPECT_EQ((*root)->copyLinks->linkFlags, kLinkOwned);
  EXPECT_EQ((*root)->copyLinks->next->object, second);
  EXPECT_EQ(findCopyLink(second), (*root)->copyLinks->next);
  EXPECT_EQ(findCopyLink(root), nullptr);
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

TEST_F(Links, AFailedLinkedCopyLeavesNothingBehind) {
  PatRec **root = square();
  (void)copyOf(root);
  const Snapshot before = snapDoc(gCurPatDoc);
  const long live0 = tbMemLiveBlocks();
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    VertexRec *ring = ringOf(root, {{0, 0}, {10, 0}, {10, 10}});
    PatRec **copy = sweep.run([&] { return addLinkedCopy(root, ring, 1, 0, 0); });
    if (!sweep.fired()) {
      ASSERT_NE(copy, nullptr);
      return;
    }
    // A failure may still have made the copy when only the region or grain line fell short;
    // then it is whole and linked.
    if (copy) {
      EXPECT_EQ(findCopyLink(copy)->object, copy);
      deletePat(copy, 0);
      (*gCurPatDoc)->nextPatId--;
    }
    ASSERT_TRUE(snapDoc(gCurPatDoc) == before);
    ASSERT_EQ(tbMemLiveBlocks(), live0);
  });
  gMemFailed = 0;
  alertLogClear();
}

TEST_F(Links, UnlinkingTakesTheParentsRotationAndKeepsTheParentReference) {
  PatRec **root = square();
  (*root)->rotCos = 0.6;
  (*root)->rotSin = 0.8;
  PatRec **a = copyOf(root), **b = copyOf(root);
  unlinkCopy(a, root);
  EXPECT_FALSE((*a)->attrs & kAttrLinkedCopy);
  EXPECT_EQ((*a)->parent, root);
  EXPECT_EQ((*a)->rotCos, 0.6);
  EXPECT_EQ((*a)->rotSin, 0.8);
  ASSERT_NE((*root)->copyLinks, nullptr);
  EXPECT_EQ((*root)->copyLinks->object, b);
  EXPECT_EQ((*root)->copyLinks->next, nullptr);
  // A pattern not in the list still loses its flag and takes the rotation.
  PatRec **free = square();
  (*free)->attrs |= kAttrLinkedCopy;
  (*free)->parent = root;
  unlinkCopy(free, root);
  EXPECT_FALSE((*free)->attrs & kAttrLinkedCopy);
  EXPECT_EQ((*free)->rotSin, 0.8);
  EXPECT_EQ((*root)->copyLinks->object, b);
  unlinkCopy(nullptr, root);
  unlinkCopy(b, nullptr);
  EXPECT_TRUE((*b)->attrs & kAttrLinkedCopy);
  detachAllAttachments(root);
  EXPECT_EQ((*root)->copyLinks, nullptr);
  EXPECT_FALSE((*b)->attrs & kAttrLinkedCopy);
  (*a)->parent = (*b)->parent = (*free)->parent = nullptr;
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

// Only the copies whose link carries the flag go; the others stay linked.
TEST_F(Links, OwnedAndOutputCopiesAreDeletedByTheirFlags) {
  struct Case { uint8_t flags[3]; bool owned; bool keep[3]; } cases[] = {
      {{kLinkOwned, 0, kLinkOwned}, true, {false, true, false}},
      {{0, kLinkOutputCopy, kLinkOwned | kLinkOutputCopy}, false, {true, false, false}},
      {{0, 0, 0}, true, {true, true, true}},
  };
  for (const Case &c : cases) {
    PatRec **root = square();
    PatRec **copies[3];
    for (int i = 0; i < 3; i++) copies[i] = copyOf(root, c.flags[i]);
    if (c.owned) deleteOwnedAttachments(root);
    else deleteDocOutputCopies();
    AttachLinkRec *l = (*root)->copyLinks;
    for (int i = 0; i < 3; i++) {
      if (!c.keep[i]) continue;
      ASSERT_NE(l, nullptr) << i;
      EXPECT_EQ(l->object, copies[i]) << i;
      l = l->next;
    }
    EXPECT_EQ(l, nullptr);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    disposePatList((*gCurPatDoc)->firstPat, 0);
    (*gCurPatDoc)->firstPat = nullptr;
  }
}

TEST_F(Links, OffsetsRotationsFlagsAndIdsReachEveryCopy) {
  PatRec **root = square();
  PatRec **a = copyOf(root), **b = copyOf(root);
  // A pending translation within 0.0001 (squared) of none is left pending.
  (*a)->pendingOffset = makeDPt(0.005, 0);
  (*b)->pendingOffset = makeDPt(3, 0);
  applyCopyOffsets(root);
  EXPECT_EQ((*a)->pendingOffset.x, 0.005);
  EXPECT_EQ((*a)->outline->pos.x, 0);
  EXPECT_EQ((*b)->pendingOffset.x, 0);
  EXPECT_EQ((*b)->outline->pos.x, 3);
  // The identity is replaced; a rotation is composed.
  (*b)->rotCos = 0;
  (*b)->rotSin = 1;
  xformCopies(root, 0, -1);
  EXPECT_EQ((*a)->rotCos, 0);
  EXPECT_EQ((*a)->rotSin, -1);
  EXPECT_EQ((*b)->rotCos, 1);
  EXPECT_EQ((*b)->rotSin, 0);
  (*root)->sizeList->sizeFlags[5] = 1;
  syncCopySizeFlags(root);
  EXPECT_EQ((*a)->sizeList->sizeFlags[5], 1);
  EXPECT_EQ((*b)->sizeList->sizeFlags[5], 1);
  const int32_t next = (*gCurPatDoc)->nextPatId;
  renumberAttachments(root);
  EXPECT_EQ((*a)->id, next);
  EXPECT_EQ((*b)->id, next + 1);
  EXPECT_EQ((*gCurPatDoc)->nextPatId, next + 2);
  // Moving the unselected copies leaves one with a selected vertex where it is.
  (*a)->outline->flags |= kVFlagSel1;
  moveUnselectedAttachments(root, 1, 2);
  EXPECT_EQ((*a)->pendingOffset.x, 0.005);
  EXPECT_EQ((*b)->pendingOffset.y, 2);
  (*a)->outline->flags &= (uint16_t)~kVFlagSel1;
  EXPECT_TRUE(checkPatDoc(gCurPatDoc));
}

// The graded outlines of the copies are rebuilt all together or not at all, whichever
// allocation fails.
TEST_F(Links, CopiesGetFreshGradedOutlinesAllOrNone) {
  PatRec **root = square();
  PatRec **a = copyOf(root), **b = copyOf(root);
  (*a)->outline->gRule = rule(1);
  (*b)->outline->next->gRule = rule(2);
  ASSERT_EQ(buildGradedBounds(a), 1);
  const long live0 = tbMemLiveBlocks();
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    gMemFailed = 0;
    int ok = sweep.run([&] { return rebuildCopyGradedBounds(root); });
    bool both = (*a)->gradedBounds && (*b)->gradedBounds;
    bool none = !(*a)->gradedBounds && !(*b)->gradedBounds;
    if (!sweep.fired()) {
      EXPECT_EQ(ok, 1);
      EXPECT_TRUE(both);
      return;
    }
    ASSERT_EQ(ok, 0);
    ASSERT_TRUE(none);
    EXPECT_TRUE(gMemFailed);
    ASSERT_EQ(buildGradedBounds(a), 1);  // as before the next run
    ASSERT_EQ(tbMemLiveBlocks(), live0);
  });
  // One graded outline of b has its second vertex moved by 2 grade units (10).
  GradedBoundRec **g = (*b)->gradedBounds;
  ASSERT_NE(g, nullptr);
  bool found = false;
  for (; g; g = (*g)->next) found |= fabs((*g)->outline->next->pos.y - 10) < 1e-9;
  EXPECT_TRUE(found);
  gMemFailed = 0;
  alertLogClear();
}

}  // namespace

namespace {

// Deleting a pattern with its dependants deletes its attached images too; deleting it alone
// leaves them in the document, detached, so that no image names the freed pattern (saving
// reads it through the owner). Deleting the owned dependants takes the owned images only.
TEST_F(Links, DeletingAnOwnerDeletesOrDetachesItsImages) {
  for (int withOwned : {1, 0}) {
    PatRec **pat = newPat();
    ASSERT_EQ(addPatWithBound(gCurPatDoc, pat, ringOf(pat, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 0), 1);
    ImageObjRec *image = newImageObj();
    ASSERT_NE(image, nullptr);
    addImageObjToDoc(gCurPatDoc, image);
    ASSERT_EQ(attachImageToPat(image, pat, kLinkOwned), 1);
    ASSERT_EQ(image->owner, pat);
    deletePat(pat, withOwned);
    if (withOwned) {
      EXPECT_EQ((*(*gCurPatDoc)->objLists)->images, nullptr) << "deleted with its owner";
      continue;
    }
    EXPECT_EQ(image->owner, nullptr);
    EXPECT_EQ(image->flags & kImageAttached, 0);
    EXPECT_EQ((*(*gCurPatDoc)->objLists)->images, image);
  }
  PatRec **pat = newPat();
  ASSERT_EQ(addPatWithBound(gCurPatDoc, pat, ringOf(pat, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 0), 1);
  ImageObjRec *owned = newImageObj(), *kept = newImageObj();
  ASSERT_TRUE(owned && kept);
  addImageObjToDoc(gCurPatDoc, owned);
  addImageObjToDoc(gCurPatDoc, kept);
  ASSERT_EQ(attachImageToPat(owned, pat, kLinkOwned), 1);
  ASSERT_EQ(attachImageToPat(kept, pat, 0), 1);
  deleteOwnedAttachments(pat);
  ASSERT_NE((*pat)->imageLinks, nullptr);
  EXPECT_EQ((*pat)->imageLinks->object, kept);
  EXPECT_EQ((*pat)->imageLinks->next, nullptr);
  EXPECT_EQ(kept->owner, pat);
  int images = 0;
  for (ImageObjRec *im = (*(*gCurPatDoc)->objLists)->images; im; im = im->next) {
    EXPECT_NE(im, owned);
    images++;
  }
  EXPECT_EQ(images, 2) << "the owned image went, the free one and the kept one stay";
}

}  // namespace
