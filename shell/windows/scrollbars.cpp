/*
 * scrollbars.cpp: scroll bars, scrolling and autoscroll (see scrollbars.h).
 */
#include "shell/windows/scrollbars.h"

#include <stdlib.h>

#include "output/draw/drawglobals.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/tbtime.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/memfail.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"
#include "shell/windows/winbuffers.h"

// Keeps a window's scroll bars, its pixels and its drawing origin in step. A click or autoscroll
// first calls beginScrollOnBar, which loads direction, unit and page into the gScroll globals.
// scrollActionProc then clamps and sets the bar's value, and scrollWindowContents turns the change
// into a pixel shift, marks the uncovered part and redraws it. The same globals are shared by both
// routes, so the bar has to be chosen before a step is taken. Geometry runs from the stored insets
// through calcVScrollView and calcHScrollView to the bar maxima, so the views must be computed
// before the totals are set.
ScrollInfoRec *gCurScrollInfo = nullptr;
int16_t gScrollDir = 0;
int32_t gScrollUnit = 1;
int32_t gScrollPage = 0;
int32_t gScrollCount = 0;
int16_t gScrollPart = 0;
int32_t gScrollArrowStep = 40;
int32_t gAutoScrollRounds = 0;

namespace {

void delayTicks(int32_t ticks) { Delay(ticks, nullptr); }

// A nil window gives an empty rectangle, so the geometry built on it never reads an unset Rect.
Rect portOf(WindowPtr window) {
  Rect r = {0, 0, 0, 0};
  if (window) GetWindowPortBounds(window, &r);
  return r;
}

// Control values and toolbox distances are 16 bits while the arithmetic here is 32; a plain cast
// would wrap 40000 to a negative number, this gives 32767.
short clampShort(int32_t v) { return (short)(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

// ScrollRect fills the pixels it uncovers with the port's background colour, so this has to run
// before it.
void setBackground(void) {
  if (gWindowBackOn) RGBBackColor(&gWindowBackColor);
  else BackColor(whiteColor);
}

// Positive pixels move the text down or right, the direction it takes when the bar value falls.
void moveAttachedText(ScrollInfoRec *info, int32_t pixels, int which) {
  if (!info->text) return;
  if (which == kScrollVertical) TEScroll(0, clampShort(pixels), info->text);
  else TEScroll(clampShort(pixels), 0, info->text);
}

} // namespace

// The indirection lets a caller replace the real wait with another function, for instance one that
// doesn't block.
void (*gAutoScrollWait)(int32_t ticks) = delayTicks;

// The window's record is a handle, but the scroll info is a nonrelocatable block of its own, so
// the returned pointer stays good when the record moves.
ScrollInfoRec *scrollInfoOf(WindowPtr window) {
  WindowInfoRec **info = getWindowInfo(window);
  return info ? (*info)->scrollInfo : nullptr;
}

void disposePtrIfAny(void *p) {
  if (p) DisposePtr((Ptr)p);
}

void setCurScrollInfo(ScrollInfoRec *info) { gCurScrollInfo = info; }
ScrollInfoRec *getCurScrollInfo(void) { return gCurScrollInfo; }

// Fills the given record, or allocates a cleared one when info is nil, and makes a bar for each
// nonzero step. A step of 0 means no bar in that direction. The finished record also becomes
// gCurScrollInfo, through activateScrollBars.
ScrollInfoRec *newScrollInfo(WindowPtr window, ScrollInfoRec *info, int hasText, int32_t vStep,
                             int32_t vTotal, int16_t vViewLeft, int16_t rulerLeft, int32_t vBarTop,
                             int32_t hStep, int32_t hTotal, int16_t hViewTop, int16_t rulerTop,
                             int32_t hBarLeft, TEHandle text) {
  if (!info) {
    info = (ScrollInfoRec *)NewPtrClear(sizeof(ScrollInfoRec));
    if (allocFailed(info)) return nullptr;
  }
  Rect port = portOf(window);
  static const unsigned char kNoTitle[1] = {0};
  info->vBarTop = vBarTop;
  // The two views overlap except for the ruler bands: vView begins below the top ruler and hView
  // right of the left one. With hViewTop 28 and rulerTop 24, vView starts at 52, so the top ruler
  // stays put when the window scrolls vertically.
  info->vViewTop = (int16_t)(hViewTop + rulerTop);
  info->vViewLeft = vViewLeft;
  info->vBar = nullptr;
  info->hBar = nullptr;
  if (vStep != 0) {
    // Must come before setScrollTotal, which subtracts the vVisible computed here to get the bar's
    // maximum.
    calcVScrollView(info, window, vStep, hStep);
    // The bar is 16 pixels wide, from right - 15 to right + 1, so its outer edge falls just
    // outside the port. If there is a horizontal bar too, the end stops at bottom - 14 to leave
    // the corner for the grow box.
    Rect r = {(short)(port.top - 1 + vBarTop), (short)(port.right - kScrollBarWidth),
              (short)(hStep != 0 ? port.bottom - 14 : port.bottom), (short)(port.right + 1)};
    info->vBar = NewControl(window, &r, kNoTitle, 1, 0, 0, 0, scrollBarProc, vStep);
    setScrollTotal(info, vTotal, kScrollVertical);
  }
  info->hBarLeft = hBarLeft;
  info->hViewTop = hViewTop;
  info->hViewLeft = (int16_t)(vViewLeft + rulerLeft);
  if (hStep != 0) {
    calcHScrollView(info, window, hStep, vStep);
    Rect r = {(short)(port.bottom - kScrollBarWidth), (short)(port.left - 1 + hBarLeft),
              (short)(port.bottom + 1), (short)(vStep != 0 ? port.right - 14 : port.right)};
    // The negated step is what beginScrollOnBar later reads to recognise a horizontal bar.
    info->hBar = NewControl(window, &r, kNoTitle, 1, 0, 0, 0, scrollBarProc, -hStep);
    setScrollTotal(info, hTotal, kScrollHorizontal);
  }
  if (hasText) {
    info->text = text;
    // TextEdit calls the click loop repeatedly while the mouse is held down in the text, which is
    // what lets a selection drag scroll the window.
    if (text) TESetClickLoop(textAutoScroll, text);
  } else {
    info->text = nullptr;
  }
  activateScrollBars(info);
  return info;
}

void activateScrollBars(ScrollInfoRec *info) {
  if (!info) return;
  gCurScrollInfo = info;
  if (info->vBar) HiliteControl(info->vBar, 0);
  if (info->hBar) HiliteControl(info->hBar, 0);
}

// Leaves gCurScrollInfo alone; it changes when another record is activated or set.
void deactivateScrollBars(ScrollInfoRec *info) {
  if (!info) return;
  if (info->vBar) HiliteControl(info->vBar, kControlInactive);
  if (info->hBar) HiliteControl(info->hBar, kControlInactive);
}

// otherStep is tested only for zero: any other value means a horizontal bar exists and takes 15
// pixels off the bottom. The visible size is rounded down to whole bar units, so a view 305 pixels
// high with step 2 shows 152. A step of 0 gives 0 instead of a division by zero.
void calcVScrollView(ScrollInfoRec *info, WindowPtr window, int32_t step, int32_t otherStep) {
  Rect port = portOf(window);
  info->vView = Rect{(short)(port.top + info->vViewTop), (short)(port.left + info->vViewLeft),
                     (short)(otherStep != 0 ? port.bottom - kScrollBarWidth : port.bottom),
                     (short)(port.right - kScrollBarWidth)};
  info->vVisible = step ? (info->vView.bottom - info->vView.top) / step : 0;
}

void calcHScrollView(ScrollInfoRec *info, WindowPtr window, int32_t step, int32_t otherStep) {
  Rect port = portOf(window);
  info->hView = Rect{(short)(port.top + info->hViewTop), (short)(port.left + info->hViewLeft),
                     (short)(port.bottom - kScrollBarWidth),
                     (short)(otherStep != 0 ? port.right - kScrollBarWidth : port.right)};
  info->hVisible = step ? (info->hView.right - info->hView.left) / step : 0;
}

// Drops the sign that marks the horizontal bar. A nil bar yields 0, which the view calculations
// take as "no bar there".
static int32_t barStep(ControlHandle bar) {
  long ref = bar ? GetControlReference(bar) : 0;
  return (int32_t)(ref < 0 ? -ref : ref);
}

// Stores the total even when the bar is nil. With total 500 and visible 300 the maximum becomes
// 200; a total that fits the view gives 0.
void setScrollTotal(ScrollInfoRec *info, int32_t total, int which) {
  if (!info) return;
  ControlHandle bar = which == kScrollVertical ? info->vBar : info->hBar;
  int32_t visible = which == kScrollVertical ? info->vVisible : info->hVisible;
  if (which == kScrollVertical) info->vTotal = total;
  else info->hTotal = total;
  if (!bar) return;
  int32_t max = total - visible;
  if (max < 1) max = 0;
  // Read before the maximum changes, because SetControlMaximum pulls a larger value down to the
  // new maximum and the old position would be lost.
  short before = GetControlValue(bar);
  SetControlMaximum(bar, clampShort(max));
  // The picture has become shorter than the current position, so what is on screen no longer
  // matches the bar. At value 260 with a new maximum of 200 and step 2, the attached text moves
  // back by 120 pixels and the whole port is redrawn.
  if (max < before) {
    WindowPtr window = GetControlOwner(bar);
    Rect port = portOf(window);
    InvalWindowRect(window, &port);
    invalWindowBuffers(window, port, 3);
    moveAttachedText(info, (before - max) * barStep(bar), which);
  }
}

// Works on gCurScrollInfo, not on the window's own record, so the window's info must be current
// before the call.
void layoutScrollBars(WindowPtr window) {
  ScrollInfoRec *info = gCurScrollInfo;
  if (!info) return;
  Rect port = portOf(window);
  if (info->vBar) {
    short top = (short)(port.top - 1 + info->vBarTop);
    MoveControl(info->vBar, (short)(port.right - kScrollBarWidth), top);
    SizeControl(info->vBar, 16, (short)(port.bottom - kScrollBarWidth - top + 1));
    // The 1 or 0 only says whether the other bar exists; its real step isn't needed.
    calcVScrollView(info, window, barStep(info->vBar), info->hBar ? 1 : 0);
    // The total hasn't changed but the visible size has, so the maximum must be worked out again.
    // Enlarging a window that is scrolled to its end can lower the maximum below the value, which
    // setScrollTotal then handles.
    setScrollTotal(info, info->vTotal, kScrollVertical);
  }
  if (info->hBar) {
    short left = (short)(port.left - 1 + info->hBarLeft);
    MoveControl(info->hBar, left, (short)(port.bottom - kScrollBarWidth));
    SizeControl(info->hBar, (short)(port.right - kScrollBarWidth - left + 1), 16);
    calcHScrollView(info, window, barStep(info->hBar), info->vBar ? 1 : 0);
    setScrollTotal(info, info->hTotal, kScrollHorizontal);
    if (info->text) {
      Rect content;
      getScrollContentRect(info, window, &content);
      TESetViewRect(info->text, &content);
    }
  }
}

void invalScrollBars(WindowPtr window) {
  Rect port = portOf(window);
  Rect right = {port.top, (short)(port.right - kScrollBarWidth), port.bottom, port.right};
  Rect bottom = {(short)(port.bottom - kScrollBarWidth), port.left, port.bottom, port.right};
  InvalWindowRect(window, &right);
  InvalWindowRect(window, &bottom);
}

// Gives pixels, or bar units where the raw flag is set: value 40 at step 2 comes back as 80, or as
// 40 raw. Both results are 0 when there is no info, and a missing bar leaves its result at 0.
void getScrollPos(ScrollInfoRec *info, int32_t *h, int rawH, int32_t *v, int rawV) {
  *h = 0;
  *v = 0;
  if (!info) return;
  if (info->hBar) *h = GetControlValue(info->hBar) * (rawH ? 1 : barStep(info->hBar));
  if (info->vBar) *v = GetControlValue(info->vBar) * (rawV ? 1 : barStep(info->vBar));
}

// Takes bar units and changes the bars alone; the window's pixels don't move.
void setScrollValues(ScrollInfoRec *info, int32_t h, int32_t v) {
  if (!info) return;
  if (info->hBar) SetControlValue(info->hBar, clampShort(h));
  if (info->vBar) SetControlValue(info->vBar, clampShort(v));
}

// Clamps in 32 bits before the cast to short. Testing the maximum first and 0 last keeps the
// result from going negative.
static void scrollBarBy(ControlHandle bar, int32_t delta) {
  if (!bar || delta == 0) return;
  int32_t value = GetControlValue(bar) + delta;
  int32_t max = GetControlMaximum(bar);
  if (value > max) value = max;
  if (value < 0) value = 0;
  SetControlValue(bar, (short)value);
}

// Moves the bars by bar units without shifting pixels, so a caller has to redraw the contents
// itself.
void scrollViewBy(ScrollInfoRec *info, int32_t dh, int32_t dv) {
  if (!info) return;
  scrollBarBy(info->hBar, dh);
  scrollBarBy(info->vBar, dv);
}

// Adds or removes the ruler width on the two insets that exclude a ruler, then recomputes the
// views. hViewTop and vViewLeft stay as they are, since the bands begin there with or without
// rulers.
void shiftScrollInsets(ScrollInfoRec *info, WindowPtr window, int16_t pixels, int add) {
  if (!info) return;
  int16_t d = add ? pixels : (int16_t)-pixels;
  info->hViewLeft = (int16_t)(info->hViewLeft + d);
  info->vViewTop = (int16_t)(info->vViewTop + d);
  int32_t vStep = barStep(info->vBar), hStep = barStep(info->hBar);
  if (info->vBar) calcVScrollView(info, window, vStep, hStep);
  if (info->hBar) calcHScrollView(info, window, hStep, vStep);
}

// The port without the strips of the bars that exist; with no info it is the whole port.
void getScrollFrameRect(ScrollInfoRec *info, WindowPtr window, Rect *out) {
  Rect r = portOf(window);
  if (info && info->vBar) r.right = (short)(r.right - kScrollBarWidth);
  if (info && info->hBar) r.bottom = (short)(r.bottom - kScrollBarWidth);
  *out = r;
}

void getScrollContentRect(ScrollInfoRec *info, WindowPtr window, Rect *out) {
  getScrollFrameRect(info, window, out);
  if (!info) return;
  // The larger inset of the two views wins, which leaves the part that moves in both directions,
  // clear of the ruler bands.
  out->top = info->vViewTop > info->hViewTop ? info->vViewTop : info->hViewTop;
  out->left = info->vViewLeft > info->hViewLeft ? info->vViewLeft : info->hViewLeft;
}

// The caller owns the region and must dispose it.
RgnHandle newViewRgn(ScrollInfoRec *info, WindowPtr window) {
  RgnHandle rgn = NewRgn();
  if (allocFailed(rgn)) return nullptr;
  Rect content;
  getScrollContentRect(info, window, &content);
  RectRgn(rgn, &content);
  // With no bars the content reaches into the bottom right corner, so the 15 by 15 grow box is cut
  // out. If the second region can't be made, the content is returned uncut.
  if (info && !info->hBar && !info->vBar) {
    RgnHandle corner = NewRgn();
    if (!allocFailed(corner)) {
      Rect port = portOf(window);
      SetRectRgn(corner, (short)(port.right - kScrollBarWidth), (short)(port.bottom - kScrollBarWidth),
                 port.right, port.bottom);
      DiffRgn(rgn, corner, rgn);
      DisposeRgn(corner);
    }
  }
  return rgn;
}

void drawGrowBox(ScrollInfoRec *info, WindowPtr window) {
  if (!window) return;
  RgnHandle saved = NewRgn();
  if (allocFailed(saved)) return;
  GetClip(saved);
  /* With both bars, only the box inside their ends: the bars draw their own edges, and the
     lines the toolbox draws along them lie one pixel inside the views, where a scroll would
     move them and leave them behind. */
  Rect clip = portOf(window);
  bool both = info && info->vBar && info->hBar;
  // DrawGrowIcon also draws lines along both bar strips. With no bars the clip is the 15 by 15
  // corner; with one bar it is that bar's whole strip; with both it is a 14 by 14 corner.
  if (!info || !info->vBar || both) clip.top = (short)(clip.bottom - kScrollBarWidth + (both ? 1 : 0));
  if (!info || !info->hBar || both) clip.left = (short)(clip.right - kScrollBarWidth + (both ? 1 : 0));
  ClipRect(&clip);
  DrawGrowIcon(window);
  SetClip(saved);
  DisposeRgn(saved);
}

Boolean isScrollBarAt(WindowPtr window, Point global) {
  if (!window) return 0;
  Point local = global;
  GlobalToLocalWindow(window, &local);
  ControlHandle c = nullptr;
  return FindControl(local, window, &c) != 0 && c != nullptr;
}

// Prepares the globals for one bar, and must run before scrollActionProc or scrollWindowContents
// is used on it. The page size comes from gCurScrollInfo, so that has to belong to the bar's
// window. gScrollPart is left 0, the part autoScrollStep passes.
void beginScrollOnBar(ControlHandle bar) {
  long ref = GetControlReference(bar);
  ScrollInfoRec *info = gCurScrollInfo;
  if (ref < 0) {
    gScrollDir = kScrollHorizontal;
    gScrollPage = info ? info->hVisible : 0;
    gScrollUnit = (int32_t)-ref;
  } else {
    gScrollDir = kScrollVertical;
    gScrollPage = info ? info->vVisible : 0;
    gScrollUnit = (int32_t)ref;
  }
  gScrollPart = 0;
}

int scrollBarClick(WindowPtr window, Point global) {
  if (!window) return 0;
  Point local = global;
  GlobalToLocalWindow(window, &local);
  ControlHandle bar = nullptr;
  short part = FindControl(local, window, &bar);
  if (!bar || part == 0) return 0;
  // Done before beginScrollOnBar, which takes the page size from the current info.
  if (ScrollInfoRec *info = scrollInfoOf(window)) gCurScrollInfo = info;
  beginScrollOnBar(bar);
  int32_t arrow = gScrollArrowStep ? gScrollArrowStep : 1;
  switch (part) {
    case inUpButton: gScrollCount = -1; break;
    case inDownButton: gScrollCount = 1; break;
    // The page is divided into arrow steps because scrollActionProc multiplies the count again: a
    // page of 400 gives 10 steps of 40.
    case inPageUp: gScrollCount = -(gScrollPage / arrow); break;
    case inPageDown: gScrollCount = gScrollPage / arrow; break;
    case inThumb: {
      short before = GetControlValue(bar);
      // The toolbox moves the thumb and sets the value by itself, so no action procedure is
      // needed; the contents follow once, after the release.
      if (TrackControl(bar, local, nullptr) == inThumb)
        scrollContentsBy(window, before, GetControlValue(bar));
      return 1;
    }
    default: return 0;
  }
  // Set after beginScrollOnBar, which clears it, and before TrackControl starts calling the action
  // procedure.
  gScrollPart = part;
  TrackControl(bar, local, scrollActionProc);
  return 1;
}

void scrollActionProc(ControlHandle bar, short part) {
  // TrackControl passes part 0 when the mouse slides off the pressed part; the comparison pauses
  // scrolling until it returns. During autoscroll both sides are 0, so the step goes through.
  if (!bar || part != gScrollPart) return;
  int32_t before = GetControlValue(bar);
  int32_t value = before + gScrollCount * gScrollArrowStep;
  int32_t max = GetControlMaximum(bar);
  if (value > max) value = max;
  if (value < 0) value = 0;
  SetControlValue(bar, (short)value);
  // Passes the clamped value, so the pixels move as far as the bar did: one arrow step up from 30
  // stops at 0 and scrolls 30 units, not 40.
  scrollContentsBy(GetControlOwner(bar), before, value);
}

void scrollContentsBy(WindowPtr window, int32_t oldValue, int32_t newValue) {
  // Old minus new, because the picture moves against the bar: from 100 to 140 is a delta of -40,
  // which moves it up or left.
  if (oldValue != newValue) scrollWindowContents(window, oldValue - newValue);
}

// Shifts the pixels by delta bar units along gScrollDir, using the unit set by beginScrollOnBar. A
// window without scroll info of its own falls back to the current one.
void scrollWindowContents(WindowPtr window, int32_t delta) {
  ScrollInfoRec *info = scrollInfoOf(window);
  if (!info) info = gCurScrollInfo;
  if (!window || !info) return;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  // The views are stored in window pixels, so the origin must be (0, 0) and the clip wide open
  // before they are used for scrolling.
  SetOrigin(0, 0);
  Rect port = portOf(window);
  ClipRect(&port);
  short dh = 0, dv = 0;
  Rect view, strip;
  if (gScrollDir == kScrollHorizontal) {
    dh = clampShort(gScrollUnit * delta);
    view = info->hView;
    strip = Rect{(short)(port.bottom - kScrollBarWidth), port.left, port.bottom, port.right};
  } else {
    dv = clampShort(gScrollUnit * delta);
    view = info->vView;
    strip = Rect{port.top, (short)(port.right - kScrollBarWidth), port.bottom, port.right};
  }
  bool updateNow = true;
  if (!info->text) {
    // After a jump longer than the visible size none of the old pixels can be reused, so the whole
    // view is marked instead of being scrolled.
    if (labs(delta) > gScrollPage) {
      invalWindowBuffers(window, view, 3);
    } else {
      setBackground();
      RgnHandle uncovered = NewRgn();
      if (!allocFailed(uncovered)) {
        ScrollRect(&view, dh, dv, uncovered);
        // The window buffers get the same shift and the same uncovered region as the screen, so
        // that both show the same picture after the update.
        invalWindowBuffersRgn(window, uncovered, 3);
        scrollWindowBuffers(window, &view, dh, dv, uncovered);
        DisposeRgn(uncovered);
      } else {
        invalWindowBuffers(window, view, 3);
      }
    }
  } else {
    // TextEdit scrolls its own text and redraws it; what is left to move is the ruler band beside
    // it, which lies outside the text.
    TEScroll(dh, dv, info->text);
    Rect band = {0, 0, 0, 0};
    if (gScrollDir == kScrollHorizontal && info->vViewTop != info->hViewTop)
      band = Rect{(short)(port.top + info->hViewTop), info->hView.left, (short)(port.top + info->vViewTop),
                  info->hView.right};
    else if (gScrollDir == kScrollVertical && info->vViewLeft != info->hViewLeft)
      band = Rect{info->vView.top, (short)(port.left + info->hViewLeft), info->vView.bottom,
                  (short)(port.left + info->vViewLeft)};
    if (!EmptyRect(&band)) {
      RgnHandle uncovered = NewRgn();
      if (!allocFailed(uncovered)) {
        ScrollRect(&band, dh, dv, uncovered);
        Rect b;
        GetRegionBounds(uncovered, &b);
        InvalWindowRect(window, &b);
        DisposeRgn(uncovered);
      }
    } else {
      // Without a ruler band TEScroll has done the whole job, so no update is needed.
      updateNow = false;
    }
  }
  // The strip of the bar just moved: its thumb has changed, so the buffered copy there is stale.
  markWindowBuffersDirty(window, strip, 3);
  if (updateNow) updatePWindow(window, gScrollDir);
  SetPort(saved);
}

// At value 40, step 2 and a 24-pixel ruler the origin is 80 - 24 = 56, so document pixel 80 shows
// at window pixel 24, right beside the ruler.
void getScrollOrigin(WindowPtr window, short *h, short *v) {
  int32_t sh = 0, sv = 0;
  getScrollPos(scrollInfoOf(window), &sh, 0, &sv, 0);
  *h = clampShort(sh - gRulerLeft);
  *v = clampShort(sv - gRulerTop);
}

void resetOriginAndClip(WindowPtr window) {
  if (!window) return;
  SetPortWindowPort(window);
  SetOrigin(0, 0);
  Rect r;
  GetWindowPortBounds(window, &r);
  ClipRect(&r);
}

void setOriginFromScroll(WindowPtr window) {
  if (!window) return;
  SetOrigin(0, 0);
  short h, v;
  getScrollOrigin(window, &h, &v);
  SetOrigin(h, v);
  RgnHandle rgn = newViewRgn(scrollInfoOf(window), window);
  if (!rgn) return;
  // The clip is given in the port's local coordinates, and SetOrigin doesn't shift it, so the
  // region is moved by the new origin before it is set.
  OffsetRgn(rgn, h, v);
  SetClip(rgn);
  DisposeRgn(rgn);
}

/* ---- Autoscroll ---- */

int isOutsideView(Point pt) {
  Point origin;
  GetOrigin(&origin);
  short h = (short)(pt.h - origin.h), v = (short)(pt.v - origin.v);
  const Rect &view = gPWinRects[0];
  return h <= gPWinRects[6].left || h >= view.right || v <= gPWinRects[9].top || v >= view.bottom;
}

// Waits shrink as the mouse stays out: 30, 10, 6, 5, 4, 3, 2, 2, 2 and then 0, about a second in
// sum before scrolling runs at full speed.
int32_t autoScrollDelay(int32_t round) {
  if (round <= 0) return 0;
  if (round == 1) return 30;
  if (round < 10) return 20 / round;
  return 0;
}

// Returns 1 when the caller should scroll. Coming back inside resets the round count, so the next
// excursion starts with the long wait again.
int waitAutoScroll(Point pt) {
  if (!isOutsideView(pt)) {
    gAutoScrollRounds = 0;
    return 0;
  }
  gAutoScrollRounds++;
  int32_t ticks = autoScrollDelay(gAutoScrollRounds);
  if (!gAutoScroll && ticks > 0) gAutoScrollWait(ticks);
  Point now;
  // The mouse may have returned during the wait, so it is read again before a scroll is allowed.
  GetMouse(&now);
  if (isOutsideView(now)) return 1;
  gAutoScrollRounds = 0;
  return 0;
}

// Needs beginScrollOnBar first, for the direction and for the part 0 that scrollActionProc
// compares with.
void autoScrollStep(int32_t count) {
  gScrollCount = count;
  ScrollInfoRec *info = gCurScrollInfo;
  if (!info) return;
  ControlHandle bar = gScrollDir == kScrollHorizontal ? info->hBar : info->vBar;
  scrollActionProc(bar, 0);
}

/* One step towards the mouse, measured against the given views; 1 when it scrolled. */
static int autoScrollAgainst(const Rect &hView, const Rect &vView) {
  ScrollInfoRec *info = gCurScrollInfo;
  if (!info) return 0;
  Point mouse;
  GetMouse(&mouse);
  RgnHandle saved = NewRgn();
  if (allocFailed(saved)) return 0;
  GetClip(saved);
  GrafPtr port;
  GetPort(&port);
  // The clip in force may cover just the drawing or text area; it is opened to the whole port
  // while the bars are changed, and put back afterwards.
  ClipRect(&port->portRect);
  int scrolled = 0;
  // The axes are tested separately, so a mouse beyond a corner scrolls both ways in one call.
  // beginScrollOnBar runs again for the second bar because both share the gScroll globals.
  if (info->hBar && (mouse.h < hView.left || mouse.h > hView.right)) {
    beginScrollOnBar(info->hBar);
    autoScrollStep(mouse.h < hView.left ? -1 : 1);
    scrolled = 1;
  }
  if (info->vBar && (mouse.v < vView.top || mouse.v > vView.bottom)) {
    beginScrollOnBar(info->vBar);
    autoScrollStep(mouse.v < vView.top ? -1 : 1);
    scrolled = 1;
  }
  SetClip(saved);
  DisposeRgn(saved);
  return scrolled;
}

int autoScrollView(void) {
  ScrollInfoRec *info = gCurScrollInfo;
  if (!info) return 0;
  return autoScrollAgainst(info->hView, info->vView);
}

// Returns 1 on each path because a click loop that returns 0 makes TextEdit stop tracking the
// mouse.
Boolean textAutoScroll(void) {
  ScrollInfoRec *info = gCurScrollInfo;
  if (!info || !info->text) return 1;
  Rect view;
  TEGetViewRect(info->text, &view);
  Point mouse;
  GetMouse(&mouse);
  if (PtInRect(mouse, &view)) return 1;
  // The text's own view rectangle serves both directions, since the selection is dragged relative
  // to the text and not to the ruler bands.
  autoScrollAgainst(view, view);
  return 1;
}
