/*
 * costdialog.cpp: the marker information and fabric cost dialog (see costdialog.h).
 *
 * Values are kept metric in the record and converted only where they are shown or read: an
 * imperial marker shows lengths of marker and fabric in feet, widths and centimetre values in
 * inches, grams in ounces, fabric weights in ounces per square yard, kilograms in pounds and
 * metres of fabric to order in yards, prices per pound or per yard.
 */
#include "marker/files/costdialog.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <initializer_list>

#include "marker/app/prefs/mrkprefs.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/files/mrkcost.h"
#include "marker/files/mrkfabrics.h"
#include "marker/model/mgarment.h"
#include "platform/toolbox/controls.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/newdocprefs.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/questions.h"
#include "services/util/numbertext.h"

// The dialog's working copy of the marker's costing. runCostDialog fills it, readCostDialog writes
// the typed values into it, and doMarkerCostInfo stores it in the marker after OK, so Cancel
// leaves the marker's own record as it was.
MarkerCostRec gCostWork = {};
// 0 for costs by weight, 1 by length. doMarkerCostInfo sets it before the dialog opens, and it
// must agree with the unit of extraPerModel, which allowanceIntoView takes care of.
uint8_t gCostByLength = 0;
// 1 is the whole marker; from 2 up the view shows models[gCostView - 2], so view 3 is models[1].
int32_t gCostView = 1;

namespace {

enum { kUnitList = 1005, kCostList = 1010, kProgressList = 1004, kStatusList = 1007 };
enum { kAskUnplaced = 67, kStrSeveralGarments = 20 };

void notAvailablePrint(DialogPtr) { notBuiltCmd("printCostReport"); }

// Marks the whole front window for redrawing, whichever window that is; does nothing when none is
// open.
void invalFrontWindow(void) {
  WindowPtr w = FrontWindow();
  if (!w) return;
  Rect r;
  GetWindowPortBounds(w, &r);
  InvalWindowRect(w, &r);
}

/* The six labels with a set wording, and what each reads in either wording. */
const short kSetLabelItems[6] = {kCostGarmentsLabel, kCostConsumptionLabel, kCostAllowanceLabel,
                                 kCostCostLabel, kCostOrderLabel, kCostHeading};
// Indexed like kSetLabelItems. prepareSetLabels fills them, which happens only for sets with two
// or more models; otherwise they are empty or left from an earlier dialog, so costLabelWording
// tests the same condition before using them.
Str255 sNormalWording[6], sSetWording[6];

// Every unit setting except kUnitsImperial counts as metric.
bool metricMarker() { return currentMarkerUnits() != kUnitsImperial; }
// Null when no marker is open, so callers test the result before reading a field.
const MrkParamRec *params() { return gCurMarker ? *(*gCurMarker)->params : nullptr; }

/* ---- showing and reading numbers ---- */

void setItemNumber(DialogPtr dialog, short item, const char *format, double value) {
  // The format must take exactly one double; whole numbers are therefore cast by the callers and
  // shown with "%.0f".
  char text[64];
  snprintf(text, sizeof text, format, value);
  Str255 p;
  CopyCStringToPascal(text, p);
  setItemText(dialog, item, p);
}
void setItemCString(DialogPtr dialog, short item, const char *text) {
  Str255 p;
  CopyCStringToPascal(text ? text : "", p);
  setItemText(dialog, item, p);
}
/* A typed number, decimal commas accepted; an empty or unreadable field reads as 0. */
double itemNumber(DialogPtr dialog, short item) {
  Str255 p;
  getItemText(dialog, item, p);
  // Room for the longest Pascal string, 255 characters, and the closing zero.
  char text[256];
  CopyPascalStringToC(p, text);
  double v = 0.0;
  if (!parseNumberText(text, &v)) return 0.0;
  return v;
}
// The end position lies beyond the 255 characters an item text can have, so the selection covers
// the whole text.
void selectAll(DialogPtr dialog, short item) { SelectDialogItemText(dialog, item, 0, 32767); }

/* Display forms of the record's metric values. */
double shownLength(double m) { return metricMarker() ? m : m * 100.0 / 2.54 / 12.0; }
// Metres to inches: 1.5 m is 150 / 2.54, shown as 59.0551.
double shownWidth(double m) { return metricMarker() ? m : m * 100.0 / 2.54; }
double shownCm(double cm) { return metricMarker() ? cm : cm / 2.54; }
// Counts 2.2 pounds to the kilogram and 16 ounces to the pound: 500 g shows as 17.6 oz.
// readCostDialog divides by the same factors, so 17.6 reads back as 500 g; change both together.
double shownGrams(double g) { return metricMarker() ? g : g / 1000.0 * 2.2 * 16.0; }
// The last factor is the square metres in a square yard: 200 g/m2 is 7.04 oz per square metre and
// shows as about 5.89 oz per square yard.
double shownFabricWeight(double gm2) {
  return metricMarker() ? gm2 : gm2 / 1000.0 * 2.2 * 16.0 * 0.83612736;
}
double shownKg(double kg) { return metricMarker() ? kg : kg * 2.2; }
double shownMetresToOrder(double m) { return metricMarker() ? m : m * 1.0936133; }
// A price is per unit, so it converts the opposite way from a quantity: 11.00 per kilogram shows
// as 5.00 per pound, 10.00 per metre as 9.144 per yard before rounding.
double shownPrice(const MarkerCostRec *rec) {
  if (gCostByLength) return metricMarker() ? rec->pricePerMetre : rec->pricePerMetre * 0.9144;
  return metricMarker() ? rec->pricePerKg : rec->pricePerKg / 2.2;
}
// Expects the value in the unit of the current view, centimetres by length and grams by weight.
double shownAllowance(double v) { return gCostByLength ? shownCm(v) : shownGrams(v); }

/* Waste in percent, then the used share: "20.00 | 80.00". */
void setWasteItem(DialogPtr dialog, short item, double waste) {
  char text[64];
  snprintf(text, sizeof text, "%3.2f | %3.2f", waste, 100.0 - waste);
  setItemCString(dialog, item, text);
}

// finishedFabricRequired holds metres by length and kilograms by weight, so gCostByLength must be
// the one the last cost step ran with. The greige figure is taken as kilograms in both.
void showToOrder(DialogPtr dialog, const MarkerCostRec *rec) {
  if (gCostByLength) setItemNumber(dialog, kCostToOrder, "%3.4f", shownMetresToOrder(rec->finishedFabricRequired));
  else setItemNumber(dialog, kCostToOrder, "%3.2f", shownKg(rec->finishedFabricRequired));
  setItemNumber(dialog, kCostGreige, "%3.2f", shownKg(rec->greigeFabricRequired));
}

// Both callers run runCostStep first, so these figures belong to the values now in the record.
void showLaidFabric(DialogPtr dialog, const MarkerCostRec *rec) {
  setItemNumber(dialog, kCostLaidLength, "%3.4f", shownLength(rec->laidLength));
  setItemNumber(dialog, kCostLaidWidth, "%3.4f", shownWidth(rec->laidWidth));
  setWasteItem(dialog, kCostWasteLaid, rec->wastePercentLaid);
}

void showViewValues(DialogPtr dialog, MarkerCostRec *rec, bool selectAllowance);

/* The allowance is kept in the unit of the view it was typed in: grams by weight, centimetres
   by length. Shown in the other view it is turned into that view's unit through the fabric's
   weight and laid width (the grams of a centimetre of the laid fabric); without both it cannot
   be, and the other view starts from no allowance rather than grams shown as centimetres. */
void allowanceIntoView(MarkerCostRec *rec) {
  // costByLength tells which unit extraPerModel is in; when it already matches the view there is
  // nothing to convert, and a second call changes nothing.
  if ((rec->costByLength != 0) == (gCostByLength != 0)) return;
  // Grams per square metre times metres of width gives grams per metre of length, and a hundredth
  // of that is one centimetre: 200 g/m2 at 1.5 m is 3 g per cm, so 60 g becomes 20 cm and 20 cm
  // becomes 60 g.
  const double gramsPerCm = rec->fabricWeight * rec->laidWidth / 100.0;
  if (gCostByLength) rec->extraPerModel = gramsPerCm > 0 ? rec->extraPerModel / gramsPerCm : 0.0;
  else rec->extraPerModel = gramsPerCm > 0 ? rec->extraPerModel * gramsPerCm : 0.0;
  // Recorded with the converted value, so that the unit and the number never disagree.
  rec->costByLength = gCostByLength ? 1 : 0;
}

// Takes extraPerModel in the view's unit, so allowanceIntoView has to run before the first step.
void runCostStep(MarkerCostRec *rec) {
  if (gCostByLength) computeLengthCosts(rec);
  else computeWeightCosts(rec);
}

/* ---- labels ---- */

/* The unit labels from list 1005: metric and imperial entry per item. The prompt list shares
   its entries 1, 3, 14 and 22 with texts both programs show elsewhere, so those labels take the
   entry of the same unit instead ("cm" 2, "m" 11, "in" 4). */
struct UnitLabel {
  // The dialog item number, then its entry in kUnitList for each unit system.
  short item, metric, imperial;
};
// Item 29, for example, reads entry 21 in a metric marker and entry 4, "in", in an imperial one.
const UnitLabel kUnitLabels[] = {
    {19, 11, 12}, {21, 13, 4}, {43, 7, 9}, {49, 7, 9}, {65, 8, 10}, {71, 8, 10},
    {23, 15, 16}, {25, 17, 18}, {27, 19, 20}, {29, 21, 4},
};

// Runs before showLengthLayout, which replaces the price unit set here when costs are by length.
void setUnitLabels(DialogPtr dialog) {
  const bool metric = metricMarker();
  for (const UnitLabel &u : kUnitLabels)
    setItemIndString(dialog, u.item, kUnitList, metric ? u.metric : u.imperial);
  if (gCostByLength) setItemIndString(dialog, kCostAllowanceUnit, kUnitList, metric ? 2 : 4);
  else setItemIndString(dialog, kCostAllowanceUnit, kUnitList, metric ? 7 : 9);
  // A metric marker keeps the texts these two items have in the dialog itself.
  if (!metric) {
    setItemIndString(dialog, kCostWeightLabel, kCostList, 1);
    setItemIndString(dialog, kCostPriceUnit, kCostList, 2);
  }
}

/* Costs by length: no weight, dyeing or greige items, and the length units. */
void showLengthLayout(DialogPtr dialog) {
  // By weight the labels from setUnitLabels stand as they are.
  if (!gCostByLength) return;
  const bool metric = metricMarker();
  for (short item : {kCostWeightLabel, kCostFabricWeight, kCostWeightUnit})
    HideDialogItem(dialog, item);
  // Relies on these items having consecutive numbers in the dialog; renumbering them there means
  // changing this range.
  for (short item = 66; item <= 71; item++) HideDialogItem(dialog, item);
  setItemIndString(dialog, kCostConsumptionUnit, kUnitList, metric ? 11 : 6);
  setItemIndString(dialog, kCostToOrderUnit, kUnitList, metric ? 11 : 6);
  setItemIndString(dialog, kCostPriceUnit, kCostList, metric ? 5 : 6);
  // With sets of two or more models the label is written by switchSetLabels, which already has the
  // wording by length; writing it here would replace the set wording of the whole marker view.
  if (!gGarmentsAreSets) setItemIndString(dialog, kCostConsumptionLabel, kCostList, metric ? 3 : 4);
  setItemIndString(dialog, kCostToOrderLabel, kCostList, 7);
}

// Any layout other than open and step across, including the 0 passed when there are no parameters,
// takes entry 7.
short presentationEntry(int32_t layout) {
  if (layout == kFabricOpen) return 6;
  if (layout == kFabricStepAcross) return 8;
  return 7;
}

// Needs a current marker, which doMarkerCostInfo has checked; stops at the first entry with pieces
// remaining.
bool anyPieceUnplaced() {
  for (MPieceRec **e = (*gCurMarker)->pieces; e; e = (*e)->next)
    if ((*e)->remaining > 0) return true;
  return false;
}

// Draws the dialog itself on its update events, so that the frames come with the items, and leaves
// all other events to dialogKeyFilter.
Boolean costDialogFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what == updateEvt && GetEventWindow(event) == dialog) {
    // BeginUpdate clears the update region; without the pair the same update event would keep
    // coming back.
    BeginUpdate(dialog);
    drawCostDialogFrames(dialog);
    EndUpdate(dialog);
    *itemHit = 0;
    // Handled: ModalDialog returns with item 0, which the loop in runCostDialog passes over.
    return 1;
  }
  return dialogKeyFilter(dialog, event, itemHit);
}

// Undoes the menu installation of fillModelPopup. With fewer than two models no menu was installed
// and there is nothing to do. The menu leaves the menu list before it is disposed, or the list
// would keep a dead handle.
void dropModelMenu(void) {
  MenuHandle menu = GetMenuHandle(kCostDialogId);
  if (!menu) return;
  DeleteMenu(kCostDialogId);
  DisposeMenu(menu);
}

short runCostDialog(DialogPtr dialog);

// Wraps runCostDialog so that both its ways out, OK and Cancel, remove the pop-up's menu.
short costDialogHandler(DialogPtr dialog) {
  const short accepted = runCostDialog(dialog);
  dropModelMenu();
  return accepted;
}

short runCostDialog(DialogPtr dialog) {
  // The order matters: copy the marker's costing, compute it, turn the allowance into the view's
  // unit, then fill the items from the result. Filled before the conversion, 60 g would be shown
  // as 60 cm.
  copyMarkerCostRec(&(*gCurMarker)->costing, &gCostWork);
  computeMarkerCosts(&gCostWork);
  allowanceIntoView(&gCostWork);
  fillCostDialog(dialog);
  /* Shown, the dialog is drawn by its first update (the filter): drawn here as well, every
     text would be printed twice over itself. */
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(costDialogFilter, &item);
    switch (item) {
      case kCostOK:
        // The fields are read again here, so values typed since the last recalculation count too.
        return (short)acceptCostDialog(dialog);
      case kCostCancel:
        return 0;
      case kCostPrint:
        gPrintCostReportHook(dialog);
        break;
      case kCostRecalc:
        // Computes from the typed values and shows the results, while the marker's own record
        // stays untouched.
        readCostDialog(dialog);
        break;
      case kCostCountedRadio:
      case kCostOverrideRadio:
        // Keeps exactly one of the two radio buttons on. The choice reaches the record at the next
        // readCostDialog, by recalculation or OK.
        if (!isCtlItemOn(dialog, item)) {
          setCtlItemValue(dialog, item, 1);
          setCtlItemValue(dialog, item == kCostCountedRadio ? kCostOverrideRadio : kCostCountedRadio, 0);
        }
        break;
      case kCostDeductSurplus:  /* switched by the dialog manager */
        break;
      case kCostModelPopup:
        modelPopupChanged(dialog, &gCostWork);
        break;
      default:
        break;
    }
  }
}

}  // namespace

namespace {
// The command runner that was installed before this one; null if there was none.
long (*sOtherCommands)(const char *zName, int32_t arg) = nullptr;

// Handles the report command, whose argument chooses costs by length, and passes any other name on
// to the earlier runner, or to notBuiltCmd without one.
long runCostCommand(const char *zName, int32_t arg) {
  if (strcmp(zName, "markerReportCmd") == 0) return doMarkerCostInfo(arg);
  return sOtherCommands ? sOtherCommands(zName, arg) : notBuiltCmd(zName, arg);
}
}  // namespace

void installCostCommands(void) {
  // A second installation would save runCostCommand as its own predecessor, and an unknown command
  // would then call itself without end.
  if (gMrkCmdHooks.run == runCostCommand) return;
  sOtherCommands = gMrkCmdHooks.run;
  gMrkCmdHooks.run = runCostCommand;
}

// Called for the dialog's Print button; until another function is put here it reports the command
// as not built.
void (*gPrintCostReportHook)(DialogPtr dialog) = notAvailablePrint;
// Called when the user answers the unplaced pieces question with no.
void (*gInvalMarkerWindowHook)(void) = invalFrontWindow;

// Returns 1 only when the dialog was accepted; no marker, a declined question and Cancel all give
// 0.
int doMarkerCostInfo(int byLength) {
  if (!gCurMarker) return 0;
  // The tests run from left to right, so the question appears only when the preference is on and a
  // piece is still unplaced.
  if (gWarnUnplacedBeforeOutput && anyPieceUnplaced() && !askByIndex(kAskUnplaced, 4)) {
    gInvalMarkerWindowHook();
    return 0;
  }
  gCostByLength = byLength ? 1 : 0;
  const short accepted = runDialogWithProc(kCostDialogId, costDialogHandler);
  // Stored before the working copy's models are disposed of, which happens after Cancel as well.
  if (accepted) storeMarkerCostRec(&gCostWork);
  disposeCostModels(&gCostWork);
  traceCmd("doMarkerCostInfo", byLength, accepted, 0, 0);
  return accepted ? 1 : 0;
}

// Fills the items from gCostWork, which must already be computed and hold the allowance in the
// view's unit.
void fillCostDialog(DialogPtr dialog) {
  MarkerCostRec *rec = &gCostWork;
  const MrkParamRec *p = params();
  setUnitLabels(dialog);
  hideCostItems(dialog, rec);
  // Sets gCostView back to 1, so it has to come before showViewValues and showModelCounts, which
  // read it.
  fillModelPopup(dialog, rec);
  if (rec->modelCount == 1 && rec->models) setItemText(dialog, kCostModelName, rec->models[0].modelName);
  else setItemIndString(dialog, kCostModelName, kProgressList, kStrSeveralGarments);
  // An empty or missing code leaves the text the item has in the dialog.
  if (p && p->markerCode && *p->markerCode) setItemCString(dialog, kCostMarkerCode, p->markerCode);
  if (p && p->fabricCode && *p->fabricCode) setItemCString(dialog, kCostFabricCode, p->fabricCode);
  if (p && p->fabricName && *p->fabricName) {
    Str255 fabric;
    fabricDisplayPStr(p->fabricName, fabric);
    setItemText(dialog, kCostFabric, fabric);
  }
  // Millimetres to metres: 1500 gives 1.4999999, which four decimals show as 1.5000.
  // readCostDialog takes off the same 0.0001 for the laid width; keep the two alike.
  const double widthM = p ? (p->fabricWidth - 0.0001) / 1000.0 : 0.0;
  setItemNumber(dialog, kCostFabricWidth, "%3.4f", shownWidth(widthM));
  setItemIndString(dialog, kCostPresentation, kStatusList, presentationEntry(p ? p->fabricLayout : 0));
  Str255 date;
  todayDateText(date);
  setItemText(dialog, kCostDate, date);
  setItemNumber(dialog, kCostMarkerLength, "%3.4f", shownLength(rec->markerLength));
  setItemNumber(dialog, kCostExtraLength, "%3.2f", shownCm(rec->extraLength));
  setItemNumber(dialog, kCostExtraWidth, "%3.2f", shownCm(rec->extraWidth));
  setWasteItem(dialog, kCostWasteMarker, rec->wastePercentMarker);
  setItemNumber(dialog, kCostBundles, "%.0f", (double)rec->bundleCount);
  setItemNumber(dialog, kCostOverride, "%2.1f", rec->bundleOverride);
  setCtlItemValue(dialog, kCostOverrideRadio, rec->useBundleOverride ? 1 : 0);
  setCtlItemValue(dialog, kCostCountedRadio, rec->useBundleOverride ? 0 : 1);
  setCtlItemValue(dialog, kCostDeductSurplus, rec->deductSurplus ? 1 : 0);
  // Comes before the laid fabric, order and view figures below, which show its results.
  runCostStep(rec);
  showLaidFabric(dialog, rec);
  if (!gCostByLength)
    setItemNumber(dialog, kCostFabricWeight, "%3.2f", shownFabricWeight(rec->fabricWeight));
  setItemNumber(dialog, kCostPrice, "%3.2f", shownPrice(rec));
  setItemNumber(dialog, kCostOrderQuantity, "%.0f", (double)rec->orderQuantity);
  setItemNumber(dialog, kCostExtraOrder, "%3.2f", rec->extraOrderPercent);
  setItemNumber(dialog, kCostDyeingWaste, "%3.2f", rec->dyeingWaste);
  showToOrder(dialog, rec);
  showViewValues(dialog, rec, false);
  showModelCounts(dialog, rec);
  // Comes after setUnitLabels, whose price unit it replaces when costs are by length.
  showLengthLayout(dialog);
  // By length this item is hidden, so nothing is selected.
  if (!gCostByLength) selectAll(dialog, kCostFabricWeight);
}

// Turns the typed fields into metric values in gCostWork, runs the cost step and shows the
// results. An empty or unreadable field counts as 0.
void readCostDialog(DialogPtr dialog) {
  MarkerCostRec *rec = &gCostWork;
  rec->metric = metricMarker() ? 1 : 0;
  const bool imperial = !rec->metric;
  /* In a model view the allowance shows that model's share; it is read back only where it
     shows the whole allowance. */
  const bool allowanceIsWhole = !gGarmentsAreSets || gCostView == 1;
  if (!gCostByLength) {
    double w = itemNumber(dialog, kCostFabricWeight);
    // The inverse of shownFabricWeight, 1.19599 being the square yards in a square metre: 6 oz per
    // square yard becomes about 203.9 g/m2.
    rec->fabricWeight = imperial ? w / 16.0 / 2.2 * 1000.0 * 1.19599 : w;
    if (allowanceIsWhole) {
      double a = itemNumber(dialog, kCostAllowance);
      rec->extraPerModel = imperial ? a / 16.0 / 2.2 * 1000.0 : a;
    }
    double price = itemNumber(dialog, kCostPrice);
    // A price per pound times the pounds in a kilogram: 5.00 becomes 11.00.
    rec->pricePerKg = imperial ? price * 2.2 : price;
    rec->costByLength = 0;
  } else {
    if (allowanceIsWhole) {
      double a = itemNumber(dialog, kCostAllowance);
      rec->extraPerModel = imperial ? a * 2.54 : a;
    }
    double price = itemNumber(dialog, kCostPrice);
    // A price per yard times the yards in a metre: 10.00 becomes about 10.94.
    rec->pricePerMetre = imperial ? price * 1.0936133 : price;
    rec->costByLength = 1;
  }
  const double el = itemNumber(dialog, kCostExtraLength), ew = itemNumber(dialog, kCostExtraWidth);
  rec->extraLength = imperial ? el * 2.54 : el;
  rec->extraWidth = imperial ? ew * 2.54 : ew;
  const MrkParamRec *p = params();
  // The extras are in centimetres, the marker length in metres: 5 m with 4 cm extra is 5.04 m.
  // Both laid sizes are set before runCostStep so that it works with the new extras.
  rec->laidLength = rec->extraLength / 100.0 + rec->markerLength;
  rec->laidWidth = (p ? p->fabricWidth - 0.0001 : 0.0) / 1000.0 + rec->extraWidth / 100.0;
  // The cast drops any fraction: 12.7 typed counts as 12.
  rec->orderQuantity = (int32_t)itemNumber(dialog, kCostOrderQuantity);
  rec->extraOrderPercent = itemNumber(dialog, kCostExtraOrder);
  rec->dyeingWaste = itemNumber(dialog, kCostDyeingWaste);
  rec->bundleOverride = itemNumber(dialog, kCostOverride);
  rec->useBundleOverride = isCtlItemOn(dialog, kCostOverrideRadio) ? 1 : 0;
  rec->deductSurplus = isCtlItemOn(dialog, kCostDeductSurplus) ? 1 : 0;
  runCostStep(rec);
  Str255 text;
  formatConsumption(rec->consumption, gCostByLength, text);
  setItemText(dialog, kCostConsumption, text);
  setItemNumber(dialog, kCostCost, "%3.2f", rec->cost);
  showToOrder(dialog, rec);
  showLaidFabric(dialog, rec);
  // The consumption and cost written above are those of the whole marker; in a model view this
  // replaces them with the model's own.
  if (rec->modelCount >= 2) showModelValues(dialog, rec);
}

// Accepts whatever the fields hold: the dialog closes even if some of them read as 0.
int acceptCostDialog(DialogPtr dialog) {
  readCostDialog(dialog);
  return 1;
}

void fillModelPopup(DialogPtr dialog, MarkerCostRec *rec) {
  // Set before the early return, so that a marker with a single model also starts in the whole
  // view.
  gCostView = 1;
  if (rec->modelCount < 2 || !rec->models) return;
  /* The pop-up holds the whole marker and at most 48 models. */
  const short shown = (short)(rec->modelCount < 48 ? rec->modelCount : 48);
  // One name more than the models, as entry 0 stands for the whole marker: three models give four
  // entries, and the last, index 3, is view 4 and models[2].
  Str255 *names = (Str255 *)NewPtrClear((Size)(shown + 1) * (Size)sizeof(Str255));
  if (!names) return;
  const MrkParamRec *p = params();
  if (gGarmentsAreSets) GetIndString(names[0], kCostList, 11);
  else if (p && p->setsOption) GetIndString(names[0], kCostList, 12);
  else GetIndString(names[0], kProgressList, kStrSeveralGarments);
  for (short i = 0; i < shown; i++) {
    const MarkerModelCost &m = rec->models[i];
    char share[32];
    // A used fraction of 0.25 is added to the name as 25.0% after three spaces.
    snprintf(share, sizeof share, "   %2.1f%%", m.usedFraction * 100.0);
    Str255 tail;
    CopyCStringToPascal(share, tail);
    memcpy(names[i + 1], m.modelName, (size_t)m.modelName[0] + 1);
    // A Pascal string's length is a single byte, so the share is cut to the room left: after a
    // name of 250 characters only 5 of its 8 are added and the length stops at 255.
    const int room = 255 - names[i + 1][0];
    const int n = tail[0] < room ? tail[0] : room;
    memcpy(names[i + 1] + 1 + names[i + 1][0], tail + 1, (size_t)n);
    names[i + 1][0] = (unsigned char)(names[i + 1][0] + n);
  }
  /* The pop-up's menu is installed while the dialog is open, filled anew each time. */
  MenuHandle menu = GetMenuHandle(kCostDialogId);
  // GetMenuHandle finds only installed menus, so the menu is loaded and installed just the first
  // time. hierMenu keeps it out of the menu bar.
  if (!menu && (menu = GetMenu(kCostDialogId)) != nullptr) InsertMenu(menu, hierMenu);
  if (menu)
    while (CountMItems(menu) > 0) DeleteMenuItem(menu, CountMItems(menu));
  // The pop-up counts from 0 and the views from 1, hence the minus 1 here and the plus 1 in
  // modelPopupChanged.
  fillPopupMenu(dialog, kCostModelPopup, names, (short)(shown + 1), (short)(gCostView - 1));
  DisposePtr((Ptr)names);
}

// Shows the chosen view from the record as last computed; it neither reads the fields nor runs the
// cost step.
void modelPopupChanged(DialogPtr dialog, MarkerCostRec *rec) {
  const int32_t view = getPopupIndex(dialog, kCostModelPopup) + 1;
  if (view == gCostView) return;
  gCostView = view;
  showModelCounts(dialog, rec);
  showModelValues(dialog, rec);
}

// With fewer than two models there is no pop-up to choose from; with more, the pop-up takes the
// place of the model name, and the bundle choice is hidden.
void hideCostItems(DialogPtr dialog, MarkerCostRec *rec) {
  if (rec->modelCount < 2) {
    HideDialogItem(dialog, kCostModelPopup);
    HideDialogItem(dialog, kCostGarmentsLabel);
    return;
  }
  for (short item : {kCostModelName, kCostCountedRadio, kCostOverrideRadio, kCostOverride})
    HideDialogItem(dialog, item);
  if (gGarmentsAreSets) {
    // In this order: prepareSetLabels reads the normal wording from the items, and after a switch
    // it would pick up the set wording instead.
    prepareSetLabels(dialog);
    switchSetLabels(dialog);
  }
}

namespace {

/* The figures of the current view; the allowance's text is selected when asked. */
void showViewValues(DialogPtr dialog, MarkerCostRec *rec, bool selectAllowance) {
  double consumption, cost, extra;
  // In the whole view this is -1, so the index is used only after the range test below.
  const int32_t i = gCostView - 2;
  if (gCostView == 1) {
    consumption = rec->consumption;
    cost = rec->cost;
    extra = rec->extraPerModel;
  } else if (i >= 0 && i < rec->modelCount && rec->models) {
    consumption = rec->models[i].modelConsumption;
    cost = rec->models[i].modelCost;
    extra = rec->models[i].modelExtra;
  } else {
    // A view without a model behind it leaves the items as they are.
    return;
  }
  Str255 text;
  formatConsumption(consumption, gCostByLength, text);
  setItemText(dialog, kCostConsumption, text);
  setItemNumber(dialog, kCostCost, "%3.2f", cost);
  setItemNumber(dialog, kCostAllowance, "%3.2f", shownAllowance(extra));
  if (selectAllowance) selectAll(dialog, kCostAllowance);
  // A model's allowance is a computed share, so it can be typed only in the view of the whole
  // marker.
  setItemReadOnly(dialog, kCostAllowance, gCostView != 1);
  if (gGarmentsAreSets) switchSetLabels(dialog);
}

}  // namespace

void showModelValues(DialogPtr dialog, MarkerCostRec *rec) { showViewValues(dialog, rec, true); }

void showModelCounts(DialogPtr dialog, MarkerCostRec *rec) {
  Str255 sizes, counts;
  sizeCountLines(rec, gCostView, sizes, counts);
  setItemText(dialog, kCostSizesLine, sizes);
  setItemText(dialog, kCostCountsLine, counts);
  const int32_t i = gCostView - 2;
  // The whole view, with i at -1, falls back to the bundle count of the marker.
  const int32_t bundles =
      i >= 0 && i < rec->modelCount && rec->models ? rec->models[i].bundles : rec->bundleCount;
  setItemNumber(dialog, kCostBundles, "%.0f", (double)bundles);
}

void prepareSetLabels(DialogPtr dialog) {
  // In the order of kSetLabelItems: entry k here is the set wording of item k there.
  const short setEntries[6] = {13, 14, 17, 18, 19, 20};
  const bool metric = metricMarker();
  for (int k = 0; k < 6; k++) {
    getItemText(dialog, kSetLabelItems[k], sNormalWording[k]);
    GetIndString(sSetWording[k], kCostList, setEntries[k]);
  }
  /* The consumption label (index 1) has a wording of its own by length. */
  if (gCostByLength) {
    GetIndString(sNormalWording[1], kCostList, metric ? 3 : 4);
    GetIndString(sSetWording[1], kCostList, metric ? 15 : 16);
  }
}

// The whole marker view speaks of sets, a single model's view uses the normal wording. Needs
// prepareSetLabels to have run for this dialog.
void switchSetLabels(DialogPtr dialog) {
  for (int k = 0; k < 6; k++)
    setItemText(dialog, kSetLabelItems[k], gCostView == 1 ? sSetWording[k] : sNormalWording[k]);
}

void drawCostDialogFrames(DialogPtr dialog) {
  // The drawing needs the dialog's port; the caller's port is put back at the end.
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(dialog);
  for (short item = kCostFirstFrame; item <= kCostLastFrame; item++) {
    short type;
    Handle h;
    Rect box;
    GetDialogItem(dialog, item, &type, &h, &box);
    FrameRect(&box);
  }
  outlineDefaultButton(dialog);
  DrawDialog(dialog);
  SetPort(saved);
}

// Gives a label's wording without changing the dialog. For an item outside the six, or when no set
// wording was prepared, it is the item's present text. out needs room for a full Str255.
void costLabelWording(DialogPtr dialog, short item, int setWording, StringPtr out) {
  if (gGarmentsAreSets && gCostWork.modelCount >= 2)
    for (int k = 0; k < 6; k++)
      if (kSetLabelItems[k] == item) {
        ConstStringPtr s = setWording ? sSetWording[k] : sNormalWording[k];
        memcpy(out, s, (size_t)s[0] + 1);
        return;
      }
  getItemText(dialog, item, out);
}

void todayDateText(StringPtr out) {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  char text[32];
  // Day, month and year without leading zeros; tm_mon counts from 0 and tm_year from 1900, hence
  // the additions.
  snprintf(text, sizeof text, "%d-%d-%d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
  CopyCStringToPascal(text, out);
}
