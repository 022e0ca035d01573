// Switching the shrinkage directions (the percentage-scale button, command 115) with the undo
// recorder of the edit commands: grain lines fixed by hand are switched only after the user
// confirms, the switch takes the fixed marks away, and Undo and Redo bring back both the
// patterns and the document's direction.
#include "design/tools/tests/dispatchtest.h"

#include "design/commands/cmdregister.h"
#include "design/commands/undocmd.h"
#include "patmodel/grainline.h"
#include "services/ui/questions.h"

namespace {

class PercentScaleTest : public DispatchTest {
 protected:
  void SetUp() override {
    DispatchTest::SetUp();
    gToolEntries.doRegisteredCmd = doRegisteredCmd;
    clearQuestionLog();
    keptAnswer_ = gQuestionAnswer;
  }
  void TearDown() override {
    gQuestionAnswer = keptAnswer_;
    DispatchTest::TearDown();
  }
  uint8_t dir() { return (*gCurPatDoc)->grainDir; }
  uint32_t optionsOf(int32_t id) { return (*findPatByID(id, gCurPatDoc))->options; }
  long undoCount() { return countOf("doUndoableCmd"); }
  long countOf(const char *zName) {
    long n = 0;
    for (long i = 0; i < cmdTraceCount(); i++)
      if (const CmdTraceRec *r = cmdTraceAt(i)) n += strcmp(r->name, zName) == 0;
    return n;
  }
  int keptAnswer_ = 0;
};

}  // namespace

// With a grain line fixed by hand the user is asked first; "no" leaves document and patterns
// alone and records nothing, "yes" switches, clears the two marks of every pattern (and no other
// bit) and selects every pattern; Undo restores patterns and direction, Redo switches again.
TEST_F(PercentScaleTest, FixedGrainLinesAskFirstAndUndoRestoresMarksAndDirection) {
  PatRec **fixed = square(20, 20, 60), **plain = square(120, 20, 60);
  (*fixed)->options |= kOptGrainFixed | 0x80 | 0x02;
  const int32_t fixedId = (*fixed)->id, plainId = (*plain)->id;
  const uint8_t before = dir();

  gQuestionAnswer = 0;
  doPercentScaleClick();
  EXPECT_EQ(gLastQuestion, 81);
  EXPECT_EQ(dir(), before);
  EXPECT_EQ(optionsOf(fixedId), (uint32_t)(kOptGrainFixed | 0x80 | 0x02));
  EXPECT_EQ(undoCount(), 0);
  EXPECT_FALSE(isDocModified(window_));

  gQuestionAnswer = 1;
  doPercentScaleClick();
  EXPECT_EQ(gQuestionCount, 2);
  EXPECT_NE(dir(), before);
  EXPECT_EQ(optionsOf(fixedId), 0x02u) << "only the two marks go";
  EXPECT_EQ(optionsOf(plainId), 0u);
  EXPECT_TRUE(isPatSelected(findPatByID(fixedId, gCurPatDoc), 1));
  EXPECT_TRUE(isPatSelected(findPatByID(plainId, gCurPatDoc), 1));
  EXPECT_EQ(undoCount(), 1);
  EXPECT_TRUE(isDocModified(window_));

  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(dir(), before);
  EXPECT_EQ(optionsOf(fixedId), (uint32_t)(kOptGrainFixed | 0x80 | 0x02));
  ASSERT_EQ(redoCmd(gCurPatDoc), 1);
  EXPECT_NE(dir(), before);
  EXPECT_EQ(optionsOf(fixedId), 0x02u);
}

// Without a grain line fixed by hand nothing is asked; two switches come back to the start.
TEST_F(PercentScaleTest, WithoutFixedGrainLinesNothingIsAsked) {
  square(20, 20, 60);
  const uint8_t before = dir();
  gQuestionAnswer = 0;
  doPercentScaleClick();
  EXPECT_EQ(gQuestionCount, 0);
  EXPECT_NE(dir(), before);
  doPercentScaleClick();
  EXPECT_EQ(dir(), before);
  EXPECT_EQ(undoCount(), 2);
}
