/*
 * furniture.cpp: the tool palette strip, the read-out bar and the other fixed pieces of pattern
 * windows (see furniture.h).
 */
#include "shell/windows/furniture.h"

#include "output/draw/drawglobals.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/savedstate.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/memfail.h"
#include "shell/views/screenbounds.h"
#include "shell/views/zoom.h"
#include "shell/views/zoomctl.h"
#include "shell/windows/docwindows.h"

// A count includes the group's main tool, so group 6 with 4 holds 6, 601, 602 and 603.
// toolTooltipIndex adds these counts up to find a tool's text, so changing one shifts the tips of
// the later groups.
const int32_t gGroupToolCount[kToolGroupCount] = {3, 1, 1, 2, 3, 1, 4, 3, 1, 3, 3, 3, 2, 3, 2, 1, 1};
uint8_t gAltToolPictures = 0;
uint8_t gFurniturePicturesRequired = 0;

// The starting values match what initPaletteLayout computes for 24-pixel buttons: 2 x 24 + 9 = 57
// wide and 17 x 24 + 54 = 462 high.
short gPaletteWidth = 57;
short gRulerLeft = 57, gRulerTop = kReadoutBarHeight;
short gRulerBandLeft = 57, gRulerBandTop = kReadoutBarHeight;
short gZoomControlWidth = 57, gZoomControlHeight = 40, gGradeMarkHeight = 16;
short gZoomBoxCentre = 28;
Rect gButtonRects[kPaletteButtonCount];
Rect gPaletteRect = {0, 0, 462, 57};
Rect gReadoutRects[kReadoutFieldCount + 1];

RGBColor gPaletteBackColor = {0xF332, 0xF332, 0xF332};
RGBColor gButtonEdgeColor = {0x6F6F, 0x6F6F, 0x6F6F};
RGBColor gFrameColor = {0x61A8, 0x61A8, 0x61A8};

namespace {

constexpr ResType kPictType = ('P' << 24) | ('I' << 16) | ('C' << 8) | 'T';
constexpr int32_t kZoomModeEdit = 49, kZoomEntryEdit = 54, kRulerDragEdit = 47;
const short kDefaultButtonSize = 24;

// Null without a current document or before it has a state; callers take null as nothing to draw
// or fall back to a default.
DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

PatDoc **docOf(WindowPtr window) {
  WindowInfoRec **info = window ? getWindowInfo(window) : nullptr;
  return info ? (*info)->doc : nullptr;
}

// Stands in until the palette buttons install their own routine. It ignores the highlight
// argument, and a tool of no group draws nothing, which keeps the index into gButtonRects in
// range.
void noToolButton(int32_t tool, int) {
  const int g = toolGroupOf(tool);
  if (g >= 0) drawButtonPicture(groupButtonPicture(g), &gButtonRects[g]);
}

int noDigitizer(void) { return 0; }

/* The picture, nil when the resource file has none (fatal in the program). */
PicHandle loadPicture(int32_t number) {
  PicHandle pic = (PicHandle)GetResource(kPictType, (short)number);
  if (!pic && gFurniturePicturesRequired) fatalIfNil(pic);
  return pic;
}

// A missing picture leaves w and h untouched, but one with an empty frame has already overwritten
// them when false is returned. Callers with a default must therefore set it again on failure, as
// initPaletteLayout does.
bool pictureSize(int32_t number, short *w, short *h) {
  PicHandle pic = loadPicture(number);
  if (!pic) return false;
  Rect frame;
  QDGetPictureBounds(pic, &frame);
  *w = (short)(frame.right - frame.left);
  *h = (short)(frame.bottom - frame.top);
  return *w > 0 && *h > 0;
}

/* A picture in its own size with its top-left corner at (h, v); the rectangle it took. */
Rect drawPictureAt(int32_t number, short h, short v) {
  // Without a picture the result is an empty rectangle at (h, v), so a caller that places
  // something beside the picture still gets a position.
  short w = 0, ht = 0;
  Rect r = {v, h, v, h};
  if (!pictureSize(number, &w, &ht)) return r;
  r = Rect{v, h, (short)(v + ht), (short)(h + w)};
  drawPictureScaled(number, &r);
  return r;
}

/* The rectangle meets the current port's visible region. */
bool meetsVisible(const Rect &r) {
  if (EmptyRect(&r)) return false;
  GrafPtr port = nullptr;
  GetPort(&port);
  // Without a port or a visible region there is nothing to test against, so the piece counts as
  // visible.
  if (!port || !port->visRgn) return true;
  return RectInRgn(&r, port->visRgn) != 0;
}

// The pen hangs below and to the right of its point, which is why callers pass bottom - 1 or right
// - 1 to keep a line inside a rectangle.
void frameLine(short h0, short v0, short h1, short v1) {
  RGBColor fore;
  GetForeColor(&fore);
  RGBForeColor(&gFrameColor);
  MoveTo(h0, v0);
  LineTo(h1, v1);
  RGBForeColor(&fore);
}

Rect portRect(void) {
  GrafPtr port = nullptr;
  GetPort(&port);
  Rect r = {0, 0, 0, 0};
  if (port) GetPortBounds(port, &r);
  return r;
}

/* The window's left and top edge lines. */
void windowEdgeLines(void) {
  const Rect p = portRect();
  frameLine(p.left, (short)(p.bottom - 1), p.left, p.top);
  frameLine(p.left, p.top, (short)(p.right - 1), p.top);
}

/* Clip region and origin kept around a piece of drawing. */
struct SavedClip {
  // The region is a private copy of the port's clip, so ClipRect calls made during the object's
  // life do not alter it. SetClip copies it back, after which it can be disposed.
  RgnHandle clip = NewRgn();
  Point origin = {0, 0};
  SavedClip() {
    if (clip) GetClip(clip);
    GetOrigin(&origin);
  }
  ~SavedClip() {
    SetOrigin(origin.h, origin.v);
    if (clip) {
      SetClip(clip);
      DisposeRgn(clip);
    }
  }
};

// The destructor writes to whatever port is current at that moment, so the port must be the same
// one at both ends of the object's life.
struct SavedText {
  short font = 0, size = 0;
  Style face = 0;
  SavedText() {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (port) {
      font = port->txFont;
      size = port->txSize;
      face = port->txFace;
    }
  }
  ~SavedText() {
    TextFont(font);
    TextSize(size);
    TextFace(face);
  }
};

int readoutCountOf(const DocStateRec *st) { return st && st->readoutMode == 7 ? 7 : 6; }

} // namespace

// Both hooks start with a working default, so they are called without a null test; whoever
// replaces one must install a real routine.
void (*gDrawToolButtonHook)(int32_t tool, int highlighted) = noToolButton;
int (*gDigitizerSetUpHook)(void) = noDigitizer;

/* ---------------------------------------------------------------- tools and groups */

int toolGroupOf(int32_t tool) {
  // The arrow's variants 51 and 52 do not follow the group x 100 + k pattern and have to be caught
  // before the test for numbers below 100.
  if (tool == 0 || tool == 51 || tool == 52) return 0;
  if (tool >= 1 && tool < kToolGroupCount) return (int)tool;
  // Numbers from 17 to 99, apart from 51 and 52, belong to no group. Above that, 603 gives group 6
  // and variant 3, which is below the count of 4 and accepted; 604 and 600 both give -1.
  if (tool < 100) return -1;
  const int32_t g = tool / 100, k = tool % 100;
  if (g >= kToolGroupCount || k < 1 || k >= gGroupToolCount[g]) return -1;
  return (int)g;
}

int32_t groupButtonPicture(int32_t group) {
  if (group < 0 || group >= kToolGroupCount) return 0;
  // Tested before the document is looked at, so the dimmed picture shows whatever tool the
  // document remembers for the group.
  if (group == 16 && !gDigitizerSetUpHook()) return kDimmedDigitizerPic;
  const int32_t base = kToolPicBase + (gAltToolPictures ? kToolPicAltOffset : 0);
  const DocStateRec *st = curState();
  const int32_t v = st ? st->groupTool[group] : group;
  // A remembered number counts only if it is a variant of this very group; anything else shows the
  // main tool. With the normal set, 602 gives 20600 + 602 = 21202, main tool 6 gives 21200, and
  // arrow variant 51 gives 20600 + 51 - 50 = 20601.
  if (gGroupToolCount[group] > 1 && v != group && toolGroupOf(v) == group)
    return base + v - (group == 0 ? 50 : 0);
  return base + 100 * group;
}

/* ---------------------------------------------------------------- layout */

void initPaletteLayout(void) {
  short w = kDefaultButtonSize, h = kDefaultButtonSize;
  // The sizes are set again on failure because pictureSize may have stored an empty frame in them.
  if (!pictureSize(kToolPicBase, &w, &h)) w = h = kDefaultButtonSize;
  // The width is two buttons plus three 3-pixel gaps; the height is 17 buttons plus 18 such gaps,
  // 54 pixels.
  gPaletteWidth = (short)(2 * w + 9);
  const short height = (short)(17 * h + 54);
  gPaletteRect = Rect{0, 0, height, gPaletteWidth};
  gRulerLeft = gRulerBandLeft = gPaletteWidth;
  gRulerTop = gRulerBandTop = kReadoutBarHeight;
  // At width 57 the tool column ends at 27 and the snap column starts at 28.
  gPWinRects[5] = Rect{0, 0, height, (short)(gPaletteWidth / 2 - 1)};
  gPWinRects[6] = Rect{0, (short)(gPaletteWidth / 2), height, gPaletteWidth};
  for (int c = 0; c < 2; c++)
    for (int r = 0; r < 17; r++) {
      // With 24-pixel buttons the second column starts at 30, and the last row runs from 435 to
      // 459, leaving 3 pixels to the strip's bottom at 462. All 17 rows of the snap column get
      // rectangles, though there are 11 snap buttons.
      const short left = (short)(3 + c * (w + 3)), top = (short)(3 + r * (h + 3));
      gButtonRects[c * 17 + r] = Rect{top, left, (short)(top + h), (short)(left + w)};
    }
  gPWinRects[9] = Rect{0, gPaletteWidth, kReadoutBarHeight, 1024};
  // Entry 0 stays empty so that fields can be indexed by their number. At width 57 field 1 spans
  // 79 to 150 and field 7 spans 649 to 720.
  gReadoutRects[0] = Rect{0, 0, 0, 0};
  for (int k = 1; k <= kReadoutFieldCount; k++)
    gReadoutRects[k] = Rect{5, (short)(gPaletteWidth + 22 + 95 * (k - 1)), 24,
                            (short)(gPaletteWidth + 93 + 95 * (k - 1))};
  // Has to come after gPaletteWidth is set, since that is the control's width when its picture is
  // missing.
  initZoomControlSize();
  /* The right-end button until a window is laid out: 15 pixels at the bar's end. */
  gPWinRects[8] = Rect{0, (short)(1024 - 15), kReadoutBarHeight, 1024};
  gPWinRects[10] = Rect{kReadoutBarHeight, gPaletteWidth, (short)(kReadoutBarHeight + kRulerWidth),
                        (short)(gPaletteWidth + kRulerWidth)};
}

void initZoomControlSize(void) {
  short w = 0, h = 0;
  if (pictureSize(kZoomControlPic, &w, &h)) {
    gZoomControlWidth = w;
    gZoomControlHeight = h;
  } else {
    gZoomControlWidth = gPaletteWidth;
    gZoomControlHeight = 40;
  }
  short mw = 0, mh = 0;
  gGradeMarkHeight = pictureSize(kGradeModePic1, &mw, &mh) ? mh : 16;
  initRealSizeZoom();
}

short zoomControlZoneEdge(int edge, short width) {
  constexpr int kDesignWidth = 80;
  // Any edge other than 1 is taken as the second. Adding half of 80 before dividing rounds to the
  // nearest pixel: for width 57, edge 1 is 1066 / 80 = 13 and edge 2 is 3574 / 80 = 44.
  const int at = edge == 1 ? 18 : 62;
  return (short)((at * width + kDesignWidth / 2) / kDesignWidth);
}

int rulersShown(WindowPtr window) {
  PatDoc **doc = docOf(window);
  return doc && ((*(*doc)->state)->dispA & kDispARulers);
}

int readoutCount(WindowPtr window) {
  PatDoc **doc = docOf(window);
  return readoutCountOf(doc ? *(*doc)->state : nullptr);
}

/* ---------------------------------------------------------------- drawing */

void drawPictureScaled(int32_t number, const Rect *r) {
  PicHandle pic = loadPicture(number);
  if (!pic) return;
  // Playing a picture can change the pen, so its state is put back for whatever the caller draws
  // next.
  PenState pen;
  GetPenState(&pen);
  DrawPicture(pic, r);
  SetPenState(&pen);
}


void drawButtonPicture(int32_t picture, const Rect *r) {
  drawPictureScaled(picture, r);
  RGBColor fore;
  GetForeColor(&fore);
  RGBForeColor(&gButtonEdgeColor);
  // The edge line goes on after the picture, which would otherwise cover it.
  MoveTo(r->left, r->top);
  LineTo(r->left, (short)(r->bottom - 1));
  RGBForeColor(&fore);
}

void eraseToPaletteBack(const Rect *rect) {
  PenState pen;
  GetPenState(&pen);
  // EraseRect fills with the background colour, so that colour is swapped for the call and put
  // back. drawReadoutBar relies on this when it later erases field 7 in the window's own
  // background.
  RGBColor back;
  GetBackColor(&back);
  PenMode(patCopy);
  RGBBackColor(&gPaletteBackColor);
  EraseRect(rect);
  RGBBackColor(&back);
  SetPenState(&pen);
}

void eraseBoxToPaletteBack(const Rect *rect) { eraseToPaletteBack(rect); }

void dimButton(const Rect *rect) {
  PenState pen;
  GetPenState(&pen);
  RGBColor fore;
  GetForeColor(&fore);
  GrafPtr port = nullptr;
  GetPort(&port);
  const RGBColor savedOp = port ? port->rgbOpColor : RGBColor{0, 0, 0};
  // Blending mixes 0x9999 / 0xFFFF = 60% white with 40% of what is there, so black turns to a
  // light grey near 0x9999. A second call on the same pixels lightens them further, so a button
  // must be redrawn before it is dimmed again.
  const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF}, weight = {0x9999, 0x9999, 0x9999};
  PenMode(blend);
  OpColor(&weight);
  RGBForeColor(&white);
  PaintRect(rect);
  OpColor(&savedOp);
  RGBForeColor(&fore);
  SetPenState(&pen);
}

void drawSnapButton(short k, int highlighted) {
  if (k < 0 || k >= kSnapButtonCount) return;
  drawButtonPicture((highlighted ? kSnapPicHiBase : kSnapPicBase) + k, &gButtonRects[kSnapButtonBase + k]);
}

void drawToolButtons(void) {
  const DocStateRec *st = curState();
  if (!st || !meetsVisible(gPWinRects[5])) return;
  SavedClip saved;
  // The strip ends where the zoom control begins, or at the port's bottom while the control has no
  // rectangle.
  const short zoomTop = EmptyRect(&gPWinRects[2]) ? portRect().bottom : gPWinRects[2].top;
  Rect strip = {0, 0, zoomTop, gPaletteWidth};
  ClipRect(&strip);
  eraseToPaletteBack(&strip);
  const int32_t tool = st->tool;
  // A current main tool is skipped here and left to the hook. A variant such as 601 equals no
  // group number, so its group's button is first drawn plain and then drawn over by the hook.
  for (int32_t g = 0; g < kToolGroupCount; g++)
    if (g != tool) drawButtonPicture(groupButtonPicture(g), &gButtonRects[g]);
  gDrawToolButtonHook(tool, 1);
  drawToolPalette();
  // drawToolPalette has put the clip back by now. The area below the buttons starts at
  // gPaletteRect.bottom, just under the frame line at bottom - 1, so that line survives the
  // erasing.
  if (zoomTop > gPaletteRect.bottom) {
    Rect below = {gPaletteRect.bottom, 0, zoomTop, gPaletteWidth};
    ClipRect(&strip);
    eraseToPaletteBack(&below);
  }
}

void drawToolPalette(void) {
  traceCmd("drawToolPalette", 0, 0, 0, 0);
  const DocStateRec *st = curState();
  if (!st) return;
  SavedClip saved;
  // The button and window rectangles are in window coordinates, so the origin must be 0, 0 before
  // the visibility test compares them with the port. SavedClip brings the caller's origin back, on
  // the early return too.
  SetOrigin(0, 0);
  if (!meetsVisible(gPWinRects[6])) return;
  Rect clip = portRect();
  if (!EmptyRect(&gPWinRects[2]) && gPWinRects[2].top < clip.bottom) clip.bottom = gPWinRects[2].top;
  ClipRect(&clip);
  for (short k = 0; k < kSnapButtonCount; k++) drawSnapButton(k, st->snapMode == k);
  short first, last;
  // An empty range, 0 to -1, dims all eleven buttons because every k is above -1. Button 8 is also
  // dimmed inside a range that reaches past it unless the tool is 4 or 401: tool 402 with range 5
  // to 10 loses 0 to 4 and 8.
  getSnapRange(&first, &last);
  for (short k = 0; k < kSnapButtonCount; k++)
    if (k < first || k > last || (k == 8 && last > 8 && st->tool != 4 && st->tool != 401))
      dimButton(&gButtonRects[kSnapButtonBase + k]);
  const Rect &col = gPWinRects[6];
  // Clears the snap column under its last button, from 297 to 462 with 24-pixel buttons. The frame
  // lines follow because this erasing would remove the bottom one.
  Rect below = {gButtonRects[kSnapButtonBase + 10].bottom, col.left, gPaletteRect.bottom, col.right};
  if (!EmptyRect(&below)) eraseToPaletteBack(&below);
  const Rect &p = gPaletteRect;
  frameLine(0, (short)(p.bottom - 1), (short)(p.right - 1), (short)(p.bottom - 1));
  frameLine((short)(p.right - 1), p.top, (short)(p.right - 1), p.bottom);
  windowEdgeLines();
}

void drawZoomControl(void) {
  const DocStateRec *st = curState();
  const Rect &r = gPWinRects[2];
  if (!st) return;
  if (meetsVisible(r)) drawPictureScaled(st->editMode == kZoomModeEdit ? kZoomControlOnPic : kZoomControlPic, &r);
  drawZoomPercent();   /* the zoom box below has its own visibility */
}

void drawZoomPercent(void) {
  const DocStateRec *st = curState();
  if (!st || st->editMode == kZoomEntryEdit) return;  /* the entry field shows the typing */
  Rect box = gPWinRects[3];
  box.top = (short)(box.top - 1);
  box.right = (short)(box.right - 1);
  if (!meetsVisible(box)) return;
  SavedText text;
  SavedClip saved;
  // Font, size and face are set before StringWidth, which measures in the port's current text
  // settings. A text 20 pixels wide around centre 28 starts at 18, and the clip cuts anything
  // wider than the box.
  TextFont((short)gScreenFont);
  TextSize(gLabelSizeLarge);
  TextFace(0);
  Str255 percent;
  zoomPercentText(percent);
  ClipRect(&box);
  RGBColor back, fore;
  GetBackColor(&back);
  GetForeColor(&fore);
  BackColor(whiteColor);
  EraseRect(&box);
  ForeColor(blackColor);
  MoveTo((short)(gZoomBoxCentre - StringWidth(percent) / 2), (short)(gPWinRects[3].bottom - 3));
  DrawString(percent);
  RGBBackColor(&back);
  RGBForeColor(&fore);
  const Rect p = portRect();
  ClipRect(&p);
}

void drawReadoutBar(WindowPtr window) {
  Rect bar = gPWinRects[9];
  // The bar takes the right edge of gPWinRects[0] once that lies beyond the bar's left; until then
  // the 1024 from initPaletteLayout stands. invalReadoutBar uses the same rule, so both cover the
  // same area.
  if (gPWinRects[0].right > bar.left) bar.right = gPWinRects[0].right;
  if (!meetsVisible(bar)) return;
  SavedClip saved;
  ClipRect(&bar);
  RGBColor back;
  GetBackColor(&back);
  eraseToPaletteBack(&bar);
  drawPictureAt(kReadoutLabelPic, (short)(gPaletteWidth + 1), 4);
  if (readoutCount(window) == 7) {
    // The box is one pixel larger than the field on each side, so the frame lies outside the
    // field's own rectangle.
    Rect field = gReadoutRects[7];
    InsetRect(&field, -1, -1);
    EraseRect(&field);   /* in the window's background */
    RGBColor fore;
    GetForeColor(&fore);
    ForeColor(blackColor);
    FrameRect(&field);
    RGBForeColor(&fore);
  }
  PatDoc **doc = docOf(window);
  if (doc && ((*(*doc)->state)->dispA & kDispAModified)) drawModifiedMark(window);
}

void drawModifiedMark(WindowPtr window) {
  const Rect &bar = gPWinRects[9];
  // The diamond's centre lies 15 pixels left of the right-end button. At palette width 57, six
  // fields end at 625, so the mark shows from a centre of 635, with the button at 650 or further
  // right; a seventh field raises these to 730 and 745.
  const short h = (short)(gPWinRects[8].left - 15);
  const short v = (short)(bar.bottom - (bar.bottom - bar.top) / 2);
  /* Right of the last read-out field by 10 pixels at least, so it never covers a value. */
  if (h < gReadoutRects[readoutCount(window)].right + 10) return;
  // While the polygon is open the lines are recorded and not drawn; the last one returns to the
  // first point to close the diamond. PaintPoly then fills it, and KillPoly frees the record.
  PolyHandle poly = OpenPoly();
  if (!poly) return;
  MoveTo(h, (short)(v - 5));
  LineTo((short)(h + 5), v);
  LineTo(h, (short)(v + 5));
  LineTo((short)(h - 5), v);
  LineTo(h, (short)(v - 5));
  ClosePoly();
  RGBColor fore;
  GetForeColor(&fore);
  RGBForeColor(&gFrameColor);
  PaintPoly(poly);
  RGBForeColor(&fore);
  KillPoly(poly);
}

void drawRightEndButton(WindowPtr, int) {
  const Rect &r = gPWinRects[8];
  if (!meetsVisible(r)) return;
  eraseToPaletteBack(&r);
  /* The document's two-state switch is in its first state: the model keeps no other. */
  drawPictureScaled(kEndButtonPic1, &r);
  frameLine(r.left, r.top, r.left, (short)(r.bottom - 1));
}

void drawRealSizeButton(void) {
  if (meetsVisible(gPWinRects[4])) drawPictureScaled(kRealSizePic, &gPWinRects[4]);
}

void drawRulerCorner(WindowPtr window) {
  if (rulersShown(window) && meetsVisible(gPWinRects[10])) drawPictureScaled(kRulerCornerPic, &gPWinRects[10]);
}

void drawGradingModeMark(void) {
  const DocStateRec *st = curState();
  // The mark is placed from the zoom control's top, so without that rectangle there is no position
  // for it.
  if (!st || st->gradeMode == 0 || EmptyRect(&gPWinRects[2])) return;
  short w = 0, h = 0;
  const int32_t pic = st->gradeMode == 1 ? kGradeModePic1 : kGradeModePic2;
  if (!pictureSize(pic, &w, &h)) return;
  const short bottom = (short)(gPWinRects[2].top - 10);
  drawPictureAt(pic, gPWinRects[2].left, (short)(bottom - h));
}

void drawShownStateLabel(WindowPtr window) {
  PatDoc **doc = docOf(window);
  if (!doc || (*doc)->shownState < 0) return;
  SavedClip saved;
  SavedText text;
  Rect bar = gPWinRects[9];
  // The clip ends 10 pixels short of the right-end button, so a long state name is cut off there.
  bar.right = (short)(gPWinRects[8].left - 10);
  bar.bottom = (short)(bar.bottom - 2);
  ClipRect(&bar);
  const Rect &last = gReadoutRects[readoutCount(window)];
  const Rect pic = drawPictureAt(kShownStatePic, (short)(last.right + 20), (short)(last.top - 3));
  Str255 name;
  savedStateName(doc, (int)(*doc)->shownState, name);
  TextFont((short)gScreenFont);
  TextSize(gLabelSizeSmall);
  TextFace(0);
  RGBColor fore;
  GetForeColor(&fore);
  ForeColor(blackColor);
  MoveTo((short)(pic.right + 10), (short)(pic.bottom - 6));
  DrawString(name);
  RGBForeColor(&fore);
}

void drawPWindowFurniture(WindowPtr window) {
  // The grading mark comes after drawToolButtons, which erases the strip down to the zoom control
  // and would wipe it out. The state label comes after drawReadoutBar for the same reason.
  SavedClip saved;
  drawZoomControl();
  drawToolButtons();
  drawReadoutBar(window);
  drawGradingModeMark();
  const Rect port = portRect();
  ClipRect(&port);
  drawRightEndButton(window, 0);
  drawRulerCorner(window);
  drawRealSizeButton();
  const Rect &bar = gPWinRects[9];
  // These lines are drawn once the backgrounds are done. The strip's right line runs down to the
  // port's bottom, past the part drawToolPalette drew, and the window's edge lines replace what
  // erasing the strip removed.
  frameLine((short)(gPWinRects[6].right - 1), gPaletteRect.top, (short)(gPWinRects[6].right - 1), port.bottom);
  frameLine(bar.left, (short)(bar.bottom - 1), port.right, (short)(bar.bottom - 1));
  windowEdgeLines();
  drawShownStateLabel(window);
}

/* ---------------------------------------------------------------- invalidation */

void invalPalette(WindowPtr window) {
  if (!gCurPatDoc || !window) return;
  Rect r = gPaletteRect;
  // Leaves out the first pixel column, where the window's left edge line runs.
  r.left = (short)(r.left + 1);
  InvalWindowRect(window, &r);
  gEraseOnUpdate = 0;
}

void invalReadoutBar(WindowPtr window) {
  if (!window) return;
  Rect bar = gPWinRects[9];
  if (gPWinRects[0].right > bar.left) bar.right = gPWinRects[0].right;
  InvalWindowRect(window, &bar);
}

void invalRightEndButton(WindowPtr window) {
  if (window) InvalWindowRect(window, &gPWinRects[8]);
}

void invalReadoutFields(WindowPtr window) {
  PatDoc **doc = docOf(window);
  if (!doc) return;
  const DocStateRec *st = *(*doc)->state;
  // Entry modes 0 to 5 stand for fields 1 to 6, so mode 2 invalidates field 3. Field 7 is
  // invalidated whenever it is shown, whatever the entry mode.
  if (readoutCountOf(st) == 7) InvalWindowRect(window, &gReadoutRects[7]);
  /* The field being typed into carries a typed value. */
  if (st->entryMode >= 0 && st->entryMode < 6) InvalWindowRect(window, &gReadoutRects[st->entryMode + 1]);
}

/* ---------------------------------------------------------------- snap modes */

void snapRangeFor(int32_t tool, int32_t mode, short *first, short *last) {
  *first = 0;
  *last = -1;
  // The range has just been set to the empty 0 to -1, so a return that leaves last alone means no
  // snap mode. The edit mode is examined first, and the tool decides only in modes not handled
  // before the switch.
  const bool arrow = tool == 0 || tool == 51 || tool == 52;
  if (mode == 41) {
    if (arrow) *last = 10;
    return;
  }
  if ((mode >= 42 && mode <= 46) || mode == 49 || mode == 50 || mode == 55 || mode == 69 ||
      (mode >= 73 && mode <= 75) || (mode >= 78 && mode <= 80))
    return;
  // Here the tool does not matter: 4 to 10 are allowed with any of them.
  if (mode == 47) {
    *first = 4;
    *last = 10;
    return;
  }
  if (mode == 52) {
    *last = 3;
    return;
  }
  // Variants are listed one by one and do not inherit from their main tool: 601 gets 0 to 10 like
  // 6, 1001 gets 4 to 10 while 10 gets 0 to 10, and 602 falls to the default with none.
  switch (tool) {
    case 0: case 3: case 5: case 6: case 10: case 15: case 51: case 52: case 301: case 601:
    case 1201:
      *last = 10;
      break;
    case 1: case 2: case 7: case 17: case 1001:
      *first = 4;
      *last = 10;
      break;
    case 4: case 401: case 402: case 701:
      *first = 5;
      *last = 10;
      break;
    default: break;
  }
}

void getSnapRange(short *first, short *last) {
  const DocStateRec *st = curState();
  if (!st) {
    *first = 0;
    *last = -1;
    return;
  }
  snapRangeFor(st->tool, st->editMode, first, last);
}

int toolAcceptsTypedValues(int32_t tool) {
  const DocStateRec *st = curState();
  // Tested before the tool, so in this edit mode even a tool missing from the list below accepts
  // typed values.
  if (st && st->editMode == kRulerDragEdit) return 1;
  switch (tool) {
    case 1: case 3: case 6: case 7: case 17: case 47: case 301: case 601: case 701: case 1201:
      return 1;
    default: return 0;
  }
}
