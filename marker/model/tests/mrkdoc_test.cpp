/*
 * mrkdoc_test.cpp: the marker document's life cycle and defaults, garments and piece entries,
 * the stock rule of two-layer fabric, and saved versions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/versions.h"
#include "markertest.h"
#include "patmodel/patdoc.h"
#include "patmodel/viewmap.h"
#include "platform/base/tests/alloc_sweep.h"
#include "services/menubar/cmdtrace.h"

namespace {

using MarkerDocTest = MarkerTest;

/* Two garments of three sizes with an entry for every piece and size, and four versions. */
void fillDoc(MrkDoc **doc) {
  for (int g = 0; g < 2; g++) {
    // The result is the previous tail, so failure is told by the value -1 and not by nil.
    ASSERT_NE(appendMGarment(newPatDoc(), doc), (MGarmentRec **)-1);
  }
  // k runs on through both garments, from 0 to 11, so every entry gets a different last value 0.5
  // * k.
  int k = 0;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) {
    (*g)->pieceCount = 2;
    for (int s = 0; s < 3; s++) {
      (*g)->sizeQty[s] = s + 1;
      for (int p = 0; p < 2; p++, k++) {
        PieceOutlineRec **rec = newEmptyPieceOutline();
        ASSERT_NE(rec, nullptr);
        makePieceEntry(rec, g, 2, 0, 0, s, p, 0.5 * k, doc);
        // The table is indexed by piece first and size second, the other way round from the two
        // loops. A new entry must be reachable both from its garment's slot and from the head of
        // the document's list.
        ASSERT_EQ((*g)->entries[p][s], (*doc)->pieces) << "stored and pushed at the head";
      }
    }
  }
  (*doc)->versionLimit = 10;
  (*doc)->versionPieceCount = 12;
  // Four versions stay below the limit of 10 set above, so none is dropped to make room.
  for (int v = 0; v < 4; v++) ASSERT_NE(addMarkerVersion(doc, 0), nullptr);
}

TEST_F(MarkerDocTest, EmptyAndFilledDocumentsAreDisposedWhole) {
  MrkDoc **doc = newMarkerDoc();
  ASSERT_NE(doc, nullptr);
  disposeMarkerDoc(doc);
  disposeMarkerDoc(nullptr);

  doc = newMarkerDoc();
  ASSERT_NE(doc, nullptr);
  fillDoc(doc);
  EXPECT_EQ((*doc)->garmentCount, 2);
  // Two garments times three sizes times two pieces give 12 entries, each with an outline record
  // of its own.
  EXPECT_EQ((*doc)->pieceCount, 12);
  EXPECT_EQ((*doc)->outlineCount, 12);
  EXPECT_EQ((*doc)->versionCount, 4);
  // Ids count up from 0 and new entries go to the head, so the head holds the last id, 11, and id
  // 0 belongs to the first entry made.
  EXPECT_EQ((*(*doc)->pieces)->id, 11);
  MGarmentRec **second = getMGarmentByIndex(1, doc);
  ASSERT_NE(second, nullptr);
  // Size index 2 has a quantity of 3 and each garment takes 2 copies, so the entry's total is 6.
  EXPECT_EQ((*(*second)->entries[1][2])->total, 3 * 2);
  EXPECT_EQ(findMPieceById(0, doc), (*(*doc)->garments)->entries[0][0]);
  /* The outline list numbers the records that hold data in listing order. */
  EXPECT_EQ((*findOutlineByIndex(11, doc))->index, 11);
  disposeMarkerDoc(doc);
}

TEST_F(MarkerDocTest, DefaultsOfANewDocument) {
  const MrkNewDocPrefs saved = gMrkNewDocPrefs;
  // With every option byte cleared, the flags that remain are those a new document sets by itself.
  for (uint8_t &b : gMrkNewDocPrefs.optionBytes) b = 0;
  MrkDoc **doc = newMarkerDoc();
  ASSERT_NE(doc, nullptr);
  MrkDoc *d = *doc;
  EXPECT_EQ((*d->options)->flags, (uint32_t)kMrkOptAlways) << "bit 14 alone";
  EXPECT_EQ(d->nestThreadId, -1);
  EXPECT_EQ(d->nestSetting1, 30);
  EXPECT_EQ(d->nestDouble3, 10.0);
  MrkParamRec *p = *d->params;
  EXPECT_DOUBLE_EQ(p->fabricWidth, 900.0001);
  EXPECT_DOUBLE_EQ(p->halfWidth, 450.00005);
  EXPECT_STREQ(p->fabricName, "");
  EXPECT_EQ(p->lastWord, 1);
  MrkPatDoc *h = *d->patDoc;
  EXPECT_EQ(h->pageWidth, 300);
  EXPECT_EQ(h->minusOne1, -1);
  EXPECT_EQ(h->minusOne2, -1);
  EXPECT_TRUE((*h->state)->flags & kMrkStateGuidesShown);
  EXPECT_EQ((*h->state)->unitsPerCm, 5);
  EXPECT_EQ((*d->options)->showFlag, 1);
  disposeMarkerDoc(doc);

  // The first and last of the ten option bytes are set: byte 0 becomes bit 1 (0x2) and byte 9
  // becomes bit 19 (0x80000). The bits are not simply the byte numbers plus one.
  for (int k = 0; k < 10; k++) gMrkNewDocPrefs.optionBytes[k] = (uint8_t)(k == 0 || k == 9);
  doc = newMarkerDoc();
  EXPECT_EQ((*(*doc)->options)->flags, (uint32_t)(kMrkOptAlways | 0x2 | 0x80000));
  disposeMarkerDoc(doc);
  gMrkNewDocPrefs = saved;
}

TEST_F(MarkerDocTest, ScaleFillsThePaneWithTheFabricWidth) {
  const MrkNewDocPrefs saved = gMrkNewDocPrefs;
  const MrkShellHooks hooks = gMrkShellHooks;
  // A new document adds 0.0001 to the preferred width, as the default of 900.0001 shows, so this
  // preference makes the fabric exactly 1800 wide.
  gMrkNewDocPrefs.fabricWidth = 1800 - 0.0001;
  /* The scale is the fabric width's (pane height / width x mmPerUnit, 0 taken as 1) unless the
     shell's fit scale is smaller; no fit scale (NaN) leaves the width's. */
  struct {
    int32_t mmPerUnit;
    double fit;
    bool fitWins;
  } cases[] = {{2, NAN, false}, {0, NAN, false}, {1, NAN, false}, {2, 1e-3, true}, {2, 1e6, false}};
  // The hook is a plain function pointer and its lambda can't capture, so the value it returns has
  // to be static.
  static double fit;
  gMrkShellHooks.markerFitScale = [] { return fit; };
  for (auto c : cases) {
    SCOPED_TRACE("mmPerUnit " + std::to_string(c.mmPerUnit) + ", fit " + std::to_string(c.fit));
    gMrkNewDocPrefs.mmPerUnit = c.mmPerUnit;
    fit = c.fit;
    MrkDoc **doc = newMarkerDoc();
    ASSERT_NE(doc, nullptr);
    MrkOptionRec *o = *(*doc)->options;
    // The pane's height is read back from the document, so the expected scale does not depend on
    // the size of the display.
    const double h = o->paneRect.bottom - o->paneRect.top;
    ASSERT_GT(h, 0);
    const double m = c.mmPerUnit ? c.mmPerUnit : 1;
    const double want = c.fitWins ? c.fit : h / 1800 * m;
    EXPECT_NEAR((*(*(*doc)->patDoc)->state)->scale, want, 1e-12);
    EXPECT_NEAR(gMarkerViewScale, want, 1e-12);
    // The rectangle is in units, not millimetres: with 2 mm to the unit the 1800 wide fabric is
    // 900 units high, and with 0, taken as 1, it is 1800.
    EXPECT_NEAR(o->fabricRect.bottom - o->fabricRect.top, 1800 / m, 1e-9);
    // The pane's width follows the plain height to width ratio, without mmPerUnit and whether or
    // not the fit scale wins.
    EXPECT_NEAR(o->paneRect.right - o->paneRect.left, h / 1800 * 20000, 1e-6);
    disposeMarkerDoc(doc);
  }
  gMrkShellHooks = hooks;
  gMrkNewDocPrefs = saved;
  // Making a document writes the global view scale, so it is set back to 1 for the tests that
  // follow.
  gMarkerViewScale = 1.0;
}

TEST_F(MarkerDocTest, EveryAllocationFailureGivesNilOrZeroAndLeaksNothing) {
  // The body is repeated with the failure placed at another allocation, and fired() tells whether
  // it struck in this pass. Just the call inside sweep.run is exposed to it; a pass that is not
  // hit must succeed normally.
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [](AllocationSweep &sweep) {
    gMemFailed = 0;
    MrkDoc **doc = sweep.run([] { return newMarkerDoc(); });
    if (sweep.fired()) {
      EXPECT_EQ(doc, nullptr);
      EXPECT_EQ(gMemFailed, 1) << "the shortage is recorded for the alert";
      return;
    }
    ASSERT_NE(doc, nullptr);
    disposeMarkerDoc(doc);
  });
  MrkDoc **doc = newMarkerDoc();
  ASSERT_NE(doc, nullptr);
  appendMGarment(nullptr, doc);
  MGarmentRec **g = (*doc)->garments;
  (*g)->sizeQty[0] = 1;
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    // The record is made outside sweep.run, so a failure can strike makePieceEntry alone.
    PieceOutlineRec **rec = newEmptyPieceOutline();
    const int32_t pieces = (*doc)->pieceCount;
    int ok = sweep.run([&] { return makePieceEntry(rec, g, 1, 0, 0, 0, 0, 0, doc); });
    EXPECT_EQ(ok, sweep.fired() ? 0 : 1);
    // A failed call may have stopped before or after listing the record. Once it is in the
    // document's outline list the document frees it; otherwise it still belongs to the test.
    // Looking it up avoids both a leak and a double disposal.
    bool listed = false;
    for (MrkListNode **n = (*doc)->outlines; n; n = (*n)->next) listed |= (*n)->item == (Handle)rec;
    if (!listed) DisposeHandle((Handle)rec);  /* not taken: still ours */
    (void)pieces;
    /* The next run makes the entry again: the earlier one stays listed in the document. */
    if (!sweep.fired()) {
      EXPECT_EQ((*g)->entries[0][0], (*doc)->pieces);
    }
  });
  (*doc)->versionPieceCount = 7;
  (*doc)->versionLimit = 2;
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    // The count is read before the call, because passes that succeed leave their version in the
    // shared document.
    const int32_t count = (*doc)->versionCount;
    MrkVersionRec *v = sweep.run([&] { return addMarkerVersion(doc, 0); });
    if (sweep.fired()) {
      EXPECT_EQ(v, nullptr);
      EXPECT_EQ((*doc)->versionCount, count) << "the list is unchanged";
      return;
    }
    EXPECT_NE(v, nullptr);
  });
  disposeMarkerDoc(doc);
  gMemFailed = 0;
}

/* Every placed piece is in all four ordered lists and maybe the placement list: disposal frees
   each once, and the stored pieces of the versions too. */
TEST_F(MarkerDocTest, PlacedPiecesInEveryListAreFreedOnce) {
  MrkDoc **doc = newMarkerDoc();
  MrkListNode **MrkDoc::*lists[5] = {&MrkDoc::listByRight, &MrkDoc::listByLeft, &MrkDoc::listByTop,
                                     &MrkDoc::listByBottom, &MrkDoc::listPlaced};
  for (int k = 0; k < 3; k++) {
    // One handle is shared by four or five list nodes, so a disposal that freed the piece with
    // each node would free it several times.
    Handle piece = NewHandleClear((Size)sizeof(PatInstance));
    for (auto list : lists) {
      // The last piece stays out of the placement list, so disposal can't rely on that list to
      // find every piece.
      if (list == &MrkDoc::listPlaced && k == 2) continue;
      MrkListNode **n = newMrkListNode(piece);
      (*n)->next = (*doc)->*list;
      (*doc)->*list = n;
    }
    (*doc)->instanceCount++;
  }
  (*doc)->storedCount = 2;
  (*doc)->storedInstances = NewPtrClear(2 * sizeof(MrkStoredInstance));
  MrkStoredInstance *stored = (MrkStoredInstance *)(*doc)->storedInstances;
  // Just the first of the two stored slots gets a piece. The second stays nil from the cleared
  // block, and disposal has to cope with it.
  stored[0].piece = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
  disposeMarkerDoc(doc);
}

/* A garment of two pieces appended to doc, qty garments of size 1 asked for, each piece with
   its entry of size 1 (perGarment copies in a garment) on an outline of its own. */
MGarmentRec **garmentOfTwoPieces(MrkDoc **doc, int32_t firstPerGarment, int32_t secondPerGarment,
                                 int32_t qty) {
  appendMGarment(nullptr, doc);
  MGarmentRec **g = (*doc)->garments;
  (*g)->pieceCount = 2;
  (*g)->sizeQty[1] = qty;
  // Both entries are of size index 1, so they land in entries[0][1] and entries[1][1]. The
  // quantity is set before they are made because their totals are worked out from it.
  makePieceEntry(newEmptyPieceOutline(), g, firstPerGarment, 0, 0, 1, 0, 0, doc);
  makePieceEntry(newEmptyPieceOutline(), g, secondPerGarment, 0, 0, 1, 1, 0, doc);
  return g;
}

TEST_F(MarkerDocTest, InclusionRemovalAndLayoutCommands) {
  MrkDoc **doc = newMarkerDoc();
  MrkDoc **savedCur = gCurMarker;
  // applyPieceInclusion and fabricLayoutCommand take no document and work on the current marker,
  // so the test has to install its own.
  gCurMarker = doc;
  MGarmentRec **g = garmentOfTwoPieces(doc, 2, 1, 3);
  (*g)->pieceIncluded[1] = 1;
  applyPieceInclusion();
  // Piece 1 alone is marked as included: its 3 garments at 1 copy each ask for 3, while piece 0,
  // which would need 6, asks for none.
  EXPECT_EQ((*(*g)->entries[0][1])->requested, 0);
  EXPECT_EQ((*(*g)->entries[1][1])->requested, 3);
  (*(*g)->entries[0][1])->flags |= kEntryMarkedForRemoval;
  removeMarkedPieceEntries(doc);
  EXPECT_EQ((*doc)->pieceCount, 1);
  EXPECT_EQ((*g)->entries[0][1], nullptr) << "the garment's slot is cleared";
  EXPECT_EQ((*doc)->outlineCount, 1) << "the removed entry's outline data were freed";
  // Layouts 0 to 3 map to commands 25 to 28 in order, and -1 gives 28 like layout 3.
  struct {
    int32_t layout;
    short command;
  } layouts[] = {{0, 25}, {1, 26}, {2, 27}, {3, 28}, {-1, 28}};
  for (auto c : layouts) {
    (*(*doc)->params)->fabricLayout = c.layout;
    // Cleared for each case, so that a command left from the case before can't pass for a result.
    short out = 0;
    fabricLayoutCommand(&out);
    EXPECT_EQ(out, c.command);
  }
  const MrkNewDocPrefs saved = gMrkNewDocPrefs;
  const double bottom = (*(*doc)->options)->paneRect.bottom;
  gMrkNewDocPrefs.statusPref += 20;
  // The second call sees the same preference again and must not move the pane another 20, so the
  // adjustment has to go by the change since the last call.
  adjustPaneBottom(doc);
  adjustPaneBottom(doc);
  EXPECT_EQ((*(*doc)->options)->paneRect.bottom, bottom - 20) << "moved once";
  gMrkNewDocPrefs = saved;
  // The global is put back before the disposal, so it does not point at a freed document.
  gCurMarker = savedCur;
  disposeMarkerDoc(doc);
}

/* Entries may share outline records (a marker file may have any two name one): removing one
   entry, by its mark or as the next of another, frees only the records no other entry names,
   and the entry that stays keeps its outline with its data. */
TEST_F(MarkerDocTest, RemovingAnEntryKeepsTheRecordsAnotherNames) {
  for (int byMark = 0; byMark <= 1; byMark++) {
    MrkDoc **doc = newMarkerDoc();
    MrkDoc **savedCur = gCurMarker;
    gCurMarker = doc;
    garmentOfTwoPieces(doc, 1, 1, 0);
    // New entries go to the head, so the keeper is the entry of the second piece and the victim,
    // next in the list, that of the first.
    MPieceRec **keeper = (*doc)->pieces;
    ASSERT_NE(keeper, nullptr);
    MPieceRec **victim = (*keeper)->next;
    ASSERT_NE(victim, nullptr);
    // The victim's main outline is also put in a slot of the keeper, while the extra record is
    // named by the victim alone. With the keeper's own outline that makes three records, of which
    // two must survive the removal.
    PieceOutlineRec **shared = (*victim)->outline, **own = newEmptyPieceOutline();
    ASSERT_EQ(addPieceOutline(own, doc), 1);
    orientSlot(keeper, 3) = shared;
    orientSlot(victim, 2) = own;
    ASSERT_EQ((*doc)->outlineCount, 3);
    if (byMark) {
      (*victim)->flags |= kEntryMarkedForRemoval;
      removeMarkedPieceEntries(doc);
    } else {
      // The list is linked one way, so an entry is removed through the one before it.
      disposeNextPieceEntry(keeper, doc);
    }
    EXPECT_EQ((*doc)->pieceCount, 1) << byMark;
    EXPECT_EQ(orientSlot(keeper, 3), shared) << byMark;
    EXPECT_TRUE(outlineHoldsData(shared)) << byMark << ": the record the other entry names";
    EXPECT_TRUE(outlineHoldsData((*keeper)->outline)) << byMark;
    EXPECT_FALSE(outlineHoldsData(own)) << byMark << ": the removed entry's own record is freed";
    int32_t held = 0;
    // The document's count must agree with the listed records that still hold data; a listed
    // record may have been emptied.
    for (MrkListNode **n = (*doc)->outlines; n; n = (*n)->next)
      held += outlineHoldsData((PieceOutlineRec **)(*n)->item);
    EXPECT_EQ((*doc)->outlineCount, held) << byMark;
    EXPECT_EQ(held, 2) << byMark;
    gCurMarker = savedCur;
    disposeMarkerDoc(doc);
  }
}

TEST_F(MarkerDocTest, GarmentsAreNumberedOnAfterRemovals) {
  MrkDoc **doc = newMarkerDoc();
  for (int k = 0; k < 3; k++) appendMGarment(nullptr, doc);
  // Garment 1 goes first, which makes garment 2 the next of garment 0 for the second removal.
  // Garment 0 alone is left, so the new garment gets number 0 + 1.
  disposeMGarmentReturnNext(getMGarmentByIndex(1, doc), doc);
  disposeNextMGarment(getMGarmentByIndex(0, doc), doc);  /* garment 2 */
  EXPECT_EQ((*doc)->garmentCount, 1);
  EXPECT_EQ(appendMGarment(nullptr, doc), getMGarmentByIndex(0, doc)) << "the previous tail";
  EXPECT_NE(getMGarmentByIndex(1, doc), nullptr) << "the last garment's number + 1";
  (*getMGarmentByIndex(0, doc))->flags |= kGarmentSetAside;
  EXPECT_EQ(getFirstActiveMGarment(doc), getMGarmentByIndex(1, doc));
  // With garment 0 set aside, garment 1 is both the first and the last active one.
  EXPECT_EQ(getNextActiveMGarment(getMGarmentByIndex(1, doc)), nullptr);
  EXPECT_EQ(hasInactiveGarment(doc), 1);
  disposeMarkerDoc(doc);
}

TEST_F(MarkerDocTest, OutlineListKeepsGivenIndicesAndCountsFreedData) {
  MrkDoc **doc = newMarkerDoc();
  PieceOutlineRec **a = newEmptyPieceOutline(), **b = newEmptyPieceOutline();
  PieceOutlineRec **c = newEmptyPieceOutline();
  (*b)->index = 40;
  (*(*doc)->options)->outlineState = 2;
  ASSERT_EQ(addPieceOutline(a, doc), 1);
  ASSERT_EQ(addPieceOutline(b, doc), 1);
  ASSERT_EQ(addPieceOutline(c, doc), 1);
  // The first record gets 0, the second keeps its preset 40, and the third goes on from there with
  // 41 and not with its position 2.
  EXPECT_EQ((*a)->index, 0);
  EXPECT_EQ((*b)->index, 40) << "an index already set is kept";
  EXPECT_EQ((*c)->index, 41);
  // Adding an outline turned the state from 2 to 1.
  EXPECT_EQ((*(*doc)->options)->outlineState, 1);
  markAllOutlines(doc);
  EXPECT_TRUE((*a)->flags & kOutlineDrawStale);
  // Freeing empties the record and reports whether there was anything to free. The emptied record
  // is no longer found by its index.
  EXPECT_EQ(freeOutlineData(b), 1);
  EXPECT_EQ(freeOutlineData(b), 0) << "emptied once";
  EXPECT_EQ(findOutlineByIndex(40, doc), nullptr);
  disposeMarkerDoc(doc);
}

TEST_F(MarkerDocTest, AnEntryOfAnEmptyRecordHasCopyCountsAndNoFoldOutlinesToRemake) {
  MrkDoc **doc = newMarkerDoc();
  appendMGarment(nullptr, doc);
  (*(*doc)->garments)->sizeQty[0] = 3;
  PieceOutlineRec **rec = newEmptyPieceOutline();
  EXPECT_EQ(makePieceEntry(rec, (*doc)->garments, 2, 0, 0, 0, 0, 0, doc), 1);
  // Finding nothing to remake counts as success, not failure.
  EXPECT_EQ(remakeFoldOutlines(doc), 1);
  MPieceRec *e = *(*doc)->pieces;
  EXPECT_EQ(e->area, 0);
  EXPECT_EQ(e->orientOutlines[kOrientHalfTurnSlot - 1], nullptr) << "nothing to turn";
  ASSERT_NE(e->copyCounts, nullptr);
  // There is one count for each of the 3 garments ordered, each starting at the 2 copies a garment
  // needs.
  for (int j = 0; j < 3; j++) EXPECT_EQ(e->copyCounts[j], 2);
  disposeMarkerDoc(doc);
}

/* ---------------------------------------------------------------- stock */

struct StockCase {
  const char *what;
  int32_t layout;
  bool partner;
  // The stock of the entry and of its partner, and the orientation asked for, before the piece is
  // taken; the next line holds the same three afterwards.
  int32_t remaining, partnerRemaining, orientation;
  int32_t wantRemaining, wantPartner, wantOrientation;
};

TEST_F(MarkerDocTest, StockTableAndItsInverse) {
  // Open fabric takes one piece. On folded or tubular fabric a piece takes two of its own, or one
  // of each with a partner. With exactly one left, or an exhausted partner, it moves onto the
  // fold, orientation 5 when folded and 6 when tubular, and takes one. At 0 left it stays off the
  // fold and the stock runs to -2.
  const StockCase cases[] = {
      {"open", kFabricOpen, false, 4, 0, 0, 3, 0, 0},
      {"open, folded orientation", kFabricOpen, false, 4, 0, 6, 3, 0, 6},
      {"open with partner", kFabricOpen, true, 4, 4, 1, 3, 4, 1},
      {"folded", kFabricFolded, false, 4, 0, 0, 2, 0, 0},
      {"folded, last piece goes on the fold", kFabricFolded, false, 1, 0, 2, 0, 0, 5},
      {"tubular, last piece goes on the fold", kFabricTubular, false, 1, 0, 3, 0, 0, 6},
      {"folded with partner", kFabricFolded, true, 4, 4, 0, 3, 3, 0},
      {"folded, partner exhausted", kFabricFolded, true, 4, 0, 0, 3, 0, 5},
      {"tubular, partner exhausted", kFabricTubular, true, 4, 0, 4, 3, 0, 6},
      {"folded, already on the fold", kFabricFolded, true, 4, 4, 7, 3, 4, 7},
      {"folded, beyond the stock", kFabricFolded, false, 0, 0, 0, -2, 0, 0},
  };
  MrkDoc **doc = newMarkerDoc();
  MrkDoc **savedCur = gCurMarker;
  gCurMarker = doc;
  static int redraws;
  const MrkShellHooks hooks = gMrkShellHooks;
  gMrkShellHooks.redrawPaletteEntry = [](MPieceRec **) { redraws++; };
  for (const StockCase &c : cases) {
    SCOPED_TRACE(c.what);
    (*(*doc)->params)->fabricLayout = c.layout;
    // These entries are not listed in the document, so each case disposes its own.
    MPieceRec **e = newMPiece(), **p = c.partner ? newMPiece() : nullptr;
    (*e)->remaining = c.remaining;
    if (p) {
      (*p)->remaining = c.partnerRemaining;
      (*e)->partner = p;
    }
    int32_t orientation = c.orientation;
    redraws = 0;
    takePieceFromStock(e, &orientation);
    EXPECT_EQ((*e)->remaining, c.wantRemaining);
    if (p) {
      EXPECT_EQ((*p)->remaining, c.wantPartner);
    }
    EXPECT_EQ(orientation, c.wantOrientation);
    EXPECT_GE(redraws, 1);
    /* Returning the piece as it now lies gives back exactly what was taken. */
    returnPieceToStock(e, orientation, 1);
    // The return depends on the orientation as changed by the taking. In the case of the last
    // piece on folded fabric, 1 went to 0 with orientation 5, so one is given back; the old
    // orientation 2 would have given back two.
    EXPECT_EQ((*e)->remaining, c.remaining);
    if (p) {
      EXPECT_EQ((*p)->remaining, c.partnerRemaining);
    }
    DisposeHandle((Handle)e);
    DisposeHandle((Handle)p);
  }
  gMrkShellHooks = hooks;
  gCurMarker = savedCur;
  disposeMarkerDoc(doc);
}

/* ---------------------------------------------------------------- versions */

/* The list as the positions of its versions' tags, newest first. */
std::string listOf(MrkDoc **doc) {
  std::string s;
  // New versions go to the head, so the string reads newest first; versions added with append read
  // oldest first.
  for (MrkVersionRec *v = (*doc)->versions; v; v = v->next) s += v->text[0];
  return s;
}

MrkVersionRec *push(MrkDoc **doc, char tag, bool keep, int append = 0) {
  MrkVersionRec *v = addMarkerVersion(doc, append);
  v->text[0] = tag;
  v->keep = keep;
  return v;
}

TEST_F(MarkerDocTest, FullVersionListDropsTheOldestUnprotected) {
  // The search for a victim runs from the tail to the head and stops at the first version without
  // protection. For "100" the list is c, b, a with a protected, so b goes and d is put in front:
  // dca.
  struct Case {
    const char *what;
    const char *keeps;  /* tags a, b, c pushed in this order, '1' protected */
    std::string want;   /* after pushing d into a list of limit 3 */
  } cases[] = {
      {"none protected: the tail goes", "000", "dcb"},
      {"tail protected: the next-to-last goes", "100", "dca"},
      {"only the head unprotected: the head goes", "110", "dba"},
      {"all protected: the list grows", "111", "dcba"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MrkDoc **doc = newMarkerDoc();
    (*doc)->versionLimit = 3;
    (*doc)->versionPieceCount = 2;
    for (int k = 0; k < 3; k++) push(doc, (char)('a' + k), c.keeps[k] == '1');
    push(doc, 'd', false);
    EXPECT_EQ(listOf(doc), c.want);
    // The count follows the real length, even when protection lets the list grow to four over a
    // limit of three.
    EXPECT_EQ((*doc)->versionCount, (int32_t)c.want.size());
    disposeMarkerDoc(doc);
  }
  MrkDoc **doc = newMarkerDoc();
  (*doc)->versionLimit = 1;
  // With the limit at 1, a second version pushed the normal way would drop the first; the append
  // path does not look at the limit.
  push(doc, 'a', false, 1);
  push(doc, 'b', false, 1);
  EXPECT_EQ(listOf(doc), "ab") << "appended at the tail, never dropped";
  EXPECT_EQ((*doc)->versionCount, 0) << "appending leaves the count";
  disposeMarkerVersions(doc, 0);
  EXPECT_EQ((*doc)->versions, nullptr);
  disposeMarkerDoc(doc);
}

}  // namespace
