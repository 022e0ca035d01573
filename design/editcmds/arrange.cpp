/*
 * arrange.cpp: the row layout of patterns and the change-date filter dialog (see arrange.h).
 */
#include "design/editcmds/arrange.h"

#include <math.h>
#include <string.h>

#include "design/commands/cmdregister.h"
#include "design/tools/selection.h"
#include "design/tools/selsummary.h"
#include "geometry/pickradius.h"
#include "output/draw/pattexts.h"
#include "patmodel/current.h"
#include "patmodel/docview.h"
#include "patmodel/modelhooks.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "shell/help/help.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/strutils.h"
#include "services/util/chartables.h"
#include "shell/views/rulers.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"

// Lays the current document's patterns out in rows and, separately, lets the user edit the
// change-date filter. arrangePatsCmd runs the layout through the command register, which comes
// back by arrangePatsCallback to arrangePats; that homes the patterns, hands each in turn to
// placePatInRow with four running values, and last fits the page height to the lowest bottom. The
// filter dialog goes through a setup, an event loop and a reading step, which stores its values
// only once both texts have parsed. gDateFilterRedraw carries the outcome from the reading step to
// the window redraw.
uint8_t gDateFilterRedraw = 0;

namespace {

/* The gap between patterns and the page margin, model units. */
constexpr double kArrangeGap = 20.0 * gPickRadius;

enum {
  kDateItemSeparator = 4, kDateItemRecentOnly = 5, kDateItemDate = 6, kDateItemTime = 7
};

// Both passes of arrangePats use this test, so homing and placing cover the same patterns. A
// locked pattern drops out only when withTwins is set, since it then moves along with its visible
// partner.
bool isArranged(PatRec **pat, uint8_t withTwins) {
  if ((*pat)->attrs & kAttrLinkedCopy) return false;
  if (withTwins && ((*pat)->attrs & kAttrLocked)) return false;
  return (*pat)->outline != nullptr;
}

double pageSideCmOf(uint8_t units, int32_t side) {
  return units == kUnitsImperial ? side * 2.54 : (double)side;
}

}  // namespace

int32_t arrangePatsCallback(CmdArgsRec) {
  arrangePats(1, 0);
  return 1;
}

// A bottom at 1560 model units is 312 cm: a 300 cm page grows to (3 + 1) x 100 = 400 cm, and a 100
// inch page (254 cm) to ceil(157.48) = 158 inches. A bottom past the page and exactly on a hundred
// still goes one step up, 300 to 400.
int32_t grownPageHeight(uint8_t units, int32_t pageHeight, double lowestBottom) {
  const double bottomCm = lowestBottom / gPickRadius;
  if (bottomCm <= pageSideCmOf(units, pageHeight)) return pageHeight;
  double cm = (floor(bottomCm / 100.0) + 1.0) * 100.0;
  if (cm > kMaxPageSideCm) cm = kMaxPageSideCm;
  // At the cap the rounding up has to be taken back: 3000 cm is 1181.1 inches, ceil gives 1182,
  // which is 3002.28 cm, and the loop steps down to 1181.
  if (units != kUnitsImperial) return (int32_t)cm;
  /* Whole inches that hold the centimetres, but never past the largest page. */
  int32_t inches = (int32_t)ceil(cm / 2.54 - 1e-9);
  while (inches * 2.54 > kMaxPageSideCm + 1e-9) inches--;
  return inches;
}

void placePatInRow(PatRec **pat, DPoint *row, DPoint *lastCorner, double *lowestBottom,
                   double *lastWidth, uint8_t withTwins) {
  PatDoc *doc = *gCurPatDoc;
  Rect page;
  pageRectPixels(doc->units, doc->pageWidth, doc->pageHeight, &page);
  const double right = page.right;
  Rect b;
  calcPatBounds(pat, &b);
  const double w = b.right - b.left;
  const DPoint off = (*pat)->pendingOffset;
  // The bounds are in the pattern's own frame; adding pendingOffset gives where the box stands in
  // the document.
  const DPoint at = makeDPt(off.x + b.left, off.y + b.top);
  // With the page edge at 1000 and the last corner at x 700, a width of 150 reaches 950 and stays
  // in the row, while 250 reaches 1050 and starts a new row at x 100, 100 below the lowest bottom.
  // Reaching the edge exactly still fits.
  DPoint to;
  if (right < lastCorner->x + w + kArrangeGap) to = makeDPt(kArrangeGap, *lowestBottom + kArrangeGap);
  else to = makeDPt(row->x + *lastWidth + kArrangeGap, row->y);
  const double dx = to.x - at.x, dy = to.y - at.y;
  /* The place is the region's box before the move (the geometry is homed, so the box is
     small) moved with the pattern, in doubles: far down a long layout the move is applied to
     the geometry, whose region box would wrap past the 16-bit range. */
  if (!(*pat)->region || ((*pat)->status & kStatusRgnStale)) refreshPatRgn(pat);
  Rect r = {0, 0, 0, 0};
  if ((*pat)->region) GetRegionBounds((*pat)->region, &r);
  setPatOffset(pat, off.x + dx, off.y + dy);
  // Linked copies and hidden twins take the same delta here because isArranged keeps them from
  // getting a place of their own.
  moveCopiesWithPat(pat, dx, dy);
  if (withTwins) gMoveHiddenTwinPatsHook(pat, dx, dy);
  refreshPatRgn(pat);
  const DPoint o = makeDPt(off.x + dx, off.y + dy);
  *row = makeDPt(o.x + r.left, o.y + r.top);
  *lastCorner = makeDPt(o.x + r.right, o.y + r.bottom);
  *lastWidth = w;
  // This is the maximum over all patterns placed so far, not the last one's bottom, so a short
  // pattern at the end of a row cannot let the next row overlap a taller one.
  if (lastCorner->y > *lowestBottom) *lowestBottom = lastCorner->y;
}

void arrangePats(uint8_t rebase, uint8_t withTwins) {
  traceCmd("arrangePats", rebase, withTwins, 0, 0);
  if (!gCurPatDoc || !(*gCurPatDoc)->firstPat) return;
  if (rebase)
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      if (isArranged(p, withTwins)) homePatFamily(p, withTwins);
  // With lastWidth at 0 the first pattern lands at x = 0 + 0 + 100 and y = 100.
  DPoint row = makeDPt(0, kArrangeGap);
  /* Far to the left, so that the first pattern always fits into the first row. */
  DPoint lastCorner = makeDPt(-1e9, 0);
  double lowestBottom = 0, lastWidth = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isArranged(p, withTwins)) placePatInRow(p, &row, &lastCorner, &lowestBottom, &lastWidth, withTwins);
  PatDoc *doc = *gCurPatDoc;
  // Only the height changes, so the row breaks worked out from the page width still hold.
  const int32_t height = grownPageHeight(doc->units, doc->pageHeight, lowestBottom);
  if (height != doc->pageHeight) setPageSize(gCurPatDoc, doc->pageWidth, height);
}

long arrangePatsCmd(void) {
  traceCmd("arrangePatsCmd", 0, 0, 0, 0);
  if (!gCurPatDoc || !(*gCurPatDoc)->firstPat) return 0;
  deselectAllConstrLines(gCurPatDoc, 1);
  deselectAllAnnots(gCurPatDoc, 1);
  // The selection is made before the command runs and dropped after it, so the patterns end up
  // deselected whatever was selected before.
  selectAllPatNodes(gCurPatDoc, 1);
  const long r = doRegisteredCmdMode(kArrangeCmdCode, kFormUsual, 0);
  deselectAllPats(gCurPatDoc, 1);
  WindowPtr w = gCurPatWindow;
  if (w) {
    setDocModified(w);
    updatePWindow(w, 0);
  }
  // Fitted last, because the command may have made the page taller.
  zoomToFit(0);
  return r;
}

/* ---- The change-date filter ---- */

void setupDateFilterDialog(DialogPtr dialog) {
  uint32_t secs = gChangedSince;
  // With no date stored yet the dialog offers the present date and time.
  if (secs == 0) GetDateTime(&secs);
  Str255 date, time;
  secondsToDateText(secs, date, time);
  setItemText(dialog, kDateItemDate, date);
  setItemText(dialog, kDateItemTime, time);
  SelectDialogItemText(dialog, kDateItemDate, 0, 32767);
  const DocStateRec *st = *(*gCurPatDoc)->state;
  setCtlItemValue(dialog, kDateItemRecentOnly, (st->dispB & kDispBRecentOnly) ? 1 : 0);
  SetDialogItemProc(dialog, kDateItemSeparator, bottomLineItemProc);
  showDialogWindow(dialog);
  // Cleared on each run, so that a cancelled dialog does not repeat the redraw of an earlier one.
  gDateFilterRedraw = 0;
}

int readDateFilterDialog(DialogPtr dialog, short *badItem) {
  Str255 date, time;
  getItemText(dialog, kDateItemDate, date);
  getItemText(dialog, kDateItemTime, time);
  translateChars(date[0], date + 1, 1);
  translateChars(time[0], time + 1, 1);
  /* Which text is wrong: the date is read with a time that is surely readable first. */
  Str255 noDate, midnight;
  secondsToDateText(0, noDate, midnight);
  uint32_t secs = 0;
  if (!textToSeconds((const char *)date + 1, date[0], (const char *)midnight + 1, midnight[0], &secs)) {
    SysBeep(10);
    *badItem = kDateItemDate;
    return 0;
  }
  // The date has already passed, so a failure here lies in the time text. On success this call
  // replaces the midnight value in secs with the full date and time.
  if (!textToSeconds((const char *)date + 1, date[0], (const char *)time + 1, time[0], &secs)) {
    SysBeep(10);
    *badItem = kDateItemTime;
    return 0;
  }
  // Nothing is stored before this point, so a refused text leaves both the date and the display
  // bit as they were.
  DocStateRec *st = *(*gCurPatDoc)->state;
  const uint8_t recent = isCtlItemOn(dialog, kDateItemRecentOnly) ? kDispBRecentOnly : 0;
  if ((st->dispB & kDispBRecentOnly) != recent) {
    st->dispB = (uint8_t)((st->dispB & ~kDispBRecentOnly) | recent);
    gDateFilterRedraw = 1;
  }
  if (secs != gChangedSince) {
    gChangedSince = secs;
    gDateFilterRedraw = 1;
  }
  return 1;
}

void doDateFilterDialog(DialogPtr dialog) {
  setupDateFilterDialog(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogFilter, &item);
    if (item == 1) {
      short bad = 0;
      // A refused text keeps the dialog open, with that text selected for retyping.
      if (readDateFilterDialog(dialog, &bad)) return;
      SelectDialogItemText(dialog, bad, 0, 32767);
    } else if (item == 2 || item == 0) {
      return;
    }
    /* The recent-only box: the dialog manager has switched it already. */
  }
}

long dateFilterDialog(void) {
  traceCmd("dateFilterDialog", 0, 0, 0, 0);
  if (!gCurPatDoc) return 0;
  runModalDialog(kDateFilterDialogId, doDateFilterDialog);
  if (gDateFilterRedraw && gCurPatWindow) {
    Rect r;
    GetWindowPortBounds(gCurPatWindow, &r);
    InvalWindowRect(gCurPatWindow, &r);
  }
  return 0;
}
