/*
 * cutcmds.cpp: the cut file's emitters, the safe form of texts sent to the cutter and the
 * transform from marker to file coordinates (see cutcmds.h). Writes through the plot-file
 * writer into the file the cut writer opened; opens and closes nothing.
 */
#include "marker/files/cutcmds.h"

#include <cstdio>
#include <cstring>

#include "marker/app/commands/mrkutil.h"
#include "marker/files/cutprefs.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/plotsettings.h"
#include "output/plot/plotfile.h"
#include "patmodel/plotconfig.h"

CutWriterState gCutWriter = {};

namespace {

/* Marker units per centimetre and tenths of a millimetre per centimetre: the file unit is
   100 to the centimetre, the marker unit 5. */
constexpr double kFileUnitsPerCm = 100.0;

int writeNumber(long v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%ld", v);
  return writeCutBlock(buf);
}

/* "X", x - offset, "Y", y: the coordinate pair of a move or a marked point, without its end. */
int writeCoordinates(int32_t x, int32_t y) {
  gCutWriter.curX = x;
  gCutWriter.curY = y;
  return writeCutBlock("X") && writeNumber((long)x - gCutWriter.sectionOffset) &&
         writeCutBlock("Y") && writeNumber(y);
}

}  // namespace

size_t cutSafeText(const char *text, char *out, size_t cap, int options) {
  if (cap == 0) return 0;
  size_t n = 0;
  for (const unsigned char *p = (const unsigned char *)(text ? text : ""); *p && n + 1 < cap;
       p++) {
    unsigned char c = *p;
    if (c < 32 || c == 127 || c == '*' || ((options & kCutTextDropCommas) && c == ',')) c = ' ';
    out[n++] = (char)c;
  }
  out[n] = 0;
  if (!(options & kCutTextKeepHigh)) blankHighChars((unsigned char *)out, (long)n);
  return n;
}

/* ---------------------------------------------------------------- the transform */

void setupCutTransform(void) {
  double sx = 1.0, sy = 1.0;
  if (gCurPlotConfig && *gCurPlotConfig) {
    sx = (*gCurPlotConfig)->scaleX;
    sy = (*gCurPlotConfig)->scaleY;
  }
  gCutWriter.xScale = sx * kFileUnitsPerCm / markerUnitsPerCm;
  gCutWriter.yScale = sy * kFileUnitsPerCm / markerUnitsPerCm;
  const double widthMm =
      gCurMarker && (*gCurMarker)->params ? (*(*gCurMarker)->params)->fabricWidth : 0.0;
  gCutWriter.widthMm = widthMm;
  gCutWriter.widthUnits = widthMm / 10.0 * markerUnitsPerCm;
}

void markerToCutUnits(double x, double y, double *outX, double *outY) {
  *outX = x * gCutWriter.xScale;
  *outY = (gCutWriter.widthUnits - y) * gCutWriter.yScale;
}

LongPt cutPointOf(DPoint piecePoint, DPoint position) {
  double x, y;
  markerToCutUnits(piecePoint.x + position.x, piecePoint.y + position.y, &x, &y);
  return dPtToLongPt(DPoint{x, y});
}

int32_t cutWidthBlockValue(void) { return saturateToInt32(gCutWriter.widthMm * 10.0); }

int32_t cutEndBlockValue(void) {
  return nint(gCutWriter.sectionEnd / markerUnitsPerCm * kFileUnitsPerCm);
}

/* ---------------------------------------------------------------- emitters */

int writeCutBlock(const char *block) { return writePlotCStr(block, gCutWriter.ref); }

int cutCmdSlit(void) { return writeCutBlock("M19*"); }
int cutCmdKnifeUp(void) { return writeCutBlock("M15*"); }
int cutCmdKnifeDown(void) { return writeCutBlock("M14*"); }
int cutCmdPenUp(void) { return writeCutBlock("D2*"); }

int cutCmdMove(int32_t x, int32_t y) { return writeCoordinates(x, y) && writeCutBlock("*"); }

int cutCmdPlunge(int32_t x, int32_t y) {
  return cutCmdKnifeUp() && cutCmdMove(x, y) && cutCmdKnifeDown();
}

int cutCmdPenMove(int32_t x, int32_t y, uint8_t penDown) {
  return writeCutBlock(penDown ? "D1*" : "D2*") && cutCmdMove(x, y);
}

int cutCmdPointMark(int32_t x, int32_t y, uint8_t kind) {
  if (kind == kCutMarkNone) return 1;
  return writeCoordinates(x, y) && writeCutBlock(kind == kCutMarkKind2 ? "M44*" : "M43*");
}

int cutCmdPieceNumber(int32_t n) {
  if (!writeCutBlock("N") || !writeNumber(n) || !writeCutBlock("*")) return 0;
  if (n != 1 || !gCutOriginBlock) return 1;
  return writeCutBlock("X0Y0*") && writeCutBlock("X0Y") && writeNumber(cutWidthBlockValue()) &&
         writeCutBlock("*");
}

int cutCmdText(const char *text) {
  char safe[512];
  cutSafeText(text, safe, sizeof safe, 0);
  return writeCutBlock("M31*") && writeCutBlock(safe) && writeCutBlock("*");
}

int writeCutLine(const char *text) {
  char safe[512];
  cutSafeText(text, safe, sizeof safe, 0);
  return writeCutBlock(safe) && writeCutBlock("\n");
}
