/*
 * costreport.cpp: the printed fabric cost report (see costreport.h).
 *
 * Lengths on the page are centimetres times u (gDotsPerCm) and points times the whole number
 * of dots per point, so a report printed at 300 dpi and one at 360 dpi look alike. The marker
 * page's four blocks follow the dialog: label, value and unit of each line, in the units and
 * wordings the dialog shows.
 */
#include "marker/files/costreport.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "marker/app/draw/mrkpicture.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/files/costdialog.h"
#include "marker/files/mrkcost.h"
#include "marker/files/mrkkept.h"
#include "marker/files/piecelists.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/versions.h"
#include "output/plot/outtext.h"
#include "output/plot/pagelayout.h"
#include "output/plot/printerdrv.h"
#include "patmodel/plotconfig.h"
#include "patmodel/printertext.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/dialogitems.h"

// Measures of the running job. takeReportMeasures recomputes them from gReportDpi and the page
// rectangle, so they mean little until setUpReportPrinting has succeeded. At 300 dpi a centimetre
// is 118.11 dots and a point 300 / 72 = 4 dots in whole numbers.
int32_t gReportDpi = 72;
double gDotsPerCm = 72 / 2.54;
double gCmPerDot = 2.54 / 72;
int32_t gReportDotsPerPoint = 1;
double gReportPageWidthCm = 0.0, gReportPageHeightCm = 0.0;
// Set by drawCostPage; the model pages rely on the value it leaves behind.
double gReportFontScale = 1.0;
int32_t gReportFirstPage = 1, gReportLastPage = 32767;
// Column step in centimetres, written by columnWidthOfText and read by drawColumnsText, so the two
// must be called in that order.
double gReportColumnWidth = 1.2;

namespace {

enum { kCostList = 1010, kStrSurplusDeducted = 8, kStrModels = 9, kStrShare = 10 };
enum { kOptTranslucentPrint = 0x4000 };

/* The model the model pages have reached. */
int32_t sModel = 0;
/* The marker's picture for the marker page: recorded before the page opens, since a page of
   the printing document is itself a recording. */
PicHandle sPagePicture = nullptr;

/* The offscreen world of a page outside the chosen range, and the port before it. */
GWorldPtr sSkipWorld = nullptr;
// Filled by beginReportPage for a skipped page and put back by endReportPage; a printed page
// leaves both alone.
CGrafPtr sSkipSavedPort = nullptr;
GDHandle sSkipSavedDevice = nullptr;

// The dialog's working record itself, not a copy: the report shows the figures on screen, accepted
// or not.
MarkerCostRec &work() { return gCostWork; }

// Item 0 stands for "no such item" and gives an empty string, which is how callers leave out a
// unit.
void itemText(DialogPtr dialog, short item, StringPtr out) {
  out[0] = 0;
  if (item > 0) getItemText(dialog, item, out);
}

/* Dialog items are reached by number (their handle is nil): a control's title is its text. */
void controlTitle(DialogPtr dialog, short item, StringPtr out) { GetDialogItemText(dialog, item, out); }

// Both append helpers stop at 255 characters, the most a Pascal string's length byte can hold; the
// rest of the source is dropped.
void appendPStr(StringPtr dst, ConstStringPtr src) {
  for (int i = 1; i <= src[0] && dst[0] < 255; i++) dst[++dst[0]] = src[i];
}
void appendCStr(StringPtr dst, const char *src) {
  for (; *src && dst[0] < 255; src++) dst[++dst[0]] = (unsigned char)*src;
}

void reportString(short entry, StringPtr out) { GetIndString(out, kReportStrings, entry); }

/* Cells of a block: the column positions in centimetres, the column reached and the line. */
struct Cells {
  // Must hold at least "columns" entries. The column index stays below that count because
  // nextReportColumn wraps it to 0.
  const double *cm;
  int columns;
  int column;
  short y;
  // Resets the face to normal after each cell, so bold never leaks into the next one. The step to
  // the next cell may also move y down a line.
  void put(ConstStringPtr text, bool strong = false) {
    TextFace(strong ? bold : normal);
    drawReportText(reportCm(cm[column]), y, text);
    TextFace(normal);
    nextReportColumn(&column, &y, columns);
  }
  void putC(const char *text, bool strong = false) {
    Str255 p;
    CopyCStringToPascal(text, p);
    put(p, strong);
  }
  /* Ends a line that is not full. */
  void endLine() {
    while (column != 0) nextReportColumn(&column, &y, columns);
  }
};

// Draws in 12 point bold and leaves the size at 10 for the lines that follow. The baseline moves
// 16 points, plus "after" points on a portrait page only: with 14 at 300 dpi that is 120 dots, or
// 64 on a landscape page.
void heading(ConstStringPtr text, short x0, short *y, uint8_t landscape, int after) {
  setReportTextSize(12);
  TextFace(bold);
  drawReportText(x0, *y, text);
  TextFace(normal);
  *y = (short)(*y + reportPoints(16) + (landscape ? 0 : reportPoints(after)));
  setReportTextSize(10);
}

/* A label item and its value with the unit after it, as two cells. */
void labelValue(Cells &c, DialogPtr dialog, short label, short value, short unit) {
  Str255 l, v, u;
  itemText(dialog, label, l);
  itemText(dialog, value, v);
  itemText(dialog, unit, u);
  // Without a unit no trailing space is added to the value.
  if (u[0]) {
    appendCStr(v, " ");
    appendPStr(v, u);
  }
  c.put(l);
  c.put(v);
}

/* A label, a value and a unit as three cells; the label in the given wording. */
void labelValueUnit(Cells &c, DialogPtr dialog, short label, short value, short unit,
                    bool strong, int setWording, const char *extra = nullptr) {
  Str255 l, v, u;
  // A negative setWording takes the label just as the dialog shows it; 0 or 1 asks
  // costLabelWording for the normal or the set wording.
  if (setWording >= 0) costLabelWording(dialog, label, setWording, l);
  else itemText(dialog, label, l);
  itemText(dialog, value, v);
  itemText(dialog, unit, u);
  if (extra) appendCStr(u, extra);
  c.put(l);
  c.put(v, strong);
  c.put(u);
}

/* The saved version a stored run left: its efficiency and minutes. */
bool storedVersion(MrkVersionKept *kept) {
  // On a 0 return *kept is left unset, so the caller may read it only after a true result. A
  // version whose extraCount is 0 counts as having nothing stored.
  if (!gCurMarker) return false;
  const MrkVersionRec *v = (*gCurMarker)->versions;
  if (!v) return false;
  if (!v || v->extraCount == 0) return false;
  *kept = mrkVersionKept(v, (*gCurMarker)->versionPieceCount);
  return true;
}

/* The sizes and counts lines of a view in columns at 5 cm, after the sizes label. */
void sizeAndCountLines(int32_t view, short *y) {
  Str255 label, sizes, counts;
  reportString(kRepSizesLabel, label);
  drawReportText(reportCm(1.0), *y, label);
  sizeCountLines(&work(), view, sizes, counts);
  // The width comes from the sizes alone and is then used for both lines, which keeps every count
  // under its size.
  columnWidthOfText(sizes);
  drawColumnsText(reportCm(5.0), *y, sizes);
  *y = (short)(*y + reportPoints(14));
  drawColumnsText(reportCm(5.0), *y, counts);
  *y = (short)(*y + reportPoints(14));
}

// True only when the garments form sets and there are at least two models; it decides between the
// set wordings and the plain ones on the marker page.
bool sets() { return gGarmentsAreSets && work().modelCount >= 2; }

}  // namespace

/* ---------------------------------------------------------------- measures and text */

short reportPoints(int32_t n) { return (short)(n * gReportDotsPerPoint); }

// Rounds to the nearest dot: 0.5 cm at 300 dpi is 59.06, hence 59.
short reportCm(double cm) { return (short)lround(cm * gDotsPerCm); }

// Type size goes through the printer's font scale, not through gReportDotsPerPoint, which serves
// only distances.
void setReportTextSize(short points) {
  TextSize((short)lround((double)points * gReportFontScale));
}

void drawReportText(short x, short y, ConstStringPtr text) {
  MoveTo(x, y);
  DrawString(text);
}

void drawReportCText(short x, short y, const char *text) {
  Str255 p;
  CopyCStringToPascal(text, p);
  drawReportText(x, y, p);
}

// Wraps to column 0 and moves down 14 points once the last column has been used.
void nextReportColumn(int *column, short *y, int columns) {
  if (++*column >= columns) {
    *column = 0;
    *y = (short)(*y + reportPoints(14));
  }
}

// Position counts from 1, as in a Pascal string. The result is -1 when fewer than n characters are
// left: in a text of 10, position 8 with n = 4 would reach 11. Callers must therefore compare with
// 1 and not merely test for non-zero.
int isSpaceRun(ConstStringPtr text, int position, int n) {
  if (position + n - 1 > text[0]) return -1;
  for (int k = 0; k < n; k++)
    if (text[position + k] != ' ') return 0;
  return 1;
}

// Four or more spaces separate fields; shorter runs belong to the field. The longest field gets
// 0.25 cm a character, but at least 1.2 cm: "S    XXL    34/36" has fields of 1, 3 and 5
// characters and gives 1.25 cm, while a longest field of 4 gives 1.2.
double columnWidthOfText(ConstStringPtr text) {
  int longest = 0, run = 0;
  for (int i = 1; i <= text[0];) {
    if (isSpaceRun(text, i, 4) == 1) {
      if (run > longest) longest = run;
      run = 0;
      i += 4;
      while (i <= text[0] && text[i] == ' ') i++;
      continue;
    }
    run++;
    i++;
  }
  // The last field has no separator after it, so it is compared here.
  if (run > longest) longest = run;
  double width = longest * 0.25;
  if (width < 1.2) width = 1.2;
  gReportColumnWidth = width;
  return width;
}

// Splits the text by the same four-space rule as columnWidthOfText and draws field k at x plus k
// column widths. With 1.25 cm at 300 dpi, field 1 starts 148 dots to the right of field 0. Leading
// spaces are skipped, so the first text lands in column 0.
void drawColumnsText(short x, short y, ConstStringPtr text) {
  Str255 field;
  field[0] = 0;
  int column = 0;
  auto flush = [&]() {
    if (field[0]) drawReportText((short)(x + lround(column * gReportColumnWidth * gDotsPerCm)), y, field);
    field[0] = 0;
    column++;
  };
  int i = 1;
  while (i <= text[0] && text[i] == ' ') i++;
  while (i <= text[0]) {
    if (isSpaceRun(text, i, 4) == 1) {
      flush();
      i += 4;
      while (i <= text[0] && text[i] == ' ') i++;
      continue;
    }
    // Cannot overflow: the field is never longer than the text it is copied from, which is itself
    // at most 255 characters.
    field[++field[0]] = text[i++];
  }
  if (field[0]) flush();
}

/* ---------------------------------------------------------------- the printing job */

void takeReportMeasures(void) {
  // Needs the open job's print record and the final gReportDpi, since the page rectangle is in
  // dots and is divided by it.
  const Rect page = (*gPrintRec)->rPage;
  gDotsPerCm = gReportDpi / 2.54;
  gCmPerDot = 1.0 / gDotsPerCm;
  // Whole dots per point, never below 1: 360 dpi gives 5, and a resolution under 72 still gives 1
  // so that lines do not collapse onto each other.
  gReportDotsPerPoint = gReportDpi / 72 > 0 ? gReportDpi / 72 : 1;
  gReportPageHeightCm = (double)(page.bottom - page.top) / gReportDpi * 2.54;
  gReportPageWidthCm = (double)(page.right - page.left) / gReportDpi * 2.54;
}

// On 1 the printing driver is left open and the caller must end with finishReportPrinting. On 0
// there is nothing for the caller to close.
int setUpReportPrinting(uint8_t *landscape) {
  *landscape = 0;
  doPageSetup();
  /* The job dialog, the printer's resolution and the page range; the job is set to every
     page, the chosen range kept in gFirstPage and gLastPage. */
  if (!openPrintJob(landscape)) return 0;
  // The report runs at the printer's resolution up to kReportMaxDpi; above that the driver is
  // asked to lower its own, so that drawing and device agree on the size of a dot.
  gReportDpi = gPrinterDPI < kReportMaxDpi ? gPrinterDPI : kReportMaxDpi;
  if (gReportDpi != gPrinterDPI) {
    TSetRslBlk set = {};
    set.iOpCode = kSetRslOp;
    set.hPrint = gPrintRec;
    set.iXRsl = set.iYRsl = (short)gReportDpi;
    PrGeneral(&set);
    if (short err = PrError()) {
      reportPrintError(err);
      PrClose();
      return 0;
    }
    // Keeps the shared resolution in step with what the driver has just accepted.
    gPrinterDPI = gReportDpi;
  }
  gReportFirstPage = gFirstPage;
  gReportLastPage = gLastPage;
  takeReportMeasures();
  return 1;
}

// Closes whatever was opened: a null port means the document never opened and only the driver is
// closed. The port is restored before the error is reported.
void finishReportPrinting(TPPrPort port, GrafPtr savedPort) {
  if (port) {
    PrCloseDoc(port);
    // A spooled document has only been written to a file by now; PrPicFile sends it to the
    // printer, and it is skipped after an error.
    if ((*gPrintRec)->bJDocLoop && PrError() == 0)
      PrPicFile(gPrintRec, nullptr, nullptr, nullptr, nullptr);
  }
  // Fetched before PrClose, because the error belongs to the printing just done.
  const short err = PrError();
  PrClose();
  if (savedPort) SetPort(savedPort);
  reportPrintError(err);
}

// Both ends of the range are included.
int reportPageChosen(int32_t page) {
  return gReportFirstPage <= page && page <= gReportLastPage;
}

// A page outside the range is still laid out, but into a tiny 1-bit offscreen world clipped to 100
// by 100. The same drawing code then runs and sModel advances as it would on paper, so the pages
// after it start with the right model. A 0 result means nothing may be drawn.
int beginReportPage(int printed) {
  if (printed) {
    PrOpenPage(gPrintPort, nullptr);
    return PrError() == 0;
  }
  Rect r = {0, 0, 100, 100};
  GetGWorld(&sSkipSavedPort, &sSkipSavedDevice);
  if (NewGWorld(&sSkipWorld, 1, &r, nullptr, nullptr, 0) != noErr || !sSkipWorld) {
    // Null tells endReportPage that there is no world to dispose of and no port to restore.
    sSkipWorld = nullptr;
    return 0;
  }
  SetGWorld((CGrafPtr)tbWorldPort(sSkipWorld), nullptr);
  ClipRect(&r);
  return 1;
}

void endReportPage(int printed) {
  if (printed) {
    PrClosePage(gPrintPort);
    return;
  }
  if (!sSkipWorld) return;
  // The old port comes back first, so that the world being disposed of is no longer the current
  // one.
  SetGWorld(sSkipSavedPort, sSkipSavedDevice);
  DisposeGWorld(sSkipWorld);
  sSkipWorld = nullptr;
}

void printCostReport(DialogPtr dialog) {
  traceCmd("printCostReport", 0, 0, 0, 0);
  if (!gCurMarker) return;
  // Takes the inputs typed into the dialog into gCostWork before anything is printed from it.
  readCostDialog(dialog);
  /* The job's page set-up writes the printable page into the configuration; the marker's own
     page measures are put back afterwards. */
  PlotConfig **config = gCurPlotConfig && *gCurPlotConfig ? gCurPlotConfig : nullptr;
  // Saved before the set-up and restored after it, also when the user cancels. Without a plot
  // configuration there is nothing to save.
  const double keptWidth = config ? (*config)->plotWidth : 0.0;
  const double keptLength = config ? (*config)->plotLength : 0.0;
  uint8_t landscape = 0;
  if (setUpReportPrinting(&landscape)) {
    GrafPtr saved;
    GetPort(&saved);
    gPrintPort = PrOpenDoc(gPrintRec, nullptr, nullptr);
    if (!gPrintPort) {
      finishReportPrinting(nullptr, saved);
    } else {
      // An empty range prints no page, yet the open document still has to be closed below.
      if (gReportFirstPage <= gReportLastPage) {
        uint32_t &flags = (*(*gCurMarker)->options)->flags;
        // Holds the bit only if it was set, so the later "or" restores it without switching it on
        // for a marker that had it off.
        const uint32_t kept = flags & kOptTranslucentPrint;
        flags &= ~(uint32_t)kOptTranslucentPrint;
        printCostPages(dialog, landscape, (*gPrintRec)->iCopies);
        flags |= kept;
      }
      finishReportPrinting(gPrintPort, saved);
      gPrintPort = nullptr;
    }
  }
  if (config) {
    (*config)->plotWidth = keptWidth;
    (*config)->plotLength = keptLength;
  }
}

void printCostPages(DialogPtr dialog, uint8_t landscape, short copies) {
  // Copies are produced here by drawing all the pages again; a count of 0 or less still gives one.
  // Page numbers restart at 1 in each copy, so the chosen range applies to every copy.
  for (short copy = 0; copy < (copies > 0 ? copies : 1); copy++) {
    short x0 = 0, y = 0;
    int printed = reportPageChosen(1);
    sPagePicture = makeCostPagePicture(landscape);
    if (beginReportPage(printed)) {
      drawCostPage(dialog, landscape, &x0, &y);
      endReportPage(printed);
    }
    KillPicture(sPagePicture);
    sPagePicture = nullptr;
    // With fewer than two models there are no model pages; a single model's sizes are already on
    // the marker page.
    if (work().modelCount < 2) continue;
    // Each copy starts again from the first model.
    sModel = 0;
    for (int32_t page = 2; !reportModelsDone(); page++) {
      printed = reportPageChosen(page);
      const int32_t before = sModel;
      short py = 0;
      if (beginReportPage(printed)) {
        drawModelPage(dialog, landscape, (short)lround(0.5 * gDotsPerCm), &py);
        endReportPage(printed);
      } else {
        /* A page that cannot be laid out still takes its models, as a printed one would. */
        short fy = reportPoints(18 + 36);
        while (!reportModelsDone() && modelBlockFits(fy)) {
          sModel++;
          fy = (short)(fy + reportPoints(100));
        }
      }
      if (sModel == before) break;  /* a page with no room for one block would never end */
    }
  }
}

int reportModelsDone(void) { return sModel >= work().modelCount; }

/* ---------------------------------------------------------------- the marker page */

double costPagePictureScale(uint8_t landscape) {
  const MrkParamRec *params = *(*gCurMarker)->params;
  const double widthCm = (params->fabricWidth - 0.0001) / 10.0;
  const double lengthCm = (*(*gCurMarker)->options)->markerLength / 5.0;
  /* At most 5.5 cm (3.0 cm on a landscape page) across the fabric and the page's width along
     it. */
  double fit = (landscape ? 3.0 : 5.5) / (widthCm > 0 ? widthCm : 1.0);
  // The smaller of the two fits wins, so the picture stays within both limits; a marker of no
  // length is limited by its width alone.
  if (lengthCm > 0 && gReportPageWidthCm / lengthCm < fit) fit = gReportPageWidthCm / lengthCm;
  const int32_t perPoint = gReportDpi / 72;
  // Cut to a whole number. A fabric 150 cm wide on a portrait page gives 5.5 / 150 = 0.0367; at
  // 300 dpi, with 4 dots a point, times 4 * 4 * 5 that is 2.93, hence 2. A fit of 0.01 gives 0.8,
  // which would be cut to 0 and is returned as 0.8 instead.
  const double scale = (double)(int32_t)(fit * perPoint * perPoint * 5);
  /* A marker so long that the whole number is 0 keeps the fraction. */
  return scale > 0 ? scale : fit * perPoint * perPoint * 5;
}

PicHandle makeCostPagePicture(uint8_t landscape) {
  return makeMarkerReportPicture(gCurMarker, costPagePictureScale(landscape), 0, (short)gReportDpi);
}

void drawCostPage(DialogPtr dialog, uint8_t landscape, short *px0, short *py) {
  MarkerCostRec &rec = work();
  // Must come before the first setReportTextSize of the job.
  gReportFontScale = printerFontScale(gReportDpi);
  const short x0 = (short)lround(0.5 * gDotsPerCm);
  *px0 = x0;
  short pictureHeight = 0;
  if (PicHandle pic = sPagePicture) {
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    // Moved to the origin so that right and bottom are the picture's width and height when they
    // are scaled by 72 / dpi; the margin is added afterwards.
    OffsetRect(&frame, (short)-frame.left, (short)-frame.top);
    frame.right = (short)lround(frame.right * 72.0 / gReportDpi);
    frame.bottom = (short)lround(frame.bottom * 72.0 / gReportDpi);
    OffsetRect(&frame, x0, x0);
    DrawPicture(pic, &frame);
    pictureHeight = (short)(frame.bottom - frame.top);
  }
  TextFont((short)gReportFont);
  // The first baseline lies below the picture. Without a picture its height is 0, and at 300 dpi
  // the line starts at 88.5 + 64, rounded to 153, plus 72 on a portrait page.
  short y = (short)lround(pictureHeight + 1.5 * x0 + reportPoints(16));
  if (!landscape) y = (short)(y + reportPoints(18));

  /* The title of the dialog's window. */
  Str255 s;
  GetWTitle(dialog, s);
  setReportTextSize(14);
  TextFace(bold);
  drawReportText(x0, y, s);
  TextFace(normal);
  y = (short)(y + reportPoints(16) + (landscape ? 0 : reportPoints(18)));

  /* Block 1: the marker's identification. */
  reportString(kRepMarkerHeading, s);
  heading(s, x0, &y, landscape, 14);
  // Label, value, label, value: two labelled entries share a line. The six entries of this block
  // fill three lines exactly, so endLine adds nothing.
  static const double kBlock1[] = {1.0, 5.0, 11.5, 16.5};
  Cells c{kBlock1, 4, 0, y};
  labelValue(c, dialog, 5, kCostModelName, 0);
  labelValue(c, dialog, 8, kCostFabricCode, 0);
  labelValue(c, dialog, 10, kCostMarkerCode, 0);
  labelValue(c, dialog, 12, kCostFabric, 0);
  labelValue(c, dialog, 6, kCostDate, 0);
  labelValue(c, dialog, 14, kCostPresentation, 0);
  c.endLine();
  y = (short)(c.y + reportPoints(16));

  /* Block 2: measures, waste, garments and pieces. */
  reportString(kRepMeasuresHeading, s);
  heading(s, x0, &y, landscape, 14);
  static const double kBlock2[] = {1.0, 8.0, 11.5, 17.5};
  c = Cells{kBlock2, 4, 0, y};
  labelValue(c, dialog, 16, kCostMarkerLength, 19);
  labelValue(c, dialog, 18, kCostFabricWidth, 21);
  labelValue(c, dialog, 31, kCostExtraLength, 23);
  labelValue(c, dialog, 35, kCostExtraWidth, 25);
  labelValue(c, dialog, 37, kCostLaidLength, 27);
  labelValue(c, dialog, 55, kCostLaidWidth, 29);
  MrkVersionKept kept;
  // This optional entry makes eleven instead of ten in the block, leaving the last line half full;
  // the endLine after the block completes it.
  if (storedVersion(&kept)) {
    /* The waste of the stored run's version beside the marker's own. */
    Str255 label, pro;
    itemText(dialog, 56, label);
    // The colon is taken off so that the added wording follows the label directly.
    if (label[0] && label[label[0]] == ':') label[0]--;
    reportString(kRepPro, pro);
    appendPStr(label, pro);
    char value[96];
    // Waste first, then efficiency: a stored 82.5 in 12 minutes prints as "17.50 | 82.50  (12.00
    // mins)".
    snprintf(value, sizeof value, "%3.2f | %3.2f  (%3.2f mins)", 100.0 - kept.efficiency,
             kept.efficiency, kept.minutes);
    c.put(label);
    c.putC(value);
  }
  labelValue(c, dialog, 56, kCostWasteMarker, 0);
  {
    /* Garments: counted, or the number the user gave. */
    Str255 title, count;
    // With two or more models the label is item 80, in the set wording where it applies. Otherwise
    // the title of the selected radio button says whether the number was counted or given.
    if (sets()) costLabelWording(dialog, kCostGarmentsLabel, 1, title);
    else if (rec.modelCount >= 2) itemText(dialog, kCostGarmentsLabel, title);
    else controlTitle(dialog, isCtlItemOn(dialog, kCostOverrideRadio) ? kCostOverrideRadio : kCostCountedRadio, title);
    // The given number counts only with fewer than two models; with more, the counted bundles are
    // printed even if the override button is on.
    if (isCtlItemOn(dialog, kCostOverrideRadio) && rec.modelCount < 2) {
      itemText(dialog, kCostOverride, count);
    } else {
      char n[32];
      snprintf(n, sizeof n, "%d", (int)rec.bundleCount);
      CopyCStringToPascal(n, count);
    }
    c.put(title);
    c.put(count);
  }
  labelValue(c, dialog, 60, kCostWasteLaid, 0);
  {
    double length = 0, efficiency = 0;
    int32_t placed = 0, total = 0;
    Boolean overlap = 0, matching = 0;
    // Only the placed and total piece counts are used; the other results are there because the
    // call needs somewhere to put them.
    calcMarkerStats(&length, &efficiency, &placed, &total, &overlap, &matching);
    char n[64];
    snprintf(n, sizeof n, "%d / %d", (int)placed, (int)total);
    reportString(kRepPiecesLabel, s);
    c.put(s);
    c.putC(n);
  }
  c.endLine();
  y = c.y;
  if (rec.modelCount == 1) {
    // View 1 is the whole marker, which here is the same as its single model.
    sizeAndCountLines(1, &y);
    y = (short)(y + reportPoints(16));
  } else {
    y = (short)(y + reportPoints(14) + reportPoints(16));
  }

  /* Block 3: the costs per garment. */
  static const double kBlock34[] = {1.0, 8.5, 11.0};
  {
    Str255 h;
    costLabelWording(dialog, kCostHeading, 1, h);
    heading(h, x0, &y, landscape, 14);
  }
  c = Cells{kBlock34, 3, 0, y};
  // -1 keeps the labels as the dialog shows them when there are no sets.
  const int wording = sets() ? 1 : -1;
  if (!gCostByLength)
    labelValueUnit(c, dialog, kCostWeightLabel, kCostFabricWeight, kCostWeightUnit, false, -1);
  labelValueUnit(c, dialog, kCostAllowanceLabel, kCostAllowance, kCostAllowanceUnit, false, wording);
  Str255 surplus;
  surplus[0] = 0;
  if (rec.deductSurplus) {
    GetIndString(surplus, kCostList, kStrSurplusDeducted);
  }
  // Five spaces, at most 255 characters and the closing zero need 261 bytes, so 300 is enough. The
  // note joins the unit in the last column, where it can run on to the right.
  char extra[300] = "";
  if (surplus[0]) {
    memcpy(extra, "     ", 5);
    memcpy(extra + 5, surplus + 1, surplus[0]);
    extra[5 + surplus[0]] = 0;
  }
  labelValueUnit(c, dialog, kCostConsumptionLabel, kCostConsumption, kCostConsumptionUnit, true,
                 wording, extra);
  labelValueUnit(c, dialog, 52, kCostPrice, kCostPriceUnit, false, -1);
  labelValueUnit(c, dialog, kCostCostLabel, kCostCost, 0, true, wording);
  y = (short)(c.y + reportPoints(16));

  /* Block 4: the fabric to order. */
  reportString(kRepOrderHeading, s);
  heading(s, x0, &y, landscape, 14);
  c = Cells{kBlock34, 3, 0, y};
  labelValueUnit(c, dialog, kCostOrderLabel, kCostOrderQuantity, 0, false, wording);
  labelValueUnit(c, dialog, 59, kCostExtraOrder, 62, false, -1);
  labelValueUnit(c, dialog, kCostToOrderLabel, kCostToOrder, kCostToOrderUnit, true, -1);
  // The dyeing waste and greige lines belong to costing by weight only.
  if (!gCostByLength) {
    labelValueUnit(c, dialog, 66, kCostDyeingWaste, 68, false, -1);
    labelValueUnit(c, dialog, 69, kCostGreige, kCostGreigeUnit, true, -1);
  }
  y = (short)(c.y + reportPoints(16));
  drawReportFooter(x0);
  *py = y;
}

/* ---------------------------------------------------------------- model pages */

void drawModelPage(DialogPtr dialog, uint8_t, short x0, short *py) {
  short y = (short)(*py + reportPoints(18));
  TextFont((short)gReportFont);
  setReportTextSize(14);
  TextFace(bold);
  Str255 s;
  GetIndString(s, kCostList, kStrModels);
  drawReportText(x0, y, s);
  TextFace(normal);
  y = (short)(y + reportPoints(36));
  // Ends when the models run out or a block no longer fits; sModel then still names the undrawn
  // model, and the next page begins with it.
  while (!reportModelsDone()) {
    if (drawModelBlock(dialog, &y, x0)) break;
  }
  drawReportFooter(x0);
  *py = y;
}

// Keeps the bottom centimetre free for the footer. On a page 27.7 cm high at 300 dpi, a block of
// 400 dots must end by 3153; starting at 216, seven blocks fit.
int modelBlockFits(short y) {
  return y + reportPoints(100) <= (gReportPageHeightCm - 1.0) * gDotsPerCm;
}

int drawModelBlock(DialogPtr dialog, short *py, short) {
  MarkerCostRec &rec = work();
  if (sModel >= rec.modelCount || !rec.models) {
    // Marks the models as finished when there is no list to draw from; otherwise the loops waiting
    // for reportModelsDone would go on.
    sModel = rec.modelCount;
    return 0;
  }
  short y = *py;
  // Tested before anything is drawn, so a block is never split between pages.
  if (!modelBlockFits(y)) return 1;
  const MarkerModelCost &m = rec.models[sModel];
  Str255 s;
  setReportTextSize(12);
  itemText(dialog, 5, s);
  drawReportText(reportCm(1.0), y, s);
  TextFace(bold);
  drawReportText(reportCm(5.0), y, m.modelName);
  TextFace(normal);
  y = (short)(y + reportPoints(16));
  setReportTextSize(10);
  // Views count 1 for the whole marker and 2 + i for model i.
  sizeAndCountLines(sModel + 2, &y);

  static const double kCols[] = {1.0, 8.5, 11.0};
  Cells c{kCols, 3, 0, y};
  char n[64];
  // One model is never a set, so these labels use the normal wording even when the marker page
  // uses the set wording.
  costLabelWording(dialog, kCostGarmentsLabel, 0, s);
  c.put(s);
  snprintf(n, sizeof n, "%d", (int)m.bundles);
  c.putC(n);
  // Label and value fill two of the three columns. The consumption line below also has a unit,
  // fills all three and wraps by itself.
  c.endLine();
  GetIndString(s, kCostList, kStrShare);
  c.put(s);
  // A used fraction of 0.375 prints as "37.5%".
  snprintf(n, sizeof n, "%2.1f%%", m.usedFraction * 100.0);
  c.putC(n);
  c.endLine();
  Str255 consumption, unit;
  costLabelWording(dialog, kCostConsumptionLabel, 0, s);
  c.put(s);
  formatConsumption(m.modelConsumption, gCostByLength, consumption);
  c.put(consumption, true);
  itemText(dialog, kCostConsumptionUnit, unit);
  c.put(unit);
  costLabelWording(dialog, kCostCostLabel, 0, s);
  c.put(s);
  snprintf(n, sizeof n, "%3.2f", m.modelCost);
  c.putC(n, true);
  c.endLine();
  /* Four lines of 14 points below the name and the two size lines: 100 points a block. */
  *py = c.y;
  // Advanced only once the block has been drawn; printCostPages compares it before and after a
  // page to see whether there was any progress.
  sModel++;
  return 0;
}

void drawReportFooter(short x0) {
  // The rule lies 0.5 cm above the page's bottom and the text 14 points below the rule: at 300 dpi
  // 56 of the 59 dots available, so its baseline is still on the page.
  const short line = (short)lround((gReportPageHeightCm - 0.5) * gDotsPerCm);
  MoveTo(x0, line);
  LineTo((short)lround((gReportPageWidthCm - 0.5) * gDotsPerCm), line);
  const short y = (short)(line + reportPoints(14));
  TextFont((short)gReportFont);
  setReportTextSize(9);
  TextFace(italic);
  drawReportCText(x0, y, "Vestamo-Marker - Fabric Cost: ");
  TextFace(bold);
  Str255 markerName;
  fileNameToProgramText((*(*gCurMarker)->patDoc)->fileInfo.name, markerName);
  drawReportText(reportCm(8.5), y, markerName);
  TextFace(normal);
}

/* ---------------------------------------------------------------- commands */

namespace {
long (*sOtherCommands)(const char *zName, int32_t arg) = nullptr;

// Handles the piece list command itself and passes any other name to the hook that was there
// before, or to notBuiltCmd if there was none.
long runReportCommand(const char *zName, int32_t arg) {
  if (strcmp(zName, "markerReportDialog") == 0) {
    doPrintPieceLists();
    return 1;
  }
  return sOtherCommands ? sOtherCommands(zName, arg) : notBuiltCmd(zName, arg);
}
}  // namespace

void installReportCommands(void) {
  gPrintCostReportHook = printCostReport;
  // A repeated call stops here; otherwise runReportCommand would be stored as its own successor
  // and call itself without end.
  if (gMrkCmdHooks.run == runReportCommand) return;
  sOtherCommands = gMrkCmdHooks.run;
  gMrkCmdHooks.run = runReportCommand;
}
