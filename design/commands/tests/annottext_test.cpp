// The text tool in a real (headless) pattern window: typing a new annotation, editing and
// emptying an existing one, the sizes at a zoom, the field's frame, the refusals, and every
// way out of the typing that must keep the text.
#include "design/commands/tests/annotfixture.h"

#include "platform/toolbox/scrap.h"
#include "services/prefs/prefsglobals.h"
#include "shell/views/zoom.h"

namespace {

class AnnotTextTest : public AnnotTest {
 protected:
  /* A click of the text tool at a model point; a field opened on an annotation takes the
     queued release. */
  void toolClick(DPoint p) {
    up(p);
    enterView();
    doTextTool(p);
    FlushEvents(everyEvent, 0);
  }
  void clickOutside() {
    enterView();
    Point far = viewOf(makeDPt(400, 300));
    clickInTextEdit(far, makeDPt(400, 300), 0);
  }
};

TEST_F(AnnotTextTest, SizesGoThroughTheZoomRoundedHalfAwayFromZero) {
  struct Case {
    double zoom;
    int16_t size, zoomed, back;
  } const aCase[] = {
      {2.0, 12, 24, 12},       /* typed at 24, stored as 12 */
      {1.00005, 12, 12, 12},   /* closer to 1 than 0.0001: untouched */
      {1.5, 5, 8, 5},          /* 7.5 goes up; 8 / 1.5 = 5.33 */
      {0.5, 9, 5, 10},         /* 4.5 goes up; 5 / 0.5 = 10 */
  };
  for (const Case &c : aCase) {
    state()->zoom = c.zoom;
    AnnotTextStyle s = {times, normal, c.size, {0, 0, 0}};
    zoomTextSize(&s);
    EXPECT_EQ(s.size, c.zoomed) << c.zoom;
    unzoomTextSize(&s);
    EXPECT_EQ(s.size, c.back) << c.zoom;
  }
  state()->zoom = 1.0;
}

// At zoom 2 a size-12 style is typed at 24 and stored as 12; the field's right edge follows
// its widest line 60 pixels (30 at zoom 1) beyond it, and grows a line per Return. The text
// becomes one annotation at the clicked point, and one Undo takes it back.
TEST_F(AnnotTextTest, TypedAtZoomTwoIsStoredAtZoomOne) {
  setZoom(2.0, 0, Point{0, 0});
  ASSERT_DOUBLE_EQ(state()->zoom, 2.0);
  const DPoint at = makeDPt(40, 30);
  toolClick(at);
  ASSERT_EQ(state()->editMode, kModeNewText);
  ASSERT_NE(field(), nullptr);
  EXPECT_EQ(gAnnotUnderEdit, nullptr);
  TextStyle ts;
  TEGetStyle(&ts, field());
  EXPECT_EQ(ts.tsSize, 24);
  type("AB");
  EXPECT_EQ(fieldDest().right, widestTextLine(field()) + 60);
  const short oneLine = fieldDest().bottom;
  type("\r");
  EXPECT_EQ(fieldDest().bottom, oneLine + TEGetLineHeight(field()));
  type("C");
  EXPECT_EQ(fieldDest().right, widestTextLine(field()) + 60) << "the widest line is AB";
  EXPECT_EQ(keyInTextEdit(3), 1);  /* Enter */
  EXPECT_EQ(state()->editMode, 0);
  EXPECT_EQ(field(), nullptr);
  ASSERT_EQ(annotCount(), 1);
  AnnotRec *a = firstAnnot();
  EXPECT_EQ(textOf(a), "AB\rC");
  EXPECT_EQ(a->style.size, 12);
  EXPECT_EQ(a->style.font, times);
  EXPECT_EQ(a->textRect.left, 40);
  EXPECT_EQ(a->textRect.top, 30);
  EXPECT_TRUE(isAnnotSelected(a, 1));
  EXPECT_EQ(undoCount(), 1);
  EXPECT_EQ(undoCmd(gCurPatDoc), 1);
  EXPECT_EQ(annotCount(), 0);
}

// Returns alone still make an annotation; an empty field makes none and records nothing.
TEST_F(AnnotTextTest, OnlyReturnsMakeAnAnnotationAndNothingMakesNone) {
  toolClick(makeDPt(40, 30));
  const short start = fieldDest().bottom;
  type("\r\r");
  EXPECT_EQ(fieldDest().bottom, start + 2 * TEGetLineHeight(field()));
  EXPECT_EQ(fieldDest().right, fieldDest().left + 30) << "no character: the left edge plus 30";
  clickOutside();
  ASSERT_EQ(annotCount(), 1);
  EXPECT_EQ(textOf(firstAnnot()), "\r\r");
  toolClick(makeDPt(300, 200));
  clickOutside();
  EXPECT_EQ(annotCount(), 1);
  EXPECT_EQ(undoCount(), 1);
  EXPECT_EQ(state()->editMode, 0);
}

// Editing a turned, stretched annotation: the field keeps its right edge at 32000, the
// replacement keeps turn and scales, the old one goes inside the command, and Undo gives it
// back with its id and text.
TEST_F(AnnotTextTest, AnEditedAnnotationKeepsItsTurnAndScalesAndUndoGivesTheOldOneBack) {
  AnnotRec *a = addText("Front", 60, 40);
  a->hScale = 2.0;
  a->vScale = 1.5;
  setAnnotBounds(a, 0);
  ASSERT_EQ(rotateAnnot(a, 0.8, 0.6, 0), 1);
  const int32_t id = a->id;
  const Rect box = a->rotRect;
  toolClick(makeDPt((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0));
  ASSERT_EQ(state()->editMode, kModeEditText);
  EXPECT_EQ(gAnnotUnderEdit, a);
  EXPECT_EQ(fieldDest().right, kTextFieldFarRight);
  EXPECT_EQ(fieldText(), "Front");
  TESetSelect(5, 5, field());
  type(" panel");
  EXPECT_EQ(fieldDest().right, kTextFieldFarRight) << "it never wraps";
  clickOutside();
  EXPECT_EQ(state()->editMode, 0);
  ASSERT_EQ(annotCount(), 1);
  AnnotRec *b = firstAnnot();
  EXPECT_EQ(textOf(b), "Front panel");
  EXPECT_DOUBLE_EQ(b->hScale, 2.0);
  EXPECT_DOUBLE_EQ(b->vScale, 1.5);
  EXPECT_DOUBLE_EQ(b->rotCos, 0.8);
  EXPECT_DOUBLE_EQ(b->rotSin, 0.6);
  EXPECT_TRUE(b->flags & kAnnotRotated);
  EXPECT_EQ(undoCount(), 1);
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  ASSERT_EQ(annotCount(), 1);
  EXPECT_EQ(textOf(firstAnnot()), "Front");
  EXPECT_EQ(firstAnnot()->id, id);
}

// An annotation whose text is emptied is deleted as a command: one Undo restores it with
// its id, and nothing else that was selected goes with it.
TEST_F(AnnotTextTest, AnEmptiedAnnotationIsDeletedAndOneUndoRestoresIt) {
  AnnotRec *other = addText("Back", 200, 150);
  AnnotRec *a = addText("Sleeve", 60, 40);
  selectAnnot(other, 1);
  const int32_t id = a->id;
  toolClick(makeDPt(a->textRect.left + 3, a->textRect.top + 3));
  ASSERT_EQ(state()->editMode, kModeEditText);
  TESetSelect(0, 32767, field());
  type("\b");
  EXPECT_EQ(fieldText(), "");
  clickOutside();
  ASSERT_EQ(annotCount(), 1);
  EXPECT_EQ(firstAnnot(), other) << "only the emptied annotation goes";
  EXPECT_EQ(undoCount(), 1);
  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  ASSERT_EQ(annotCount(), 2);
  AnnotRec *back = nullptr;
  for (AnnotRec *x = firstAnnot(); x; x = x->next)
    if (x->id == id) back = x;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(textOf(back), "Sleeve");
}

// A hidden annotation's place opens a new field; an attached one beeps 70 and opens none.
TEST_F(AnnotTextTest, HiddenAnnotationsAreNotFoundAndAttachedOnesAreRefused) {
  AnnotRec *hidden = addText("Hidden", 60, 40);
  hidden->flags |= kAnnotHideCmd;
  toolClick(makeDPt(63, 43));
  EXPECT_EQ(state()->editMode, kModeNewText);
  EXPECT_EQ(gAnnotUnderEdit, nullptr);
  EXPECT_EQ(fieldText(), "");
  exitEditMode();
  AnnotRec *attached = addText("Label", 200, 150);
  attached->flags |= kAnnotAttached;
  clearBeepLog();
  toolClick(makeDPt(203, 153));
  EXPECT_EQ(gLastBeepMessage, kBeepAnnotAttached);
  EXPECT_EQ(state()->editMode, 0);
  EXPECT_EQ(field(), nullptr);
  EXPECT_EQ(annotCount(), 2);
}

// Every way out of the typing keeps the text: Enter, a click outside, the mode ended from
// outside (zoom, scroll, closing), and Undo, after which Redo brings the text back.
TEST_F(AnnotTextTest, EveryWayOutKeepsTheTypedText) {
  enum Route { kEnter, kOutside, kExit, kUndo };
  for (Route route : {kEnter, kOutside, kExit, kUndo}) {
    toolClick(makeDPt(40, 30 + 50 * route));  /* an empty place each time */
    ASSERT_EQ(state()->editMode, kModeNewText);
    type("AB");
    const long before = annotCount();
    switch (route) {
      case kEnter: keyInTextEdit(3); break;
      case kOutside: clickOutside(); break;
      case kExit: EXPECT_EQ(exitEditMode(), 1); break;
      case kUndo:
        EXPECT_EQ(undoCmd(gCurPatDoc), 1);
        EXPECT_EQ(annotCount(), before) << "the typed text was the command undone";
        EXPECT_EQ(redoCmd(gCurPatDoc), 1);
        break;
    }
    EXPECT_EQ(state()->editMode, 0) << route;
    EXPECT_EQ(field(), nullptr) << route;
    ASSERT_EQ(annotCount(), before + 1) << route;
    EXPECT_EQ(textOf(firstAnnot()), "AB") << route;
    EXPECT_EQ(exitEditMode(), 1) << "nothing more to finish";
    EXPECT_EQ(annotCount(), before + 1) << route;
  }
}

// The same for a field opened on an annotation: each way out replaces it once.
TEST_F(AnnotTextTest, EveryWayOutOfAnEditReplacesTheAnnotationOnce) {
  addText("Cuff", 60, 40);
  enum Route { kEnter, kOutside, kExit };
  std::string want = "Cuff";
  for (Route route : {kEnter, kOutside, kExit}) {
    const long records = undoCount();
    AnnotRec *a = firstAnnot();
    toolClick(makeDPt(a->textRect.left + 2, a->textRect.top + 2));
    ASSERT_EQ(state()->editMode, kModeEditText) << route;
    TESetSelect(32767, 32767, field());
    type("!");
    want += "!";
    switch (route) {
      case kEnter: keyInTextEdit(3); break;
      case kOutside: clickOutside(); break;
      case kExit: EXPECT_EQ(exitEditMode(), 1); break;
    }
    EXPECT_EQ(state()->editMode, 0) << route;
    EXPECT_EQ(field(), nullptr) << route;
    EXPECT_EQ(gAnnotUnderEdit, nullptr) << route;
    ASSERT_EQ(annotCount(), 1) << route;
    EXPECT_EQ(textOf(firstAnnot()), want) << route;
    EXPECT_EQ(undoCount(), records + 1) << route;
  }
}

// A style of new annotations never set (size 0, as a fresh start has it) stands for the
// preferences' text font and size: typed at zoom 2 at twice that, stored at it.
TEST_F(AnnotTextTest, AStyleNeverSetTakesThePreferencesTextSize) {
  gCurTextStyle = AnnotTextStyle{};
  const int32_t keptSize = gDefTextSize, keptFont = gDefTextFont;
  gDefTextSize = 14;
  gDefTextFont = courier;
  setZoom(2.0, 0, Point{0, 0});
  toolClick(makeDPt(40, 30));
  TextStyle ts;
  TEGetStyle(&ts, field());
  EXPECT_EQ(ts.tsSize, 28);
  type("A");
  keyInTextEdit(3);
  ASSERT_EQ(annotCount(), 1);
  EXPECT_EQ(firstAnnot()->style.size, 14);
  EXPECT_EQ(firstAnnot()->style.font, courier);
  gDefTextSize = keptSize;
  gDefTextFont = keptFont;
}

TEST_F(AnnotTextTest, TheFirstAnnotationsTextGoesToTheClipboard) {
  addText("Collar\rCuff", 60, 40);
  copyAnnotTextToScrap(gCurPatDoc);
  Handle h = NewHandle(0);
  long offset = 0;
  ASSERT_EQ(GetScrap(h, FOUR_CC('T', 'E', 'X', 'T'), &offset), 11);
  EXPECT_EQ(std::string(*h, 11), "Collar\rCuff");
  DisposeHandle(h);
}

}  // namespace
