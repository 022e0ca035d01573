/*
 * hpgl.cpp: the HP-GL plotter and cutter driver (see hpgl.h for the dialect table).
 *
 * Every string below goes to the plot file through plotfile.h's writers; a failed write is
 * remembered there and the file is then not kept. The texts' characters above 127 are
 * devtext.h's.
 */
#include "output/plot/hpgl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "output/plot/devtext.h"
#include "output/plot/plotfile.h"
#include "patmodel/plotconfig.h"
#include "services/util/program.h"

uint8_t gHpglPenDownCmd = 1;
uint8_t gHpglPairEnd = 1;
short gHpglPlotRef = 0;

namespace {

short gHpglVol = 0;
long gHpglDirID = 0;
char gTerm = '\r';  /* the terminator T, chosen by the header */

constexpr char kEtx = 3;  /* ends the text of a label */
constexpr char kEsc = 27;

/* Device type 29 draws relative to a corner 1500 device units inside the sheet. */
constexpr double kType29Shift = 1500;

int curType(void) {
  return gCurPlotConfig && *gCurPlotConfig ? (*gCurPlotConfig)->deviceType : 0;
}
const PlotConfig *cfg(void) { return gCurPlotConfig ? *gCurPlotConfig : nullptr; }

bool typeIn(int type, std::initializer_list<int> types) {
  for (int t : types)
    if (t == type) return true;
  return false;
}

/* A pair list left open by a pair without its terminator: the comma that continues it is
   written with the next pair, and anything else ends the list with T first. So a list the
   page filter cuts short never leaves a comma before the next command. */
bool gPairListOpen = false;
void endPairList(void) {
  if (!gPairListOpen) return;
  gPairListOpen = false;
  writePlotChar((uint8_t)gTerm, gHpglPlotRef);
}

/* Nothing has been written since the last page ended (hpEndPage). */
bool gNothingSincePageEnd = false;

void put(const char *s) {
  endPairList();
  gNothingSincePageEnd = false;
  writePlotCStr(s, gHpglPlotRef);
}
void putChar(char c) {
  endPairList();
  gNothingSincePageEnd = false;
  writePlotChar((uint8_t)c, gHpglPlotRef);
}
void putT(void) { putChar(gTerm); }
/* A command and T */
void putCmd(const char *s) {
  put(s);
  putT();
}
void putf(const char *fmt, long v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  put(buf);
}

/* Truncates toward zero, held within the 32-bit range. */
long truncDev(double v) {
  if (!(v == v)) return 0;
  if (v > 2147483647.0) return 2147483647L;
  if (v < -2147483647.0) return -2147483647L;
  return (long)v;
}

/* A device coordinate (0.1 mm) in the unit written for the type. */
long outUnit(int type, double c, bool isY) {
  if (type == 11 || type == 12) return truncDev(c / 10 * 100);
  if (type == 15) return truncDev((isY ? c + 100 : c) / 100 / 2.54 * 1000);
  return truncDev(c / 100 / 2.54 * 1016);
}

/* A length in centimetres in the unit written for the type. */
long cmToOut(int type, double cm) {
  if (type == 11 || type == 12) return truncDev(cm * 1000);
  if (type == 15) return truncDev(cm / 2.54 * 1000);
  return truncDev(cm / 2.54 * 1016);
}

const char *penUp(int type) {
  if (type == 24) return "PU;";
  if (typeIn(type, {3, 4, 29, 30})) return "PU";
  return "PU ";
}
const char *penDown(int type) {
  if (type == 24) return "PD;";
  if (typeIn(type, {3, 4, 29, 30})) return "PD";
  return "PD ";
}

/* "X,Y" in the output unit, then T, or the list left open for a "," (forceEnd: T in any
   case). */
void putPair(int32_t x, int32_t y, bool forceEnd) {
  int type = curType();
  if (gPairListOpen) {
    gPairListOpen = false;
    writePlotChar(',', gHpglPlotRef);
  }
  if (type == 24) put("PA,");
  char buf[48];
  std::snprintf(buf, sizeof buf, "%ld,%ld", outUnit(type, x, false), outUnit(type, y, true));
  put(buf);
  if (gHpglPairEnd || forceEnd) putT();
  else gPairListOpen = true;
}

void hpMoveTo(int32_t x, int32_t y) {
  int type = curType();
  put(penUp(type));
  putPair(x, y, type == 29);
}

void hpLineTo(int32_t x, int32_t y) {
  if (gHpglPenDownCmd) put(penDown(curType()));
  putPair(x, y, false);
}

void hpCircle(int32_t x, int32_t y, double radiusCm) {
  int type = curType();
  put(penUp(type));
  putPair(x, y, false);
  put(penDown(type));
  putf("CI%ld", cmToOut(type, radiusCm));
  putT();
}

void hpLineStyle(int16_t style) {
  const PlotConfig *c = cfg();
  if (!c || !c->dashAllowed) return;
  if (style == kPlotDashed) putCmd(typeIn(c->deviceType, {26, 27, 28}) ? "LT 5" : "LT2,4,1");
  else if (style == kPlotSolid) putCmd("LT");
}

void hpSetColor(int16_t) {}
void hpSetOrigin(int32_t, int32_t) {}

/* "SP" and a tool number, then T */
void selectTool(int32_t tool) {
  putf("SP%ld", (long)tool);
  putT();
}

int hpSelectPen(void) {
  const PlotConfig *c = cfg();
  if (!c) return 1;
  int type = c->deviceType;
  if (type == 11 || type == 12) {
    putCmd("SP1");
  } else if (type == 13 || type == 14) {
    selectTool(c->penToolNumber);
    if (std::fabs(c->dashGap) >= 0.0001) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "LT8,%f,1", c->dashLength + c->dashGap);
      putCmd(buf);
    }
  } else if (typeIn(type, {4, 8, 10, 18, 27})) {
    selectTool(c->penToolNumber);
  }
  return 1;
}

int hpSelectCut(void) {
  const PlotConfig *c = cfg();
  if (!c) return 1;
  int type = c->deviceType;
  if (type == 11 || type == 12) {
    putCmd("SP2");
  } else if (type == 13 || type == 14) {
    selectTool(c->cutToolNumber);
    putCmd("LT");
  } else if (typeIn(type, {3, 4, 6, 7, 8, 9, 10, 17, 18, 21, 22, 25, 26, 27, 28, 31, 32})) {
    selectTool(c->cutToolNumber);
  }
  return 1;
}

int hpBeginPage(int32_t) {
  gPageInked = 0;
  gPenOnPage = 1;
  return 1;
}

/* The paper feed of the type after a page, L the page length in cm (device scale applied). */
void writePageFeed(int type, double lengthCm) {
  char buf[64];
  if (type == 15) {
    put("PG;");
  } else if (typeIn(type, {17, 18, 19})) {
    put("PU 0,0;");
    std::snprintf(buf, sizeof buf, "!PG%ld", truncDev(lengthCm * 10));
    putCmd(buf);
  } else if (type == 20) {
    std::snprintf(buf, sizeof buf, "!G%ld", truncDev(lengthCm / 2.54 * 1016));
    putCmd(buf);
  } else if (type == 29 || type == 30) {
    /* these cutters feed by themselves */
  } else if (type == 13 || type == 14) {
    std::snprintf(buf, sizeof buf, "PG %ld", truncDev(lengthCm * 10));
    putCmd(buf);
  } else if (type == 26 || type == 27) {
    putCmd("PG");
    putCmd("PU 0,0");
  } else if (type == 11 || type == 12) {
    std::snprintf(buf, sizeof buf, "FL%ld", truncDev(lengthCm * 1000));
    putCmd(buf);
    putCmd("PG");
  } else if (type == 16 || type == 21) {
    putCmd("FF");
  } else {
    putCmd("PG");
  }
}

int hpEndPage(int32_t) {
  const PlotConfig *c = cfg();
  int type = curType();
  /* An empty page is not fed, so the next one starts where it would have; marker feeds every
     page. */
  const bool fed = c && (gPageInked || gProgram == kProgramMarker);
  /* A page on which nothing was written since the last page ended adds nothing: a run of
     empty pages after the last drawn one leaves no trail of bare pen-ups. */
  if (!fed && gNothingSincePageEnd) return 1;
  put(penUp(type));
  putT();
  if (fed) {
    writePageFeed(type, c->plotLength * gPlotUnitScale);
    gPageInked = 0;
  }
  gNothingSincePageEnd = true;
  return 1;
}

/* "IW0,0,X,Y" and its ending for a page of length L and width W (cm). */
void writeInputWindow(int type, double lengthCm, double widthCm) {
  char buf[80];
  if (type == 11 || type == 12) {
    std::snprintf(buf, sizeof buf, "IW0,0,%ld,%ld", truncDev(lengthCm * 1000),
                  truncDev(widthCm * 1000) + 80);
    putCmd(buf);
  } else if (type == 15) {
    std::snprintf(buf, sizeof buf, "IW0,0,%ld,%ld;", truncDev(lengthCm / 2.54 * 1000),
                  truncDev((widthCm + 1) / 2.54 * 1000) + 100);
    put(buf);
  } else {
    std::snprintf(buf, sizeof buf, "IW0,0,%ld,%ld", truncDev(lengthCm / 2.54 * 1016),
                  truncDev(widthCm / 2.54 * 1016) + 80);
    putCmd(buf);
  }
}

void writeHeader(const PlotConfig *c) {
  int type = c->deviceType;
  gTerm = typeIn(type, {6, 15, 16, 17, 18, 19, 24, 25, 29, 30, 31, 32}) ? ';' : '\r';
  /* Initialisation */
  if (type == 15) {
    put("@@PA;SP0;AS25;VS660;");
  } else if (type == 24) {
    /* RS-232 device control: handshake mode 2, output mode with default parameters, and the
       enquire/acknowledge handshake (blocks of 1024 bytes, enquire 5, acknowledge 6). */
    put("IP,SC;VS60;");
    putChar(kEsc);
    put(".P2:");
    putChar(kEsc);
    put(".M:");
    putChar(kEsc);
    put(".H1024;5;6:");
    put("CS10;");
  } else {
    putCmd("IN");
    if (!typeIn(type, {6, 13, 14, 17, 18, 20, 28, 29, 30})) putCmd("CS0");
  }
  /* Input window */
  if (!typeIn(type, {9, 10, 24, 28, 29, 30}))
    writeInputWindow(type, c->plotLength * gPlotUnitScale, c->plotWidth * gPlotUnitScale);
  /* First tool */
  if (type == 15) put("SP0;;");
  else if (typeIn(type, {3, 4, 6, 7, 8, 9, 10, 13, 14, 17, 18, 21, 22, 25, 26, 27, 28, 31}))
    selectTool(c->cutToolNumber);
  else if (typeIn(type, {16, 29, 30, 32})) putCmd("SP1");
  else if (typeIn(type, {11, 12, 19, 24})) putCmd("SP2");
  /* The user line type of the pen plotters 13 and 14 */
  if (type == 13 || type == 14) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "UL8,%f,%f", c->dashLength, c->dashGap);
    putCmd(buf);
    putCmd("PG 100");
  }
  /* Type 29 marks its origin with an X */
  if (type == 29) {
    hpMoveTo(1370, 1500);
    put("ES-0.3,0;SI1.0,1.0;DI0,1;LBX");
    putChar(kEtx);
    put(";");
  }
}

int hpOpen(void) {
  const PlotConfig *c = cfg();
  if (!c) return 0;
  Str255 name;
  currentPlotFileName(name);
  short ref = 0;
  if (!openPlotFile(name, &ref, &gHpglVol, &gHpglDirID, 1, kPlotFilePrompt)) return 0;
  gHpglPlotRef = ref;
  gPairListOpen = false;
  writeHeader(c);
  gNothingSincePageEnd = false;
  return 1;
}

void hpClose(int32_t) {
  short ref = gHpglPlotRef;
  if (!ref) return;
  if (curType() == 20) putCmd("PU 0,0");
  endPairList();
  endPlotFileHere(ref);
  gHpglPlotRef = 0;
  closePlotFile(ref, gHpglVol);
}

void hpGetTextSizes(int32_t *labelHeight, int32_t *labelWidth, int32_t *headerHeight,
                    int32_t *headerWidth) {
  *labelHeight = *labelWidth = *headerHeight = *headerWidth = 0;
  const PlotConfig *c = cfg();
  if (!c) return;
  double scale = c->scaleY * gPlotUnitScale * 100;  /* cm to tenths of a millimetre */
  double h = c->labelSize * scale, hh = c->headerSize * scale;
  *labelHeight = (int32_t)truncDev(h > 25 ? h : 25);
  *labelWidth = (int32_t)truncDev(*labelHeight * gCharAspect);
  *headerHeight = (int32_t)truncDev(hh > 25 ? hh : 25);
  *headerWidth = (int32_t)truncDev(*headerHeight * gCharAspect);
  int type = c->deviceType;
  gStrokeSize = 0.1;
  gStrokeUnit = type == 11 || type == 12 ? 0.01 : type == 15 ? 0.254 : 0.25;
}

/* The characters and length of a text of either string kind. */
const uint8_t *textChars(const void *text, uint8_t kind, long *len) {
  const uint8_t *chars = (const uint8_t *)text;
  if (kind == kPlotTextZeroEnded) {
    *len = (long)std::strlen((const char *)chars);
    return chars;
  }
  *len = chars[0];
  return chars + 1;
}

typedef void (*LabelWriter)(const uint8_t *chars, long len, int32_t height, int32_t width,
                            uint8_t dirCode, int32_t dx, int32_t dy);

/* A text at (x, y): stroked when the configuration asks for it, else a label at the pen. */
void writeText(LabelWriter label, const void *text, int32_t x, int32_t y, uint8_t kind,
               int32_t size, int32_t width, uint8_t dirCode, double ux, double uy, int32_t dx,
               int32_t dy) {
  long len;
  const uint8_t *chars = textChars(text, kind, &len);
  const PlotConfig *c = cfg();
  if (c && c->strokeText) {
    plotStrokeText(x, y, chars, len, size, dirCode, ux, uy);
    return;
  }
  hpMoveTo(x, y);
  label(chars, len, size, width, dirCode, dx, dy);
}

void hpText(const void *text, int32_t x, int32_t y, uint8_t kind, int32_t size, int32_t width,
            uint8_t dirCode, double ux, double uy, int32_t dx, int32_t dy) {
  writeText(writeHpglLabel, text, x, y, kind, size, width, dirCode, ux, uy, dx, dy);
}

void hpAnnotText(AnnotRec *annot, int32_t, int32_t, DPoint offset, int32_t, int32_t) {
  plotAnnotLines(annot, offset);
}

/* "DI" for a direction code, then T; fourWay: codes 4 and 5 have forms of their own. */
void putDirection(uint8_t dirCode, int32_t dx, int32_t dy, bool fourWay) {
  if (dirCode == kTextAlongX) put("DI 1,0");
  else if (dirCode == kTextAlongY) put("DI 0,1");
  else if (fourWay && dirCode == kTextAlongNegX) put("DI -1,0");
  else if (fourWay && dirCode == kTextAlongNegY) put("DI 0,-1");
  else {
    char buf[48];
    std::snprintf(buf, sizeof buf, "DI %ld,%ld", (long)dx, (long)dy);
    put(buf);
  }
  putT();
}

/* "SI w,h" in centimetres with the given format, then T. */
void putCmSize(const char *fmt, double w, double h) {
  char spec[32], buf[96];
  std::snprintf(spec, sizeof spec, "SI %s,%s", fmt, fmt);
  std::snprintf(buf, sizeof buf, spec, w, h);
  putCmd(buf);
}

/* The JIS X 0208 row and cell of the Shift-JIS pair (b1, b2). */
void shiftJisToJis(uint8_t b1, uint8_t b2, int *row, int *cell) {
  int r = (b1 - (b1 < 160 ? 112 : 176)) * 2;
  if (b2 < 159) r -= 1;
  *row = r;
  *cell = b2 < 128 ? b2 - 31 : b2 < 159 ? b2 - 32 : b2 - 126;
}

bool isShiftJisTrailByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

DPoint centred(DPoint p) {
  return DPoint{clampDevCoord(p.x - gHalfPageLenDev), clampDevCoord(p.y - gHalfPageWidthDev)};
}
DPoint hpglCentred1(DPoint p) { return centred(hpglTransform1(p)); }
DPoint hpglCentred2(DPoint p) { return centred(hpglTransform2(p)); }

/* Type 29's shift, then the device range (both signs). */
DPoint finishTransform(double x, double y) {
  if (curType() == 29) {
    x += kType29Shift;
    y += kType29Shift;
  }
  return DPoint{clampDevCoord(x), clampDevCoord(y)};
}

}  // namespace

int isShiftJisLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

void writeHpglLabel(const uint8_t *chars, long len, int32_t height, int32_t width,
                    uint8_t dirCode, int32_t dx, int32_t dy) {
  int type = curType();
  if (type == 17 || type == 18) {
    writeHpglDoubleByteLabel(chars, len, height, width, dirCode, dx, dy);
    return;
  }
  if (!typeIn(type, {6, 15, 20})) putCmd("ES -0.3,0");
  if (type == 16) width = (int32_t)(width * 0.7);
  if (type == 15) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "SI %d,%d", (int)truncDev(width / 100.0 / 2.54 * 1000),
                  (int)truncDev(height / 100.0 / 2.54 * 1000));
    putCmd(buf);
  } else {
    putCmSize(type == 16 ? "%2.2f" : "%f", width / 100.0, height / 100.0);
  }
  putDirection(dirCode, dx, dy, true);
  if (type == 24) put("SS;");
  put("LB ");
  writeLabelChars(chars, len, gHpglPlotRef);
  putChar(kEtx);
  putT();
}

void writeHpglDoubleByteLabel(const uint8_t *chars, long len, int32_t height, int32_t width,
                              uint8_t dirCode, int32_t dx, int32_t dy) {
  putCmd("ES -0.3,0");
  putCmSize("%f", width / 100.0, height / 100.0);
  putDirection(dirCode, dx, dy, false);
  /* Runs of single-byte characters go in "LB" labels, runs of two-byte ones in "JK" lists of
     row and cell codes. A lead byte with no second byte after it is written alone. */
  bool prevPair = false;
  for (long i = 0; i < len;) {
    uint8_t b = chars[i];
    bool first = i == 0;
    if (isShiftJisLeadByte(b) && i + 1 < len && isShiftJisTrailByte(chars[i + 1])) {
      if (prevPair) {
        putChar(',');
      } else {
        if (!first) {
          putChar(kEtx);
          putT();
        }
        put("JK");
      }
      int row, cell;
      shiftJisToJis(b, chars[i + 1], &row, &cell);
      char buf[32];
      std::snprintf(buf, sizeof buf, "&H%X%X", (unsigned)row, (unsigned)cell);
      put(buf);
      prevPair = true;
      i += 2;
    } else {
      if (prevPair || first) {
        if (!first) putT();
        put("LB ");
      }
      writeLabelChars(&b, 1, gHpglPlotRef);
      prevPair = false;
      i += 1;
    }
  }
  if (len > 0) {
    if (!prevPair) putChar(kEtx);
    putT();
  }
}

void hpglDoubleByteText(const void *text, int32_t x, int32_t y, uint8_t kind, int32_t size,
                        int32_t width, uint8_t dirCode, double ux, double uy, int32_t dx,
                        int32_t dy) {
  writeText(writeHpglDoubleByteLabel, text, x, y, kind, size, width, dirCode, ux, uy, dx, dy);
}

DPoint hpglTransform1(DPoint p) {
  return finishTransform(p.x * gDevPerModel.x, (gPageWidthModel - p.y) * gDevPerModel.y);
}

DPoint hpglTransform2(DPoint p) {
  return finishTransform(p.y * gDevPerModel.y, p.x * gDevPerModel.x);
}

const PlotTransformProc hpglCentredTransform[2] = {hpglCentred1, hpglCentred2};

void hpglInputWindow(double widthCm, double lengthCm) {
  int type = curType();
  put(penUp(type));
  putT();
  writeInputWindow(type, lengthCm * gPlotUnitScale, widthCm * gPlotUnitScale);
}

const PlotDriver kHpglDriverProcs = {
    hpMoveTo,       hpLineTo,    hpCircle,         hpLineStyle, hpSetColor, hpSelectCut,
    hpSelectPen,    hpSetOrigin, penToPlotterPage, hpEndPage,   hpBeginPage, hpOpen,
    hpClose,        hpGetTextSizes, hpText,        hpAnnotText,
    {hpglTransform1, hpglTransform2}};
