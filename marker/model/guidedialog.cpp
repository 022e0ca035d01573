/*
 * guidedialog.cpp: the dialog of a new guide line (see guidedialog.h).
 */
#include "marker/model/guidedialog.h"

#include "geometry/units.h"
#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/sound.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/util/numbertext.h"

namespace {

// Lets the user type a distance and pick an edge, and turns them into a guide line in the current
// marker. The modal loop keeps running until a line is added or the user cancels; applying does
// the checks and the model change, and its result decides whether the loop ends. Success travels
// back to the runner through a file-level flag, because the dialog procedure returns nothing.
const short kChoices[] = {kNewGuideFromStart, kNewGuideFromEnd, kNewGuideFromTop,
                          kNewGuideFromBottom};
constexpr short kChoiceCount = 4;
/* What the split-line box hides: the choices along the fabric and their heading. */
const short kAlongItems[] = {kNewGuideAlongTitle, kNewGuideFromTop, kNewGuideFromBottom};

// Cleared before each run, so a cancelled dialog can't report the success of an earlier one.
bool gLineAdded = false;

// Returns false so that a failed check can beep and leave in one statement; the loop then stays
// open for another try.
bool refuse(void) {
  SysBeep(1);
  return false;
}

void newGuideLineItemProc(DialogPtr dialog) {
  initNewGuideLineDialog(dialog);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    if (item == 1) {
      if (applyNewGuideLineDialog(dialog)) {
        gLineAdded = true;
        return;
      }
    } else if (item == 2) {
      return;
    } else if (item == kNewGuideSplitBox) {
      /* The dialog manager has turned the box over already. */
      const bool split = isCtlItemOn(dialog, kNewGuideSplitBox);
      for (short hidden : kAlongItems) {
        if (split) HideDialogItem(dialog, hidden);
        else ShowDialogItem(dialog, hidden);
      }
      // The choices along the fabric are now hidden, so one of them must not stay selected unseen.
      if (split) setGuideLineChoice(dialog, kNewGuideFromStart);
    } else if (item >= kNewGuideFromStart && item <= kNewGuideFromBottom) {
      // The range test relies on the four choice items having consecutive numbers.
      setGuideLineChoice(dialog, item);
    }
  }
}

}  // namespace

short markerUnitLabelEntry(void) {
  return currentMarkerUnits() == kUnitsMetric ? kUnitLabelCm : kUnitLabelIn;
}

bool runNewGuideLineDialog(void) {
  gLineAdded = false;
  runModalDialog(kNewGuideDialogId, newGuideLineItemProc);
  return gLineAdded;
}

void initNewGuideLineDialog(DialogPtr dialog) {
  static const unsigned char kZero[] = {1, '0'};
  SetDialogItemText(dialog, kNewGuideDistance, kZero);
  // The range covers the whole text, so the first typing replaces the 0.
  SelectDialogItemText(dialog, kNewGuideDistance, 0, 32767);
  setGuideLineChoice(dialog, kNewGuideFromStart);
  setItemIndString(dialog, kNewGuideUnit, kUnitLabelList, markerUnitLabelEntry());
}

void setGuideLineChoice(DialogPtr dialog, short item) {
  setRadioGroup(dialog, item, kChoiceCount, kChoices);
}

short getGuideLineChoice(DialogPtr dialog) {
  return getRadioGroupItem(dialog, kChoiceCount, kChoices);
}

bool applyNewGuideLineDialog(DialogPtr dialog) {
  MrkDoc **doc = gCurMarker;
  Str255 text;
  getItemText(dialog, kNewGuideDistance, text);
  double cm = 0.0;
  /* A text that cannot be read is refused like a negative one, rather than taken as 0. */
  if (!parseLengthText(text, &cm) || cm < 0.0) return refuse();
  const double d = cm * kModelUnitsPerCm;
  const MrkDRect fabric = (*(*doc)->options)->fabricRect;
  const double length = (*(*doc)->options)->markerLength;
  const bool split = isCtlItemOn(dialog, kNewGuideSplitBox);
  double position;
  bool fixedY;
  switch (getGuideLineChoice(dialog)) {
    case kNewGuideFromStart:
      if (d > fabric.right) return refuse();
      position = d, fixedY = false;
      break;
    case kNewGuideFromEnd:
      // Measured back from the marker's length, not the fabric's right edge: with length 500, a
      // distance of 120 gives 380, 500 gives 0 and is accepted, 501 gives -1 and is refused.
      position = length - d, fixedY = false;
      if (position < 0.0) return refuse();
      break;
    case kNewGuideFromTop:
      if (d > fabric.bottom) return refuse();
      position = d, fixedY = true;
      break;
    case kNewGuideFromBottom:
      position = fabric.bottom - d, fixedY = true;
      if (position < 0.0) return refuse();
      break;
    default:
      return false;
  }
  // Reached only once the distance has passed, so a refused entry leaves the selection alone.
  gMrkShellHooks.invalSelection(doc);
  gMrkShellHooks.clearAllSelection(1);
  if (split) fixedY = false;
  // A line along the fabric is placed by its y, a line across it by its x; the other coordinate
  // stays 0.
  GuideLineRec **line = newGuideLine(fixedY ? DPoint{0.0, position} : DPoint{position, 0.0}, fixedY);
  if (!line) return false;  /* memory is short: nothing added, the shared flag reports it */
  if (split) (*line)->flags |= kGuideSplit;
  addGuideLineCounted(line, doc);
  invalGuideLine(line, doc);
  return true;
}
