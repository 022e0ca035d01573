/*
 * lanesdlg.cpp: the lanes (433) and bands (434) of the fabric width.
 */
#include "marker/app/dialogs/lanesdlg.h"

#include <math.h>

#include "marker/app/commands/mrkutil.h"
#include "marker/app/dialogs/mrkdialogs.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/sound.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"

namespace {

// In centimetres: a typed position closer to 0 than this ends the list of positions.
constexpr double kTol = 0.0001;
// The numbers serve two dialogs, so some overlap: items 11 to 15 are the five band values in one,
// while in the other 11 is the lane value, 12 a unit label and 13 and 14 the radio buttons.
enum { kOK = 1, kCancel = 2, kFirstPosition = 4, kUnitA = 9, kLaneValue = 11, kFirstValue = 11,
       kLaneChoiceOff = 13, kLaneChoiceOn = 14, kLanesUnitB = 12, kBandsUnitB = 16 };
const short kLaneChoice[] = {kLaneChoiceOff, kLaneChoiceOn};

// Needs a current marker with parameters, which runWidthDialog checks before anything else. The
// pointer goes into a block that may move, so it should not be kept across calls that can
// allocate.
MrkParamRec *params(void) { return *(*gCurMarker)->params; }
bool metric(void) { return markerDialogMetric(gCurMarker); }
// The fabric width is stored in tenths of a centimetre: 1500 means 150 cm.
double widthCm(void) { return params()->fabricWidth / 10.0; }

void showFive(DialogPtr dialog, short first, const double *values) {
  for (int i = 0; i < 5; i++) setItemNumber(dialog, (short)(first + i), cmToShown(values[i], metric()));
}
void readFive(DialogPtr dialog, short first, double *values) {
  for (int i = 0; i < 5; i++) values[i] = shownToCm(itemNumber(dialog, (short)(first + i)), metric());
}

// Both dialogs share this loop and differ in init and apply. Apply must store nothing when it
// answers 0, because the dialog then beeps and stays open, and Cancel may follow.
long runWidthDialog(short id, void (*init)(DialogPtr), int (*apply)(DialogPtr)) {
  if (!gCurMarker || !(*gCurMarker)->params) return 0;
  positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), id);
  DialogPtr dialog = GetNewDialog(id, nullptr, kWindowInFront);
  if (fatalIfNil(dialog)) return 0;
  init(dialog);
  showDialogWithDefault(dialog);
  SelectDialogItemText(dialog, kFirstPosition, 0, 32767);
  long stored = 0;
  for (;;) {
    short item = 0;
    ModalDialog(alertFilter, &item);
    if (item == kOK) {
      if (apply(dialog)) {
        stored = 1;
        break;
      }
      SysBeep(1);
    } else if (item == kCancel) {
      break;
    } else if (id == kWidthLanesDialog && (item == kLaneChoiceOff || item == kLaneChoiceOn)) {
      setRadioGroup(dialog, item, 2, kLaneChoice);
    }
  }
  invalMarkerContent(gMarkerWindow);
  DisposeDialog(dialog);
  return stored;
}

}  // namespace

// {30, 60, 0, 90, 0} on a width of 150 gives a count of 2 and {30, 60, 0, 0, 0}: whatever follows
// the first zero is dropped. {60, 30, 0, 0, 0} gives -1.
int orderWidthPositions(const double in[5], double width, double out[5]) {
  int count = 5;
  for (int i = 0; i < 5; i++) {
    // All five entries are tested, including those after the first zero that will be dropped. A
    // tiny negative within the tolerance passes and counts as zero.
    if (in[i] <= -kTol || in[i] > width) return -1;
    if (count == 5 && fabs(in[i]) < kTol) count = i;
  }
  for (int i = 0; i < 5; i++) out[i] = i < count ? in[i] : 0.0;
  // Positions must rise strictly, so a repeated one is refused too.
  for (int i = 1; i < count; i++)
    if (!(out[i] > out[i - 1])) return -1;
  return count;
}

void initWidthLanesItems(DialogPtr dialog) {
  const MrkParamRec *p = params();
  double positions[5];
  // The positions are copied out before any dialog item is set, so that no pointer into the
  // parameters is in use during those calls.
  for (int i = 0; i < 5; i++) positions[i] = p->lanePositions[i];
  showFive(dialog, kFirstPosition, positions);
  setItemNumber(dialog, kLaneValue, cmToShown(params()->laneValue, metric()));
  setRadioGroup(dialog, params()->laneChoice ? kLaneChoiceOn : kLaneChoiceOff, 2, kLaneChoice);
  setUnitLabel(dialog, kUnitA, metric());
  setUnitLabel(dialog, kLanesUnitB, metric());
}

void initWidthBandsItems(DialogPtr dialog) {
  double positions[5], values[5];
  for (int i = 0; i < 5; i++) {
    positions[i] = params()->bandPositions[i];
    values[i] = params()->bandValues[i];
  }
  showFive(dialog, kFirstPosition, positions);
  showFive(dialog, kFirstValue, values);
  setUnitLabel(dialog, kUnitA, metric());
  setUnitLabel(dialog, kBandsUnitB, metric());
}

int applyWidthLanesItems(DialogPtr dialog) {
  const double value = shownToCm(itemNumber(dialog, kLaneValue), metric());
  double typed[5], positions[5];
  readFive(dialog, kFirstPosition, typed);
  const int count = orderWidthPositions(typed, widthCm(), positions);
  // Nothing has been stored yet, so a refusal leaves the parameters as they were.
  if (count < 0) return 0;
  MrkParamRec *p = params();
  p->laneValue = value;
  for (int i = 0; i < 5; i++) p->lanePositions[i] = positions[i];
  // Positions are dividing lines, so two of them make three layers; none at all is stored as 0 and
  // not as 1.
  p->layerCount = count == 0 ? 0 : count + 1;
  p->laneChoice = isCtlItemOn(dialog, kLaneChoiceOn) ? 1 : 0;
  return 1;
}

int applyWidthBandsItems(DialogPtr dialog) {
  double values[5], typed[5], positions[5];
  readFive(dialog, kFirstValue, values);
  // A negative value is refused even in a row whose position is unused.
  for (double v : values)
    if (v < 0) return 0;
  readFive(dialog, kFirstPosition, typed);
  const int count = orderWidthPositions(typed, widthCm(), positions);
  if (count < 0) return 0;
  MrkParamRec *p = params();
  for (int i = 0; i < 5; i++) {
    p->bandPositions[i] = positions[i];
    // Values are cleared past the last used position, so that each stored value belongs to a
    // stored position.
    p->bandValues[i] = i < count ? values[i] : 0.0;
  }
  p->bandCount = count;
  return 1;
}

long doWidthLanesDialog(void) { return runWidthDialog(kWidthLanesDialog, initWidthLanesItems, applyWidthLanesItems); }
long doWidthBandsDialog(void) { return runWidthDialog(kWidthBandsDialog, initWidthBandsItems, applyWidthBandsItems); }
