/*
 * outputprefs.cpp: the output defaults and device list dialog (see outputprefs.h).
 */
#include "shell/prefsdialogs/outputprefs.h"

#include <stdlib.h>
#include <string.h>

#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "shell/prefsdialogs/displayprefs.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "shell/prefsfile/prefsrec.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/popupitems.h"
#include "services/ui/strutils.h"
#include "services/util/chartables.h"
#include "services/util/numbertext.h"
#include "services/util/ospaths.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/filedialogs.h"

// Edits the output defaults and the plot devices, working on the list in gDeviceWork so that the
// record changes only on OK. outputPrefsItems copies the list in and runs the loop;
// applyOutputPrefs copies it back. The device items on screen belong to the entry at
// list->current, so readPlotDeviceItems has to save them before another device is shown.
// gDeviceWork.folder holds the folder of the device on screen, because the dialog shows only a
// converted form of it.
PlotDeviceList gDeviceWork;

// Listed in the order of the type menu: entry 1 is type 1, entry 2 is type 23. Menu and table must
// be changed together, or stored types would show under the wrong entry.
const uint8_t kDeviceTypes[kDeviceTypeCount] = {1,  23, 2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                25, 11, 12, 13, 14, 15, 16, 26, 27, 28, 17,
                                                18, 19, 20, 21, 22, 24, 31, 29, 30, 32};

namespace {

PopupItemRec gaTypePopup[2];
MenuHandle gDeviceMenu = nullptr;

/* Check boxes of the output flags and the flag byte (from 1) each one stands for. */
const short kFlagItems[12] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 44};
const short kFlagBytes[12] = {10, 8, 9, 2, 3, 6, 7, 13, 14, 4, 5, 15};
const short kFrames[] = {4, 5, 34, 78, 79, 80, 88, 89, 95, 97};

const short kUnitRadios[] = {25, 26};
// In the three-way groups the position is the choice: 61 is choice 1, 63 choice 2 and 62 choice 3.
// Each label table must keep the order of its radios.
const short kChoiceARadios[] = {61, 63, 62};  /* labels 49, 51, 50 */
const short kChoiceCRadios[] = {66, 64, 65};  /* labels 54, 52, 53 */
const short kChoiceBRadios[] = {69, 67, 68};  /* labels 57, 55, 56 */
const short kChoiceDRadios[] = {73, 74};
const short kChoiceALabels[] = {49, 51, 50};
const short kChoiceCLabels[] = {54, 52, 53};
const short kChoiceBLabels[] = {57, 55, 56};

// The default device's type when the dialog opened, kept to tell at the end whether the windows
// need redrawing.
uint8_t gOpenDefaultType = 0;

// Asks the radio rather than the record, since the units may have been switched in the open
// dialog.
bool metricShown(DialogPtr dialog) { return isCtlItemOn(dialog, 25); }

/* A three-way group: the radio of its choice 1, 2 or 3 (anything else the third). */
void setGroup(DialogPtr dialog, const short *radios, int32_t choice) {
  setRadioGroup(dialog, radios[choice == 1 ? 0 : choice == 2 ? 1 : 2], 3, radios);
}

// The reverse of setGroup: with neither of the first two radios on, the answer is 3.
int32_t groupChoice(DialogPtr dialog, const short *radios) {
  if (isCtlItemOn(dialog, radios[0])) return 1;
  if (isCtlItemOn(dialog, radios[1])) return 2;
  return 3;
}

/* A click on a radio of the group or on its label: that radio on, the others off. */
bool selectInGroup(DialogPtr dialog, short item, const short *radios, const short *labels) {
  // The result tells the event loop whether the click belonged to this group; false lets it try
  // the next one.
  for (int i = 0; i < 3; i++)
    if (item == radios[i] || item == labels[i]) {
      setRadioGroup(dialog, radios[i], 3, radios);
      return true;
    }
  return false;
}

void showFolder(DialogPtr dialog, ConstStringPtr folder) {
  Str255 shown;
  // The conversions for display work on a copy, so the folder kept for the device retains its own
  // path form.
  copyPStr(folder, shown);
  macPathToWinPath(shown[0], shown + 1);
  translateChars(shown[0], shown + 1, 2);
  setItemText(dialog, 92, shown);
}

// Stays silent on text that is not a number and leaves value alone; the caller does the beeping.
int readReal(DialogPtr dialog, short item, double *value) {
  Str255 text;
  getItemText(dialog, item, text);
  if (!isRealText(text)) return 0;
  textToReal(text, value);
  return 1;
}

int refuse(void) {
  prefsBeep();
  return 0;
}

// Puts the pop-up back on the device being edited. The pop-up has already moved to whatever was
// clicked, even when that was a command or the switch was refused.
void selectCurrent(DialogPtr dialog, const PlotDeviceList *list) {
  setPopupIndex(dialog, 86, (short)list->current);
}

}  // namespace

short deviceTypeEntry(uint8_t type) {
  // A type missing from the table falls back to entry 1; type 23 gives entry 2.
  for (short i = 0; i < kDeviceTypeCount; i++)
    if (kDeviceTypes[i] == type) return (short)(i + 1);
  return 1;
}

short deviceTypeChoice(void) { return gaTypePopup[0].choice; }

void setDeviceTypeChoice(DialogPtr dialog, short entry) {
  gaTypePopup[0].choice = entry;
  redrawPopupItem(dialog, 33);
}

void doOutputPrefsDialog(void) { runModalDialog(kOutputPrefsDialogId, outputPrefsItems); }

Boolean outputPrefsFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  return prefsPopupFilter(dialog, event, itemHit);
}

int setupOutputPrefs(DialogPtr dialog) {
  const PrefsRec *r = *prefsH();
  PlotDeviceList *list = &gDeviceWork;
  MenuHandle types = GetMenu(kDeviceTypeMenuId);
  gaTypePopup[0] = PopupItemRec{33, kDeviceTypeMenuId, types, 1};
  gaTypePopup[1] = PopupItemRec{0, 0, nullptr, 0};
  if (!types) return 0;
  // The entry is dimmed, not removed, which keeps the entries after it in step with kDeviceTypes.
  DisableItem(types, kDisabledTypeEntry);
  setupPopupItems(dialog, gaTypePopup);

  /* The device pop-up: the names, a separator, new device and make default. */
  gDeviceMenu = GetMenu(kDeviceListMenuId);
  if (!gDeviceMenu) return 0;
  InsertMenu(gDeviceMenu, hierMenu);
  // Static because kMaxPlotDevices strings of 256 bytes each would be a heavy load on the stack.
  static Str255 aName[kMaxPlotDevices];
  for (int32_t i = 0; i < list->count; i++) copyPStr(list->entries[i].devName, aName[i]);
  fillPopupMenu(dialog, 86, aName, (short)list->count, (short)list->defaultIndex);
  // A Pascal string of length 1; AppendMenu turns an item that is a lone hyphen into a separator
  // line.
  const unsigned char aSeparator[] = {1, '-'};
  AppendMenu(gDeviceMenu, aSeparator);
  // AppendMenu reads some characters as formatting codes, so a plain letter is appended first and
  // SetMenuItemText then gives the entry its real text unchanged.
  const unsigned char aPlaceholder[] = {1, 'a'};
  Str255 text;
  GetIndString(text, kNamesList, kNewDeviceText);
  AppendMenu(gDeviceMenu, aPlaceholder);
  SetMenuItemText(gDeviceMenu, CountMItems(gDeviceMenu), text);
  GetIndString(text, kNamesList, kMakeDefaultText);
  AppendMenu(gDeviceMenu, aPlaceholder);
  SetMenuItemText(gDeviceMenu, CountMItems(gDeviceMenu), text);
  // Counted after the separator and the two commands are added, so that these can be chosen as
  // well.
  SetDialogItemMaximum(dialog, 86, CountMItems(gDeviceMenu));
  // Menu entries count from 1 and devices from 0, hence the 1 added for the check mark.
  checkPopupMenuItem(dialog, 86, (short)(list->defaultIndex + 1));
  selectCurrent(dialog, list);

  bool metric = r->outMetric != 0;
  setRadioGroup(dialog, metric ? 25 : 26, 2, kUnitRadios);
  // Flag bytes count from 1: check box 7 stands for byte 10, which is outFlags[9].
  for (int i = 0; i < 12; i++) setCtlItemValue(dialog, kFlagItems[i], r->outFlags[kFlagBytes[i] - 1] ? 1 : 0);
  double f = metric ? 1.0 : 1.0 / 2.54;
  setItemReal(dialog, 24, realToText1, r->outLenA * f);
  setItemReal(dialog, 39, realToText1, r->outLenB * f);
  setItemReal(dialog, 27, realToText1, r->outLenC * f);
  setItemReal(dialog, 29, realToText1, r->outLenD * f);
  setItemReal(dialog, 71, realToText1, r->outLenE * f);
  setItemReal(dialog, 72, realToText1, r->outLenG * f);
  setItemReal(dialog, 76, realToText1, r->outLenF * f);
  setGroup(dialog, kChoiceARadios, r->outChoiceA);
  setGroup(dialog, kChoiceCRadios, r->outChoiceC);
  setGroup(dialog, kChoiceBRadios, r->outChoiceB);
  setRadioGroup(dialog, r->outChoiceD ? 74 : 73, 2, kChoiceDRadios);
  frameUserItems(dialog, kFrames, 10);
  // Last, because it redraws the type pop-up that setupPopupItems installed above.
  showPlotDevice(dialog, &list->entries[list->current], metric);
  return 1;
}

void showPlotDevice(DialogPtr dialog, const PlotDeviceRec *entry, Boolean metric) {
  double f = metric ? 1.0 : 1.0 / 2.54;
  setItemReal(dialog, 20, realToText33, entry->devWidth * f);
  setItemReal(dialog, 22, realToText33, entry->devLength * f);
  // Stored as a factor and shown as a percentage: 1.0 shows as 100.
  setItemReal(dialog, 31, realToText1, entry->devUnitScale * 100.0);
  // The dash length and gap are shown as stored in both unit systems, and readPlotDeviceItems
  // reads them back unconverted.
  setItemReal(dialog, 40, realToText1, entry->devDashLength);
  setItemReal(dialog, 41, realToText1, entry->devDashGap);
  setItemLong(dialog, 46, entry->devPenTool);
  setItemLong(dialog, 48, entry->devCutTool);
  gaTypePopup[0].choice = deviceTypeEntry(entry->devType);
  redrawPopupItem(dialog, 33);
  setItemText(dialog, 83, entry->devFileSuffix);
  setCtlItemValue(dialog, 84, entry->devFilePerPage ? 1 : 0);
  setCtlItemValue(dialog, 81, entry->devStrokeText ? 1 : 0);
  setCtlItemValue(dialog, 96, entry->devDashAllowed ? 1 : 0);
  setCtlItemValue(dialog, 93, entry->devUseNamedFile ? 1 : 0);
  // From here on the working folder belongs to this device; readPlotDeviceItems copies it back
  // into the entry.
  copyPStr(entry->devOutFolder, gDeviceWork.folder);
  showFolder(dialog, gDeviceWork.folder);
  SelectDialogItemText(dialog, 20, 0, 32767);
}

// All checks come before the first write, so a refusal leaves the entry as it was. The caller may
// pass the free slot just past the list.
int readPlotDeviceItems(DialogPtr dialog, PlotDeviceRec *entry) {
  double width = 0, length = 0, scale = 0, p1 = 0, p2 = 0, i1 = 0, i2 = 0;
  if (!readReal(dialog, 20, &width) || !readReal(dialog, 22, &length)) return refuse();
  if (width < 0 || width > (double)kMaxDeviceSide || length < 0 || length > (double)kMaxDeviceSide) return refuse();
  if (!readReal(dialog, 31, &scale) || scale < 0) return refuse();
  scale /= 100.0;
  if (!readReal(dialog, 40, &p1) || !readReal(dialog, 41, &p2)) return refuse();
  if (!readReal(dialog, 46, &i1) || !readReal(dialog, 48, &i2)) return refuse();
  // The upper limit keeps the casts below within int32_t, as a larger double has no defined result
  // there.
  if (p1 < 0 || p2 < 0 || i1 < 0 || i2 < 0 || i1 > 2147483647.0 || i2 > 2147483647.0) return refuse();
  int32_t tool1 = (int32_t)i1, tool2 = (int32_t)i2;  /* whole numbers: the fraction is dropped */
  if (!metricShown(dialog)) {
    width *= 2.54;
    length *= 2.54;
  }
  entry->devWidth = width;
  entry->devLength = length;
  entry->devUnitScale = scale;
  entry->devDashLength = p1;
  entry->devDashGap = p2;
  entry->devPenTool = tool1;
  entry->devCutTool = tool2;
  entry->devStrokeText = isCtlItemOn(dialog, 81) ? 1 : 0;
  entry->devDashAllowed = isCtlItemOn(dialog, 96) ? 1 : 0;
  entry->devFilePerPage = isCtlItemOn(dialog, 84) ? 1 : 0;
  getItemText(dialog, 83, entry->devFileSuffix);
  short choice = gaTypePopup[0].choice;
  // Entry 2 gives kDeviceTypes[1], type 23; a choice outside the table gives the first type.
  entry->devType = kDeviceTypes[choice >= 1 && choice <= kDeviceTypeCount ? choice - 1 : 0];
  entry->devUseNamedFile = isCtlItemOn(dialog, 93) ? 1 : 0;
  // Taken from the working folder, not from item 92, whose text was converted for display.
  copyPStr(gDeviceWork.folder, entry->devOutFolder);
  return 1;
}

void devicePopupClick(DialogPtr dialog, PlotDeviceList *list) {
  int32_t n = list->count, c = list->current;
  // Counts from 0. With 3 devices, 0 to 2 are the devices, 3 is the separator, 4 is the new device
  // and 5 is make default.
  int32_t k = getPopupIndex(dialog, 86);
  if (k == c) return;
  if (k == n + 1) {
    // The new device is written to entries[n], so a full list has to be turned away first.
    if (n >= kMaxPlotDevices) {
      prefsBeep();
      selectCurrent(dialog, list);
      return;
    }
    Str255 name;
    name[0] = 0;
    // A new device takes the values now on screen. They go into the slot past the end, which stays
    // outside the list until count is raised, so giving up here changes nothing in it.
    if (!askForText(kPromptDeviceName, name) || name[0] == 0 ||
        !readPlotDeviceItems(dialog, &list->entries[n])) {
      selectCurrent(dialog, list);
      return;
    }
    insertPopupItem(dialog, 86, name, (short)n);
    copyPStr(name, list->entries[n].devName);
    list->current = n;
    list->count = n + 1;
    selectCurrent(dialog, list);
    redrawPopupItem(dialog, 33);
    return;
  }
  if (k == n + 2) {
    if (c != list->defaultIndex) {
      // The old mark is found through defaultIndex, so it must be removed before the index is
      // changed.
      uncheckPopupMenuItem(dialog, 86, (short)(list->defaultIndex + 1));
      checkPopupMenuItem(dialog, 86, (short)(c + 1));
      list->defaultIndex = c;
    }
    selectCurrent(dialog, list);
    return;
  }
  // What was typed for the current device is saved before another one is shown. The range test
  // stands first, so a click on the separator reads nothing.
  if (k < 0 || k >= n || !readPlotDeviceItems(dialog, &list->entries[c])) {
    selectCurrent(dialog, list);  /* the separator, or what is typed cannot be kept */
    return;
  }
  list->current = k;
  // Shown in the units now selected, which may differ from those in the record.
  showPlotDevice(dialog, &list->entries[k], metricShown(dialog));
}

void deleteCurrentDevice(DialogPtr dialog, PlotDeviceList *list) {
  int32_t c = list->current;
  // The default device cannot be deleted, so the list never becomes empty and defaultIndex still
  // names a real device afterwards.
  if (c == list->defaultIndex || list->count < 2) {
    prefsBeep();
    return;
  }
  // Moves the later entries down one place, lowest first, so each is copied before it is
  // overwritten.
  for (int32_t i = c; i + 1 < list->count; i++) copyPlotDevice(&list->entries[i + 1], &list->entries[i]);
  // The default moved down with the rest if it stood after the gap: with default 3, deleting
  // device 1 makes it 2.
  if (list->defaultIndex > c) list->defaultIndex--;
  list->count--;
  deletePopupItem(dialog, 86, (short)(c + 1));
  // The default device takes over the screen. The items of the deleted one are not read, which
  // would overwrite another entry.
  list->current = list->defaultIndex;
  selectCurrent(dialog, list);
  showPlotDevice(dialog, &list->entries[list->current], metricShown(dialog));
}

int applyOutputPrefs(DialogPtr dialog, PlotDeviceList *list) {
  double a = 0, b = 0, c = 0, d = 0, e = 0, g = 0, f = 0;
  if (!readReal(dialog, 24, &a) || !readReal(dialog, 39, &b) || !readReal(dialog, 27, &c))
    return refuse();
  if (!getItemReal(dialog, 29, nullptr, 0, 1, &d) || !getItemReal(dialog, 71, nullptr, 0, 0, &e)) {
    beepWithMessage(kMsgNotPositive);
    return 0;
  }
  if (!readReal(dialog, 72, &g) || !readReal(dialog, 76, &f)) return refuse();
  // Converted before the range checks, so that their limits are centimetres whichever units are
  // shown.
  if (!metricShown(dialog)) {
    a *= 2.54;
    b *= 2.54;
    c *= 2.54;
    d *= 2.54;
    e *= 2.54;
    g *= 2.54;
    f *= 2.54;
  }
  if (a < 0 || b < 0 || c < 0) return refuse();
  if (e < 0.1) {
    beepWithMessage(kMsgNotchTooSmall);
    return 0;
  }
  /* A hair above 3 for the inch conversion's rounding. */
  if (e > 3.0 + 1e-9) return refuse();
  // Both limits are centimetres: 4 inches come to 10.16 and are refused.
  if (g < 0 || g > 10 || f < 0 || f > 10) return refuse();
  // The device on screen may hold unsaved typing, so it joins the list before the list is stored.
  // A refusal has already beeped.
  if (!readPlotDeviceItems(dialog, &list->entries[list->current])) return 0;

  PrefsRec *r = *prefsH();
  r->outMetric = metricShown(dialog) ? 1 : 0;
  r->outLenA = a;
  r->outLenB = b;
  r->outLenC = c;
  r->outLenD = d;
  r->outLenE = e;
  r->outLenG = g;
  r->outLenF = f;
  for (int i = 0; i < 12; i++) r->outFlags[kFlagBytes[i] - 1] = isCtlItemOn(dialog, kFlagItems[i]) ? 1 : 0;
  r->outChoiceC = groupChoice(dialog, kChoiceCRadios);
  r->outChoiceB = groupChoice(dialog, kChoiceBRadios);
  r->outChoiceD = isCtlItemOn(dialog, 74) ? 1 : 0;
  r->outChoiceA = groupChoice(dialog, kChoiceARadios);
  // The list, its count and its default index are stored together, because the index has a meaning
  // only within this list.
  copyPlotDevices(list->entries, r->devices, list->count);
  r->deviceCount = list->count;
  r->deviceDefault = list->defaultIndex;
  return 1;
}

void disposeOutputPrefs(void) {
  disposePopupItems();
  gCurPopupTable = nullptr;
  // Null when setup failed before the device menu was made; cleared afterwards so that it cannot
  // be freed twice.
  if (gDeviceMenu) {
    DeleteMenu(GetMenuID(gDeviceMenu));
    DisposeMenu(gDeviceMenu);
    gDeviceMenu = nullptr;
  }
}

void outputPrefsItems(DialogPtr dialog) {
  const PrefsRec *r = *prefsH();
  PlotDeviceList *list = &gDeviceWork;
  // A count outside 1 to kMaxPlotDevices is read as 1, so there is an entry to show and the copy
  // stays inside the arrays.
  list->count = r->deviceCount >= 1 && r->deviceCount <= kMaxPlotDevices ? r->deviceCount : 1;
  copyPlotDevices(r->devices, list->entries, list->count);
  // A default outside the list falls back to the first device, as it is used as an index straight
  // away.
  list->defaultIndex = r->deviceDefault >= 0 && r->deviceDefault < list->count ? r->deviceDefault : 0;
  list->current = list->defaultIndex;
  // Noted before any editing, for the comparison after the dialog closes.
  gOpenDefaultType = list->entries[list->defaultIndex].devType;
  if (setupOutputPrefs(dialog)) {
    showDialogWindow(dialog);
    outlineDefaultButton(dialog);
    for (;;) {
      short item = 0;
      ModalDialog(outputPrefsFilter, &item);
      if (item == 1) {
        if (applyOutputPrefs(dialog, list)) {
          gPrefsChanged = 1;
          break;
        }
      } else if (item == 2 || item == 0) {
        gPrefsChanged = 0;
        break;
      } else if (item > 96) {
        continue;
      } else if (item == 25 || item == 26) {
        setRadioGroup(dialog, item, 2, kUnitRadios);
      } else if (item == 73 || item == 74) {
        setRadioGroup(dialog, item, 2, kChoiceDRadios);
      } else if (selectInGroup(dialog, item, kChoiceARadios, kChoiceALabels) ||
                 selectInGroup(dialog, item, kChoiceCRadios, kChoiceCLabels) ||
                 selectInGroup(dialog, item, kChoiceBRadios, kChoiceBLabels)) {
      } else if (item == 86) {
        devicePopupClick(dialog, list);
      } else if (item == 87) {
        deleteCurrentDevice(dialog, list);
      } else if (item == 91) {
        Str255 path;
        short vol = 0;
        long dirID = 0;
        if (askFileOrFolder(path, &vol, &dirID, 1)) {
          // Only the path is kept, in the working folder; it reaches the device entry when the
          // items are next read.
          copyPStr(path, list->folder);
          showFolder(dialog, list->folder);
        }
        invalItem(dialog, 93);
      } else if (item == 93) {
        /* The dialog manager turned it over; without a folder there is nothing to switch on. */
        if (list->folder[0] == 0) setCtlItemValue(dialog, 93, 0);
        invalItem(dialog, 93);
      } else if (item == 94) {
        // Clearing the folder turns check box 93 off too, since that option needs a folder.
        setCtlItemValue(dialog, 93, 0);
        list->folder[0] = 0;
        showFolder(dialog, list->folder);
      }
    }
  }
  // Runs after a failed setup as well, when some of the menus may already exist.
  disposeOutputPrefs();
  // The windows are invalidated only when the default device in the working list has another type
  // than at opening.
  if (list->entries[list->defaultIndex].devType != gOpenDefaultType) invalAllPWindows(0);
}
