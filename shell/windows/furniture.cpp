/*
 * furniture.cpp: provisional fixed areas of pattern windows (see furniture.h).
 */
#include "shell/windows/furniture.h"

#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "shell/prefs/newdocprefs.h"
#include "shell/views/rulers.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

short gPaletteWidth = 57;
short gRulerLeft = 57, gRulerTop = kReadoutBarHeight;
short gRulerBandLeft = 57, gRulerBandTop = kReadoutBarHeight;
short gZoomControlWidth = 57, gZoomControlHeight = 60, gGradeMarkHeight = 16;
short gZoomBoxCentre = 28;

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
  gPWinRects[5] = Rect{kReadoutBarHeight, 3, (short)(kReadoutBarHeight + 19 * kToolPictureWidth),
                       (short)(3 + kToolPictureWidth)};
  gPWinRects[6] = Rect{kReadoutBarHeight, (short)(6 + kToolPictureWidth),
                       (short)(kReadoutBarHeight + 19 * kToolPictureWidth), (short)(6 + 2 * kToolPictureWidth)};
  gPWinRects[9] = Rect{0, gPaletteWidth, kReadoutBarHeight, 32767};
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
