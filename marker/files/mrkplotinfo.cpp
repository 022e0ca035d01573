/*
 * mrkplotinfo.cpp: the marker information on plots and prints: the line, the block with its
 * garment table and the printed information sheet (see mrkplotinfo.h).
 *
 * The texts are composed as plain strings and sent as length-prefixed ones of at most 255
 * characters. Leaves where the information stands on the page to the page writer
 * (plotpages.h) and the figures to the marker shell's statistics.
 */
#include "marker/files/mrkplotinfo.h"

#include <string.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/units.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkkept.h"
#include "marker/files/mrkplotpieces.h"
#include "marker/files/plotpages.h"
#include "marker/files/plotsetup.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/plotpanels.h"
#include "marker/model/plotsettings.h"
#include "marker/model/refresh.h"
#include "marker/model/sections.h"
#include "marker/model/versions.h"
#include "output/plot/pagelayout.h"
#include "output/plot/plotdriver.h"
#include "output/plot/printerdrv.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/plotconfig.h"
#include "patmodel/printertext.h"
#include "patmodel/textstate.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/drawtext.h"
#include "services/prefs/newdocprefs.h"
#include "services/util/chartables.h"

namespace {

/* ---- Measures of the sheet (centimetres on paper) ---- */
constexpr double kSheetRow = 0.5;            /* row height */
constexpr double kSheetLeft = 0.5;           /* column 0 */
constexpr double kSheetColumn = 3.0;         /* column width */
constexpr double kSheetGap = 0.5;            /* between the marker picture and the sheet */
constexpr double kSheetTop = 1.0;            /* where the sheet goes on on a new page */
constexpr double kTableColumn = 2.0;         /* the printed garment table's columns */
constexpr double kTableFirstColumn = 5.5;    /*   from column 1 on */
constexpr double kTableBottom = 2.0;         /* left free below the printed garment table */
constexpr double kSheetBottom = 6.0;         /* below the sheet's rows */
constexpr double kCommentsBottom = 8.0;      /* below the comment boxes */
constexpr double kCommentLeft = 1.0;         /* the first comment text */
constexpr double kCommentMargin = 0.5;       /* its frame before it */
constexpr int kCommentLines = 4;
constexpr int kGuidesPerRow = 5;
/* The plotted garment table: columns from 20 cm across, 12 cm apart. */
constexpr double kPlotTableFirst = 20.0;
constexpr double kPlotTableColumn = 12.0;
// The same limit serves for the scale around 1 and for the shrinkage around 0, so a scale of
// 1.00005 counts as unscaled and gets no line in the block, while 1.001 does.
constexpr double kScaleTolerance = 0.0001;
constexpr int32_t kMaxPrinterDpi = 360;

const char *const kThreeBlanks = "   ";

MrkDoc **marker(void) { return gCurMarker; }
const PlotConfig *config(void) { return gCurPlotConfig ? *gCurPlotConfig : nullptr; }
bool toPrinter(void) { return gMrkOutputMode == kMrkOutputPrinter; }

/* The same test as the statistics' (calcMarkerStats), so values and units agree. */
bool isMetric(void) {
  MrkDoc **d = marker();
  MrkPatDoc **head = d ? (*d)->patDoc : nullptr;
  // Without a marker or its pattern document the figures count as metric; every unit text, guide
  // position and converted width follows this one test.
  return !head || (*head)->units != kUnitsImperial;
}

// The first byte holds the length, so the text starts one byte further on and a length of 0 gives
// an empty string. No terminating zero is needed.
std::string pascalText(ConstStringPtr s) { return std::string((const char *)s + 1, s[0]); }

std::string label(int entry) {
  Str255 s;
  GetIndString(s, kInfoLabelList, (short)entry);
  return pascalText(s);
}

/* A unit name with its blank. */
std::string unit(int entry) {
  Str255 s;
  GetIndString(s, kInfoUnitList, (short)entry);
  std::string text = " ";
  text += pascalText(s);
  return text;
}
std::string widthUnit(void) { return unit(isMetric() ? kInfoUnitCm : kInfoUnitInch); }
std::string lengthUnit(void) { return unit(isMetric() ? kInfoUnitCm : kInfoUnitFoot); }

// Every measured figure is written through formatStatValue, which keeps the block, the line and
// the sheet alike in form; whole counts go through count() instead.
std::string number(double v) {
  Str255 s;
  formatStatValue(v, s);
  return pascalText(s);
}
std::string count(long n) { return std::to_string(n); }
std::string percent(double v) { return number(v) + "%"; }

std::string today(void) {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  char buf[32];
  snprintf(buf, sizeof buf, "%d-%d-%d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
  return buf;
}

std::string markerName(void) {
  MrkDoc **d = marker();
  MrkPatDoc **head = d ? (*d)->patDoc : nullptr;
  return head ? pascalText((*head)->fileInfo.name) : std::string();
}

std::string cText(const char *s) { return s ? std::string(s) : std::string(); }

/* A label and one blank before what follows, unless its text ends in a blank already. */
std::string spaced(const std::string &label) {
  return !label.empty() && label.back() == ' ' ? label : label + " ";
}

/* ---- The figures of the marker ---- */
struct InfoFigures {
  double width = 0;         /* cm, or inches in an imperial marker */
  double length = 0;        /* cm, or feet */
  double efficiency = 100;  /* percent */
  int32_t placed = 0;
  std::string text1, text2;
  double shrinkX = 0, shrinkY = 0;
  double extraLength = 0, extraWidth = 0;  /* cm */
  double area = 0;          /* cm2 */
  bool scaled = false, shrunk = false, extras = false;
  /* The figures with the extras: width and length in the units shown, efficiency. */
  double extraShownWidth = 0, extraShownLength = 0, extraEfficiency = 0;
};

// Gathers all figures anew on each call, so the line, the block and the sheet share one
// calculation. Without a marker or its parameters the affected fields keep their defaults: empty
// texts and zero measures.
InfoFigures figures(void) {
  InfoFigures f;
  double length, efficiency;
  int32_t placed, total;
  Boolean overlap, matching;
  calcMarkerStats(&length, &efficiency, &placed, &total, &overlap, &matching);
  f.length = length;
  f.efficiency = efficiency;
  f.placed = placed;
  const bool metric = isMetric();
  MrkDoc **d = marker();
  MrkParamRec **p = d ? (*d)->params : nullptr;
  // The fabric width is divided by 10 to give centimetres, and by 2.54 again for an imperial
  // marker: a stored 1524 becomes 152.4 cm, shown as 60 inches.
  double widthCm = p ? (*p)->fabricWidth / 10 : 0;
  f.width = metric ? widthCm : widthCm / 2.54;
  if (p) {
    f.text1 = cText((*p)->text1);
    f.text2 = cText((*p)->text2);
    f.shrinkX = (*p)->offsetX;
    f.shrinkY = (*p)->offsetY;
    f.area = (*p)->usedArea;
  }
  if (d) {
    f.extraLength = (*d)->costing.extraLength;
    f.extraWidth = (*d)->costing.extraWidth;
  }
  const PlotConfig *c = config();
  // True also guarantees that a plot configuration exists, which is why blockLines may use its
  // configuration pointer without a test inside the scale line.
  f.scaled = c && (std::fabs(c->scaleX - 1.0) >= kScaleTolerance ||
                   std::fabs(c->scaleY - 1.0) >= kScaleTolerance);
  f.shrunk = std::fabs(f.shrinkX) >= kScaleTolerance || std::fabs(f.shrinkY) >= kScaleTolerance;
  f.extras = f.extraLength != 0 || f.extraWidth != 0;
  // The length from the statistics is in feet for an imperial marker, so it goes back to
  // centimetres here: 10 feet give 10 x 12 x 2.54 = 304.8 cm. The extras and the area are metric,
  // and the efficiency below needs them all in one unit.
  double lengthCm = metric ? length : length * 12 * 2.54;
  double allLength = lengthCm + f.extraLength, allWidth = widthCm + f.extraWidth;
  // The extras are kept in centimetres whatever the marker's units. In an imperial marker an extra
  // length of 30.48 cm adds 30.48 / 2.54 / 12 = 1 foot to the length shown.
  f.extraShownLength = metric ? allLength : f.length + f.extraLength / 2.54 / 12;
  f.extraShownWidth = metric ? allWidth : f.width + f.extraWidth / 2.54;
  // The same piece area is set against the enlarged fabric: 12000 cm2 on 100 x 150 cm is 80
  // percent, and with 50 cm of extra length 12000 x 100 / (150 x 150) = 53.33. An empty fabric
  // area gives 0 instead of a division by zero.
  f.extraEfficiency = allLength * allWidth > 0 ? f.area * 100 / (allLength * allWidth) : 0;
  return f;
}

/* ---- Sending texts ---- */

/* The text as the plot's characters, at most 255 of them. */
void toPlotText(const std::string &text, Str255 out) {
  // The length must fit the single length byte, so a longer text loses its end. The characters are
  // translated after the cut and in place, in the copy only; the caller's string stays as it was.
  size_t n = std::min<size_t>(text.size(), 255);
  out[0] = (unsigned char)n;
  memcpy(out + 1, text.data(), n);
  translateChars((long)n, out + 1, kToFileChars);
}

void sendText(const std::string &text, int32_t x, int32_t y, int32_t size, int32_t width) {
  // Empty texts end here, so callers may pass a missing name or an unused text without testing it:
  // the cell simply stays blank and the pen is not moved.
  if (!gPlotText || text.empty()) return;
  Str255 s;
  toPlotText(text, s);
  plotTextPenTo(x, y);
  gPlotText(s, x, y, kPlotTextPascal, size, width, toPrinter() ? kTextAlongX : kTextAlongY, 0, 0,
            0, 0);
}

/* A text of the information at a marker point. */
void plotTextAt(const std::string &text, DPoint p, DPoint pageOffset) {
  LongPt d;
  markerToPlotPt(p, pageOffset, &d);
  sendText(text, d.x, d.y, gHeaderTextSize, gHeaderCharWidth);
}

/* ---- The lines ---- */

std::string widthText(const InfoFigures &f) { return number(f.width) + widthUnit(); }
std::string lengthText(const InfoFigures &f) { return number(f.length) + lengthUnit(); }

/* The lines of the block (an empty one stands for the gap before the table's heading). */
std::vector<std::string> blockLines(const InfoFigures &f) {
  // The order of the lines is their order on the plot. The scale, shrinkage and extras lines
  // appear only when their figures differ from the plain case, so the result has 5 to 8 lines;
  // infoBlockHeight reserves room for all 8.
  std::vector<std::string> l;
  const PlotConfig *c = config();
  l.push_back(label(kInfoDate) + today() + kThreeBlanks + label(kInfoMarker) + markerName());
  l.push_back(label(kInfoPieces) + count(f.placed) + kThreeBlanks + label(kInfoText1) + f.text1 +
              kThreeBlanks + label(kInfoText2) + f.text2);
  if (f.scaled)
    l.push_back(label(kInfoScaleX) + percent(c->scaleX * 100) + kThreeBlanks +
                label(kInfoScaleY) + percent(c->scaleY * 100));
  if (f.shrunk)
    l.push_back(label(kInfoShrinkY) + percent(f.shrinkY) + kThreeBlanks + label(kInfoShrinkX) +
                percent(f.shrinkX));
  l.push_back(label(kInfoWidth) + widthText(f) + kThreeBlanks + label(kInfoLength) +
              lengthText(f) + kThreeBlanks + label(kInfoEfficiency) + percent(f.efficiency));
  if (f.extras)
    l.push_back("+ " + label(kInfoWidth) + number(f.extraShownWidth) + widthUnit() +
                kThreeBlanks + "+ " + label(kInfoLength) + number(f.extraShownLength) +
                lengthUnit() + "+ " + label(kInfoEfficiency) + percent(f.extraEfficiency));
  l.push_back("");
  l.push_back(label(kInfoGarments));
  return l;
}

/* ---- The sheet ---- */

struct SheetState {
  DPoint origin;        /* device dots */
  double dotsPerCm;
  int32_t textSize;
  double pageWidth, pageHeight;  /* cm */
  bool stopped;         /* a new page could not be ended or begun: nothing more is written */
};
// Filled by printInfoSheet before anything is written. The sheet routines, including
// printSheetCell, printComments and printCommentBox, depend on it; afterwards only the vertical
// origin and the stopped flag change, both in sheetNewPage.
SheetState gSheet;

int32_t printerDpi(void) {
  // An unknown resolution counts as 72 dots per inch and a high one is capped, so a 600 dpi
  // printer is laid out with 360. Both the cell distances and the text size come from this value.
  int32_t dpi = gPrinterDPI > 0 ? gPrinterDPI : 72;
  return dpi > kMaxPrinterDpi ? kMaxPrinterDpi : dpi;
}

// Rounds to the nearest dot rather than cutting off, so cell positions and frame lines computed
// from fractions of a centimetre do not all drift towards zero.
int32_t dots(double v) { return (int32_t)std::lround(v); }

/* How far below the page top the row lies, cm. */
double sheetDepth(double row) { return gSheet.origin.y / gSheet.dotsPerCm + kSheetRow * row; }

/* Ends the page and begins the next; the sheet goes on at its top. */
void sheetNewPage(void) {
  if (gSheet.stopped) return;
  // A driver without a page routine counts as successful. Once ending or beginning a page fails,
  // the flag stays set for the rest of the sheet and further texts and page changes are dropped.
  if (gPlotEndPage && !gPlotEndPage(gPlotPanel.deviceAlong)) gSheet.stopped = true;
  gPlotPageNumber++;
  if (!gSheet.stopped && gPlotBeginPage && !gPlotBeginPage(gPlotPageNumber)) gSheet.stopped = true;
  // Only the vertical origin moves to the top margin; the horizontal one stays, so the columns
  // keep their places from page to page. Callers have to reset their own row, since it is counted
  // from this origin.
  gSheet.origin.y = kSheetTop * gSheet.dotsPerCm;
}

void sheetText(double xCm, double row, const std::string &text) {
  if (gSheet.stopped) return;
  // Columns are centimetres and rows are counts of half centimetres from the origin. At 254 dpi,
  // thus 100 dots per cm, x = 3.5 and row 4 lie 350 dots across and 200 dots down from it.
  int32_t x = dots(gSheet.origin.x + xCm * gSheet.dotsPerCm);
  int32_t y = dots(gSheet.origin.y + kSheetRow * row * gSheet.dotsPerCm);
  sendText(text, x, y, gSheet.textSize, gSheet.textSize);
}

void sheetCell(double row, double column, const std::string &text) {
  // Fractions place a value between columns: column 5.3 stands at 0.5 + 3 x 5.3 = 16.4 cm, a
  // little right of where column 5 would start at 15.5 cm.
  sheetText(kSheetLeft + kSheetColumn * column, row, text);
}

/* A cell of the printed garment table. */
void printedTableCell(int32_t row, int32_t column, const std::string &text) {
  // Column 0 holds the garment's name and gets a wider place than the sizes: column 1 starts at 2
  // x 1 + 5.5 = 7.5 cm, column 2 at 9.5 cm.
  double x = column == 0 ? kSheetLeft : kTableColumn * column + kTableFirstColumn;
  sheetText(x, row, text);
}

/* The plain guide lines' positions in the units shown, ascending. */
std::vector<double> plainGuidePositions(void) {
  std::vector<double> out;
  MrkDoc **d = marker();
  if (!d) return out;
  const bool metric = isMetric();
  for (GuideLineRec **l = (*d)->guides; l; l = (*l)->next) {
    // One of these flags is enough to leave the guide out. The list printed and the count of
    // countPlainGuideLines both come from here, so they follow the same choice.
    if ((*l)->flags & (kGuideHidden | kGuideAlong | kGuideSplit)) continue;
    double cm = (*l)->position / kModelUnitsPerCm;
    out.push_back(metric ? cm : cm / 2.54);
  }
  // The guides are linked in no order this code relies on, so they are sorted for reading. Sorting
  // after the conversion gives the same order, as the factor is positive.
  std::sort(out.begin(), out.end());
  return out;
}

Str255 &commentLine(int k) {
  // Gives the four separate globals an index, so that they can be counted and printed in a loop.
  // It returns a reference to the global itself, and k must lie in 0 to 3, as nothing checks it.
  Str255 *lines[kCommentLines] = {&gPlotTextLine1, &gPlotTextLine2, &gPlotTextLine3,
                                  &gPlotTextLine4};
  return *lines[k];
}

}  // namespace

/* ---------------------------------------------------------------- heights */

double infoBlockHeight(double *lineHeight, uint8_t withBlock) {
  double h = infoLineHeight();
  *lineHeight = h;
  if (!withBlock) return h;
  int32_t garments = marker() ? (*marker())->garmentCount : 0;
  // Eight lines are the most blockLines can return: date, pieces, scale, shrinkage, width, extras,
  // the gap and the heading. Each garment adds a name row and a count row, so 3 garments give 14
  // line heights. A new line in blockLines needs this number raised too.
  return h * (8 + 2 * garments);
}

/* ---------------------------------------------------------------- line and block */

void plotInfoLine(DPoint position, DPoint pageOffset) {
  InfoFigures f = figures();
  std::string text = today() + kThreeBlanks + spaced(label(kInfoMarker)) + markerName() +
                     kThreeBlanks + " " + label(kInfoWidth) + widthText(f) + kThreeBlanks + " " +
                     label(kInfoLength) + lengthText(f) + kThreeBlanks + " " +
                     label(kInfoEfficiency) + percent(f.efficiency);
  plotTextAt(text, position, pageOffset);
}

void plotInfoBlock(DPoint position, double lineHeight, DPoint pageOffset, uint8_t fitToPage) {
  // A print fitted to the page takes the sheet instead of the block; position and line height play
  // no part there, as the sheet finds its own place below the marker picture.
  if (fitToPage) {
    printInfoSheet(pageOffset);
    return;
  }
  const MrkPlotOptions *o = curPlotOptions();
  if (!o || !(o->infoBlockAfter || o->infoBlockBefore)) return;
  std::vector<std::string> lines = blockLines(figures());
  DPoint at = position;
  for (const std::string &l : lines) {
    plotTextAt(l, at, pageOffset);
    // The block grows along the marker length, so the next line is a step in x. After the loop the
    // point lies one line beyond the heading, which is where the garment table starts.
    at.x += lineHeight;
  }
  int32_t row = 0;
  plotGarmentTable(at, &row, pageOffset, 0);
}

/* ---------------------------------------------------------------- garment table */

bool infoShowsPlacedPieces(void) { return gPlotFlagP != 0; }

int32_t countPlacedOfSize(MGarmentRec **garment, int32_t size) {
  MrkDoc **d = marker();
  if (!d || !garment) return 0;
  int32_t n = 0;
  MrkCursor cursor = nullptr;
  // The cursor carries the walk from one call to the next and has to be the same variable in both.
  // The whole list of visible pieces is walked on every call, and plotGarmentTable makes one call
  // per size with placed garments.
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, d, &cursor); p;
       p = getNextVisPatInstance(&cursor)) {
    MPieceRec **e = (*p)->entry;
    if (e && (*e)->garment == garment && (*e)->sizeIndex == size) n++;
  }
  return n;
}

void plotTableCell(DPoint position, int32_t row, int32_t column, DPoint pageOffset,
                   ConstStringPtr text) {
  const PlotConfig *c = config();
  double step = c ? c->headerSize * 1.35 * kModelUnitsPerCm : 0;
  // Columns run towards negative y. The first size column, column 1, stands 20 + 12 = 32 cm from
  // the name and column 2 stands 44 cm, while rows advance along x.
  double across = column == 0 ? 0 : -(kPlotTableFirst + kPlotTableColumn * column) * kModelUnitsPerCm;
  plotTextAt(pascalText(text), DPoint{position.x + row * step, position.y + across}, pageOffset);
}

void plotGarmentTable(DPoint position, int32_t *row, DPoint pageOffset, uint8_t printed) {
  MrkDoc **d = marker();
  if (!d) return;
  // Done before the loop, because the rows below are chosen and filled from each garment's
  // placedGarments.
  updatePlacedCounts();
  const bool withPieces = infoShowsPlacedPieces();
  for (MGarmentRec **g = (*d)->garments; g; g = (*g)->next) {
    if ((*g)->flags & kGarmentMarkerMade) continue;
    // Tested once per garment, so its name row and count row stay on one page. With the origin 10
    // cm down a 29.7 cm page, row 35 lies at 27.5 cm and still fits, whereas row 36 at 28 cm
    // exceeds 27.7 and starts a new page. The plotted table has no pages and skips this.
    if (printed && sheetDepth(*row) > gSheet.pageHeight - kTableBottom) {
      sheetNewPage();
      *row = 1;
    }
    // Lets the loop below fill both forms of the table alike. The printed form takes the string as
    // it is; the plotted one goes through plotTableCell, which wants a length-prefixed text and so
    // needs the cut to 255 characters.
    auto cell = [&](int32_t r, int32_t column, const std::string &text) {
      if (printed) {
        printedTableCell(r, column, text);
      } else {
        Str255 s;
        size_t n = std::min<size_t>(text.size(), 255);
        s[0] = (unsigned char)n;
        memcpy(s + 1, text.data(), n);
        plotTableCell(position, r, column, pageOffset, s);
      }
    };
    PatDoc **pat = (*g)->patDoc;
    cell(*row, 0, pat ? pascalText((*pat)->fileInfo.name) : std::string());
    GarmentRec **gar = (*g)->garmentRec;
    // The count is limited to kMrkMaxSizes because the index also runs through placedGarments. A
    // garment without its record has no sizes: its name is still written and it still takes two
    // rows.
    int32_t sizes = gar ? std::min<int32_t>((*gar)->sizeCount, kMrkMaxSizes) : 0;
    int32_t column = 1;
    long garments = 0, pieces = 0;
    for (int32_t s = 0; s < sizes; s++) {
      int32_t placed = (*g)->placedGarments[s];
      // Sizes without placed garments take no column, since the column advances only for those
      // written. With sizes S, M and L and nothing placed in M, L stands in column 2 directly
      // beside S.
      if (placed <= 0) continue;
      const char *name = (*gar)->sizeNames[s];
      cell(*row, column, cText(name));
      std::string value = count(placed);
      if (withPieces) {
        int32_t n = countPlacedOfSize(g, s);
        // Two placed garments made up of 14 visible pieces read "2 (14)". The pieces are counted
        // from the marker itself, so a garment placed in part shows a smaller number here.
        value += " (" + count(n) + ")";
        pieces += n;
      }
      garments += placed;
      cell(*row + 1, column, value);
      column++;
    }
    // The totals take the column after the last size written, in the count row. They appear only
    // together with the piece counts; if no size has been placed, they stand in column 1 as "0
    // (0)".
    if (withPieces) cell(*row + 1, column, count(garments) + " (" + count(pieces) + ")");
    *row += 2;
  }
}

/* ---------------------------------------------------------------- the sheet */

void printSheetCell(double row, double column, ConstStringPtr text) {
  sheetCell(row, column, pascalText(text));
}

int32_t countComments(void) {
  int32_t n = 0;
  for (int k = 0; k < kCommentLines; k++)
    if (commentLine(k)[0]) n++;
  return n;
}

int32_t countPlainGuideLines(void) {
  const MrkPlotOptions *o = curPlotOptions();
  // The option is tested here and not in plainGuidePositions; printInfoSheet makes the same test
  // itself before it lists the positions.
  if (!o || !o->plotGuideLinesOpt) return 0;
  return (int32_t)plainGuidePositions().size();
}

void printCommentBox(int32_t row, int32_t line, int32_t count, ConstStringPtr text) {
  if (count < 1 || gSheet.stopped) return;
  // The boxes share the page width less half a centimetre on either side. On a 21 cm page four
  // comments get 5 cm each: the texts start at 1, 6, 11 and 16 cm, and the frames run from 0.5 to
  // 20.5 cm with common edges.
  double share = (gSheet.pageWidth - 1.0) / count;
  double x = kCommentLeft + share * line;
  sheetText(x, row + 1, pascalText(text));
  double left = gSheet.origin.x + (x - kCommentMargin) * gSheet.dotsPerCm;
  double right = left + share * gSheet.dotsPerCm;
  double top = gSheet.origin.y + kSheetRow * row * gSheet.dotsPerCm;
  // The frame reaches from the given row to six rows below it, 3 cm in all, with the text one row
  // down.
  double bottom = gSheet.origin.y + kSheetRow * (row + 1 + 5) * gSheet.dotsPerCm;
  // The last argument is 0 to move to the first corner and 1 to draw to the next; the fifth call
  // returns to the start and closes the frame.
  plotClippedSegment(dots(left), dots(top), 0);
  plotClippedSegment(dots(right), dots(top), 1);
  plotClippedSegment(dots(right), dots(bottom), 1);
  plotClippedSegment(dots(left), dots(bottom), 1);
  plotClippedSegment(dots(left), dots(top), 1);
}

void printComments(int32_t row) {
  const int32_t n = countComments();
  if (n == 0) return;
  // All boxes stand side by side in the same rows, so one test before the first is enough. Testing
  // inside the loop could put the boxes on different pages.
  if (sheetDepth(row) > gSheet.pageHeight - kCommentsBottom) {
    sheetNewPage();
    row = 1;
  }
  int32_t line = 0;
  for (int k = 0; k < kCommentLines; k++) {
    Str255 &text = commentLine(k);
    if (!text[0]) continue;
    // The box number counts only the filled comments, not their index: with the first and third
    // filled, they become boxes 0 and 1 of 2 and leave no gap.
    printCommentBox(row, line++, n, text);
  }
}

void printInfoSheet(DPoint pageOffset) {
  MrkDoc **d = marker();
  PlotConfig **cfgH = gCurPlotConfig;
  // Leaves before any state is saved or changed. From here on there must be no early return, or
  // the font, font scale and stroke setting would not be put back at the end.
  if (!d || !cfgH) return;
  const MrkPlotOptions *opt = curPlotOptions();
  const bool guides = opt && opt->plotGuideLinesOpt;
  /* The sheet is written in the program's font whatever the plot's texts use. */
  const uint8_t savedStroke = strokeFontText(*cfgH);
  strokeFontText(*cfgH) = 0;
  TextStateRec textState;
  saveTextState(&textState);
  if (gPrinterLabelFontHook) TextFont(gPrinterLabelFontHook());
  const double savedFontScale = gPrinterFontScale;
  gPrinterFontScale = 1.0;

  const int32_t dpi = printerDpi();
  gSheet.stopped = false;
  gSheet.dotsPerCm = dpi / 2.54;
  // The division is between whole numbers, so the size moves in steps of 10 dots: 300 / 72 gives 4
  // and a size of 40, and 360 dpi gives 50.
  gSheet.textSize = (dpi / 72) * 10;
  // The printable area of the panel comes first; the configured plot size stands in when the panel
  // has none. These measures decide the page breaks and the width of the comment boxes.
  gSheet.pageWidth = gPlotPanel.printableWidth > 0 ? gPlotPanel.printableWidth : (*cfgH)->plotWidth;
  gSheet.pageHeight =
      gPlotPanel.printableHeight > 0 ? gPlotPanel.printableHeight : (*cfgH)->plotLength;
  /* Below the marker picture: one line height beyond the fabric's far edge, and 0.5 cm. */
  MrkParamRec **p = (*d)->params;
  double farEdge = p ? (*p)->fabricWidth / 10 * kModelUnitsPerCm : 0;
  LongPt o;
  // The point is converted with the same page offset as the marker picture, so the sheet follows
  // the picture's scale and place instead of a fixed spot on the paper.
  markerToPlotPt(DPoint{0, farEdge + infoLineHeight()}, pageOffset, &o);
  gSheet.origin = DPoint{(double)o.x, o.y + kSheetGap * gSheet.dotsPerCm};

  InfoFigures f = figures();
  // The row always names the next free one. Optional parts advance it only when they are written,
  // so leaving out the shrinkage or the extras closes the gap.
  int32_t row = 0;
  sheetCell(row, 0, label(kInfoDate));
  sheetCell(row, 1, today());
  sheetCell(row, 2, label(kInfoMarker));
  sheetCell(row, 3, markerName());
  row++;
  sheetCell(row, 0, label(kInfoText1));
  sheetCell(row, 2, f.text1);
  sheetCell(row, 4, label(kInfoPieces));
  sheetCell(row, 5.3, count(f.placed));
  row++;
  sheetCell(row, 0, label(kInfoText2));
  sheetCell(row, 2, f.text2);
  sheetCell(row, 4, label(kInfoScale));
  sheetCell(row, 5.3, percent((*cfgH)->scaleX * 100));
  row++;
  if (f.shrunk) {
    sheetCell(row, 0, label(kInfoShrinkY));
    sheetCell(row, 2, percent(f.shrinkY));
    sheetCell(row, 3, label(kInfoShrinkX));
    sheetCell(row, 5.3, percent(f.shrinkX));
    row++;
  }
  sheetCell(row, 0, label(kInfoWidth));
  sheetCell(row, 1, widthText(f));
  sheetCell(row, 2, label(kInfoLength));
  sheetCell(row, 3, lengthText(f));
  sheetCell(row, 4, label(kInfoEfficiency));
  sheetCell(row, 5.3, percent(f.efficiency));
  row++;
  if (f.extras) {
    sheetCell(row, 0, "+ " + label(kInfoWidth));
    sheetCell(row, 1, number(f.extraShownWidth) + widthUnit());
    sheetCell(row, 2, "+ " + label(kInfoLength));
    sheetCell(row, 3, number(f.extraShownLength) + lengthUnit());
    sheetCell(row, 4, "+ " + label(kInfoEfficiency));
    sheetCell(row, 5.3, percent(f.extraEfficiency));
    row++;
  }
  if (guides) {
    std::vector<double> positions = plainGuidePositions();
    if (!positions.empty()) {
      row++;
      sheetCell(row, 0, label(kInfoGuides));
      std::string guideUnit = widthUnit();
      for (size_t k = 0; k < positions.size(); k++) {
        // Five positions go in a row, in columns 1 to 5: the sixth one, k = 5, moves to the next
        // row and starts again in column 1. The test for k > 0 keeps the first position beside its
        // label.
        if (k > 0 && k % kGuidesPerRow == 0) row++;
        sheetCell(row, 1 + (double)(k % kGuidesPerRow), number(positions[k]) + guideUnit);
      }
      row++;
    }
    int32_t sections = 0;
    // The table holds kSectionColumns values for each section, one section after the other, and is
    // released here after printing. Without a table the heading is left out as well.
    double *table = buildSectionTable(d, &sections);
    if (table) {
      row++;
      Str255 heads[kSectionColumns];
      getSectionColumnTitles(heads);
      sheetCell(row, 0, label(kInfoSections));
      for (int c = 0; c < kSectionColumns; c++) sheetCell(row, 1 + c, pascalText(heads[c]));
      row++;
      for (int32_t s = 0; s < sections; s++, row++)
        for (int c = 0; c < kSectionColumns; c++)
          sheetCell(row, 1 + c, number(table[s * kSectionColumns + c]));
      DisposePtr((Ptr)table);
    }
  }
  row += 2;
  sheetCell(row, 0, label(kInfoGarments));
  row++;
  // The printed table ignores the position and counts from the sheet's origin. It may begin new
  // pages and then restarts the row, so the row it hands back has to be used for all that follows.
  plotGarmentTable(DPoint{0, 0}, &row, pageOffset, 1);
  // Makes room for the versions before their heading is written, so that it is not parted from its
  // values. The test is made even when no versions follow.
  if (sheetDepth(row) > gSheet.pageHeight - kSheetBottom) {
    sheetNewPage();
    row = 1;
  }
  if ((*d)->versionCount > 0 && (*d)->versions) {
    row++;
    sheetCell(row, 0, label(kInfoVersions));
    row++;
    /* The time limit the automatic nesting keeps with the marker (minutes), and the newest
       version's value and the minutes its run took. */
    const double limit = (*d)->nestSetting1;
    const MrkVersionKept kept = mrkVersionKept((*d)->versions, (*d)->versionPieceCount);
    sheetCell(row, 0, label(kInfoTimeLimit));
    // A limit or run time that is not above zero is unknown and shows as a question mark rather
    // than as 0.
    sheetCell(row, 1, limit > 0 ? number(limit) : std::string("?"));
    sheetCell(row, 2, label(kInfoBestVersion));
    sheetCell(row, 3.5, number(kept.efficiency));
    sheetCell(row, 4, label(kInfoResultTime));
    std::string reached = kept.minutes > 0 ? number(kept.minutes) : std::string("?");
    // The stars mark a result reached before the time limit: 12 minutes against a limit of 30 gets
    // them, 30 against 30 does not. Both times have to be known.
    if (kept.minutes > 0 && limit > 0 && kept.minutes < limit) reached += " ***";
    sheetCell(row, 5.3, reached);
  }
  row += 2;
  printComments(row);

  // Everything set for the sheet is put back, also when a page failed, because the writing
  // routines then merely do nothing and control still arrives here.
  gPrinterFontScale = savedFontScale;
  restoreTextState(&textState);
  strokeFontText(*cfgH) = savedStroke;
}
