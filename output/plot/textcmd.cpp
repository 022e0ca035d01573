/*
 * textcmd.cpp: the text-command plotter driver (see textcmd.h).
 */
#include "output/plot/textcmd.h"

#include <cstdio>
#include <cstring>

#include "output/plot/devtext.h"
#include "output/plot/plotfile.h"
#include "patmodel/plotconfig.h"
#include "services/util/program.h"

// Turns the plot calls into short text commands and writes them to one open plot file. Callers
// reach the functions through the table at the end: tcOpen gets the file and writes the header,
// the page and drawing functions append to it, and tcClose ends it. All output goes through
// gTextCmdPlotRef, so nothing may be drawn before a successful open. gPageInked links the page
// functions: it is cleared when a page begins and decides at its end whether paper is fed.
short gTextCmdPlotRef = 0;

namespace {

// Filled in by openPlotFile; closePlotFile needs the volume again.
short gTextCmdVol = 0;
long gTextCmdDirID = 0;

/* The plot mode string of these devices, after the plot window. */
const char kModeString[] = ";: H A U P1 ECM L0 ET03";

// The cast cuts toward zero, so half is added on the side of the sign: 2.5 gives 3 and -2.5 gives
// -3.
int32_t roundAway(double v) { return (int32_t)(v > 0 ? v + 0.5 : v - 0.5); }

void put(const char *s) { writePlotCStr(s, gTextCmdPlotRef); }

/* A command and its two coordinates, each followed by a blank. */
void putXY(const char *cmd, int32_t x, int32_t y) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%ld %ld ", cmd, (long)x, (long)y);
  put(buf);
}

void tcMoveTo(int32_t x, int32_t y) { putXY("U ", x, y); }
void tcLineTo(int32_t x, int32_t y) { putXY("D ", x, y); }

void tcCircle(int32_t x, int32_t y, double radiusCm) {
  putXY("CC ", x, y);
  char buf[24];
  // Cut, not rounded: 0.257 cm is written as 25.
  std::snprintf(buf, sizeof buf, "%ld ", (long)(radiusCm * 100));
  put(buf);
}

void tcLineStyle(int16_t style) {
  if (style == kPlotDashed) put("L6 ");
  else if (style == kPlotSolid) put("L0 ");
}

void tcSetColor(int16_t) {}
// Fills both the pen and the cut slot; reporting success without output lets callers carry on.
int tcSelectTool(void) { return 1; }

void tcSetOrigin(int32_t x, int32_t y) {
  putXY("U ", x, y);
  put("O ");
}

int tcBeginPage(int32_t page) {
  // Only page 1 sets the origin.
  if (page == 1) {
    putXY("U ", 0, 0);
    put("O ");
  }
  gPageInked = 0;
  gPenOnPage = 1;
  return 1;
}

int tcEndPage(int32_t pageLenDev) {
  // The pen is lifted before any feed, so the paper does not move under a lowered pen.
  put("U ");
  /* An empty page is not fed, so the next one starts where it would have; marker feeds every
     page. */
  if (gPageInked || gProgram == kProgramMarker) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "F%ld ", (long)(pageLenDev * gPlotUnitScale));
    put(buf);
    gPageInked = 0;
  }
  return 1;
}

int tcOpen(void) {
  // Checked before a file is opened, because the header needs the configuration.
  if (!gCurPlotConfig || !*gCurPlotConfig) return 0;
  Str255 name;
  currentPlotFileName(name);
  short ref = 0;
  if (!openPlotFile(name, &ref, &gTextCmdVol, &gTextCmdDirID, 1, kPlotFilePrompt)) return 0;
  gTextCmdPlotRef = ref;
  // Read only after openPlotFile returns, so no pointer into the configuration is held across that
  // call.
  const PlotConfig *c = *gCurPlotConfig;
  long len = (long)(c->plotLength * gPlotUnitScale / 2.54 * 1000);
  long width = (long)(c->plotWidth * gPlotUnitScale / 2.54 * 1000 + 80);
  char buf[96];
  std::snprintf(buf, sizeof buf, "! PT3 LL0,0 UR%ld,%ld@%s", len, width, kModeString);
  put(buf);
  return 1;
}

void tcClose(int32_t) {
  short ref = gTextCmdPlotRef;
  // Without an open file nothing happens, so a second close does no harm.
  if (!ref) return;
  put("@");
  // Must follow the "@", the last write, so that the file ends there even if it was longer before.
  // The reference is cleared only afterwards, since put writes through it.
  endPlotFileHere(ref);
  gTextCmdPlotRef = 0;
  closePlotFile(ref, gTextCmdVol);
}

void tcGetTextSizes(int32_t *labelHeight, int32_t *labelWidth, int32_t *headerHeight,
                    int32_t *headerWidth) {
  *labelHeight = *labelWidth = *headerHeight = *headerWidth = 0;
  if (!gCurPlotConfig || !*gCurPlotConfig) return;
  const PlotConfig *c = *gCurPlotConfig;
  double scale = c->scaleY * gPlotUnitScale * 100;  /* cm to tenths of a millimetre */
  *labelHeight = textCmdHeightCode(c->labelSize * scale);
  *labelWidth = textCmdWidthCode(*labelHeight);
  *headerHeight = textCmdHeightCode(c->headerSize * scale);
  *headerWidth = textCmdWidthCode(*headerHeight);
  gStrokeUnit = 0.1;
  gStrokeSize = 0.7;
}

void tcText(const void *text, int32_t x, int32_t y, uint8_t kind, int32_t size, int32_t width,
            uint8_t dirCode, double ux, double uy, int32_t dx, int32_t dy) {
  const uint8_t *chars = (const uint8_t *)text;
  long len;
  if (kind == kPlotTextZeroEnded) {
    len = (long)std::strlen((const char *)chars);
  } else {
    len = chars[0];
    chars++;
  }
  // In this mode the glyphs are drawn as pen strokes along (ux, uy), and the label width and (dx,
  // dy) go unused.
  if (gCurPlotConfig && (*gCurPlotConfig)->strokeText) {
    plotStrokeText(x, y, chars, len, size, dirCode, ux, uy);
    return;
  }
  // A label starts at the pen, so the pen has to be there first.
  tcMoveTo(x, y);
  writeTextCmdLabel(chars, len, size, width, dirCode, dx, dy);
}

// The header sizes passed in are ignored; only the annotation and the offset go on.
void tcAnnotText(AnnotRec *annot, int32_t, int32_t, DPoint offset, int32_t, int32_t) {
  plotAnnotLines(annot, offset);
}

}  // namespace

int32_t textCmdHeightCode(double tenthsMm) {
  // Written as a negation so that a value that is not a number also becomes 25.
  if (!(tenthsMm > 25)) tenthsMm = 25;
  int32_t code = roundAway(tenthsMm / 7);
  if (code > 255) code = 255;
  if (code < 1) code = 1;
  return code;
}

int32_t textCmdWidthCode(int32_t heightCode) {
  int32_t w = roundAway(heightCode * gCharAspect);
  return w < 1 ? 1 : w;
}

void writeTextCmdLabel(const uint8_t *chars, long len, int32_t height, int32_t width,
                       uint8_t dirCode, int32_t dx, int32_t dy) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "S(S%ld,W%ld", (long)height, (long)width);
  put(buf);
  // The four axis directions ignore dx and dy; any other code writes them as given.
  switch (dirCode) {
    case kTextAlongX: put(",NI,,X100,Y0)"); break;
    case kTextAlongY: put(",NI,,X0,Y100)"); break;
    case kTextAlongNegX: put(",NI,,X-100,Y0)"); break;
    case kTextAlongNegY: put(",NI,,X0,Y-100)"); break;
    default:
      std::snprintf(buf, sizeof buf, ",NI,,X%ld,Y%ld)", (long)dx, (long)dy);
      put(buf);
      break;
  }
  writeLabelChars(chars, len, gTextCmdPlotRef);
  // Character 3 ends the text, so the plotter does not take the next command for part of the
  // label.
  writePlotChar(3, gTextCmdPlotRef);
  put(" ");
}

// At 20 units per model unit and a page 450 wide, (100, 100) becomes (2000, 7000).
DPoint textCmdTransform1(DPoint p) {
  return DPoint{clampDevCoord(p.x * gDevPerModel.x),
                clampDevCoord((gPageWidthModel - p.y) * gDevPerModel.y)};
}

// Swaps the axes, and each coordinate keeps its own factor: at 20 for both, (100, 300) becomes
// (6000, 2000).
DPoint textCmdTransform2(DPoint p) {
  return DPoint{clampDevCoord(p.y * gDevPerModel.y), clampDevCoord(p.x * gDevPerModel.x)};
}

// Filled by position, so the order must match PlotDriver's fields. Neighbours such as tcMoveTo and
// tcLineTo have the same signature, and swapping them would still compile.
const PlotDriver kTextCmdDriverProcs = {
    tcMoveTo,       tcLineTo,  tcCircle,  tcLineStyle, tcSetColor, tcSelectTool,
    tcSelectTool,   tcSetOrigin, penToPlotterPage, tcEndPage, tcBeginPage, tcOpen,
    tcClose,        tcGetTextSizes, tcText, tcAnnotText,
    {textCmdTransform1, textCmdTransform2}};
