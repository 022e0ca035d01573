// Pattern windows: places, grow limits, the Windows menu by identity, the saved-state menus
// and the current window and document.
#include "shell/windows/docwindows.h"

#include "platform/base/tests/alloc_sweep.h"
#include "shell/windows/furniture.h"
#include "windowstest.h"

namespace {

// Exercises pattern windows end to end: windows are opened, grown, selected and closed through the
// program's own calls, and the results are read back from the toolbox and from shared globals such
// as gCurPatWindow, gPlaceCounts and gPWinRects. Because those globals are shared, the tests that
// change garment settings or saved-state fields by hand put them back before they finish. Menu
// checks go by item position, and the last test repeats window creation under failing allocations
// and compares the state with a baseline.
Rect contentOf(WindowPtr w) {
  Rect r;
  GetWindowContentRect(w, &r);
  return r;
}

int32_t slotOf(WindowPtr w) { return (*getWindowInfo(w))->placeSlot; }

// Three windows bring the use counts to 1, 1, 1. Closing the second makes them 1, 0, 1, so the
// next window takes place 1; then the counts are equal again and the first place wins, ending at
// 2, 1, 1.
TEST_F(WindowsTest, NewWindowsTakeTheLeastUsedPlace) {
  Rect area;
  GetDocumentArea(&area);
  WindowPtr a = openWindow(), b = openWindow(), c = openWindow();
  EXPECT_EQ(slotOf(a), 0);
  EXPECT_EQ(slotOf(b), 1);
  EXPECT_EQ(slotOf(c), 2);
  for (int k = 0; k < 3; k++) {
    Rect r = contentOf(k == 0 ? a : k == 1 ? b : c);
    EXPECT_EQ(r.left, gWindowPlaces[k].left) << k;
    // Places are stored relative to the top of the document area, while the window's content
    // rectangle is in screen coordinates, hence the added area.top.
    EXPECT_EQ(r.top, gWindowPlaces[k].top + area.top) << k;
  }
  EXPECT_EQ(gWindowPlaces[1].left, gWindowPlaces[0].left - 10);
  EXPECT_EQ(gWindowPlaces[2].top, gWindowPlaces[0].top + 32);

  disposePWindow(b);
  WindowPtr d = openWindow();
  EXPECT_EQ(slotOf(d), 1);   /* the freed place */
  WindowPtr e = openWindow();
  EXPECT_EQ(slotOf(e), 0);   /* all equal: the first place */
  EXPECT_EQ(gPlaceCounts[0], 2);
  EXPECT_EQ(gPlaceCounts[1], 1);
  EXPECT_EQ(gPlaceCounts[2], 1);
}

TEST_F(WindowsTest, PlacesLeaveRoomForTheGarmentWindow) {
  Rect area;
  GetDocumentArea(&area);
  // Moves the area's top to 0 and leaves its right edge, which the expected values are measured
  // from, unchanged.
  OffsetRect(&area, 0, (short)-area.top);
  struct Case {
    short width, left;
    int reserved, garmentLeft;
  } aCase[] = {
      {180, 0, 180 + 32, area.right - 187},            /* never moved: against the right edge */
      {180, 180, 180 + 32, area.right - 187},
      {200, (short)(area.right - 400), 413, area.right - 400},  /* moved left: kept where it is */
      {200, (short)(area.right - 100), 232, area.right - 207},  /* moved too far right */
  };
  // The garment window keeps its left edge if it fits and otherwise ends 7 pixels from the right:
  // width 200 gives right - 207. The pattern windows then stop short of it: a garment kept at
  // right - 400 reserves 413, and one pushed back to the edge reserves its width plus 32.
  for (const Case &c : aCase) {
    gGarmentWinWidth = c.width;
    gGarmentWinLeft = c.left;
    calcWindowPlaces();
    EXPECT_EQ(gWindowPlaces[0].right, area.right - c.reserved) << c.width << " at " << c.left;
    EXPECT_EQ(gGarmentPlace.left, c.garmentLeft) << c.width << " at " << c.left;
    EXPECT_EQ(gGarmentPlace.right, c.garmentLeft + c.width);
    EXPECT_EQ(gGarmentPlace.top, 30);
  }
  // The settings are globals that outlive the test, so they are set back and the places
  // recalculated for the tests that follow.
  gGarmentWinWidth = 180;
  gGarmentWinLeft = 0;
  calcWindowPlaces();
}

TEST_F(WindowsTest, GrowingStopsAt200By100) {
  EXPECT_EQ(gGrowLimits.top, 100);
  EXPECT_EQ(gGrowLimits.left, 200);
  WindowPtr w = openWindow();
  Rect port;
  GetWindowPortBounds(w, &port);
  Point box = global(w, (short)(port.right - 4), (short)(port.bottom - 4));
  // Far beyond any allowed size, so the result is decided by the limits and not by the drag
  // distance.
  Point small = {(short)(box.v - 2000), (short)(box.h - 2000)};
  headlessPostEvent(osEvt, 0xFAu << 24, small, 0);
  // The release is queued before growWindowByType is called, because the mouse is tracked inside
  // that call and the test can't post anything meanwhile.
  headlessPostEvent(mouseUp, 0, small, 0);
  EventRecord down = {};
  down.what = mouseDown;
  down.where = box;
  growWindowByType(w, &down);
  GetWindowPortBounds(w, &port);
  EXPECT_EQ(port.right - port.left, 200);
  EXPECT_EQ(port.bottom - port.top, 100);
  /* The bars follow the new size. */
  ScrollInfoRec *info = scrollInfoOf(w);
  Rect bar;
  GetControlBounds(info->vBar, &bar);
  // Both values lie 15 pixels inside the new port, which shows that the bar was moved and its view
  // recomputed after the resize.
  EXPECT_EQ(bar.left, port.right - 15);
  EXPECT_EQ(info->vView.bottom, port.bottom - 15);
}

// Opens a window with a chosen title and adds its menu item. newPWindow makes the new window
// current, so it is picked up from gCurPatWindow. The check is an EXPECT because a fatal ASSERT
// can't be used in a function that returns a value.
WindowPtr namedWindow(ConstStringPtr title) {
  EXPECT_EQ(newPWindow(title), 1);
  WindowPtr w = gCurPatWindow;
  setupPWindowScroll(w);
  SelectWindow(w);
  ShowWindow(w);
  addPWindowMenuItem(w);
  return w;
}

TEST_F(WindowsTest, WindowsMenuItemsBelongToTheirWindowsNotTheirTitles) {
  /* Two documents named alike, from different folders. */
  WindowPtr older = namedWindow((ConstStringPtr) "\x0A" "BODICE.PAT");
  settle();
  // The length byte stands in a literal of its own: written together, the hex escape would swallow
  // the B that follows, which is a hex digit too.
  WindowPtr newer = namedWindow((ConstStringPtr) "\x0A" "BODICE.PAT");
  settle();
  MenuHandle menu = windowsMenu();
  ASSERT_EQ(CountMItems(menu), 2);
  // New items go to the top, so the older window is item 2. With equal titles, a lookup by text
  // couldn't tell the two apart.
  EXPECT_EQ(findWindowMenuItem(newer), 1);
  EXPECT_EQ(findWindowMenuItem(older), 2);

  doWindowsMenu(2);
  settle();
  EXPECT_EQ(FrontWindow(), older);
  EXPECT_EQ(gCurPatWindow, older);
  // Selecting a window moves the check mark but not the items: the older window is still item 2.
  short mark = 0;
  GetItemMark(menu, 2, &mark);
  EXPECT_EQ(mark, checkMark);
  GetItemMark(menu, 1, &mark);
  EXPECT_EQ(mark, noMark);

  doWindowsMenu(2);   /* already in front: nothing happens */
  doWindowsMenu(9);   /* no such item */
  settle();
  EXPECT_EQ(FrontWindow(), older);

  // Closing the current window has to remove its own item and hand both the current window and the
  // current document to the one that remains.
  disposePWindow(older);
  ASSERT_EQ(CountMItems(menu), 1);
  EXPECT_EQ(findWindowMenuItem(newer), 1);
  EXPECT_EQ(gCurPatWindow, newer);
  EXPECT_EQ(gCurPatDoc, (*getWindowInfo(newer))->doc);
  disposePWindow(newer);
  EXPECT_EQ(CountMItems(menu), 0);
  EXPECT_EQ(gCurPatWindow, nullptr);
}

// The garment item and its separator take places 1 and 2, so the pattern window is item 3 although
// it was added last.
TEST_F(WindowsTest, TheGarmentItemComesFirstWithItsSeparator) {
  WindowPtr garment = NewCWindow(nullptr, &gGarmentPlace, (ConstStringPtr) "\x04" "COAT", 1,
                                 zoomDocProc, kWindowInFront, 1, 0);
  addGarmentWindowMenuItem(garment);
  WindowPtr w = namedWindow((ConstStringPtr) "\x05" "SLEEV");
  MenuHandle menu = windowsMenu();
  ASSERT_EQ(CountMItems(menu), 3);
  Str255 text;
  GetMenuItemText(menu, 3, text);
  EXPECT_EQ(std::string((const char *)text + 1, text[0]), "SLEEV");
  EXPECT_EQ(findWindowMenuItem(w), 3);
  EXPECT_EQ(findWindowMenuItem(garment), 1);
  // Takes the separator away as well: the count falls from 3 to 1 and the pattern window moves up
  // to item 1.
  removeGarmentWindowMenuItem();
  EXPECT_EQ(CountMItems(menu), 1);
  EXPECT_EQ(findWindowMenuItem(w), 1);
  DisposeWindow(garment);
}

// Writes a menu as one string, items separated by bars and a star after a checked one, so "-|2*|1"
// is a separator, a checked 2 and a plain 1.
std::string itemsOf(short menuId) {
  MenuHandle m = GetMenuHandle(menuId);
  std::string s;
  for (short i = 1; i <= CountMItems(m); i++) {
    Str255 t;
    GetMenuItemText(m, i, t);
    short mark = 0;
    GetItemMark(m, i, &mark);
    if (i > 1) s += "|";
    s += std::string((const char *)t + 1, t[0]);
    if (mark == checkMark) s += "*";
  }
  return s;
}

// shownState counts from 0 while the labels count from 1, so with two states shown 0 checks "1"
// and shown 1 checks "2"; -1 checks the first item, for the current state. The other two menus
// list the states without that item, the separator or a mark.
TEST_F(WindowsTest, SavedStateMenusFollowTheDocumentsStates) {
  openWindow();
  PatDoc *doc = *gCurPatDoc;
  struct Case {
    int32_t count, shown;
    const char *view, *other;
  } aCase[] = {
      {0, -1, "", ""},
      {1, -1, "*|-|1", "1"},      /* the current-state text comes from the resources */
      {2, -1, "*|-|2|1", "2|1"},  /* a state added: newest first */
      {2, 0, "|-|2|1*", "2|1"},   /* the oldest on view */
      {2, 1, "|-|2*|1", "2|1"},
      {1, -1, "*|-|1", "1"},      /* one removed again */
  };
  for (const Case &c : aCase) {
    doc->savedStateCount = c.count;
    doc->shownState = c.shown;
    rebuildSavedStateMenus();
    EXPECT_EQ(itemsOf(kStatesViewMenuId), c.view) << c.count << " shown " << c.shown;
    EXPECT_EQ(itemsOf(kStatesTakeMenuId), c.other);
    EXPECT_EQ(itemsOf(kStatesRestoreMenuId), c.other);
  }
  // The count was set by hand with no states stored behind it, so it is cleared before the
  // document is closed.
  doc->savedStateCount = 0;
  doc->shownState = -1;
}

// Updating the window behind must not leave it current. Closing then goes step by step: the front
// window hands over to the other, and the last one leaves both globals nil.
TEST_F(WindowsTest, AnUpdateKeepsTheCurrentWindowAndClosingTheLastLeavesNone) {
  WindowPtr a = openWindow();
  WindowPtr b = openWindow();
  PatDoc **docB = gCurPatDoc;
  ASSERT_EQ(gCurPatWindow, b);
  Rect port;
  GetWindowPortBounds(a, &port);
  InvalWindowRect(a, &port);
  updateWindowByType(a);
  EXPECT_EQ(gCurPatWindow, b);
  EXPECT_EQ(gCurPatDoc, docB);
  // False means nothing is left to update, so the redraw really took place and was not just
  // skipped.
  EXPECT_FALSE(GetWindowUpdateBounds(a, &port));
  disposePWindow(b);
  EXPECT_EQ(gCurPatWindow, a);
  disposePWindow(a);
  EXPECT_EQ(gCurPatWindow, nullptr);
  EXPECT_EQ(gCurPatDoc, nullptr);
}

TEST_F(WindowsTest, ALayoutPutsTheViewRightOfThePaletteAndRulers) {
  WindowPtr w = openWindow();
  Rect port;
  GetWindowPortBounds(w, &port);
  layoutPWindow(w);
  // The view starts after the palette and a 24-pixel ruler, and below 28 pixels of fixed space and
  // the other ruler; the bars take 15 at the far sides.
  EXPECT_EQ(gPWinRects[0].left, gPaletteWidth + 24);
  EXPECT_EQ(gPWinRects[0].top, 28 + 24);
  EXPECT_EQ(gPWinRects[0].right, port.right - 15);
  EXPECT_EQ(gPWinRects[0].bottom, port.bottom - 15);
  (*(*gCurPatDoc)->state)->dispA &= (uint8_t)~kDispARulers;
  layoutPWindow(w);
  // With the ruler bit cleared, both 24-pixel insets disappear and the top goes from 52 back to
  // 28.
  EXPECT_EQ(gPWinRects[0].left, gPaletteWidth);
  EXPECT_EQ(gPWinRects[0].top, 28);
  EXPECT_EQ(gPWinRects[2].bottom, port.bottom - 22);
  EXPECT_EQ(gPWinRects[3].top, gPWinRects[2].bottom + 1);
  EXPECT_EQ(gPWinRects[8].left, port.right - 15);
}

TEST_F(WindowsTest, AWindowThatCannotBeMadeLeavesNothingBehind) {
  // The baseline is taken before any window is made; blocks beyond it after a failed attempt would
  // be leaks.
  long live = tbMemLiveBlocks();
  int32_t counts[3] = {gPlaceCounts[0], gPlaceCounts[1], gPlaceCounts[2]};
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    // Cleared on each pass, otherwise a flag left by an earlier failure would satisfy the check
    // below.
    gMemFailed = 0;
    long result = sweep.run([&] { return newUntitledPWindow(); });
    // No failure was triggered in this pass, so creation had what it needed and has to succeed.
    if (!sweep.fired()) {
      EXPECT_EQ(result, 1);
      return;
    }
    if (result == 1) {  /* a failure the window survives: drawing without layers, say */
      // The window is closed so that the next pass starts again from the baseline.
      disposePWindow(gCurPatWindow);
      return;
    }
    long n = sweep.n();
    // A failed attempt must report the shortage and undo its work: no current document, no place
    // counted, no menu item and no block still allocated.
    EXPECT_EQ(gMemFailed, 1) << n;
    EXPECT_EQ(gCurPatDoc, nullptr) << n;
    EXPECT_EQ(gPlaceCounts[0], counts[0]) << n;
    EXPECT_EQ(CountMItems(windowsMenu()), 0) << n;
    EXPECT_EQ(tbMemLiveBlocks(), live) << n;
  });
}

}  // namespace
