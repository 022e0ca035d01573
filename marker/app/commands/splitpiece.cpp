/*
 * splitpiece.cpp: splitting a placed piece in two (see splitpiece.h).
 */
#include "marker/app/commands/splitpiece.h"

#include <math.h>

#include <initializer_list>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/commands/mrkutil.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/edit/placecmds.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinexform.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"

// Cuts a placed piece into two overlapping halves and keeps the marker's lists, areas and
// selection in step. The side and position of the cut travel in gSplitSide and gSplitPos, set
// either from the dialog or from a half that was cut before, and splitPatInstance reads them from
// there. It cuts the outlines, makes both halves, joins them as partners and only then takes the
// original off, so that a failure leaves the piece in place. The remaining routines let a half
// follow its partner in selection and movement, or turn its outline back.
double gLastSplitValue = 50.0;
int32_t gLastSplitSide = 1;
uint8_t gLastSplitPercent = 1;
// These two must be set before splitPatInstance runs. The position is measured from the chosen
// side, not from the top or left of the box.
int32_t gSplitSide = 1;
double gSplitPos = 0;

namespace {

// A gap smaller than this counts as none, and one cut then serves both halves.
constexpr double kTol = 0.0001;
constexpr double kUnitsPerCm = 5.0;
/* Prompts and units: the unit labels of centimetres and inches. */
constexpr short kUnitList = 1005, kUnitCm = 1, kUnitIn = 4;

// The order matters: initSplitDialog picks the radio item with side - 1 as the index.
const short kSideItems[4] = {kSplitSideFirst, kSplitSideFirst + 1, kSplitSideFirst + 2,
                             kSplitSideFirst + 3};
const short kModeItems[2] = {kSplitPercentItem, kSplitDistanceItem};

// The dialog procedure receives only the dialog, so the piece reaches it through this variable,
// which is set only while askSplitPiece runs.
PatInstance **gSplitPiece = nullptr;
uint8_t gSplitConfirmed = 0;

MrkDoc **cur(void) { return gCurMarker; }

// Without a marker or a pattern document the code is 1, centimetres.
uint8_t unitCode(void) {
  MrkDoc **doc = cur();
  return doc && (*doc)->patDoc ? (*(*doc)->patDoc)->units : 1;
}

// The outline's data goes before the handle through which it is reached. Null is accepted, so
// failure paths can pass whatever they have.
void freeCut(PieceOutlineRec **o) {
  if (!o) return;
  freeOutlineData(o);
  DisposeHandle((Handle)o);
}

void initSplitDialog(DialogPtr dialog) {
  setItemIndString(dialog, kSplitUnitItem, kUnitList, unitCode() == 1 ? kUnitCm : kUnitIn);
  Str255 text;
  realToText1(gLastSplitValue, text);
  SetDialogItemText(dialog, kSplitValueItem, text);
  SelectDialogItemText(dialog, kSplitValueItem, 0, 32767);
  setRadioGroup(dialog, gLastSplitPercent ? kSplitPercentItem : kSplitDistanceItem, 2, kModeItems);
  // A stored side outside 1 to 4 falls back to 1, which keeps the index into kSideItems within the
  // array.
  const int32_t side = gLastSplitSide >= 1 && gLastSplitSide <= 4 ? gLastSplitSide : 1;
  setRadioGroup(dialog, kSideItems[side - 1], 4, kSideItems);
}

/* Item 1: the answer read; false (after the beep) when it is refused. */
bool readSplitDialog(DialogPtr dialog) {
  MrkDoc **doc = cur();
  const PatInstance &p = **gSplitPiece;
  const double lane = gMrkPlaceHooks.laneMargin(doc);
  Str255 text;
  getItemText(dialog, kSplitValueItem, text);
  double v = 0;
  textToReal(text, &v);
  const short sideItem = getRadioGroupItem(dialog, 4, kSideItems);
  // Item 9 gives side 9 - 7 + 1 = 3; with no radio button on, side 1 is used.
  const int32_t side = sideItem < 0 ? 1 : sideItem - kSplitSideFirst + 1;
  const int percent = getRadioGroupItem(dialog, 2, kModeItems) == kSplitPercentItem;
  double pos = 0;
  if (!splitPositionFor(v, side, percent, p.right - p.left, p.bottom - p.top, lane, unitCode(),
                        &pos)) {
    SysBeep(1);
    return false;
  }
  // The answers are stored only once the position has been accepted, so a refused value or Cancel
  // leaves the previous ones for the next time.
  gSplitSide = side;
  gSplitPos = pos;
  gLastSplitPercent = percent ? 1 : 0;
  gLastSplitValue = v;
  gLastSplitSide = side;
  gSplitConfirmed = 1;
  return true;
}

void splitDialogProc(DialogPtr dialog) {
  initSplitDialog(dialog);
  showDialogWithDefault(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == 1) {
      // A refused answer falls through to the next ModalDialog call with the items as the user
      // left them.
      if (readSplitDialog(dialog)) return;
    } else if (item == 2) {
      return;
    } else if (item >= kSplitSideFirst && item < kSplitSideFirst + 4) {
      setRadioGroup(dialog, item, 4, kSideItems);
    } else if (item == kSplitPercentItem || item == kSplitDistanceItem) {
      setRadioGroup(dialog, item, 2, kModeItems);
    } else if (item == kSplitUnitItem) {
      // A click on the unit label chooses the distance mode, to which the unit belongs.
      setRadioGroup(dialog, kSplitDistanceItem, 2, kModeItems);
    }
  }
}

// True only when the entry has a partner and that partner comes directly after it in the list.
bool partnerFollows(MPieceRec **e) { return (*e)->partner && (*e)->partner == (*e)->next; }

/* Failure: the outlines not yet owned freed, the halves made purged; the piece as it was. */
int failSplit(PieceOutlineRec **a, PieceOutlineRec **b, PatInstance **h1, PatInstance **h2) {
  freeCut(a);
  freeCut(b);
  for (PatInstance **h : {h1, h2})
    if (h) (*h)->flags = (uint8_t)(((*h)->flags | kInstHidden) & ~kInstSelected);
  if (h1 || h2) purgeHiddenInstances(cur());
  return 0;
}

}  // namespace

int splitPositionFor(double v, int32_t side, int percent, int32_t w, int32_t h,
                     double laneMarginCm, uint8_t unitCode, double *position) {
  *position = 0;
  // Written as a negation so that a value that is not a number is refused along with 0 and
  // negatives.
  if (!(v > 0) || side < 1 || side > 4) return 0;
  // Sides 3 and 4 measure along the width, sides 1 and 2 along the height.
  const double extent = side >= 3 ? w : h;
  const double margin = kUnitsPerCm * laneMarginCm;
  if (percent) {
    // A percentage depends on neither the unit nor the lane margin: 25 on an extent of 400 gives
    // 100.
    if (v < 1 || v > 99) return 0;
    *position = extent * v / 100.0;
    return 1;
  }
  double d = v;
  if (unitCode == 2) d *= 2.54;
  d *= kUnitsPerCm;
  // The sum is in model units. 10 inches are 25.4 cm or 127 units; with a margin of 1 cm, 5 units,
  // the extent must be at least 127 + 5 + 10 = 142.
  if (d + margin + 10 > extent) return 0;
  *position = d;
  return 1;
}

int askSplitPiece(PatInstance **piece) {
  if (!piece) return 0;
  gSplitPiece = piece;
  // Cleared first, so that Cancel, or a dialog whose procedure never runs, answers 0.
  gSplitConfirmed = 0;
  runModalDialog(kSplitDialogId, splitDialogProc);
  gSplitPiece = nullptr;
  return gSplitConfirmed;
}

// Takes over the outline whatever happens: after a nil result the caller must not free it or use
// it again.
PatInstance **newSplitHalf(PatInstance **piece, PieceOutlineRec **outline, double x, double y) {
  MrkDoc **doc = cur();
  PatInstance **h = (PatInstance **)NewHandleClear((Size)sizeof(PatInstance));
  if (allocFailed(h)) {
    freeCut(outline);
    return nullptr;
  }
  (*h)->entry = (*piece)->entry;
  (*h)->position = makeDPt(x, y);
  (*h)->flags = (uint8_t)(kInstSelected | ((*piece)->flags & kInstSetAside));
  (*h)->bundle = (*piece)->bundle;
  (*h)->flipParity = (*piece)->flipParity;
  (*h)->splitOrientation = (*piece)->orientation;
  (*h)->splitFlips = (*piece)->flipParity;
  (*h)->rotCos = 1;
  /* The outline becomes the marker's; on failure it has been freed. */
  if (!SetpatINstancePolyData(h, kOrientFree, outline)) {
    // The instance count has not been raised and no list holds the half yet, so only its own
    // handle is left to dispose of.
    DisposeHandle((Handle)h);
    return nullptr;
  }
  updatePatInstanceBox(h);
  (*doc)->instanceCount++;
  // The id is taken after this step, so a half that cannot be listed uses up no id.
  if (!insertInstanceInLists(h, 1, doc)) {
    disposePatInstance(h, doc);
    return nullptr;
  }
  (*h)->id = (*doc)->nextInstanceId++;
  return h;
}

// The cuts are made from the piece's present outline, and both halves start at the piece's own
// position, so together they cover the place where it lay.
int splitPatInstance(PatInstance **piece, double gap, PatInstance ***first, PatInstance ***second) {
  *first = *second = nullptr;
  MrkDoc **doc = cur();
  if (!doc || !piece || !(*piece)->entry || !outlineHoldsData((*piece)->outline)) return 0;
  const double g = fabs(gap);
  // This points straight into the outline's block, so it is used only for the arithmetic below,
  // before the calls that allocate.
  const double *box = (*(*piece)->outline)->box;
  const int32_t side = gSplitSide;
  double p;
  // Turns the distance from the chosen side into one from the low edge of the box: on a height of
  // 300, position 100 from side 2 gives p = 200.
  switch (side) {
    case 1: p = gSplitPos; break;
    case 2: p = (box[3] - box[1]) - gSplitPos; break;
    case 3: p = gSplitPos; break;
    case 4: p = (box[2] - box[0]) - gSplitPos; break;
    default: return 0;
  }
  const int axis = side <= 2 ? 0 : 1;
  const int32_t code = (*piece)->orientation;
  const int pairFirst = partnerFollows((*piece)->entry);
  /* A keeps the side of larger coordinates from p - g on, B the other up to p + g: each half
     reaches the gap beyond the line. */
  PieceOutlineRec **lowB = nullptr;
  // With p = 200 and g = 5 this cut gives B everything up to 205. Its high part starts at 205 as
  // well and can serve as A only when there is no gap.
  PieceOutlineRec **highA = makeFoldedPoly((*piece)->outline, &lowB, axis, 1, code, pairFirst,
                                           p + g);
  if (!highA) return failSplit(nullptr, lowB, nullptr, nullptr);
  if (g >= kTol) {
    freeCut(highA);
    PieceOutlineRec **lowDrop = nullptr;
    // The second cut, at 195 in the same example, gives A its extra strip, so the halves overlap
    // by 2 * g = 10. Its low part is not wanted.
    highA = makeFoldedPoly((*piece)->outline, &lowDrop, axis, 1, code, pairFirst, p - g);
    freeCut(lowDrop);
    if (!highA) return failSplit(nullptr, lowB, nullptr, nullptr);
  }
  const DPoint at = (*piece)->position;
  PatInstance **b = newSplitHalf(piece, lowB, at.x, at.y);
  // newSplitHalf has already disposed of lowB here, so only highA is still to be freed. In the
  // same way only half b remains to be undone if the next call fails.
  if (!b) return failSplit(highA, nullptr, nullptr, nullptr);
  PatInstance **a = newSplitHalf(piece, highA, at.x, at.y);
  if (!a) return failSplit(nullptr, nullptr, b, nullptr);
  // These are the inputs of the cut and not the derived p, so that splitLikeSource can feed them
  // back unchanged.
  for (PatInstance **h : {a, b}) {
    (*h)->splitSide = side;
    (*h)->splitPos = gSplitPos;
    (*h)->splitGap = gap;
  }
  joinSplitHalves(a, b);
  // Comes last because nothing after it can fail; up to here the piece itself has not been
  // changed.
  takeOffSplitPiece(piece, 1);
  *first = a;
  *second = b;
  return 1;
}

int splitPieceInTwo(PatInstance **piece, PatInstance ***first, PatInstance ***second) {
  *first = *second = nullptr;
  MrkDoc **doc = cur();
  if (!doc) return 0;
  // Done while the old selection still stands; the second call below covers the new one.
  invalSelection();
  const double gap = kUnitsPerCm * gMrkPlaceHooks.laneMargin(doc);
  PatInstance **a = nullptr, **b = nullptr;
  if (!splitPatInstance(piece, gap, &a, &b)) return 0;
  (*a)->flags &= (uint8_t)~kInstSelected;
  (*b)->flags &= (uint8_t)~kInstSelected;
  checkAllOverlaps();
  clearPieceSelection(1);
  // The halves were made with the selected bit set, which was cleared above; they are now selected
  // through the regular routine, after the old selection has been dropped.
  selectPatInstance(a);
  selectPatInstance(b);
  invalMrkSelSummary();
  invalSelection();
  gMrkRedrawHooks.invalStatusStrip();
  *first = a;
  *second = b;
  return 1;
}

void joinSplitHalves(PatInstance **first, PatInstance **second) {
  MrkDoc **doc = cur();
  (*first)->link = second;
  (*second)->link = first;
  (*first)->linkCounts = 1;
  (*second)->linkCounts = 0;
  for (PatInstance **h : {first, second}) {
    double area = 0, perimeter = 0, third = 0;
    // The measured area can carry a sign, so its absolute value is stored. A half that is set
    // aside gets its own area but adds nothing to the used area.
    outlineMeasures((*h)->outline, &area, &perimeter, &third);
    (*h)->ownArea = fabs(area);
    if (!((*h)->flags & kInstSetAside) && doc && (*doc)->params)
      (*(*doc)->params)->usedArea += (*h)->ownArea;
  }
}

void takeOffSplitPiece(PatInstance **piece, int redraw) {
  (*piece)->link = piece;
  (*piece)->linkCounts = 0;
  // The piece is linked to itself with linkCounts 0 just for this call, which makes it pass for a
  // second half whose partner keeps the stock. The link is cleared afterwards so that the hidden
  // piece has no partner.
  removePatInstance(piece, cur(), redraw);
  (*piece)->link = nullptr;
}

int splitLikeSource(PatInstance **source, PatInstance **piece, PatInstance ***first,
                    PatInstance ***second) {
  *first = *second = nullptr;
  // An instance that was never split has side 0 from its cleared record and is refused here.
  if (!source || (*source)->splitSide < 1 || (*source)->splitSide > 4) return 0;
  // Overwrites the shared side and position and leaves them so; the dialog's remembered answers
  // are not touched.
  gSplitSide = (*source)->splitSide;
  gSplitPos = (*source)->splitPos;
  PatInstance **a = nullptr, **b = nullptr;
  if (!splitPatInstance(piece, (*source)->splitGap, &a, &b)) return 0;
  (*a)->flags &= (uint8_t)~kInstSelected;
  (*b)->flags &= (uint8_t)~kInstSelected;
  *first = a;
  *second = b;
  return 1;
}

void selectSplitPartners(MrkDoc **doc) {
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p; p = getNextPatInstance(&c))
    if ((*p)->link && ((*(*p)->link)->flags & kInstSelected)) selectPatInstance(p);
}

void moveSplitPartners(MrkDoc **doc, double dx, double dy) {
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p; p = getNextPatInstance(&c)) {
    // Skipping selected pieces also guards against a double move: a half moved below is selected
    // first, so it is passed over if the walk meets it again.
    if (!(*p)->link || ((*p)->flags & kInstSelected)) continue;
    if (!((*(*p)->link)->flags & kInstSelected)) continue;
    // The old place is marked for redrawing before the move, while the piece still lies there.
    invalPatInstance(p);
    selectPatInstance(p);
    movePatInstance(p, dx, dy);
  }
}

int rebuildSplitHalfOutline(PatInstance **half, int32_t code) {
  MrkDoc **doc = cur();
  if (!half || !doc || !outlineHoldsData((*half)->outline)) return 0;
  double c = (*half)->rotCos, s = (*half)->rotSin;
  // Negating both cosine and sine adds a half turn to the rotation, which is combined here with
  // the left-right flip undone below.
  if ((*half)->flipParity & kParityLeftRight) {
    c = -c;
    s = -s;
  }
  // The negated sine gives the opposite turn: a half turned by 90 degrees (cosine 0, sine 1) is
  // turned back with (0, -1).
  PieceOutlineRec **turned = rotatePieceOutline((*half)->outline, c, -s);
  if (!turned) return 0;
  // Each step makes a new outline and frees the one before it. The half keeps its present outline
  // until all steps have succeeded, so a failure leaves it unchanged.
  for (int axis : {0, 1}) {
    const uint8_t bit = axis == 0 ? kParityTopBottom : kParityLeftRight;
    if (!((*half)->flipParity & bit)) continue;
    PieceOutlineRec **m = mirrorPieceOutline(turned, axis);
    freeCut(turned);
    if (!m) return 0;
    turned = m;
  }
  if (code == kOrientHalfTurn) {
    PieceOutlineRec **r = rotatePieceOutline(turned, -1, 0);
    freeCut(turned);
    if (!r) return 0;
    turned = r;
  }
  // Until the marker accepts the outline it belongs to this routine, which must free it on
  // failure.
  if (!addPieceOutline(turned, doc)) {
    freeCut(turned);
    return 0;
  }
  (*half)->outline = turned;
  updatePatInstanceBox(half);
  return 1;
}
