/*
 * printtables.cpp: printing the measurement tables (see printtables.h).
 */
#include "design/garments/printtables.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "design/garments/patdims.h"
#include "design/garments/tableeditor.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "output/draw/patdraw.h"
#include "output/plot/outtext.h"
#include "output/plot/pagelayout.h"
#include "output/plot/printerdrv.h"
#include "patmodel/current.h"
#include "patmodel/dims.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "patmodel/printertext.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbtime.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/windowprefs.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "storage/files/progress.h"

// Prints measurement tables in two layouts: a block of ready-made strings, and one pattern's
// measurements below its picture. Both commands start a job, which puts the page size, resolution
// and page range into this shared record, then open the printing document, work out the pages and
// step through them up to the last one chosen. Pages before the first chosen one still move the
// row and column counters, so the later pages show the right part. Positions are in centimetres
// until they are drawn, and text widths depend on the print font being set first. Once a job has
// started, it has to be ended on failure too.
TablePrintJob gTablePrint = {72, 72 / 2.54, 2.54 / 72, 0, 0, 1, 32767, 1.0};

namespace {

/* Page geometry of the table-block pages, cm. */
constexpr double kMargin = 1.5;       /* left, top and right margins */
constexpr double kRightReserve = 2.0; /* room kept right of the last column */
constexpr double kColumnWidth = 1.8;  /* a column's text */
constexpr double kColumnStep = 2.0;   /* from one column to the next */
constexpr double kRowStep = 0.5;
constexpr double kTopReserve = 4.0;   /* header and bottom margin */
constexpr double kTitlePad = 0.2;
constexpr double kGridTop = 2.6, kGridTopWithPicture = 8.6;
constexpr double kPatRightReserve = 3.0;

// The strings lie packed at 256 bytes each, so string 2 starts at byte 512. The pointer leads
// straight into the handle's block and holds only while that block stays in place.
const unsigned char *strAt(Handle h, int32_t i) {
  return (const unsigned char *)*h + (size_t)i * sizeof(Str255);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t roundAway(double x) { return (int32_t)lround(x); }

void textAt(double x, double y, ConstStringPtr s, short just, Style face = normal) {
  Point p;
  cmToPrintPt(x, y, &p);
  // The face is set before the width is taken, since right and centred text must be measured in
  // the face it is drawn in.
  TextFace(face);
  short h = p.h;
  if (just == teJustRight) h = (short)(h - StringWidth(s));
  else if (just == teJustCenter) h = (short)(h - roundAway(StringWidth(s) / 2.0));
  MoveTo(h, p.v);
  // The pen stays at the end of the string; callers rely on this to go on with a name on the same
  // line.
  DrawString(s);
  TextFace(normal);
}

void cText(double x, double y, const char *s, short just, Style face = normal) {
  Str255 p;
  size_t n = s ? strlen(s) : 0;
  // A Pascal string holds at most 255 characters, so longer text is cut.
  if (n > 255) n = 255;
  p[0] = (unsigned char)n;
  if (n) memcpy(p + 1, s, n);
  textAt(x, y, p, just, face);
}

/* s cut at the end to at most width cm in the current font. */
void cutToWidth(ConstStringPtr s, double width, Str255 out) {
  memcpy(out, s, (size_t)s[0] + 1);
  // Shortening the length byte drops one character at a time until the text fits. A width of 0
  // leaves no visible text.
  const double dots = width * gTablePrint.pixPerCm;
  while (out[0] > 0 && StringWidth(out) > dots) out[0]--;
}

void setPrintFont(void) {
  TextFont(gLabelFont);
  // The nominal size is 10 points, converted to printer dots: at 144 dpi and scale 1.0 this gives
  // 20. The size is kept at 1 or more.
  const int32_t size = (int32_t)((gTablePrint.dpi / 72) * 10 * gTablePrint.textScale);
  TextSize((short)(size > 0 ? size : 1));
}

void garmentLine(double y) {
  Str255 s;
  GetIndString(s, kPrintStrList, kPrintGarmentText);
  textAt(kMargin, y, s, teJustLeft);
  // Without a current garment just the label is printed.
  if (gCurGarment && *gCurGarment) {
    /* The file system's name, drawn in the program's set. */
    Str255 name;
    fileNameToProgramText((*gCurGarment)->fileInfo.name, name);
    TextFace(bold);
    DrawString(name);
    TextFace(normal);
  }
}

void pageText(double y, int32_t page, int32_t count) {
  Str255 a, b, s;
  GetIndString(a, kPrintStrList, kPrintPageText);
  GetIndString(b, kPrintStrList, kPrintOfText);
  char text[600];
  // Pascal strings have no terminator, so the length byte is passed as the precision.
  snprintf(text, sizeof text, "%.*s%ld%.*s%ld", a[0], (const char *)a + 1, (long)page, b[0],
           (const char *)b + 1, (long)count);
  CopyCStringToPascal(text, s);
  textAt(gTablePrint.pageWidth - kMargin, y, s, teJustRight);
}

/* The widest row title in cm, plus the pad. */
double widestTitle(int32_t n, const unsigned char *(*title)(void *, int32_t), void *data) {
  short widest = 0;
  for (int32_t i = 0; i < n; i++) {
    // The width is that of the port's current font, so the print font has to be set before any
    // layout. With no titles the result is the pad alone, 0.2 cm.
    const short w = StringWidth(title(data, i));
    if (w > widest) widest = w;
  }
  return widest * gTablePrint.cmPerPix + kTitlePad;
}

const unsigned char *blockTitle(void *h, int32_t i) { return strAt((Handle)h, i); }

/* The widest title column that still leaves one column on the page. */
double fitTitleWidth(double width, double reserve) {
  // On a 21 cm page with a reserve of 2.0 the titles get at most 21 - 1.5 - 2.0 - 1.8 = 15.7 cm.
  // Longer ones are cut when drawn.
  const double most = gTablePrint.pageWidth - kMargin - reserve - kColumnWidth;
  if (width > most) width = most;
  return width > 0 ? width : 0;
}

void lineCm(double x0, double y0, double x1, double y1) {
  Point a, b;
  cmToPrintPt(x0, y0, &a);
  cmToPrintPt(x1, y1, &b);
  MoveTo(a.h, a.v);
  LineTo(b.h, b.v);
}

/* The pattern fitted into a 10 by 5 cm box centred at (6.5, 5.5) cm: drawn at the zoom that
   fits it, unbuffered, with the port's origin moved so that the centre of its region lands at
   the box's centre. */
void drawPrintedPatPicture(PatRec **pat) {
  if (!gCurPatDoc || !(*pat)->region) return;
  const Rect b = (**(*pat)->region).rgnBBox;
  const double w = b.right - b.left, h = b.bottom - b.top;
  if (w <= 0 || h <= 0) return;
  // The tighter direction decides. At 30 dots per cm a region of 100 by 100 allows 300 / 100 = 3
  // across and 150 / 100 = 1.5 down, so the zoom is 1.5.
  const double z = fmin(gTablePrint.pixPerCm * 10.0 / w, gTablePrint.pixPerCm * 5.0 / h);
  DocStateRec **state = (*gCurPatDoc)->state;
  const double keptZoom = (*state)->zoom;
  const unsigned char keptBuffered = gBufferedDrawing;
  (*state)->zoom = z;
  gBufferedDrawing = 0;
  Point centre;
  cmToPrintPt(6.5, 5.5, &centre);
  const DPoint off = (*pat)->pendingOffset;
  // The shift is the zoomed centre less the target. A centre at 200 with zoom 1.5 lies at 300; the
  // target at 30 dots per cm is 195, so the origin moves by 105.
  const short dh = (short)(roundAway(((b.left + b.right) / 2.0 + off.x) * z) - centre.h);
  const short dv = (short)(roundAway(((b.top + b.bottom) / 2.0 + off.y) * z) - centre.v);
  PenSize(1, 1);
  shiftOrigin(dh, dv);
  drawPat(pat);
  // The opposite shift puts the origin back, so whatever is drawn on the page afterwards is not
  // displaced.
  shiftOrigin((short)-dh, (short)-dv);
  gBufferedDrawing = keptBuffered;
  (*state)->zoom = keptZoom;
}

/* The title line, the printing document opened on the print record with the port and font
   set; on failure the job is ended and 0 answered. */
int openTablePrintDoc(StringPtr titleLine, GrafPtr *saved) {
  tablePrintTitleLine(titleLine);
  // The port is saved before the document is opened, so that it can be restored on failure as well
  // as at the end of the job.
  GetPort(saved);
  gPrintPort = PrOpenDoc(gPrintRec, nullptr, nullptr);
  if (!gPrintPort) {
    endTablePrintJob(nullptr, *saved);
    return 0;
  }
  SetPort(gPrintPort->port);
  // The font is needed already here, because the callers measure the row titles before they open
  // the first page.
  setPrintFont();
  return 1;
}

void openTablePrintProgress(int32_t pages) {
  Str255 progress;
  GetIndString(progress, kProgressStrList, kProgressPrintingText);
  const int32_t span = gTablePrint.lastPage - gTablePrint.firstPage;
  openProgressDlog(progress, 0, pages < span ? pages : span);
}

}  // namespace

/* ---------------------------------------------------------------- the job */

void cmToPrintPt(double x, double y, Point *pt) {
  // At 72 dpi 1.5 cm is 42.52 dots and becomes 43.
  pt->h = (short)roundAway(x * gTablePrint.pixPerCm);
  pt->v = (short)roundAway(y * gTablePrint.pixPerCm);
}

void tablePrintTitleLine(StringPtr line) {
  Str255 label;
  GetIndString(label, kPrintStrList, kPrintDateText);
  uint32_t secs = 0;
  GetDateTime(&secs);
  DateTimeRec d;
  SecondsToDate(secs, &d);
  char text[300];
  // Day, month and year are written without leading zeros. The buffer holds the longest possible
  // label plus the three numbers.
  snprintf(text, sizeof text, "%.*s%d-%d-%d", label[0], (const char *)label + 1, d.day, d.month,
           d.year);
  CopyCStringToPascal(text, line);
}

int startTablePrintJob(void) {
  /* The job writes the printable page into the plot configuration and the page range into the
     plot's; both are the plot's own and are put back. */
  PlotConfig **config = gCurPlotConfig && *gCurPlotConfig ? gCurPlotConfig : nullptr;
  const double keptWidth = config ? (*config)->plotWidth : 0.0;
  const double keptLength = config ? (*config)->plotLength : 0.0;
  const int32_t keptFirst = gFirstPage, keptLast = gLastPage;
  uint8_t landscape = 0;
  const int ok = openPrintJob(&landscape);
  if (config) {
    (*config)->plotWidth = keptWidth;
    (*config)->plotLength = keptLength;
  }
  // The chosen range is copied before the plot's own range is put back over it.
  if (ok) {
    gTablePrint.firstPage = gFirstPage;
    gTablePrint.lastPage = gLastPage;
  }
  gFirstPage = keptFirst;
  gLastPage = keptLast;
  if (!ok) return 0;
  // A printer that reports no resolution is taken as 72 dpi, which also keeps the divisions below
  // valid.
  gTablePrint.dpi = gPrinterDPI > 0 ? gPrinterDPI : 72;
  const Rect page = (*gPrintRec)->rPage;
  // The page rectangle is in printer dots: 1440 dots at 144 dpi are 10 inches, or 25.4 cm.
  gTablePrint.pageWidth = (double)(page.right - page.left) / gTablePrint.dpi * 2.54;
  gTablePrint.pageHeight = (double)(page.bottom - page.top) / gTablePrint.dpi * 2.54;
  gTablePrint.pixPerCm = gTablePrint.dpi / 2.54;
  gTablePrint.cmPerPix = 2.54 / gTablePrint.dpi;
  // The layout is measured at scale 1.0; the printer's own scale is fetched with the first printed
  // page.
  gTablePrint.textScale = 1.0;
  return 1;
}

int openTablePrintPage(TPPrPort doc) {
  PrOpenPage(doc, nullptr);
  if (PrError()) return 0;
  SetPort(doc->port);
  return 1;
}

void endTablePrintJob(TPPrPort doc, GrafPtr savedPort) {
  // The document is null when opening it failed or was never reached; the printing session still
  // has to be closed then.
  if (doc) {
    PrCloseDoc(doc);
    // This setting means that the document was spooled, and PrPicFile then prints the spool file.
    // It is left out after an error.
    if ((*gPrintRec)->bJDocLoop == 1 && PrError() == 0)
      PrPicFile(gPrintRec, nullptr, nullptr, nullptr, nullptr);
  }
  if (savedPort) SetPort(savedPort);
  // The error is read before PrClose ends the session.
  const short err = PrError();
  reportPrintError(err);
  PrClose();
  gTablePrint.textScale = 1.0;
}

/* ---------------------------------------------------------------- table blocks */

int32_t dimTablePageGrid(int32_t rows, int32_t cols, double titleWidth, int32_t *colsPerPage,
                         int32_t *rowsPerPage) {
  // On a 21 by 29.7 cm page with 4 cm titles, 13.5 / 1.8 gives 7 columns and 25.7 / 0.5 gives 51
  // rows. A table of 60 rows and 10 columns then takes 2 pages down and 2 across, 4 in all.
  int32_t across =
      (int32_t)floor((gTablePrint.pageWidth - titleWidth - kMargin - kRightReserve) / kColumnWidth);
  int32_t down = (int32_t)floor((gTablePrint.pageHeight - kTopReserve) / kRowStep);
  if (across > cols) across = cols;
  if (down > rows) down = rows;
  // At least one column and one row go on a page, however small it is. This keeps the divisions
  // below valid and lets the page loop move on.
  if (across < 1) across = 1;
  if (down < 1) down = 1;
  *colsPerPage = across;
  *rowsPerPage = down;
  const int32_t pagesDown = (rows + down - 1) / down, pagesAcross = (cols + across - 1) / across;
  return (pagesDown > 0 ? pagesDown : 1) * (pagesAcross > 0 ? pagesAcross : 1);
}

int32_t layoutDimTablePages(int32_t rows, int32_t cols, Handle rowTitles, double *titleWidth,
                            int32_t *colsPerPage, int32_t *rowsPerPage) {
  *titleWidth = fitTitleWidth(widestTitle(rows, blockTitle, rowTitles), kRightReserve);
  return dimTablePageGrid(rows, cols, *titleWidth, colsPerPage, rowsPerPage);
}

void drawDimTableGrid(int32_t rowsOnPage, int32_t colsOnPage, double titleWidth,
                      int withPicture) {
  PenState pen;
  GetPenState(&pen);
  PenPat(&gPatGray);
  const double top = withPicture ? kGridTopWithPicture : kGridTop;
  // The extra row is the one for the column titles. Three rows without a picture run from 2.6 to
  // 4.6 cm, with five horizontal lines.
  const double bottom = top + (rowsOnPage + 1) * kRowStep;
  const double right = kMargin + titleWidth + kColumnStep * colsOnPage;
  lineCm(kMargin - 0.1, top, kMargin - 0.1, bottom);
  // One more line than there are columns: the first one separates the row titles from the cells.
  for (int32_t k = 0; k <= colsOnPage; k++) {
    const double x = kMargin + titleWidth + kColumnStep * k;
    lineCm(x, top, x, bottom);
  }
  for (int32_t j = 0; j <= rowsOnPage + 1; j++)
    lineCm(kMargin - 0.1, top + kRowStep * j, right, top + kRowStep * j);
  SetPenState(&pen);
}

void drawDimTablePage(int32_t firstRow, int32_t firstCol, int32_t rows, int32_t cols,
                      double titleWidth, int32_t rowsPerPage, int32_t colsPerPage,
                      int32_t pageCount, int32_t page, Handle rowTitles, Handle colTitles,
                      Handle cells, ConstStringPtr titleLine) {
  // The last page down may be shorter: with 60 rows at 51 a page, the second starts at row 51 and
  // shows 9.
  const int32_t lastRow = firstRow + rowsPerPage < rows ? firstRow + rowsPerPage : rows;
  const int32_t lastCol = firstCol + colsPerPage < cols ? firstCol + colsPerPage : cols;
  garmentLine(kMargin);
  textAt(kMargin, 2.0, titleLine, teJustLeft);
  pageText(2.0, page, pageCount);
  // 0.9 is half the column width, so titles and cells are centred on the same line.
  for (int32_t c = firstCol; c < lastCol; c++)
    textAt(kMargin + titleWidth + 0.9 + kColumnStep * (c - firstCol), 3.0, strAt(colTitles, c),
           teJustCenter);
  for (int32_t r = firstRow; r < lastRow; r++) {
    // The first baseline is 3.5 cm, which lies 0.1 cm above the lower line of its grid row; the
    // same row step is used for text and grid.
    const double y = 3.5 + kRowStep * (r - firstRow);
    Str255 title;
    cutToWidth(strAt(rowTitles, r), titleWidth, title);
    textAt(kMargin, y, title, teJustLeft);
    // Cells are stored row by row over the full table, so the index uses cols and not the number
    // of columns on this page.
    for (int32_t c = firstCol; c < lastCol; c++)
      textAt(kMargin + titleWidth + 0.9 + kColumnStep * (c - firstCol), y,
             strAt(cells, r * cols + c), teJustCenter);
  }
  drawDimTableGrid(lastRow - firstRow, lastCol - firstCol, titleWidth, 0);
}

int printDimTable(const TableBlocks *t) {
  traceCmd("printDimTable", t ? t->rows : 0, t ? t->cols : 0, 0, 0);
  if (!t || !startTablePrintJob()) return 0;
  Str255 titleLine;
  GrafPtr saved;
  // The job has already been ended by the failed open, so nothing is left to close.
  if (!openTablePrintDoc(titleLine, &saved)) return 0;
  double titleWidth = 0;
  int32_t colsPerPage = 1, rowsPerPage = 1;
  const int32_t pages =
      layoutDimTablePages(t->rows, t->cols, t->rowTitles, &titleWidth, &colsPerPage, &rowsPerPage);
  openTablePrintProgress(pages);
  int32_t firstRow = 0, firstCol = 0;
  // An empty table prints no page but still passes through the normal closing steps and counts as
  // success.
  bool done = t->rows <= 0 || t->cols <= 0;
  int ok = 1;
  for (int32_t p = 1; p <= gTablePrint.lastPage && !done; p++) {
    if (p >= gTablePrint.firstPage) {
      if (!openTablePrintPage(gPrintPort)) {
        ok = 0;
        break;
      }
      // The scale is asked for once, with the first printed page open, and holds for the rest of
      // the job.
      if (p == gTablePrint.firstPage) gTablePrint.textScale = printerFontScale(gTablePrint.dpi);
      // The font is set again for each page, because the Printing Manager resets the port when a
      // page is opened.
      setPrintFont();
      drawDimTablePage(firstRow, firstCol, t->rows, t->cols, titleWidth, rowsPerPage,
                       colsPerPage, pages, p, t->rowTitles, t->colTitles, t->cells, titleLine);
      advanceProgress(1);
      PrClosePage(gPrintPort);
    }
    // Pages go across first, then down. With 7 columns and 51 rows a page, a table of 60 by 10
    // starts its pages at row and column 0/0, 0/7, 51/0 and 51/7.
    firstCol += colsPerPage;
    if (firstCol >= t->cols) {
      firstRow += rowsPerPage;
      if (firstRow >= t->rows) done = true;
      else firstCol = 0;
    }
  }
  closeProgressDlog();
  // A page that failed to open leads here as well, so document and port are released either way.
  endTablePrintJob(gPrintPort, saved);
  gPrintPort = nullptr;
  return ok;
}

/* ---------------------------------------------------------------- one pattern */

namespace {

const unsigned char *cTitle(void *names, int32_t i) {
  // Each call overwrites this one buffer, so a title must be used or copied before the next is
  // asked for. A null name gives an empty title.
  static Str255 s;
  const char *n = ((char **)names)[i];
  size_t len = n ? strlen(n) : 0;
  if (len > 255) len = 255;
  s[0] = (unsigned char)len;
  if (len) memcpy(s + 1, n, len);
  return s;
}

/* Room across for the sizes of one page: whether a column starting at x still fits. */
bool fitsAcross(double x) {
  // On a 21 cm page the last column may start at 16.0 cm. The title width limit of the layout
  // matches this: 14.5 cm of titles after the margin still leaves that one column.
  return x + kColumnWidth + kTitlePad <= gTablePrint.pageWidth - kPatRightReserve;
}

}  // namespace

int32_t layoutPatDimTablePages(int32_t dimCount, int32_t sizeCount, char **names,
                               double *titleWidth) {
  *titleWidth = fitTitleWidth(widestTitle(dimCount, cTitle, names), kPatRightReserve + kTitlePad);
  const double across = gTablePrint.pageWidth - (*titleWidth + kPatRightReserve);
  const double down = gTablePrint.pageHeight - kTopReserve;
  // With 4 cm titles on a 21 cm page 14 cm remain across. Ten sizes need 20 cm, and 20 / 14 + 1
  // cut to a whole number gives 2 pages.
  const int32_t pagesAcross =
      across > 0 ? (int32_t)(trunc(sizeCount * kColumnStep) / across + 1.0) : sizeCount;
  const int32_t pagesDown =
      down > 0 ? (int32_t)(trunc(dimCount * kRowStep) / down + 1.0) : dimCount;
  return (pagesAcross > 0 ? pagesAcross : 1) * (pagesDown > 0 ? pagesDown : 1);
}

void drawPatDimTablePage(PatRec **pat, int32_t sizeCount, int32_t base, char **sizeNames,
                         int32_t dimCount, char **names, double titleWidth,
                         ConstStringPtr titleLine, int32_t *colCounter, int32_t *rowCounter,
                         int32_t page, int32_t pageCount, int draw) {
  // With draw 0 nothing is printed, but columns and rows are still counted, so a skipped page
  // moves the counters just as a printed one does.
  if (draw) {
    garmentLine(kMargin);
    Str255 s;
    GetIndString(s, kProgressStrList, kProgressPatternText);
    textAt(kMargin, 2.0, s, teJustLeft);
    /* the text ends with its word, unlike the garment's "Garment: ": a space keeps the name
       off it */
    DrawChar(' ');
    TextFace(bold);
    Str255 name;
    CopyCStringToPascal((*pat)->name ? (*pat)->name : "", name);
    DrawString(name);
    TextFace(normal);
    textAt(kMargin, 2.5, titleLine, teJustLeft);
    pageText(2.5, page, pageCount);
  }
  const int32_t firstCol = *colCounter, firstRow = *rowCounter;
  // The size names stand at 9.0 cm, inside the top row of the grid that begins at 8.6 cm below the
  // picture.
  double y = 9.0, x = kMargin + titleWidth;
  int32_t colsShown = 0;
  if (sizeCount == 1) {
    // A single column is headed by the base size's name, while its value is entry 0 of the value
    // block.
    if (draw && sizeNames) cText(x + 0.9, y, sizeNames[base >= 0 ? base : 0], teJustCenter);
    colsShown = 1;
  } else {
    /* at least one size a page, however narrow the page */
    for (int32_t k = firstCol; k < sizeCount && (fitsAcross(x) || k == firstCol); k++) {
      if (draw && sizeNames) cText(x + 0.9, y, sizeNames[k], teJustCenter);
      x += kColumnStep;
      colsShown++;
    }
  }
  bool fullAcross = false;
  int32_t nextCol = firstCol + colsShown;
  int32_t rowsShown = 0;
  DimRec *d = (*pat)->dims;
  // The names were collected in list order, so row r is both the r-th record and names[r].
  for (int32_t i = 0; d && i < firstRow; i++) d = d->next;
  for (int32_t r = firstRow; d && r < dimCount; r++, d = d->next) {
    y += kRowStep;
    if (draw) {
      Str255 title;
      cutToWidth(cTitle(names, r), titleWidth, title);
      textAt(kMargin, y, title, teJustLeft);
    }
    x = kMargin + titleWidth;
    for (int32_t k = firstCol; k < firstCol + colsShown && k < sizeCount; k++) {
      if (draw) {
        Str255 value;
        value[0] = 0;
        const int32_t idx = sizeCount == 1 ? 0 : k;
        // The block may hold fewer values than there are sizes. Index 3 needs 32 bytes; if the
        // block is shorter, the cell stays blank.
        if (d->sizeValues &&
            (Size)(idx + 1) * (Size)sizeof(double) <= GetPtrSize((Ptr)d->sizeValues))
          inchesToText(d->sizeValues[idx], value, kPrintValueCode);
        textAt(x + kColumnWidth, y, value, teJustRight);
      }
      x += kColumnStep;
    }
    if (nextCol < sizeCount) fullAcross = true;
    rowsShown++;
    *rowCounter = r + 1;
    // The test follows the row, so each page takes at least one while records remain. On a 29.7 cm
    // page the baselines run from 9.5 to 27.5 cm, which makes 37 rows.
    if (y + kRowStep > gTablePrint.pageHeight - 2.0) break;
  }
  if (draw) {
    drawDimTableGrid(rowsShown, colsShown, titleWidth, 1);
    drawPrintedPatPicture(pat);
  }
  // While sizes remain, the same rows are repeated with the next columns; then the next rows start
  // at column 0. Ten sizes at 6 a page and 50 rows at 37 a page start at column and row 0/0, 6/0,
  // 0/37 and 6/37. The last page sets both counters to their ends, which stops the caller's loop.
  if (fullAcross) {
    *rowCounter = firstRow;
    *colCounter = nextCol;
  } else if (*rowCounter < dimCount) {
    *colCounter = 0;
  } else {
    *colCounter = sizeCount;
  }
}

int printPatDimTable(PatRec **pat) {
  traceCmd("printPatDimTable", 0, 0, 0, 0);
  if (!pat || !*pat || !startTablePrintJob()) return 0;
  int32_t sizeCount = 1, base = 0;
  char **sizeNames = nullptr;
  getPatSizes(pat, &sizeCount, &base, &sizeNames);
  // Without graded outlines there is one value per measurement, that of the current shape.
  if (!(*pat)->gradedBounds || sizeCount < 1) sizeCount = 1;
  int32_t dimCount = 0;
  for (DimRec *d = (*pat)->dims; d; d = d->next) dimCount++;
  // One slot is asked for even without measurements, so that a null result means only that memory
  // ran out.
  char **names = (char **)NewPtrClear((Size)((dimCount ? dimCount : 1) * sizeof(char *)));
  if (!names) {
    // The job is running but has no document and no saved port yet, hence the two nulls.
    endTablePrintJob(nullptr, nullptr);
    return 0;
  }
  int32_t i = 0;
  // The array borrows the labels from the records; only the array itself is freed at the end.
  for (DimRec *d = (*pat)->dims; d; d = d->next) names[i++] = d->label;
  Str255 titleLine;
  GrafPtr saved;
  if (!openTablePrintDoc(titleLine, &saved)) {
    DisposePtr((Ptr)names);
    return 0;
  }
  double titleWidth = 0;
  const int32_t pages = layoutPatDimTablePages(dimCount, sizeCount, names, &titleWidth);
  /* the names and dates of the pattern are not drawn into the picture */
  uint8_t *dispA = nullptr, *dispB = nullptr;
  uint8_t keptA = 0, keptB = 0;
  if (gCurPatDoc && (*gCurPatDoc)->state) {
    dispA = &(*(*gCurPatDoc)->state)->dispA;
    dispB = &(*(*gCurPatDoc)->state)->dispB;
    // Only these two bits are remembered. They are put back with an OR, so a flag that was off
    // before stays off.
    keptA = *dispA & kDispAPatNames;
    keptB = *dispB & kDispBDates;
    *dispA &= (uint8_t)~kDispAPatNames;
    *dispB &= (uint8_t)~kDispBDates;
  }
  openTablePrintProgress(pages);
  int32_t col = 0, row = 0;
  int ok = 1;
  for (int32_t p = 1; p <= gTablePrint.lastPage && !(col >= sizeCount && row >= dimCount); p++) {
    const int printed = p >= gTablePrint.firstPage;
    if (printed) {
      if (!openTablePrintPage(gPrintPort)) {
        ok = 0;
        break;
      }
      if (p == gTablePrint.firstPage) gTablePrint.textScale = printerFontScale(gTablePrint.dpi);
      setPrintFont();
    }
    drawPatDimTablePage(pat, sizeCount, base, sizeNames, dimCount, names, titleWidth, titleLine,
                        &col, &row, p, pages, printed);
    if (printed) {
      advanceProgress(1);
      PrClosePage(gPrintPort);
    }
    if (dimCount == 0) break;
  }
  closeProgressDlog();
  endTablePrintJob(gPrintPort, saved);
  gPrintPort = nullptr;
  // The pointers are null when no flags were changed. The state is reached again through its
  // handles, since its block may have moved while printing.
  if (dispA) {
    (*(*gCurPatDoc)->state)->dispA |= keptA;
    (*(*gCurPatDoc)->state)->dispB |= keptB;
  }
  DisposePtr((Ptr)names);
  return ok;
}
