/*
 * rulers.cpp: rulers, ruler marks, coordinate read-outs and the page-size dialog (see
 * rulers.h).
 */
#include "shell/views/rulers.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "geometry/lines.h"
#include "geometry/pickradius.h"
#include "geometry/units.h"
#include "output/draw/drawglobals.h"
#include "patmodel/current.h"
#include "patmodel/docview.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/textstate.h"
#include "patmodel/tracking.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "shell/views/screenbounds.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"
#include "shell/windows/scrollbars.h"

// Draws the rulers, mouse marks and read-outs of a pattern window and runs the dialog that changes
// its page. The ruler origin must be set first, by setupPWindowRulers or setRulerOffsets, because
// marks, read-outs and invalidation measure from it. A mouse move goes through readoutCore, which
// turns the position into text, draws the fields and then moves the XOR marks. New page values are
// checked before they reach the document; zoom limits, pattern offsets and scroll totals follow.
// Several routines work on gCurPatWindow or gCurPatDoc, so callers swap these briefly.
short gTickLong = 5, gTickShort = 3;
// Scroll position at the last drawRulers call, which compares it with the present one to decide
// which ruler to draw again.
Point gLastRulerScroll = {0, 0};
// Length-prefixed texts by field: 0 and 1 the position, 2 and 3 the drag's offsets, 4 its length,
// 5 its angle.
Str255 gReadoutTexts[kReadoutTexts];
// Set to 1 only when the dialog has really changed the page; cancelling or confirming the same
// values leaves 0.
uint8_t gPageDlgResult = 0;

namespace {

const RGBColor kPaletteBackColor = {0xF332, 0xF332, 0xF332};
const RGBColor kFrameColor = {0x61A8, 0x61A8, 0x61A8};
constexpr short kRulerBandTop = 28;
constexpr short kRulerBottom = 52;

// Null for a null window, a window without info and a window that is not a pattern window, so
// callers need just this one test.
PatDoc **docOf(WindowPtr window) {
  WindowInfoRec **info = window ? getWindowInfo(window) : nullptr;
  return info && (*info)->winType == kWinPattern ? (*info)->doc : nullptr;
}

/* Half away from zero, as every rounding here. */
int32_t rnd(double d) { return roundHalfAway(d); }

/* Floor division of integers. */
int32_t floorDiv(int32_t a, int32_t b) {
  // C++ division truncates toward zero, so a negative inexact quotient is lowered by one: -6 / 5
  // gives -1 and becomes -2.
  int32_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
  return q;
}

void line(int32_t h0, int32_t v0, int32_t h1, int32_t v1) {
  MoveTo((short)h0, (short)v0);
  LineTo((short)h1, (short)v1);
}

// Labels show the distance from the origin without a sign: -10 and 10 both read "10".
void numberLabel(int32_t t, Str255 out) {
  char buf[24];
  snprintf(buf, sizeof buf, "%ld", (long)(t < 0 ? -(long)t : (long)t));
  size_t n = strlen(buf);
  out[0] = (unsigned char)n;
  memcpy(out + 1, buf, n);
}

void clipTo(const Rect &r) { ClipRect(&r); }

/* Ruler units and scale of a document: pixels per unit, origin in units, labels every n. */
void rulerUnits(PatDoc **doc, double *z, double *ox, double *oy, int *n) {
  DocStateRec *st = *(*doc)->state;
  *z = st->pixelsPerCm;
  *ox = st->readoutOrigin.x;
  *oy = st->readoutOrigin.y;
  *n = 5;
  if ((*doc)->units == kUnitsImperial) {
    *z = st->pixelsPerCm * 2.54;
    *ox /= 2.54;
    *oy /= 2.54;
    *n = 12;
  }
}

/* The marks of one ruler from start to end (window pixels along it); pos(t) the window position
   of the value t. */
struct RulerRun {
  // Pixels per unit and the origin in units, as rulerUnits delivers them.
  double z, o;
  // Label step, tick step, ticks per label step and the approximate tick spacing in pixels; s
  // equals n * m.
  int32_t s, m, n, p;
  int32_t offset;   /* gRulerTop or gRulerLeft */
  int32_t scroll;   /* v or h */
  // The product is rounded before the scroll is taken off, so a mark keeps its place relative to
  // the drawing at any scroll position. With offset 52, z 5, o 2, t 10 and scroll 30 the result is
  // 52 + 60 - 30 = 82.
  int32_t pos(int32_t t) const { return offset + rnd(z * (t + o)) - scroll; }
};

void drawVerticalMarks(const RulerRun &r, int32_t start, int32_t end) {
  int32_t rangeStart = start - r.offset;  /* scrolled pixels from the ruler's zero offset */
  // Finds a labelled value at or before the start, and needs the floor for values left of the
  // origin. With z 5, s 5, origin 30 and 120 scrolled pixels, 24 - 30 = -6 gives -10, at pixel
  // 100; truncation would give -5, at pixel 125, and leave a gap.
  int32_t t0 = r.s * floorDiv(rnd(rangeStart / r.z) - rnd(r.o), r.s);
  for (int32_t t = t0;; t += r.s) {
    int32_t y = r.pos(t);
    if (y > end) break;
    line(gRulerBandLeft, y, gRulerLeft, y);
    Str255 label;
    numberLabel(t, label);
    short w = StringWidth(label);
    // A label that fits starts at the band's left side, which leaves room for the ticks on the
    // right. A wider one is set against the ruler line instead and runs over on the left, where
    // the clip cuts it.
    if (gRulerLeft - w > gRulerBandLeft + 1) MoveTo((short)(gRulerBandLeft + 1), (short)(y - 1));
    else MoveTo((short)(gRulerLeft - w), (short)(y - 1));
    DrawString(label);
    for (int32_t k = 1; k <= r.n - 2; k++) {
      int32_t yk = r.pos(t + k * r.m);
      line(gRulerLeft, yk, gRulerLeft - gTickLong, yk);
    }
    // The last tick stands just above the next labelled line, level with that line's label, so its
    // length depends on the number's width. It is long beside one digit, short beside two, and
    // left out from 99 on unless the ticks are more than 9 pixels apart.
    int32_t u = t + (r.n - 1) * r.m;
    int32_t yu = r.pos(u);
    if (u > -10 && u < 10) line(gRulerLeft, yu, gRulerLeft - gTickLong, yu);
    else if (u < 99 || r.p > 9) line(gRulerLeft, yu, gRulerLeft - gTickShort, yu);
  }
}

void drawHorizontalMarks(const RulerRun &r, int32_t start, int32_t end) {
  int32_t rangeStart = start - r.offset;
  int32_t t0 = r.s * floorDiv(rnd(rangeStart / r.z) - rnd(r.o), r.s);
  for (int32_t t = t0;; t += r.s) {
    int32_t x = r.pos(t);
    // A label stands to the left of its own line, so the caller sets the end beyond the port: a
    // line out of sight can still have a visible label.
    if (x > end) break;
    line(x, kRulerBandTop, x, kRulerBottom);
    Str255 label;
    numberLabel(t, label);
    short w = StringWidth(label);
    MoveTo((short)(x - 1 - w), 40);
    DrawString(label);
    for (int32_t k = 1; k <= r.n - 1; k++) {
      int32_t xk = r.pos(t + k * r.m);
      line(xk, kRulerBottom, xk, kRulerBottom - gTickLong);
    }
  }
}

/* ---- Ruler marks ---- */

struct MarkState {
  // With the scroll positions below, this tells where the old marks are now, which is what
  // removing them by XOR requires.
  Point pos = {0, 0};      /* window point where the marks were drawn */
  int32_t h = 0, v = 0;    /* scroll positions then */
  // True while no marks are on the screen; a further XOR would then draw marks instead of removing
  // them.
  bool hidden = true;
};
MarkState gMarks;

// Drawing twice at the same point restores the pixels. The limits are tested here so that a mark
// skipped when drawn is skipped again when it should be removed.
void xorMark(Point p, bool horizontal) {
  if (horizontal) {
    if (p.h <= gRulerLeft) return;
    line(p.h, kRulerBottom, p.h, kRulerBottom - kRulerWidth);
  } else {
    if (p.v <= gRulerTop) return;
    line(gRulerLeft, p.v, gRulerLeft - kRulerWidth, p.v);
  }
}

/* ---- Read-outs ---- */

struct ReadoutState {
  // No real mouse position equals this start value, so the first call draws even without force.
  Point lastMouse = {-32768, -32768};
  // True while fields 2 to 5 are blank, which lets a plain mouse move redraw just the two position
  // fields.
  bool idle = true;
};
// One state for each public entry point, so neither mistakes the other's last mouse position for
// its own; the texts in gReadoutTexts are shared.
ReadoutState gReadout, gReadoutAt;
// The length byte 12 followed by twelve spaces.
const unsigned char kBlank[] = "\x0c            ";

// Copies the length byte and the characters after it, so the text must be length-prefixed.
void setReadoutText(int k, ConstStringPtr text) { memcpy(gReadoutTexts[k], text, (size_t)text[0] + 1); }

void lengthText(double cm, Str255 out) { inchesToText(cm, out, 52); }

void drawReadoutField(WindowPtr window, int k) {
  /* A field that holds a typed value, or is being typed into, shows that instead. */
  PatDoc **doc = docOf(window);
  if (doc && (k == (*(*doc)->state)->entryMode || gEntryStates[k] != kEntryStateEmpty)) return;
  Rect r;
  readoutFieldRect(k, &r);
  Rect port;
  GetWindowPortBounds(window, &port);
  // Fields that begin beyond the window's right side are not drawn.
  if (r.left >= port.right) return;
  drawReadoutText(&r, gReadoutTexts[k]);
}

}  // namespace

// Draws in black on white and puts the colours and text state back, since it is called in the
// middle of other drawing in the same port.
void drawReadoutText(const Rect *r, ConstStringPtr text) {
  RGBColor back, fore;
  GetBackColor(&back);
  GetForeColor(&fore);
  TextStateRec held;
  saveTextState(&held);
  BackColor(whiteColor);
  EraseRect(r);
  ForeColor(blackColor);
  TextFont((short)gScreenFont);
  TextSize(gLabelSizeLarge);
  MoveTo((short)(r->left + 2), (short)(r->bottom - 5));
  DrawString(text);
  restoreTextState(&held);
  RGBForeColor(&fore);
  RGBBackColor(&back);
}

namespace {

// Shared body of the two read-out calls. Without a drag it uses the mouse, and with one it uses
// start and current, which are already document pixels. Both exits must restore the origin and the
// port.
void readoutCore(ReadoutState &state, int drag, int force, DPoint start, DPoint current) {
  WindowPtr window = gCurPatWindow;
  PatDoc **doc = docOf(window);
  if (!doc) return;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  Point origin;
  GetOrigin(&origin);
  // With the origin at zero, the mouse position and the field rectangles are in the same window
  // coordinates.
  SetOrigin(0, 0);
  int32_t h = 0, v = 0;
  getScrollPos(scrollInfoOf(window), &h, 0, &v, 0);
  Point mouse;
  GetMouse(&mouse);
  // The mouse has not moved, so the texts still hold; the marks are drawn again only if the window
  // has scrolled under them.
  if (!force && mouse.h == state.lastMouse.h && mouse.v == state.lastMouse.v) {
    drawRulerMarks(mouse, h, v, 1, 0);
    SetOrigin(origin.h, origin.v);
    SetPort(saved);
    return;
  }
  DocStateRec *st = *(*doc)->state;
  double z = st->pixelsPerCm, ox = st->readoutOrigin.x, oy = st->readoutOrigin.y;
  Str255 t;
  if (!drag) {
    // This is the inverse of RulerRun::pos. With the mouse at 140, scroll 60, gRulerLeft 100, z 5
    // and origin 2, the value is 100 / 5 - 2 = 18, and the ruler draws 18 at 100 + 5 * 20 - 60 =
    // 140.
    lengthText((mouse.h + h - gRulerLeft) / z - ox, t);
    setReadoutText(0, t);
    lengthText((mouse.v + v - gRulerTop) / z - oy, t);
    setReadoutText(1, t);
    // First call after a drag: the drag fields are blanked once and all fields are drawn, then
    // idle keeps later moves short.
    if (!state.idle) {
      for (int k = 2; k <= 5; k++) setReadoutText(k, kBlank);
      state.idle = true;
      for (int k = 0; k < kReadoutTexts; k++) drawReadoutField(window, k);
    } else {
      drawReadoutField(window, 0);
      drawReadoutField(window, 1);
    }
  } else {
    state.idle = false;
    // No scroll or ruler offset is added here, unlike for the mouse above.
    lengthText(current.x / z - ox, t);
    setReadoutText(0, t);
    lengthText(current.y / z - oy, t);
    setReadoutText(1, t);
    double dx = (current.x - start.x) / z, dy = (current.y - start.y) / z;
    lengthText(dx, t);
    setReadoutText(2, t);
    lengthText(dy, t);
    setReadoutText(3, t);
    lengthText(sqrt(dx * dx + dy * dy), t);
    setReadoutText(4, t);
    double angle = 0;
    // When no angle can be computed, field 5 keeps its former text.
    if (dragAngle(start, current, &angle)) {
      uint8_t was = gFormatAsLength;
      // The flag is global, so it is cleared just for formatting the angle and then put back for
      // the lengths.
      gFormatAsLength = 0;
      realToFormatText(angle, t, 52);
      gFormatAsLength = was;
      setReadoutText(5, t);
    }
    for (int k = 0; k < kReadoutTexts; k++) drawReadoutField(window, k);
  }
  // Must come before the origin is restored, because the marks are placed in window coordinates.
  drawRulerMarks(mouse, h, v, 0, 0);
  state.lastMouse = mouse;
  SetOrigin(origin.h, origin.v);
  SetPort(saved);
}

/* ---- Page dialog ---- */

const short kUnitRadios[2] = {6, 7};
Str255 gUnitTexts[2];  /* metric, imperial */

// Shows string n through the alert's first parameter, with the other three empty, then draws the
// default button's outline in the dialog again.
void showPageMessage(DialogPtr dialog, short n) {
  Str255 text;
  GetIndString(text, kBeepStrList, n);
  static const unsigned char kNone[1] = {0};
  ParamText(text, kNone, kNone, kNone);
  showAlertKind(kErrorAlertId, 2);
  outlineDefaultButton(dialog);
}

int32_t readRoundedItem(DialogPtr dialog, short item) {
  Str255 text;
  getItemText(dialog, item, text);
  // Starts at 0, so if textToReal stores nothing the item counts as 0, which applyPageSizeDialog
  // refuses. Rounding comes before that test: 0.5 becomes 1 and passes, 0.4 becomes 0.
  double value = 0;
  textToReal(text, &value);
  return rnd(value);
}

void writeNumberItem(DialogPtr dialog, short item, int32_t n) { setItemLong(dialog, item, n); }

void selectWidth(DialogPtr dialog) { SelectDialogItemText(dialog, 8, 0, 32767); }

} // namespace

// String number of the refusal from the latest applyPageSizeDialog call, 0 if there was none.
short gPageDlgMessage = 0;

/* ---- Set-up ---- */

void setupPWindowRulers(WindowPtr window) {
  PatDoc **doc = docOf(window);
  gTickShort = 3;
  gRulerBandLeft = gPaletteWidth;
  gRulerBandTop = kRulerBandTop;
  gRulerTop = kRulerBottom;
  gRulerLeft = (short)(gPaletteWidth + kRulerWidth);
  if (doc && !((*(*doc)->state)->dispA & kDispARulers)) shiftScrollInsets(scrollInfoOf(window), window, kRulerWidth, 0);
  gTickLong = 5;
  if (!doc) return;
  setScrollTotalsFromPage(window);
  calcMaxZoom(doc);
  PatDoc **savedDoc = gCurPatDoc;
  // reapplyAllPatOffsets takes no document, so gCurPatDoc points to this window's document for the
  // call and is put back afterwards.
  gCurPatDoc = doc;
  reapplyAllPatOffsets();
  gCurPatDoc = savedDoc;
}

// Makes the offsets follow the current window. With rulers hidden, or no window, the drawing
// starts at the band's top, 28 instead of 52, and directly beside the palette.
void setRulerOffsets(void) {
  bool shown = gCurPatWindow && rulersShown(gCurPatWindow);
  gRulerTop = shown ? kRulerBottom : kRulerBandTop;
  gRulerLeft = (short)(gPaletteWidth + (shown ? kRulerWidth : 0));
  gRulerBandLeft = gPaletteWidth;
  gRulerBandTop = kRulerBandTop;
}

void setScrollTotalsFromPage(WindowPtr window) {
  PatDoc **doc = docOf(window);
  ScrollInfoRec *info = scrollInfoOf(window);
  if (!doc || !info) return;
  double f = (*doc)->units == kUnitsImperial ? 2.54 : 1.0;
  // The page is rounded to whole centimetres before it is scaled: 11 inches are 27.94 cm, taken as
  // 28, which gives 140 pixels at 5 pixels per centimetre.
  int32_t heightCm = rnd((*doc)->pageHeight * f), widthCm = rnd((*doc)->pageWidth * f);
  double ppc = (*(*doc)->state)->pixelsPerCm;
  setScrollTotal(info, rnd(heightCm * ppc), kScrollVertical);
  setScrollTotal(info, rnd(widthCm * ppc), kScrollHorizontal);
}

/* ---- Rulers ---- */

void rulerSteps(double z, int n, int32_t *labelStep, int32_t *tickStep) {
  int32_t s = n;
  // At 5 pixels per unit or more each unit gets a tick. Below that the step grows in whole
  // multiples of n, so the tick step stays an integer: z 2 and n 5 give (int)(2.5 + 0.99) = 3,
  // thus labels every 15 and ticks every 3 units.
  if (!(z > 5.0 || fabs(z - 5.0) < 0.0001)) s = n * (int32_t)(5.0 / z + 0.99);
  *labelStep = s;
  *tickStep = s / n;
}

/* The stretch [start, end) of one ruler drawn again after a scroll along it from last to pos:
   lo and hi are the scroll frame's sides along the ruler, portEnd the port's far side,
   rulerOrigin where the ruler's marks start and g the step between labelled marks. Only the
   part that the scroll uncovered is drawn, widened to whole steps. */
static void rulerStripAfterScroll(int32_t pos, int32_t last, int32_t lo, int32_t hi,
                                  int32_t portEnd, int32_t rulerOrigin, int32_t g, int32_t *start,
                                  int32_t *end) {
  if (pos > last) {
    int32_t d = pos - last;
    int32_t c = lo + pos > hi - d ? lo + pos : hi - d;
    *start = (c / g) * g;
    *end = portEnd + g;
  } else {
    int32_t d = last - pos;
    *start = (pos / g) * g + rulerOrigin;
    int32_t e = *start + ((d / g) + 1) * g;
    *end = hi + g < e ? hi + g : e;
  }
}

void drawRulers(WindowPtr window, int direction, int still) {
  PatDoc **doc = docOf(window);
  if (!doc || !((*(*doc)->state)->dispA & kDispARulers)) return;
  Rect port;
  GetWindowPortBounds(window, &port);
  ScrollInfoRec *info = scrollInfoOf(window);
  Rect frame;
  getScrollFrameRect(info, window, &frame);
  RgnHandle savedClip = NewRgn();
  if (savedClip) GetClip(savedClip);
  int32_t h = 0, v = 0;
  getScrollPos(info, &h, 0, &v, 0);

  double z, ox, oy;
  int n;
  rulerUnits(doc, &z, &ox, &oy, &n);
  // The steps and the first mark are found by dividing by z, so it must be positive.
  if (z <= 0) z = 1;
  int32_t s, m;
  rulerSteps(z, n, &s, &m);
  // Redraw step in pixels, somewhat more than n units, and the tick spacing derived from it. With
  // n 5 and z 5 they are 30 and 6; with z 3 the sum is 20, so the minimum of 25 and 5 applies.
  int32_t g = n + rnd(n * z), p = rnd((double)g / n);
  if (g < 25) {
    g = 25;
    p = 5;
  }
  int32_t lastV = gLastRulerScroll.v, lastH = gLastRulerScroll.h;
  // Direction 0, or a scroll position that has not changed, draws both rulers. Otherwise 1 draws
  // the horizontal and 2 the vertical ruler, and only if that coordinate has changed.
  bool full = direction == 0 || (h == lastH && v == lastV);
  bool doV = full || (direction == 2 && v != lastV);
  bool doH = full || (direction == 1 && h != lastH);
  int32_t vStart = 0, vEnd = 0, hStart = 0, hEnd = 0;
  if (full) {
    // The starts still contain the scroll, while the ends are window pixels. With v 130 and g 30,
    // the start is gRulerTop + 120, just before the visible edge, so a mark cut by the edge is
    // drawn too.
    vStart = (v / g) * g + gRulerTop;
    vEnd = port.bottom + g;
    hStart = (h / g) * g + gRulerLeft;
    hEnd = port.right + g;
  }
  if (!full && doH)
    rulerStripAfterScroll(h, lastH, frame.left, frame.right, port.right, gRulerLeft, g, &hStart,
                          &hEnd);
  if (!full && doV)
    rulerStripAfterScroll(v, lastV, frame.top, frame.bottom, port.bottom, gRulerTop, g, &vStart,
                          &vEnd);

  PenState pen;
  GetPenState(&pen);
  GrafPtr port0;
  GetPort(&port0);
  short font = port0->txFont, size = port0->txSize;
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  PenNormal();
  PenMode(patCopy);
  TextFont((short)gScreenFont);
  TextSize(gLabelSizeSmall);
  RGBForeColor(&kFrameColor);
  RGBBackColor(&kPaletteBackColor);

  if (doV) {
    clipTo(frame);
    line(gRulerLeft, frame.top + kRulerBandTop, gRulerLeft, frame.bottom);
    Rect c = {kRulerBottom, gRulerBandLeft, frame.bottom, frame.right};
    clipTo(c);
    Rect band = {kRulerBottom, gRulerBandLeft, frame.bottom, (short)(gRulerBandLeft + kRulerWidth)};
    band.right = (short)(gRulerLeft);
    EraseRect(&band);
    RulerRun r{z, oy, s, m, n, p, gRulerTop, v};
    drawVerticalMarks(r, vStart, vEnd);
    /* The corner where the two ruler lines cross moves with the scrolled pixels: drawn again
       with the ruler that moved. */
    clipTo(frame);
    line(gRulerBandLeft, gRulerTop, gRulerLeft, gRulerTop);
  }
  if (doH) {
    Rect c = {kRulerBandTop, gRulerBandLeft, frame.bottom, frame.right};
    clipTo(c);
    line(gRulerBandLeft, gRulerTop, frame.right, gRulerTop);
    Rect c2 = {kRulerBandTop, gRulerLeft, frame.bottom, frame.right};
    // Narrowed to the right of the vertical ruler, so that labels, which extend left of their
    // lines, cannot run into the corner.
    clipTo(c2);
    Rect band = {(short)(kRulerBandTop + 1), gRulerLeft, kRulerBottom, port.right};
    EraseRect(&band);
    const Rect &endButton = gPWinRects[8];
    // The band was erased up to the port's right side, which takes this dividing line with it.
    if (!EmptyRect(&endButton)) line(endButton.left, kRulerBandTop, endButton.left, kRulerBottom);
    line(gRulerLeft - 1, kRulerBandTop, gRulerLeft - 1, kRulerBottom);
    RulerRun r{z, ox, s, m, n, p, gRulerLeft, h};
    drawHorizontalMarks(r, hStart, hEnd);
    clipTo(frame);
    line(gRulerLeft, frame.top + kRulerBandTop, gRulerLeft, kRulerBottom);
  }
  // Both coordinates are stored whichever ruler was drawn; the next call compares with them.
  gLastRulerScroll.v = (short)v;
  gLastRulerScroll.h = (short)h;

  if (still) {
    DocStateRec *st = *(*doc)->state;
    double f = (*doc)->units == kUnitsImperial ? 2.54 : 1.0;
    // Page size in pixels less the scroll, which gives the page's far edge relative to the ruler
    // origin. A page 100 cm wide at zoom 1 with h 200 ends at 500 - 200 = 300, and the area beyond
    // is painted in the frame colour.
    int32_t pw = rnd((*doc)->pageWidth * f * 5 * st->zoom) - h;
    int32_t ph = rnd((*doc)->pageHeight * f * 5 * st->zoom) - v;
    clipTo(frame);
    if (pw + gRulerLeft < frame.right) {
      Rect r = {(short)(kRulerBottom + 1), (short)(pw + gPaletteWidth + kRulerWidth), frame.bottom, frame.right};
      PaintRect(&r);
    }
    if (ph + gRulerTop < frame.bottom) {
      Rect r = {(short)(ph + kRulerBottom), (short)(frame.left + gPaletteWidth + kRulerWidth + 1), frame.bottom,
                frame.right};
      PaintRect(&r);
    }
  }
  SetPenState(&pen);
  TextFont(font);
  TextSize(size);
  RGBForeColor(&fore);
  RGBBackColor(&back);
  if (savedClip) {
    SetClip(savedClip);
    DisposeRgn(savedClip);
  }
}

// Marks both ruler bands for redrawing, using the present offsets. While setRulerOffsets has the
// rulers hidden, the vertical band has no width.
void invalRulers(void) {
  WindowPtr window = gCurPatWindow;
  if (!window) return;
  Rect h = {kRulerBandTop, gRulerLeft, kRulerBottom, gPWinRects[0].right};
  Rect v = {kRulerBottom, gRulerBandLeft, gPWinRects[0].bottom, gRulerLeft};
  InvalWindowRect(window, &h);
  InvalWindowRect(window, &v);
}

/* ---- Ruler marks ---- */

void drawRulerMarks(Point mouse, int32_t h, int32_t v, int onlyIfScrolled, int hide) {
  WindowPtr window = gCurPatWindow;
  if (!window || !rulersShown(window)) return;
  if (onlyIfScrolled && h == gMarks.h && v == gMarks.v) return;
  // Leaving the drawing area counts as a request to hide the marks.
  if (!PtInRect(mouse, &gPWinRects[0])) hide = 1;
  if (hide && gMarks.hidden) return;
  PenState pen;
  GetPenState(&pen);
  RgnHandle savedClip = NewRgn();
  if (savedClip) GetClip(savedClip);
  Pattern gray;
  GetQDGlobalsGray(&gray);
  PenNormal();
  PenMode(patXor);
  PenPat(&gray);
  Rect port;
  GetWindowPortBounds(window, &port);
  Rect hBand = {kRulerBandTop, gRulerLeft, kRulerBottom, port.right};
  Rect vBand = {kRulerBottom, gRulerBandLeft, port.bottom, gRulerLeft};
  Point old = gMarks.pos;
  // The old marks moved with the scrolled pixels. Drawn at 300 with scroll 100, a mark is at 270
  // once the scroll is 130, and must be removed there.
  old.h = (short)(old.h + (gMarks.h - h));
  old.v = (short)(old.v + (gMarks.v - v));
  if (!gMarks.hidden) {
    ClipRect(&hBand);
    // A mark scrolled out of its band is no longer there, so drawing it again would leave a stray
    // line.
    if (old.h > hBand.left && old.h < hBand.right) xorMark(old, true);
    if (!hide) xorMark(mouse, true);
    ClipRect(&vBand);
    if (old.v > vBand.top && old.v < vBand.bottom) xorMark(old, false);
    if (!hide) xorMark(mouse, false);
  } else {
    ClipRect(&hBand);
    xorMark(mouse, true);
    ClipRect(&vBand);
    xorMark(mouse, false);
  }
  if (hide) {
    gMarks.hidden = true;
  } else {
    gMarks.pos = mouse;
    gMarks.hidden = false;
  }
  // Stored together with the position just drawn; the next removal depends on the pair.
  gMarks.h = h;
  gMarks.v = v;
  SetPenState(&pen);
  if (savedClip) {
    SetClip(savedClip);
    DisposeRgn(savedClip);
  }
}

void hideRulerMarks(WindowPtr window) {
  if (!docOf(window)) return;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  Point origin;
  GetOrigin(&origin);
  SetOrigin(0, 0);
  int32_t h = 0, v = 0;
  getScrollPos(scrollInfoOf(window), &h, 0, &v, 0);
  WindowPtr savedWindow = gCurPatWindow;
  // drawRulerMarks works on gCurPatWindow, so the given window takes that place during the call.
  gCurPatWindow = window;
  drawRulerMarks(Point{-32768, -32768}, h, v, 0, 1);
  gCurPatWindow = savedWindow;
  SetOrigin(origin.h, origin.v);
  SetPort(saved);
}

/* ---- Read-outs ---- */

void readoutFieldRect(int k, Rect *out) {
  *out = k >= 0 && k < kReadoutFieldCount ? gReadoutRects[k + 1] : Rect{0, 0, 0, 0};
}

bool dragAngle(DPoint start, DPoint current, double *degrees) {
  double dx = current.x - start.x, dy = current.y - start.y;
  // Start and current practically coincide, so there is no direction and the angle is given as 0.
  if (fabs(dx) < 0.0001 && fabs(dy) < 0.0001) {
    *degrees = 0;
    return true;
  }
  if (start.x == current.x) {
    *degrees = current.y < start.y ? 90 : -90;
    return true;
  }
  if (start.y == current.y) {
    *degrees = current.x < start.x ? 180 : 0;
    return true;
  }
  int side = 0;
  // The angle is measured at start against a point directly to its right. A drag from (0, 0) to
  // (1, -1) gives 45 degrees, one to (1, 1) gives -45.
  DPoint right = makeDPt(start.x + 1.0, start.y);
  double c = cosAngleAtPts(start, current, right, &side);
  // Such a cosine has no angle; degrees is left untouched.
  if (c > 1.0) return false;
  double a = acosDeg(c);
  *degrees = current.y < start.y ? a : -a;
  return true;
}

// For drags whose current point is in real coordinates; drawCoordReadoutAt takes an integer point
// and keeps its own state.
void drawCoordReadout(int drag, int force, DPoint start, DPoint current) {
  readoutCore(gReadout, drag, force, start, current);
}

void drawCoordReadoutAt(int drag, int force, DPoint start, Point current) {
  readoutCore(gReadoutAt, drag, force, start, makeDPt(current.h, current.v));
}

/* ---- Page ---- */

long doPageSizeDialog(void) {
  traceCmd("doPageSizeDialog", 0, 0, 0, 0);
  if (!gCurPatDoc || !gCurPatWindow) return 0;
  gPageDlgResult = 0;
  runModalDialog(kPageSizeDialogId, pageSizeDialogProc);
  if (gPageDlgResult != 1) return 0;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(gCurPatWindow);
  SetOrigin(0, 0);
  Rect port;
  GetWindowPortBounds(gCurPatWindow, &port);
  Rect r = {kReadoutBarHeight, gPaletteWidth, port.bottom, port.right};
  InvalWindowRect(gCurPatWindow, &r);
  SetPort(saved);
  return 1;
}

void initPageSizeDialog(DialogPtr dialog, ConstStringPtr unitText) {
  PatDoc *doc = *gCurPatDoc;
  setRadioGroup(dialog, doc->units == kUnitsImperial ? 7 : 6, 2, kUnitRadios);
  setItemText(dialog, 10, unitText);
  setItemText(dialog, 11, unitText);
  writeNumberItem(dialog, 8, doc->pageWidth);
  writeNumberItem(dialog, 9, doc->pageHeight);
  selectWidth(dialog);
}

// Runs until input ends, the dialog is cancelled or the values are accepted; the document stays
// untouched until applyPageSizeDialog takes them.
void pageSizeDialogProc(DialogPtr dialog) {
  GetIndString(gUnitTexts[0], kPromptStrList, 2);
  GetIndString(gUnitTexts[1], kPromptStrList, 4);
  initPageSizeDialog(dialog, gUnitTexts[(*gCurPatDoc)->units == kUnitsImperial ? 1 : 0]);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  uint8_t shownUnits = (*gCurPatDoc)->units == kUnitsImperial ? kUnitsImperial : kUnitsMetric;
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == 0) {  /* no more input can come */
      gPageDlgResult = 0;
      return;
    }
    if (item == 1) {
      // A refused entry keeps the dialog open with the width selected for retyping.
      if (applyPageSizeDialog(dialog)) return;
      selectWidth(dialog);
    } else if (item == 2) {
      gPageDlgResult = 0;
      return;
    } else if ((item == 6 || item == 7) && shownUnits != (item == 6 ? kUnitsMetric : kUnitsImperial)) {
      /* The units the dialog shows are kept here: a radio button may already be on when its
         click is reported. */
      shownUnits = item == 6 ? kUnitsMetric : kUnitsImperial;
      setRadioGroup(dialog, item, 2, kUnitRadios);
      // The numbers are converted and rounded to whole units, so switching there and back can
      // change them: 100 cm become 39 inches, and these become 99 cm.
      double f = item == 6 ? 2.54 : 1.0 / 2.54;
      for (short field = 8; field <= 9; field++) {
        Str255 text;
        getItemText(dialog, field, text);
        double value = 0;
        textToReal(text, &value);
        writeNumberItem(dialog, field, rnd(value * f));
      }
      setItemText(dialog, 10, gUnitTexts[item == 6 ? 0 : 1]);
      setItemText(dialog, 11, gUnitTexts[item == 6 ? 0 : 1]);
      selectWidth(dialog);
    }
  }
}

// Returns 1 when the dialog may close and 0 after a refusal. All checks come before the first
// write, so a refused entry leaves the document as it was.
int applyPageSizeDialog(DialogPtr dialog) {
  PatDoc **doc = gCurPatDoc;
  gPageDlgMessage = 0;
  uint8_t units = isCtlItemOn(dialog, 6) ? kUnitsMetric : kUnitsImperial;
  int32_t w = readRoundedItem(dialog, 8), h = readRoundedItem(dialog, 9);
  double f = units == kUnitsImperial ? 2.54 : 1.0;
  /* The zoom limits divide by the page sides: a side below 1 cannot be a page. */
  if (w < 1 || h < 1) {
    gPageDlgMessage = kMsgPageSideTooSmall;
    showPageMessage(dialog, kMsgPageSideTooSmall);
    return 0;
  }
  // Compared in centimetres, so the limit is the same in both units.
  if ((w > h ? w : h) * f > kMaxPageSideCm) {
    gPageDlgMessage = kMsgPageTooLarge;
    showPageMessage(dialog, kMsgPageTooLarge);
    return 0;
  }
  double oldF = (*doc)->units == kUnitsImperial ? 2.54 : 1.0;
  // Patterns are tested only if a side gets shorter in centimetres. Going from 40 inches to 101 cm
  // counts, as 101 is less than 101.6.
  bool shrinks = h * f < (*doc)->pageHeight * oldF || w * f < (*doc)->pageWidth * oldF;
  if (shrinks && !patsFitPage(doc, w, h, units)) {
    gPageDlgMessage = kMsgPageCutsPattern;
    showPageMessage(dialog, kMsgPageCutsPattern);
    return 0;
  }
  if (units == (*doc)->units && w == (*doc)->pageWidth && h == (*doc)->pageHeight) {
    // Nothing changed: the dialog closes, but the result 0 spares the window a redraw.
    gPageDlgResult = 0;
    return 1;
  }
  (*doc)->units = units;
  (*doc)->pageWidth = w;
  (*doc)->pageHeight = h;
  // The limits must be renewed for the new page before the zoom is compared with them.
  calcMaxZoom(doc);
  double minZoom = minZoomOf(doc);
  reapplyAllPatOffsets();
  DocStateRec *st = *(*doc)->state;
  // A zoom outside the new limits is brought to the nearer one; if it is still inside, the scroll
  // totals are set directly.
  if (st->zoom > st->maxZoom) setZoom(st->maxZoom, 1, Point{0, 0});
  else if (st->zoom < minZoom) setZoom(minZoom, 1, Point{0, 0});
  else setScrollTotalsFromPage(gCurPatWindow);
  gPageDlgResult = 1;
  return 1;
}

// Stops at the first pattern that does not fit; a document without patterns fits any page.
bool patsFitPage(PatDoc **doc, int32_t width, int32_t height, uint8_t units) {
  Rect page;
  pageRectPixels(units, width, height, &page);
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (!patFitsRect(p, &page)) return false;
  return true;
}

void pageRectPixels(uint8_t units, int32_t width, int32_t height, Rect *out) {
  double s = units == kUnitsImperial ? kModelUnitsPerCm * 2.54 : (double)kModelUnitsPerCm;
  // Rect holds 16-bit values, so larger sides are cut to 32767 instead of wrapping to negative
  // numbers.
  int32_t w = rnd(width * s), h = rnd(height * s);
  *out = Rect{0, 0, (short)(h > 32767 ? 32767 : h), (short)(w > 32767 ? 32767 : w)};
}

bool patFitsRect(PatRec **pat, const Rect *r) {
  // Hidden patterns do not restrict the page.
  if ((*pat)->status & kStatusHidden) return true;
  Rect b = {0, 0, 0, 0};
  if ((*pat)->region) GetRegionBounds((*pat)->region, &b);
  // The offset still pending is counted in, so the pattern is judged where it will lie. The sums
  // are 32-bit, and touching the edge is allowed: a right side of 490 moved by 10 fits a page 500
  // wide.
  int32_t dh = rnd((*pat)->pendingOffset.x), dv = rnd((*pat)->pendingOffset.y);
  return b.left + dh >= r->left && b.top + dv >= r->top && b.right + dh <= r->right && b.bottom + dv <= r->bottom;
}
