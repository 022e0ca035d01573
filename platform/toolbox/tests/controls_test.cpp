// Control manager: ranges, part codes, and presses replayed from scripted mouse events (held
// scroll arrows calling the action procedure, thumb drags, buttons released outside, pop-ups),
// and the font a control's title is drawn in.
#include "platform/toolbox/controls.h"

#include <cstring>

#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/tests/uiTestSupport.h"
#include "platform/toolbox/uiReadInt.h"

namespace {

using uitest::pt;

/* A document window at (100, 100) with a vertical scroll bar down its right edge:
   local (0, 284) to (200, 300), global h 384..399, v 100..299. */
class Controls : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Rect r{100, 100, 300, 400};
    window_ = NewCWindow(nullptr, &r, reinterpret_cast<ConstStringPtr>("\x05Sizes"), 1,
                         zoomDocProc, kWindowInFront, 1, 0);
    Rect rBar{0, 284, 200, 300};
    bar_ = NewControl(window_, &rBar, nullptr, 1, 0, 0, 10, scrollBarProc, 40);
    ASSERT_NE(bar_, nullptr);
    gnCalls = 0;
    gnOutside = 0;
  }
  static Point global(Point local) { return pt(local.v + 100, local.h + 100); }
  /* Scroll action as a document window writes it: one step per call, kept within the range. */
  static void stepAction(ControlHandle c, short part) {
    gnCalls++;
    if (part == 0) {
      gnOutside++;
      return;
    }
    int step = part == inUpButton ? -1 : part == inDownButton ? 1 : part == inPageUp ? -5 : 5;
    SetControlValue(c, static_cast<short>(GetControlValue(c) + step));
  }
  static int gnCalls, gnOutside;
  WindowPtr window_ = nullptr;
  ControlHandle bar_ = nullptr;
};
int Controls::gnCalls = 0;
int Controls::gnOutside = 0;

TEST_F(Controls, ValueStaysWithinTheRange) {
  struct Case {
    short min, max, value;  /* set in that order */
    short wantMin, wantMax, wantValue;
  } aCase[] = {
      {0, 10, 5, 0, 10, 5},
      {0, 10, 11, 0, 10, 10},
      {0, 10, -3, 0, 10, 0},
      {0, -4, 3, 0, 0, 0},   /* content that fits: one value, the bar cannot move */
      {2, 8, 1, 2, 8, 2},
  };
  for (const Case &c : aCase) {
    SetControlMinimum(bar_, c.min);
    SetControlMaximum(bar_, c.max);
    SetControlValue(bar_, c.value);
    EXPECT_EQ(GetControlMinimum(bar_), c.wantMin);
    EXPECT_EQ(GetControlMaximum(bar_), c.wantMax);
    EXPECT_EQ(GetControlValue(bar_), c.wantValue) << c.min << ".." << c.max << " set " << c.value;
  }
  SetControlValue(bar_, 0);
  SetControlMaximum(bar_, 10);
  SetControlValue(bar_, 7);
  SetControlMaximum(bar_, 4);  /* shrinking the total pulls the value back */
  EXPECT_EQ(GetControlValue(bar_), 4);
  EXPECT_EQ(GetControlReference(bar_), 40);
}

TEST_F(Controls, FindControlGivesTheScrollBarParts) {
  SetControlValue(bar_, 5);  /* thumb in the middle of the track */
  struct Case {
    Point local;
    short part;
  } aCase[] = {
      {pt(5, 290), inUpButton},   {pt(195, 290), inDownButton}, {pt(30, 290), inPageUp},
      {pt(170, 290), inPageDown}, {pt(100, 290), inThumb},      {pt(100, 100), 0},
  };
  for (const Case &c : aCase) {
    ControlHandle hit = nullptr;
    EXPECT_EQ(FindControl(c.local, window_, &hit), c.part) << c.local.v << "," << c.local.h;
    EXPECT_EQ(hit, c.part ? bar_ : nullptr);
  }
  ControlHandle hit = nullptr;
  HiliteControl(bar_, kControlInactive);
  EXPECT_EQ(FindControl(pt(5, 290), window_, &hit), 0);  /* dimmed bars take no clicks */
  HiliteControl(bar_, 0);
  SetControlMaximum(bar_, 0);
  EXPECT_EQ(FindControl(pt(5, 290), window_, &hit), 0);  /* nothing to scroll */
}

TEST_F(Controls, HeldArrowCallsTheActionWhileDownAndTheValueStaysInRange) {
  SetControlValue(bar_, 2);
  Point arrow = pt(195, 290);
  uitest::postMove(global(pt(196, 290)));
  uitest::postMove(global(pt(197, 291)));
  uitest::postMove(global(pt(100, 100)));  /* wanders off the arrow: action with part 0 */
  uitest::postMove(global(pt(196, 290)));
  for (int i = 0; i < 12; i++) uitest::postMove(global(arrow));
  uitest::postUp(global(arrow));
  EXPECT_EQ(TrackControl(bar_, arrow, stepAction), inDownButton);
  EXPECT_EQ(gnCalls, 1 + 16);  /* once at the press, once per step of the mouse */
  EXPECT_EQ(gnOutside, 1);
  EXPECT_EQ(GetControlValue(bar_), 10);  /* stepped past the maximum, kept at it */

  /* Released away from the arrow: the steps taken stay, the press reports no part. */
  uitest::postMove(global(pt(5, 290)));
  uitest::postUp(global(pt(100, 100)));
  EXPECT_EQ(TrackControl(bar_, pt(5, 290), stepAction), 0);
  EXPECT_EQ(GetControlValue(bar_), 8);
}

TEST_F(Controls, PageAreaStopsWhenTheThumbReachesTheMouse) {
  SetControlValue(bar_, 0);
  Point page = pt(100, 290);
  for (int i = 0; i < 5; i++) uitest::postMove(global(page));
  uitest::postUp(global(page));
  EXPECT_EQ(TrackControl(bar_, page, stepAction), 0);
  /* One page step of 5 carries the thumb (92..108) under the mouse; from then on the mouse is
     over the thumb, not the page area, and the action is told so. */
  EXPECT_EQ(GetControlValue(bar_), 5);
  EXPECT_EQ(gnOutside, 5);
}

TEST_F(Controls, ThumbDragSetsTheValueOnlyWhenReleasedNearTheBar) {
  SetControlValue(bar_, 0);
  Point thumb = pt(24, 290);  /* thumb at the top of the track */
  /* Track runs 16..184 with a 16-pixel thumb: 152 pixels of travel for 10 values. */
  uitest::postMove(global(pt(100, 290)));
  uitest::postUp(global(pt(100, 292)));
  EXPECT_EQ(TrackControl(bar_, thumb, stepAction), inThumb);
  EXPECT_EQ(GetControlValue(bar_), 5);
  EXPECT_EQ(gnCalls, 0);  /* the thumb gives its own feedback */

  uitest::postMove(global(pt(200, 290)));
  uitest::postUp(global(pt(180, 100)));  /* far to the left of the bar */
  EXPECT_EQ(TrackControl(bar_, pt(100, 290), nullptr), 0);
  EXPECT_EQ(GetControlValue(bar_), 5);

  uitest::postMove(global(pt(-400, 290)));  /* past the end: pinned at the minimum */
  uitest::postUp(global(pt(-400, 290)));
  EXPECT_EQ(TrackControl(bar_, pt(100, 290), nullptr), 0);
  EXPECT_EQ(GetControlValue(bar_), 5);
  uitest::postMove(global(pt(-10, 290)));
  uitest::postUp(global(pt(-10, 290)));
  EXPECT_EQ(TrackControl(bar_, pt(100, 290), nullptr), inThumb);
  EXPECT_EQ(GetControlValue(bar_), 0);
}

TEST_F(Controls, ButtonsCountOnlyWhenReleasedOnThemAndBoxesKeepTheirValue) {
  Rect rOk{160, 200, 180, 270}, rBox{10, 10, 26, 150};
  ControlHandle ok = NewControl(window_, &rOk, reinterpret_cast<ConstStringPtr>("\x02OK"), 1, 0, 0,
                                1, pushButProc, 0);
  ControlHandle box = NewControl(window_, &rBox, reinterpret_cast<ConstStringPtr>("\x07Mirror"), 1,
                                 0, 0, 1, checkBoxProc, 0);
  ControlHandle hit = nullptr;
  EXPECT_EQ(FindControl(pt(170, 230), window_, &hit), inButton);
  EXPECT_EQ(hit, ok);
  uitest::postUp(global(pt(170, 230)));
  EXPECT_EQ(TrackControl(ok, pt(170, 230), nullptr), inButton);
  uitest::postMove(global(pt(170, 230)));
  uitest::postUp(global(pt(100, 100)));  /* changed their mind */
  EXPECT_EQ(TrackControl(ok, pt(170, 230), nullptr), 0);
  EXPECT_EQ(GetControlHilite(ok), 0);

  uitest::postUp(global(pt(15, 20)));
  EXPECT_EQ(TrackControl(box, pt(15, 20), nullptr), inCheckBox);
  EXPECT_EQ(GetControlValue(box), 0);  /* turning it over is the program's business */
  EXPECT_EQ(NewControl(window_, &rOk, nullptr, 1, 0, 0, 1, 99, 0), nullptr);
}

TEST_F(Controls, PopUpHoldsItsMenuAndTakesTheChosenItem) {
  MenuHandle menu = NewMenu(300, reinterpret_cast<ConstStringPtr>("\x05Units"));
  AppendMenu(menu, reinterpret_cast<ConstStringPtr>("\x1Bmm;cm;Inches;Inch fractions"));
  InsertMenu(menu, hierMenu);
  Rect r{40, 10, 60, 160};
  ControlHandle popup = NewControl(window_, &r, nullptr, 1, 0, 300, 0, popupMenuProc, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetControlPopupMenuHandle(popup), menu);
  EXPECT_EQ(GetControlValue(popup), 1);
  EXPECT_EQ(GetControlMaximum(popup), 4);
  /* The menu opens with the current item under the pointer; release on the third item. */
  uitest::postMove(global(pt(45, 20)));
  uitest::postUp(global(pt(40 + 2 * 18 + 5, 20)));
  EXPECT_EQ(TrackControl(popup, pt(45, 20), nullptr), kControlMenuPart);
  EXPECT_EQ(GetControlValue(popup), 3);
  SetControlValue(popup, 9);
  EXPECT_EQ(GetControlValue(popup), 4);
  EXPECT_EQ(NewControl(window_, &r, nullptr, 1, 0, 301, 0, popupMenuProc, 0), nullptr);
  DisposeMenu(menu);
}

TEST_F(Controls, TemplatesAreCheckedAndControlsGoWithTheirWindow) {
  useResources(
      "'CNTL' 201 { hex \"0000 011C 00C8 012C 0003 0001 0014 0000 0010 FFFF FFD8 00\" }\n"
      "'CNTL' 202 { hex \"0000 011C\" }\n"
      "'CNTL' 203 { hex \"0010 011C 0000 012C 0003 0001 0014 0000 0010 0000 0000 00\" }\n");
  ControlHandle c = GetNewControl(201, window_);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(GetControlValue(c), 3);
  EXPECT_EQ(GetControlMaximum(c), 20);
  EXPECT_EQ(GetControlReference(c), -40);  /* negative: a horizontal bar's step */
  EXPECT_EQ(GetNewControl(202, window_), nullptr);
  EXPECT_EQ(ResError(), mapReadErr);
  EXPECT_EQ(GetNewControl(203, window_), nullptr);
  EXPECT_NE(std::string(tbTemplateError()).find("inverted"), std::string::npos);
  EXPECT_EQ(GetNewControl(204, window_), nullptr);
  DisposeWindow(window_);
  EXPECT_EQ(GetControlValue(c), 0);  /* stale handle: ignored, not read */
  SetControlValue(c, 5);
}

} // namespace

namespace {

/* Frame pixels darker than mid grey in the rectangle (global coordinates): the title's strokes
   and the face's outline. */
int darkPixels(const Rect &r) {
  PixMap *pm = *tbGetFramePixMap();
  int n = 0;
  for (int v = r.top; v < r.bottom; v++)
    for (int h = r.left; h < r.right; h++) {
      uint32_t px;
      std::memcpy(&px, reinterpret_cast<const uint8_t *>(pm->baseAddr) + v * (pm->rowBytes & rowBytesMask) + 4 * h, 4);
      n += ((px >> 16) & 0xFF) < 0x80 && ((px >> 8) & 0xFF) < 0x80 && (px & 0xFF) < 0x80;
    }
  return n;
}

TEST_F(Controls, ATitleIsDrawnInTheFontAndSizeTheControlWasGiven) {
  Rect rOk{100, 20, 140, 180};
  ControlHandle ok = NewControl(window_, &rOk, reinterpret_cast<ConstStringPtr>("\x06" "Cancel"), 1, 0,
                                0, 1, pushButProc, 0);
  short font = -1, size = -1;
  GetControlTextFont(ok, &font, &size);
  EXPECT_EQ(font, 0);
  EXPECT_EQ(size, 12);
  const Rect global{200, 120, 240, 280};
  Draw1Control(ok);
  const int plain = darkPixels(global);
  SetControlTextFont(ok, monaco, 24);
  GetControlTextFont(ok, &font, &size);
  EXPECT_EQ(font, monaco);
  EXPECT_EQ(size, 24);
  Draw1Control(ok);
  EXPECT_GT(darkPixels(global), plain + plain / 4) << "the title at 24 pixels has more ink";
  SetControlTextFont(ok, geneva, 0);
  GetControlTextFont(ok, &font, &size);
  EXPECT_EQ(size, 12);
  SetControlTextFont(nullptr, monaco, 9);  // not a control: nothing
  GetControlTextFont(nullptr, &font, &size);
  EXPECT_EQ(font, 0);
}

}  // namespace
