/*
 * nestsettingsdlg.cpp: the automatic-nesting settings dialog (nestsettingsdlg.h).
 */
#include "marker/nesting/nestsettingsdlg.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "marker/app/commands/mrkutil.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/model/alignchoice.h"
#include "marker/model/mrkdoc.h"
#include "marker/nesting/nestprefs.h"
#include "marker/nesting/nestsections.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/sound.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/popupitems.h"
#include "services/ui/strutils.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "services/util/chartables.h"
#include "services/util/numbertext.h"
#include "services/util/ospaths.h"
#include "storage/commands/filedialogs.h"

namespace {

// Runs the nesting settings dialog for the current marker, moving values between the marker's
// record, the dialog items and the saved defaults. The command runs the dialog procedure, which
// fills the items, shows the window and loops on item hits until OK or Cancel. Typed fields pass
// through one reader that checks them before anything is stored, so a refused value leaves both
// marker and defaults as they were. The chosen folder and the product choice live in file-level
// variables while the dialog is open, so only one such dialog can run at a time.
enum {
  kOK = 1, kCancel = 2, kSaveDefaults = 3, kTimeItem = 12, kMinYieldItem = 13,
  kStopYieldItem = 14, kProductItem = 15, kVersionsItem = 17, kDumpBox = 19, kCombiLabel = 20,
  kCombiText = 21, kChain = 22, kGear = 23, kMix = 24, kLoadDefaults = 25, kSaveBox = 26,
  kMarksBox = 27, kGapItem = 29, kGapUnit = 30, kPassesBox = 31, kGroupsText = 32,
  kLengthCItem = 34, kLengthCUnit = 35, kLengthBItem = 37, kLengthBUnit = 38,
  kFolderButton = 40, kFolderText = 41
};
enum { kPromptList = 1005, kUnitCm = 2, kUnitInch = 4, kStatusList = 1007 };
// The order is the stored combination value: 0 is kChain, 1 kGear, 2 kMix. setCombi indexes this
// array by that value and combiChoice returns the same numbers, so the two must change together.
const short kCombiRadios[] = {kChain, kGear, kMix};
const short kFrames[] = {11, 42, 43, 44, 45, 46};

// The folder as chosen in this dialog, still in the toolbox's colon form. It reaches gServerFolder
// only through OK or the save-defaults button; Cancel leaves it unused.
Str255 gFolderWork;
// One popup and a zeroed record that ends the list. The choice field counts menu items from 1,
// while the stored product index counts from 0.
PopupItemRec gProductPopup[2];

void showFolder(DialogPtr dialog) {
  // The path is converted in place, so a copy is used; gFolderWork must keep the form that is
  // stored back.
  Str255 shown;
  copyPStr(gFolderWork, shown);
  macPathToWinPath(shown[0], shown + 1);
  translateChars(shown[0], shown + 1, 2);
  setItemText(dialog, kFolderText, shown);
}

void setLength(DialogPtr dialog, short item, double value) {
  Str255 text;
  inchesToText(value, text, 52);
  setItemText(dialog, item, text);
}

/* A typed length: finite and not negative. */
bool readLength(DialogPtr dialog, short item, double *value) {
  Str255 text;
  getItemText(dialog, item, text);
  double v = 0.0;
  // Text that does not read as a number is refused before parsing. Zero is accepted, and on
  // refusal the caller's value is left untouched.
  if (!isRealText(text) || !parseLengthText(text, &v) || !std::isfinite(v) || v < 0.0) return false;
  *value = v;
  return true;
}

/* A typed whole number within [lo, hi]. */
bool readWhole(DialogPtr dialog, short item, long lo, long hi, int32_t *value) {
  Str255 text;
  getItemText(dialog, item, text);
  // A Pascal string holds at most 255 characters, so 256 bytes always leave room for the closing
  // zero.
  char c[256];
  memcpy(c, text + 1, text[0]);
  c[text[0]] = 0;
  char *end = nullptr;
  const long v = strtol(c, &end, 10);
  // Empty text gives end == c. A number too large for a long is clamped by strtol to the limit of
  // the type, which then fails the range test.
  if (end == c || v < lo || v > hi) return false;
  while (*end == ' ') end++;
  // Only blanks may follow the digits: "12 " gives 12, while "12.5" stops at the point and is
  // refused.
  if (*end) return false;
  *value = (int32_t)v;
  return true;
}

int32_t combiChoice(DialogPtr dialog) {
  if (isCtlItemOn(dialog, kChain)) return 0;
  return isCtlItemOn(dialog, kGear) ? 1 : 2;
}

/* Every value of the dialog read and checked; false (after a beep) when one is refused. */
struct DialogValues {
  double gap, lengthB, lengthC;
  int32_t timeMin, minYield, stopYield, versionLimit;
};
bool readValues(DialogPtr dialog, DialogValues *v) {
  // Reading stops at the first refused field, so after a false result the structure may be only
  // partly filled and must not be used.
  const bool ok = readLength(dialog, kGapItem, &v->gap) && readLength(dialog, kLengthBItem, &v->lengthB) &&
                  readLength(dialog, kLengthCItem, &v->lengthC) &&
                  readWhole(dialog, kTimeItem, 1, 100000, &v->timeMin) &&
                  readWhole(dialog, kMinYieldItem, 0, 100, &v->minYield) &&
                  readWhole(dialog, kStopYieldItem, 0, 100, &v->stopYield) &&
                  readWhole(dialog, kVersionsItem, 1, 100000, &v->versionLimit);
  if (!ok) SysBeep(10);
  return ok;
}

int32_t productChoice(void) { return gProductPopup[0].choice - 1; }

void setCombi(DialogPtr dialog, int32_t combi) {
  // A value outside 0 to 2 selects kGear, which keeps the array index in range.
  setRadioGroup(dialog, kCombiRadios[combi >= 0 && combi <= 2 ? combi : 1], 3, kCombiRadios);
}

}  // namespace

int32_t loadNestSettingsDialog(DialogPtr dialog) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  MrkDoc *d = *doc;
  setItemLong(dialog, kTimeItem, nestTimeMin(d));
  SelectDialogItemText(dialog, kTimeItem, 0, 32767);
  // The field takes whole numbers only, so 82.7 is shown as 82, and OK then stores 82.0.
  setItemLong(dialog, kMinYieldItem, (long)trunc(nestMinYield(d)));
  setItemLong(dialog, kStopYieldItem, nestStopYield(d));
  setItemLong(dialog, kVersionsItem, nestVersionLimit(d));
  MenuHandle products = GetMenu(kNestProductMenuId);
  if (!products) return 0;
  // An index outside the product list shows the first item; index 2, when valid, becomes menu item
  // 3.
  const int32_t p = nestProductIndex(d);
  gProductPopup[0] = PopupItemRec{kProductItem, kNestProductMenuId, products,
                                  (short)(p >= 0 && p < kNestProductCount ? p + 1 : 1)};
  gProductPopup[1] = PopupItemRec{0, 0, nullptr, 0};
  setupPopupItems(dialog, gProductPopup);
  setCtlItemValue(dialog, kDumpBox, gNestDumpOrder ? 1 : 0);
  setCtlItemValue(dialog, kSaveBox, nestSaveWhenDone(d) ? 1 : 0);
  const int32_t s = countSections(1), g = countPlaceGroups();
  /* Hidden or not, the group holds the marker's combination, which OK stores back. */
  setCombi(dialog, nestCombiType(d));
  // The combination matters only with two or more sections or groups. With 3 sections and 1 group
  // the radios show with string 21 and kGroupsText is hidden; with 1 section and 4 groups string
  // 22 is used; with 3 and 2 everything shows.
  if (s < 2 && g < 2) {
    for (short item : {kCombiLabel, kCombiText, kChain, kGear, kMix, kGroupsText}) HideDialogItem(dialog, item);
  } else {
    setItemIndString(dialog, kCombiText, kStatusList, s > 1 ? 21 : 22);
    if (!(s > 1 && g >= 2)) HideDialogItem(dialog, kGroupsText);
  }
  setLength(dialog, kGapItem, nestSectionGap(d));
  setCtlItemValue(dialog, kMarksBox, nestSectionMarks(d) ? 1 : 0);
  // Units value 1 labels the fields as centimetres, any other as inches; without a pattern
  // document the label is centimetres.
  const uint8_t inches = d->patDoc && (*d->patDoc)->units != 1;
  for (short item : {kGapUnit, kLengthBUnit, kLengthCUnit})
    setItemIndString(dialog, item, kPromptList, inches ? kUnitInch : kUnitCm);
  setLength(dialog, kLengthBItem, nestLengthB(d));
  setLength(dialog, kLengthCItem, nestLengthC(d));
  copyPStr(gServerFolder, gFolderWork);
  showFolder(dialog);
  setCtlItemValue(dialog, kPassesBox, nestMultiPass(d) ? 1 : 0);
  return 1;
}

int32_t storeNestSettingsDialog(DialogPtr dialog) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  DialogValues v;
  // Must come before the first assignment: a zero return here keeps the dialog open with the
  // marker unchanged.
  if (!readValues(dialog, &v)) return 0;
  MrkDoc *d = *doc;
  nestSectionMarks(d) = isCtlItemOn(dialog, kMarksBox) ? 1 : 0;
  nestSectionGap(d) = v.gap;
  nestLengthB(d) = v.lengthB;
  nestLengthC(d) = v.lengthC;
  nestMultiPass(d) = isCtlItemOn(dialog, kPassesBox) ? 1 : 0;
  nestTimeMin(d) = v.timeMin;
  nestMinYield(d) = (double)v.minYield;
  nestStopYield(d) = v.stopYield;
  nestVersionLimit(d) = v.versionLimit;
  nestProductIndex(d) = productChoice();
  gNestDumpOrder = isCtlItemOn(dialog, kDumpBox) ? 1 : 0;
  nestSaveWhenDone(d) = isCtlItemOn(dialog, kSaveBox) ? 1 : 0;
  nestCombiType(d) = combiChoice(dialog);
  // The folder and the dump switch are program-wide settings, not part of the marker's record.
  copyPStr(gFolderWork, gServerFolder);
  if (gMrkMenuHooks.setMarkerDirty) gMrkMenuHooks.setMarkerDirty(gMarkerWindow);
  if (d->patDoc && (*d->patDoc)->state) (*(*d->patDoc)->state)->flags |= kMrkStateDirty;
  return 1;
}

// Stores the dialog's values as defaults without touching the current marker. The folder is taken
// over at once, so a later Cancel does not take it back.
int32_t saveNestDefaultsFromDialog(DialogPtr dialog) {
  DialogValues v;
  if (!readValues(dialog, &v)) return 0;
  NestDefaults &n = gNestDefaults;
  n.sectionGap = v.gap;
  n.lengthB = v.lengthB;
  n.lengthC = v.lengthC;
  copyPStr(gFolderWork, gServerFolder);
  n.timeMin = v.timeMin;
  n.minYield = v.minYield;
  n.stopYield = v.stopYield;
  n.versionLimit = v.versionLimit;
  n.productIndex = productChoice();
  n.saveWhenDone = isCtlItemOn(dialog, kSaveBox) ? 1 : 0;
  n.combiType = combiChoice(dialog);
  n.sectionMarks = isCtlItemOn(dialog, kMarksBox) ? 1 : 0;
  n.multiPass = isCtlItemOn(dialog, kPassesBox) ? 1 : 0;
  // Writes out what was just assigned, so the record must be complete by this point.
  writeNestPrefs();
  applyNestDefaultsToNewMarkers();
  return 1;
}

// Changes only the dialog items; the marker receives the values when OK stores them. Items not set
// here keep what they show.
int32_t loadNestDefaultsToDialog(DialogPtr dialog) {
  const NestDefaults &n = gNestDefaults;
  setItemLong(dialog, kTimeItem, n.timeMin);
  setItemLong(dialog, kMinYieldItem, n.minYield);
  setItemLong(dialog, kStopYieldItem, n.stopYield);
  setItemLong(dialog, kVersionsItem, n.versionLimit);
  setCtlItemValue(dialog, kSaveBox, n.saveWhenDone ? 1 : 0);
  setCtlItemValue(dialog, kPassesBox, n.multiPass ? 1 : 0);
  setCtlItemValue(dialog, kMarksBox, n.sectionMarks ? 1 : 0);
  /* The gap keeps its fraction, in the format of the marker's own gap. */
  setLength(dialog, kGapItem, n.sectionGap);
  // The popup draws from this record, so the new choice appears only after the redraw.
  gProductPopup[0].choice = (short)(n.productIndex + 1);
  redrawPopupItem(dialog, kProductItem);
  setCombi(dialog, n.combiType);
  SelectDialogItemText(dialog, kTimeItem, 0, 32767);
  return 1;
}

Boolean nestSettingsFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  *itemHit = 0;
  // A click handled by the product popup ends the ModalDialog call with that item; the loop needs
  // no action, since the choice is already in gProductPopup.
  if (event->what == mouseDown && popupItemClick(dialog, event, itemHit) && *itemHit == kProductItem)
    return true;
  /* The filter yields on every call, so nesting runs go on while the dialog is open. */
  return yieldingAlertFilter(dialog, event, itemHit);
}

short nestSettingsDialog(DialogPtr dialog) {
  if (!loadNestSettingsDialog(dialog)) {
    // Each way out releases the popup items, including a failed load.
    disposePopupItems();
    return 0;
  }
  frameUserItems(dialog, kFrames, (short)(sizeof kFrames / sizeof kFrames[0]));
  gShowDialogWithDefault(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(nestSettingsFilter, &item);
    switch (item) {
      case kOK:
        // This break leaves only the switch, so refused input returns to the loop with the dialog
        // still open.
        if (!storeNestSettingsDialog(dialog)) break;
        disposePopupItems();
        return kOK;
      case kCancel:
        disposePopupItems();
        return kCancel;
      case kSaveDefaults: saveNestDefaultsFromDialog(dialog); break;
      case kLoadDefaults: loadNestDefaultsToDialog(dialog); break;
      case kDumpBox: case kSaveBox: case kMarksBox: case kPassesBox: break;  /* switched by the dialog manager */
      case kChain: case kGear: case kMix: setRadioGroup(dialog, item, 3, kCombiRadios); break;
      case kFolderButton: {
        Str255 path;
        short vol = 0;
        long dirID = 0;
        // When no folder is chosen, the former working folder stays.
        if (askFileOrFolder(path, &vol, &dirID, true)) {
          copyPStr(path, gFolderWork);
          showFolder(dialog);
        }
        break;
      }
      default: break;
    }
  }
}

void nestSettingsCmd(void) {
  if (!gCurMarker) return;
  runDialogWithProc(kNestSettingsDialogId, nestSettingsDialog);
}
