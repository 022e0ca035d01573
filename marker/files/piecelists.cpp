/*
 * piecelists.cpp: the printed piece lists per garment (see piecelists.h).
 */
#include "marker/files/piecelists.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "marker/app/prefs/mrkprefs.h"
#include "marker/files/costdialog.h"
#include "marker/files/costreport.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/queries.h"
#include "output/plot/outtext.h"
#include "output/plot/pagelayout.h"
#include "output/plot/printerdrv.h"
#include "patmodel/garment.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "patmodel/printertext.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"

// The options keep their values between uses of the dialog: fillPieceListOptions shows them and
// readPieceListOptions replaces them.
uint8_t gPieceListShowRequired = 1, gPieceListShowCut = 1, gPieceListShowTickBox = 1;
int32_t gPieceListPlies = 1;
// Counts pages through the garments of one copy and is compared with the chosen page range;
// printPieceLists sets it back to 1 for each copy.
int32_t gPieceListPage = 1;
PieceListRows gPieceListRows = {};

namespace {

enum { kLabelList = 1004 };
// Entry numbers in string list kLabelList, fetched through labelText.
enum {
  kStrGarment = 5, kStrSize = 6, kStrPiece = 27, kStrProgramList = 38, kStrDate = 39,
  kStrPlies = 40, kStrRequired = 41, kStrPlaced = 42, kStrCut = 43, kStrDone = 44
};

/* The page being drawn reaches the printer (not an offscreen world). */
int sPagePrinted = 0;

const RGBColor kCellGray = {0xC000, 0xC000, 0xC000};
const RGBColor kShortRed = {0xFFFF, 0x07AE, 0x07AE};

short cm(double v) { return reportCm(v); }

void labelText(short entry, StringPtr out) { GetIndString(out, kLabelList, entry); }

void numberText(int32_t n, StringPtr out) {
  // Long enough for the widest value, -2147483648, which takes 11 characters and the closing zero.
  char t[32];
  snprintf(t, sizeof t, "%d", (int)n);
  CopyCStringToPascal(t, out);
}

void cText(const char *text, StringPtr out) {
  CopyCStringToPascal(text ? text : "", out);
}

bool markerMade(MGarmentRec **g) { return ((*g)->flags & kGarmentMarkerMade) != 0; }

// Gives an empty text, never null, when the garment record or the name is missing. The caller's
// index runs up to the marker's kMrkMaxSizes, so it is checked against both the garment's own
// count and the bound kMaxSizes.
const char *sizeName(MGarmentRec **g, int32_t s) {
  GarmentRec **rec = (*g)->garmentRec;
  if (!rec || s >= (*rec)->sizeCount || s >= kMaxSizes || !(*rec)->sizeNames[s]) return "";
  return (*rec)->sizeNames[s];
}

// Clamped to 0 through kMrkMaxPieces, because buildPieceListRows uses the result both to size the
// rows and to index the garment's piece arrays.
int32_t pieceCountOf(MGarmentRec **g) {
  const int32_t n = (*g)->pieceCount;
  return n < 0 ? 0 : n > kMrkMaxPieces ? kMrkMaxPieces : n;
}

/* Pieces and pages need the same strings compared as a reader does. */
bool sameText(ConstStringPtr a, ConstStringPtr b) {
  return equalTextIgnoringCaseAndMarks(a, b) != 0;
}

// Passes all six labels; drawPieceListRow leaves out the columns that are switched off, so
// headings and rows stay aligned. Moves y on by one row.
void headerRow(short *y, short cellHeight, short step, const short widths[5]) {
  Str255 t[6];
  const short entries[6] = {kStrSize, kStrPiece, kStrRequired, kStrPlaced, kStrCut, kStrDone};
  ConstStringPtr texts[6];
  for (int k = 0; k < 6; k++) {
    labelText(entries[k], t[k]);
    texts[k] = t[k];
  }
  drawPieceListRow(1, 1, *y, cellHeight, widths, texts);
  *y = (short)(*y + step);
}

/* Closes the page and opens the next one of the copy, with its header. */
bool continuePage(MGarmentRec **garment, short *y) {
  // The old page must be closed with its own printed state, so this comes before sPagePrinted is
  // worked out for the new number. If the new page cannot begin, y stays as it was, but the page
  // number has already moved on.
  endReportPage(sPagePrinted);
  gPieceListPage++;
  sPagePrinted = reportPageChosen(gPieceListPage);
  if (!beginReportPage(sPagePrinted)) return false;
  TextFont((short)gReportFont);
  drawPieceListHeader(garment);
  *y = (short)lround(3.95 * gDotsPerCm);
  return true;
}

}  // namespace

/* ---------------------------------------------------------------- the options */

void fillPieceListOptions(DialogPtr dialog) {
  setCtlItemValue(dialog, kPieceListRequired, gPieceListShowRequired);
  setCtlItemValue(dialog, kPieceListCut, gPieceListShowCut);
  setCtlItemValue(dialog, kPieceListTickBox, gPieceListShowTickBox);
  setItemLong(dialog, kPieceListPlies, gPieceListPlies);
  // Selects the whole number, so that typing replaces it.
  SelectDialogItemText(dialog, kPieceListPlies, 0, 32767);
}

int readPieceListOptions(DialogPtr dialog) {
  Str255 text;
  getItemText(dialog, kPieceListPlies, text);
  // Tested before the options are stored: a number that is refused leaves all four as they were
  // and keeps the dialog open.
  if (!isIntegerText(text, 0)) {
    SysBeep(1);
    return 0;
  }
  char c[256];
  CopyPascalStringToC(text, c);
  gPieceListShowRequired = isCtlItemOn(dialog, kPieceListRequired) ? 1 : 0;
  gPieceListShowCut = isCtlItemOn(dialog, kPieceListCut) ? 1 : 0;
  gPieceListShowTickBox = isCtlItemOn(dialog, kPieceListTickBox) ? 1 : 0;
  gPieceListPlies = (int32_t)strtol(c, nullptr, 10);
  return 1;
}

short pieceListOptionsProc(DialogPtr dialog) {
  fillPieceListOptions(dialog);
  SetDialogItemProc(dialog, kPieceListFrame, grayFrameItemProc);
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    switch (item) {
      case kPieceListOK:
        // The dialog closes with 1 only when the options could be read, and doPrintPieceLists goes
        // on only with that result.
        if (readPieceListOptions(dialog)) return 1;
        break;
      case kPieceListCancel:
        return 0;
      default:
        /* The check boxes are switched by the dialog manager. */
        break;
    }
  }
}

/* ---------------------------------------------------------------- the command */

void doPrintPieceLists(void) {
  traceCmd("doPrintPieceLists", 0, 0, 0, 0);
  if (!gCurMarker) return;
  if (runDialogWithProc(kPieceListDialogId, pieceListOptionsProc) != 1) return;
  PlotConfig **config = gCurPlotConfig && *gCurPlotConfig ? gCurPlotConfig : nullptr;
  // The plot size is kept over the print job and put back below, also when the job could not be
  // opened.
  const double keptWidth = config ? (*config)->plotWidth : 0.0;
  const double keptLength = config ? (*config)->plotLength : 0.0;
  uint8_t landscape = 0;
  if (openPrintJob(&landscape)) {
    // The report code works from its own copies of resolution and page range. They are set before
    // any drawing, as printPieceLists derives its font scale from gReportDpi.
    gReportDpi = gPrinterDPI;
    gReportFirstPage = gFirstPage;
    gReportLastPage = gLastPage;
    takeReportMeasures();
    GrafPtr saved;
    GetPort(&saved);
    gPrintPort = PrOpenDoc(gPrintRec, nullptr, nullptr);
    // Without a print port, or with an empty page range, nothing is drawn, but the job is still
    // finished and the port saved above is handed back.
    if (gPrintPort && gReportFirstPage <= gReportLastPage)
      printPieceLists(landscape, (*gPrintRec)->iCopies);
    finishReportPrinting(gPrintPort, saved);
    gPrintPort = nullptr;
  }
  if (config) {
    (*config)->plotWidth = keptWidth;
    (*config)->plotLength = keptLength;
  }
  // buildPieceListRows replaces the rows garment by garment, so those of the last one are still
  // held here.
  freePieceListRows();
}

// The first argument, the orientation, is not used here. The copies are made by running through
// all the garments again.
void printPieceLists(uint8_t, short copies) {
  gReportFontScale = printerFontScale(gReportDpi);
  // A copy count of 0 or less still prints one copy.
  for (short copy = 0; copy < (copies > 0 ? copies : 1); copy++) {
    gPieceListPage = 1;
    for (MGarmentRec **g = (*gCurMarker)->garments; g; g = (*g)->next) {
      if (markerMade(g)) continue;
      const int32_t rows = buildPieceListRows(g);
      // A garment without wanted sizes or without pieces takes no page number. The same happens
      // when its rows could not be allocated.
      if (rows <= 0) continue;
      sPagePrinted = reportPageChosen(gPieceListPage);
      if (beginReportPage(sPagePrinted)) {
        TextFont((short)gReportFont);
        drawPieceListHeader(g);
        short y = (short)lround(3.95 * gDotsPerCm);
        drawPieceListTable(g, rows, &y);
        endReportPage(sPagePrinted);
      }
      // Counts the garment's last page; continuePage has counted the ones before it. A list of
      // three pages starting on page 4 moves to 5 and 6 while drawing and leaves 7 for the next
      // garment.
      gPieceListPage++;
    }
  }
}

/* ---------------------------------------------------------------- the rows */

void freePieceListRows(void) {
  PieceListRows &r = gPieceListRows;
  DisposePtr((Ptr)r.sizeNames);
  DisposePtr((Ptr)r.pieceNames);
  DisposePtr((Ptr)r.required);
  DisposePtr((Ptr)r.placed);
  DisposePtr((Ptr)r.cut);
  // Clears the pointers and the count together, so a second call finds no stale blocks.
  r = PieceListRows{};
}

// Either all five arrays exist or none. The previous rows are released first, so they are gone
// even when this returns 0.
int allocPieceListRows(int32_t n) {
  freePieceListRows();
  PieceListRows &r = gPieceListRows;
  // Each name takes a fixed 256 bytes, a full Pascal string with its length byte. For 40 rows a
  // name table is 10240 bytes and a number table 160.
  r.sizeNames = (unsigned char(*)[256])NewPtrClear((Size)n * 256);
  r.pieceNames = (unsigned char(*)[256])NewPtrClear((Size)n * 256);
  r.required = (int32_t *)NewPtrClear((Size)n * 4);
  r.placed = (int32_t *)NewPtrClear((Size)n * 4);
  r.cut = (int32_t *)NewPtrClear((Size)n * 4);
  if (!r.sizeNames || !r.pieceNames || !r.required || !r.placed || !r.cut) {
    freePieceListRows();
    gMemFailed = 1;
    return 0;
  }
  // Set last, so a count above 0 means that all five arrays are there.
  r.count = n;
  return 1;
}

// One row for each wanted size and piece, sizes outermost. Quantities 0, 2, 0, 1 give sizes 1 and
// 3; with 5 pieces that makes 10 rows, and size 3 starts at row 5. drawPieceListTable relies on
// this grouping.
int32_t buildPieceListRows(MGarmentRec **garment) {
  int32_t sizes[kMrkMaxSizes];
  int32_t used = 0;
  for (int32_t s = 0; s < kMrkMaxSizes; s++)
    if ((*garment)->sizeQty[s] > 0) sizes[used++] = s;
  const int32_t pieces = pieceCountOf(garment);
  const int32_t rows = used * pieces;
  if (rows < 1) return 0;
  if (!allocPieceListRows(rows)) return 0;
  PieceListRows &r = gPieceListRows;
  int32_t k = 0;
  for (int32_t u = 0; u < used; u++) {
    const int32_t s = sizes[u];
    for (int32_t i = 0; i < pieces; i++, k++) {
      cText(sizeName(garment, s), r.sizeNames[k]);
      PatRec **pat = (*garment)->piecePats[i];
      cText(pat && (*pat)->name ? (*pat)->name : "", r.pieceNames[k]);
      // A combination without a piece entry still gets its row, with zeros.
      MPieceRec **e = (*garment)->entries[i][s];
      r.required[k] = e ? (*e)->total : 0;
      // With a total of 4, 1 remaining and 10 plies, the row shows 4 required, 3 placed and 30
      // cut.
      r.placed[k] = e ? (*e)->total - (*e)->remaining : 0;
      r.cut[k] = gPieceListPlies * r.placed[k];
    }
  }
  return rows;
}

/* ---------------------------------------------------------------- drawing */

void drawPieceListHeader(MGarmentRec **garment) {
  // Rounded down to a whole centimetre: a page 29.7 cm wide has its lines end at 28 cm.
  const short right = cm(floor(gReportPageWidthCm - 1.0));
  const short top = cm(3.2);
  const short bottom = cm(gReportPageHeightCm - 1.5);
  MoveTo(cm(1.0), top);
  LineTo(right, top);
  MoveTo(cm(1.0), bottom);
  LineTo(right, bottom);

  Str255 s, t;
  setReportTextSize(9);
  TextFace(italic);
  cText("Vestamo-Marker - ", s);
  labelText(kStrProgramList, t);
  // Appends by hand and stops at 255, the most a Pascal length byte can hold.
  for (int i = 1; i <= t[0] && s[0] < 255; i++) s[++s[0]] = t[i];
  drawReportText(cm(1.0), (short)(bottom + reportPoints(14)), s);

  setReportTextSize(12);
  // The text lines sit at 1.5, 2.0, 2.5 and 3.0 cm, just above the line at 3.2. The table starts
  // at 3.95, so a further line here means moving both.
  short y = cm(1.5);
  TextFace(bold);
  GetIndString(s, kReportStrings, kRepPieceListTitle);
  drawReportText(cm(1.0), y, s);
  TextFace(normal);
  fileNameToProgramText((*(*gCurMarker)->patDoc)->fileInfo.name, t);
  drawReportText(cm(6.5), y, t);

  y = (short)(y + cm(0.5));
  TextFace(bold);
  labelText(kStrDate, s);
  drawReportText(cm(1.0), y, s);
  todayDateText(t);
  drawReportText(cm(6.5), y, t);

  y = (short)(y + cm(0.5));
  labelText(kStrPlies, s);
  drawReportText(cm(1.0), y, s);
  numberText(gPieceListPlies, t);
  drawReportText(cm(6.5), y, t);

  y = (short)(y + cm(0.5));
  labelText(kStrGarment, s);
  if (s[0] < 255) s[++s[0]] = ':';
  drawReportText(cm(1.0), y, s);
  garmentListName(garment, t);
  /* Without a style name the list names the garment by its file: the file system's name. */
  GarmentRec **gar = garment ? (*garment)->garmentRec : nullptr;
  if (gar && !((*gar)->styleName && (*gar)->styleName[0])) fileNameToProgramText(t, t);
  drawReportText(cm(6.5), y, t);
  TextFace(normal);
}

void drawPieceListTable(MGarmentRec **garment, int32_t rows, short *py) {
  setReportTextSize(10);
  TextFace(normal);
  const short h = (short)lround(0.5 * gDotsPerCm);
  // The 0.15 cm is rounded separately, exactly as in drawTableCell, so that the frames of
  // consecutive rows meet on the same dots.
  const short step = (short)(h + lround(0.15 * gDotsPerCm));
  const short widths[5] = {cm(2.4), cm(7.3), cm(2.0), cm(2.0), cm(2.0)};
  short y = *py;
  headerRow(&y, h, step, widths);
  const PieceListRows &r = gPieceListRows;
  // The limit is 0.5 cm above the bottom line: on a page 29.7 cm high the line is at 28.2 and the
  // last row may start at 27.7.
  const double lastLine = (gReportPageHeightCm - 1.5 - 0.5) * gDotsPerCm;
  for (int32_t k = 0; k < rows && k < r.count; k++) {
    if (y > lastLine) {
      if (!continuePage(garment, &y)) {
        /* No page to go on with: what is left of the list is not printed. */
        sPagePrinted = 1;
        *py = y;
        return;
      }
      // The page header leaves the text size at 12, so the table's size is set again before its
      // heading row.
      setReportTextSize(10);
      headerRow(&y, h, step, widths);
    }
    // A small gap sets off each new size. The test for row 0 comes first, since there is no
    // earlier row to compare with.
    if (k == 0 || !sameText(r.sizeNames[k], r.sizeNames[k - 1]))
      y = (short)(y + lround(0.05 * gDotsPerCm));
    Str255 required, placed, cut;
    numberText(r.required[k], required);
    numberText(r.placed[k], placed);
    numberText(r.cut[k], cut);
    ConstStringPtr texts[6] = {r.sizeNames[k], r.pieceNames[k], required, placed, cut,
                               (ConstStringPtr) "\0"};
    drawPieceListRow(0, r.required[k] == r.placed[k], y, h, widths, texts);
    y = (short)(y + step);
  }
  *py = y;
}

void drawPieceListRow(int header, int complete, short y, short cellHeight, const short widths[5],
                      ConstStringPtr texts[6]) {
  TextFace(header ? bold : normal);
  // A column that is switched off does not move x, so the later ones close up. Placed starts at
  // 12.95 cm, or at 10.95 without the required column.
  short x = cm(1.25);
  drawTableCell(texts[0], 0, 0, x, y, widths[0], cellHeight);
  x = (short)(x + widths[0]);
  drawTableCell(texts[1], 0, 0, x, y, widths[1], cellHeight);
  x = (short)(x + widths[1]);
  if (gPieceListShowRequired) {
    drawTableCell(texts[2], 0, 0, x, y, widths[2], cellHeight);
    x = (short)(x + widths[2]);
  }
  // The placed count is drawn red when it differs from the required one; headings are not
  // highlighted.
  drawTableCell(texts[3], 0, !header && !complete, x, y, widths[3], cellHeight);
  x = (short)(x + widths[3]);
  if (gPieceListShowCut) {
    drawTableCell(texts[4], 0, 0, x, y, widths[4], cellHeight);
    x = (short)(x + widths[4]);
  }
  // In the rows this is an empty frame to tick by hand; only the heading has text. Its width is
  // fixed here, as widths has only five entries.
  if (gPieceListShowTickBox) drawTableCell(texts[5], !header, 0, x, y, cm(2.0), cellHeight);
  TextFace(normal);
}

void drawTableCell(ConstStringPtr text, int noText, int highlight, short x, short y, short width,
                   short height) {
  const short margin = (short)lround(0.05 * gDotsPerCm);
  // y is the text's baseline. Neighbouring cells share a frame line: at 100 dots per cm, x 125 and
  // width 240 give 120 to 361, and the next cell begins at 360, the last column this one draws.
  Rect cell = {(short)(y - height), (short)(x - margin), (short)(y + lround(0.15 * gDotsPerCm) + 1),
               (short)(x + width - margin + 1)};
  if (!noText) {
    Rect inner = cell;
    // One dot inside the frame, so that erasing and clipped text leave the shared lines alone. A
    // name too long for its column is cut off at the cell's edge.
    InsetRect(&inner, 1, 1);
    EraseRect(&inner);
    RgnHandle kept = NewRgn();
    if (kept) GetClip(kept);
    ClipRect(&inner);
    RGBColor fore;
    GetForeColor(&fore);
    if (highlight) RGBForeColor(&kShortRed);
    drawReportText(x, y, text);
    RGBForeColor(&fore);
    if (kept) {
      SetClip(kept);
      DisposeRgn(kept);
    }
  }
  // The frame is drawn for cells without text as well, and the port's colour is put back so that
  // the grey does not carry over into later text.
  RGBColor fore;
  GetForeColor(&fore);
  RGBForeColor(&kCellGray);
  FrameRect(&cell);
  RGBForeColor(&fore);
}
