/*
 * drawmarks.cpp: marks and labels (see drawmarks.h).
 */
#include "output/draw/drawmarks.h"

#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "patmodel/textstate.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/strutils.h"

// Clear, the Y arm of the axes symbol points down the window; set, it points up.
uint8_t gYAxisUp = 0;

namespace {

// Offsets are relative to p. The pen is left at the second point, and drawAxesSymbol relies on
// that for its relative Line and Move calls.
void stroke(Point p, short h0, short v0, short h1, short v1) {
  MoveTo((short)(p.h + h0), (short)(p.v + v0));
  LineTo((short)(p.h + h1), (short)(p.v + v1));
}

/* The four diagonal strokes of the cross, from 2 to 6 pixels off the centre. */
void crossStrokes(Point p) {
  stroke(p, -2, -2, -6, -6);
  stroke(p, 2, -2, 6, -6);
  stroke(p, 2, 2, 6, 6);
  stroke(p, -2, 2, -6, 6);
}

void rectAround(Point p, short l, short t, short r, short b, Rect *out) {
  SetRect(out, (short)(p.h + l), (short)(p.v + t), (short)(p.h + r), (short)(p.v + b));
}

// Reaches 60 pixels both above and below p, so the area covers the Y arm whichever way gYAxisUp
// points it.
void invalAxesArea(Point p) {
  GrafPtr port = tbCurrentPort();
  if (!port) return;
  Rect r;
  rectAround(p, -10, -60, 60, 60, &r);
  /* The window manager's rectangles are the port's own (origin 0) coordinates. */
  OffsetRect(&r, (short)-port->portRect.left, (short)-port->portRect.top);
  WindowPtr w = GetWindowFromPort(port);
  if (w) InvalWindowRect(w, &r);
}

}  // namespace

void drawXMark(Point p) {
  PenState ps;
  GetPenState(&ps);
  PenSize(2, 2);
  crossStrokes(p);
  SetPenState(&ps);
}

// The thin cross uses the caller's pen size and appears only in unlayered windows without a
// background colour; otherwise the strokes are two pixels wide.
void drawPointXMark(Point p) {
  if (!gBufferedDrawing && !gWindowBackOn) crossStrokes(p);
  else drawXMark(p);
}

// Drawn in exclusive-or, so a second call at the same point takes the mark away. drawXMark changes
// only the pen size, which leaves this mode in force.
void drawXMarkAt(DPoint model) {
  Point p;
  modelToViewPt(model, &p);
  PenState ps;
  GetPenState(&ps);
  PenMode(kModeXor);
  drawXMark(p);
  SetPenState(&ps);
}

// The zero-length stroke puts down a single pen dot at the centre.
void drawSmallXMark(Point p) {
  stroke(p, 0, 0, 0, 0);
  stroke(p, -1, -1, -2, -2);
  stroke(p, 1, -1, 2, -2);
  stroke(p, 1, 1, 2, 2);
  stroke(p, -1, 1, -2, 2);
}

void drawHandleSlash(Point p) {
  PenState ps;
  GetPenState(&ps);
  PenSize(2, 2);
  stroke(p, 1, -1, 4, -4);
  stroke(p, -1, 1, -4, 4);
  SetPenState(&ps);
}

void drawCornerMark(Point p) {
  MoveTo(p.h, p.v);
  LineTo(p.h, (short)(p.v + 5));
  LineTo((short)(p.h - 5), (short)(p.v + 5));
  LineTo(p.h, p.v);
}

// The pen hangs below and right of its point: one wide and five high, drawn from -2 to 2, it fills
// a 5 by 5 square centred on p.
void drawSquareMark(Point p) {
  PenState ps;
  GetPenState(&ps);
  PenSize(1, 5);
  stroke(p, -2, -2, 2, -2);
  SetPenState(&ps);
}

void drawCircleMark(Point p) {
  Rect r;
  // Right and bottom edges lie outside the shape, so -3 to 4 makes a circle seven pixels across
  // with p in the middle.
  rectAround(p, -3, -3, 4, 4, &r);
  FrameOval(&r);
}

void drawDiscMark(Point p) {
  Rect r;
  rectAround(p, -4, -4, 5, 5, &r);
  PaintOval(&r);
}

void drawVMark(Point p) {
  stroke(p, 0, 4, -3, -2);
  stroke(p, 0, 4, 3, -2);
  // Goes over the tip once more, two pixels long, to make the point of the V solid.
  stroke(p, 0, 4, 0, 3);
}

void drawTargetMark(Point p) {
  drawCircleMark(p);
  stroke(p, 0, -5, 0, 5);
  stroke(p, -5, 0, 5, 0);
}

void drawBoxHandles(const Rect *r) {
  PenState ps;
  GetPenState(&ps);
  PenSize(5, 5);
  const short midH = (short)((r->left + r->right) / 2);  /* C division: toward zero */
  const short midV = (short)((r->top + r->bottom) / 2);
  const short aH[8] = {r->left, midH, r->right, r->right, r->right, midH, r->left, r->left};
  const short aV[8] = {r->top, r->top, r->top, midV, r->bottom, r->bottom, r->bottom, midV};
  for (int i = 0; i < 8; i++) {
    // A zero-length line stamps the 5 by 5 pen once. The pen hangs right and down, so starting 2
    // pixels back centres it: a corner at 100 covers 98 to 102.
    MoveTo((short)(aH[i] - 2), (short)(aV[i] - 2));
    LineTo((short)(aH[i] - 2), (short)(aV[i] - 2));
  }
  SetPenState(&ps);
}

void drawAxesSymbol(Point p) {
  // With colour changes suppressed, as in the erase style, nothing is drawn; the area is
  // invalidated instead.
  if (gNoColorChange) {
    invalAxesArea(p);
    return;
  }
  PenState ps;
  GetPenState(&ps);
  TextStateRec ts;
  saveTextState(&ts);
  TextFont(gLabelFont);
  TextSize(gLabelSizeLarge);
  TextFace(bold);
  /* The origin moves by one pixel so that the 3-pixel pen is centred on the axis lines. */
  shiftOrigin(1, 1);
  PenSize(3, 3);
  stroke(p, 0, 0, 40, 0);
  // From the tip at (40, 0) one barb runs to (37, 3), the pen returns, and the other runs to (37,
  // -3). The last Move leads to (46, 6), where the X is written.
  Line(-3, 3);
  Move(3, -3);
  Line(-3, -3);
  Move(6 + 3, 6 + 3);
  DrawString((ConstStringPtr) "\x01X");
  // s turns the barbs back along the arm. Pointing down, the tip is (0, 40), the barbs end at (3,
  // 37) and (-3, 37), and the Y starts at (8, 46); pointing up, it starts at (8, -34).
  short s = gYAxisUp ? 3 : -3;
  stroke(p, 0, 0, 0, (short)(gYAxisUp ? -40 : 40));
  Line(3, s);
  Move(-3, (short)-s);
  Line(-3, s);
  Move(3 + 8, (short)(-s + 6));
  DrawString((ConstStringPtr) "\x01Y");
  shiftOrigin(-1, -1);
  restoreTextState(&ts);
  SetPenState(&ps);
}

// p is the left end of the text's baseline. A text 30 pixels wide in size 12 at (100, 50) gives
// left 98, top 36, right 132, bottom 52. With restoreText 0 the label font stays set for the
// caller to draw with, and the caller must restore the text state.
void labelBoxRect(ConstStringPtr text, Point p, int large, Rect *out, int restoreText) {
  TextStateRec ts;
  saveTextState(&ts);
  short size = large ? gLabelSizeLarge : gLabelSizeSmall;
  TextFont(gLabelFont);
  TextSize(size);
  short w = StringWidth(text);
  SetRect(out, p.h, (short)(p.v - size), (short)(p.h + w), p.v);
  InsetRect(out, -2, -2);
  if (restoreText) restoreTextState(&ts);
}

void drawBoxedLabel(ConstStringPtr text, Point p, int large, int coloured, RGBColor textColour,
                    int boxed, RGBColor boxColour) {
  TextStateRec ts;
  saveTextState(&ts);
  Rect r;
  // Passing 0 keeps the label font and size in force for DrawString below; the state saved above
  // undoes them at the end.
  labelBoxRect(text, p, large, &r, 0);
  if (boxed) {
    RGBBackColor(&boxColour);
    EraseRect(&r);
    // The port's earlier background is not read back: after a boxed label it is the window
    // background colour, or white when that preference is off.
    RGBColor back = gWindowBackOn ? gWindowBackColor : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&back);
  }
  RGBColor fore;
  if (coloured) {
    GetForeColor(&fore);
    RGBForeColor(&textColour);
  }
  MoveTo(p.h, p.v);
  DrawString(text);
  if (coloured) RGBForeColor(&fore);
  restoreTextState(&ts);
}
