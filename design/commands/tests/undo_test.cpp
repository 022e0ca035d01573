// Tests of the undo recorder: the list's slots and positions, Undo and Redo, the item texts,
// failing commands, time stamps and the memory reserve.
#include "undofixture.h"

#include "design/commands/undocmd.h"
#include "platform/toolbox/tbtime.h"

using namespace undotest;

namespace {

// Two squares, P with ID 1 and Q with ID 2, and P's first vertex selected at x = 0. A move adds dx
// to that vertex, so after moves of 1 its x tells how many commands are in effect.
class RecorderTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    pat = square(0, 0, 10, "P");
    other = square(100, 0, 10, "Q");
    selectVertex(nthVertex(pat, 0), 1);
  }
  /* One recorded move of the selected vertex by dx. */
  int32_t move(double dx = 1, int32_t code = 8) {
    CmdArgsRec a = cmdArgs(0);
    a.pt1.x = dx;
    return doUndoableCmd(code, 0, 0, moveSelected, a);
  }
  /* Where the document's P has its first vertex now. */
  double x() { return (*findPatByID(patId(), doc()))->outline->pos.x; }
  int32_t patId() { return 1; }
  // Besides the text, this stores in lastEnabled whether the item is enabled. Tests must read
  // lastEnabled directly after the call, before a further call for Undo or Redo overwrites it.
  std::string undoText() {
    Str255 t = {0};
    lastEnabled = getUndoItemText(doc(), t);
    return pstr(t);
  }
  std::string redoText() {
    Str255 t = {0};
    lastEnabled = getRedoItemText(doc(), t);
    return pstr(t);
  }
  PatRec **pat = nullptr, **other = nullptr;
  int lastEnabled = -1;
};

// Seventeen moves fill the slots with the states x = 0 to 16. The first Undo needs a slot for the
// present state, 17, and takes the one with x = 0. Sixteen steps therefore lead back to x = 1, and
// sixteen Redos to 17.
TEST_F(RecorderTest, SeventeenSlotsUndoSixteenCommandsAndDropTheOldestAtTheFirstUndo) {
  for (int i = 0; i < 17; i++) ASSERT_EQ(move(), 1);
  EXPECT_EQ(list()->count, 17);
  EXPECT_EQ(x(), 17);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(list()->count, 17) << "the present state took the oldest record's slot";
  EXPECT_EQ(x(), 16);
  for (int i = 2; i <= 16; i++) {
    ASSERT_EQ(undoCmd(doc()), 1) << i;
    EXPECT_EQ(x(), 17 - i);
  }
  EXPECT_EQ(undoCmd(doc()), 0) << "the state before the first command was dropped";
  EXPECT_EQ(x(), 1);
  undoText();
  EXPECT_FALSE(lastEnabled);
  for (int i = 0; i < 16; i++) ASSERT_EQ(redoCmd(doc()), 1);
  EXPECT_EQ(x(), 17);
  EXPECT_EQ(redoCmd(doc()), 0);
}

TEST_F(RecorderTest, CommandAfterTwoUndosDiscardsTheNewerStates) {
  for (int i = 0; i < 3; i++) ASSERT_EQ(move(), 1);
  ASSERT_EQ(undoCmd(doc()), 1);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(x(), 1);
  // At x = 1 the list still holds the newer states 2 and 3. The new command drops them and records
  // x = 1, so the list has the records for 0 and 1.
  ASSERT_EQ(move(10), 1);
  EXPECT_EQ(x(), 11);
  redoText();
  EXPECT_FALSE(lastEnabled) << "nothing to redo after a command";
  EXPECT_EQ(redoCmd(doc()), 0);
  EXPECT_EQ(list()->count, 2) << "the new command's record and the one before the first";
  EXPECT_EQ(list()->redo, 0);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(x(), 1);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(x(), 0);
  EXPECT_EQ(undoCmd(doc()), 0);
}

TEST_F(RecorderTest, UndoRedoThenCommandKeepsTheCount) {
  ASSERT_EQ(move(), 1);
  ASSERT_EQ(move(), 1);
  ASSERT_EQ(undoCmd(doc()), 1);
  ASSERT_EQ(redoCmd(doc()), 1);
  // Two moves recorded the states 0 and 1, and the Undo added the present state 2, which makes
  // three. The Redo returns to that state without removing its record.
  EXPECT_EQ(list()->count, 3);
  EXPECT_EQ(list()->redo, 1) << "back at the newest state, still undone";
  ASSERT_EQ(move(), 1);
  EXPECT_EQ(list()->count, 3) << "the present-state record gave its slot to the command";
  EXPECT_EQ(x(), 3);
  for (double want : {2.0, 1.0, 0.0}) {
    ASSERT_EQ(undoCmd(doc()), 1);
    EXPECT_EQ(x(), want);
  }
}

// Undo needs one slot for the record and another for the present state. With a single slot it must
// refuse, rather than overwrite the only record and leave no way to redo.
TEST_F(RecorderTest, OneSlotUndoChangesNothing) {
  gUndoSlots = 1;
  ASSERT_EQ(move(), 1);
  std::string before = serialise(doc());
  EXPECT_EQ(undoCmd(doc()), 0);
  EXPECT_EQ(serialise(doc()), before);
  EXPECT_EQ(x(), 1);
  undoText();
  EXPECT_FALSE(lastEnabled);
  EXPECT_EQ(redoCmd(doc()), 0);
}

TEST_F(RecorderTest, FailingCommandsLeaveListAndTextsOrRevertExactly) {
  ASSERT_EQ(move(1, 9), 1);
  std::string before = serialise(doc());
  std::string text = undoText();
  EXPECT_EQ(text, "Undo Flip");
  PatRec **shown = findPatByID(patId(), doc());
  // The callback fails without having changed anything, so the recorder must keep the document's
  // records in place. The pointer taken before the call shows that no copy was put back.
  EXPECT_EQ(doUndoableCmd(8, 0, 0, failUntouched, cmdArgs(0)), 0);
  EXPECT_EQ(list()->count, 1);
  EXPECT_EQ(undoText(), text);
  EXPECT_EQ(findPatByID(patId(), doc()), shown) << "the same pattern, nothing reverted";

  CmdArgsRec a = cmdArgs(0);
  a.pt1.x = 5;
  // Here the callback fails after it has moved the vertex, so the document has to return to the
  // state before it, with x at 1. The record of the first move must survive, because the Undo
  // below depends on it.
  EXPECT_EQ(doUndoableCmd(8, 0, 1, moveThenFail, a), 0);
  EXPECT_EQ(serialise(doc()), before) << "reverted to the snapshot";
  EXPECT_EQ(list()->count, 1);
  EXPECT_EQ(undoText(), text);
  ASSERT_EQ(undoCmd(doc()), 1) << "the older record still reaches the reverted document";
  EXPECT_EQ(x(), 0);
  ASSERT_EQ(redoCmd(doc()), 1);
  EXPECT_EQ(serialise(doc()), before);
}

// The texts belong to the position in the list: the Undo item names the command that led to the
// present state, the Redo item the one that leaves it. Code 8 shows as Rotate and code 9 as Flip.
TEST_F(RecorderTest, ItemTextsNameTheCommandsAroundThePosition) {
  EXPECT_EQ(undoText(), "Can't Undo");
  EXPECT_FALSE(lastEnabled);
  ASSERT_EQ(move(1, 8), 1);
  ASSERT_EQ(move(1, 9), 1);
  EXPECT_EQ(undoText(), "Undo Flip");
  EXPECT_TRUE(lastEnabled);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(undoText(), "Undo Rotate") << "the command before the undone one";
  EXPECT_TRUE(lastEnabled);
  EXPECT_EQ(redoText(), "Redo Flip") << "the undone command";
  EXPECT_TRUE(lastEnabled);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(undoText(), "Can't Undo");
  EXPECT_EQ(redoText(), "Redo Rotate");
  // The first byte of a Str255 is its length, so this is the text "abc".
  Str255 t = {3, 'a', 'b', 'c'};
  EXPECT_EQ(getUndoItemText(nullptr, t), 0);
  EXPECT_EQ(pstr(t), "abc") << "without a document the text is left alone";
}

TEST_F(RecorderTest, OnlyPartlySelectedPatternsAreStampedByTheDragMove) {
  struct Case {
    int32_t code;
    bool whole;
    bool stamped;
  } cases[] = {{19, false, true}, {19, true, false}, {8, true, true},
               {23, false, false}, {93, false, false}, {93, true, false}};
  for (const Case &c : cases) {
    // Clears the selection from the fixture or the previous row; otherwise a partial row after a
    // whole one would still have the whole pattern selected.
    deselectAll(doc(), 1);
    if (c.whole) selectWhole(pat);
    else selectVertex(nthVertex(pat, 0), 1);
    PatRec **p = findPatByID(patId(), doc());
    (*p)->modTime = 1;
    (*other)->modTime = 1;
    ASSERT_EQ(move(0.5, c.code), 1) << c.code;
    // The pattern is fetched again after the command, and the value 1 set before it serves as the
    // mark for "not stamped".
    p = findPatByID(patId(), doc());
    EXPECT_EQ((*p)->modTime != 1, c.stamped) << c.code << " whole " << c.whole;
    EXPECT_EQ((*other)->modTime, 1u) << "an unselected pattern is never stamped";
  }
}

TEST_F(RecorderTest, BelowTheReserveEveryCommandButDeleteIsRefused) {
  ASSERT_EQ(move(), 1);
  // Free memory exactly equal to the reserve is already too little.
  tbMemSetFreeMem(kUndoMemReserve);
  // Static, because the callback below captures nothing and can still reach it. It is set to 0
  // separately, since a static keeps its value when the test runs again in one process.
  static int calls = 0;
  calls = 0;
  auto counting = [](CmdArgsRec) -> int32_t {
    calls++;
    return 1;
  };
  // Starts at 3 because code 2 is the delete, which is exempt and is tried at the end. Every
  // refusal must give exactly one alert, so the log is cleared for each code.
  for (int32_t code = 3; code <= 127; code++) {
    alertLogClear();
    EXPECT_EQ(doUndoableCmd(code, 0, 0, counting, cmdArgs(0)), 0) << code;
    ASSERT_EQ(alertLogCount(), 1) << code;
    AlertLogRec r;
    alertLogGet(0, &r);
    EXPECT_EQ(r.kind, kAlertLogError);
    EXPECT_EQ(r.entry, kErrMemAfterCommand);
  }
  EXPECT_EQ(calls, 0) << "no refused command ran";
  EXPECT_EQ(list()->count, 1);
  EXPECT_EQ(gMemFailed, 0);
  EXPECT_EQ(hasUndoMemory(), 0);
  EXPECT_EQ(doUndoableCmd(2, 0, 0, counting, cmdArgs(0)), 1) << "a delete still runs";
  EXPECT_EQ(calls, 1);
  // Lifts the simulated limit, after which memory counts as sufficient again.
  tbMemSetFreeMem(-1);
  EXPECT_EQ(hasUndoMemory(), 1);
}

// The two commands run with different vertices selected, P's vertex 0 and then Q's vertex 2. Each
// Undo must bring back the selection that its own command had, not the one that was current when
// Undo was called.
TEST_F(RecorderTest, UndoRestoresBothSelectionsAndAFollowingCommandSeesThem) {
  ASSERT_EQ(move(), 1);  /* vertex 0 selected */
  deselectAll(doc(), 1);
  selectVertex(nthVertex(other, 2), 1);
  CmdArgsRec a = cmdArgs(0);
  a.pt1.x = 1;
  ASSERT_EQ(doUndoableCmd(8, 0, 0, moveSelected, a), 1);
  ASSERT_EQ(undoCmd(doc()), 1);
  PatRec **q = findPatByID(2, doc());
  EXPECT_TRUE(isVertexSelected(nthVertex(q, 2), 1)) << "the selection the undone command had";
  ASSERT_EQ(undoCmd(doc()), 1);
  PatRec **p = findPatByID(1, doc());
  EXPECT_TRUE(isVertexSelected(nthVertex(p, 0), 1));
  EXPECT_FALSE(isVertexSelected(nthVertex(findPatByID(2, doc()), 2), 1));
  /* Selection 2 follows selection 1 after every switch. */
  EXPECT_TRUE(isVertexSelected(nthVertex(p, 0), 0));
}

TEST_F(RecorderTest, ChangingTheUndoLevelsAsksOnlyWhenRecordsExist) {
  // The number of slots is one more than the number of levels, for the present state: 16 levels
  // are 17 slots and 4 levels are 5. A refused value leaves the slots as they were.
  EXPECT_EQ(changeUndoLevels(33), 0) << "34 slots are too many";
  EXPECT_EQ(changeUndoLevels(-1), 0);
  EXPECT_EQ(gUndoSlots, 17);
  EXPECT_EQ(changeUndoLevels(16), 1) << "unchanged";
  EXPECT_EQ(changeUndoLevels(4), 1) << "no window has records: no question";
  EXPECT_EQ(gUndoSlots, 5);
  EXPECT_EQ(gQuestionCount, 0);
}

TEST_F(RecorderTest, ClearingTheListDisposesWhatOnlyTheRecordsHeld) {
  ASSERT_EQ(doUndoableCmd(2, 1, 0, deleteSelected, cmdArgs(0)), 1);
  EXPECT_EQ(findPatByID(1, doc()), nullptr);
  // The failed move adds no record, so the next Undo still reaches the delete.
  ASSERT_EQ(move(), 0) << "nothing selected is left to move";
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_NE(findPatByID(1, doc()), nullptr) << "the deleted pattern is back";
  ASSERT_EQ(redoCmd(doc()), 1);
  EXPECT_EQ(findPatByID(1, doc()), nullptr);
  // At this point the deleted pattern exists only in the undo records, so clearing the list is the
  // last chance to free it.
  clearUndoList(doc());
  EXPECT_EQ(list()->count, 0);
  EXPECT_EQ(list()->position, -1);
  /* The fixture's block count finds any duplicate the clearing missed. */
}

}  // namespace
