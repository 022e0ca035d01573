/*
 * gradedialog.cpp: the point grading dialog (see gradedialog.h): set-up and shrinking, pages,
 * showing and reading values, Interpolate, Apply, the four OK items and Cancel, the reference
 * marks and the axis cross, the size swatches, the key filter and the table on the clipboard.
 * The controls that change the rule itself are in graderulectls.cpp.
 */
#include "design/garments/gradedialog.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "design/garments/graderulectls.h"
#include "geometry/vertex.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawmarks.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/proprules.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/menubar/menubar.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/util/numbertext.h"
#include "shell/tabletext/tabletext.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

namespace {

// Placeholder hooks, so gGradeHost can be called without null tests; each leaves a trace, and the
// save one reports 0.
void installNothing(GRuleRec **) { traceHookDefault("gGradeHost.install"); }
int32_t saveNothing(ConstStringPtr) {
  traceHookDefault("gGradeHost.save");
  return 0;
}

constexpr short kStrListPrompts = 1005;
constexpr short kStrListFiles = 1003;
constexpr short kStrGradeFileName = 3;
constexpr short kLengthCode = 22;
/* Pixels between the right column's last line and the buttons at the bottom. */
constexpr short kGradeBottomGap = 8;
// Smaller magnitudes count as zero, both for the sign handling in shownDelta and for the base
// distance in checkNotchDirRule.
constexpr double kTiny = 0.0001;
// Bounds sShown, which is indexed by item number. readField and readGradePage index it without a
// range test, so the value fields of all rows must lie at or below this number.
constexpr short kLastItem = kGradeItemSwatches;

/* The text each value field was given, so that a read can tell a field the user changed. */
Str255 sShown[kLastItem + 1];
uint8_t sInstalled = 0;    /* the working copy is the point's rule now */
// Set once the read-only item has been shifted away, because showGradePage runs again on each page
// change and the shift is relative.
uint8_t sReadOnlyMoved = 0;

// Null without a current document, which the callers test for.
DocStateRec *curState(void) { return gCurPatDoc ? *(*gCurPatDoc)->state : nullptr; }
// Needs a working copy, so it is valid between beginGradeWork and endGradeWork; drawSizeSwatches
// tests for the copy first.
GRuleRec *work(void) { return *gGradeWorkRule; }
bool relativeKind(int32_t kind) { return kind == kGRuleRelBefore || kind == kGRuleRelAfter; }
// Null when no point is set or the point has no owner.
PatRec **pointPat(void) { return gGradeHost.point ? gGradeHost.point->owner : nullptr; }

// Builds a Pascal string: a length byte, then the characters without a terminator. "0.00" becomes
// 4 followed by four characters; text beyond 255 characters is cut.
void pstr(StringPtr dst, const char *text) {
  size_t n = strlen(text);
  if (n > 255) n = 255;
  dst[0] = (unsigned char)n;
  memcpy(dst + 1, text, n);
}

bool samePStr(ConstStringPtr a, ConstStringPtr b) { return a[0] == b[0] && memcmp(a + 1, b + 1, a[0]) == 0; }

void lengthText(double value, StringPtr dst) { inchesToText(value, dst, kLengthCode); }

// Once the rule is handed over, sInstalled keeps endGradeWork from disposing it, since the point
// then uses that same record.
void installWork(void) {
  gGradeHost.installRule(gGradeWorkRule);
  sInstalled = 1;
}

/* The shown value of a delta component of size s (dy when y). */
double shownDelta(double d, int32_t s, bool y) {
  // The two reversals can cancel out. With both options on, a dy of 0.5 shows as -0.5 above the
  // base size and as 0.5 below it. Values under kTiny are not negated, which avoids a minus sign
  // in front of a zero.
  const bool below = s < work()->baseSize;
  if (!y && fabs(d) < kTiny) d = 0;
  if (y && gGradeFlipY && fabs(d) >= kTiny) d = -d;
  if (below && gGradeBelowBaseSign && fabs(d) >= kTiny) d = -d;
  return d;
}
/* A typed value back to the stored component: the same reversals. */
double storedDelta(double d, int32_t s, bool y) {
  // Negating twice restores the value, so the tests that shownDelta uses also undo it: a flipped
  // dy shown as -0.5 is stored as 0.5. Any change to one function must be made in the other.
  const bool below = s < work()->baseSize;
  if (y && gGradeFlipY) d = -d;
  if (below && gGradeBelowBaseSign) d = -d;
  return d;
}

/* The base distance of a relative rule or direction rule, measured now. */
double measuredBase(void) {
  GRuleRec **pointRule = gGradeOpenRule;
  // A notch direction rule is measured by its own routine; both routines get the working copy and
  // the rule as opened.
  if (gGradeHost.notchDir) return measureNotchDirBase(gGradeHost.point, gGradeWorkRule, pointRule);
  return measureRelativeBase(gGradeHost.point, gGradeWorkRule, pointRule);
}

// Each row takes five consecutive items, so the same part of row 2 lies 10 items after that of row
// 0. The base marker is part 0 and the explicit box part 4, as gradeDialogItem relies on.
short rowItem(short base, int32_t i) { return (short)(base + 5 * i); }

void setReadOnly(DialogPtr dialog, short item, bool readOnly) { setItemReadOnly(dialog, item, readOnly ? 1 : 0); }

/* The value texts of row i (size s) by the working copy's kind. */
void showRowValues(DialogPtr dialog, int32_t i, int32_t s, int32_t kind) {
  const short f1 = rowItem(kGradeItemRowValue1, i), f2 = rowItem(kGradeItemRowValue2, i);
  Str255 t;
  if (!relativeKind(kind)) {
    // The base size has no delta of its own. Its fields show 0.00, or stay blank when values below
    // the base are shown with reversed sign.
    if (s == work()->baseSize) {
      pstr(t, gGradeBelowBaseSign ? "" : "0.00");
      setGradeValueText(dialog, f1, t);
      setGradeValueText(dialog, f2, t);
      return;
    }
    lengthText(shownDelta(work()->deltas[s].x, s, false), t);
    setGradeValueText(dialog, f1, t);
    lengthText(shownDelta(work()->deltas[s].y, s, true), t);
    setGradeValueText(dialog, f2, t);
    return;
  }
  // A relative rule uses just the first field. The base row shows the distance measured on the
  // pattern now, the other rows the stored one.
  lengthText(s == work()->baseSize ? measuredBase() : work()->dists[s], t);
  setGradeValueText(dialog, f1, t);
}

/* Reads one field into *value when its text is not the one the dialog wrote; 1 when it did. */
bool readField(DialogPtr dialog, short item, double *typed) {
  Str255 t;
  getItemText(dialog, item, t);
  // The text is a rounded form of the stored value. Skipping an unchanged text keeps the full
  // precision and keeps gGradeEdited clear; parsing it anyway would replace the value by its
  // rounded form.
  if (samePStr(t, sShown[item])) return false;
  double v = 0;
  parseLengthText(t, &v);
  *typed = v;
  return true;
}

/* The decimal offset of a field: 0 becomes 1, a negative value its magnitude. */
int32_t readOffset(DialogPtr dialog, short item) {
  Str255 t;
  getItemText(dialog, item, t);
  char c[256];
  // The length byte is at most 255, so 256 characters leave room for the terminator that strtol
  // needs.
  memcpy(c, t + 1, t[0]);
  c[t[0]] = 0;
  // "-3" gives 3, "2x" gives 2, and an empty or non-numeric field gives 1, so an offset of 0, the
  // point itself, cannot result.
  long n = strtol(c, nullptr, 10);
  if (n < 0) n = -n;
  if (n == 0) n = 1;
  // Where long is wider than 32 bits, a huge entry would otherwise be cut to an unrelated number
  // by the cast.
  if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
  return (int32_t)n;
}

// Both direction fields get the same offset although at most one is visible, so a change of
// direction starts from the current number.
void setOffsetFields(DialogPtr dialog) {
  setItemLong(dialog, kGradeItemOffsetForward, work()->refOffset);
  setItemLong(dialog, kGradeItemOffsetBackward, work()->refOffset);
}

void showItems(DialogPtr dialog, std::initializer_list<short> items, bool show) {
  for (short item : items) {
    if (show) ShowDialogItem(dialog, item);
    else HideDialogItem(dialog, item);
  }
}

const short kKindRadios[] = {kGradeItemAbsolute, kGradeItemProportional, kGradeItemRelForward,
                             kGradeItemRelBackward};
const short kAxisRadios[] = {kGradeItemAxisX, kGradeItemAxisY, kGradeItemAxisBoth};

void setUnitLabels(DialogPtr dialog) {
  const short n = gCurDocUnits() == kUnitsImperial ? kGradeStrUnitIn : kGradeStrUnitCm;
  setItemIndString(dialog, kGradeItemUnit1, kStrListPrompts, n);
  setItemIndString(dialog, kGradeItemUnit2, kStrListPrompts, n);
  setItemIndString(dialog, kGradeItemUnit3, kStrListPrompts, n);
}

/* Items 1, 2, 4, 81 to 83 and 86 to 87 up by shrink pixels, and the bottom of item 108. */
void moveBottomItems(DialogPtr dialog, short shrink) {
  moveItemRange(dialog, kGradeItemOK, kGradeItemCancel, 0, (short)-shrink);
  moveItemRange(dialog, kGradeItemOKSave, kGradeItemOKSave, 0, (short)-shrink);
  moveItemRange(dialog, kGradeItemAxisX, kGradeItemAxisBoth, 0, (short)-shrink);
  moveItemRange(dialog, kGradeItemPrevPage, kGradeItemNextPage, 0, (short)-shrink);
  short kind;
  Rect box;
  GetDialogItem(dialog, kGradeItemLineV, &kind, nullptr, &box);
  // The vertical line is shortened instead of moved: its top stays and its bottom follows the
  // buttons.
  box.bottom = (short)(box.bottom - shrink);
  SetDialogItemBox(dialog, kGradeItemLineV, &box);
}

// Runs draw in the pattern window in xor mode, so drawing the same thing a second time erases it.
// Origin, pen and port are put back afterwards; without a pattern window nothing is drawn.
void withPatWindow(void (*draw)(void)) {
  if (!gCurPatWindow) return;
  GrafPtr saved;
  GetPort(&saved);
  setOriginFromScroll(gCurPatWindow);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  PenMode(patXor);
  draw();
  SetPenState(&pen);
  resetOriginAndClip(gCurPatWindow);
  SetPort(saved);
}

void drawMarks(void) {
  DocStateRec *st = curState();
  const DPoint *marks = st && st->pointList ? (const DPoint *)*st->pointList : nullptr;
  // These positions already contain the pattern's pending offset, added by makeGradeRefMarks, so
  // it must not be added again here.
  for (int32_t k = 0; marks && k < st->pointCount; k++) {
    Point p;
    modelToViewPt(marks[k], &p);
    drawXMark(p);
  }
  VertexRec *v = gGradeHost.point;
  if (gGradeShowAxes && v) {
    // The vertex position is read directly and, unlike the listed marks, still lacks the owner's
    // pending offset.
    DPoint at = v->pos;
    if (v->owner) {
      at.x += (*v->owner)->pendingOffset.x;
      at.y += (*v->owner)->pendingOffset.y;
    }
    Point p;
    modelToViewPt(at, &p);
    // Must be set before drawAxesSymbol, so that the cross matches the sign in which dy values are
    // shown.
    gYAxisUp = gGradeFlipY;
    drawAxesSymbol(p);
  }
}

// Erases the marks by drawing them again, then frees them. The order matters: drawMarks reads the
// list, so once it is freed the marks would stay on the screen. The colour flag is restored to
// what it was, not simply cleared.
void removeMarksHeldOff(void) {
  const uint8_t held = gNoColorChange;
  gNoColorChange = 1;
  toggleGradeRefMarks();
  gNoColorChange = held;
  freeGradeRefMarks();
}

/* Handles the step request of an OK and its checks. */
int okItem(DialogPtr dialog, short item) {
  // A failed check keeps the dialog open and drops the step request, so that a later plain OK does
  // not move on to another point.
  if (!checkGradePage(dialog)) {
    gGradeHost.step = 0;
    return 0;
  }
  gGradeSaveFile = item == kGradeItemOKSave ? 1 : 0;
  // Step 1 asks for the next point and 2 for the previous one. A plain OK leaves step alone,
  // because gradeDialogFilter may have set it before reporting the OK item.
  if (item == kGradeItemOKNext) gGradeHost.step = 1;
  if (item == kGradeItemOKPrev) gGradeHost.step = 2;
  acceptGradeDialog();
  return 1;
}

// Runs the dialog until gradeDialogItem returns 1. The marks are erased on every way out, Cancel
// included, and the menu bar that initGradeDialog disabled is enabled again.
void gradeDialogProc(DialogPtr dialog) {
  initGradeDialog(dialog);
  gGradeHost.step = 0;
  gGradeChanged = 0;
  for (;;) {
    short item = 0;
    ModalDialog(gradeDialogFilter, &item);
    if (gradeDialogItem(dialog, item)) break;
  }
  gInGradeDialog = 0;
  removeMarksHeldOff();
  enableMenuBar();
}

}  // namespace

// With no point set, runGradePointDialog returns 0 before any dialog opens, so the point has to be
// filled in first.
GradeDialogHostRec gGradeHost = {nullptr, 0, 0, installNothing, saveNothing};

// While this is 0 the working copy holds steps. It is converted with gRuleFromSteps before
// interpolating, comparing or installing, and converted back if the dialog goes on.
uint8_t gGradeAbsolute = 0;
double gGradeIncrement = 0;
// A copy that takes all edits, so the opened rule stays as it was until Apply or an accepted OK
// installs the copy. Null outside a dialog run.
GRuleRec **gGradeWorkRule = nullptr;
// The caller's rule, kept for measuring and for the comparison in acceptGradeDialog; it is not
// disposed here.
GRuleRec **gGradeOpenRule = nullptr;
// Counted from 1, whereas size indexes count from 0; gradePageFirstSize converts.
int32_t gGradePage = 1;
int32_t gGradePageCount = 1;
int32_t gGradeAxes = kGRuleAxisBoth;
uint8_t gGradeReadOnly = 0;
// The last focused text field, 0 for none. Apply selects its text again so that typing can go on
// there.
short gGradeLastField = 0;
// Set when a read finds a typed value, a non-zero base delta, or another kind or offset. While it
// is clear, acceptGradeDialog installs nothing.
uint8_t gGradeEdited = 0;
uint8_t gInGradeDialog = 0;
uint8_t gGradeChanged = 0;
uint8_t gGradeSaveFile = 0;

// Value fields must be written through here. If a text were set without recording it in sShown,
// the next readField would take it for something the user typed.
void setGradeValueText(DialogPtr dialog, short item, ConstStringPtr text) {
  setItemText(dialog, item, text);
  if (item >= 0 && item <= kLastItem) memcpy(sShown[item], text, (size_t)text[0] + 1);
}

// Starts a run on a copy of rule, which must not be null. Returns 0 when the copy cannot be made;
// otherwise endGradeWork has to follow.
int beginGradeWork(GRuleRec **rule, int readOnly) {
  gGradeOpenRule = rule;
  gGradeWorkRule = dupGRule(rule, nullptr, kGRuleAxisBoth);
  if (!gGradeWorkRule) return 0;
  sInstalled = 0;
  gGradeReadOnly = readOnly ? 1 : 0;
  gGradeAxes = kGRuleAxisBoth;  /* a rule record carries no axes: every rule grades both */
  gGradeEdited = 0;
  gGradeChanged = 0;
  gGradeSaveFile = 0;
  gGradeLastField = 0;
  gGradePage = 1;
  // Rounds up: a rule with exactly one page of sizes gives 1, one size more gives 2.
  gGradePageCount = ((*rule)->sizeCount - 1) / kGradeRowsPerPage + 1;
  // The fields show steps in this mode, so the copy has to be converted before the first page is
  // shown.
  if (!gGradeAbsolute) gRuleToSteps(gGradeWorkRule);
  for (Str255 &s : sShown) s[0] = 0;
  return 1;
}

// Disposes the working copy unless it was installed, in which case the point holds it and
// disposing would leave the point with a dead rule.
void endGradeWork(void) {
  if (gGradeWorkRule && !sInstalled) disposeGRule(gGradeWorkRule);
  gGradeWorkRule = nullptr;
  gGradeOpenRule = nullptr;
  sInstalled = 0;
}

int32_t gradePageFirstSize(void) { return (gGradePage - 1) * kGradeRowsPerPage; }

// The last page may be partly filled: with one size more than a page holds, page 2 has 1 row. A
// page past the end gives 0, not a negative count.
int32_t gradePageRows(void) {
  const int32_t first = gradePageFirstSize(), count = work()->sizeCount;
  const int32_t end = first + kGradeRowsPerPage < count ? first + kGradeRowsPerPage : count;
  return end > first ? end - first : 0;
}

// Fills the page and sets the window's final height before the window is first shown, so it does
// not appear with old contents or size. Needs the working copy and gGradeHost.point from the
// caller.
void initGradeDialog(DialogPtr dialog) {
  gInGradeDialog = 1;
  startBusyCursor();
  sReadOnlyMoved = 0;
  showGradePage(dialog);
  setUnitLabels(dialog);
  setCtlItemValue(dialog, kGradeItemSteps, gGradeAbsolute ? 0 : 1);
  VertexRec *v = gGradeHost.point;
  // An inner vertex gets no choice of rule kind, so that whole block of items is hidden.
  if (v && v->kind == kVertexInner)
    for (short item = kGradeItemAbsolute; item <= kGradeItemKindGroup; item++) HideDialogItem(dialog, item);
  // The list has to exist before toggleGradeRefMarks further down can draw it.
  makeGradeRefMarks();
  setOffsetFields(dialog);
  disableMenuBar();
  SetDialogItemProc(dialog, kGradeItemLineH, grayBottomLineItemProc);
  SetDialogItemProc(dialog, kGradeItemLineV, grayLeftLineItemProc);
  // First half of an xor pair; removeMarksHeldOff draws the second when the dialog ends.
  toggleGradeRefMarks();
  const int32_t count = work()->sizeCount;
  short shrink = 0;
  // The window loses the height of the unused rows, but room for at least 10 stays: 4 sizes shrink
  // it as much as 10 do. Rules of more than one page keep the full height.
  if (count < kGradeRowsPerPage)
    shrink = (short)((kGradeRowsPerPage - (count > 10 ? count : 10)) * kGradeRowHeight);
  if (shrink > 0) {
    /* The buttons at the bottom come up no further than below the right column's last line,
       which the step buttons stand above. */
    short kind;
    Rect ok, line;
    GetDialogItem(dialog, kGradeItemOK, &kind, nullptr, &ok);
    GetDialogItem(dialog, kGradeItemLineH, &kind, nullptr, &line);
    // Free pixels between the right column's last line and the OK button. It limits the shrink,
    // and if there are none the window keeps its size.
    const short room = (short)(ok.top - (line.bottom + kGradeBottomGap));
    if (shrink > room) shrink = room > 0 ? room : 0;
  }
  if (shrink > 0) {
    Rect r;
    GetWindowPortBounds(dialog, &r);
    SizeWindow(dialog, (short)(r.right - r.left), (short)(r.bottom - r.top - shrink), 1);
  }
  showDialogWindow(dialog);
  if (shrink > 0) moveBottomItems(dialog, shrink);
  if (gGradePageCount == 1) {
    HideDialogItem(dialog, kGradeItemPrevPage);
    HideDialogItem(dialog, kGradeItemNextPage);
  }
  SetDialogItemProc(dialog, kGradeItemSwatches, drawSizeSwatches);
  showDialogWindow(dialog);
}

// Lays out the whole page from the working copy: rows first, then the common items, then what the
// rule kind and a notch direction change. The later parts override the earlier ones, so their
// order matters.
void showGradePage(DialogPtr dialog) {
  GRuleRec *r = work();
  const int32_t first = gradePageFirstSize(), rows = gradePageRows(), kind = r->kind;
  enableCtlItem(dialog, kGradeItemPrevPage, gGradePage > 1);
  enableCtlItem(dialog, kGradeItemNextPage, gGradePage < gGradePageCount);
  for (int32_t i = 0; i < kGradeRowsPerPage; i++) {
    const short base = rowItem(kGradeItemRowBase, i), name = rowItem(kGradeItemRowName, i);
    const short f1 = rowItem(kGradeItemRowValue1, i), f2 = rowItem(kGradeItemRowValue2, i);
    const short box = rowItem(kGradeItemRowExplicit, i);
    // Rows beyond the last size are hidden with all five items; coming back to a full page shows
    // them again.
    if (i >= rows) {
      for (short item = base; item <= box; item++) HideDialogItem(dialog, item);
      continue;
    }
    const int32_t s = first + i;
    Str255 t;
    pstr(t, r->sizeNames[s] ? r->sizeNames[s] : "");
    setItemText(dialog, name, t);
    // The base size is the origin of the grading, so its values are locked and its explicit box
    // stays off.
    if (s == r->baseSize) {
      setCtlItemValue(dialog, base, 1);
      setCtlItemValue(dialog, box, 0);
      setReadOnly(dialog, f1, true);
      setReadOnly(dialog, f2, true);
    } else {
      setCtlItemValue(dialog, base, 0);
      // An explicit size can be edited, limited to the chosen axis: with X chosen the dy field is
      // locked. Other sizes are locked, and in a read-only run all of them are.
      if (r->isExplicit[s] && !gGradeReadOnly) {
        setCtlItemValue(dialog, box, 1);
        if (!relativeKind(kind)) {
          setReadOnly(dialog, f1, gGradeAxes == kGRuleAxisY);
          setReadOnly(dialog, f2, gGradeAxes == kGRuleAxisX);
        } else {
          setReadOnly(dialog, f1, false);
        }
      } else {
        setCtlItemValue(dialog, box, 0);
        setReadOnly(dialog, f1, true);
        setReadOnly(dialog, f2, true);
      }
    }
    showRowValues(dialog, i, s, kind);
    for (short item = base; item <= box; item++) ShowDialogItem(dialog, item);
  }
  setOffsetFields(dialog);
  // Adds the axes value to the first radio's item number, so the kGRuleAxis values must keep the
  // order X, Y, both of the items.
  setRadioGroup(dialog, (short)(kGradeItemAxisX + gGradeAxes), 3, kAxisRadios);
  Str255 t;
  if (!gGradeReadOnly) {
    lengthText(gGradeIncrement, t);
    setItemText(dialog, kGradeItemIncrement, t);
    setReadOnly(dialog, kGradeItemIncrement, false);
    SelectDialogItemText(dialog, kGradeItemIncrement, 0, 32767);
  } else {
    pstr(t, "0");
    setItemText(dialog, kGradeItemIncrement, t);
    setReadOnly(dialog, kGradeItemIncrement, true);
  }
  // Returns the shared items to the plain delta layout first. Without this, items hidden for a
  // relative rule would stay hidden after a switch to another kind.
  for (short item : kKindRadios) setCtlItemValue(dialog, item, 0);
  showItems(dialog, {kGradeItemOffsetForward, kGradeItemOffsetBackward}, false);
  setItemIndString(dialog, kGradeItemTitle1, kStrListPrompts, kGradeStrDeltaTitle);
  showItems(dialog, {kGradeItemTitle2, kGradeItemUnit2, kGradeItemAxisX, kGradeItemAxisY,
                     kGradeItemAxisBoth, kGradeItemInterpolate, kGradeItemSteps}, true);
  if (kind == kGRuleAbsolute) {
    setCtlItemValue(dialog, kGradeItemAbsolute, 1);
  } else if (kind == kGRuleProportional) {
    setCtlItemValue(dialog, kGradeItemProportional, 1);
    // Proportional values are computed rather than typed, so the rows lose their explicit boxes
    // and both fields are locked.
    for (int32_t i = 0; i < rows; i++) {
      HideDialogItem(dialog, rowItem(kGradeItemRowExplicit, i));
      setReadOnly(dialog, rowItem(kGradeItemRowValue1, i), true);
      setReadOnly(dialog, rowItem(kGradeItemRowValue2, i), true);
    }
  } else {
    const bool forward = kind == kGRuleRelAfter;
    setCtlItemValue(dialog, forward ? kGradeItemRelForward : kGradeItemRelBackward, 1);
    ShowDialogItem(dialog, forward ? kGradeItemOffsetForward : kGradeItemOffsetBackward);
    // Showing a relative rule writes to the working copy: all sizes but the base become explicit,
    // including those on other pages. gGradeEdited stays untouched, so merely opening such a rule
    // does not count as an edit.
    for (int32_t s = 0; s < r->sizeCount; s++)
      if (s != r->baseSize) r->isExplicit[s] = 1;
    for (int32_t i = 0; i < rows; i++) {
      HideDialogItem(dialog, rowItem(kGradeItemRowValue2, i));
      HideDialogItem(dialog, rowItem(kGradeItemRowExplicit, i));
      if (first + i != r->baseSize)
        setReadOnly(dialog, rowItem(kGradeItemRowValue1, i), gGradeReadOnly != 0);
    }
    setItemIndString(dialog, kGradeItemTitle1, kStrListPrompts, kGradeStrDistTitle);
    showItems(dialog, {kGradeItemTitle2, kGradeItemUnit2, kGradeItemAxisX, kGradeItemAxisY,
                       kGradeItemAxisBoth, kGradeItemInterpolate, kGradeItemSteps}, false);
  }
  // The shift is relative to the item's position, hence the flag: once per dialog is enough to
  // take it out of view.
  if (!gGradeReadOnly && !sReadOnlyMoved) {
    moveItemRange(dialog, kGradeItemReadOnly, kGradeItemReadOnly, -1000, -1000);
    sReadOnlyMoved = 1;
  }
  // A notch direction rule offers two kinds, absolute and relative forward. The forward radio
  // takes the place and width of the hidden proportional one, and as that one's box is not
  // changed, doing so again on each page gives the same result.
  if (gGradeHost.notchDir) {
    showItems(dialog, {kGradeItemProportional, kGradeItemRelBackward, kGradeItemOffsetForward,
                       kGradeItemOffsetBackward, kGradeItemKindGroup}, false);
    short k;
    Rect from, to;
    GetDialogItem(dialog, kGradeItemProportional, &k, nullptr, &from);
    GetDialogItem(dialog, kGradeItemRelForward, &k, nullptr, &to);
    to.top = from.top;
    to.bottom = from.bottom;
    to.right = (short)(to.left + (from.right - from.left));
    SetDialogItemBox(dialog, kGradeItemRelForward, &to);
    Str255 title;
    GetIndString(title, kStrListPrompts, kGradeStrDirTitle);
    // The string is written as a heading with a colon; as a radio title it gets a blank instead.
    for (int k2 = 1; k2 <= title[0]; k2++)
      if (title[k2] == ':') title[k2] = ' ';
    SetDialogItemText(dialog, kGradeItemRelForward, title);
  }
  // Hiding and showing the item makes it redraw, since the rows now stand for other sizes.
  HideDialogItem(dialog, kGradeItemSwatches);
  ShowDialogItem(dialog, kGradeItemSwatches);
}

// Rewrites the value texts alone; locks, boxes and radios stay as showGradePage left them.
void refreshGradePageValues(DialogPtr dialog) {
  const int32_t first = gradePageFirstSize(), rows = gradePageRows();
  for (int32_t i = 0; i < rows; i++) showRowValues(dialog, i, first + i, work()->kind);
}

// Takes the page into the working copy: kind, offset and the values the user changed. Returns 0,
// with the copy untouched, when the relative reference is refused. The values keep the form, steps
// or not, in which they were shown.
int readGradePage(DialogPtr dialog) {
  int32_t kind, offset = 1;
  if (isCtlItemOn(dialog, kGradeItemAbsolute)) kind = kGRuleAbsolute;
  else if (isCtlItemOn(dialog, kGradeItemProportional)) kind = kGRuleProportional;
  else if (isCtlItemOn(dialog, kGradeItemRelForward)) kind = kGRuleRelAfter;
  else kind = kGRuleRelBefore;
  if (kind == kGRuleRelAfter) offset = readOffset(dialog, kGradeItemOffsetForward);
  else if (kind == kGRuleRelBefore) offset = readOffset(dialog, kGradeItemOffsetBackward);
  // The offset fields are hidden for a notch direction, so the stored offset is kept instead of
  // their text.
  if (gGradeHost.notchDir && kind == kGRuleRelAfter) offset = work()->refOffset;
  // Tested before anything is written, so that after the beep the working copy is still as it was.
  if (!gGradeHost.notchDir && refIsRelative(gGradeHost.point, kind, offset)) {
    beepWithMessage(kGradeBeepBadRelative);
    return 0;
  }
  GRuleRec *r = work();
  const int32_t first = gradePageFirstSize(), rows = gradePageRows();
  for (int32_t i = 0; i < rows; i++) {
    const int32_t s = first + i;
    const short f1 = rowItem(kGradeItemRowValue1, i), f2 = rowItem(kGradeItemRowValue2, i);
    double v;
    if (!relativeKind(kind)) {
      // Forces the base delta to zero; a rule that had another value there counts as edited.
      if (s == r->baseSize) {
        if (r->deltas[s].x != 0 || r->deltas[s].y != 0) gGradeEdited = 1;
        r->deltas[s] = DPoint{0, 0};
        continue;
      }
      if (readField(dialog, f1, &v)) {
        r->deltas[s].x = storedDelta(v, s, false);
        gGradeEdited = 1;
      }
      if (readField(dialog, f2, &v)) {
        r->deltas[s].y = storedDelta(v, s, true);
        gGradeEdited = 1;
      }
    } else if (readField(dialog, f1, &v)) {
      // Distances are stored as typed; the sign reversals apply to deltas alone.
      r->dists[s] = v;
      gGradeEdited = 1;
    }
  }
  if (r->kind != kind || r->refOffset != offset) gGradeEdited = 1;
  r->kind = kind;
  r->refOffset = offset;
  /* What was read is what the fields show now. */
  for (int32_t i = 0; i < rows; i++) {
    for (short item : {rowItem(kGradeItemRowValue1, i), rowItem(kGradeItemRowValue2, i)}) {
      Str255 t;
      getItemText(dialog, item, t);
      // Otherwise the next read would take the same typed texts for new input and replace the
      // stored values again.
      memcpy(sShown[item], t, (size_t)t[0] + 1);
    }
  }
  return 1;
}

// Applies to relative notch direction rules: the base distance must not be near zero and no
// distance may be negative. Distances 1, 2, 3 pass; a base of 0.00005 fails. It runs after
// readGradePage, so refused values are already in the working copy and in the fields, ready to be
// corrected.
int checkNotchDirRule(void) {
  if (!gGradeHost.notchDir) return 1;
  const GRuleRec *r = work();
  if (r->kind != kGRuleRelAfter) return 1;
  bool bad = fabs(r->dists[r->baseSize]) < kTiny;
  for (int32_t s = 0; s < r->sizeCount; s++) bad = bad || r->dists[s] < 0;
  if (!bad) return 1;
  beepWithMessage(kGradeBeepBadDirRule);
  return 0;
}

// Interpolation works on values from the base, so steps are converted before it and restored after
// it for the fields.
void interpolateGradeWork(void) {
  if (!gGradeAbsolute) gRuleFromSteps(gGradeWorkRule);
  interpolateGRule(gGradeWorkRule);
  if (!gGradeAbsolute) gRuleToSteps(gGradeWorkRule);
}

// Shared by Interpolate and the OK items. It leaves the working copy in the form the fields show
// and installs nothing.
int checkGradePage(DialogPtr dialog) {
  if (!readGradePage(dialog) || !checkNotchDirRule()) return 0;
  interpolateGradeWork();
  refreshGradePageValues(dialog);
  return 1;
}

int applyGradeDialog(DialogPtr dialog) {
  // Taken before the read, which overwrites the kind.
  const int32_t kindBefore = work()->kind;
  if (!readGradePage(dialog) || !checkNotchDirRule()) return 0;
  const bool sameKind = work()->kind == kindBefore;
  if (!gGradeAbsolute) gRuleFromSteps(gGradeWorkRule);
  interpolateGRule(gGradeWorkRule);
  // Installing and rebuilding the graded outlines come before the conversion back to steps, so the
  // outlines are built from full values.
  if (!gGradeReadOnly) installWork();
  PatRec **pat = pointPat();
  if (pat && (*pat)->gradedBounds) {
    clearGradedBounds(pat);
    buildGradedBounds(pat);
    invalPat(pat);
  }
  if (!gGradeAbsolute) gRuleToSteps(gGradeWorkRule);
  refreshGradePageValues(dialog);
  if (gGradeLastField > 0) {
    short kind;
    GetDialogItem(dialog, gGradeLastField, &kind, nullptr, nullptr);
    // The mask drops the disabled bit, 128: a disabled text field has type 144, and 144 & 0x7F
    // gives 16, editText. Selecting text makes sense for that type alone.
    if ((kind & 0x7F) == editText) SelectDialogItemText(dialog, gGradeLastField, 0, 32767);
  }
  if (gCurPatWindow) updatePWindow(gCurPatWindow, 0);
  // The offset may now name another reference point, so the old marks are erased and new ones made
  // and drawn. This follows the window update, so that the xor drawing meets finished contents.
  if (relativeKind(work()->kind) && sameKind) {
    removeMarksHeldOff();
    makeGradeRefMarks();
    toggleGradeRefMarks();
  }
  return 1;
}

// Final step of an OK, after checkGradePage. It leaves the working copy converted from steps, so
// it must run once and be followed by no further page display.
void acceptGradeDialog(void) {
  if (!gGradeAbsolute) gRuleFromSteps(gGradeWorkRule);
  interpolateGRule(gGradeWorkRule);
  /* Only an edit can change the rule: a rule read back untouched is the one opened, even where
     a conversion to steps and back would round its last bit. */
  if (gGradeReadOnly || !gGradeEdited) return;
  // A value changed and then typed back compares equal, so nothing is installed here and
  // gGradeChanged stays 0.
  if (!equalGRules(gGradeOpenRule, gGradeWorkRule)) {
    installWork();
    gGradeChanged = 1;
  }
}

// Returns 1 when the dialog should close, else 0. Item 0, which the filter reports for a key it
// handled itself, falls through without effect.
int gradeDialogItem(DialogPtr dialog, short item) {
  const int32_t first = gradePageFirstSize(), rows = gradePageRows();
  switch (item) {
    case kGradeItemOK:
    case kGradeItemOKPrev:
    case kGradeItemOKNext:
    case kGradeItemOKSave:
      return okItem(dialog, item);
    case kGradeItemCancel:
      // Clearing these keeps runGradePointDialog from saving the file or reporting a change, and
      // the caller from stepping on.
      gGradeSaveFile = 0;
      gGradeChanged = 0;
      gGradeHost.step = 0;
      return 1;
    case kGradeItemReadOnly:
      beepWithMessage(kGradeBeepReadOnly);
      return 0;
    case kGradeItemInterpolate:
      checkGradePage(dialog);
      return 0;
    case kGradeItemApply:
      applyGradeDialog(dialog);
      return 0;
    case kGradeItemPrevPage:
    case kGradeItemNextPage:
      // The fields are reused for other sizes, so the page must be read before it is left; a
      // refused read stays on the page.
      if (readGradePage(dialog)) {
        gGradePage += item == kGradeItemNextPage ? 1 : -1;
        if (gGradePage < 1) gGradePage = 1;
        if (gGradePage > gGradePageCount) gGradePage = gGradePageCount;
        showGradePage(dialog);
      }
      return 0;
    case kGradeItemAxisX:
    case kGradeItemAxisY:
    case kGradeItemAxisBoth:
      chooseGradedAxes(dialog, item);
      return 0;
    case kGradeItemSteps:
      toggleGradeSteps(dialog);
      return 0;
    case kGradeItemAbsolute:
      chooseAbsoluteKind(dialog);
      return 0;
    case kGradeItemProportional:
      chooseProportionalKind(dialog);
      return 0;
    case kGradeItemRelForward:
    case kGradeItemRelBackward:
      chooseRelativeKind(dialog, item);
      return 0;
    case kGradeItemSetZero:
    case kGradeItemMinusDy:
    case kGradeItemPlusDx:
    case kGradeItemPlusDy:
    case kGradeItemMinusDx:
      if (setAllGradeValues(dialog, item)) applyGradeDialog(dialog);
      return 0;
    default:
      break;
  }
  // Splits the item number into row and part: 7 items after the first is row 1, part 2, a part
  // that needs no action. Items of hidden rows are left out by the limit.
  if (item >= kGradeItemRowBase && item < kGradeItemRowBase + 5 * rows) {
    const int32_t i = (item - kGradeItemRowBase) / 5;
    const short k = (short)((item - kGradeItemRowBase) % 5);
    if (k == 0) {
      /* The base marker only sounds: it keeps showing which size is the base. */
      SysBeep(1);
      setCtlItemValue(dialog, item, first + i == work()->baseSize ? 1 : 0);
    } else if (k == 4) {
      toggleExplicitSize(dialog, item);
    }
  }
  return 0;
}

// Collects the points the rule refers to: two anchors for a proportional rule, one vertex for a
// relative rule, none for an absolute one. It draws nothing. Marks on the screen must be erased
// first, because the old list is freed here.
void makeGradeRefMarks(void) {
  DocStateRec *st = curState();
  VertexRec *v = gGradeHost.point;
  if (!st || !v || gGradeHost.notchDir) return;
  freeGradeRefMarks();
  DPoint at[2];
  int32_t n = 0;
  const int32_t kind = work()->kind;
  if (kind == kGRuleProportional) {
    VertexRec *a = findAnchorBackward(v), *b = findAnchorForward(v);
    // Without two different anchors there is no span to mark, so the list stays empty.
    if (a && b && a != b) {
      at[n++] = a->pos;
      at[n++] = b->pos;
    }
  } else if (relativeKind(kind)) {
    VertexRec *r = getGRuleRefVertex(v, gGradeWorkRule);
    if (r) at[n++] = r->pos;
  }
  if (n == 0) return;
  Handle h = NewHandle((Size)(n * (int32_t)sizeof(DPoint)));
  if (!h) return;
  const DPoint off = v->owner ? (*v->owner)->pendingOffset : DPoint{0, 0};
  DPoint *p = (DPoint *)*h;
  // The offset is added once here, so the list holds final model positions. They are copies and do
  // not follow a vertex moved later.
  for (int32_t k = 0; k < n; k++) p[k] = DPoint{at[k].x + off.x, at[k].y + off.y};
  st->pointList = h;
  st->pointCount = n;
}

// Calls come in pairs, the second erasing the first. The list, gGradeShowAxes and gGradeFlipY must
// be the same for both, or remains stay on the screen.
void toggleGradeRefMarks(void) {
  if (gradeRefMarkCount() == 0 && !gGradeShowAxes) return;
  withPatWindow(drawMarks);
}

// Frees the list without touching the screen; visible marks need toggleGradeRefMarks first.
void freeGradeRefMarks(void) {
  DocStateRec *st = curState();
  if (!st) return;
  if (st->pointList) DisposeHandle(st->pointList);
  st->pointList = nullptr;
  st->pointCount = 0;
}

int32_t gradeRefMarkCount(void) {
  DocStateRec *st = curState();
  return st && st->pointList ? st->pointCount : 0;
}

void drawSizeSwatches(DialogPtr dialog, short item) {
  if (!gGradeWorkRule) return;
  short kind;
  Rect area, name;
  GetDialogItem(dialog, item, &kind, nullptr, &area);
  const int32_t first = gradePageFirstSize(), rows = gradePageRows(), base = work()->baseSize;
  for (int32_t i = 0; i < rows; i++) {
    GetDialogItem(dialog, rowItem(kGradeItemRowName, i), &kind, nullptr, &name);
    // Each swatch takes its height from the row's name item, 2 pixels in at top and bottom, and
    // its width from the swatch item.
    Rect r = {(short)(name.top + 2), area.left, (short)(name.bottom - 2), area.right};
    const int32_t s = first + i;
    if (s == base) {
      // The base size has no swatch: its strip is erased except for the leftmost 18 pixels.
      r.left = (short)(r.left + 18);
      EraseRect(&r);
      continue;
    }
    // Pen colours are numbered without the base. With base 2, sizes 0, 1, 3, 4 use colours 0, 1,
    // 2, 3.
    setSizePenColor(s > base ? s - 1 : s);
    PaintRect(&r);
    restorePenColor();
  }
}

Boolean gradeDialogFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  const short focus = GetDialogKeyboardFocusItem(dialog);
  if (focus > 0) {
    short kind;
    GetDialogItem(dialog, focus, &kind, nullptr, nullptr);
    // Noted on each event, so that the field is still known when a click on Apply comes in.
    if (kind & editText) gGradeLastField = focus;
  }
  if (event->what == keyDown) {
    // The table is copied right here; returning 1 with item 0 ends the event without a dialog
    // action.
    if (isF5Key(event)) {
      copyGradeTable(dialog);
      *itemHit = 0;
      return 1;
    }
    const unsigned code = (event->message & keyCodeMask) >> 8;
    // Four keys act as OK with a step request: 0x7E and 0x7B for the previous point, the other two
    // for the next. They go through okItem, so invalid values still keep the dialog open.
    if (code == 0x7E || code == 0x7B || code == 0x7D || code == 0x7C) {
      gGradeHost.step = code == 0x7E || code == 0x7B ? 2 : 1;
      *itemHit = kGradeItemOK;
      return 1;
    }
  }
  /* The key filter also draws the pattern window behind, with its graded outlines, on its
     updates. */
  return dialogKeyFilter(dialog, event, itemHit);
}

void copyGradeTable(DialogPtr dialog) {
  // Brings typed values into the table before it is copied. If the read is refused, the table
  // shows the working copy as it was.
  readGradePage(dialog);
  Str255 t7, t8, t9, t84;
  getItemText(dialog, kGradeItemTitleSize, t7);
  getItemText(dialog, kGradeItemTitle1, t8);
  getItemText(dialog, kGradeItemTitle2, t9);
  getItemText(dialog, kGradeItemUnit1, t84);
  ConstStringPtr titles[4] = {t7, t8, t9, t84};
  copyGradeRuleTable(gGradeWorkRule, titles);
}

// Runs the dialog for gGradeHost.point and returns 1 when an OK changed the rule. The results are
// cleared before the early returns, so a caller never sees those of an earlier run.
uint8_t runGradePointDialog(GRuleRec **rule, int readOnly) {
  gGradeHost.step = 0;
  gGradeChanged = 0;
  gGradeSaveFile = 0;
  if (!rule || !gGradeHost.point) return 0;
  PatRec **pat = pointPat();
  // Builds missing graded outlines beforehand, so they are visible behind the dialog.
  if (pat && !(*pat)->gradedBounds) {
    buildGradedBounds(pat);
    invalPat(pat);
    if (gCurPatWindow) updatePWindow(gCurPatWindow, 0);
  }
  if (!beginGradeWork(rule, readOnly)) return 0;
  runModalDialog(kGradeDialogId, gradeDialogProc);
  endGradeWork();
  // The outlines still show the old rule after a change: existing ones are cleared and rebuilt,
  // while without any the pattern is only marked for a redraw with erasing.
  if (gGradeChanged && pat) {
    if (!(*pat)->gradedBounds) {
      invalPat(pat);
      gEraseOnUpdate = 1;
    } else {
      clearGradedBounds(pat);
      buildGradedBounds(pat);
      invalPat(pat);
      if (gCurPatWindow) updatePWindow(gCurPatWindow, 0);
    }
  }
  // Saving comes last, once the accepted rule is installed. It also takes place when nothing was
  // changed.
  if (gGradeSaveFile) {
    if (!gGradeChanged && pat) {
      invalPat(pat);
      if (gCurPatWindow) updatePWindow(gCurPatWindow, 0);
    }
    Str255 name;
    GetIndString(name, kStrListFiles, kStrGradeFileName);
    gGradeHost.saveRuleFile(name);
  }
  return gGradeChanged;
}
