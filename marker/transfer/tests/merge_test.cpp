/*
 * merge_test.cpp: the merge maps and their default pairing, the lookups, the merge's placement
 * behind the end, the checks before an append and the maps of an append, and dialog 411 driven
 * by posted input: the page walk and its numbers, the garment switches, a drag that exchanges
 * two partners, equal piece names marked, Cancel.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "marker/app/commands/splitpiece.h"
#include "marker/model/guidelines.h"
#include "marker/model/placedhooks.h"
#include "marker/transfer/merge.h"
#include "marker/transfer/mergedlg.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/questions.h"
#include "services/ui/tests/dialogclicks.h"
#include "transferfixture.h"

namespace {

/* A marker of the garments given (name, sizes, pieces), each piece a 40 x 20 rectangle in every
   size with four garments ordered. */
struct Garments {
  // One garment to build: its name, its size names and its piece names. A name's position in sizes
  // or pieces is the index the merge maps use later, so the order given here decides what pairs
  // with what.
  struct G {
    const char *name;
    std::vector<std::string> sizes, pieces;
  };
  // TestMarker's constructor already makes garment 0, so the loop adds further garments from k = 1
  // on. The list must not be empty, because gs[0] is read before the loop. Each addGarment moves
  // m.garment to the new garment, and the piece and rect calls that follow fill that one.
  explicit Garments(const std::vector<G> &gs) : m(gs[0].name, gs[0].sizes) {
    for (size_t k = 0; k < gs.size(); k++) {
      if (k > 0) m.addGarment(gs[k].name, gs[k].sizes);
      for (size_t p = 0; p < gs[k].pieces.size(); p++) m.piece((int32_t)p, gs[k].pieces[p].c_str());
      // rect builds its outline from piecePats[p], so the names are set in a pass of their own
      // before the first entry is made.
      for (size_t p = 0; p < gs[k].pieces.size(); p++)
        for (size_t s = 0; s < gs[k].sizes.size(); s++) m.rect((int32_t)p, (int32_t)s, 40, 20);
    }
  }
  // Follows the garment list k steps from its head. An index behind the last garment gives
  // nullptr, because the walk stops as soon as the list ends.
  MGarmentRec **garment(int k) {
    MGarmentRec **g = (*m.doc)->garments;
    while (k-- > 0 && g) g = (*g)->next;
    return g;
  }
  TestMarker m;
};

std::vector<std::string> names(int n, const char *stem) {
  std::vector<std::string> out;
  for (int i = 0; i < n; i++) out.push_back(std::string(stem) + std::to_string(i));
  return out;
}

struct MergeMaps : ::testing::Test {
  // Read when the fixture is made, before the test body changes the current marker. TearDown runs
  // after the body's local Garments are destroyed, so none of the three marker globals may go on
  // pointing at them into the next test.
  MrkDoc **saved = gCurMarker;
  void TearDown() override {
    disposeMergeMaps();
    gMergeSource = gMergeTarget = nullptr;
    gCurMarker = saved;
  }
  /* The placements of from merged into to, whose end line stands at 150: 1 when done. */
  int mergeBehindEndLine(MrkDoc **from, MrkDoc **to) {
    // The map functions take no arguments and work on these two globals, so both are set first.
    // setEndLine and findEndLine name no marker either, which is why the target is made the
    // current one before they run.
    gMergeSource = from;
    gMergeTarget = to;
    gCurMarker = to;
    if (newMergeMaps() != 1 || initMergePieceSizeMaps() != 1) return 0;
    (*(*to)->options)->markerLength = 150.0;
    (*(*to)->options)->flags |= kMrkOptEndLine;
    // The end line is made first and then moved to 150 by hand, so a test can expect a shift of
    // exactly 150 in x whatever position setEndLine chose.
    if (setEndLine(1) != 1 || !findEndLine()) return 0;
    (*findEndLine())->position = 150.0;
    markMergeableGarments();
    return mergeSourcePlacements();
  }
};

TEST_F(MergeMaps, TheDefaultPairingTakesEachPositionToItsOwnAsFarAsBothGo) {
  struct Case {
    int source, target;
    // Both lists have one entry for each position of the longer marker. With 3 source and 2 target
    // garments, source 2 is off with partner -1. With 1 source and 3 targets, positions 1 and 2
    // name their target but stay off, since no source garment stands there.
    std::vector<int> on, partner;
    int mapped;
  } cases[] = {
      {3, 2, {1, 1, 0}, {0, 1, -1}, 2},
      {1, 3, {1, 0, 0}, {0, 1, 2}, 1},
      {2, 2, {1, 1}, {0, 1}, 2},
  };
  for (const Case &c : cases) {
    std::vector<Garments::G> src, dst;
    for (int i = 0; i < c.source; i++) src.push_back({"S", {"M"}, {"A"}});
    for (int i = 0; i < c.target; i++) dst.push_back({"T", {"M"}, {"A"}});
    Garments a(src), b(dst);
    gMergeSource = a.m.doc;
    gMergeTarget = b.m.doc;
    ASSERT_EQ(newMergeMaps(), 1);
    ASSERT_EQ(gMergeMapCount, (int32_t)c.on.size());
    for (int i = 0; i < gMergeMapCount; i++) {
      EXPECT_EQ(gMergeGarmentOn[i], c.on[(size_t)i]) << c.source << "->" << c.target << " at " << i;
      EXPECT_EQ(gMergeMaps[i].targetGarment, c.partner[(size_t)i]) << i;
    }
    EXPECT_EQ(countMappedGarments(), c.mapped);
    // newMergeMaps pairs the garments and leaves the piece and size maps to be built. The flag
    // stays 1 until initMergePieceSizeMaps has run, or OK in the dialog.
    EXPECT_EQ(gMergeMapsStale, 1);
    // a and b end with this pass of the loop, so the maps made for them are given up before the
    // next pair of markers is built.
    disposeMergeMaps();
  }
}

// Source and target differ in opposite directions here. With 12 sizes against 10, sizes 10 and 11
// get no partner. With 3 pieces against 5, pieces 3 and 4 keep their target number but are
// switched off, because the source has nothing to put there.
TEST_F(MergeMaps, SizesAndPiecesPairAsFarAsTheTargetHasThem) {
  Garments a({{"S", names(12, "s"), names(3, "p")}}), b({{"T", names(10, "s"), names(5, "p")}});
  gMergeSource = a.m.doc;
  gMergeTarget = b.m.doc;
  ASSERT_EQ(newMergeMaps(), 1);
  ASSERT_EQ(initMergePieceSizeMaps(), 1);
  const MergeMapRec &m = gMergeMaps[0];
  for (int s = 0; s < 12; s++) {
    EXPECT_EQ(m.sizeMap[s], s < 10 ? s : -1) << s;
    EXPECT_EQ(m.sizeOn[s], s < 10 ? 1 : 0) << s;
  }
  for (int p = 0; p < 5; p++) {
    EXPECT_EQ(m.pieceMap[p], p) << p;
    EXPECT_EQ(m.pieceOn[p], p < 3 ? 1 : 0) << p;
  }
  EXPECT_EQ(m.pieceMap[5], -1);
  EXPECT_EQ(gMergeMapsStale, 0);
  /* A piece entry pairs with the target entry of the mapped piece and size. */
  MPieceRec **s2 = (*a.garment(0))->entries[2][4], **t2 = (*b.garment(0))->entries[2][4];
  EXPECT_TRUE(isMappedPiecePair(s2, t2));
  EXPECT_EQ(findMappedTargetPiece(s2), t2);
  // The lookup follows the maps as they stand at the call. Entry [2][4] is piece 2 in size 4; once
  // piece 2 maps to 4 it leads to entry [4][4] of the target, with the size unchanged.
  gMergeMaps[0].pieceMap[2] = 4;
  EXPECT_EQ(findMappedTargetPiece(s2), (*b.garment(0))->entries[4][4]);
  gMergeMaps[0].sizeOn[4] = 0;
  EXPECT_EQ(findMappedTargetPiece(s2), nullptr) << "a size switched off is not merged";
  EXPECT_EQ(findMappedTargetPiece((*a.garment(0))->entries[0][11]), nullptr) << "size 11 has no partner";
}

TEST_F(MergeMaps, TheWalkVisitsSwitchedOnPairedGarmentsOnly) {
  Garments a({{"S0", {"M"}, {"A"}}, {"S1", {"M"}, {"A"}}, {"S2", {"M"}, {"A"}}}),
      b({{"T0", {"M"}, {"A"}}, {"T1", {"M"}, {"A"}}, {"T2", {"M"}, {"A"}}});
  gMergeSource = a.m.doc;
  gMergeTarget = b.m.doc;
  ASSERT_EQ(newMergeMaps(), 1);
  // Position 0 keeps its partner and loses its switch, so the walk has to skip it from both ends:
  // forward from -1 it lands on 1, and backward from 1 it finds nothing. A start of -1 means
  // before the first garment, and an answer of -1 means the walk is over.
  gMergeGarmentOn[0] = 0;
  EXPECT_EQ(nextMappedGarment(-1), 1);
  EXPECT_EQ(nextMappedGarment(1), 2);
  EXPECT_EQ(nextMappedGarment(2), -1);
  EXPECT_EQ(prevMappedGarment(2), 1);
  EXPECT_EQ(prevMappedGarment(1), -1);
  EXPECT_EQ(countMappedGarments(), 2);
  EXPECT_EQ(garmentIndexInMarker(b.garment(2), b.m.doc), 2);
  EXPECT_EQ(garmentIndexInMarker(a.garment(2), b.m.doc), -1);
  // Cleared here so that the count below comes from the bad index 7 and not from an earlier
  // message.
  alertLogClear();
  EXPECT_EQ(getMGarmentFromIndex(b.m.doc, 7), nullptr);
  EXPECT_GE(alertLogCount(), 1) << "the internal message";
}

// An entry with nothing placed answers 0 to both questions. After two placements of the same
// entry, the number placed and the last copy are both 2.
TEST_F(MergeMaps, PlacedCopiesAreCountedPerGarmentCopy) {
  Garments a({{"S", {"M"}, {"A"}}});
  MPieceRec **e = (*a.garment(0))->entries[0][0];
  EXPECT_EQ(countPlacedPieces(e), 0);
  EXPECT_EQ(lastPlacedCopy(e), 0);
  a.m.place(e, 10, 10, 0);
  a.m.place(e, 60, 10, 0);
  EXPECT_EQ(countPlacedPieces(e), 2);
  EXPECT_EQ(lastPlacedCopy(e), 2);
}

TEST_F(MergeMaps, PiecesAreLaidBehindTheEndLineOfTheTarget) {
  Garments a({{"S", {"M"}, {"A"}}}), b({{"S", {"M"}, {"A"}}});
  MPieceRec **e = (*a.garment(0))->entries[0][0];
  PatInstance **p = a.m.place(e, 10, 20, 0);
  ASSERT_TRUE(p);
  ASSERT_EQ(mergeBehindEndLine(a.m.doc, b.m.doc), 1);
  auto placed = b.m.visible();
  ASSERT_EQ(placed.size(), 1u);
  // The shift is measured from the position stored in the source piece, not from the 10 and 20
  // passed to place, so the test holds however newPatInstance turns its arguments into a position.
  // In y nothing is shifted.
  EXPECT_NEAR((*placed[0])->position.x, (*p)->position.x + 150.0, 1e-9);
  EXPECT_NEAR((*placed[0])->position.y, (*p)->position.y, 1e-9);
}

TEST_F(MergeMaps, ASplitPairIsMergedAsTwoHalvesCutAtTheSameLine) {
  Garments a({{"S", {"M"}, {"A"}}}), b({{"S", {"M"}, {"A"}}});
  MPieceRec **e = (*a.garment(0))->entries[0][0], **te = (*b.garment(0))->entries[0][0];
  PatInstance **whole = a.m.place(e, 10, 20, 0);
  ASSERT_TRUE(whole);
  gCurMarker = a.m.doc;
  // splitPatInstance takes the side and the place of the cut from these globals, so they are set
  // before the call; the gap of 1.5 is passed as an argument.
  gSplitSide = 2;
  gSplitPos = 8;
  PatInstance **h1 = nullptr, **h2 = nullptr;
  ASSERT_EQ(splitPatInstance(whole, 1.5, &h1, &h2), 1);
  // Moving one half by 50 in y pulls the pair apart. A merge that placed both halves from one
  // common position would then fail the position checks below.
  movePatInstance(h2, 0, 50);
  gPlacedHooks.purgeHiddenInstances(a.m.doc);
  ASSERT_EQ(mergeBehindEndLine(a.m.doc, b.m.doc), 1);
  auto placed = b.m.visible();
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ((*placed[0])->link, placed[1]);
  EXPECT_EQ((*placed[1])->link, placed[0]);
  // One half of a pair carries the count, so the two together stand for one piece. That is why the
  // stock below falls by 1 although the marker gains 2 instances.
  EXPECT_EQ((*placed[0])->linkCounts + (*placed[1])->linkCounts, 1);
  for (PatInstance **h : placed) {
    // The list order of the merged halves does not say which is which. The half that carries
    // linkCounts is compared with h1 and the other with h2.
    PatInstance **from = (*h)->linkCounts ? h1 : h2;
    EXPECT_EQ((*h)->splitSide, 2);
    EXPECT_NEAR((*h)->splitPos, 8, 1e-9);
    EXPECT_NEAR((*h)->splitGap, 1.5, 1e-9);
    EXPECT_NEAR((*h)->position.x, (*from)->position.x + 150.0, 1e-9);
    EXPECT_NEAR((*h)->position.y, (*from)->position.y, 1e-9);
    for (int k = 0; k < 4; k++)
      EXPECT_NEAR((*(*h)->outline)->box[k], (*(*from)->outline)->box[k], 1e-6) << k;
  }
  EXPECT_EQ((*te)->remaining, (*te)->total - 1);
  EXPECT_EQ((*b.m.doc)->instanceCount, 2);
  EXPECT_NEAR((*(*b.m.doc)->params)->usedArea, (*(*a.m.doc)->params)->usedArea, 1e-6);
}

TEST_F(MergeMaps, AnAppendPairsEverySourceGarmentWithTheOneThatReceivedIt) {
  Garments a({{"S0", {"M"}, {"A", "B"}}, {"S1", {"M", "L"}, {"A"}}}), b({{"T0", {"M"}, {"A"}}, {"T1", {"M", "L"}, {"A"}}});
  gMergeSource = a.m.doc;
  gMergeTarget = b.m.doc;
  ASSERT_EQ(newMergeMaps(), 1);
  // The index is the source garment and the entry is the target garment that received it. Source 0
  // therefore goes to target 1, against the default pairing 0 to 0, and its switches follow what
  // both sides have: of 1 size against 2 and 2 pieces against 1, index 0 alone is on in each map.
  MGarmentRec **added[2] = {b.garment(1), nullptr};
  mapAddedGarments(added);
  EXPECT_EQ(gMergeGarmentOn[0], 1);
  EXPECT_EQ(gMergeMaps[0].targetGarment, 1);
  EXPECT_EQ(gMergeMaps[0].sizeMap[1], 1);
  EXPECT_EQ(gMergeMaps[0].sizeOn[1], 0) << "the source garment has one size";
  EXPECT_EQ(gMergeMaps[0].pieceOn[0], 1);
  EXPECT_EQ(gMergeMaps[0].pieceOn[1], 0) << "the target garment has one piece";
  EXPECT_EQ(gMergeGarmentOn[1], 0) << "a garment that received nothing stays out";
  EXPECT_EQ(gMergeMaps[1].targetGarment, -1);
}

TEST_F(MergeMaps, TheChecksBeforeAnAppend) {
  Garments a({{"S", {"M"}, {"A"}}}), b({{"S", {"M"}, {"A"}}});
  gMergeSource = a.m.doc;
  gMergeTarget = b.m.doc;
  MrkParamRec *s = *(*a.m.doc)->params, *t = *(*b.m.doc)->params;
  // One row changes one setting of the source after both markers are made equal. answer is what a
  // question would get, result is what checkAppendCompat must return, and question 0 means that
  // none may be asked.
  struct Case {
    const char *what;
    void (*change)(MrkParamRec *s);
    int answer, result;
    short question;
  } cases[] = {
      {"the same", [](MrkParamRec *) {}, 0, 1, 0},
      {"another fold", [](MrkParamRec *p) { p->fabricLayout = kFabricFolded; }, 1, 0, 0},
      {"widths 1500.0001 and 1500.0002", [](MrkParamRec *p) { p->fabricWidth = 1500.0002; }, 0, 0, kAskWidthsDiffer},
      {"the width question answered yes", [](MrkParamRec *p) { p->fabricWidth = 1500.0002; }, 1, 1, kAskWidthsDiffer},
      {"offsets 1.00005 apart", [](MrkParamRec *p) { p->offsetX = 1.00005; }, 0, 1, 0},
      {"offsets 0.001 apart", [](MrkParamRec *p) { p->offsetX = 1.001; }, 0, 0, kAskOffsetsDiffer},
      {"one matches stripes", [](MrkParamRec *p) { p->matchX = 1; }, 0, 0, kAskRepeatsDiffer},
      {"another one-way rule", [](MrkParamRec *p) { p->napMode = 2; }, 0, 0, kAskDirectionsDiffer},
  };
  // The rows also fix how exact the comparisons are. Widths 0.0001 apart already raise the
  // question, while offsets 0.00005 apart pass without one and offsets 0.001 apart raise theirs.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Both markers are reset in every pass, because the previous row left its change in the
    // source.
    for (MrkParamRec *p : {s, t}) {
      p->fabricLayout = kFabricOpen;
      p->fabricWidth = 1500.0001;
      p->offsetX = p->offsetY = 1.0;
      p->matchX = p->matchY = 0;
      p->napMode = 0;
    }
    c.change(s);
    clearQuestionLog();
    alertLogClear();
    gQuestionAnswer = c.answer;
    EXPECT_EQ(checkAppendCompat(), c.result);
    EXPECT_EQ(gLastQuestion, c.question);
    // The function pointer identifies the fold row; the two checks below apply to that row alone.
    if (c.change != cases[1].change) continue;
    EXPECT_EQ(gQuestionCount, 0) << "another fold is refused without a question";
    EXPECT_GE(alertLogCount(), 1);
  }
  gQuestionAnswer = 0;
}

/* ---- dialog 411 ---- */

std::string readSource(const char *zName) {
  // A file that cannot be opened gives an empty string here and no failure, so a wrong path shows
  // up later as missing resources.
  std::ifstream in(std::string(VESTAMO_SOURCE_DIR) + "/resources/marker/" + zName);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class MergeDialog : public uitest::UiTest {
 protected:
  void SetUp() override {
    // Taken before the base class sets up and put back after it has torn down, so the port of the
    // caller survives whatever the base class does with it.
    port_ = tbCurrentPort();
    UiTest::SetUp();
    /* The check pictures are found from the test's own folder. */
    std::string merge = readSource("merge.txt");
    // The 11 characters from png to the slash behind merge are replaced. In the new text the
    // source folder follows the quote directly, so find no longer matches that place and the loop
    // comes to an end.
    for (size_t at; (at = merge.find("png \"merge/")) != std::string::npos;)
      merge.replace(at, 11, std::string("png \"") + VESTAMO_SOURCE_DIR + "/resources/marker/merge/");
    useResources((merge + readSource("strings.txt") + readSource("alerts.txt")).c_str());
    SetFrameSize(1024, 768);
  }
  void TearDown() override {
    disposeMergeMaps();
    gMergeSource = gMergeTarget = nullptr;
    // Input a test posted and the dialog did not use would otherwise reach the next test.
    FlushEvents(everyEvent, 0);
    UiTest::TearDown();
    SetPort(port_);
  }
  /* A point of the dialog (local h, v) on the screen, where the runner places it. */
  static Point at(int h, int v) {
    Point o = templateOrigin(kDlog, kMergeDialogId);
    // Point holds v before h, the reverse of this function's arguments.
    return Point{(short)(o.v + v), (short)(o.h + h)};
  }
  // The clicks are queued, not handled at once. A test posts all of them before runDialogWithProc,
  // since that call returns only when the dialog is over.
  static void clickAt(int h, int v) {
    uitest::postDown(at(h, v));
    uitest::postUp(at(h, v));
  }
  /* The list's rows are 16 pixels from y 80; the check strip is x 227 to 251. */
  static int rowY(int row) { return 80 + 16 * row + 8; }
  static void toggleRow(int row) { clickAt(239, rowY(row)); }
  // Presses, moves and releases in the middle of the rows: from row 0 to row 2 that is y 88 to y
  // 120. At x 300 the drag lies right of the check strip, which ends at 251, so it does not toggle
  // a switch.
  static void dragRow(int from, int to) {
    uitest::postDown(at(300, rowY(from)));
    uitest::postMove(at(300, rowY(to)));
    uitest::postUp(at(300, rowY(to)));
  }
  GrafPtr port_ = nullptr;
};

/* The dialog made from its template with the state mergeDialogProc starts with. */
DialogPtr openMergeDialog() {
  DialogPtr d = GetNewDialog(kMergeDialogId, nullptr, (WindowPtr)-1);
  // The state is emptied first, and dialog, page and garment are filled in before showMergePage
  // draws from them. The garment maps must exist already, because nextMappedGarment looks for the
  // first paired garment in them. Tests can then call the page functions directly, without an
  // event loop.
  gMergeDlg = MergeDialogState{};
  gMergeDlg.dialog = d;
  calcMergeListRects(d);
  gMergeDlg.page = kMergeGarmentsPage;
  gMergeDlg.garment = nextMappedGarment(-1);
  EXPECT_EQ(showMergePage(d), 1);
  return d;
}
void closeMergeDialog(DialogPtr d) {
  // The list belongs to the dialog's window, so it goes before the window does.
  if (gMergeDlg.list) LDispose(gMergeDlg.list);
  gMergeDlg.list = nullptr;
  DisposeDialog(d);
}
std::string cell(int row, int column) {
  char t[300];
  mergeCellText(row, column, t, sizeof t);
  return t;
}
bool nextActive(DialogPtr) { return gMergeDlg.nextOn != 0; }

TEST_F(MergeDialog, NextWalksSizesThenPiecesOfEveryPairedGarmentAndNumbersThePages) {
  Garments a({{"S0", {"M"}, {"A"}}, {"S1", {"M", "L"}, {"A", "A", "A"}}, {"S2", {"M"}, {"B"}}}),
      b({{"T0", {"M"}, {"A"}}, {"T1", {"M", "L"}, {"X", "X", "X"}}, {"T2", {"M"}, {"B"}}});
  gMergeSource = a.m.doc;
  gMergeTarget = b.m.doc;
  ASSERT_EQ(newMergeMaps(), 1);
  DialogPtr d = openMergeDialog();
  EXPECT_EQ(cell(2, 0), "S2");
  EXPECT_EQ(cell(1, 1), "       T1");
  EXPECT_EQ(mergePageNumber(), 1);
  /* Garment 0 switched off: 2 x 2 + 1 pages, and the walk starts at garment 1. */
  gMergeGarmentOn[0] = 0;
  // The switch was written straight into the map and not through a click, so the page count has to
  // be brought up to date by a call. Two paired garments are left, which makes 2 x 2 + 1 = 5
  // pages.
  updateMergePageCount(d);
  struct Step {
    int page;
    int32_t garment, number;
  } steps[] = {{kMergeSizesPage, 1, 2}, {kMergePiecesPage, 1, 3}, {kMergeSizesPage, 2, 4}, {kMergePiecesPage, 2, 5}};
  for (const Step &st : steps) {
    ASSERT_EQ(turnMergePage(d, kMergeNext), 1);
    EXPECT_EQ(gMergeDlg.page, st.page);
    EXPECT_EQ(gMergeDlg.garment, st.garment);
    EXPECT_EQ(mergePageNumber(), st.number);
    EXPECT_LE(mergePageNumber(), 2 * gMergeDlg.paired + 1);
    if (st.garment == 1 && st.page == kMergePiecesPage) {
      EXPECT_EQ(cell(0, 0), "A");
      EXPECT_EQ(cell(1, 0), "A*") << "equal neighbours are marked";
      EXPECT_EQ(cell(2, 0), "A");
      EXPECT_EQ(cell(1, 1), "       X*");
    }
    if (st.garment == 1 && st.page == kMergeSizesPage) {
      EXPECT_EQ(cell(1, 1), "       L");
    }
  }
  EXPECT_FALSE(nextActive(d)) << "no garment after the last";
  // Next behind the last page still returns 1, but it beeps once and stays on page 5.
  const long beeps = tbSoundBeepCount();
  ASSERT_EQ(turnMergePage(d, kMergeNext), 1);
  EXPECT_EQ(tbSoundBeepCount(), beeps + 1);
  EXPECT_EQ(mergePageNumber(), 5);
  /* Back: sizes of 2, pieces of 1, sizes of 1, then the garments page. */
  for (int32_t expected : {4, 3, 2, 1}) {
    ASSERT_EQ(turnMergePage(d, kMergeBack), 1);
    EXPECT_EQ(mergePageNumber(), expected);
  }
  EXPECT_EQ(gMergeDlg.page, kMergeGarmentsPage);
  closeMergeDialog(d);
}

TEST_F(MergeDialog, SwitchingEveryGarmentOffLeavesOnePageAndNoNext) {
  Garments a({{"S0", {"M"}, {"A"}}, {"S1", {"M"}, {"A"}}}), b({{"T0", {"M"}, {"A"}}, {"T1", {"M"}, {"A"}}});
  gMergeSource = a.m.doc;
  gMergeTarget = b.m.doc;
  ASSERT_EQ(newMergeMaps(), 1);
  DialogPtr d = openMergeDialog();
  EXPECT_EQ(2 * gMergeDlg.paired + 1, 5);
  // toggleMergeCheck takes a point local to the dialog, v first, so the screen origin that at()
  // adds is left out. Each call switches one garment off, and the pages fall from 2 x 2 + 1 to 2 x
  // 0 + 1.
  for (int row = 0; row < 2; row++) toggleMergeCheck(d, Point{(short)(80 + 16 * row + 8), 239});
  EXPECT_EQ(gMergeDlg.paired, 0);
  EXPECT_FALSE(nextActive(d));
  Str255 count;
  getItemText(d, kMergePageCount, count);
  // The item text is a Pascal string: byte 0 is the length and the characters start at byte 1.
  EXPECT_EQ(std::string((const char *)count + 1, count[0]), "1");
  closeMergeDialog(d);
}

TEST_F(MergeDialog, ADragExchangesTwoPartnersWithTheirSwitchesAndOKConfirms) {
  Garments a({{"S0", {"M"}, {"A"}}, {"S1", {"M"}, {"A"}}, {"S2", {"M"}, {"A"}}}),
      b({{"T0", {"M"}, {"A"}}, {"T1", {"M"}, {"A"}}});
  gMergeSource = a.m.doc;
  gMergeTarget = b.m.doc;
  ASSERT_EQ(newMergeMaps(), 1);
  /* The right entry of row 0 dropped on row 2 (no partner there), a quick click in the right
     column, then OK. */
  dragRow(0, 2);
  clickAt(300, rowY(1));
  clickAt(425, 395);
  ASSERT_EQ(runDialogWithProc(kMergeDialogId, mergeDialogProc), 1);
  EXPECT_EQ(gMergeConfirmed, 1);
  // Before the drag, row 0 had partner 0 and was on, while row 2 had partner -1 and was off, as
  // there are 3 source garments for 2 targets. The drag exchanges both values of the two rows.
  EXPECT_EQ(gMergeMaps[0].targetGarment, -1);
  EXPECT_EQ(gMergeMaps[2].targetGarment, 0);
  EXPECT_EQ(gMergeGarmentOn[0], 0);
  EXPECT_EQ(gMergeGarmentOn[2], 1) << "the switch went with the partner";
  EXPECT_EQ(gMergeMaps[1].targetGarment, 1) << "the quick click changed nothing";
  EXPECT_EQ(gMergeMapsStale, 0) << "OK built the piece and size maps";
  EXPECT_EQ(gMergeMaps[2].pieceOn[0], 1);
}

TEST_F(MergeDialog, CancelLeavesTheMapsUnconfirmed) {
  Garments a({{"S0", {"M"}, {"A"}}}), b({{"T0", {"M"}, {"A"}}});
  gMergeSource = a.m.doc;
  gMergeTarget = b.m.doc;
  ASSERT_EQ(newMergeMaps(), 1);
  clickAt(345, 395);
  runDialogWithProc(kMergeDialogId, mergeDialogProc);
  EXPECT_EQ(gMergeConfirmed, 0);
  // The piece and size maps are built on OK, so after Cancel they are still marked as missing.
  EXPECT_EQ(gMergeMapsStale, 1);
}

}  // namespace
