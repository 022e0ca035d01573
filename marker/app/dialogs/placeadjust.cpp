/*
 * placeadjust.cpp: placed pieces after a change of the fabric width, the piece angle or the
 * offsets.
 */
#include "marker/app/dialogs/placeadjust.h"

#include <math.h>
#include <stdio.h>

#include "marker/app/commands/mrkutil.h"
#include "marker/app/dialogs/mrkdialogs.h"
#include "marker/app/edit/groupcmds.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/refresh.h"
#include "patmodel/patxform.h"
#include "platform/toolbox/sound.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"

// Moves placed pieces after the fabric or the patterns under them have changed. The width path
// asks in a small dialog how pieces should react, and fitPlacementToWidth then shifts them or lays
// them against an edge. The angle and offset path reads the old values from gMrkAngleOffsetChange,
// which must be filled beforehand, turns the patterns, rebuilds the outlines, sums the area again
// and pulls pieces back inside. Both paths end in flushToEdgeDelta, which measures against the
// fabric rectangle of gCurMarker.
MrkAngleOffsetChange gMrkAngleOffsetChange;

namespace {

constexpr double kTol = 0.0001;
// Positions are in model units, five to the centimetre, while the record's widths and gaps are
// millimetres.
constexpr double kUnitsPerCm = 5.0;

enum { kOK = 1, kCancel = 2, kKeepEdgeBox = 3, kShiftBox = 4, kRangeText = 5, kShiftText = 6,
       kUnitText = 7 };

MrkParamRec *params(MrkDoc **doc) { return doc && (*doc)->params ? *(*doc)->params : nullptr; }
MrkOptionRec *options(MrkDoc **doc) { return doc && (*doc)->options ? *(*doc)->options : nullptr; }

/* The width-change dialog converts to inches only for unit code 2. */
bool widthDialogInInches(void) {
  return gCurMarker && (*gCurMarker)->patDoc && (*(*gCurMarker)->patDoc)->units == 2;
}

// 20 mm is 2 cm and so 10 model units.
double mmToUnits(double mm) { return mm / 10.0 * kUnitsPerCm; }

void layAgainst(int direction, PatInstance **piece, bool withGroup) {
  double distance = 0.0;
  DPoint delta = {0.0, 0.0};
  // Nothing moves when the piece has no usable outline or already lies flush.
  if (!flushToEdgeDelta(direction, piece, &distance, &delta)) return;
  if (withGroup) moveWithGroup(piece, delta.x, delta.y);
  else movePatInstance(piece, delta.x, delta.y);
}

}  // namespace

/* ---------------------------------------------------------------- dialog 406 */

void initWidthChangeItems(DialogPtr dialog, double change) {
  // The range is shown without a sign: a change of -30 mm offers 0 to 3 cm. widthChangeShift
  // supplies the direction later.
  double shown = fabs(change) / 10.0;
  if (widthDialogInInches()) shown /= 2.54;
  Str255 number, text;
  realToText1(shown, number);
  char digits[260], all[270];
  pStrToCStr(number, digits);
  snprintf(all, sizeof all, "(0-%s)", digits);
  cStrToPStr(all, text);
  setItemText(dialog, kRangeText, text);
  setCtlItemValue(dialog, kKeepEdgeBox, 0);
  setCtlItemValue(dialog, kShiftBox, 0);
  setItemIndString(dialog, kUnitText, kMrkUnitList, widthDialogInInches() ? kMrkUnitInch : kMrkUnitCm);
}

double widthChangeShift(DialogPtr dialog, double change) {
  if (!isCtlItemOn(dialog, kShiftBox)) return 0.0;
  // The typed sign is dropped and the text, in cm or inches, becomes millimetres.
  double v = fabs(itemNumber(dialog, kShiftText) * 10.0);
  if (widthDialogInInches()) v *= 2.54;
  // The shift takes the sign of the width change and never goes beyond it. With a change of -30
  // mm, typing 5 cm gives -30 and typing 2 cm gives -20.
  return change < 0 ? fmax(-v, change) : fmin(v, change);
}

// Returns 1 for OK and 0 for Cancel or a dialog that could not be created; *keepEdge and *shift
// are written on OK alone.
int askWidthChangeOptions(double change, uint8_t *keepEdge, double *shift) {
  positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), kWidthChangeDialog);
  DialogPtr dialog = GetNewDialog(kWidthChangeDialog, nullptr, kWindowInFront);
  if (fatalIfNil(dialog)) return 0;
  initWidthChangeItems(dialog, change);
  showDialogWithDefault(dialog);
  setItemNumber(dialog, kShiftText, 0.0);
  setItemReadOnly(dialog, kShiftText, true);
  int result = 0;
  for (;;) {
    short item = 0;
    ModalDialog(alertFilter, &item);
    if (item == kOK) {
      *keepEdge = isCtlItemOn(dialog, kKeepEdgeBox) ? 1 : 0;
      *shift = widthChangeShift(dialog, change);
      result = 1;
      break;
    }
    if (item == kCancel) break;
    if (item == kShiftBox) {
      /* The dialog has flipped the box already. */
      const bool on = isCtlItemOn(dialog, kShiftBox);
      // The text can be edited while the box is on, and either switch resets it to 0, so an
      // earlier number does not linger.
      setItemReadOnly(dialog, kShiftText, !on);
      setItemNumber(dialog, kShiftText, 0.0);
      if (on) SelectDialogItemText(dialog, kShiftText, 0, 32767);
    }
  }
  DisposeDialog(dialog);
  return result;
}

/* ---------------------------------------------------------------- the placement */

int flushToEdgeDelta(int direction, PatInstance **piece, double *distance, DPoint *delta) {
  *distance = 0.0;
  *delta = DPoint{0.0, 0.0};
  MrkOptionRec *o = options(gCurMarker);
  if (!o || !piece || !outlineHoldsData((*piece)->outline)) return 0;
  // The outline's box is relative to the piece's position, in the order left, top, right, bottom.
  // With a fabric top of 0, a position y of 12 and a box top of -4, the piece begins at 8 and the
  // delta is -8.
  const double *b = (*(*piece)->outline)->box;
  const DPoint p = (*piece)->position;
  const MrkDRect &f = o->fabricRect;
  switch (direction) {
    case kFlushLeft: delta->x = f.left - (p.x + b[0]); *distance = delta->x; break;
    case kFlushRight: delta->x = f.right - (p.x + b[2]); *distance = delta->x; break;
    case kFlushTop: delta->y = f.top - (p.y + b[1]); *distance = delta->y; break;
    case kFlushBottom: delta->y = f.bottom - (p.y + b[3]); *distance = delta->y; break;
    default: return 0;
  }
  // *distance and *delta are filled in even when the answer is 0 because the piece is as good as
  // flush.
  return fabs(*distance) >= kTol ? 1 : 0;
}

void fitPlacementToWidth(double oldWidth, uint8_t keepEdge, double shift) {
  MrkDoc **doc = gCurMarker;
  MrkParamRec *p = params(doc);
  MrkOptionRec *o = options(doc);
  if (!p || !o) return;
  const double newWidth = p->fabricWidth;
  MrkCursor c;
  // Without the edge option the pieces move by the shift alone, and no shift means nothing to do.
  if (!keepEdge) {
    if (fabs(shift) < kTol) return;
    const double dy = mmToUnits(shift);
    for (PatInstance **pc = getFirstPatInstance(kOrderTop, doc, &c); pc; pc = getNextPatInstance(&c))
      moveWithGroup(pc, 0.0, dy);
    return;
  }
  /* The band at the bottom edge whose pieces follow the edge. */
  double bandTop = o->fabricRect.bottom;
  // On wider fabric the band starts one gap above the old bottom edge. Going from 1500 to 1600 mm
  // with a gap of 5 and the new bottom at 800 units, it starts at 800 - 52.5 = 747.5. On narrower
  // fabric it starts at the new edge itself, which catches the pieces that touch or cross it.
  if (oldWidth < newWidth) bandTop -= mmToUnits(newWidth - oldWidth + p->gapValueA);
  if (fabs(shift) >= kTol) {
    const double dy = mmToUnits(shift);
    double topBand = mmToUnits(p->gapValueA);
    // On narrower fabric the shift is negative, so subtracting it deepens the top band: a gap of 5
    // mm and a shift of -12 mm give 2.5 + 6 = 8.5 units. Pieces starting within it are laid
    // against the top instead of being shifted over the edge.
    if (oldWidth > newWidth) topBand -= (double)(int32_t)ceil(dy);
    PatInstance **pc = getFirstPatInstance(kOrderTop, doc, &c);
    // Relies on the list running by top position: the first piece below the band ends this loop,
    // and the next one carries on from the same cursor.
    for (; pc && (*pc)->top < topBand; pc = getNextPatInstance(&c)) layAgainst(kFlushTop, pc, true);
    for (; pc; pc = getNextPatInstance(&c)) {
      if ((*pc)->bottom < bandTop) moveWithGroup(pc, 0.0, dy);
      else layAgainst(kFlushBottom, pc, true);
    }
    return;
  }
  // Runs from the bottom order and stops at the first piece ending above the band, so the rest
  // keep their place.
  for (PatInstance **pc = getFirstPatInstance(kOrderBottom, doc, &c); pc && (*pc)->bottom >= bandTop;
       pc = getNextPatInstance(&c))
    layAgainst(kFlushBottom, pc, true);
}

void sumPlacedArea(MrkDoc **doc) {
  MrkParamRec *p = params(doc);
  if (!p) return;
  double area = 0.0;
  MrkCursor c;
  for (PatInstance **pc = getFirstPatInstance(kOrderLeft, doc, &c); pc; pc = getNextPatInstance(&c)) {
    // Pieces set aside and pieces without a list entry add no area.
    if (((*pc)->flags & kInstSetAside) || !(*pc)->entry) continue;
    const double a = (*(*pc)->entry)->area;
    // Orientation codes above kOrientFree count half the entry's area.
    area += (*pc)->orientation > kOrientFree ? a / 2.0 : a;
  }
  (*(*doc)->params)->usedArea = area;
}

void keepPiecesInsideFabric(MrkDoc **doc) {
  MrkOptionRec *o = options(doc);
  if (!o) return;
  // layAgainst measures against the fabric of gCurMarker, so doc stands in for it during the walk
  // and the previous marker is put back at the end.
  MrkDoc **saved = gCurMarker;
  gCurMarker = doc;
  MrkCursor c;
  for (PatInstance **pc = getFirstPatInstance(kOrderLeft, doc, &c); pc; pc = getNextPatInstance(&c)) {
    const int32_t code = (*pc)->orientation;
    const MrkDRect f = (*(*doc)->options)->fabricRect;
    // Pieces with a fold orientation are brought to their edge wherever they lie. Others move just
    // when they stick out, with the bottom tested first, so a piece taller than the fabric ends up
    // against the bottom. Groups are not taken along.
    if (code == kOrientFoldFirst || code == kOrientFoldFirstX) layAgainst(kFlushTop, pc, false);
    else if (code == kOrientFoldSecond || code == kOrientFoldSecondX) layAgainst(kFlushBottom, pc, false);
    else if ((*pc)->bottom > f.bottom) layAgainst(kFlushBottom, pc, false);
    else if ((*pc)->top < f.top) layAgainst(kFlushTop, pc, false);
  }
  gCurMarker = saved;
}

int applyAngleOffsetChange(void) {
  MrkDoc **doc = gCurMarker;
  MrkParamRec *p = params(doc);
  if (!p || !(*doc)->garments) return 0;
  MrkAngleOffsetChange &ch = gMrkAngleOffsetChange;
  const bool hasEntries = (*doc)->pieces != nullptr;
  // A new angle is asked about in any case; new offsets alone are asked about when the marker has
  // a piece list, and are otherwise accepted silently.
  const bool asked = ch.angleChanged ? true : hasEntries;
  if (asked && !askByIndex(ch.angleChanged ? kAskTurnPatterns : kAskApplyOffsets, kAlertCaution)) {
    // Declining puts back the angle, if it changed, and both offsets, since the record already
    // holds the new values.
    p = params(doc);
    if (ch.angleChanged) p->grainAngle = ch.oldAngle;
    p->offsetX = ch.oldOffsetX;
    p->offsetY = ch.oldOffsetY;
    return 0;
  }
  if (ch.angleChanged) {
    // The patterns already carry the old angle, so they turn by the difference: from 10 to 25
    // degrees is 15 degrees, about 0.262 radians.
    const double d = (params(doc)->grainAngle - ch.oldAngle) / 180.0 * M_PI;
    const double cs = cos(d), sn = sin(d);
    for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
      for (int32_t k = 0; k < (*g)->pieceCount && k < kMrkMaxPieces; k++)
        if ((*g)->piecePats[k]) rotatePat((*g)->piecePats[k], DPoint{0.0, 0.0}, cs, sn);
  }
  if (hasEntries) {
    // Outlines come first because the steps after them build on the result: instances are
    // refreshed from the outlines, and keepPiecesInsideFabric reads the refreshed boxes. Swapping
    // them would place pieces by their old shape.
    for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
      for (int32_t k = 0; k < (*g)->pieceCount && k < kMrkMaxPieces; k++)
        if ((*g)->pieceByte3[k] == 0) rebuildPieceOutlines(g, k);
    purgeHiddenInstances(doc);
    refreshPatInstanceOutlines(doc);
    sumPlacedArea(doc);
    keepPiecesInsideFabric(doc);
  }
  // Offsets leave the patterns themselves as they were, so the palette is laid out again after a
  // turn alone.
  if (ch.angleChanged) relayoutPaletteCells(gMarkerWindow, -1);
  return 1;
}
