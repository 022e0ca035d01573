/*
 * devtext.cpp: label bytes, stroked texts, annotations and texts along lines (see devtext.h).
 */
#include "output/plot/devtext.h"

#include <cmath>

#include "geometry/lines.h"
#include "geometry/units.h"
#include "output/plot/hpgl.h"
#include "output/plot/outtext.h"
#include "output/plot/plotdriver.h"
#include "output/plot/plotfile.h"
#include "output/plot/printerdrv.h"
#include "output/plot/strokefont.h"
#include "output/plot/textcmd.h"
#include "patmodel/annot.h"
#include "patmodel/plotconfig.h"
#include "services/util/versioninfo.h"

// Turns texts into label bytes or pen strokes for the current driver. plotStrokeText scales the
// size, gets each character's points from strokeGlyph and passes them to emitGlyph, which feeds
// gPlotPenTo. plotAnnotLines cuts an annotation at carriage returns and sends each line either
// there or to a label writer; writeHpglLabel gets its bytes out through writeLabelChars.
// textAlongLine draws nothing and only computes a place and a direction. The two stroke globals
// must hold the current driver's values before anything is stroked; hpGetTextSizes sets them for
// HP-GL.
double gStrokeUnit = 0.1;
double gStrokeSize = 0.7;
uint8_t gSvgExporting = 0;

namespace {

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int32_t roundAway(double v) { return (int32_t)(v > 0 ? v + 0.5 : v - 0.5); }

/* A stroked coordinate in device units: fractions move away from zero (0.2 gives 1). */
int32_t glyphToDevice(double v) { return (int32_t)(v > 0 ? v + 0.9 : v - 0.9); }

bool isUndoubledType(int t) { return isTextCmdDevice(t) || t == 11 || t == 12; }

/* Points of annotation fonts to model units: size / 80 x 2.54 x 25. */
double pointsToModel(double points) { return points / 80 * 2.54 * 25; }


/* A label byte the device would read as a command: the control characters (the label
   terminator ETX and line ends among them) and DEL. */
bool isLabelControl(uint8_t b) { return b < 32 || b == 127; }

}  // namespace

void writeLabelChars(const uint8_t *text, long len, short ref) {
  /* A terminator inside a name would end the label early and the rest would be read as
     commands, so every control character is written as a blank, also one the map gives. */
  for (char ch : deviceText(text, len)) {
    const uint8_t b = (uint8_t)ch;
    // The test runs on the mapped byte, after deviceText. The real ETX does not pass through here:
    // writeHpglLabel sends it itself once the text is out.
    writePlotChar(isLabelControl(b) ? ' ' : b, ref);
  }
}

void emitGlyph(const GlyphRec *glyph) {
  int32_t x = 0, y = 0;
  for (int j = 0; j < glyph->count; j++) {
    x = glyphToDevice(glyph->x[j] / gStrokeUnit);
    y = glyphToDevice(glyph->y[j] / gStrokeUnit);
    gPlotPenTo(x, y, glyph->pen[j]);
  }
  // Uses the last point left in x and y by the loop. A glyph without points must send nothing, or
  // the pen would go to (0, 0).
  if (glyph->count > 0) gPlotPenTo(x, y, 0);
}

int plotStrokeText(int32_t x, int32_t y, const uint8_t *text, long len, double size,
                   uint8_t dirCode, double ux, double uy) {
  double height = size * gStrokeSize;
  int type = gCurPlotConfig && *gCurPlotConfig ? (*gCurPlotConfig)->deviceType : 0;
  // With HP-GL's gStrokeSize of 0.1, a size of 100 gives 10 and is doubled to 20; types 11 and 12
  // stay at 10.
  if (!isUndoubledType(type)) height *= 2;
  double c, s;
  switch (dirCode) {
    case kTextAlongX: c = 1, s = 0; break;
    case kTextAlongY: c = 0, s = 1; break;
    case kTextAlongNegX: c = -1, s = 0; break;
    case kTextAlongNegY: c = 0, s = -1; break;
    // The vector is taken as cosine and sine unchanged, so callers pass one of length 1.
    default: c = ux, s = uy; break;
  }
  // The advance is 0.7 of the height, so a height of 20 gives 4 + 10 = 14.
  double pitch = height / 20 * 4 + height * 0.5;
  // Device to glyph units; emitGlyph divides by the same gStrokeUnit, so both must see one value.
  // With 0.25, x = 400 becomes 100 here and 400 again there.
  DPoint origin{x * gStrokeUnit, y * gStrokeUnit};
  /* The stroke font has ASCII glyphs only: other letters as the device text spells them. */
  const std::string shown = deviceText(text, len);
  for (size_t i = 0; i < shown.size(); i++) {
    GlyphRec g;
    // The offset comes from the index, so a character without a glyph still takes up its place.
    if (strokeGlyph((uint8_t)shown[i], &g, height, (double)i * pitch, origin.x, origin.y, c, s, origin))
      emitGlyph(&g);
  }
  return 1;
}

void drawStrokeText(int32_t x, int32_t y, const unsigned char *text, int32_t length,
                    double height, uint8_t dirCode, double p1, double p2) {
  plotStrokeText(x, y, text, length, height, dirCode, p1, p2);
}

void plotAnnotLines(AnnotRec *annot, DPoint offset) {
  if (!annot || !gCurPlotConfig) return;
  const PlotConfig *cfg = *gCurPlotConfig;
  // Whole model units: a line height of 12 points is 9.525 and becomes 10.
  double pitch = roundAway(pointsToModel(annotLineHeight(annot)));
  double h = pointsToModel(annot->style.size * annot->vScale);
  double w = pointsToModel(annot->style.size * gCharAspect * annot->hScale);
  /* Sizes in the driver's terms */
  int32_t height, width;
  bool printer = gOutputKind == kOutputPrinter;
  bool textCmd = !printer && isTextCmdDevice(cfg->deviceType);
  double hy = h / kModelUnitsPerCm * cfg->scaleY * gPlotUnitScale;
  double wx = w / kModelUnitsPerCm * cfg->scaleX * gPlotUnitScale;
  if (printer) {
    height = roundAway(hy / 2.54 * gPrinterDPI);
    width = roundAway(wx / 2.54 * gPrinterDPI);
  } else if (textCmd) {
    height = textCmdHeightCode(hy * 100);
    width = textCmdHeightCode(wx * 100);
  } else {
    // Tenths of a millimetre with a floor of 25, as in hpGetTextSizes: 0.1 cm gives 25, 0.4 cm
    // gives 40.
    height = roundAway(hy * 100 > 25 ? hy * 100 : 25);
    width = roundAway(wx * 100 > 25 ? wx * 100 : 25);
  }
  bool rotated = (annot->flags & kAnnotRotated) != 0;
  DPoint base{(double)annot->textRect.left, (double)annot->textRect.top};
  DPoint back{-offset.x, -offset.y};
  const uint8_t *text = (const uint8_t *)(annot->text ? annot->text : "");
  long len = annot->text ? annot->textLen : 0;
  long start = 0;
  // Counting from 1 puts the first line one pitch past the top of the rectangle. An empty line
  // still advances the count, while a final carriage return adds no line.
  for (int32_t line = 1; start < len; line++) {
    long end = start;
    while (end < len && text[end] != '\r') end++;
    DPoint a{base.x, base.y + line * pitch};
    DPoint dir{10, 0};
    if (rotated) {
      rotateDPtAbout(annot->rotCentre, a, annot->rotCos, annot->rotSin, &a.x, &a.y);
      // The direction turns about the origin, not rotCentre, because it is a vector and must not
      // be shifted.
      rotateDPtAbout(DPoint{0, 0}, dir, annot->rotCos, annot->rotSin, &dir.x, &dir.y);
    }
    LongPt anchor, ahead;
    gPlotMapPoint(a, back, &anchor);
    gPlotMapPoint(DPoint{a.x + dir.x, a.y + dir.y}, back, &ahead);
    // Mapping two points and subtracting yields the direction in device units, with the page
    // transform's turns included.
    int32_t dx = ahead.x - anchor.x, dy = ahead.y - anchor.y;
    gPlotMoveTo(anchor.x, anchor.y);
    if (cfg->strokeText) {
      // The casts keep the squares from overflowing 32 bits. A direction of (30, 40) becomes (0.6,
      // 0.8); one that maps to zero length falls back to (1, 0).
      double n = std::sqrt((double)dx * dx + (double)dy * dy);
      plotStrokeText(anchor.x, anchor.y, text + start, end - start, height, kTextAlongVector,
                     n > 0 ? dx / n : 1, n > 0 ? dy / n : 0);
    } else if (textCmd) {
      writeTextCmdLabel(text + start, end - start, height, width, kTextAlongVector, dx, dy);
    } else if (!printer) {
      writeHpglLabel(text + start, end - start, height, width, kTextAlongVector, dx, dy);
    }
    /* The printer writes annotations here only stroked. */
    start = end + 1;
  }
}

void textAlongLine(DPoint p0, DPoint p1, int32_t lineIndex, double lineHeight, DPoint *anchor,
                   double *cosA, double *sinA, int32_t *dx, int32_t *dy) {
  const PlotConfig *cfg = gCurPlotConfig ? *gCurPlotConfig : nullptr;
  double scaleY = cfg ? cfg->scaleY : 1.0;
  double d = kModelUnitsPerCm * 0.5 * scaleY * gPlotUnitScale + lineIndex * lineHeight;
  double a, b, c0;
  *anchor = p0;
  // Steps off p0 along the perpendicular; if no perpendicular is found, the anchor stays at p0.
  if (perpLineEqAtPt(p0, p0, p1, &a, &b, &c0)) ptAlongLineEq(p0, a, b, d, &anchor->x, &anchor->y);
  /* The segment's angle against +x */
  double c, s;
  if (std::fabs(p0.y - p1.y) < 0.0001) {
    c = p0.x < p1.x ? 1 : -1;
    s = 0;
  } else {
    cosSinAngleAtPts(p0, DPoint{p0.x + 1, p0.y}, p1, &c, &s);
  }
  // The returned angle is measured against +x here and against +y otherwise, with the sine negated
  // in both cases. The device direction below uses c and s, the angle against +x, either way.
  if (gOrientAlongX) {
    *cosA = c;
    *sinA = -s;
  } else if (std::fabs(p0.x - p1.x) < 0.0001) {
    *cosA = p0.y < p1.y ? 1 : -1;
    *sinA = 0;
  } else {
    double c2, s2;
    cosSinAngleAtPts(p0, DPoint{p0.x, p0.y + 1}, p1, &c2, &s2);
    *cosA = c2;
    *sinA = -s2;
  }
  *dx = *dy = 0;
  if (gSvgExporting) return;
  DPoint v{10, 0};
  if (std::fabs(c - 1) >= 0.0001) rotateDPtAbout(DPoint{0, 0}, v, c, s, &v.x, &v.y);
  LongPt from, to;
  gPlotMapPoint(*anchor, DPoint{0, 0}, &from);
  gPlotMapPoint(DPoint{anchor->x + v.x, anchor->y + v.y}, DPoint{0, 0}, &to);
  *dx = to.x - from.x;
  *dy = to.y - from.y;
}
