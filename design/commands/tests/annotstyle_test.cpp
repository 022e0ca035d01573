// Dialog 416 from the program's resources, driven by posted keys: the values it shows, the
// values it reads, what confirming gives the selected annotations, and what it leaves alone.
#include <math.h>

#include "design/commands/annotstyle.h"
#include "design/commands/tests/undofixture.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/resources.h"
#include "services/ui/tests/dialogclicks.h"

namespace {

using namespace undotest;

class AnnotStyleTest : public UndoTest {
 protected:
  void SetUp() override {
    UndoTest::SetUp();
    gAnnotStyleDir = 1;
  }
  void TearDown() override {
    for (ResType type : {ResType('D' << 24 | 'L' << 16 | 'O' << 8 | 'G'),
                         ResType('D' << 24 | 'I' << 16 | 'T' << 8 | 'L')})
      ReleaseResource(GetResource(type, kAnnotStyleDialogId));
    UndoTest::TearDown();
  }
  AnnotRec *addText(const char *text, short x, short y, int16_t font) {
    AnnotRec *a = newAnnot();
    const size_t n = strlen(text);
    a->text = (char *)NewPtr((Size)n + 1);
    memcpy(a->text, text, n + 1);
    a->textLen = (int32_t)n;
    a->style = AnnotTextStyle{font, normal, 12, {0, 0, 0}};
    a->textRect = Rect{y, x, y, x};
    setAnnotBounds(a, 0);
    addAnnotToDoc(doc(), a);
    deselectAnnot(a, 1);
    return a;
  }
  static void keys(const char *s) {
    for (; *s; s++) {
      if (*s == '\t') uitest::postKey(0x09, 0x30);
      else if (*s == '\r') uitest::postKey(0x0D, 0x24);
      else if (*s == 27) uitest::postKey(0x1B, 0x35);
      else uitest::postKey((uint8_t)*s, 0x00);
    }
  }
  int32_t runStyleCmd() {
    return doUndoableCmd(kCodeAnnotStyle, 0, 0, registeredCallback(kCodeAnnotStyle), cmdArgs(0));
  }
};

TEST_F(AnnotStyleTest, TheFontMenuListsTheDrawnFamiliesAndAnUnknownFontOpensOnTheFirst) {
  MenuHandle menu = newAnnotFontMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(CountMItems(menu), 3);
  struct Case {
    int16_t font;
    short entry;
  } const aCase[] = {{helvetica, 1}, {times, 2}, {courier, 3}, {geneva, 1}, {999, 1}};
  for (const Case &c : aCase) EXPECT_EQ(annotFontMenuEntry(menu, c.font), c.entry) << c.font;
  DisposeMenu(menu);
}

// 90 degrees with direction 2 gives (0, -1); -50 % is taken as 50 %; a font the menu does not
// list becomes its first; the patterns leave the selection and an unselected annotation
// keeps its style. One Undo gives everything back.
TEST_F(AnnotStyleTest, ConfirmingGivesTheSelectedAnnotationsTheStyle) {
  AnnotRec *a = addText("Front", 20, 20, geneva);
  AnnotRec *b = addText("Back", 20, 120, times);
  PatRec **p = square(200, 200, 20);
  selectAnnot(a, 1);
  selectWhole(p);
  gAnnotStyleDir = 1;
  /* An unturned annotation opens on direction 2 (its sine is not above 0). */
  keys("20\t-50\t200\t90\r");
  ASSERT_EQ(runStyleCmd(), 1);
  EXPECT_EQ(gAnnotStyleDir, 2);
  EXPECT_EQ(a->style.size, 20);
  EXPECT_EQ(a->style.font, helvetica) << "the menu's first font";
  EXPECT_DOUBLE_EQ(a->hScale, 0.5);
  EXPECT_DOUBLE_EQ(a->vScale, 2.0);
  EXPECT_NEAR(a->rotCos, 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(a->rotSin, -1.0);
  EXPECT_TRUE(a->flags & kAnnotRotated);
  EXPECT_TRUE(isAnnotSelected(a, 1));
  EXPECT_FALSE(isPatSelected(p, 1));
  EXPECT_EQ(b->style.size, 12);
  EXPECT_EQ(b->style.font, times);
  EXPECT_DOUBLE_EQ(b->hScale, 1.0);
  EXPECT_EQ(list()->count, 1);
  ASSERT_EQ(undoCmd(doc()), 1);
  AnnotRec *back = nullptr;
  for (AnnotRec *x = (*(*doc())->objLists)->annots; x; x = x->next)
    if (x->id == a->id || (x->text && strcmp(x->text, "Front") == 0)) back = x;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->style.size, 12);
  EXPECT_DOUBLE_EQ(back->hScale, 1.0);
  EXPECT_FALSE(back->flags & kAnnotRotated);
}

/* A click on a face box switches it once: bold clicked on a plain annotation gives it bold. */
TEST_F(AnnotStyleTest, AClickedFaceBoxIsSwitchedOnce) {
  AnnotRec *a = addText("Front", 20, 20, geneva);
  selectAnnot(a, 1);
  click(kDlog, kAnnotStyleDialogId, kAsFirstFace);
  keys("\r");
  ASSERT_EQ(runStyleCmd(), 1);
  EXPECT_EQ(a->style.face, 1) << "bold, and nothing else";
}

// The dialog shows the first selected annotation: scales in percent, the turn as an angle
// from 0 to 180 and its direction; confirming unchanged keeps them.
TEST_F(AnnotStyleTest, AnOpenedAndConfirmedStyleKeepsTheTurnAndScales) {
  AnnotRec *a = addText("Front", 20, 20, times);
  a->hScale = 1.5;
  setAnnotBounds(a, 0);
  const double c = cos(120 * M_PI / 180), s = -sin(120 * M_PI / 180);
  ASSERT_EQ(rotateAnnot(a, c, s, 0), 1);
  selectAnnot(a, 1);
  keys("\r");
  ASSERT_EQ(runStyleCmd(), 1);
  EXPECT_EQ(gAnnotStyleDir, 2);
  EXPECT_EQ(a->style.font, times);
  EXPECT_EQ(a->style.size, 12);
  EXPECT_DOUBLE_EQ(a->hScale, 1.5);
  EXPECT_NEAR(a->rotCos, c, 1e-9);
  EXPECT_NEAR(a->rotSin, s, 1e-9);
}

// A field that is no number keeps the dialog open after a beep; Cancel, or confirming with no
// annotation selected, records nothing and changes no default.
TEST_F(AnnotStyleTest, RefusedValuesCancelAndNoSelectionRecordNothing) {
  AnnotRec *a = addText("Front", 20, 20, times);
  selectAnnot(a, 1);
  const AnnotTextStyle def = gCurTextStyle;
  for (const char *typed : {"x\r\x1b", "0\r\x1b", "12\tabc\r\x1b"}) {
    keys(typed);
    clearBeepLog();
    EXPECT_EQ(runStyleCmd(), 0) << typed;
    EXPECT_EQ(list()->count, 0) << typed;
    EXPECT_EQ(a->style.size, 12) << typed;
  }
  deselectAnnot(a, 1);
  keys("30\r");
  EXPECT_EQ(runStyleCmd(), 0);
  EXPECT_EQ(gAnnotStyleResult, 2);
  EXPECT_EQ(list()->count, 0);
  EXPECT_EQ(a->style.size, 12);
  EXPECT_EQ(gCurTextStyle.size, def.size);
}

}  // namespace
