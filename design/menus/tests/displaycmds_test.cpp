// Tests of the Display menu's switches and the ordering commands: each switch flips exactly its
// bit, the rulers' offsets come back, the names' second label mode, marked edge lengths,
// bringing the selection to the front, deleting every shown construction line as one Undo
// step, and the titles with the full path.
#include "design/menus/displaycmds.h"

#include "design/commands/undocmd.h"
#include "design/tools/selection.h"
#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "output/draw/edgedraw.h"
#include "patmodel/constrbuild.h"
#include "patmodel/imageobj.h"
#include "patmodel/patwalk.h"
#include "platform/display/headless.h"
#include "design/menus/dispatch.h"
#include "design/menus/tests/menustate.h"
#include "services/prefs/displayflags.h"
#include "shell/windows/furniture.h"
#include "storage/files/fileinfo.h"

namespace {

// Menu ID in the high 16 bits and item number in the low 16, so pack(1003, 1) is 0x03EB0001. The
// item must not be negative: its sign would extend over the menu half in the OR.
long pack(short menu, short item) { return ((long)menu << 16) | item; }

class DisplayCmds : public menutest::MenuTest {
 protected:
  void SetUp() override {
    // The base fixture is set up before the window and the patterns and torn down after this
    // class's own cleanup, so both run while its state exists.
    MenuTest::SetUp();
    openPatternWindow();
    a_ = square(0);
    b_ = square(200);
    c_ = square(400);
  }
  // Clears the two globals the tests switch, also when a failed ASSERT leaves a test early, so
  // that the next test starts with bare titles and the first label mode.
  void TearDown() override {
    gShowPathInTitles = 0;
    gPatNameAltMode = 0;
    MenuTest::TearDown();
  }
  // Joins the three flag bytes into one number, dispA in bits 0-7, dispB in 8-15 and dispC in
  // 16-23. The XOR of two snapshots then shows every display bit that changed between them.
  uint32_t bits() { return (uint32_t)state()->dispA | (uint32_t)state()->dispB << 8 | (uint32_t)state()->dispC << 16; }
  // The patterns as the document's list links them, head first. Comparing two results compares
  // handles, so a reordering shows even between patterns of equal shape.
  std::vector<PatRec **> order() {
    std::vector<PatRec **> out;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) out.push_back(p);
    return out;
  }
  // Starts with the edge leaving the outline's first vertex, so index 0 is that edge and the
  // indexes in the tests follow the outline.
  std::vector<EdgeRec *> edgesOf(PatRec **p) {
    std::vector<EdgeRec *> out;
    for (EdgeRec *e = (*p)->outline->outEdge; e; e = nextEdge(e, p)) out.push_back(e);
    return out;
  }
  static bool marked(EdgeRec *e) { return (e->edgeFlags & kEdgeLengthShown) != 0; }
  // Counts hidden lines too, since it doesn't look at the flags; the deletion test relies on that
  // to find the line it hid.
  int constrLines() {
    int n = 0;
    for (ConstrLineRec *c = (*(*gCurPatDoc)->objLists)->constrLines; c; c = c->next) n++;
    return n;
  }
  PatRec **a_ = nullptr, **b_ = nullptr, **c_ = nullptr;
};

TEST_F(DisplayCmds, EachSwitchFlipsExactlyItsBit) {
  // One row per switch: the function, the bit it must flip and its item in the View menu. The
  // lambdas capture nothing and so convert to the plain function pointer, which lets
  // toggleEdgeLengths take its argument here.
  struct Case {
    const char *name;
    long (*run)(void);
    DispBitRec bit;
    short item;
  } cases[] = {
      {"rulers", toggleRulers, showRulers, 29},
      {"construction lines", toggleConstrLines, showConstrLines, 10},
      {"vertex marks", toggleVertexMarks, showVertexMarks, 12},
      {"names", togglePatNames, showPatNames, 13},
      {"page layout", togglePageLayout, showPageLayout, 11},
      {"point texts", togglePointTexts, showPointTexts, 16},
      {"point icons", togglePointIcons, showPointIcons, 15},
      {"vertex details", toggleVertexDetails, showVertexDetails, 17},
      {"linked copies", toggleLinkedCopies, showLinkedCopies, 18},
      {"dates", togglePatDates, showPatDates, 26},
      {"sizes", togglePatSizes, showPatSizes, 19},
      {"x/y", togglePatXY, showPatXY, 21},
      {"grain lines", toggleGrainLines, showGrainLines, 14},
      {"alternative snap", toggleAltSnap, altSnap, 24},
      {"edge lengths", [] { return toggleEdgeLengths(1); }, showEdgeLengths, 20},
      {"marked edge lengths", [] { return toggleEdgeLengths(2); }, showMarkedEdgeLengths, 22},
  };
  for (const Case &c : cases) {
    // Two rounds take the switch both ways, whatever state it starts in.
    for (int round = 0; round < 2; round++) {
      const uint32_t before = bits();
      EXPECT_EQ(c.run(), 0) << c.name;
      // Moves the mask to the place its byte has in bits(): mask 0x10 of byte 2 becomes 0x100000.
      // A second bit changed by the switch would make the XOR differ from it.
      const uint32_t mask = (uint32_t)c.bit.mask << (8 * c.bit.byte);
      EXPECT_EQ(before ^ bits(), mask) << c.name << " round " << round;
    }
    /* And through its menu item. */
    const uint32_t before = bits();
    doViewMenu(c.item);
    EXPECT_EQ(before ^ bits(), (uint32_t)c.bit.mask << (8 * c.bit.byte)) << c.name << " from the menu";
    // The second choice flips the bit back, so the next row starts from the same settings.
    doViewMenu(c.item);
  }
  /* The three bits no switch of the menu flips. */
  const DispBitRec others[] = {docModified, someHidden, datesSinceOnly};
  // This compares the table with the three bits and runs no command. A row added for one of them
  // fails here.
  for (const DispBitRec &bit : others)
    for (const Case &c : cases) EXPECT_FALSE(c.bit.byte == bit.byte && c.bit.mask == bit.mask) << c.name;
}

TEST_F(DisplayCmds, RulersOnAndOffTwiceRestoreTheOffsets) {
  // The flag and the offsets must agree before the first toggle, which then switches the rulers
  // on: the top goes from 28 to 52 and the left edge moves by 24 as well. The second pass would
  // show a drift, such as 76 instead of 52.
  state()->dispA &= (uint8_t)~kDispARulers;
  gRulerTop = kReadoutBarHeight;
  gRulerLeft = gPaletteWidth;
  for (int i = 0; i < 2; i++) {
    toggleRulers();
    EXPECT_EQ(gRulerTop, 52);
    EXPECT_EQ(gRulerLeft, gPaletteWidth + 24);
    toggleRulers();
    EXPECT_EQ(gRulerTop, 28);
    EXPECT_EQ(gRulerLeft, gPaletteWidth);
  }
}

TEST_F(DisplayCmds, NamesWithTheOptionKeyTakeTheSecondLabelMode) {
  // Starting from off, the four toggles below go on, off, on, off. The mode is taken when the
  // names are switched on.
  state()->dispA &= (uint8_t)~kDispAPatNames;
  togglePatNames();
  EXPECT_EQ(gPatNameAltMode, 0);
  togglePatNames();
  /* The option key held (key code 58). */
  headlessPostEvent(keyDown, 58u << 8, Point{0, 0}, optionKey);
  togglePatNames();
  EXPECT_EQ(gPatNameAltMode, 1);
  // Releases the key and empties the event queue, so that neither event is left for later code to
  // read.
  headlessPostEvent(keyUp, 58u << 8, Point{0, 0}, 0);
  FlushEvents(everyEvent, 0);
  /* Switched off, whatever the keys, the mode goes. */
  togglePatNames();
  EXPECT_EQ(gPatNameAltMode, 0);
  EXPECT_FALSE(state()->dispA & kDispAPatNames);
}

TEST_F(DisplayCmds, MarkedEdgeLengthsMarkTheSelectionOrEveryEdge) {
  state()->dispC &= (uint8_t)~kDispCEdgeLengths;
  /* Nothing selected: on marks every edge of every pattern. */
  deselectAll(gCurPatDoc, 1);
  toggleEdgeLengths(2);
  EXPECT_TRUE(state()->dispC & kDispCEdgeLengths);
  for (PatRec **p : order())
    for (EdgeRec *e : edgesOf(p)) EXPECT_TRUE(marked(e));
  // Marking must also leave the pattern flagged as having stale graded data.
  EXPECT_TRUE((*a_)->status & kStatusGradedStale);
  /* With an edge selected it only toggles that edge and leaves the option on. */
  EdgeRec *e = edgesOf(b_)[1];
  // An edge counts as selected here through both its end vertices.
  selectVertex(e->start, 1);
  selectVertex(e->end, 1);
  toggleEdgeLengths(2);
  EXPECT_TRUE(state()->dispC & kDispCEdgeLengths);
  EXPECT_FALSE(marked(e));
  // Edge 3 of the same pattern and an edge of another one keep their marks, so the toggle reached
  // the selected edge alone. In a four-edge outline edge 3 shares no vertex with edge 1.
  EXPECT_TRUE(marked(edgesOf(b_)[3]));
  EXPECT_TRUE(marked(edgesOf(a_)[1]));
  /* With nothing selected it switches off and clears every mark. */
  deselectAll(gCurPatDoc, 1);
  toggleEdgeLengths(2);
  EXPECT_FALSE(state()->dispC & kDispCEdgeLengths);
  for (PatRec **p : order())
    for (EdgeRec *x : edgesOf(p)) EXPECT_FALSE(marked(x));
  /* Switched on with one edge selected: only that edge. */
  selectVertex(e->start, 1);
  selectVertex(e->end, 1);
  toggleEdgeLengths(2);
  EXPECT_TRUE(marked(e));
  // The marks were cleared just before, so one found here would have been set by this last call.
  EXPECT_FALSE(marked(edgesOf(a_)[0]));
}

TEST_F(DisplayCmds, BringToFrontMovesTheFirstSelectedObject) {
  const std::vector<PatRec **> start = order();
  ASSERT_EQ(start.size(), 3u);
  /* Only a construction line selected: nothing moves. */
  ASSERT_EQ(addConstrLine(gCurPatDoc, 1, 0, -50), 1);
  deselectAll(gCurPatDoc, 1);
  selectConstr((*(*gCurPatDoc)->objLists)->constrLines, 1);
  // The argument picks the direction, 1 for the end of the list and 0 for its head. The result is
  // 1 when a pattern moved and 0 when the order stays.
  EXPECT_EQ(bringSelToFront(1), 0);
  EXPECT_EQ(bringSelToFront(0), 0);
  EXPECT_EQ(order(), start);
  /* A pattern goes to the end of the list (front) and back to its head. */
  deselectAll(gCurPatDoc, 1);
  selectPat(start[0], 1);
  EXPECT_EQ(bringSelToFront(1), 1);
  EXPECT_EQ(order().back(), start[0]);
  EXPECT_EQ(bringSelToFront(1), 0) << "already in front";
  EXPECT_EQ(bringSelToFront(0), 1);
  EXPECT_EQ(order().front(), start[0]);
}

TEST_F(DisplayCmds, MovePatsToHeadKeepsBothOrders) {
  const std::vector<PatRec **> start = order();
  deselectAll(gCurPatDoc, 1);
  // Selected in the reverse of their list order, so the expected result, 1, 2, 0, shows that the
  // list order counts and not the order of selection.
  selectPat(start[2], 1);
  selectPat(start[1], 1);
  movePatsToHead();
  EXPECT_EQ(order(), (std::vector<PatRec **>{start[1], start[2], start[0]}));
}

TEST_F(DisplayCmds, DeletingAllConstructionLinesKeepsHiddenOnesAndUndoesAtOnce) {
  EXPECT_EQ(deleteAllConstrLines(), 0) << "no line";
  for (int i = 0; i < 3; i++) ASSERT_EQ(addConstrLine(gCurPatDoc, 1, 0, -10.0 * (i + 1)), 1);
  ConstrLineRec *hidden = (*(*gCurPatDoc)->objLists)->constrLines;
  hidden->flags |= kObjHideCmd;
  deselectAll(gCurPatDoc, 1);
  // A pattern is selected beforehand to show that the command deletes lines and not whatever
  // happens to be selected.
  selectPat(a_, 1);
  EXPECT_EQ(deleteAllConstrLines(), 1);
  ASSERT_EQ(constrLines(), 1);
  EXPECT_TRUE((*(*gCurPatDoc)->objLists)->constrLines->flags & kObjHideCmd);
  EXPECT_EQ(order().size(), 3u) << "the selected pattern stays";
  // One Undo has to bring back both deleted lines: the hidden one that stayed and these two make
  // three.
  EXPECT_EQ(doMenuChoice(pack(1003, 1), 0), 1);  /* Undo */
  EXPECT_EQ(constrLines(), 3);
}

TEST_F(DisplayCmds, PathInTitlesRetitlesTheWindowAndItsMenuItem) {
  MenuHandle windows = GetMenuHandle(kWindowsMenuId);
  if (!windows) {
    // The first byte is the length of the Pascal string. The escape ends before the W, which is no
    // hex digit.
    windows = NewMenu(kWindowsMenuId, (ConstStringPtr) "\x07Windows");
    InsertMenu(windows, hierMenu);
  }
  (*gCurPatDoc)->fileInfo.name[0] = 7;
  memcpy((*gCurPatDoc)->fileInfo.name + 1, "top.PAT", 7);
  /* Beside the garment: the title is the bare name unless the path is asked for. */
  (*gCurPatDoc)->fileInfo.locFlags = kGarmentRelative;
  // Thirteen bytes: the length 12 and the 12 characters of the path. The literal is split because
  // the D would otherwise be read as part of the hex escape.
  memcpy((*gCurPatDoc)->fileInfo.folderPath, "\x0c" "Disk:styles:", 13);
  // The item has to exist before the switch, which is to rename it along with the window.
  addPWindowMenuItem(gCurPatWindow);
  const short item = findWindowMenuItem(gCurPatWindow);
  ASSERT_GT(item, 0);
  Str255 title, expected, bare;
  docWindowTitle((*gCurPatDoc)->fileInfo, bare);
  EXPECT_EQ(std::string((char *)bare + 1, bare[0]), "top.PAT");
  togglePathInTitles();
  EXPECT_EQ(gShowPathInTitles, 1);
  GetWTitle(gCurPatWindow, title);
  // The expected text comes from docWindowTitle under the new setting. The later check against the
  // bare name keeps the test from passing when the setting changes nothing.
  docWindowTitle((*gCurPatDoc)->fileInfo, expected);
  EXPECT_EQ(std::string((char *)title + 1, title[0]), std::string((char *)expected + 1, expected[0]));
  EXPECT_EQ(menutest::itemText(windows, item), std::string((char *)expected + 1, expected[0]));
  EXPECT_NE(std::string((char *)title + 1, title[0]), "top.PAT");
  togglePathInTitles();
  EXPECT_EQ(gShowPathInTitles, 0);
  docWindowTitle((*gCurPatDoc)->fileInfo, expected);
  GetWTitle(gCurPatWindow, title);
  EXPECT_EQ(std::string((char *)title + 1, title[0]), "top.PAT");
  EXPECT_EQ(menutest::itemText(windows, item), "top.PAT");
  removeWindowMenuItem(gCurPatWindow);
}

}  // namespace
