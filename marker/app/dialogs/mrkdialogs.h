/*
 * mrkdialogs.h: what the marker's settings dialogs share: the lengths they show in the
 * marker's units, their number items and unit labels, and the installation of their commands.
 *
 * The dialogs show centimetres when the marker's unit code is 1 and inches for any other code
 * ("%2.1f"); a length typed in inches is multiplied by 2.54. Numbers are read with textToReal
 * (a decimal comma counts as a point; a text without a number reads 0).
 *
 * The commands: Marker > Settings (doMarkerSettings), Marker > Lanes and Bands
 * (doWidthLanesDialog, doWidthBandsDialog) and File > Output Settings (doOutputSettings), put
 * into gMrkCmdHooks by installMarkerDialogs.
 */
#ifndef VESTAMO_MARKER_APP_DIALOGS_MRKDIALOGS_H
#define VESTAMO_MARKER_APP_DIALOGS_MRKDIALOGS_H

#include "platform/toolbox/dialogs.h"

struct MrkDoc;

enum {
  kMrkUnitList = 1005,       /* the unit names: kMrkUnitCm, kMrkUnitInch */
  kMrkUnitCm = 2,
  kMrkUnitInch = 4,
  kMrkQuestionList = 1001
};

/* The marker shows centimetres (unit code 1); false without a marker. */
bool markerDialogMetric(MrkDoc **doc);
/* A length in centimetres as shown, and a shown number back in centimetres. */
double cmToShown(double cm, bool metric);
double shownToCm(double shown, bool metric);
/* The item's text read as a number (0 when it holds none). */
double itemNumber(DialogPtr dialog, short item);
/* The item shows the number with "%2.1f". */
void setItemNumber(DialogPtr dialog, short item, double value);
/* The item shows the unit name of the unit system. */
void setUnitLabel(DialogPtr dialog, short item, bool metric);
/* The item's text as a new zero-terminated string (nil when memory is short). */
char *newItemCString(DialogPtr dialog, short item);

/* Puts the dialogs' commands into gMrkCmdHooks and the size check into the quantities table. */
void installMarkerDialogs(void);

#endif
