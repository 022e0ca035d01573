/*
 * furniture.cpp: provisional fixed areas of pattern windows (see furniture.h).
 */
#include "shell/windows/furniture.h"

#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/polygons.h"
#include "shell/prefs/newdocprefs.h"
#include "shell/views/rulers.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

short gPaletteWidth = 57;
short gRulerLeft = 57, gRulerTop = kReadoutBarHeight;
short gRulerBandLeft = 57, gRulerBandTop = kReadoutBarHeight;
short gZoomControlWidth = 57, gZoomControlHeight = 60, gGradeMarkHeight = 16;
short gZoomBoxCentre = 28;
Rect gButtonRects[kPaletteButtonCount];

namespace {

const short kToolPictureWidth = 24;
const RGBColor kPaletteGrey = {0xF332, 0xF332, 0xF332};
const RGBColor kLineGrey = {0x61A8, 0x61A8, 0x61A8};

PatDoc **docOf(WindowPtr window) {
  WindowInfoRec **info = getWindowInfo(window);
  return info ? (*info)->doc : nullptr;
}

void fill(const Rect &r, const RGBColor &c) {
  RGBColor fore;
  GetForeColor(&fore);
  RGBForeColor(&c);
  PaintRect(&r);
  RGBForeColor(&fore);
}

void line(short h0, short v0, short h1, short v1) {
  MoveTo(h0, v0);
  LineTo(h1, v1);
}

} // namespace

int rulersShown(WindowPtr window) {
  PatDoc **doc = docOf(window);
  return doc && ((*(*doc)->state)->dispA & kDispARulers);
}

void initPaletteLayout(void) {
  gPaletteWidth = (short)(2 * kToolPictureWidth + 9);
  gRulerBandLeft = gPaletteWidth;
  gRulerBandTop = kReadoutBarHeight;
  /* The strip is the two button columns, 17 rows of 24-pixel pictures 3 pixels apart. */
  const short stripBottom = (short)(17 * kToolPictureWidth + 54);
  gPWinRects[5] = Rect{0, 0, stripBottom, (short)(gPaletteWidth / 2 - 1)};
  gPWinRects[6] = Rect{0, (short)(gPaletteWidth / 2), stripBottom, gPaletteWidth};
  gPWinRects[9] = Rect{0, gPaletteWidth, kReadoutBarHeight, 32767};
  /* The ruler corner box, between the two rulers. */
  gPWinRects[10] = Rect{kReadoutBarHeight, gPaletteWidth, (short)(kReadoutBarHeight + kRulerWidth),
                        (short)(gPaletteWidth + kRulerWidth)};
  for (int c = 0; c < 2; c++)
    for (int r = 0; r < 17; r++) {
      short left = (short)(3 + c * (kToolPictureWidth + 3));
      short top = (short)(3 + r * (kToolPictureWidth + 3));
      gButtonRects[c * 17 + r] =
          Rect{top, left, (short)(top + kToolPictureWidth), (short)(left + kToolPictureWidth)};
    }
  initZoomControlSize();
}

void initZoomControlSize(void) {
  gZoomControlWidth = gPaletteWidth;
  gZoomControlHeight = 60;
  gGradeMarkHeight = 16;
}

void drawPWindowFurniture(WindowPtr window) {
  Rect port;
  GetWindowPortBounds(window, &port);
  Rect palette = {0, 0, port.bottom, gPaletteWidth};
  Rect readout = {0, gPaletteWidth, kReadoutBarHeight, port.right};
  fill(palette, kPaletteGrey);
  fill(readout, kPaletteGrey);
  RGBColor fore;
  GetForeColor(&fore);
  RGBForeColor(&kLineGrey);
  line((short)(gPaletteWidth - 1), 0, (short)(gPaletteWidth - 1), port.bottom);
  line(gPaletteWidth, (short)(kReadoutBarHeight - 1), port.right, (short)(kReadoutBarHeight - 1));
  FrameRect(&gPWinRects[2]);
  RGBForeColor(&fore);
  drawModifiedMark(window);
}

void getSnapRange(short *first, short *last) {
  *first = 0;
  *last = -1;
  if (!gCurPatDoc) return;
  const DocStateRec *st = *(*gCurPatDoc)->state;
  const int32_t tool = st->tool, mode = st->editMode;
  const bool arrow = tool == 0 || tool == 51 || tool == 52;
  if (mode == 41) {
    if (arrow) *last = 10;
    return;
  }
  if ((mode >= 42 && mode <= 46) || mode == 49 || mode == 50 || mode == 55 || mode == 69 ||
      (mode >= 73 && mode <= 75) || (mode >= 78 && mode <= 80))
    return;
  if (mode == 47) {
    *first = 4;
    *last = 10;
    return;
  }
  if (mode == 52) {
    *last = 3;
    return;
  }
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

void drawSnapButton(short, int) {}

void drawModifiedMark(WindowPtr window) {
  PatDoc **doc = docOf(window);
  if (!doc || !((*(*doc)->state)->dispA & kDispAModified)) return;
  /* Right of the sixth read-out field by 10 pixels at least, so it never covers a value. */
  const short lastField = (short)(gPaletteWidth + 93 + 95 * 5);
  const short h = (short)(gPWinRects[8].left - 15), v = (short)(kReadoutBarHeight - kReadoutBarHeight / 2);
  if (h < lastField + 10) return;
  PolyHandle poly = OpenPoly();
  MoveTo(h, (short)(v - 5));
  LineTo((short)(h + 5), v);
  LineTo(h, (short)(v + 5));
  LineTo((short)(h - 5), v);
  LineTo(h, (short)(v - 5));
  ClosePoly();
  RGBColor fore;
  GetForeColor(&fore);
  RGBForeColor(&kLineGrey);
  PaintPoly(poly);
  RGBForeColor(&fore);
  KillPoly(poly);
}

void invalReadoutFields(WindowPtr) {}

void drawRightEndButton(WindowPtr, int) {
  Rect r = gPWinRects[8];
  if (EmptyRect(&r)) return;
  RGBColor fore;
  GetForeColor(&fore);
  RGBForeColor(&kLineGrey);
  FrameRect(&r);
  RGBForeColor(&fore);
}

void addPWindowTooltips(WindowPtr) {}
void updateWindowPartTooltips(WindowPtr) {}
