/*
 * costdialog.h: the marker information and fabric cost dialog (dialog 403): the marker's
 * identification, measures and waste, the garments in it, and the costing inputs and figures
 * of its costing record, in the units of the marker's document.
 *
 * The dialog works on gCostWork, a copy of the current marker's record (mrkcost.h): Recalculate
 * reads the inputs and reruns the cost step, the model pop-up shows one model's figures, and
 * only OK writes the copy back into the marker.
 *
 * Owns gCostWork, gCostByLength, gCostView, the set wordings of six labels while the dialog is
 * open, and the two hooks below.
 */
#ifndef VESTAMO_MARKER_FILES_COSTDIALOG_H
#define VESTAMO_MARKER_FILES_COSTDIALOG_H

#include <stdint.h>

#include "marker/model/mrkdoc.h"
#include "platform/toolbox/dialogs.h"

enum { kCostDialogId = 403 };

/* Items of dialog 403 the code names. */
enum {
  kCostOK = 1, kCostCancel = 2, kCostPrint = 3, kCostRecalc = 4,
  kCostModelName = 7, kCostFabricCode = 9, kCostMarkerCode = 11, kCostFabric = 13,
  kCostDate = 15, kCostPresentation = 17, kCostMarkerLength = 20, kCostFabricWidth = 22,
  kCostExtraLength = 24, kCostExtraWidth = 26, kCostLaidLength = 28, kCostLaidWidth = 30,
  kCostWasteMarker = 32, kCostCountedRadio = 33, kCostBundles = 34, kCostWasteLaid = 36,
  kCostSizesLine = 38, kCostCountsLine = 39, kCostHeading = 40, kCostWeightLabel = 41,
  kCostFabricWeight = 42, kCostWeightUnit = 43, kCostAllowanceLabel = 44, kCostAllowance = 45,
  kCostAllowanceUnit = 46, kCostConsumptionLabel = 47, kCostConsumption = 48,
  kCostConsumptionUnit = 49, kCostPriceUnit = 50, kCostPrice = 51, kCostCostLabel = 53,
  kCostCost = 54, kCostOrderLabel = 57, kCostOrderQuantity = 58, kCostExtraOrder = 61,
  kCostToOrderLabel = 63, kCostToOrder = 64, kCostToOrderUnit = 65, kCostDyeingWaste = 67,
  kCostGreige = 70, kCostGreigeUnit = 71, kCostOverrideRadio = 72, kCostOverride = 73,
  kCostDeductSurplus = 74, kCostModelPopup = 75, kCostFirstFrame = 76, kCostLastFrame = 79,
  kCostGarmentsLabel = 80
};

extern MarkerCostRec gCostWork;
extern uint8_t gCostByLength;   /* 1 while the dialog costs by length, 0 by weight */
extern int32_t gCostView;       /* 1 the whole marker, 2 + i model i */

/* Prints the fabric cost report of the open dialog (the Print button). The printed report
   installs it; the default says the command is not available yet. */
extern void (*gPrintCostReportHook)(DialogPtr dialog);
/* Invalidates the whole marker window after the user declined to cost an unfinished marker.
   The marker shell installs it; the default invalidates the front window. */
extern void (*gInvalMarkerWindowHook)(void);

/* Runs the dialog on the current marker; 1 when the user accepted it (the caller marks the
   marker changed), 0 otherwise. */
int doMarkerCostInfo(int byLength);

/* Puts the two information commands of the Marker menu (markerReportCmd: 0 by weight, 1 by
   length) in front of the marker shell's command hook; the others go on to what was there. */
void installCostCommands(void);

void fillCostDialog(DialogPtr dialog);
void readCostDialog(DialogPtr dialog);
int acceptCostDialog(DialogPtr dialog);
void fillModelPopup(DialogPtr dialog, MarkerCostRec *rec);
void modelPopupChanged(DialogPtr dialog, MarkerCostRec *rec);
void hideCostItems(DialogPtr dialog, MarkerCostRec *rec);
void showModelValues(DialogPtr dialog, MarkerCostRec *rec);
void showModelCounts(DialogPtr dialog, MarkerCostRec *rec);
void prepareSetLabels(DialogPtr dialog);
void switchSetLabels(DialogPtr dialog);
void drawCostDialogFrames(DialogPtr dialog);
/* The text of one of the six label items with a set wording (80, 47, 44, 53, 57, 40) in the
   normal or the set wording, whatever view the dialog shows; any other item, or a marker whose
   garments form no sets, gives the item's text as it stands. */
/* Today as day, "-", month, "-", year without leading zeros: the dialog's and the reports'
   date. */
void todayDateText(StringPtr out);
void costLabelWording(DialogPtr dialog, short item, int setWording, StringPtr out);

#endif
