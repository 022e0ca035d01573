// Picking, widening, rubber-band selection and hiding.
#include "seltest.h"

#include "design/commands/cmdregister.h"
#include "design/tools/hiding.h"
#include "design/tools/pick.h"
#include "design/tools/toolentries.h"
#include "output/draw/hilite.h"
#include "patmodel/imageobj.h"
#include "patmodel/innerpts.h"
#include "patmodel/patlinks.h"
#include "platform/toolbox/events.h"

namespace {

int pick(double x, double y, short mods = 0) {
  int both = -1;
  return pickObjectAt(makeDPt(x, y), mods, &both, 0, 0);
}

}  // namespace

TEST_F(SelTest, PickTable) {
  PatRec **p = box(0, 0, 100);
  PatRec **q = box(200, 0, 100);
  /* A click on a vertex of an unselected pattern selects that vertex alone. */
  EXPECT_EQ(pick(100, 0), 1);
  EXPECT_TRUE(isVertexSelected(vtx(p, 1), 1));
  EXPECT_EQ(selCount(4), 1);
  /* A shift-click on it deselects it and reports no drag. */
  EXPECT_EQ(pick(100, 0, kModShift), 0);
  EXPECT_EQ(selCount(4), 0);
  /* On an edge: both its ends. */
  EXPECT_EQ(pick(50, 1), 1);
  EXPECT_TRUE(isEdgeSelected(edge(p, 0), 1));
  EXPECT_EQ(selCount(4), 2);
  /* Inside, away from the outline: the whole pattern; another click elsewhere on it keeps it. */
  EXPECT_EQ(pick(250, 50), 1);
  EXPECT_TRUE(isPatSelected(q, 1));
  EXPECT_FALSE(isEdgeSelected(edge(p, 0), 1));
  EXPECT_EQ(pick(300, 100), 1);
  EXPECT_TRUE(isPatSelected(q, 1));
  EXPECT_EQ(selCount(4), 4);
  /* Shift-click on a vertex of another pattern adds it. */
  EXPECT_EQ(pick(0, 0, kModShift), 1);
  EXPECT_TRUE(isVertexSelected(vtx(p, 0), 1));
  EXPECT_TRUE(isPatSelected(q, 1));
  /* Empty space with the button up: shift keeps, a plain click clears. */
  EXPECT_EQ(pick(150, 300, kModShift), 0);
  EXPECT_FALSE(isNothingSelected());
  EXPECT_EQ(pick(150, 300), 0);
  EXPECT_TRUE(isNothingSelected());
}

TEST_F(SelTest, PickTriesAnnotationsFirstAndLinesLast) {
  PatRec **p = box(0, 0, 100);
  AnnotRec *a = annotAt(-10, -10, 10, 10);
  ConstrLineRec *l = lineAdd(1, 0, -150);  /* x = 150 */
  EXPECT_EQ(pick(0, 0), 1);
  EXPECT_TRUE(isAnnotSelected(a, 1));
  EXPECT_FALSE(isVertexSelected(vtx(p, 0), 1));
  EXPECT_EQ(pick(150, 50), 1);
  EXPECT_TRUE(isConstrSelected(l, 1));
  EXPECT_FALSE(isAnnotSelected(a, 1));
  /* A line under a pattern is not reached: the pattern takes the click. */
  ConstrLineRec *l2 = lineAdd(1, 0, -50);
  EXPECT_EQ(pick(50, 50), 1);
  EXPECT_FALSE(isConstrSelected(l2, 1));
  EXPECT_TRUE(isPatSelected(p, 1));
}

TEST_F(SelTest, PickPrefersLinkedCopiesAndSkipsLocked) {
  state()->dispB |= kDispBEditCopies;
  PatRec **parent = box(0, 0, 100);
  PatRec **copy = box(0, 0, 100);
  ASSERT_EQ(linkChildPat(copy, parent, 0, 0), 1);
  /* The copy is first in neither list order nor drawing: it is tried first as a copy. */
  movePatAfter(copy, parent);
  EXPECT_EQ(pick(100, 0), 1);
  EXPECT_TRUE(isVertexSelected(vtx(copy, 1), 1));
  EXPECT_FALSE(isVertexSelected(vtx(parent, 1), 1));
  unlinkCopy(copy, parent);
  (*copy)->attrs |= kAttrLocked;
  EXPECT_EQ(pick(100, 0), 1);
  EXPECT_TRUE(isVertexSelected(vtx(parent, 1), 1));
  EXPECT_FALSE(isVertexSelected(vtx(copy, 1), 1));
}

TEST_F(SelTest, PickModesByToolAndKeys) {
  struct Case {
    int tool, option, command, optionUsed, mode;
  } cases[] = {
      {0, 0, 0, 0, 0},  {0, 1, 0, 0, 1},  {0, 1, 0, 1, 0},  {0, 1, 1, 0, 0},
      {51, 0, 0, 0, 1}, {51, 1, 0, 0, 0}, {51, 1, 1, 0, 0}, {51, 1, 0, 1, 1},
      {52, 0, 0, 0, 2}, {52, 1, 0, 0, 0}, {52, 0, 1, 0, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.tool << " option " << c.option << " command "
                                    << c.command << " used " << c.optionUsed);
    EXPECT_EQ(pickModeFor(c.tool, c.option, c.command, c.optionUsed), c.mode);
  }
}

TEST_F(SelTest, WideningModesAndReferencePoints) {
  PatRec **p = box(0, 0, 100);
  PatRec **q = box(200, 0, 100);
  VertexRec *ref = addPatRefPoint(q);
  VertexRec *i1 = addPatPoint(250, 50, q);
  VertexRec *i2 = addPatPoint(260, 60, q);
  deselectVertex(i1, 1);
  deselectVertex(i2, 1);
  splitOf(p, 0, 2, makeDPt(50, 0), makeDPt(50, 100));
  /* Mode 2: a split-line vertex selects the whole split line, an inner point all of them. */
  selectVertex(patSplitRing(p), 1);
  selectVertex(i1, 1);
  widenPickedSelection(2);
  EXPECT_TRUE(isRingSelected((*p)->split, 1));
  EXPECT_FALSE(isVertexSelected(vtx(p, 0), 1));
  EXPECT_TRUE(isVertexSelected(i2, 1));
  EXPECT_FALSE(isVertexSelected(ref, 1));
  /* Mode 1: any selected node selects its pattern, and the reference point follows. */
  deselectAll(gCurPatDoc, 1);
  selectVertex(i1, 1);
  widenPickedSelection(1);
  EXPECT_TRUE(isPatSelected(q, 1));
  EXPECT_TRUE(isVertexSelected(ref, 1));
  EXPECT_FALSE(isPatSelected(p, 1));
  /* Mode 0: only groups. */
  (*p)->groupNext = q;
  (*q)->groupNext = p;
  widenPickedSelection(0);
  EXPECT_TRUE(isPatSelected(p, 1));
  (*p)->groupNext = (*q)->groupNext = nullptr;
}

TEST_F(SelTest, RubberBandRules) {
  PatRec **p = box(0, 0, 100);
  AnnotRec *a = annotAt(150, 150, 170, 160);
  /* The rectangle holds vertices 0 and 1 of the square and the annotation. */
  Rect r = {-5, -5, 10, 200};  /* top, left, bottom, right */
  selectVertex(vtx(p, 3), 1);
  selectInRect(&r, 0, 1);
  EXPECT_TRUE(isVertexSelected(vtx(p, 0), 1));
  EXPECT_TRUE(isVertexMarked(vtx(p, 0)));
  EXPECT_TRUE(isVertexSelected(vtx(p, 1), 1));
  EXPECT_FALSE(isVertexSelected(vtx(p, 3), 1));  /* outside, no toggle: deselected */
  EXPECT_FALSE(isAnnotSelected(a, 1));
  Rect r2 = {-5, -5, 180, 180};
  selectVertex(vtx(p, 3), 1);
  selectInRect(&r2, 1, 0);  /* toggle: inside flips, outside stays */
  EXPECT_FALSE(isVertexSelected(vtx(p, 0), 1));
  EXPECT_TRUE(isVertexSelected(vtx(p, 2), 1));
  EXPECT_FALSE(isVertexSelected(vtx(p, 3), 1));
  EXPECT_TRUE(isAnnotSelected(a, 1));
  Rect empty = {10, 10, 10, 50};
  selectInRect(&empty, 1, 0);
  EXPECT_TRUE(isNothingSelected());
}

TEST_F(SelTest, RubberBandFromAPickFollowsTheDrag) {
  PatRec **a = box(0, 0, 40);
  PatRec **b = box(100, 0, 40);
  /* The press below-left of both, the drag to above-right of both. */
  Point start = {60, -10};  /* window (v, h) of the press: empty space */
  headlessPostEvent(mouseDown, 0, start, 0);
  EventRecord ev;
  ASSERT_TRUE(GetNextEvent(mDownMask, &ev));
  Point mid = {20, 80}, end = {-10, 150};
  headlessPostEvent(osEvt, 0xFAu << 24, mid, 0);
  headlessPostEvent(osEvt, 0xFAu << 24, end, 0);
  /* The button is still down: the drag ends with the last position queued. */
  EXPECT_EQ(pickObjectAt(makeDPt(-10, 60), 0, nullptr, 0, 0), 0);
  EXPECT_EQ(selCount(4), 8);
  EXPECT_TRUE(isPatSelected(a, 1));
  EXPECT_TRUE(isPatSelected(b, 1));
}

TEST_F(SelTest, HideGreysDeselectsAndShowAllBringsBack) {
  PatRec **p = box(0, 0, 100);
  PatRec **q = box(200, 0, 100);
  ConstrLineRec *l = lineAdd(1, 0, -150);
  selectPat(p, 1);
  selectConstr(l, 1);
  invalSelSummary();
  EXPECT_EQ(hideSelection(), 1);
  EXPECT_TRUE((*p)->attrs & kAttrLocked);
  EXPECT_TRUE(l->flags & kObjHideCmd);
  EXPECT_TRUE(isNothingSelected());
  EXPECT_TRUE(state()->dispA & kDispASomeHidden);
  /* Hidden patterns go behind the others in the list. */
  EXPECT_EQ((*gCurPatDoc)->firstPat, q);
  EXPECT_EQ(pick(50, 50), 0);
  EXPECT_EQ(pick(150, 50), 0);
  EXPECT_TRUE(isNothingSelected());
  EXPECT_EQ(selectPat(p, 1), 0);
  EXPECT_EQ(showAllHidden(), 1);
  EXPECT_FALSE((*p)->attrs & kAttrLocked);
  EXPECT_TRUE(isPatSelected(p, 1));
  EXPECT_FALSE(l->flags & kObjHideCmd);
  EXPECT_FALSE(state()->dispA & kDispASomeHidden);
}

TEST_F(SelTest, ShowHiddenInRectMarksAndUnhides) {
  PatRec **p = box(0, 0, 100);
  PatRec **q = box(200, 0, 100);
  selectPat(p, 1);
  selectPat(q, 1);
  invalSelSummary();
  hideSelection();
  Rect r = {-10, -10, 50, 50};
  EXPECT_EQ(markHiddenInRect(&r), 1);
  EXPECT_EQ(unhideMarked(), 1);
  EXPECT_FALSE((*p)->attrs & kAttrLocked);
  EXPECT_TRUE(isPatSelected(p, 1));
  EXPECT_TRUE((*q)->attrs & kAttrLocked);
  /* The Edit menu's selection of hidden objects. */
  deselectAll(gCurPatDoc, 1);
  reselectHiddenObjs();
  EXPECT_TRUE(isPatSelected(q, 1));
  EXPECT_FALSE(isPatSelected(p, 1));
}

TEST_F(SelTest, UnhiliteTakesHighlightsOffWithTheSelection) {
  PatRec **p = box(20, 20, 100);
  PatRec **q = box(200, 20, 100);
  AnnotRec *a = annotAt(200, 200, 260, 230);
  ImageObjRec *img = newImageObj();
  img->bounds = DRect{50, 250, 150, 350};
  addImageObjToDoc(gCurPatDoc, img);
  selectAnnot(a, 1);
  selectVertex(vtx(p, 1), 1);
  selectPat(q, 1);
  invalSelSummary();
  hiliteSelection(gCurPatDoc);
  const long lit = inkCount();
  ASSERT_GT(lit, 0);
  unhilitePartSelection(gCurPatDoc);
  EXPECT_FALSE(isAnnotSelected(a, 1));
  EXPECT_FALSE(isImageSelected(img, 1));
  EXPECT_FALSE(isVertexSelected(vtx(p, 1), 1));
  EXPECT_TRUE(isPatSelected(q, 1));  /* wholly selected patterns keep theirs */
  EXPECT_LT(inkCount(), lit);
  hiliteSelection(gCurPatDoc);  /* the remaining handles off: a clean raster */
  EXPECT_EQ(inkCount(), 0);
}

TEST_F(SelTest, HidingAPatternHidesItsCopiesAndAttachments) {
  state()->dispB |= kDispBEditCopies;
  PatRec **parent = box(0, 0, 100);
  PatRec **copy = box(200, 0, 100);
  ASSERT_EQ(linkChildPat(copy, parent, 0, 0), 1);
  selectPat(parent, 1);
  selectPat(copy, 1);
  invalSelSummary();
  EXPECT_EQ(deselectAttachmentsOfSel(), 1);
  EXPECT_FALSE(isPatSelected(copy, 1));
  selectPat(copy, 1);
  invalSelSummary();
  EXPECT_EQ(hideSelection(), 1);
  EXPECT_TRUE((*parent)->attrs & kAttrLocked);
  EXPECT_TRUE((*copy)->attrs & kAttrLocked);
  EXPECT_TRUE(isNothingSelected());
}

TEST_F(SelTest, RubberBandTakesImagesInsideOrCrossing) {
  ImageObjRec *in = newImageObj();
  in->bounds = DRect{20, 20, 40, 40};
  addImageObjToDoc(gCurPatDoc, in);
  ImageObjRec *across = newImageObj();
  across->bounds = DRect{80, 20, 160, 40};
  addImageObjToDoc(gCurPatDoc, across);
  ImageObjRec *out = newImageObj();
  out->bounds = DRect{200, 200, 220, 220};
  addImageObjToDoc(gCurPatDoc, out);
  deselectAll(gCurPatDoc, 1);
  Rect r = {0, 0, 100, 100};
  selectInRect(&r, 0, 0);
  EXPECT_TRUE(isImageSelected(in, 1));
  EXPECT_TRUE(isImageSelected(across, 1));
  EXPECT_FALSE(isImageSelected(out, 1));
}

namespace {
int32_t gRanCode = 0, gRanForm = -1;
int32_t runNow(int32_t code, int32_t form, CmdArgsRec args) {
  gRanCode = code;
  gRanForm = form;
  const CmdRegEntry *e = findCmdEntry(code, form);
  return e ? e->xCallback(args) : 0;
}
}  // namespace

TEST_F(SelTest, ShowHiddenInRectRunsAsCommand27) {
  PatRec **p = box(0, 0, 100);
  selectPat(p, 1);
  invalSelSummary();
  hideSelection();
  int32_t (*was)(int32_t, int32_t, CmdArgsRec) = gToolEntries.doRegisteredCmd;
  gToolEntries.doRegisteredCmd = runNow;
  /* The press at (-10, -10), dragged to (50, 50): the button stays down to the last move. */
  headlessPostEvent(mouseDown, 0, Point{-10, -10}, 0);
  EventRecord ev;
  ASSERT_TRUE(GetNextEvent(mDownMask, &ev));
  headlessPostEvent(osEvt, 0xFAu << 24, Point{50, 50}, 0);
  state()->editMode = 78;
  EXPECT_EQ(doShowHiddenInRect(makeDPt(-10, -10)), 1);
  gToolEntries.doRegisteredCmd = was;
  EXPECT_EQ(gRanCode, 27);
  EXPECT_EQ(gRanForm, kFormClick);
  EXPECT_FALSE((*p)->attrs & kAttrLocked);
  EXPECT_TRUE(isPatSelected(p, 1));
  EXPECT_EQ(state()->editMode, 0);
  /* Nothing hidden any more: the command does nothing. */
  state()->dispA &= (uint8_t)~kDispASomeHidden;
  EXPECT_EQ(doShowHiddenInRect(makeDPt(0, 0)), 0);
}
