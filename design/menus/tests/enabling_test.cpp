// The enabled-item maps of every menu in the program states that decide them, against golden
// tables (tests/golden, one line per item: menu, item, on/off, check mark, text).
#include "menustate.h"

#include "design/menus/enabling.h"

#include "patmodel/grainline.h"
#include "patmodel/patlinks.h"

namespace {

using menutest::enabledMap;
using menutest::expectGolden;

class Enabling : public menutest::MenuTest {
 protected:
  /* Garment open, a pattern window in front with two patterns, nothing selected. */
  void patternWindow(int articles = 0) {
    // With articles above 0 the garment is opened with that count and a_ also goes to addArticles,
    // which is why that call waits until the pattern exists.
    openGarment(articles);
    openPatternWindow();
    a_ = square(0);
    b_ = square(200);
    if (articles) addArticles(a_);
  }
  PatRec **a_ = nullptr;
  PatRec **b_ = nullptr;
};

TEST_F(Enabling, NoGarment) {
  adjustMenus();
  expectGolden("no_garment", enabledMap());
  // The Part's own list, checked here as well as in the golden map.
  EXPECT_TRUE(IsMenuItemEnabled(menuOfId(1002), 13));
  EXPECT_TRUE(IsMenuItemEnabled(menuOfId(1002), 20));
  // Item 18 is left out because it opens menu 24, which the next loop checks: six of its 18 items
  // stay on without a garment.
  for (short i : {1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 14, 15, 17})
    EXPECT_FALSE(IsMenuItemEnabled(menuOfId(1002), i)) << i;
  for (short i = 1; i <= 18; i++)
    EXPECT_EQ(IsMenuItemEnabled(menuOfId(24), i), i == 1 || i == 2 || i == 3 || i == 6 || i == 11 || i == 14) << i;
}

TEST_F(Enabling, GarmentWithoutPatternWindow) {
  openGarment(0);
  // The garment window is brought to the front and no pattern window is opened, so the enabling
  // has a garment but no pattern document to work on.
  SelectWindow(gGarmentWindow);
  adjustMenus();
  expectGolden("garment_no_pattern_window", enabledMap());
}

TEST_F(Enabling, PatternWindowWithNothingSelected) {
  patternWindow();
  adjustMenus();
  expectGolden("pattern_window_nothing_selected", enabledMap());
}

TEST_F(Enabling, OneCurveVertexSelected) {
  patternWindow();
  VertexRec *v = (*a_)->outline->next;
  // The kind is written straight into the vertex before it is selected, since the text of item 4
  // in menu 1004 depends on it.
  v->kind = kVertexCurve;
  ASSERT_EQ(selectVertex(v, 1), 1);
  // The selection summary is invalidated after the selection changes and before selCount and
  // adjustMenus read it. The other tests keep the same order.
  invalSelSummary();
  ASSERT_EQ(selCount(4), 1);
  adjustMenus();
  expectGolden("one_curve_vertex", enabledMap());
  EXPECT_EQ(menutest::itemText(menuOfId(1004), 4), "Make Corner Point");
  EXPECT_TRUE(IsMenuItemEnabled(menuOfId(1004), 5));
}

TEST_F(Enabling, LockedPatternCannotBeSelected) {
  patternWindow();
  (*a_)->attrs |= kAttrLocked;
  // The refused selection returns 0 and adds nothing, so the count of 1 below is b_ alone.
  EXPECT_EQ(selectPat(a_, 1), 0);
  ASSERT_EQ(selectPat(b_, 1), 1);
  invalSelSummary();
  EXPECT_EQ(selCount(11), 1);
  adjustMenus();
  expectGolden("locked_pattern", enabledMap());
}

TEST_F(Enabling, EditMode55DisablesTheFileMenuButExit) {
  patternWindow();
  state()->editMode = 55;
  adjustMenus();
  expectGolden("edit_mode_55", enabledMap());
  for (short i = 1; i <= 19; i++) EXPECT_FALSE(IsMenuItemEnabled(menuOfId(1002), i)) << i;
  EXPECT_TRUE(IsMenuItemEnabled(menuOfId(1002), 20));
  // The import submenu has to be off item by item, not just through its parent item 18.
  for (short i = 1; i <= 18; i++) EXPECT_FALSE(IsMenuItemEnabled(menuOfId(24), i)) << i;
}

TEST_F(Enabling, ToolWaitingLeavesOnlyTheBeepExplanation) {
  patternWindow();
  ASSERT_EQ(selectPat(a_, 1), 1);
  EventRecord e;
  // The last argument sets gToolWaiting to 1, and the call with 0 further down clears it again.
  waitEvent(everyEvent, &e, 0, nullptr, 1);  // a tool waits for its next click
  ASSERT_EQ(gToolWaiting, 1);
  adjustMenus();
  expectGolden("tool_waiting", enabledMap());
  // Walks separators as well, so exactly one item of the whole menu set may be on: item 2 of menu
  // 1001.
  for (MenuHandle m : gMenus)
    for (short i = 1; i <= CountMItems(m); i++)
      EXPECT_EQ(IsMenuItemEnabled(m, i), GetMenuID(m) == 1001 && i == 2) << GetMenuID(m) << " " << i;
  waitEvent(everyEvent, &e, 0, nullptr, 0);  // the tool is done
  EXPECT_EQ(gToolWaiting, 0);
  // The pattern is still selected, so Duplicate must come back once the menus are adjusted again.
  adjustMenus();
  EXPECT_TRUE(IsMenuItemEnabled(menuOfId(1003), 10));
}

TEST_F(Enabling, HelpModeEnablesEverything) {
  gHelpMode = 1;
  adjustMenus();
  expectGolden("help_mode", enabledMap());
  // Item 0 stands for the menu itself. It is tested first, so itemText is asked for real items
  // alone, and separators are skipped.
  for (MenuHandle m : gMenus)
    for (short i = 0; i <= CountMItems(m); i++)
      if (i == 0 || menutest::itemText(m, i) != "-") {
        EXPECT_TRUE(IsMenuItemEnabled(m, i));
      }
}

TEST_F(Enabling, SavedStateOnViewLeavesTheStatesAndViewRules) {
  patternWindow();
  (*gCurPatDoc)->savedStateCount = 1;
  (*gCurPatDoc)->shownState = 0;
  adjustMenus();
  expectGolden("saved_state_viewed", enabledMap());
  EXPECT_TRUE(IsMenuItemEnabled(menuOfId(1010), 6));
  EXPECT_FALSE(IsMenuItemEnabled(menuOfId(1005), 7));
  EXPECT_FALSE(IsMenuItemEnabled(menuOfId(1005), 30));
  // Exit is off too while a saved state is viewed, unlike in edit mode 55. The state shown has
  // index 0, the first one.
  EXPECT_FALSE(IsMenuItemEnabled(menuOfId(1002), 20));
}

TEST_F(Enabling, GarmentWithArticlesAndOnePatternSelected) {
  patternWindow(2);
  ASSERT_EQ(selectPat(a_, 1), 1);
  invalSelSummary();
  adjustMenus();
  expectGolden("garment_with_articles", enabledMap());
  EXPECT_TRUE(IsMenuItemEnabled(menuOfId(1008), 26));
  EXPECT_TRUE(IsMenuItemEnabled(menuOfId(1011), 8));   // more than one article
}

TEST_F(Enabling, DisabledBarIsLeftAlone) {
  patternWindow();
  // Item 20 is on even without a garment, so finding it still off shows that adjustMenus changed
  // nothing while gMenusDisabled is set.
  disableAllMenuItems();
  gMenusDisabled = 1;
  adjustMenus();
  EXPECT_FALSE(IsMenuItemEnabled(menuOfId(1002), 20));
}

TEST_F(Enabling, SplitItemFollowsTheSelectedEdgesPattern) {
  patternWindow();
  VertexRec *v = (*a_)->outline;
  // Selecting one edge also selects its two end vertices, hence the counts 1 and 2 below.
  ASSERT_EQ(selectEdge(v->outEdge, 1), 1);
  invalSelSummary();
  ASSERT_EQ(selCount(5), 1);
  ASSERT_EQ(selCount(4), 2);
  // Set to 1 first, so that the 0 at the end must have been written by adjustMenus.
  gSplitItemMode = 1;
  adjustMenus();
  EXPECT_TRUE(IsMenuItemEnabled(menuOfId(1007), 13));
  EXPECT_EQ(menutest::itemText(menuOfId(1007), 13), "Extend by Mirrored Strip...");  // entry 46: no split
  EXPECT_EQ(gSplitItemMode, 0);
}

// Arrange > Edit Grain Line comes on for one selected pattern whose grain line is fixed by
// hand, and not for a pattern without that fix nor for a linked copy with it.
TEST_F(Enabling, EditGrainLineNeedsAFixedLineOnAPatternOfItsOwn) {
  patternWindow();
  // Makes b_ the linked copy and a_ its source; the cases pick between the two.
  ASSERT_EQ(linkChildPat(b_, a_, 0, 0), 1);
  struct Case {
    const char *zWhat;
    bool copy, fixed, enabled;
  } const aCase[] = {{"fixed", false, true, true},
                     {"not fixed", false, false, false},
                     {"linked copy, fixed", true, true, false}};
  for (const Case &c : aCase) {
    SCOPED_TRACE(c.zWhat);
    PatRec **p = c.copy ? b_ : a_;
    // The cases share one document, so the earlier selection must go or the count of 1 would fail.
    // The option is written both ways for the same reason.
    deselectAll(gCurPatDoc, 1);
    if (c.fixed) (*p)->options |= kOptGrainFixed;
    else (*p)->options &= ~(uint32_t)kOptGrainFixed;
    ASSERT_EQ(selectPat(p, 1), 1);
    invalSelSummary();
    ASSERT_EQ(selCount(11), 1);
    adjustMenus();
    EXPECT_EQ(IsMenuItemEnabled(menuOfId(1007), 9), c.enabled);
  }
}

TEST_F(Enabling, DeskAccessoryInFrontOffersTheGenericEditItems) {
  Rect r = {100, 100, 200, 300};
  // The title is split because D and A are hex digits and would join the escape. The window is
  // placed in front of the others by the -1.
  WindowPtr da = NewCWindow(nullptr, &r, (ConstStringPtr) "\x02" "DA", 1, 8, (WindowPtr)-1, 1, 0);
  ASSERT_NE(da, nullptr);
  // A negative window kind is the Toolbox's sign of a desk accessory.
  SetWindowKind(da, -5);
  adjustMenus();
  // What stays on is Undo, Cut, Copy, Paste, Clear and the Preferences submenu.
  for (short i = 1; i <= 19; i++)
    EXPECT_EQ(IsMenuItemEnabled(menuOfId(1003), i), i == 1 || i == 4 || i == 5 || i == 6 || i == 7 || i == 19) << i;
  EXPECT_EQ(menutest::itemText(menuOfId(1003), 1), "Undo");
  DisposeWindow(da);
}

} // namespace
