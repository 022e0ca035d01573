// The document's references and shared objects across Undo, Redo and a revert to a saved
// state: the marked construction line never names a line the document's list has lost (the
// test reads through it, so AddressSanitizer sees a freed one), and a revert frees every
// object the undo records share with the work exactly once.
#include "undofixture.h"

#include "patmodel/savedstate.h"

using namespace undotest;

namespace {

class DocFaultsTest : public UndoTest {
 protected:
  static DocStateRec *st() { return *(*gCurPatDoc)->state; }
  static ConstrLineRec *lines() { return (*(*gCurPatDoc)->objLists)->constrLines; }
  static bool inList(ConstrLineRec *line) {
    for (ConstrLineRec *c = lines(); c; c = c->next)
      if (c == line) return true;
    return false;
  }
  /* The marked line is none or a marked line of the document's list; its flags are read. */
  static void expectMarkedLineSound(const char *when) {
    SCOPED_TRACE(when);
    ConstrLineRec *cur = st()->curConstrLine;
    if (!cur) return;
    EXPECT_NE(cur->flags & kConstrLineMarked, 0);
    EXPECT_TRUE(inList(cur));
  }
  static int32_t moveBy(double dx) {
    CmdArgsRec a = cmdArgs(0);
    a.pt1.x = dx;
    return doUndoableCmd(8, 0, 0, moveSelected, a);
  }
};

/* The marked line is moved (the record keeps a duplicate of it), the move undone and a new
   command recorded, which disposes the moved line with the record Redo would have used. */
TEST_F(DocFaultsTest, MarkedConstructionLineNeverNamesALineUndoTookAway) {
  square(0, 0);
  addLine(0, 1, -5);
  ConstrLineRec *marked = addLine(1, 0, -5);
  marked->flags |= kConstrLineMarked;
  st()->curConstrLine = marked;
  selectConstr(marked, 1);
  ASSERT_EQ(moveBy(2), 1);
  expectMarkedLineSound("after the move");
  EXPECT_EQ(st()->curConstrLine, marked);

  ASSERT_EQ(undoCmd(doc()), 1);
  expectMarkedLineSound("after Undo");
  ASSERT_NE(st()->curConstrLine, nullptr) << "the line before the move is the marked one";
  EXPECT_DOUBLE_EQ(st()->curConstrLine->c, -5);

  ASSERT_EQ(redoCmd(doc()), 1);
  expectMarkedLineSound("after Redo");
  ASSERT_NE(st()->curConstrLine, nullptr);
  EXPECT_DOUBLE_EQ(st()->curConstrLine->c, -7);

  ASSERT_EQ(undoCmd(doc()), 1);
  deselectAll(doc(), 1);
  selectWhole((*doc())->firstPat);
  ASSERT_EQ(moveBy(1), 1);
  expectMarkedLineSound("after a new command");
  ASSERT_NE(st()->curConstrLine, nullptr);
  EXPECT_DOUBLE_EQ(st()->curConstrLine->c, -5);
}

/* A line made by a command and marked, the command undone: no line is marked any more, and
   the line goes for good with the next command. */
TEST_F(DocFaultsTest, MarkedLineMadeByAnUndoneCommandIsForgotten) {
  square(0, 0);
  ASSERT_EQ(doUndoableCmd(5, 0, 0,
                          [](CmdArgsRec) -> int32_t {
                            ConstrLineRec *l = newConstrLine(1, 0, -3);
                            if (!l) return 0;
                            DocObjLists *lists = *(*gCurPatDoc)->objLists;
                            l->next = lists->constrLines;
                            lists->constrLines = l;
                            l->flags |= kConstrLineMarked;
                            (*(*gCurPatDoc)->state)->curConstrLine = l;
                            return 1;
                          },
                          cmdArgs(0)),
            1);
  ASSERT_NE(st()->curConstrLine, nullptr);
  ASSERT_EQ(undoCmd(doc()), 1);
  EXPECT_EQ(lines(), nullptr);
  EXPECT_EQ(st()->curConstrLine, nullptr);
  selectWhole((*doc())->firstPat);
  ASSERT_EQ(moveBy(1), 1);
  expectMarkedLineSound("after a new command");
}

/* The undo records share the unchanged patterns with the work; the revert disposes the work,
   so the records must go first, and each object is freed once (the fixture counts blocks,
   AddressSanitizer sees a second free). */
TEST_F(DocFaultsTest, RevertToAStateFreesWhatTheUndoRecordsShareOnce) {
  PatRec **a = square(0, 0, 10, "A");
  square(20, 0, 10, "B");
  addLine(1, 0, -5);
  selectWhole(a);
  ASSERT_EQ(moveBy(1), 1);
  ASSERT_EQ(undoCmd(doc()), 1);
  ASSERT_EQ(redoCmd(doc()), 1);
  deselectAll(doc(), 1);
  gNewStateName[0] = 0;
  ASSERT_EQ(saveState(), 1);
  ASSERT_GT(list()->count, 0);
  ASSERT_EQ(restoreState(0), 1);
  EXPECT_EQ(list()->count, 0);
  EXPECT_EQ(list()->position, -1);
  EXPECT_EQ(lines(), nullptr);
  int n = 0;
  for (PatRec **p = (*doc())->firstPat; p; p = (*p)->next) n++;
  EXPECT_EQ(n, 2);
}

}  // namespace
