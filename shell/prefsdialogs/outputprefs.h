/*
 * outputprefs.h: the output defaults and the device list (dialog 423).
 *
 * The upper part holds the output settings every new document starts from; the lower part one
 * device of the list of plot and cut devices: the one chosen in the device pop-up (item 86),
 * whose entries are the device names, a separator, "new device" and "make default" (the
 * default carries the check mark). The dialog works on a copy of the list; switching devices
 * keeps what was typed for the one left, and OK writes the copy and the defaults into the
 * record. Lengths are shown in centimetres or inches (items 25, 26) and read in the unit chosen
 * when they are read. The list holds at most kMaxPlotDevices entries: asking for one more beeps.
 *
 * Owns the working device list, the dialog's pop-up table and its two menus while it runs.
 */
#ifndef VESTAMO_SHELL_PREFSDIALOGS_OUTPUTPREFS_H
#define VESTAMO_SHELL_PREFSDIALOGS_OUTPUTPREFS_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "services/prefs/prefsglobals.h"

enum {
  kOutputPrefsDialogId = 423,
  kDeviceTypeMenuId = 131,
  kDeviceListMenuId = 132,
  kDeviceTypeCount = 32,
  kDisabledTypeEntry = 29,
  kNamesList = 1003,
  kNewDeviceText = 18,       /* string list 1003 */
  kMakeDefaultText = 19,
  kPromptDeviceName = 57,    /* string list 1005 */
  kMsgNotchTooSmall = 113,   /* string list 1006 */
  kMaxDeviceSide = 21470000
};

/* The working copy of the device list. */
struct PlotDeviceList {
  PlotDeviceRec entries[kMaxPlotDevices];
  int32_t count;
  int32_t defaultIndex;
  int32_t current;   /* the entry shown */
  Str255 folder;     /* the folder path of the entry shown, colon form */
};

extern PlotDeviceList gDeviceWork;

/* Entry n (from 1) of the type pop-up stands for kDeviceTypes[n - 1]. */
extern const uint8_t kDeviceTypes[kDeviceTypeCount];
short deviceTypeEntry(uint8_t type);   /* 1 for a type the table lacks */

void doOutputPrefsDialog(void);
void outputPrefsItems(DialogPtr dialog);
Boolean outputPrefsFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
int setupOutputPrefs(DialogPtr dialog);          /* 0 when menu 131 cannot be loaded */
void showPlotDevice(DialogPtr dialog, const PlotDeviceRec *entry, Boolean metric);
int readPlotDeviceItems(DialogPtr dialog, PlotDeviceRec *entry);  /* 0 after a beep */
/* The device pop-up after the user chose entry index (from 0). */
void devicePopupClick(DialogPtr dialog, PlotDeviceList *list);
void deleteCurrentDevice(DialogPtr dialog, PlotDeviceList *list);
int applyOutputPrefs(DialogPtr dialog, PlotDeviceList *list);   /* 1 stored, 0 after a beep */
void disposeOutputPrefs(void);
/* The type pop-up's choice (entry from 1). */
short deviceTypeChoice(void);
void setDeviceTypeChoice(DialogPtr dialog, short entry);

#endif
