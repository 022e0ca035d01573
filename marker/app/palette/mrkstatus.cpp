/*
 * mrkstatus.cpp: the status strip and the marker statistics (see mrkstatus.h).
 */
#include "marker/app/palette/mrkstatus.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "marker/app/draw/mrkcolors.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrklayout.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/refreshhooks.h"
#include "output/draw/drawglobals.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/resources.h"
#include "services/prefs/newdocprefs.h"

StatusStripLayout gStatusLayout = {5, 16, {2, 0, 18, 16}, {2, 19, 18, 25}, 26};
StatusStripTrace gStatusTrace;

namespace {

Str255 gOverlapLabel, gLengthLabel, gWidthLabel, gEfficiencyLabel, gPiecesLabel;
Str255 gOffsetLabel1, gOffsetLabel2, gMetricUnit, gImperialLengthUnit, gImperialWidthUnit;
bool gLabelsLoaded = false;

/* With the end line on, its position and the area of the pieces before it; else the marker's
   used length and placed area. */
void usedLengthOfMarker(MrkDoc **doc, double *usedLength, double *area) {
  *usedLength = 0.0;
  *area = 0.0;
  if (doc && (*doc)->options && (*doc)->params) usedLengthAndArea(usedLength, area, doc);
}

/* The marker's offsets across and along (percent) are its parameters' shrink values. */
void offsetsOfMarker(MrkDoc **doc, double *x, double *y) {
  *x = doc && (*doc)->params ? (*(*doc)->params)->offsetX : 0.0;
  *y = doc && (*doc)->params ? (*(*doc)->params)->offsetY : 0.0;
}

bool imperial(MrkDoc **doc) {
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->units == kUnitsImperial;
}

void loadLabels(void) {
  if (gLabelsLoaded) return;
  initStatusStripLabels();
}

/* The efficiency for a counted area and a used length in model units; 100.0 when either
   factor of the divisor is 0. */
double efficiencyOf(double area, double usedLength, double fabricWidth) {
  const double l = usedLength * 10.0 / 5;
  const double divisor = l * fabricWidth;
  if (divisor == 0.0) return 100.0;
  return area * 10000.0 / divisor;
}

void cText(const unsigned char *p, char *out, size_t size) {
  size_t n = p[0] < size - 1 ? p[0] : size - 1;
  memcpy(out, p + 1, n);
  out[n] = 0;
}

void drawP(const unsigned char *s) { DrawString(s); }

void drawC(const char *z) {
  Str255 s;
  CopyCStringToPascal(z, s);
  DrawString(s);
}

short penH(void) {
  Point pt;
  GetPen(&pt);
  return pt.h;
}

} // namespace

MrkStatusHooks gMrkStatusHooks = {usedLengthOfMarker, offsetsOfMarker};

void initStatusStripLabels(void) {
  GetIndString(gOverlapLabel, kStatusLabelList, 9);
  GetIndString(gLengthLabel, kStatusLabelList, 3);
  GetIndString(gWidthLabel, kStatusLabelList, 26);
  GetIndString(gEfficiencyLabel, kStatusLabelList, 4);
  GetIndString(gPiecesLabel, kStatusLabelList, 10);
  GetIndString(gOffsetLabel1, kStatusLabelList, 46);
  GetIndString(gOffsetLabel2, kStatusLabelList, 45);
  GetIndString(gMetricUnit, kStatusUnitList, kStatusMetricUnit);
  GetIndString(gImperialLengthUnit, kStatusUnitList, kStatusImperialLengthUnit);
  GetIndString(gImperialWidthUnit, kStatusUnitList, kStatusImperialWidthUnit);
  TextState saved;
  GetPortTextState(&saved);
  TextFont(gLabelFont);
  TextSize(gLabelSizeLarge);
  const short w = StringWidth(gOverlapLabel);
  SetPortTextState(&saved);
  StatusStripLayout &l = gStatusLayout;
  l.margin = 5;
  l.baseline = 16;
  l.overlapBox.left = (short)(w + 5 + 5);
  l.overlapBox.top = 2;
  l.overlapBox.right = (short)(l.overlapBox.left + 16);
  l.overlapBox.bottom = 18;
  l.matchingBox.left = (short)(l.overlapBox.right + 3);
  l.matchingBox.top = 2;
  l.matchingBox.right = (short)(l.overlapBox.right + 9);
  l.matchingBox.bottom = 18;
  l.lengthLeft = (short)(l.overlapBox.right + 10);
  gLabelsLoaded = true;
}

Rect statusStripRect(void) { return gMrkPanes[6]; }

void countPlacedAndRequired(MrkDoc **doc, int32_t *placed, int32_t *total) {
  *placed = 0;
  *total = 0;
  if (!doc) return;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    MGarmentRec **g = (*e)->garment;
    if (g && ((*g)->flags & kGarmentSetAside)) continue;
    *total += (*e)->total;
    *placed += (*e)->total - (*e)->remaining;
  }
}

void countMarkerPieces(int32_t *placed, int32_t *total) { countPlacedAndRequired(gCurMarker, placed, total); }

void calcMarkerStats(double *length, double *efficiency, int32_t *placed, int32_t *total,
                     Boolean *overlap, Boolean *matching) {
  MrkDoc **doc = gCurMarker;
  *length = 0.0;
  *efficiency = 100.0;
  *overlap = 0;
  *matching = 0;
  *placed = 0;
  *total = 0;
  if (!doc || !(*doc)->options || !(*doc)->params) return;
  double l = 0.0;
  if ((*(*doc)->options)->markerLength != 0.0) {
    double used = 0.0, area = 0.0;
    gMrkStatusHooks.getUsedLength(doc, &used, &area);
    l = used * 10.0 / 5;
    *efficiency = efficiencyOf(area, used, (*(*doc)->params)->fabricWidth);
    const uint32_t flags = (*(*doc)->options)->flags;
    *overlap = (flags & kMrkOptOverlap) != 0;
    *matching = (flags & kMrkOptMatchBroken) != 0;
  }
  *length = l / 10.0;
  if (imperial(doc)) *length = *length / 2.54 / 12.0;
  countPlacedAndRequired(doc, placed, total);
}

double calcMarkerEfficiency(MrkDoc **doc) {
  if (!doc || !(*doc)->params) return 100.0;
  double used = 0.0, area = 0.0;
  gMrkStatusHooks.getUsedLength(doc, &used, &area);
  return efficiencyOf(area, used, (*(*doc)->params)->fabricWidth);
}

void formatStatValue(double value, StringPtr buffer) {
  char z[64];
  int n = snprintf(z, sizeof z, "%6.2f", value);
  if (n < 0) n = 0;
  if (n > 63) n = 63;
  buffer[0] = (unsigned char)n;
  memcpy(buffer + 1, z, (size_t)n);
}

void eraseInPaneColor(const Rect *r) {
  RGBColor saved;
  GetBackColor(&saved);
  RGBBackColor(&gPaneBackColor);
  EraseRect(r);
  RGBBackColor(&saved);
}

void drawStatusStrip(void) {
  loadLabels();
  GrafPtr port;
  GetPort(&port);
  const Rect strip = statusStripRect();
  if (strip.right <= strip.left || strip.bottom <= strip.top) return;
  RgnHandle vis = NewRgn();
  if (vis) {
    GetPortVisibleRegion(port, vis);
    const bool meets = RectInRgn(&strip, vis);
    DisposeRgn(vis);
    if (!meets) return;
  }
  Rect portRect;
  GetPortBounds(port, &portRect);
  ClipRect(&strip);
  eraseInPaneColor(&strip);
  TextState savedText;
  GetPortTextState(&savedText);
  TextFont(gLabelFont);
  TextSize(gLabelSizeLarge);
  TextFace(0);
  const short x0 = strip.left, y0 = strip.top;
  const StatusStripLayout &lay = gStatusLayout;

  double length, efficiency;
  int32_t placed, total;
  Boolean overlap, matching;
  calcMarkerStats(&length, &efficiency, &placed, &total, &overlap, &matching);
  MrkDoc **doc = gCurMarker;
  const bool imp = imperial(doc);
  double width = doc && (*doc)->params ? (*(*doc)->params)->fabricWidth / 10.0 : 0.0;
  if (imp) width /= 2.54;

  MoveTo((short)(x0 + lay.margin), (short)(y0 + lay.baseline));
  drawP(gOverlapLabel);
  Rect box = lay.overlapBox;
  OffsetRect(&box, x0, y0);
  if (overlap) {
    setColorIndex(10);
    PaintOval(&box);
    restoreForeColor();
  } else {
    EraseOval(&box);
  }
  FrameOval(&box);

  box = lay.matchingBox;
  OffsetRect(&box, x0, y0);
  if (matching) {
    setColorIndex(10);
    for (short dx : {2, 4}) {
      MoveTo((short)(box.left + dx), (short)(box.top + 1));
      LineTo((short)(box.left + dx), (short)(box.bottom - 2));
    }
    for (short dy : {3, 5, 7}) {
      MoveTo(box.left, (short)(box.top + dy));
      LineTo(box.right, (short)(box.top + dy));
    }
    restoreForeColor();
  } else {
    eraseInPaneColor(&box);
  }

  Str255 s;
  StatusStripTrace &t = gStatusTrace;
  MoveTo((short)(x0 + lay.lengthLeft + 5), (short)(y0 + lay.baseline));
  drawP(gLengthLabel);
  formatStatValue(length, s);
  cText(s, t.length, sizeof t.length);
  drawP(s);
  Move(5, 0);
  const unsigned char *lengthUnit = imp ? gImperialLengthUnit : gMetricUnit;
  drawP(lengthUnit);
  cText(lengthUnit, t.lengthUnit, sizeof t.lengthUnit);
  t.afterLength = penH();

  Move(10, 0);
  drawP(gWidthLabel);
  formatStatValue(width, s);
  cText(s, t.width, sizeof t.width);
  drawP(s);
  Move(5, 0);
  const unsigned char *widthUnit = imp ? gImperialWidthUnit : gMetricUnit;
  drawP(widthUnit);
  cText(widthUnit, t.widthUnit, sizeof t.widthUnit);
  t.afterWidth = penH();

  if (doc && (*doc)->options && ((*(*doc)->options)->flags & offsetFlag)) {
    double offsetX = 0.0, offsetY = 0.0;
    gMrkStatusHooks.getOffsets(doc, &offsetX, &offsetY);
    char z[64];
    Move(10, 0);
    drawP(gOffsetLabel1);
    Move(10, 0);
    snprintf(z, sizeof z, "%2.1f%%", offsetY);
    drawC(z);
    Move(10, 0);
    drawP(gOffsetLabel2);
    Move(10, 0);
    snprintf(z, sizeof z, "%2.1f%%", offsetX);
    drawC(z);
    Move(10, 0);
  }

  Move(10, 0);
  drawP(gEfficiencyLabel);
  formatStatValue(efficiency, s);
  cText(s, t.efficiency, sizeof t.efficiency);
  drawP(s);
  t.afterEfficiency = penH();

  Move(10, 0);
  drawP(gPiecesLabel);
  snprintf(t.counts, sizeof t.counts, "%ld/%ld", (long)placed, (long)total);
  drawC(t.counts);
  t.afterCounts = penH();

  SetPortTextState(&savedText);
  ClipRect(&portRect);
}

void invalStatusStrip(WindowPtr window) {
  if (!window || !mrkWindowRec(window)) return;
  Rect r = statusStripRect();
  InsetRect(&r, 1, 1);
  invalMarkerLayers(window, &r, 3);
}

void invalCurrentStatusStrip(void) { invalStatusStrip(gMarkerWindow); }

void recheckMarkerStatus(MrkDoc **doc) {
  if (!doc || !(*doc)->options) return;
  updateMarkerLength(doc);
  recheckMarkerOverlaps(doc);
}

void recheckMarkerOverlaps(MrkDoc **doc) {
  if (!doc || !(*doc)->options) return;
  uint32_t &flags = (*(*doc)->options)->flags;
  if (anyPiecesOverlap(doc)) flags |= kMrkOptOverlap;
  else flags &= ~(uint32_t)kMrkOptOverlap;
  invalStatusStrip(gMrkShellHooks.findMarkerWindow(doc));
}

void installStatusStrip(void) {
  gMrkShellHooks.invalStatusStrip = invalStatusStrip;
  gMrkRedrawHooks.invalStatusStrip = invalCurrentStatusStrip;
  gOverlapHooks.invalStatusStrip = invalCurrentStatusStrip;
  gRefreshHooks.invalStatusStrip = invalCurrentStatusStrip;
}
