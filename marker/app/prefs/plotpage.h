/*
 * plotpage.h: the plot output preference page (dialog 414): the plot and cut output options of
 * the record in gPrefsH and its list of device configurations. The user picks a configuration
 * in pop-up 100 (its names, a separator, "New..." and "Use This One"), edits its fields on the
 * same page, adds, deletes and selects configurations, and confirms everything at once.
 *
 * The page works on a copy of the configuration list; OK checks every option and the shown
 * configuration and then stores them and the list. The unit radio converts the lengths shown,
 * so that OK stores what the user sees.
 *
 * Owns the page's configuration copy and the two device tables.
 */
#ifndef VESTAMO_MARKER_APP_PREFS_PLOTPAGE_H
#define VESTAMO_MARKER_APP_PREFS_PLOTPAGE_H

#include <stdint.h>

#include "marker/app/prefs/mrkprefs.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"

enum {
  kPlotPageId = 414,
  kPlotConfigMenuId = 414,  /* pop-up 100 */
  kDeviceMenuId = 128,      /* pop-up 28 */
  kNewConfigEntry = 13,     /* list 1003 */
  kUseConfigEntry = 14,
  kConfigNamePrompt = 24,   /* list 1005 */
  kDeviceCount = 32
};

/* Device type (1 to 32) and its position in menu 128 (1 to 32); 0 outside. */
short deviceTypeOfPosition(short position);
short devicePositionOfType(short type);

/* The page's configurations while it runs. */
struct PlotPageState {
  MrkPlotConfigRec configs[kMrkMaxPlotConfigs];
  int32_t count, selected, shown;
  unsigned char folder[256];  /* the shown configuration's output folder */
  Boolean metric;             /* the unit the numbers are shown in */
};
extern PlotPageState gPlotPage;

void loadPlotPage(DialogPtr dialog);
/* Checks and stores the options and the shown configuration into the record: 1, or 0 with the
   alert beep and nothing stored. */
int storePlotPage(DialogPtr dialog);
void showPlotUnitLabel(DialogPtr dialog);
void drawPlotFrames(DialogPtr dialog);
Boolean plotPageFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
/* A click on an item other than OK and Cancel. */
void plotPageClick(DialogPtr dialog, short item);
short doPlotPage(DialogPtr dialog);

/* The shown configuration's items into it: 1, or 0 (beeped) when an item is refused. */
int storePlotConfigItems(DialogPtr dialog);
void loadPlotConfigItems(DialogPtr dialog);
/* Entry of pop-up 100 chosen. */
void choosePlotConfig(DialogPtr dialog, short entry);
/* Item 101: the shown configuration deleted unless it is the selected or the only one. */
void deletePlotConfig(DialogPtr dialog);
/* Switches the shown unit, converting every length shown. */
void switchPlotUnit(DialogPtr dialog, Boolean metric);

#endif
