// Window manager: ordering and activation, part codes, drags and grows replayed from scripted
// mouse events, zooming, and update areas with their events.
#include "platform/toolbox/windows.h"

#include "platform/toolbox/tooltips.h"

#include "platform/toolbox/tests/uiTestSupport.h"
#include "platform/toolbox/uiReadInt.h"

namespace {

using uitest::pt;

// Fixture for the window tests. The base class empties the window list and the event queue before
// and after each test, so a test may end with its windows still open. Mouse gestures are posted in
// full before the tracking call that consumes them.
class Windows : public uitest::UiTest {
 protected:
  // The title is a Pascal string: its first byte, 7, is the length of "Pattern". The content is
  // 200 high and 300 wide with its top left at (top, left) in global coordinates, and the expected
  // positions in the tests are worked out from that.
  WindowPtr newDoc(int top, int left, const char *zTitle = "\x07Pattern") {
    Rect r{static_cast<short>(top), static_cast<short>(left), static_cast<short>(top + 200),
           static_cast<short>(left + 300)};
    return NewCWindow(nullptr, &r, reinterpret_cast<ConstStringPtr>(zTitle), 1, zoomDocProc,
                      kWindowInFront, 1, 42);
  }
  /* Drains the activate events and the update events (redrawing nothing). */
  static std::vector<EventRecord> drain() {
    // The events are returned so that a caller can check what was queued. BeginUpdate and
    // EndUpdate clear the window's update area; without them the same update event would be
    // offered again and the loop would not end.
    std::vector<EventRecord> a;
    EventRecord e;
    while (GetNextEvent(everyEvent, &e)) {
      a.push_back(e);
      if (e.what == updateEvt) {
        BeginUpdate(GetEventWindow(&e));
        EndUpdate(GetEventWindow(&e));
      }
    }
    return a;
  }
};

TEST_F(Windows, SelectingOrdersTheListAndQueuesDeactivateThenActivate) {
  WindowPtr a = newDoc(100, 100), b = newDoc(150, 150);
  // Clears the events of the two creations, so that the next ones read come from SelectWindow.
  drain();
  EXPECT_EQ(FrontWindow(), b);
  EXPECT_EQ(GetNextWindow(b), a);
  EXPECT_TRUE(IsWindowHilited(b));
  headlessPostEvent(keyDown, 'x', pt(0, 0), 0);  // queued input comes after the activates
  SelectWindow(a);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, activateEvt);
  EXPECT_EQ(GetEventWindow(&e), b);
  // A deactivation is also an activateEvt; only the clear activeFlag tells it from the activation
  // that follows.
  EXPECT_EQ(e.modifiers & activeFlag, 0);
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(GetEventWindow(&e), a);
  EXPECT_EQ(e.modifiers & activeFlag, activeFlag);
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, keyDown);
  EXPECT_EQ(FrontWindow(), a);
  // FrontWindow passes over hidden windows, so b comes to the front here, and disposing b leaves
  // no front window.
  HideWindow(a);
  EXPECT_EQ(FrontWindow(), b);
  DisposeWindow(b);
  EXPECT_EQ(FrontWindow(), nullptr);
  EXPECT_EQ(GetWindowList(), a);  // hidden, but still listed
}

TEST_F(Windows, FindWindowGivesEveryPartCode) {
  WindowPtr a = newDoc(100, 100);  // content 100..300 x 100..400; title bar above
  WindowPtr w = nullptr;
  // Points are global, vertical first. The grow point lies 8 inside the bottom right corner of the
  // content; the close and zoom boxes are hit 12 above it, 13 in from the left edge and 14 in from
  // the right.
  struct Case { Point p; short part; bool bHit; } aCase[] = {
      {pt(5, 50), inMenuBar, false},   {pt(500, 700), inDesk, false},
      {pt(150, 150), inContent, true}, {pt(90, 200), inDrag, true},
      {pt(292, 392), inGrow, true},    {pt(88, 113), inGoAway, true},
      {pt(88, 386), inZoomOut, true},
  };
  for (const Case &c : aCase) {
    EXPECT_EQ(FindWindow(c.p, &w), c.part) << c.p.v << "," << c.p.h;
    EXPECT_EQ(w, c.bHit ? a : nullptr);
  }
  ZoomWindow(a, inZoomOut, 1);
  Rect r;
  GetWindowContentRect(a, &r);
  // The same zoom box now reports inZoomIn. It is found from the zoomed rectangle, since the box
  // moves with the window's right edge.
  EXPECT_EQ(FindWindow(pt(r.top - 12, r.right - 14), &w), inZoomIn);
  ZoomWindow(a, inZoomIn, 1);
  GetWindowContentRect(a, &r);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.right, 400);
}

TEST_F(Windows, DragByTitleMovesByTheMouseAndStaysWithinBounds) {
  WindowPtr a = newDoc(100, 100);
  Rect bounds{20, 0, 600, 800};
  uitest::postDown(pt(90, 200));
  uitest::postMove(pt(120, 260));
  uitest::postUp(pt(140, 250));
  EventRecord e = uitest::takeDown();
  // Only the release point counts: from (90, 200) to (140, 250) is 50 each way, so 100 becomes
  // 150. The move through (120, 260) leaves no trace.
  DragWindow(a, e.where, &bounds);
  Rect r;
  GetWindowContentRect(a, &r);
  EXPECT_EQ(r.top, 150);
  EXPECT_EQ(r.left, 150);
  // Released far outside the bounds: the pointer is pinned to them.
  uitest::postDown(pt(140, 200));
  uitest::postUp(pt(5000 % 32000, -300));
  e = uitest::takeDown();
  DragWindow(a, e.where, &bounds);
  GetWindowContentRect(a, &r);
  // The bottom bound 600 is exclusive, so the pointer stops at 599 and the top becomes 150 + 459 =
  // 609. Sideways it stops at 0, which is 200 left of the press, giving -50.
  EXPECT_EQ(r.top, 150 + (599 - 140));
  EXPECT_EQ(r.left, 150 - 200);
}

TEST_F(Windows, GrowStopsAtTheLimits) {
  WindowPtr a = newDoc(100, 100);  // 300 wide, 200 high
  // Not a place on the screen: top and left are the least height and width, bottom and right the
  // greatest.
  Rect limits{100, 200, 400, 500};
  // The result packs the height in the high word and the width in the low one: 200 + 50 and 300 +
  // 20 give 250 and 320. A press without movement gives 0, meaning no change.
  struct Case { int dv, dh; long expect; } aCase[] = {
      {50, 20, (250L << 16) | 320},  {-500, -500, (100L << 16) | 200},
      {900, 900, (400L << 16) | 500}, {0, 0, 0},
  };
  // GrowWindow only reports a size, so each case starts again from 300 by 200 and can press at the
  // same corner.
  for (const Case &c : aCase) {
    uitest::postDown(pt(295, 395));
    uitest::postUp(pt(295 + c.dv, 395 + c.dh));
    EventRecord e = uitest::takeDown();
    EXPECT_EQ(GrowWindow(a, e.where, &limits), c.expect) << c.dv << "," << c.dh;
  }
  SizeWindow(a, 320, 250, 1);
  Rect r;
  GetWindowContentRect(a, &r);
  EXPECT_EQ(r.right - r.left, 320);
  EXPECT_EQ(r.bottom - r.top, 250);
}

TEST_F(Windows, CloseBoxCountsOnlyWhenReleasedInside) {
  WindowPtr a = newDoc(100, 100);
  uitest::postDown(pt(88, 113));
  // Leaving the box during the press does not cancel it; coming back before the release still
  // counts.
  uitest::postMove(pt(60, 60));
  uitest::postUp(pt(88, 114));
  EXPECT_TRUE(TrackGoAway(a, uitest::takeDown().where));
  uitest::postDown(pt(88, 113));
  uitest::postUp(pt(60, 60));
  EXPECT_FALSE(TrackGoAway(a, uitest::takeDown().where));
}

TEST_F(Windows, InvalidatingARectangleGivesOneUpdateEventWithThatArea) {
  WindowPtr a = newDoc(100, 100);
  drain();
  Rect inval{10, 20, 30, 40};
  InvalWindowRect(a, &inval);
  InvalWindowRect(a, &inval);  // twice the same: still one area, one event
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(everyEvent, &e));
  EXPECT_EQ(e.what, updateEvt);
  EXPECT_EQ(GetEventWindow(&e), a);
  Rect r;
  ASSERT_TRUE(GetWindowUpdateBounds(a, &r));
  // Update bounds are in the window's own coordinates: 10, not 110.
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(CountWindowUpdateRects(a), 1);
  BeginUpdate(a);
  EXPECT_TRUE(GetUpdatingBounds(a, &r));
  EndUpdate(a);
  EXPECT_FALSE(GetNextEvent(everyEvent, &e));
  // Validating part of it leaves the rest.
  InvalWindowRect(a, &inval);
  // Covers columns 20 to 30 of an area that spans 20 to 40, so what is left starts at 30.
  Rect valid{10, 20, 30, 30};
  ValidWindowRect(a, &valid);
  ASSERT_TRUE(GetWindowUpdateBounds(a, &r));
  EXPECT_EQ(r.left, 30);
  ValidWindowRect(a, &inval);
  EXPECT_FALSE(GetWindowUpdateBounds(a, &r));
}

TEST_F(Windows, MovingUncoversTheWindowBehind) {
  WindowPtr a = newDoc(100, 100), b = newDoc(150, 150);
  // New windows have their whole content to redraw; unless that is cleared first, a's bounds would
  // not show just the part that b uncovers.
  drain();
  MoveWindow(b, 500, 400, 0);
  Rect r;
  ASSERT_TRUE(GetWindowUpdateBounds(a, &r));
  // In a's coordinates the uncovered part starts at 31 down and 49 across: b's title bar adds 19
  // above its content and its frame 1 at the left.
  EXPECT_EQ(r.top, 150 - 100 - 19);  // b's title bar stood over a's content too
  EXPECT_EQ(r.left, 150 - 100 - 1);
}

TEST_F(Windows, TemplatesAreCheckedBeforeUse) {
  // Template 128 is well formed, 129 has only four bytes, 130 is long enough but has inverted
  // bounds, and 131 is left out on purpose to test a missing resource.
  useResources(R"(
'WIND' 128 { bounds 60 40 360 540 proc 8 title "Garment" visible goaway refcon 7 }
'WIND' 129 { hex "0010 0010" }
'WIND' 130 { hex "0064 0064 0010 0010 0008 0101 00000000 00" }
)");
  WindowPtr w = GetNewCWindow(128, nullptr, kWindowInFront);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetWRefCon(w), 7);
  EXPECT_TRUE(IsWindowVisible(w));
  Str255 title;
  GetWTitle(w, title);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(title + 1), title[0]), "Garment");
  EXPECT_EQ(GetNewCWindow(129, nullptr, kWindowInFront), nullptr);
  // A malformed template gives mapReadErr and a text that says why, whereas an absent one gives
  // resNotFound.
  EXPECT_EQ(ResError(), mapReadErr);
  EXPECT_NE(std::string(tbTemplateError()).find("too short"), std::string::npos);
  EXPECT_EQ(GetNewCWindow(130, nullptr, kWindowInFront), nullptr);
  EXPECT_NE(std::string(tbTemplateError()).find("inverted"), std::string::npos);
  EXPECT_EQ(GetNewCWindow(131, nullptr, kWindowInFront), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
}

/* A tip shown over a window floats: the window stays the active one (no activate events, so a
   value being typed there survives), the tip is drawn in front, the mouse finds the window under
   it, and hiding it leaves the activation alone too. */
TEST_F(Windows, AToolTipFloatsInFrontWithoutTakingTheActivation) {
  WindowPtr a = newDoc(100, 100);
  drain();
  TooltipPtr tip = tbNewTooltip(a);
  ASSERT_NE(tip, nullptr);
  Rect button{10, 10, 40, 40};
  tbSetTool(tip, 1, &button, "Select");
  const Point over = pt(120, 125);  /* global: (25, 20) in the window */
  // The first call starts the hover at tick 1000 and the second, at the same point, completes it.
  // The ticks are passed in, so the test need not wait.
  tbTooltipIdle(over, 1000);
  tbTooltipIdle(over, 1000 + kTooltipHoverTicks);
  Rect box{};
  ASSERT_STREQ(tbShownTooltip(&box), "Select");
  EXPECT_EQ(FrontWindow(), a);
  EXPECT_TRUE(IsWindowHilited(a));
  // GetWindowList includes the tip's window, while FrontWindow above skipped it.
  WindowPtr tipWindow = GetWindowList();
  EXPECT_NE(tipWindow, a) << "the tip stands first in the list, in front";
  WindowPtr hit = nullptr;
  EXPECT_EQ(FindWindow(pt((box.left + box.right) / 2, (box.top + box.bottom) / 2), &hit), inContent);
  EXPECT_EQ(hit, a);
  tbTooltipsHide();
  for (const EventRecord &e : drain()) EXPECT_NE(e.what, activateEvt);
  EXPECT_EQ(FrontWindow(), a);
  tbDisposeTooltip(tip);
  DisposeWindow(a);
}

} // namespace
