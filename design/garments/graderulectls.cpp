/*
 * graderulectls.cpp: the rule controls of the point grading dialog (see graderulectls.h).
 */
#include "design/garments/graderulectls.h"

#include <stdlib.h>
#include <string.h>

#include "design/garments/gradedialog.h"
#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/grule.h"
#include "patmodel/proprules.h"
#include "platform/toolbox/sound.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/util/numbertext.h"

namespace {

// Each control handler here changes the working rule and then brings the dialog's fields back in
// line with it, or sets the radios first and lets readGradePage take kind, offset and values from
// the items. Most handlers compare the click with the rule's kind or gGradeAxes and return when
// nothing changes. The rule lies behind a handle, so it is dereferenced anew through this accessor
// after calls that may move memory. Reference marks must be erased and freed before the kind
// changes, and are made and drawn again last for the kinds that have them.
GRuleRec *work(void) { return *gGradeWorkRule; }

// The rows repeat every five items: base 13 and row 2 give item 23, the first value field of the
// third row.
short rowItem(short base, int32_t i) { return (short)(base + 5 * i); }

const unsigned char kZeroText[] = "\x04" "0.00";

// Clears both relative radios and hides both offset fields, so a caller only has to switch on the
// one it needs.
void takeRelativeRadiosOff(DialogPtr dialog) {
  setCtlItemValue(dialog, kGradeItemRelForward, 0);
  setCtlItemValue(dialog, kGradeItemRelBackward, 0);
  HideDialogItem(dialog, kGradeItemOffsetForward);
  HideDialogItem(dialog, kGradeItemOffsetBackward);
}

// The marks are drawn in exclusive-or, so the toggle that erases them must come before the free;
// afterwards there would be nothing left to draw over.
void removeMarks(void) {
  toggleGradeRefMarks();
  freeGradeRefMarks();
}

/* The page's value fields from the working copy's deltas, as the absolute kinds show them. */
void showDeltas(DialogPtr dialog, int32_t kind) {
  // refreshGradePageValues chooses its texts by the rule's kind, so the kind is swapped for that
  // one call. It is put back because the real change of kind is left to readGradePage or to the
  // caller.
  const int32_t saved = work()->kind;
  work()->kind = kind;
  refreshGradePageValues(dialog);
  work()->kind = saved;
}

}  // namespace

void toggleExplicitSize(DialogPtr dialog, short item) {
  const int32_t i = (item - kGradeItemRowExplicit) / 5;
  // The row is relative to the shown page: item 25 is row 2, so on a page starting at size 14 it
  // stands for size 16.
  const int32_t s = gradePageFirstSize() + i;
  if (s == work()->baseSize) {
    beepWithMessage(kGradeBeepBaseExplicit);
    setCtlItemValue(dialog, item, 0);
    return;
  }
  const bool on = isCtlItemOn(dialog, item);
  const short f1 = rowItem(kGradeItemRowValue1, i), f2 = rowItem(kGradeItemRowValue2, i);
  const bool absoluteKinds = work()->kind == kGRuleAbsolute || work()->kind == kGRuleProportional;
  // A value field follows the box only when its axis is being graded. The second field also needs
  // an absolute or proportional kind, since a relative rule has a single distance per size.
  if (gGradeAxes == kGRuleAxisX || gGradeAxes == kGRuleAxisBoth) setItemReadOnly(dialog, f1, !on);
  if (absoluteKinds && (gGradeAxes == kGRuleAxisY || gGradeAxes == kGRuleAxisBoth))
    setItemReadOnly(dialog, f2, !on);
  work()->isExplicit[s] = on ? 1 : 0;
  gGradeEdited = 1;
}

void chooseGradedAxes(DialogPtr dialog, short item) {
  const int32_t axes = item - kGradeItemAxisX;
  // Without this return, the else branch below could not assume that the earlier choice was a
  // single axis.
  if (axes == gGradeAxes) return;
  const short radios[] = {kGradeItemAxisX, kGradeItemAxisY, kGradeItemAxisBoth};
  setRadioGroup(dialog, item, 3, radios);
  const int32_t rows = gradePageRows();
  for (int32_t i = 0; i < rows; i++) {
    // Rows that are not explicit already have read-only fields, so only explicit rows are
    // switched.
    if (!isCtlItemOn(dialog, rowItem(kGradeItemRowExplicit, i))) continue;
    const short f1 = rowItem(kGradeItemRowValue1, i), f2 = rowItem(kGradeItemRowValue2, i);
    if (axes == kGRuleAxisX) {
      setItemReadOnly(dialog, f2, 1);
      setGradeValueText(dialog, f2, kZeroText);
      setItemReadOnly(dialog, f1, 0);
    } else if (axes == kGRuleAxisY) {
      setItemReadOnly(dialog, f1, 1);
      setGradeValueText(dialog, f1, kZeroText);
      setItemReadOnly(dialog, f2, 0);
    } else {
      // Coming from a single axis, only the other axis's field was locked, so that is the one to
      // open.
      setItemReadOnly(dialog, gGradeAxes == kGRuleAxisX ? f2 : f1, 0);
    }
  }
  // The loop above cleared only the texts of the shown page; here the dropped axis is zeroed in
  // the explicit sizes of all pages.
  if (axes != kGRuleAxisBoth) {
    GRuleRec *r = work();
    for (int32_t s = 0; s < r->sizeCount; s++) {
      if (!r->isExplicit[s]) continue;
      if (axes == kGRuleAxisY) r->deltas[s].x = 0;
      else r->deltas[s].y = 0;
    }
    gGradeEdited = 1;
  }
  gGradeAxes = axes;
}

void toggleGradeSteps(DialogPtr dialog) {
  // The typed values are still in the old form, so they must be read before the rule is converted;
  // read afterwards, a delta would be taken for a step or the reverse.
  readGradePage(dialog);
  const bool steps = isCtlItemOn(dialog, kGradeItemSteps);
  if (steps == !gGradeAbsolute) return;  /* the box already showed that */
  if (steps) gRuleToSteps(gGradeWorkRule);
  else gRuleFromSteps(gGradeWorkRule);
  // Must be set before interpolateGradeWork, which uses this flag to decide whether the copy has
  // to be converted to deltas first.
  gGradeAbsolute = steps ? 0 : 1;
  interpolateGradeWork();
  refreshGradePageValues(dialog);
}

void chooseAbsoluteKind(DialogPtr dialog) {
  if (work()->kind == kGRuleAbsolute) return;
  setCtlItemValue(dialog, kGradeItemProportional, 0);
  removeMarks();
  // The fields are filled with the deltas while the rule still has its earlier kind; readGradePage
  // then takes the new kind from the radios set in between.
  showDeltas(dialog, kGRuleAbsolute);
  takeRelativeRadiosOff(dialog);
  setCtlItemValue(dialog, kGradeItemAbsolute, 1);
  readGradePage(dialog);
  showGradePage(dialog);
}

void chooseProportionalKind(DialogPtr dialog) {
  if (work()->kind == kGRuleProportional) return;
  takeRelativeRadiosOff(dialog);
  setCtlItemValue(dialog, kGradeItemAbsolute, 0);
  removeMarks();
  recomputeProportionalGRule(gGradeHost.point, gGradeWorkRule);
  setCtlItemValue(dialog, kGradeItemProportional, 1);
  // The recomputed rule holds deltas, so it is turned into steps when the dialog is showing steps.
  if (!gGradeAbsolute) gRuleToSteps(gGradeWorkRule);
  work()->kind = kGRuleProportional;
  gGradeEdited = 1;
  showDeltas(dialog, kGRuleProportional);
  readGradePage(dialog);
  makeGradeRefMarks();
  showGradePage(dialog);
  toggleGradeRefMarks();
}

void chooseRelativeKind(DialogPtr dialog, short item) {
  const int32_t kind = item == kGradeItemRelForward ? kGRuleRelAfter : kGRuleRelBefore;
  if (work()->kind == kind) return;
  setCtlItemValue(dialog, kGradeItemProportional, 0);
  removeMarks();
  setCtlItemValue(dialog, kGradeItemAbsolute, 0);
  takeRelativeRadiosOff(dialog);
  setCtlItemValue(dialog, item, 1);
  setCtlItemValue(dialog, item == kGradeItemRelForward ? kGradeItemRelBackward : kGradeItemRelForward, 0);
  const short field = item == kGradeItemRelForward ? kGradeItemOffsetForward : kGradeItemOffsetBackward;
  ShowDialogItem(dialog, field);
  HideDialogItem(dialog, field == kGradeItemOffsetForward ? kGradeItemOffsetBackward : kGradeItemOffsetForward);
  // Done before the read so that an offset pointing at a relative vertex is replaced, where
  // possible, instead of being refused.
  fixRelativeOffset(dialog, field);
  readGradePage(dialog);  /* a refusal keeps the earlier kind; the dialog goes on */
  makeGradeRefMarks();
  showGradePage(dialog);
  toggleGradeRefMarks();
}

void fixRelativeOffset(DialogPtr dialog, short item) {
  VertexRec *v = gGradeHost.point;
  if (!v) return;
  const int32_t kind = item == kGradeItemOffsetForward ? kGRuleRelAfter : kGRuleRelBefore;
  Str255 t;
  getItemText(dialog, item, t);
  char c[256];
  memcpy(c, t + 1, t[0]);
  c[t[0]] = 0;
  // The sign is dropped and an empty or zero text counts as 1: "-3" gives 3, and "" gives 1. The
  // field itself is rewritten only if that offset turns out to be unusable.
  long offset = labs(strtol(c, nullptr, 10));
  if (offset == 0) offset = 1;
  if (!refIsRelative(v, kind, (int32_t)offset)) return;
  const long n = countVertices(v);
  // The search ends at n - 1 because n steps round a closed ring lead back to the point itself;
  // with 6 vertices it tries 1 to 5.
  for (long k = 1; k < n; k++) {
    if (refIsRelative(v, kind, (int32_t)k)) continue;
    setItemLong(dialog, item, k);
    return;
  }
}

int setAllGradeValues(DialogPtr dialog, short item) {
  Str255 t;
  getItemText(dialog, kGradeItemIncrement, t);
  double v = 0;
  parseLengthText(t, &v);
  // Stored before the sign is applied, so the remembered increment stays as typed whichever
  // direction was clicked.
  gGradeIncrement = v;
  if (item == kGradeItemMinusDy || item == kGradeItemMinusDx) v = -v;
  GRuleRec *r = work();
  if (r->kind == kGRuleProportional) {
    SysBeep(1);
    return 0;
  }
  for (int32_t s = 0; s < r->sizeCount; s++) {
    if (s == r->baseSize) continue;
    // A relative rule gets the distance in every size but the base, explicit or not, and with the
    // same sign on both sides of the base.
    if (r->kind != kGRuleAbsolute) {
      r->dists[s] = v;
      continue;
    }
    if (!r->isExplicit[s]) continue;
    // Sizes below the base take the opposite sign: with base size 3 and +0.5, explicit size 2 gets
    // -0.5 and explicit size 4 gets 0.5.
    const double signedV = s < r->baseSize ? -v : v;
    if (item == kGradeItemSetZero) r->deltas[s] = DPoint{0, 0};
    else if (item == kGradeItemMinusDy || item == kGradeItemPlusDy) r->deltas[s].y = signedV;
    else r->deltas[s].x = signedV;
  }
  gGradeEdited = 1;
  interpolateGradeWork();
  refreshGradePageValues(dialog);
  return 1;
}
