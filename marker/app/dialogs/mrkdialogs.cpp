/*
 * mrkdialogs.cpp: the items the marker's settings dialogs share, and their commands.
 */
#include "marker/app/dialogs/mrkdialogs.h"

#include <string.h>

#include <initializer_list>

#include "marker/app/dialogs/lanesdlg.h"
#include "marker/app/dialogs/mrkoutputdlg.h"
#include "marker/app/dialogs/mrkparamdlg.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/tables/quantities.h"
#include "marker/model/bundles.h"
#include "marker/model/mrkdoc.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/dialogitems.h"
#include "services/ui/strutils.h"

// Converts between the centimetres the dialogs store and the unit they show, moves numbers and
// text in and out of dialog items, and routes the four dialog commands. The unit flag comes from
// the pattern document behind the marker. Installation puts one dispatcher in front of the command
// hook already there, and names the dispatcher does not know go on to that earlier hook.
bool markerDialogMetric(MrkDoc **doc) {
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->units == 1;
}

// Metric values pass through unchanged; otherwise 5.08 cm shows as 2, and shownToCm turns a typed
// 2 back into 5.08.
double cmToShown(double cm, bool metric) { return metric ? cm : cm / 2.54; }
double shownToCm(double shown, bool metric) { return metric ? shown : shown * 2.54; }

double itemNumber(DialogPtr dialog, short item) {
  Str255 text;
  getItemText(dialog, item, text);
  double v = 0.0;
  textToReal(text, &v);
  return v;
}

void setItemNumber(DialogPtr dialog, short item, double value) {
  setItemReal(dialog, item, nullptr, value);
}

void setUnitLabel(DialogPtr dialog, short item, bool metric) {
  setItemIndString(dialog, item, kMrkUnitList, metric ? kMrkUnitCm : kMrkUnitInch);
}

char *newItemCString(DialogPtr dialog, short item) {
  Str255 text;
  getItemText(dialog, item, text);
  return newCStrFromPStr(text);
}

namespace {

long (*gRunBefore)(const char *zName, int32_t arg) = nullptr;

long runMarkerDialogs(const char *zName, int32_t arg) {
  for (const char *z : {"doMarkerSettings", "doWidthLanesDialog", "doWidthBandsDialog", "doOutputSettings"})
    if (strcmp(zName, z) == 0) traceCmd(zName, 0, 0, 0, arg);
  if (strcmp(zName, "doMarkerSettings") == 0) return doMarkerSettings();
  if (strcmp(zName, "doWidthLanesDialog") == 0) return doWidthLanesDialog();
  if (strcmp(zName, "doWidthBandsDialog") == 0) return doWidthBandsDialog();
  if (strcmp(zName, "doOutputSettings") == 0) return doOutputSettings();
  return gRunBefore ? gRunBefore(zName, arg) : notBuiltCmd(zName, arg);
}

}  // namespace

void installMarkerDialogs(void) {
  gQuantityHooks.alertGarmentSizeMismatch = alertGarmentSizeMismatch;
  // A second installation must not save the dispatcher as its own predecessor, or an unknown
  // command name would make it call itself without end.
  if (gMrkCmdHooks.run != runMarkerDialogs) {
    gRunBefore = gMrkCmdHooks.run;
    gMrkCmdHooks.run = runMarkerDialogs;
  }
}
