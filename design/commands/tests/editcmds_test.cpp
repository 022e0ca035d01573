// Tests of the edit modes, the palette's variants, the whole-selection commands (select all,
// delete, duplicate, hidden copies), linking and pattern groups, each with Undo and Redo
// compared through the native record writers.
#include "undofixture.h"

#include <random>

#include "design/commands/editmodes.h"
#include "design/commands/groupcmds.h"
#include "design/commands/links.h"
#include "design/commands/palette.h"
#include "design/commands/selcmds.h"
#include "design/tools/selection.h"
#include "patmodel/altsets.h"
#include "patmodel/groups.h"
#include "patmodel/grule.h"
#include "patmodel/patlinks.h"
#include "patmodel/seam.h"
#include "patmodel/split.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "services/ui/dialogrunner.h"
#include "services/menubar/cmdtrace.h"

using namespace undotest;

namespace {

class EditCmdTest : public UndoTest {
 protected:
  DocStateRec *st() { return *(*doc())->state; }
  // Counts the trace entries with this name since the last clearCmdTrace(), so a test clears the
  // trace just before the call it examines.
  long traced(const char *name) {
    long n = 0;
    for (long i = 0; i < cmdTraceCount(); i++) {
      const CmdTraceRec *r = cmdTraceAt(i);
      if (r && strcmp(r->name, name) == 0) n++;
    }
    return n;
  }
  std::vector<int32_t> ids() {
    std::vector<int32_t> v;
    for (PatRec **p = (*doc())->firstPat; p; p = (*p)->next) v.push_back((*p)->id);
    return v;
  }
  // Counts linked copies too, since they stand in the same document list as their parents.
  long count() {
    long n = 0;
    for (PatRec **p = (*doc())->firstPat; p; p = (*p)->next) n++;
    return n;
  }
  // Counts from 0 at the front of the list and gives null past its end. New patterns are put in
  // front, so nth(0) is the one made last.
  static PatRec **nth(long n) {
    PatRec **p = (*gCurPatDoc)->firstPat;
    while (n-- > 0 && p) p = (*p)->next;
    return p;
  }
};

/* ---- Edit modes ---- */

TEST_F(EditCmdTest, ExitWithoutModeRedrawsThePaletteAndAnswersOne) {
  clearCmdTrace();
  // The answer is 1 both here, with no mode on, and when a mode has been ended, so it does not
  // tell the two apart.
  EXPECT_EQ(exitEditMode(), 1);
  EXPECT_EQ(st()->editMode, 0);
  EXPECT_EQ(traced("drawToolPalette"), 1);
}

TEST_F(EditCmdTest, EveryModeIsEndedByItsFinishingRoutineOnce) {
  // Goes through the whole range of modes, including those like 47 that have no finishing routine
  // in the table. These must be cleared as well, and a second trace entry would mean that a mode
  // was ended twice.
  for (int32_t mode = 41; mode <= 81; mode++) {
    st()->editMode = mode;
    clearCmdTrace();
    EXPECT_EQ(exitEditMode(), 1) << mode;
    EXPECT_EQ(st()->editMode, 0) << mode;
    EXPECT_EQ(traced("exitEditMode"), 1) << mode;
  }
  st()->editMode = 99;  /* outside the table: cleared */
  EXPECT_EQ(exitEditMode(), 1);
  EXPECT_EQ(st()->editMode, 0);
}

TEST_F(EditCmdTest, TableNamesTheClicksOfTheModes) {
  // Both start at 9, so a 0 read afterwards must have been written by the call. The later calls
  // pass null for both, which editModeClickCode has to accept.
  uint8_t a = 9, b = 9;
  EXPECT_EQ(editModeClickCode(41, &a, &b), 32);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(editModeClickCode(58, &a, &b), 75);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(editModeClickCode(63, nullptr, nullptr), 89);
  EXPECT_EQ(editModeClickCode(65, nullptr, nullptr), 76);
  EXPECT_EQ(editModeClickCode(67, nullptr, nullptr), 65);
  // For modes that take no click the two lookups must agree: no function and code 0.
  for (int32_t none : {47, 50, 54, 61, 62, 66, 68}) {
    EXPECT_EQ(editModeClickFn(none), nullptr) << none;
    EXPECT_EQ(editModeClickCode(none, nullptr, nullptr), 0) << none;
  }
  // Clicks and endings are separate entries: mode 47 has neither routine, while mode 50 has a
  // finishing routine but no click.
  EXPECT_EQ(editModeFinishFn(47), nullptr);
  EXPECT_NE(editModeFinishFn(50), nullptr);
}

TEST_F(EditCmdTest, AClickInModeFiftyFourRecordsNothing) {
  st()->editMode = 54;
  int32_t before = list()->count;
  // Mode 54 has no click routine in the table, so the click is answered with 0, adds no undo
  // record and leaves the mode on.
  EXPECT_EQ(clickInEditMode(Point{10, 10}, 54, 0), 0);
  EXPECT_EQ(list()->count, before);
  EXPECT_EQ(st()->editMode, 54);
}

TEST_F(EditCmdTest, WhileAStateIsShownOnlyModesFortyNineAndEightyOneTakeClicks) {
  (*doc())->shownState = 0;
  // State 0 counts as shown; the -1 set at the end of the test stands for none. The refusal has to
  // come before the click is passed on, hence the check that clickInEditMode left no trace.
  for (int32_t mode : {41, 52, 54, 63, 78}) {
    st()->editMode = mode;
    clearBeepLog();
    clearCmdTrace();
    EXPECT_EQ(editModeWindowClick(Point{5, 5}, 0), 0);
    EXPECT_EQ(gLastBeepMessage, kBeepClickStateShown) << mode;
    EXPECT_EQ(traced("clickInEditMode"), 0) << mode;
  }
  for (int32_t mode : {49, 81}) {
    st()->editMode = mode;
    clearBeepLog();
    clearCmdTrace();
    editModeWindowClick(Point{5, 5}, 0);
    EXPECT_EQ(traced("clickInEditMode"), 1) << mode;
    // The click may still beep for a reason of its own in these two modes; just the refusal for a
    // shown state is ruled out.
    EXPECT_NE(gLastBeepMessage, kBeepClickStateShown) << mode;
  }
  (*doc())->shownState = -1;
}

TEST_F(EditCmdTest, FrameHandlesAreDrawnOnceAfterARedraw) {
  st()->editMode = 63;
  clearCmdTrace();
  redrawEditModeMarks();
  EXPECT_EQ(traced("drawFrameHandles"), 1);
  st()->editMode = 54;
  clearCmdTrace();
  // Mode 54 has no marks to redraw, so the trace must stay empty altogether, not merely lack the
  // frame handles.
  redrawEditModeMarks();
  EXPECT_EQ(cmdTraceCount(), 0);
}

TEST_F(EditCmdTest, SetEditModeDeselectsOnlyWhenAsked) {
  PatRec **p = square(0, 0);
  selectWhole(p);
  // The second argument decides about the selection: with 0 the pattern stays selected through the
  // change of mode, with 1 it is deselected.
  setEditMode(78, 0);
  EXPECT_EQ(st()->editMode, 78);
  EXPECT_TRUE(isPatSelected(p, 1));
  setEditMode(81, 1);
  EXPECT_EQ(st()->editMode, 81);
  EXPECT_FALSE(isPatSelected(p, 1));
}

/* ---- Palette ---- */

TEST_F(EditCmdTest, FixedAndOutOfRangeGroupsChangeNothing) {
  // Group 1 has no variants, so 101 is refused. Groups 17 and -1 lie outside the table and must
  // not write into a neighbouring entry, which is why the whole array is checked afterwards.
  setGroupTool(1, 101);
  EXPECT_EQ(st()->groupTool[1], 1);
  setGroupTool(17, 5);
  setGroupTool(-1, 5);
  for (int g = 0; g < kToolGroupCount; g++) EXPECT_EQ(st()->groupTool[g], g);
  EXPECT_EQ(groupButtonPicture(17), 0);
  EXPECT_EQ(groupButtonPicture(-1), 0);
}

TEST_F(EditCmdTest, CyclingStepsThroughEveryVariantAndWraps) {
  // A variant is numbered group times 100 plus its place, as in 601 to 603, except in group 0,
  // where the variants are 51 and 52. After the last one the plain group number comes back.
  struct Case {
    int32_t group;
    std::vector<int32_t> seq;
  } cases[] = {
      {6, {601, 602, 603, 6}},
      {10, {1001, 1002, 10}},
      {0, {51, 52, 0}},
      {3, {301, 3}},
      {1, {1}},
  };
  for (const Case &c : cases) {
    for (int32_t want : c.seq) {
      cycleGroupTool(c.group);
      EXPECT_EQ(st()->groupTool[c.group], want) << c.group;
    }
  }
}

TEST_F(EditCmdTest, ButtonPicturesFollowTheVariantAndTheSet) {
  setGroupTool(0, 52);
  // The picture is 20600 plus group times 100 plus the variant's place. Tool 52 is place 2 of
  // group 0 and gives 20602, and the plain tool 4 counts as 400.
  EXPECT_EQ(groupButtonPicture(0), 20602);
  setGroupTool(6, 602);
  EXPECT_EQ(groupButtonPicture(6), 20600 + 602);
  EXPECT_EQ(groupButtonPicture(4), 20600 + 400);
  // With 1 as the second argument the number is 10 higher: tool 51 gives 20600 + 1 + 10. Tool 17
  // is outside this scheme and has numbers of its own.
  EXPECT_EQ(toolPicture(51, 1), 20611);
  EXPECT_EQ(toolPicture(10, 1), 20610 + 1000);
  EXPECT_EQ(toolPicture(17, 0), 4500);
  EXPECT_EQ(toolPicture(703, 0), 0);  /* group 7 has only 701 and 702 */
  // The other picture set lies 50 higher, so tool 52 moves from 20602 to 20652. The switch is
  // global and is put back for the tests that follow.
  gAltToolPictures = 1;
  EXPECT_EQ(groupButtonPicture(0), 20652);
  EXPECT_EQ(toolPicture(17, 1), 4503);
  gAltToolPictures = 0;
}

/* ---- Select all, delete, duplicate ---- */

TEST_F(EditCmdTest, SelectAllFollowsTheTool) {
  square(0, 0);
  AnnotRec *a = addAnnot("T", 50, 50);
  ConstrLineRec *l = addLine(1, 0, -5);
  // Tool 0 selects all three kinds, 8 the annotations, 5 the lines, and 301, a variant of group 3,
  // the patterns. Tool 9 selects nothing, but the tool still goes back to 0.
  struct Case {
    int32_t tool;
    bool pats, annots, lines;
  } cases[] = {{0, true, true, true}, {8, false, true, false}, {5, false, false, true},
               {301, true, false, false}, {9, false, false, false}};
  for (const Case &c : cases) {
    deselectAll(doc(), 1);
    st()->tool = c.tool;
    selectAllByTool();
    EXPECT_EQ(isPatSelected(nth(0), 1) != 0, c.pats) << c.tool;
    EXPECT_EQ(isAnnotSelected(a, 1) != 0, c.annots) << c.tool;
    EXPECT_EQ(isConstrSelected(l, 1) != 0, c.lines) << c.tool;
    EXPECT_EQ(st()->tool, 0) << c.tool;
  }
}

TEST_F(EditCmdTest, DeleteTakesWholePatternsAndSingleVerticesInOneUndo) {
  square(0, 0, 10, "A");
  PatRec **b = addPat({{100, 0}, {110, 0}, {115, 5}, {110, 10}, {100, 10}}, "B");
  // A was made before B and new patterns go in front, so A is nth(1) here. It is selected whole,
  // while B has one of its five vertices selected.
  selectWhole(nth(1));
  selectVertex(nthVertex(b, 2), 1);
  invalSelSummary();
  const std::string before = serialise(doc());
  ASSERT_EQ(doDeleteSelection(), 1);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(countVertices((*nth(0))->outline), 4);
  const std::string after = serialise(doc());
  // Undo must reach the state before both deletions in one step and Redo the state after them. The
  // last check makes sure that no record still refers to a deleted one.
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
  ASSERT_EQ(redoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), after), "");
  EXPECT_EQ(danglingRefs(doc()), "");
}

TEST_F(EditCmdTest, DeletingNothingRecordsNothing) {
  square(0, 0);
  EXPECT_EQ(doDeleteSelection(), 0);
  EXPECT_EQ(list()->count, 0);
}

TEST_F(EditCmdTest, DeletingConstructionLinesKeepsOrClearsTheMarkedOne) {
  ConstrLineRec *a = addLine(1, 0, -5);
  ConstrLineRec *b = addLine(0, 1, -5);
  // The line is marked in two places, by its flag and by the pointer in the state. Deleting
  // another line must leave the pointer alone, and deleting this one must clear it so that it does
  // not refer to a record that is gone.
  b->flags |= 0x08;
  st()->curConstrLine = b;
  selectConstr(a, 1);
  EXPECT_EQ(deleteSelectedConstrLines((*(*doc())->objLists)->constrLines), 1);
  EXPECT_EQ(st()->curConstrLine, b);
  selectConstr(b, 1);
  EXPECT_EQ(deleteSelectedConstrLines((*(*doc())->objLists)->constrLines), 1);
  EXPECT_EQ((*(*doc())->objLists)->constrLines, nullptr);
  EXPECT_EQ(st()->curConstrLine, nullptr);
}

TEST_F(EditCmdTest, DuplicateTakesAnAttachedAnnotationOnceAndPutsDuplicatesFirst) {
  PatRec **p = square(0, 0, 10, "P");
  AnnotRec *a = addAnnot("label", 2, 2);
  // The annotation can be reached in two ways, through its pattern and through its own selection.
  // Two annotations in the end, the source and one duplicate, show that it was taken once.
  ASSERT_EQ(attachAnnotToPat(a, p, kLinkOwned), 1);
  PatRec **q = square(100, 0, 10, "Q");
  selectWhole(p);
  selectAnnot(a, 1);
  invalSelSummary();
  const std::string before = serialise(doc());
  ASSERT_EQ(doDuplicateSelection(), 1);
  EXPECT_EQ(count(), 3);
  PatRec **dup = nth(0);
  EXPECT_NE(dup, p);
  EXPECT_TRUE(isPatSelected(dup, 1));
  EXPECT_FALSE(isPatSelected(p, 1));
  // The list was Q, P before the command. The duplicate goes in front of both and takes over the
  // selection, while the sources keep their order.
  EXPECT_EQ(nth(1), q);
  EXPECT_EQ(nth(2), p);
  long annots = 0;
  for (AnnotRec *x = (*(*doc())->objLists)->annots; x; x = x->next) annots++;
  EXPECT_EQ(annots, 2);
  EXPECT_NE((*dup)->annotLinks, nullptr);
  // A duplicate is displaced through its pending offset, so the offsets are compared here and not
  // the outline points.
  const DPoint d = st()->dupOffset;
  EXPECT_DOUBLE_EQ((*dup)->pendingOffset.x, (*p)->pendingOffset.x + d.x);
  EXPECT_EQ(danglingRefs(doc()), "");
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

TEST_F(EditCmdTest, DuplicatedLinesFollowThePatternsWhateverTheirNormal) {
  st()->dupOffset = DPoint{10, 4};
  // Each normal (a, b) has length 1, so (-a * c, -b * c) is a point on the line. For {-1, 0, 5}
  // that is (5, 0), which the offset takes to (15, 4), and the duplicate must be the line x = 15.
  struct Case {
    double a, b, c;
  } cases[] = {{-1, 0, 5}, {1, 0, -5}, {0, -1, 3}, {0.6, 0.8, -2}};
  for (const Case &c : cases) {
    deselectAll(doc(), 1);
    ConstrLineRec *l = addLine(c.a, c.b, c.c);
    selectConstr(l, 1);
    ASSERT_EQ(duplicateSelConstrLines(), 1);
    ConstrLineRec *dup = (*(*doc())->objLists)->constrLines;
    /* A point on the source moved by the offset lies on the duplicate. */
    double x0 = -c.a * c.c, y0 = -c.b * c.c;
    EXPECT_NEAR(dup->a * (x0 + 10) + dup->b * (y0 + 4) + dup->c, 0, 1e-12) << c.a << " " << c.b;
  }
}

TEST_F(EditCmdTest, HiddenCopiesFollowTheirSourcesUnselected) {
  PatRec **p = square(0, 0, 10, "P");
  selectWhole(p);
  invalSelSummary();
  const std::string before = serialise(doc());
  ASSERT_EQ(doUndoableCmd(kCodeHiddenCopiesCmd, 0, 0, registeredCallback(67), cmdArgs(0)), 1);
  EXPECT_EQ(count(), 2);
  // Unlike ordinary duplicates, a hidden copy stands behind its source in the list and is not
  // selected, so the selection stays on the source.
  EXPECT_EQ(nth(0), p);
  PatRec **copy = nth(1);
  EXPECT_TRUE(((*copy)->attrs & kAttrLocked) != 0);
  EXPECT_FALSE(isPatSelected(copy, 1));
  EXPECT_TRUE(isPatSelected(p, 1));
  EXPECT_NE((*copy)->id, (*p)->id);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
}

TEST_F(EditCmdTest, DeletingHiddenPatternsNeverTakesAHiddenCopyAlone) {
  PatRec **parent = square(0, 0, 10, "P");
  PatRec **copy = square(50, 0, 10, "C");
  ASSERT_EQ(linkChildPat(copy, parent, 0, 0), 1);
  (*copy)->attrs |= kAttrLocked;  /* the copy is hidden, its parent is not */
  PatRec **hidden = square(100, 0, 10, "H");
  (*hidden)->attrs |= kAttrLocked;
  // Two patterns carry the hidden attribute, but just H goes. The copy belongs to a parent that is
  // visible and stays with it.
  ASSERT_EQ(doDeleteHiddenPats(), 1);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(findPatByID((*parent)->id, doc()), parent);
  EXPECT_EQ(danglingRefs(doc()), "");
  clearBeepLog();
  // The hidden copy is still in the document, but by itself it does not count as something to
  // delete, so the command beeps and answers 0.
  EXPECT_EQ(doDeleteHiddenPats(), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepNoHiddenPats);
}

/* ---- Links ---- */

TEST_F(EditCmdTest, LinkingRefusesASelectedParentAndLinksOtherwise) {
  PatRec **parent = square(0, 0, 10, "P");
  PatRec **child = square(50, 0, 10, "C");
  selectWhole(parent);
  selectWhole(child);
  invalSelSummary();
  clearBeepLog();
  // The parent is itself in the selection, and linking would make it a copy of itself. The refusal
  // must come before anything is recorded.
  EXPECT_EQ(linkSelToPickedPat(parent), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepParentSelected);
  EXPECT_EQ(list()->count, 0);
  deselectPat(parent, 1);
  invalSelSummary();
  const std::string before = serialise(doc());
  ASSERT_EQ(linkSelToPickedPat(parent), 1);
  EXPECT_TRUE(((*child)->attrs & kAttrLinkedCopy) != 0);
  EXPECT_EQ((*child)->parent, parent);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
  clearBeepLog();
  deselectAll(doc(), 1);
  invalSelSummary();
  // Undo has taken the link away again and nothing is selected, so there is nothing to unlink.
  EXPECT_EQ(doUnlinkSel(), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepNothingLinked);
}

/* Two copies of one parent that disagree on option A and on the link option and agree on
   marking with the cutting tool (C). */
struct CopyPair {
  PatRec **parent, **first, **second;
};

TEST_F(EditCmdTest, LinkOptionsOverDisagreeingCopiesConfirmedUntouchedLeaveTheirBits) {
  CopyPair c{square(0, 0, 10, "P"), square(20, 0, 10, "A"), square(40, 0, 10, "B")};
  ASSERT_EQ(linkChildPat(c.first, c.parent, kLinkOwned, 0), 1);
  ASSERT_EQ(linkChildPat(c.second, c.parent, 0, 0), 1);
  (*c.first)->seamMode |= 0x10 | 0x40;
  (*c.second)->seamMode |= 0x40;
  selectWhole(c.first);
  selectWhole(c.second);
  invalSelSummary();
  // Takes the four values that the options can change, the seam mode and the link flags of both
  // copies, so that one comparison shows any change to either copy.
  auto bits = [&] {
    return std::vector<int>{(*c.first)->seamMode, (*c.second)->seamMode, findCopyLink(c.first)->linkFlags,
                            findCopyLink(c.second)->linkFlags};
  };
  const std::vector<int> before = bits();
  /* OK at once: neither radio button of option A nor the link box was touched. */
  uitest::postKey(0x0D, 0x24);
  // The key was queued beforehand because the dialog reads its events itself. The answer 0 means
  // that no command was carried out, although the dialog was confirmed.
  EXPECT_EQ(doLinkOptions(), 0);
  EXPECT_EQ(bits(), before);
  EXPECT_EQ(list()->count, 0) << "nothing changed, nothing recorded";
  /* Cancel likewise. */
  uitest::postKey(0x1B, 0x35);
  EXPECT_EQ(doLinkOptions(), 0);
  EXPECT_EQ(bits(), before);
  /* The gathered options put back change nothing either: the disagreeing ones are -1. */
  gatherLinkOptions();
  applyLinkOptions();
  EXPECT_EQ(bits(), before);
  /* Agreeing options are applied to every copy: both marked with the cutting tool, so a copy
     that lost its mark gets it back and loses the pen mark. */
  gatherLinkOptions();
  (*c.second)->seamMode = (uint8_t)(((*c.second)->seamMode | 0x20) & ~0x40);
  // The options were gathered while both copies still had 0x40, so applying them gives the second
  // copy 0x40 back and clears 0x20. Option A, bit 0x10, was gathered as disagreeing and is left
  // alone: the copies end at 0x50 and 0x40.
  applyLinkOptions();
  EXPECT_EQ((*c.second)->seamMode & 0x70, 0x40) << "A stays as it was";
  EXPECT_EQ((*c.first)->seamMode & 0x70, 0x50);
  /* The dialog's resources stay loaded once read; they are not the commands' blocks. */
  for (ResType type : {ResType('D' << 24 | 'L' << 16 | 'O' << 8 | 'G'), ResType('D' << 24 | 'I' << 16 | 'T' << 8 | 'L')})
    ReleaseResource(GetResource(type, 438));
}

TEST_F(EditCmdTest, LinkOptionsWithNothingLinkedBeep) {
  selectWhole(square(0, 0, 10, "P"));
  invalSelSummary();
  clearBeepLog();
  EXPECT_EQ(doLinkOptions(), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepNothingLinked);
}

// A cut line becomes a linked copy and the copy becomes the cut line again: the pattern has its
// cut line back, without seam widths; each step is one Undo.
TEST_F(EditCmdTest, CutLineToLinkedCopyAndBackRestoresTheCutLineWithoutSeamWidths) {
  PatRec **pat = square(0, 0, 40, "P");
  // A ring 5 units outside the square of 40. It differs from the outline at every corner, so an
  // outline taken by mistake would be noticed.
  const std::vector<DPoint> cut = {{-5, -5}, {45, -5}, {45, 45}, {-5, 45}};
  Handle h = NewHandle((Size)(cut.size() * sizeof(DPoint)));
  memcpy(*h, cut.data(), cut.size() * sizeof(DPoint));
  (*pat)->cutLine = makeBoundFromPts(pat, (long)cut.size(), h);
  // The handle is disposed of while the cut line is still in use, so the ring has to hold its own
  // points.
  DisposeHandle(h);
  (*pat)->upkeep |= kUpkeepHasSeam;
  const int32_t id = (*pat)->id;
  selectWhole(pat);
  invalSelSummary();
  const std::string start = serialise(doc());
  ASSERT_EQ(doCopyFromSplitOrCut(1), 1);
  // The pattern is looked up by its id, because the new copy now stands at the front of the list.
  pat = findPatByID(id, gCurPatDoc);
  ASSERT_EQ(count(), 2);
  PatRec **copy = (*doc())->firstPat;
  ASSERT_NE(copy, pat);
  EXPECT_EQ((*copy)->parent, pat);
  EXPECT_EQ((*pat)->cutLine, nullptr);
  EXPECT_TRUE(isPatSelected(copy, 1));
  EXPECT_TRUE(isPatSelected(pat, 1));
  EXPECT_EQ((*pat)->seamMode & kSeamCmdMark, 0) << "the new-piece marks are cleared";
  std::vector<DPoint> ring;
  // The copy's outline is kept as plain points, since the next command turns the copy back into a
  // cut line and the copy leaves the document.
  VertexRec *v = (*copy)->outline;
  do {
    ring.push_back(v->pos);
    v = v->next;
  } while (v != (*copy)->outline);
  ASSERT_EQ(ring.size(), cut.size());

  deselectAll(doc(), 1);
  selectWhole(copy);
  invalSelSummary();
  ASSERT_EQ(doCutLineFromCopy(), 1);
  ASSERT_EQ(count(), 1);
  pat = (*doc())->firstPat;
  ASSERT_NE((*pat)->cutLine, nullptr);
  std::vector<DPoint> back;
  v = (*pat)->cutLine;
  do {
    back.push_back(v->pos);
    // The vertices belonged to the copy before. In the cut line each must name the pattern as its
    // owner.
    EXPECT_EQ(v->owner, pat);
    v = v->next;
  } while (v != (*pat)->cutLine);
  ASSERT_EQ(back.size(), ring.size());
  // Compared index by index, so the ring must come back with the same starting point and
  // direction, not just the same set of corners.
  for (size_t i = 0; i < back.size(); i++) {
    EXPECT_DOUBLE_EQ(back[i].x, ring[i].x);
    EXPECT_DOUBLE_EQ(back[i].y, ring[i].y);
  }
  EXPECT_FALSE(patHasSeamWidth(pat));
  EXPECT_EQ((*pat)->seamMode & kSeamFollows, 0);
  // The first Undo brings the linked copy back, the second the pattern with its first cut line.
  // The serialised start was taken before both commands.
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(count(), 2);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(firstDiff(serialise(doc()), start), "");
}

// A split line turned into a linked copy: an end of the split without a grade rule of its own
// gets one that keeps it on its outline edge in every size (a quarter along an edge whose far
// end moves 4 units a size moves 1 unit a size); an end with its own rule keeps it; the copy's
// outline carries the ends' rules.
TEST_F(EditCmdTest, SplitEndsWithoutRulesAreGradedAlongTheirEdges) {
  // Makes a rule over three sizes that grows evenly: size i moves by i times perSize, and size 0
  // does not move.
  auto rule = [](VertexRec *v, DPoint perSize) {
    GRuleRec **r = newGRule(0, 3);
    for (int32_t i = 0; i < 3; i++) {
      (*r)->deltas[i] = DPoint{perSize.x * i, perSize.y * i};
      (*r)->isExplicit[i] = 1;
    }
    v->gRule = r;
  };
  // The last end (30, 40) lies a quarter of the way from (40, 40), which moves (0, 4) a size, to
  // (0, 40), which does not move. Three quarters of (0, 4) gives the expected (0, 3).
  struct Case {
    bool ownRule;  /* the first end carries (7, 7) a size before */
    DPoint first, last;
  } const aCase[] = {{false, {1, 0}, {0, 3}}, {true, {7, 7}, {0, 3}}};
  for (const Case &c : aCase) {
    SCOPED_TRACE(c.ownRule);
    /* 0:(0,0) 1:(40,0) 2:(40,40) 3:(0,40); the split from (10,0) on edge 0-1 through (20,20)
       to (30,40) on edge 2-3. */
    PatRec **pat = square(0, 0, 40, "P");
    VertexRec *o = (*pat)->outline;
    rule(o, {0, 0});
    rule(o->next, {4, 0});
    rule(o->next->next, {0, 4});
    rule(o->next->next->next, {0, 0});
    const std::vector<DPoint> pts = {{10, 0}, {20, 20}, {30, 40}};
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
    DisposeHandle(h);
    // The rule is set before the split is attached and copied, so that the command finds the end
    // already graded and must not replace its (7, 7) with the edge's (1, 0).
    if (c.ownRule) rule(ring, {7, 7});
    ASSERT_EQ(attachPatSplit(ring, o->outEdge, o->next->next->outEdge, 0.0, 0.0), 1);
    ASSERT_EQ(copyFromSplitOrCut(pat, 0, 0), 1);
    PatRec **copy = (*doc())->firstPat;
    ASSERT_NE(copy, pat);
    EXPECT_EQ((*copy)->parent, pat);
    // Finds a vertex of the copy by position, since the outline may begin at either end of the
    // split or at a corner. Null means that no vertex lies there.
    auto at = [&](double x, double y) -> VertexRec * {
      VertexRec *v = (*copy)->outline;
      do {
        if (fabs(v->pos.x - x) < 1e-9 && fabs(v->pos.y - y) < 1e-9) return v;
        v = v->next;
      } while (v != (*copy)->outline);
      return nullptr;
    };
    VertexRec *first = at(10, 0), *middle = at(20, 20), *last = at(30, 40);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(first->gRule, nullptr);
    ASSERT_NE(last->gRule, nullptr);
    EXPECT_EQ(middle ? middle->gRule : nullptr, nullptr) << "only the ends are graded";
    // Checked first, because the loop below reads the deltas of sizes 0 to 2.
    ASSERT_GE((*first->gRule)->sizeCount, 3);
    ASSERT_GE((*last->gRule)->sizeCount, 3);
    for (int32_t i = 0; i < 3; i++) {
      EXPECT_NEAR((*first->gRule)->deltas[i].x, c.first.x * i, 1e-9) << i;
      EXPECT_NEAR((*first->gRule)->deltas[i].y, c.first.y * i, 1e-9) << i;
      EXPECT_NEAR((*last->gRule)->deltas[i].x, c.last.x * i, 1e-9) << i;
      EXPECT_NEAR((*last->gRule)->deltas[i].y, c.last.y * i, 1e-9) << i;
    }
    deletePat(pat, 1);
  }
}

TEST_F(EditCmdTest, NothingToTurnIntoACopyBeepsAndACopyWithoutParentCutLineIsRefusedQuietly) {
  PatRec **plain = square(0, 0, 10, "P");
  selectWhole(plain);
  invalSelSummary();
  clearBeepLog();
  // The argument names the source: 1 is the cut line, as in the round trip above, and 0 the split.
  // The pattern has neither, so both calls answer 0.
  EXPECT_EQ(doCopyFromSplitOrCut(1), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepNoCopyMade);
  EXPECT_EQ(doCopyFromSplitOrCut(0), 0);
  clearBeepLog();
  EXPECT_EQ(doCutLineFromCopy(), 0) << "not a linked copy";
  EXPECT_EQ(gBeepCount, 0);
  EXPECT_EQ(count(), 1);
}

// A graded pattern with another size list than the parent it would be linked to is refused
// with beep 68; the sizes are compared with the base grade sets in use, and afterwards the
// parent's sets and the grading display are as they were.
TEST_F(EditCmdTest, LinkingAcrossSizeListsBeepsAndLeavesTheGradeSetsAsTheyWere) {
  PatRec **parent = square(0, 0, 10, "P"), **child = square(50, 0, 10, "C");
  gradeOver(parent, {"S", "M", "L"});
  gradeOver(child, {"XS", "S", "M", "L", "XL"});
  // With the parent's alternative grading on and the grading shown, the command has something to
  // switch off for the comparison and to put back afterwards, even though it refuses.
  ASSERT_EQ(enablePatAltGrading(parent), 1);
  st()->gradeMode = 1;
  selectWhole(child);
  invalSelSummary();
  const std::string before = serialise(doc());
  clearBeepLog();
  EXPECT_EQ(linkSelToPickedPat(parent), 0);
  EXPECT_EQ(gLastBeepMessage, kBeepSizeLists);
  // The display mode is checked by itself, next to the serialised document, which covers the sizes
  // and grade sets of both patterns.
  EXPECT_EQ(st()->gradeMode, 1);
  EXPECT_EQ(firstDiff(serialise(doc()), before), "");
  EXPECT_EQ(list()->count, 0);
  EXPECT_FALSE(((*child)->attrs & kAttrLinkedCopy) != 0);
  st()->gradeMode = 0;
}

/* ---- Groups ---- */

TEST_F(EditCmdTest, GroupingFollowsTheListAndMergesTouchedGroups) {
  // Made in the order c, b, a, so the document's list reads a, b, c, and the rings below must
  // follow that order.
  PatRec **c = square(40, 0), **b = square(20, 0), **a = square(0, 0);
  /* One selected ungrouped pattern: nothing. */
  selectWhole(a);
  invalSelSummary();
  groupSelectedPats();
  EXPECT_EQ((*a)->groupNext, nullptr);
  /* Two: a ring of two in list order. */
  selectWhole(b);
  groupSelectedPats();
  EXPECT_EQ((*a)->groupNext, b);
  EXPECT_EQ((*b)->groupNext, a);
  /* One member of that group and an ungrouped pattern: one ring of all three. */
  deselectAll(doc(), 1);
  selectWhole(b);
  selectWhole(c);
  invalSelSummary();
  // Pattern a is not selected but comes in through b's group. The merged ring is a, b, c and back
  // to a, so no member of the old group is left behind.
  groupSelectedPats();
  EXPECT_EQ((*a)->groupNext, b);
  EXPECT_EQ((*b)->groupNext, c);
  EXPECT_EQ((*c)->groupNext, a);
  EXPECT_TRUE(checkGroupRings());
}

TEST_F(EditCmdTest, LeavingARingOfTwoUnlinksBothOfThreeLeavesTwo) {
  PatRec **a = square(0, 0), **b = square(20, 0), **c = square(40, 0);
  group({a, b});
  // A ring of one is not kept: when a leaves, b is ungrouped too, and null in groupNext marks a
  // pattern without a group. A second removal finds nothing and answers 0.
  EXPECT_EQ(removeFromGroup(a), 1);
  EXPECT_EQ((*a)->groupNext, nullptr);
  EXPECT_EQ((*b)->groupNext, nullptr);
  EXPECT_EQ(removeFromGroup(a), 0);
  group({a, b, c});
  removeFromGroup(b);
  // Taking b out of the three joins its neighbours directly, so a and c now point at each other.
  EXPECT_EQ((*a)->groupNext, c);
  EXPECT_EQ((*c)->groupNext, a);
  EXPECT_TRUE(checkGroupRings());
}

TEST_F(EditCmdTest, SameGroupThroughParentsAndRingWalks) {
  PatRec **a = square(0, 0), **b = square(20, 0), **copy = square(40, 0);
  group({a, b});
  ASSERT_EQ(linkChildPat(copy, a, 0, 0), 1);
  // The copy is in no ring itself. With 0 the question is about the pattern alone; with 1 it goes
  // through the parent a, which shares a ring with b.
  EXPECT_EQ(isSameGroup(copy, b, 0), 0);
  EXPECT_EQ(isSameGroup(copy, b, 1), 1);
  // Static, because the callback is a lambda without captures and can reach just static or global
  // variables.
  static int calls;
  calls = 0;
  forEachGroupPat(copy, [](PatRec **) {
    calls++;
    return 0;
  });
  // The walk keeps to the ring of the pattern it is given and does not go through parents, so an
  // ungrouped copy is visited by itself.
  EXPECT_EQ(calls, 1);
}

TEST_F(EditCmdTest, AFlippedGroupKeepsItsPlacementMirrored) {
  PatRec **a = square(0, 0, 10), **b = square(0, 0, 10);
  setPatOffset(b, 30, 0);
  group({a, b});
  DPoint c;
  // Both outlines lie at 0 to 10, and b is placed by its offset of 30. The group therefore reaches
  // from 0 to 40, with its centre at 20.
  getGroupCenter(a, &c);
  ASSERT_NEAR(c.x, 20, 1e-9);
  ASSERT_EQ(flipGroup(a, 1, 0, 1), 1);
  /* a covered 0..10 and b 30..40: mirrored about x = 20, a covers 30..40 and b 0..10. */
  auto left = [](PatRec **p) {
    // Gives the left edge as placed: the flip may change the outline points, the pending offset or
    // both, and only their sum shows where the pattern lies.
    double m = 1e9;
    VertexRec *v = (*p)->outline;
    do {
      m = std::min(m, v->pos.x + (*p)->pendingOffset.x);
      v = v->next;
    } while (v != (*p)->outline);
    return m;
  };
  EXPECT_NEAR(left(a), 30, 1e-9);
  EXPECT_NEAR(left(b), 0, 1e-9);
}

// A group turned by 30 degrees (the tracking's steps, then the total into the accumulated
// rotations) and turned back: every member is upright again with no accumulated rotation, and
// the members keep their placement against each other.
TEST_F(EditCmdTest, AGroupTurnedAndTurnedBackIsUprightInItsPlacement) {
  PatRec **a = square(0, 0, 10), **b = square(0, 0, 10);
  setPatOffset(b, 30, 0);
  group({a, b});
  auto corners = [](PatRec **p) {
    // Adds the pending offset to each vertex, because turning about the group's centre also moves
    // the members and the comparison is about where they end up.
    std::vector<DPoint> v;
    VertexRec *q = (*p)->outline;
    do {
      v.push_back(DPoint{q->pos.x + (*p)->pendingOffset.x, q->pos.y + (*p)->pendingOffset.y});
      q = q->next;
    } while (q != (*p)->outline);
    return v;
  };
  const double c = cos(M_PI / 6), s = sin(M_PI / 6);
  DPoint centre;
  getGroupCenter(a, &centre);
  ASSERT_EQ(rotateGroup(a, centre, c, s, 0, 0, 0), 1);
  // The turn above left the accumulated rotation alone, its flags being 0. This call records it,
  // and unrotateGroup needs the record to know how far to turn back.
  rotateGroupGrading(a, c, s, 1);
  for (PatRec **p : {a, b}) {
    EXPECT_NEAR((*p)->rotCos, c, 1e-12);
    EXPECT_NEAR((*p)->rotSin, s, 1e-12);
    const std::vector<DPoint> v = corners(p);
    // A side of 10 units turned by 30 degrees rises by 10 * sin 30 = 5, well over the limit of 1.
    EXPECT_GT(fabs(v[1].y - v[0].y), 1.0) << "turned";
  }
  unrotateGroup(a);
  const std::vector<DPoint> va = corners(a), vb = corners(b);
  for (PatRec **p : {a, b}) {
    EXPECT_NEAR((*p)->rotCos, 1.0, 1e-9);
    EXPECT_NEAR((*p)->rotSin, 0.0, 1e-9);
    EXPECT_NE((*p)->seamMode & kSeamCmdMark, 0) << "the pass mark";
    (*p)->seamMode &= (uint8_t)~kSeamCmdMark;
  }
  ASSERT_EQ(va.size(), 4u);
  for (size_t i = 0; i < 4; i++) {
    const DPoint d = {va[(i + 1) % 4].x - va[i].x, va[(i + 1) % 4].y - va[i].y};
    // An upright side has one component of length 10 and one of 0. Which one it is alternates
    // round the square, so the larger is picked for the length and the smaller must vanish.
    EXPECT_NEAR(fabs(d.x) < 1e-6 ? fabs(d.y) : fabs(d.x), 10.0, 1e-9) << "upright side " << i;
    EXPECT_NEAR(std::min(fabs(d.x), fabs(d.y)), 0.0, 1e-9) << "upright side " << i;
    EXPECT_NEAR(vb[i].x - va[i].x, 30.0, 1e-9);
    EXPECT_NEAR(vb[i].y - va[i].y, 0.0, 1e-9);
  }
}

// A group turned a quarter by rotateGroup with each combination of its flags: the pass mark
// only with mark; the turn in the accumulated rotation of every member and of a member's
// linked copy only with grading; the members' regions on the turned outlines only with
// grading and rebuild together (tracking turns with all three off and records at the end).
TEST_F(EditCmdTest, RotateGroupMarksRecordsAndRebuildsOnlyWhenAsked) {
  // The two middle rows matter most: rebuild without grading and grading without rebuild must both
  // leave the regions as they were.
  struct Case {
    int mark, grading, rebuild;
  } const aCase[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 1}};
  for (const Case &k : aCase) {
    SCOPED_TRACE(testing::Message() << k.mark << k.grading << k.rebuild);
    PatRec **a = addPat({{0, 0}, {40, 0}, {40, 10}, {0, 10}});
    PatRec **b = addPat({{0, 0}, {40, 0}, {40, 10}, {0, 10}});
    PatRec **copy = addPat({{0, 0}, {40, 0}, {40, 10}, {0, 10}});
    setPatOffset(b, 100, 0);
    setPatOffset(copy, 0, 100);
    ASSERT_EQ(linkChildPat(copy, a, 0, 0), 1);
    group({a, b});
    // Regions are made before the turn, so one that was not rebuilt still shows the old shape, 40
    // wide and 10 high.
    for (PatRec **p : {a, b, copy}) makePatRgn(p);
    DPoint centre;
    getGroupCenter(a, &centre);
    // Cosine 0 and sine 1 make a quarter turn, which exchanges width and height exactly and leaves
    // no rounding in the region bounds.
    ASSERT_EQ(rotateGroup(a, centre, 0.0, 1.0, k.mark, k.grading, k.rebuild), 1);
    for (PatRec **p : {a, b}) {
      EXPECT_EQ(((*p)->seamMode & kSeamCmdMark) != 0, k.mark != 0);
      (*p)->seamMode &= (uint8_t)~kSeamCmdMark;
      Rect r;
      GetRegionBounds((*p)->region, &r);
      /* 40 wide and 10 high before the turn, 10 wide and 40 high after it. */
      EXPECT_EQ(r.right - r.left == 10 && r.bottom - r.top == 40, k.grading && k.rebuild)
          << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    }
    // The copy is not in the ring but takes part here: a recorded turn has to reach the linked
    // copies of the members too.
    for (PatRec **p : {a, b, copy}) {
      EXPECT_NEAR((*p)->rotCos, k.grading ? 0.0 : 1.0, 1e-12);
      EXPECT_NEAR((*p)->rotSin, k.grading ? 1.0 : 0.0, 1e-12);
    }
    deletePat(a, 1);  /* with its linked copy */
    deletePat(b, 1);
  }
}

TEST_F(EditCmdTest, RandomGroupUngroupDeleteAndUndoKeepEveryRingClosed) {
  // The seed is fixed, so each run goes through the same steps and a failing step number can be
  // found again.
  std::mt19937 rng(7);
  for (int i = 0; i < 6; i++) square(i * 20.0, 0);
  for (int step = 0; step < 120; step++) {
    deselectAll(doc(), 1);
    const long n = count();
    for (long k = 0; k < n; k++)
      if (rng() % 2) selectWhole(nth(k));
    invalSelSummary();
    // Two of the five values group, one ungroups, one deletes and one goes back or forward in the
    // undo list. Redo may find nothing to repeat, which is an allowed step.
    switch (rng() % 5) {
      case 0:
      case 1: doGroupSelectedPats(); break;
      case 2: doUngroupSelectedPats(); break;
      case 3:
        // Deletes just when more than three patterns are there. The line at the end of the loop
        // adds a square when the count falls below four, so there is enough left to group.
        if (n > 3) doDeleteSelection();
        break;
      default:
        if (rng() % 2) undoCmd(doc());
        else redoCmd(doc());
        break;
    }
    // Fatal on purpose: after a broken ring the next walk round it might not end, and the first
    // bad step is the one worth knowing.
    ASSERT_TRUE(checkGroupRings()) << "step " << step;
    ASSERT_EQ(danglingRefs(doc()), "") << "step " << step;
    if (count() < 4) addSquare(cmdArgs(0));
  }
}

}  // namespace
