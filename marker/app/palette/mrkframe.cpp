/*
 * mrkframe.cpp: the marker window's frame, read-out and tool tips (see mrkframe.h).
 */
#include "marker/app/palette/mrkframe.h"

#include <stdio.h>
#include <string.h>

#include "marker/app/draw/mrkcolors.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrklayout.h"
#include "marker/app/shell/mrktools.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/queries.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbtime.h"
#include "platform/winsvc/tooltip.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/memfail.h"
#include "shell/app/eventloop.h"
#include "shell/views/zoom.h"
#include "shell/windows/furniture.h"

// Draws the parts around the marker pane and keeps the pointer read-out and the tool tips up to
// date. The start-up routine measures the tool buttons and loads the labels that later drawing
// uses. Read-out routines share one pattern: beginReadout saves the text state and clears the
// strip, texts are drawn and also collected in gReadoutText, and endReadout restores the state.
// Idle calls to updateCursorReadout compare the pointer with its last position to decide between
// plain coordinates and piece names, unless a note is holding the strip. Tool tips live in a small
// table with one slot per window, released by disposeToolTips.
short gToolBarWidth = 0, gToolBarHeight = 0;
Rect gToolButtonRects[13];

namespace {

constexpr ResType kPict = ('P' << 24) | ('I' << 16) | ('C' << 8) | 'T';

Str255 gPosLabelX, gPosLabelY, gBumpLabel1, gBumpLabel2, gBumpLabel3;
Str255 gUnitMetric, gUnitImperial;
bool gReadoutLoaded = false;
// Starts far outside any window, so the first real pointer position counts as a move.
Point gRestPoint = {-32000, -32000};
uint32_t gRestTicks = 0;
// Emptied by beginReadout and extended with each text drawn through drawAndNote.
char gReadoutText[512];
/* A note the read-out holds for its window until the pointer moves off the point where it was
   shown. */
WindowPtr gNoteWindow = nullptr;
Point gNoteAt = {-32000, -32000};
Str255 gNote;

// A slot is free while window is nil. tip[n] and tool[n] belong together and are both released by
// disposeToolTips.
struct WindowTips {
  WindowPtr window;
  TooltipPtr tip[kToolTipCount];
  ToolInfoRec *tool[kToolTipCount];
};
// Once eight windows hold slots, a further one gets no tool tips until a slot is freed.
constexpr int kTipWindows = 8;
WindowTips gTips[kTipWindows];

void piecesOf(WindowPtr window, Point pt, StringPtr piece, StringPtr garment, StringPtr size) {
  labelsAtPoint(window, pt, piece, garment, size);
}

// Gives nil when there is no marker, pattern document or state, so callers can draw without one.
MrkStateRec *stateOf(MrkDoc **doc) {
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->state ? *(*(*doc)->patDoc)->state : nullptr;
}

// Goes by the current marker, even when the read-out is drawn for another window.
bool imperialMarker(void) {
  MrkDoc **doc = gCurMarker;
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->units == kUnitsImperial;
}

/* The picture into r; a missing one is fatal in the program (gFurniturePicturesRequired) and
   leaves r as it was in the libraries' tests. */
void drawPictureInto(int32_t number, const Rect *r) {
  PicHandle pic = (PicHandle)GetResource(kPict, (short)number);
  if (!pic) {
    if (gFurniturePicturesRequired) fatalIfNil(pic);
    return;
  }
  DrawPicture(pic, r);
}

Rect portOf(GrafPtr port) {
  Rect r;
  GetPortBounds(port, &r);
  return r;
}

// Answers true when no region can be allocated, so the caller draws rather than leaving a gap.
bool meetsVisible(const Rect &r) {
  GrafPtr port;
  GetPort(&port);
  RgnHandle vis = NewRgn();
  if (!vis) return true;
  GetPortVisibleRegion(port, vis);
  const bool meets = RectInRgn(&r, vis);
  DisposeRgn(vis);
  return meets;
}

void line(short h1, short v1, short h2, short v2) {
  MoveTo(h1, v1);
  LineTo(h2, v2);
}

// Puts one space between texts and keeps a byte for the terminator; what does not fit is dropped.
// "X" followed by "12.0" gives "X 12.0".
void appendText(const unsigned char *p) {
  size_t used = strlen(gReadoutText);
  if (used && used + 1 < sizeof gReadoutText) gReadoutText[used++] = ' ';
  for (int i = 1; i <= p[0] && used + 1 < sizeof gReadoutText; i++) gReadoutText[used++] = (char)p[i];
  gReadoutText[used] = 0;
}

void drawAndNote(const unsigned char *s) {
  DrawString(s);
  appendText(s);
}

void drawCAndNote(const char *z) {
  Str255 s;
  CopyCStringToPascal(z, s);
  drawAndNote(s);
}

/* The read-out strip cleared for new texts: the font, the clip, the erased strip and the
   baseline. The text state is saved into saved. */
short beginReadout(TextState *saved) {
  // Loads the labels on first use if start-up has not done so.
  if (!gReadoutLoaded) initReadoutLabels();
  GrafPtr port;
  GetPort(&port);
  GetPortTextState(saved);
  TextFont(gLabelFont);
  TextSize(gLabelSizeLarge);
  TextFace(0);
  const Rect &strip = gMrkPanes[9];
  // Clipping to the strip keeps long texts from running into the rest of the window. It stays in
  // force until endReadout, so the two calls must be paired.
  ClipRect(&strip);
  eraseInPaneColor(&strip);
  gReadoutText[0] = 0;
  return (short)(portOf(port).bottom - 4);
}

void endReadout(const TextState *saved) {
  GrafPtr port;
  GetPort(&port);
  SetPortTextState(saved);
  // The clip is opened to the whole port, not put back to what it was before beginReadout.
  Rect r = portOf(port);
  ClipRect(&r);
}

void drawValueAt(short h, short v, double value) {
  char z[64];
  snprintf(z, sizeof z, "%2.1f", value);
  MoveTo(h, v);
  drawCAndNote(z);
}

void drawUnit(void) {
  // Moves relative to the pen, so this must directly follow the last value drawn.
  Move(5, 0);
  drawAndNote(imperialMarker() ? gUnitImperial : gUnitMetric);
}

void cText(int n, char out[256]) {
  Str255 s;
  // Set to empty first, so a string that cannot be found yields an empty text.
  s[0] = 0;
  GetIndString(s, kToolTipList, (short)n);
  memcpy(out, s + 1, s[0]);
  out[s[0]] = 0;
}

WindowTips *tipsOf(WindowPtr window, bool make) {
  // A nil window must not match, since free slots hold nil as well.
  for (WindowTips &t : gTips)
    if (t.window == window && window) return &t;
  if (!make) return nullptr;
  for (WindowTips &t : gTips)
    if (!t.window) {
      // A new slot is cleared so that tips which are never made stay nil.
      memset(&t, 0, sizeof t);
      t.window = window;
      return &t;
    }
  return nullptr;
}

// Numbers past the tool buttons use the zoom tool's rectangle, which serves the last tip.
Rect tipRect(int n) { return toolButtonRect(n < kToolButtons ? n : kToolZoom); }

} // namespace

MrkFrameHooks gMrkFrameHooks = {piecesOf};

void layoutToolBar(void) {
  // The size kept when the picture is missing or its frame is empty.
  short w = 24, h = 24;
  if (PicHandle pic = (PicHandle)GetResource(kPict, kToolPictureBase)) {
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    if (frame.right > frame.left && frame.bottom > frame.top) {
      w = (short)(frame.right - frame.left);
      h = (short)(frame.bottom - frame.top);
    }
  }
  // Leaves a margin of 7 on both sides of the buttons. The height holds 13 buttons and 14 gaps of
  // 3: with 24 by 24 buttons the bar is 38 by 354, and the last button runs from 327 to 351.
  gToolBarWidth = (short)(w + 14);
  gToolBarHeight = (short)(13 * h + 42);
  for (int n = 0; n < 13; n++) {
    const short top = (short)(3 + n * (h + 3));
    gToolButtonRects[n] = Rect{top, 7, (short)(top + h), (short)(7 + w)};
  }
}

void initScreenScale(void) { initRealSizeZoom(); }

void initReadoutLabels(void) {
  GetIndString(gPosLabelX, kStatusLabelList, 17);
  GetIndString(gPosLabelY, kStatusLabelList, 18);
  GetIndString(gBumpLabel1, kStatusLabelList, 21);
  GetIndString(gBumpLabel2, kStatusLabelList, 22);
  GetIndString(gBumpLabel3, kStatusLabelList, 33);
  GetIndString(gUnitMetric, kStatusUnitList, kStatusMetricUnit);
  GetIndString(gUnitImperial, kStatusUnitList, kStatusImperialWidthUnit);
  gReadoutLoaded = true;
}

void initMarkerFrame(void) {
  layoutToolBar();
  initScreenScale();
  initStatusStripLabels();
  initReadoutLabels();
}

int32_t stateIndicatorPicture(MrkDoc **doc) {
  // Nesting is tested before the queue, so a marker that is both shows the nesting mark.
  if (doc && gMrkAppHooks.isMarkerBusy(doc)) return kPictureNesting;
  if (doc && gMrkAppHooks.findQueuedNestJob(doc)) return kPictureQueued;
  const MrkStateRec *st = stateOf(doc);
  return kPictureIndicator + (st && st->word1 == kToolZoom ? kToolPictureCurrent : 0);
}

void valueBoxText(double scale, char out[32]) {
  // Falls back to 1 while the true-size scale is not set, which avoids dividing by zero. With a
  // scale of 1.5 and a true size of 3 the text is "50.0".
  const double screen = gRealSizeZoom > 0.0 ? gRealSizeZoom : 1.0;
  snprintf(out, 32, "%2.1f", scale / screen * 100.0);
}

void drawToolBar(void) {
  const Rect &bar = gMrkPanes[4];
  const Rect &indicator = gMrkPanes[2];
  if (bar.right <= bar.left || !meetsVisible(bar)) return;
  GrafPtr port;
  GetPort(&port);
  // The clip ends where the indicator begins, so in a low window the buttons do not paint over it.
  Rect clip = {bar.top, bar.left, indicator.top, bar.right};
  ClipRect(&clip);
  PenState pen;
  GetPenState(&pen);
  // Without a state, -1 matches no button and none is drawn as current.
  const int32_t current = stateOf(gCurMarker) ? stateOf(gCurMarker)->word1 : -1;
  for (int32_t n = 0; n < kToolButtons; n++) {
    Rect r = toolButtonRect(n);
    drawPictureInto(kToolPictureBase + kToolPictureStep * n + (n == current ? kToolPictureCurrent : 0), &r);
    RGBForeColor(&gToolLineColor);
    line(r.left, r.top, r.left, (short)(r.bottom - 1));
    ForeColor(blackColor);
  }
  // Drawing a picture can change the pen, so the pen saved before the loop is put back.
  SetPenState(&pen);
  // Clears the gap that a tall window leaves between the last button and the indicator.
  if (bar.bottom < indicator.top) {
    Rect rest = {bar.bottom, bar.left, indicator.top, bar.right};
    eraseInPaneColor(&rest);
  }
  Rect whole = portOf(port);
  ClipRect(&whole);
}

void drawStateIndicator(void) {
  const Rect &r = gMrkPanes[2];
  PenState pen;
  GetPenState(&pen);
  drawPictureInto(stateIndicatorPicture(gCurMarker), &r);
  SetPenState(&pen);
  RGBForeColor(&gToolLineColor);
  line(r.left, r.top, r.left, (short)(r.bottom - 1));
  ForeColor(blackColor);
  // The value box is redrawn along with the indicator, so a caller needs just this one routine for
  // both.
  drawValueBox();
}

void drawValueBox(void) {
  const MrkStateRec *st = stateOf(gCurMarker);
  // Without a state there is no scale to show, and the box is left as it was.
  if (!st) return;
  char z[32];
  valueBoxText(st->scale, z);
  GrafPtr port;
  GetPort(&port);
  TextState saved;
  GetPortTextState(&saved);
  TextFont((short)gScreenFont);
  TextSize(gLabelSizeLarge);
  TextFace(0);
  Rect box = gMrkPanes[3];
  box.top = (short)(box.top - 1);
  box.right = (short)(box.right - 1);
  ClipRect(&box);
  RGBColor back;
  GetBackColor(&back);
  BackColor(whiteColor);
  EraseRect(&box);
  // The pane's background colour is put back, since the box alone is erased in white.
  RGBBackColor(&back);
  Str255 s;
  CopyCStringToPascal(z, s);
  // Half the text's width is taken off the centre: centre 50 and width 30 start the text at 35.
  MoveTo((short)(gMrkValueBoxCentre - StringWidth(s) / 2), (short)(gMrkPanes[3].bottom - 3));
  DrawString(s);
  SetPortTextState(&saved);
  Rect whole = portOf(port);
  ClipRect(&whole);
}

void drawMarkerFrame(void) {
  GrafPtr port;
  GetPort(&port);
  const Rect p = portOf(port);
  // The panes are painted before the lines, because they erase their areas and would wipe out
  // lines drawn earlier.
  drawStateIndicator();
  drawToolBar();
  drawStatusStrip();
  const short H = gMrkPanes[4].top;
  const short bandLine = gCurMarker ? (short)(H - 21) : (short)(gPaneSize + 114);
  RGBForeColor(&gFrameShadeColor);
  line(0, bandLine, (short)(p.right - 20), bandLine);
  line(gToolBarWidth, (short)(H - 1), (short)(p.right - 20), (short)(H - 1));
  const Rect &readout = gMrkPanes[9];
  // This saves the shade colour set above, so the line left of the read-out is drawn in it again
  // after the tool line.
  RGBColor before;
  GetForeColor(&before);
  RGBForeColor(&gToolLineColor);
  line(gToolBarWidth, (short)(H + 25), gToolBarWidth, (short)(readout.top - 1));
  RGBForeColor(&before);
  line((short)(readout.left - 1), readout.top, (short)(readout.left - 1), p.bottom);
  ForeColor(blackColor);
  FillRect(&gMrkPanes[5], &gPatBlack);
  line(0, (short)(readout.top - 1), readout.right, (short)(readout.top - 1));
  line(0, 0, p.right, 0);
  line(0, 0, 0, p.bottom);
}

void invalStateIndicator(WindowPtr window) {
  if (!window) return;
  invalMarkerLayers(window, &gMrkPanes[2], 3);
}

void updateCursorReadout(WindowPtr window) {
  if (gInBackground || !windowMarker(window)) return;
  MrkDoc **doc = windowMarker(window);
  // While the marker is being nested the read-out is left as it stands.
  if (gMrkAppHooks.isMarkerBusy(doc)) return;
  GrafPtr saved;
  GetPort(&saved);
  // GetMouse answers in the current port's coordinates, so the window's port must be set first.
  // The caller's port is put back on every path from here on.
  SetPortWindowPort(window);
  Point mouse;
  GetMouse(&mouse);
  const Rect port = portOf(GetWindowPort(window));
  if (mouse.h < port.left || mouse.h >= port.right || mouse.v < port.top || mouse.v >= port.bottom) {
    SetPort(saved);
    return;
  }
  // The note holds the strip while the pointer stays on the point where it was shown; the first
  // move drops it and normal reading resumes.
  if (window == gNoteWindow) {
    if (mouse.h == gNoteAt.h && mouse.v == gNoteAt.v) {
      SetPort(saved);
      return;
    }
    gNoteWindow = nullptr;
  }
  static const unsigned char kEmpty[1] = {0};
  const uint32_t now = TickCount();
  if (mouse.h == gRestPoint.h && mouse.v == gRestPoint.v) {
    // Names are looked up after more than 10 ticks of rest. The unsigned difference stays right
    // when the tick count wraps round.
    if ((*doc)->instanceCount > 0 && now - gRestTicks > kReadoutRestTicks) {
      Str255 piece, garment, size;
      piece[0] = garment[0] = size[0] = 0;
      gMrkFrameHooks.describePieceAt(window, mouse, piece, garment, size);
      drawCursorReadout(window, mouse, piece, garment, size);
      gRestPoint = mouse;
      // Restarting the time repeats the lookup at intervals while the pointer rests, so a piece
      // changed beneath it shows up.
      gRestTicks = now;
    }
  } else {
    gRestPoint = mouse;
    gRestTicks = now;
    // A moving pointer shows coordinates alone, which spares the search for a piece at each step.
    drawCursorReadout(window, mouse, kEmpty, kEmpty, kEmpty);
  }
  SetPort(saved);
}

void drawCursorReadout(WindowPtr window, Point pt, ConstStringPtr piece, ConstStringPtr garment,
                       ConstStringPtr size) {
  TextState saved;
  const short base = beginReadout(&saved);
  MoveTo(60, base);
  drawAndNote(gPosLabelX);
  MoveTo(160, base);
  drawAndNote(gPosLabelY);
  int32_t oh = 0, ov = 0;
  gMarkerQueryHooks.getMarkerOrigin(window, &oh, &ov);
  DPoint m;
  viewPtToModel(pt, &m, (short)oh, (short)ov);
  // Inches need the extra division by 2.54, and both units then divide by 5: a model value of 50
  // shows as 10.0 in metric, and 127 shows as 10.0 in imperial.
  if (imperialMarker()) {
    m.x /= 2.54;
    m.y /= 2.54;
  }
  m.x /= 5;
  m.y /= 5;
  drawValueAt(80, base, m.x);
  drawValueAt(180, base, m.y);
  drawUnit();
  // The garment's name alone decides whether the three names are shown; an empty one leaves just
  // the position.
  if (garment[0]) {
    Move(20, 0);
    TextFace(bold);
    drawAndNote(garment);
    TextFace(0);
    drawCAndNote("  |  ");
    TextFace(bold);
    drawAndNote(piece);
    TextFace(0);
    drawCAndNote("  |  ");
    TextFace(bold);
    drawAndNote(size);
    TextFace(0);
  }
  endReadout(&saved);
}

// The values are printed as passed, without conversion, so the caller must supply them in the unit
// the current marker uses.
void drawTwoValueReadout(double a, double b) {
  TextState saved;
  const short base = beginReadout(&saved);
  MoveTo(60, base);
  drawAndNote(gBumpLabel1);
  MoveTo(160, base);
  drawAndNote(gBumpLabel2);
  drawValueAt(80, base, a);
  drawValueAt(180, base, b);
  drawUnit();
  endReadout(&saved);
}

// Same as the two-value form with a third column at 260 and 280, and the same demand on the units.
void drawThreeValueReadout(double a, double b, double c) {
  TextState saved;
  const short base = beginReadout(&saved);
  MoveTo(60, base);
  drawAndNote(gBumpLabel1);
  MoveTo(160, base);
  drawAndNote(gBumpLabel2);
  MoveTo(260, base);
  drawAndNote(gBumpLabel3);
  drawValueAt(80, base, a);
  drawValueAt(180, base, b);
  drawValueAt(280, base, c);
  drawUnit();
  endReadout(&saved);
}

// Does nothing for a window other than the note's, so frame drawing may call it freely.
void drawReadoutNote(WindowPtr window) {
  if (!window || window != gNoteWindow) return;
  TextState saved;
  const short base = beginReadout(&saved);
  MoveTo(60, base);
  drawAndNote(gNote);
  endReadout(&saved);
}

void showReadoutNote(WindowPtr window, ConstStringPtr text) {
  if (!window || !windowMarker(window) || !text) return;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  // Copies the length byte and the text, so the caller's string need not outlive the call. There
  // is one note in all: a new one replaces the old, even in another window.
  memcpy(gNote, text, (size_t)text[0] + 1);
  gNoteWindow = window;
  // Taken in the window's own coordinates, the same ones updateCursorReadout compares against.
  GetMouse(&gNoteAt);
  SetPort(saved);
  /* Drawn with the window's frame, in its base layer. */
  invalMarkerLayers(window, &gMrkPanes[9], 3);
}

// Points into the shared buffer, so the text changes with the next read-out; copy it to keep it.
const char *lastReadoutText(void) { return gReadoutText; }

// On success the caller owns both the tip and the record and must release both. On failure the
// record is already released and *tool is nil.
TooltipPtr addToolTip(WindowPtr window, const Rect *r, const char *text, ToolInfoRec **tool) {
  *tool = (ToolInfoRec *)NewPtrClear((Size)sizeof(ToolInfoRec));
  if (!*tool) return nullptr;
  TooltipPtr tip = createTooltip(window, r, text, *tool);
  if (!tip) {
    DisposePtr((Ptr)*tool);
    *tool = nullptr;
    return nullptr;
  }
  activateTooltip(tip, *tool, 1);
  return tip;
}

void moveToolTip(TooltipPtr tip, ToolInfoRec *tool, const Rect *r) {
  if (tip && tool) setTooltipRect(tip, tool, r);
}

void createToolTips(WindowPtr window) {
  if (!windowMarker(window)) return;
  // Removes an earlier set first, so a repeated call does not leave tips behind. This also drops
  // the window's note.
  disposeToolTips(window);
  WindowTips *t = tipsOf(window, true);
  if (!t) return;
  for (int n = 0; n < kToolTipCount; n++) {
    char text[256];
    // String lists count from 1 and tips from 0.
    cText(n + 1, text);
    Rect r = tipRect(n);
    t->tip[n] = addToolTip(window, &r, text, &t->tool[n]);
  }
}

// To be called after the panes have been laid out anew, since the rectangles are read from the
// current layout.
void moveToolTips(WindowPtr window) {
  if (!windowMarker(window)) return;
  WindowTips *t = tipsOf(window, false);
  if (!t) return;
  for (int n = 0; n < kToolTipCount; n++) {
    Rect r = tipRect(n);
    moveToolTip(t->tip[n], t->tool[n], &r);
  }
}

void disposeToolTips(WindowPtr window) {
  // Otherwise the note would keep pointing at a window that may be about to go.
  if (window == gNoteWindow) gNoteWindow = nullptr;
  WindowTips *t = tipsOf(window, false);
  if (!t) return;
  for (int n = 0; n < kToolTipCount; n++) {
    // The tip goes before the record it was created with.
    tbDisposeTooltip(t->tip[n]);
    if (t->tool[n]) DisposePtr((Ptr)t->tool[n]);
  }
  // Clearing the window field is what frees the slot for another window.
  memset(t, 0, sizeof *t);
}

TooltipPtr windowToolTip(WindowPtr window, int n, ToolInfoRec **tool) {
  WindowTips *t = tipsOf(window, false);
  if (!t || n < 0 || n >= kToolTipCount) {
    // The record is set to nil along with the result, so the caller never reads an old pointer;
    // tool itself may be nil.
    if (tool) *tool = nullptr;
    return nullptr;
  }
  if (tool) *tool = t->tool[n];
  return t->tip[n];
}

void installMarkerFrame(void) {
  // From here on the read-out is reached through the shared hook rather than by a direct call.
  gMrkAppHooks.updateCursorReadout = updateCursorReadout;
  installStatusStrip();
}
