/*
 * lengthbox.cpp: the length read-outs below the tool palette (see lengthbox.h).
 */
#include "design/tools/lengthbox.h"

#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/prefsglobals.h"
#include "services/util/numbertext.h"

namespace {

/* Runs draw with the window's origin at (0, 0) and the clip on the box grown by 1 pixel; the
   origin, clip and pen come back afterwards. */
template <typename F>
void inBox(const Rect &box, F draw) {
  if (!gCurPatWindow) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // The port is switched before the origin, clip and pen are read, since those calls act on the
  // current port.
  SetPortWindowPort(gCurPatWindow);
  Point origin;
  GetOrigin(&origin);
  // If no region can be had, the box is still drawn, but the clip is not put back.
  RgnHandle clip = NewRgn();
  if (clip) GetClip(clip);
  PenState pen;
  GetPenState(&pen);
  // The origin is moved before ClipRect, which takes local coordinates.
  SetOrigin(0, 0);
  Rect r = box;
  InsetRect(&r, -1, -1);
  ClipRect(&r);
  PenNormal();
  draw(r);
  SetPenState(&pen);
  SetOrigin(origin.h, origin.v);
  if (clip) {
    SetClip(clip);
    DisposeRgn(clip);
  }
  if (saved) SetPort(saved);
}

}  // namespace

void lengthBoxRect(int index, Rect *out) {
  const Rect &tools = gPWinRects[5], &snaps = gPWinRects[6];
  const short bottom = tools.bottom > snaps.bottom ? tools.bottom : snaps.bottom;
  out->left = (short)(tools.left + kLengthBoxGap);
  out->right = (short)(snaps.right - kLengthBoxGap);
  // With the lower column bottom at 300, box 0 spans 303 to 323 and box 1 spans 326 to 346.
  out->top = (short)(bottom + kLengthBoxGap + index * (kLengthBoxHeight + kLengthBoxGap));
  out->bottom = (short)(out->top + kLengthBoxHeight);
}

void drawLengthBox(int index, double lengthCm) {
  Rect box;
  lengthBoxRect(index, &box);
  inBox(box, [&](const Rect &) {
    RGBForeColor(&gGrayPale);
    PaintRect(&box);
    ForeColor(blackColor);
    FrameRect(&box);
    Str255 text;
    inchesToText(lengthCm, text, 0);
    TextFont((short)gScreenFont);
    TextSize(gLabelSizeLarge);
    // Font and size must be set first, since StringWidth measures with the port's current text
    // settings. For a box from 10 to 110 and a width of 40 the text starts at 60 - 20 = 40.
    const short width = StringWidth(text);
    MoveTo((short)((box.left + box.right) / 2 - width / 2), (short)(box.bottom - 3));
    DrawString(text);
  });
}

void eraseLengthBox(int index) {
  Rect box;
  lengthBoxRect(index, &box);
  inBox(box, [&](const Rect &grown) {
    RGBForeColor(&gGrayPale);
    // grown reaches one pixel beyond the box on each side.
    PaintRect(&grown);
    ForeColor(blackColor);
  });
}
