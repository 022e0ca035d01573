/*
 * mrkparamdlg.cpp: the marker settings dialog (402).
 */
#include "marker/app/dialogs/mrkparamdlg.h"

#include <math.h>
#include <string.h>

#include <initializer_list>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/commands/mrkutil.h"
#include "marker/app/dialogs/mrkdialogs.h"
#include "marker/app/dialogs/placeadjust.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/foldcmds.h"
#include "marker/app/edit/mrklists.h"
#include "marker/app/edit/mrkundo.h"
#include "marker/app/palette/mrkstatus.h"
#include "marker/app/palette/palscroll.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrktools.h"
#include "marker/app/shell/mrkview.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/bundles.h"
#include "marker/model/fabricmatch.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "services/ui/popupitems.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "shell/windows/scrollbars.h"

// Runs a modal dialog over the current marker's parameter record in three stages that must keep
// their order. doMarkerSettings fills the items, copies the repeat and numbering values into
// gOpening and loops on ModalDialog until Cancel or an OK that readMarkerSettingsItems accepts.
// That routine builds the new values in a local copy and stores them in one assignment, leaving
// the chosen fold mode, the old width and the width answers in a MrkSettingsOutcome and the old
// angle and offsets in gMrkAngleOffsetChange. applyMarkerSettings then compares these with the
// stored record and brings pieces, fold, repeats, numbering and window into line.
DialogPtr gFilterDialog = nullptr;

namespace {

// Values closer together than this count as equal, so tiny differences left by unit conversion do
// not register as a change. The fabric width is also stored with this amount added.
constexpr double kTol = 0.0001;

// Several numbers are used in arithmetic: the fold radios 25 to 28 stand for modes 0 to 3 in
// order, and kStepsA and kStepsB are the first of four consecutive step items (36 to 39 and 42 to
// 45). Renumbering one of these items breaks the mapping.
enum {
  kOK = 1, kCancel = 2, kStartOwn = 8, kStartAny = 9, kMarkerCode = 19, kFabricCode = 20,
  kFabricType = 21, kWidth = 22, kFoldFirst = 25, kFoldLast = 28, kOffsetY = 29, kOffsetX = 30,
  kLength = 31, kGapA = 32, kGapB = 33, kRepeatLength = 34, kRepeatStartA = 35, kStepsA = 36,
  kRepeatWidth = 40, kRepeatStartB = 41, kStepsB = 42, kSpacingA = 46, kSpacingB = 47,
  kDirection = 56, kRepeatOnA = 57, kRepeatOnB = 59, kFrame = 69, kLaneMargin = 72,
  kNumbering = 82, kAcross = 83, kAngle = 85
};
const short kUnitLabels[] = {7, 51, 52, 54, 55, 74, 76};
const short kHiddenAtOpen[] = {23, 24, 75, 76, 77, 78};
// showGroup walks exactly 12 entries, so both group arrays must keep that length.
const short kGroupA[] = {34, 35, 58, 51, 36, 37, 38, 39, 61, 62, 63, 64};
const short kGroupB[] = {40, 41, 60, 52, 42, 43, 44, 45, 65, 66, 67, 68};
const short kStartRadios[] = {kStartOwn, kStartAny};
const short kFoldRadios[] = {25, 26, 27, 28};
const short kFrames[] = {kFrame};

// The second entry stays zeroed and ends the list given to setupPopupItems.
PopupItemRec gDirectionPopup[2];

/* The values when the dialog opened, for the steps after OK. */
struct Opening {
  double repeatLength, repeatWidth, startA, startB, stepsA[4], stepsB[4];
  uint8_t repeatOnA, repeatOnB;
  int32_t numberingBase;
} gOpening;

MrkParamRec *params(void) {
  // Gives the raw pointer inside the handle, or nullptr without a marker or record. The pointer
  // can go stale when memory moves, which is why callers fetch it again at several points instead
  // of holding one throughout.
  return gCurMarker && (*gCurMarker)->params ? *(*gCurMarker)->params : nullptr;
}

/* Item 22: the width in mm as cm ("%2.1f") or inches ("%5.2f"). */
void showWidth(DialogPtr dialog, double mm, bool metric) {
  // The record's millimetres become centimetres first and inches from there: 1500 mm shows as 150
  // or 59.06.
  if (metric) setItemNumber(dialog, kWidth, mm / 10.0);
  else setItemReal(dialog, kWidth, realToText52, mm / 10.0 / 2.54);
}

void showMm(DialogPtr dialog, short item, double mm, bool metric) {
  setItemNumber(dialog, item, cmToShown(mm / 10.0, metric));
}
double readMm(DialogPtr dialog, short item, bool metric) {
  // Inverse of showMm: the shown unit goes back to centimetres, then to the record's millimetres.
  return shownToCm(itemNumber(dialog, item), metric) * 10.0;
}

void setCString(DialogPtr dialog, short item, const char *text) {
  Str255 p;
  cStrToPStr(text ? text : "", p);
  setItemText(dialog, item, p);
}

void showFabricName(DialogPtr dialog, const char *name) {
  // A nil name leaves the item untouched, whereas setCString shows an empty text for nil.
  if (!name) return;
  Str255 text;
  text[0] = 0;
  fabricNameToText(name, text);
  setItemText(dialog, kFabricType, text);
}

void showGroup(DialogPtr dialog, const short *items, bool shown) {
  for (int i = 0; i < 12; i++) {
    if (shown) ShowDialogItem(dialog, items[i]);
    else HideDialogItem(dialog, items[i]);
  }
}


/* A repeat value: negative beeps and gives 0; above the limit (when one is given) beeps and
   gives the limit. */
double checkedRepeat(double v, double limit, bool limited) {
  // With a limit of 400, -3 gives 0, 450 gives 400 and 120 stays 120. A limit of 0 with limited
  // set turns a positive value into 0, so a repeat of zero length cannot keep steps.
  if (v < 0) {
    SysBeep(1);
    return 0.0;
  }
  if (limited && v > limit) {
    SysBeep(1);
    return limit;
  }
  return v;
}

/* The size check for sizes matched across garments, judged with the direction the dialog
   shows: -2 for flips recorded per size, -1 for unequal size counts, else 1. */
int sizeCheckFor(uint8_t direction) {
  // Direction 3 is refused without looking at the garments.
  if (direction == 3) return -2;
  MrkParamRec *p = params();
  const uint8_t keep = p->napMode;
  // The count check receives just the marker, so the direction shown in the dialog is put into the
  // record for the length of the call and the stored one is restored afterwards. The restore goes
  // through a fresh params() because the call may have moved the record.
  p->napMode = direction;
  const int code = checkGarmentSizeCounts(gCurMarker);
  params()->napMode = keep;
  return code;
}

// The pop-up counts its rows from 1 while napMode counts from 0, so row 1 means direction 0.
int16_t directionChoice(void) { return gDirectionPopup[0].choice; }

}  // namespace

short foldModeRadioItem(int32_t foldMode) {
  return (short)(foldMode >= 0 && foldMode <= 2 ? kFoldFirst + foldMode : kFoldLast);
}

void fabricNameToText(const char *name, Str255 text) {
  if (!name) return;
  if (strcmp(name, kVariousFabrics) == 0) GetIndString(text, 1004, 35);
  else cStrToPStr(name, text);
}

// Reads the marker and writes to the items alone, apart from *radioItem, which later tells
// selectFoldModeRadio which button to turn off. The stripe groups are shown or hidden last, from
// the same flags that set their check boxes.
void initMarkerSettingsItems(DialogPtr dialog, short *radioItem) {
  MrkDoc **doc = gCurMarker;
  const bool metric = markerDialogMetric(doc);
  const MrkParamRec *p = params();
  setCString(dialog, kMarkerCode, p->markerCode);
  setCString(dialog, kFabricCode, p->fabricCode);
  showFabricName(dialog, p->fabricName);
  setItemReadOnly(dialog, kFabricType, true);
  p = params();
  showWidth(dialog, p->fabricWidth, metric);
  *radioItem = foldModeRadioItem(p->fabricLayout);
  setRadioGroup(dialog, *radioItem, 4, kFoldRadios);
  setItemNumber(dialog, kOffsetY, p->offsetY);
  setItemNumber(dialog, kOffsetX, p->offsetX);
  // The length is shown in metres whatever unit the dialog uses; 12500 mm reads 12.5.
  setItemNumber(dialog, kLength, p->maxLength / 1000.0);
  setItemNumber(dialog, kGapA, p->gapValueA);
  setItemNumber(dialog, kGapB, p->gapValueB);
  showMm(dialog, kRepeatLength, p->stripeRepeatX, metric);
  showMm(dialog, kRepeatStartA, p->stripeStartX, metric);
  showMm(dialog, kRepeatWidth, p->stripeRepeatY, metric);
  showMm(dialog, kRepeatStartB, p->stripeStartY, metric);
  for (int k = 0; k < 4; k++) {
    showMm(dialog, (short)(kStepsA + k), p->repeatStepsA[k], metric);
    showMm(dialog, (short)(kStepsB + k), p->repeatStepsB[k], metric);
  }
  setItemNumber(dialog, kSpacingA, cmToShown(p->spacingA, metric));
  setItemNumber(dialog, kSpacingB, cmToShown(p->spacingB, metric));
  /* Pieces stored in the marker itself keep the spacing they were made with. */
  const bool ownPieces = (*(*doc)->patDoc)->patterns != nullptr;
  setItemReadOnly(dialog, kSpacingA, ownPieces);
  setItemReadOnly(dialog, kSpacingB, ownPieces);
  setCtlItemValue(dialog, kRepeatOnA, p->matchX ? 1 : 0);
  setCtlItemValue(dialog, kRepeatOnB, p->matchY ? 1 : 0);
  setItemNumber(dialog, kLaneMargin, cmToShown(p->laneMargin, metric));
  setItemLong(dialog, kNumbering, params()->lastWord);
  p = params();
  setCtlItemValue(dialog, kAcross, p->acrossGarments ? 1 : 0);
  setItemNumber(dialog, kAngle, p->grainAngle);
  setRadioGroup(dialog, p->matchAnyCopy ? kStartAny : kStartOwn, 2, kStartRadios);
  // Labels are set before the hiding below because item 76 is in both lists and has to end up
  // hidden.
  for (short item : kUnitLabels) setUnitLabel(dialog, item, metric);
  for (short item : kHiddenAtOpen) HideDialogItem(dialog, item);
  showGroup(dialog, kGroupA, p->matchX != 0);
  showGroup(dialog, kGroupB, p->matchY != 0);
}

void selectFoldModeRadio(DialogPtr dialog, short newItem, short *radioItem) {
  // Off comes before on, so choosing the button that is already on still leaves it on.
  setCtlItemValue(dialog, *radioItem, 0);
  setCtlItemValue(dialog, newItem, 1);
  *radioItem = newItem;
}

void toggleRepeatGroup(DialogPtr dialog, short item) {
  /* The dialog has flipped the check box already. */
  showGroup(dialog, item == kRepeatOnA ? kGroupA : kGroupB, isCtlItemOn(dialog, item));
}

Boolean markerSettingsFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  *itemHit = 0;
  // A press on the pop-up is taken first and ends the filter with true; the item hit goes back
  // through itemHit.
  if (event->what == mouseDown && popupItemClick(dialog, event, itemHit)) return true;
  // The update is drawn here, yet the event still goes on to alertFilter.
  if (event->what == updateEvt && gFilterDialog && GetEventWindow(event) == gFilterDialog)
    DrawDialog(gFilterDialog);
  return alertFilter(dialog, event, itemHit);
}

int confirmFoldModeChange(void) {
  // Without visible pieces there is nothing to disturb, so the answer is 1 and no question
  // appears.
  return hasNoVisiblePieces(gCurMarker) || askByIndex(kAskFoldChange, kAlertCaution) ? 1 : 0;
}

// Takes the negative codes of sizeCheckFor: -1 selects the size count message, any other value the
// one about directions.
void alertGarmentSizeMismatch(int code) { doMessage(code == -1 ? kMsgSizeCounts : kMsgSizesByDirection); }

// The checks come first and each refusal returns 0 before the record is touched; some also put the
// offending item back. After the last refusal the values go into a copy, where an unacceptable
// number is replaced instead of refused. The new fold mode is not stored here: it goes out through
// *out, and applyMarkerSettings makes the change.
int readMarkerSettingsItems(DialogPtr dialog, short *radioItem, MrkSettingsOutcome *out) {
  MrkDoc **doc = gCurMarker;
  const bool metric = markerDialogMetric(doc);
  MrkAngleOffsetChange &ch = gMrkAngleOffsetChange;
  {
    // The old angle and offsets are kept before anything is stored, because applyAngleOffsetChange
    // needs them to turn the patterns by the difference and to go back if the user declines.
    const MrkParamRec *p = params();
    ch = MrkAngleOffsetChange{p->grainAngle, p->offsetX, p->offsetY, 0, 0};
  }
  *out = MrkSettingsOutcome{(int32_t)(*radioItem - kFoldFirst), 0, params()->fabricWidth, 0, 0.0};

  /* The refusals first: nothing is stored until every item has passed. */
  const double angle = itemNumber(dialog, kAngle);
  // Fold modes 1 to 3 require a zero angle; mode 0 takes an angle. An angle under the tolerance
  // passes as zero.
  if (fabs(angle) >= kTol && out->newFoldMode >= 1 && out->newFoldMode <= 3) {
    doMessage(kMsgAngleOnFold);
    return 0;
  }
  // A choice of 0 means no row is selected and keeps the stored direction; otherwise row 2 gives
  // direction 1.
  const uint8_t direction = (uint8_t)(directionChoice() > 0 ? directionChoice() - 1 : params()->napMode);
  if (isCtlItemOn(dialog, kAcross)) {
    const int code = sizeCheckFor(direction);
    if (code < 0) {
      alertGarmentSizeMismatch(code);
      // The box is cleared so that the next OK can pass unless the user checks it again.
      setCtlItemValue(dialog, kAcross, 0);
      return 0;
    }
  }
  long numbering = 0;
  if (!getItemLong(dialog, kNumbering, nullptr, false, false, &numbering)) {
    SysBeep(1);
    return 0;
  }
  if (out->newFoldMode != params()->fabricLayout && !confirmFoldModeChange()) {
    // A declined question sets the radio back to the stored mode, so the dialog shows the record's
    // fold again.
    selectFoldModeRadio(dialog, foldModeRadioItem(params()->fabricLayout), radioItem);
    return 0;
  }
  // The stored width carries the tolerance on top. Typing 150 cm gives 1500.0001 mm, which matches
  // a width stored from the same text and so counts as unmoved.
  const double width = readMm(dialog, kWidth, metric) + kTol;
  const double oldWidth = params()->fabricWidth;
  const bool widthMoved = fabs(width - oldWidth) >= kTol;
  // The question about the pieces appears when the width moved and there are visible pieces to
  // place. Declining it restores the old width in the item and keeps the dialog open.
  if (widthMoved && !hasNoVisiblePieces(doc) &&
      !askWidthChangeOptions(width - oldWidth, &out->keepEdge, &out->shift)) {
    showWidth(dialog, oldWidth, metric);
    return 0;
  }
  // Both strings are allocated before the record changes, so running out of memory is still a
  // refusal that leaves the old codes in place.
  char *markerCode = newItemCString(dialog, kMarkerCode);
  char *fabricCode = newItemCString(dialog, kFabricCode);
  if (!markerCode || !fabricCode) {
    DisposePtr(markerCode);
    DisposePtr(fabricCode);
    allocFailed(nullptr);
    SysBeep(1);
    return 0;
  }

  /* Every item passed: the values with their replacements, then stored at once. */
  MrkParamRec n = *params();
  if (widthMoved) {
    n.fabricWidth = width;
    out->widthChanged = 1;
  }
  // Metres back to millimetres. A changed length sets widthChanged too, since it needs the same
  // rescaling and redrawing; applyMarkerSettings separates the two by comparing widths.
  const double length = itemNumber(dialog, kLength) * 1000.0;
  if (fabs(length - n.maxLength) >= kTol) {
    n.maxLength = length;
    out->widthChanged = 1;
  }
  const double offX = itemNumber(dialog, kOffsetX), offY = itemNumber(dialog, kOffsetY);
  // The limits are exclusive: 99.9 is taken, while 100 beeps and leaves the old offset, which n
  // already holds from the copy.
  if (offX > -100.0 && offX < 100.0) n.offsetX = offX;
  else SysBeep(1);
  if (offY > -100.0 && offY < 100.0) n.offsetY = offY;
  else SysBeep(1);
  // Measured on the values accepted above, so a rejected offset does not count as a change.
  ch.offsetsChanged = fabs(n.offsetX - ch.oldOffsetX) >= kTol || fabs(n.offsetY - ch.oldOffsetY) >= kTol;
  // Here the limits themselves are allowed. An angle beyond 90 degrees either way beeps and the
  // old one stays.
  if (angle >= -90.0 && angle <= 90.0) n.grainAngle = angle;
  else SysBeep(1);
  ch.angleChanged = fabs(n.grainAngle - ch.oldAngle) >= kTol;
  // Each row pairs an item with its record field and the value that replaces a negative entry; the
  // loop below treats the three alike.
  const struct {
    short item;
    double MrkParamRec::*field;
    double fallback;
  } spacing[] = {{kSpacingA, &MrkParamRec::spacingA, gParamValue3},
                 {kSpacingB, &MrkParamRec::spacingB, gParamValue4},
                 {kLaneMargin, &MrkParamRec::laneMargin, gParamValue6}};
  for (const auto &s : spacing) {
    const double v = shownToCm(itemNumber(dialog, s.item), metric);
    if (v < 0) {
      SysBeep(1);
      n.*s.field = s.fallback;
    } else {
      n.*s.field = v;
    }
  }
  n.napMode = direction;
  n.acrossGarments = isCtlItemOn(dialog, kAcross) ? 1 : 0;
  n.lastWord = (int32_t)numbering;
  n.gapValueA = itemNumber(dialog, kGapA);
  n.gapValueB = itemNumber(dialog, kGapB);
  // The checked repeat has to be set before its steps are read, as it is their upper limit: with a
  // repeat of 400 mm a step of 450 becomes 400.
  n.stripeRepeatX = checkedRepeat(readMm(dialog, kRepeatLength, metric), 0, false);
  for (int k = 0; k < 4; k++)
    n.repeatStepsA[k] = checkedRepeat(readMm(dialog, (short)(kStepsA + k), metric), n.stripeRepeatX, true);
  n.stripeRepeatY = checkedRepeat(readMm(dialog, kRepeatWidth, metric), 0, false);
  for (int k = 0; k < 4; k++)
    n.repeatStepsB[k] = checkedRepeat(readMm(dialog, (short)(kStepsB + k), metric), n.stripeRepeatY, true);
  // The starts are held at zero or above but, unlike the steps, may exceed the repeat.
  n.stripeStartX = checkedRepeat(readMm(dialog, kRepeatStartA, metric), 0, false);
  n.stripeStartY = checkedRepeat(readMm(dialog, kRepeatStartB, metric), 0, false);
  n.matchX = isCtlItemOn(dialog, kRepeatOnA) ? 1 : 0;
  n.matchY = isCtlItemOn(dialog, kRepeatOnB) ? 1 : 0;
  n.matchAnyCopy = isCtlItemOn(dialog, kStartAny) ? 1 : 0;

  // The record owns its two code strings. The old ones are released and n, which still holds their
  // pointers from the copy, gets the new ones before it is assigned; otherwise the record would
  // point at released memory.
  MrkParamRec *p = params();
  DisposePtr(p->markerCode);
  DisposePtr(p->fabricCode);
  n.markerCode = markerCode;
  n.fabricCode = fabricCode;
  *p = n;
  // The option flags are derived from the values just stored: an offset on either axis sets
  // offsetFlag, and matching in either direction sets repeatFlag.
  MrkOptionRec *o = *(*doc)->options;
  if (fabs(n.offsetX) >= kTol || fabs(n.offsetY) >= kTol) o->flags |= offsetFlag;
  else o->flags &= ~(uint32_t)offsetFlag;
  if (n.matchX || n.matchY) o->flags |= repeatFlag;
  else o->flags &= ~(uint32_t)repeatFlag;
  return 1;
}

void applyMarkerSettings(const MrkSettingsOutcome &out) {
  MrkDoc **doc = gCurMarker;
  WindowPtr w = gMarkerWindow;
  // The selection's area is invalidated while the selection still exists; clearing it first would
  // leave nothing to invalidate.
  clearMarkerUndo();
  invalSelection();
  clearAllSelection(1);
  const MrkAngleOffsetChange &ch = gMrkAngleOffsetChange;
  if (ch.offsetsChanged || ch.angleChanged) {
    applyAngleOffsetChange();
    invalStatusStrip(w);
  }
  // The record still holds the old fold mode at this point, so the comparison tells whether the
  // user picked another one.
  if (out.newFoldMode != params()->fabricLayout) {
    setFoldMode(out.newFoldMode);
    invalMarkerContent(w);
    invalPaletteCounts(w);
    invalStatusStrip(w);
  }
  const MrkParamRec *p = params();
  // Compares with the values from the dialog's opening, because the record was overwritten on OK.
  bool repeatsMoved = fabs(p->stripeRepeatX - gOpening.repeatLength) >= kTol ||
                      fabs(p->stripeRepeatY - gOpening.repeatWidth) >= kTol ||
                      fabs(p->stripeStartX - gOpening.startA) >= kTol ||
                      fabs(p->stripeStartY - gOpening.startB) >= kTol ||
                      p->matchX != gOpening.repeatOnA || p->matchY != gOpening.repeatOnB;
  for (int k = 0; k < 4; k++)
    repeatsMoved = repeatsMoved || fabs(p->repeatStepsA[k] - gOpening.stepsA[k]) >= kTol ||
                   fabs(p->repeatStepsB[k] - gOpening.stepsB[k]) >= kTol;
  if (repeatsMoved) {
    invalMarkerContent(w);
    (*(*doc)->options)->repeatMode = p->matchX || p->matchY ? 3 : 0;
  }
  if (params()->lastWord != gOpening.numberingBase) renumberAndRedraw(doc);
  if (out.widthChanged) {
    calcMarkerScale(doc);
    // A change of length alone also reaches this block, but then the width equals oldWidth and the
    // pieces stay put. The fitting follows calcMarkerScale because it measures against the fabric
    // rectangle in the options as that of the new width.
    if (fabs(params()->fabricWidth - out.oldWidth) >= kTol && !hasNoVisiblePieces(doc))
      fitPlacementToWidth(out.oldWidth, out.keepEdge, out.shift);
    // Scroll ranges are set before the bars are invalidated, so the bars redraw with the new
    // ranges. Without a window just the outlines are marked.
    if (w) {
      setMarkerScrollRanges(w);
      invalScrollBars(w);
      invalPaletteScrollBars(w);
      invalMarkerPane(w);
      invalStatusStrip(w);
    }
    markAllOutlines(doc);
  }
}

long doMarkerSettings(void) {
  MrkDoc **doc = gCurMarker;
  // Needs a current marker with a parameter record; otherwise the answer is 0 and no dialog opens.
  if (!doc || !(*doc)->params) return 0;
  positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), kMarkerSettingsDialog);
  DialogPtr dialog = GetNewDialog(kMarkerSettingsDialog, nullptr, kWindowInFront);
  if (fatalIfNil(dialog)) return 0;
  MenuHandle menu = GetMenu(kDirectionMenu);
  // The row is napMode + 1, the reverse of the step back in readMarkerSettingsItems.
  gDirectionPopup[0] = PopupItemRec{kDirection, kDirectionMenu, menu, (short)(params()->napMode + 1)};
  gDirectionPopup[1] = PopupItemRec{0, 0, nullptr, 0};
  setupPopupItems(dialog, gDirectionPopup);
  short radio = kFoldFirst;
  initMarkerSettingsItems(dialog, &radio);
  frameUserItems(dialog, kFrames, 1);
  showDialogWithDefault(dialog);
  SelectDialogItemText(dialog, kWidth, 0, 32767);
  // Taken before the loop, since a successful OK replaces these values and applyMarkerSettings
  // needs the earlier ones to see what moved.
  const MrkParamRec *p = params();
  gOpening = Opening{p->stripeRepeatX, p->stripeRepeatY, p->stripeStartX, p->stripeStartY, {}, {},
                     p->matchX, p->matchY, p->lastWord};
  memcpy(gOpening.stepsA, p->repeatStepsA, sizeof gOpening.stepsA);
  memcpy(gOpening.stepsB, p->repeatStepsB, sizeof gOpening.stepsB);
  gFilterDialog = dialog;
  MrkSettingsOutcome out{};
  int stored = 0;
  for (;;) {
    short item = 0;
    ModalDialog(markerSettingsFilter, &item);
    if (item == kOK) {
      // A refusal falls back into the loop with the dialog still open and the user's other entries
      // intact.
      if (readMarkerSettingsItems(dialog, &radio, &out)) {
        stored = 1;
        break;
      }
    } else if (item == kCancel) {
      break;
    } else if (item == kStartOwn || item == kStartAny) {
      setRadioGroup(dialog, item, 2, kStartRadios);
    } else if (item >= kFoldFirst && item <= kFoldLast) {
      selectFoldModeRadio(dialog, item, &radio);
    } else if (item == kRepeatOnA || item == kRepeatOnB) {
      toggleRepeatGroup(dialog, item);
    }
  }
  // The dialog is gone before the values are applied, as applying can ask a question of its own
  // and redraws the marker window.
  DisposeDialog(dialog);
  disposePopupItems();
  gFilterDialog = nullptr;
  if (!stored) return 0;
  applyMarkerSettings(out);
  return 1;
}
