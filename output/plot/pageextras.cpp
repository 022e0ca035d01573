/*
 * pageextras.cpp: the page header, annotations and image frames of a plot page (see
 * pageextras.h).
 */
#include "output/plot/pageextras.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "geometry/intersect.h"
#include "output/images/imagegeom.h"
#include "output/plot/outtext.h"
#include "output/plot/pagelayout.h"
#include "output/plot/plotdriver.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/plotconfig.h"
#include "patmodel/printertext.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/strutils.h"
#include "services/util/pstrconcat.h"

namespace {

// Entry numbers in string list 1009, in the form GetIndString takes them (counted from 1). The
// header's wording lives in that resource, so these numbers and the order of the list must change
// together.
enum { kPlotTextList = 1009, kHeaderGarment = 5, kHeaderScaleX = 6, kHeaderDate = 7,
       kHeaderScaleY = 10 };

PlotConfig *config(void) { return *gCurPlotConfig; }

// An option for which plotOption gives no address counts as off.
bool optionOn(int n) {
  uint8_t *o = plotOption(config(), n);
  return o && *o;
}

// The shift that carries the page's lower corner to 0,0: a page origin of (100, 50) gives (-100,
// -50).
DPoint pageShift(void) { return DPoint{-gPageOrigin.x, -gPageOrigin.y}; }

DRect toDRect(const Rect &r) { return DRect{(double)r.left, (double)r.top, (double)r.right,
                                            (double)r.bottom}; }

// The joined string is written back over its first operand, so text must already hold a valid
// length byte.
void append(StringPtr text, ConstStringPtr more) { concatPStrMax(text, more, text); }

void appendC(StringPtr text, const char *more) {
  Str255 p;
  CopyCStringToPascal(more, p);
  append(text, p);
}

void appendEntry(StringPtr text, short entry) {
  Str255 p;
  GetIndString(p, kPlotTextList, entry);
  append(text, p);
}

// The scale is a factor where 1 is full size, so 0.5 is written as 50 and a percent sign.
void appendPercent(StringPtr text, double scale) {
  Str255 p;
  realToText1(scale * 100, p);
  append(text, p);
  appendC(text, "%");
}

}  // namespace

/* ---------------------------------------------------------------- header */

void pageHeaderText(int day, int month, int year, StringPtr text) {
  // The appends below read the length byte, so it has to be 0 before the first of them.
  text[0] = 0;
  appendEntry(text, kHeaderGarment);
  // Without a current garment its caption stays, with no name behind it.
  if (gCurGarment && *gCurGarment) {
    Str255 name;
    // The file layer's name may be UTF-8, while drawn text is taken as program text, so it is
    // converted before it joins the rest.
    fileNameToProgramText((*gCurGarment)->fileInfo.name, name);
    append(text, name);
  }
  appendC(text, "   ");
  appendEntry(text, kHeaderScaleX);
  appendPercent(text, config()->scaleX);
  appendC(text, "   ");
  appendEntry(text, kHeaderScaleY);
  appendPercent(text, config()->scaleY);
  appendC(text, "   ");
  appendEntry(text, kHeaderDate);
  char date[48];
  // Day first and without leading zeros: 5 March 2024 becomes 5-3-2024. Three 32-bit numbers with
  // their signs and two dashes need at most 36 bytes with the end mark.
  snprintf(date, sizeof date, "%d-%d-%d", day, month, year);
  appendC(text, date);
}

void plotPageHeader(void) {
  if (!optionOn(kOptPageHeader)) return;
  double hs = gHeaderTextSize, hw = gHeaderCharWidth;
  int32_t x, y;
  int type = config()->deviceType;
  bool printer = gOutputKind == kOutputPrinter;
  uint32_t secs;
  GetDateTime(&secs);
  DateTimeRec d;
  SecondsToDate(secs, &d);
  Str255 text;
  pageHeaderText(d.day, d.month, d.year, text);
  if (printer) {
    /* A sheet of paper is narrower than a plotter's roll: the header is made smaller until it
       fits between its margins, so that its scale and date stay on the page. */
    TextState saved;
    // Measuring needs the port set to the header's size, so the port's text state is saved here
    // and put back before anything is drawn.
    GetPortTextState(&saved);
    TextSize((short)lround(hs * gPrinterFontScale));
    // Room leaves five character widths at either side, matching the start at 5 * hw below. With a
    // page of 2000 and hw 20 the room is 1800; a text 2400 wide is scaled by 0.75, hw becomes 15,
    // and the text runs from 75 to 1875.
    const double width = StringWidth(text), room = gPageWidthDev - 10 * hw;
    SetPortTextState(&saved);
    // On a page narrower than its margins room is 0 or negative and would give a useless factor,
    // so the size is then left alone.
    if (width > room && room > 0) {
      hs *= room / width;
      hw *= room / width;
    }
  }
  // Rounded only after the shrinking, while the start position below uses the unrounded sizes.
  const int32_t headerSize = (int32_t)lround(hs), headerWidth = (int32_t)lround(hw);
  // On the printer the text runs along x, so x is offset by character widths and y by text height.
  // On the other devices it runs along y and the two change roles. With hs 40, a text-command
  // device starts at x 420 and the others at 60. The configured device type has no say when
  // printing.
  if (printer) {
    x = (int32_t)(5 * hw);
    y = (int32_t)(1.5 * hs);
  } else if (isTextCmdDevice(type)) {
    x = (int32_t)(10.5 * hs);
    y = (int32_t)(5 * hw);
  } else {
    x = (int32_t)(1.5 * hs);
    y = (int32_t)(5 * hw);
  }
  if (!printer && type == 29) {
    x += 1500;
    y += 1500;
  }
  gPageInked = 1;
  gPlotMoveTo(x, y);
  gPlotText(text, x, y, kPlotTextPascal, headerSize, headerWidth, printer ? kTextAlongX : kTextAlongY, 0, 0, 0, 0);
}

/* ---------------------------------------------------------------- annotations */

bool annotOnPage(const AnnotRec *a) {
  // rectsMeet counts borders, so an annotation that only touches the page edge is on the page, and
  // one lying across a page boundary is plotted on both pages.
  const Rect &r = (a->flags & kAnnotRotated) ? a->rotRect : a->textRect;
  return rectsMeet(toDRect(r), pageWindowRect());
}

void plotAnnotsOnPage(void) {
  if (!gCurPatDoc || !(*gCurPatDoc)->objLists) return;
  bool copies = optionOn(kOptLinkedCopies);
  for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = a->next) {
    if (!isAnnotVisible(a) || !annotOnPage(a)) continue;
    if ((a->flags & kAnnotAttached) && !copies) continue;
    plotAnnotation(a);
  }
}

// Moves the annotation record itself into page coordinates for the driver call and then back. The
// record belongs to the document's list, so no return may come between the two offsetAnnot calls.
void plotAnnotation(AnnotRec *a) {
  gPageInked = 1;
  DPoint shift = pageShift();
  double size = a->style.size;
  // Size 12 at 10 device units per model unit and a vertical scale of 1.5 gives a height of 180.
  // With a character aspect of 0.5 and a horizontal scale of 1 the width is 60.
  int32_t height = nint(size * gDevPerModel.y * a->vScale);
  int32_t width = nint(size * gCharAspect * gDevPerModel.x * a->hScale);
  // The anchor lies one text size past the top edge of the unrotated rectangle: top 100 and size
  // 12 give y 112.
  DPoint anchor{(double)a->textRect.left, (double)a->textRect.top + size};
  LongPt d;
  // Worked out before the record is moved; afterwards the page shift would be counted twice.
  toDevicePt(anchor, shift, &d);
  gPlotMoveTo(d.x, d.y);
  offsetAnnot(a, shift);
  gPlotAnnotText(a, d.x, d.y, DPoint{0, 0}, height, width);
  offsetAnnot(a, DPoint{-shift.x, -shift.y});
}

/* ---------------------------------------------------------------- image frames */

bool imageOnPage(const ImageObjRec *image) { return rectsMeet(image->bounds, pageWindowRect()); }

void plotImageFrames(void) {
  if (!optionOn(kOptImageFrames) || !gCurPatDoc || !(*gCurPatDoc)->objLists) return;
  for (ImageObjRec *im = (*(*gCurPatDoc)->objLists)->images; im; im = im->next)
    if (isImageVisible(im) && (im->flags & kImageAttached) && imageOnPage(im)) plotImageFrame(im);
}

void plotImageFrame(const ImageObjRec *image) {
  DPoint c[4];
  imageObjCorners(image, c);
  LongPt d[4];
  for (int k = 0; k < 4; k++) toDevicePt(c[k], pageShift(), &d[k]);
  // Starting from the last corner lets the loop close the outline with four lines: 3 to 0, 0 to 1,
  // 1 to 2 and 2 to 3.
  gPlotMoveTo(d[3].x, d[3].y);
  for (int k = 0; k < 4; k++) gPlotLineTo(d[k].x, d[k].y);
  // The two diagonals join opposite corners, which relies on imageObjCorners giving the corners in
  // order around the frame.
  gPlotMoveTo(d[0].x, d[0].y);
  gPlotLineTo(d[2].x, d[2].y);
  gPlotMoveTo(d[1].x, d[1].y);
  gPlotLineTo(d[3].x, d[3].y);
}
