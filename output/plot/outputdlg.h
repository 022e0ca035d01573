/*
 * outputdlg.h: the two output dialogs: 419, the output settings of the current document
 * (sizes, options, text sizes, gaps, scales, units, notch and mark styles; also the SVG
 * export's settings), and 421, the device, plot file and page range of one plot.
 *
 * Dialog 419 works on gCurPlotConfig and stores nothing before OK succeeds. Lengths are shown
 * with one decimal in the unit the configuration names (cm or inches) and read in the unit
 * chosen when OK is clicked; scales are shown and typed in percent. A scale must be above 0.
 * In SVG mode (gSvgSettingsMode set) the caller has made the configuration to edit current
 * (the program's default configuration), the scales and page-header items are hidden and item
 * 68 holds the export's file name.
 *
 * Dialog 421 chooses one device of the preferences' list for this plot only (the list's
 * default stays), the named-file mode with its file name, and the page range (gFirstPage and
 * gLastPage).
 *
 * Owns gSvgSettingsMode, gOutputDlgConfirmed and the dialogs' size list while one runs.
 */
#ifndef VESTAMO_OUTPUT_PLOT_OUTPUTDLG_H
#define VESTAMO_OUTPUT_PLOT_OUTPUTDLG_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"

enum {
  kOutputSettingsDialogId = 419,
  kPlotDeviceDialogId = 421,
  kPlotDeviceMenuId = 133,
  kBeepPageRange = 51,      /* string list 1006: the page numbers are not whole numbers > 0 */
  kBeepNotPositive = 110,   /* a number is missing or out of range */
  kBeepMarkTooSmall = 113,  /* the notch width is below 0.1 cm */
  kErrPlotFileName = 36,    /* string list 1000: not a usable file name */
  kSvgSettingsTitle = 60    /* string list 1005: item 3 in SVG mode */
};

extern uint8_t gSvgSettingsMode;     /* the SVG export shows dialog 419 */
extern uint8_t gOutputDlgConfirmed;  /* dialog 419 ended with OK (1) or Cancel (0) */

/* ---- Dialog 419 ---- */
/* The File menu's output settings: dialog 419 on the current document's configuration; 1 when
   confirmed. */
long doOutputSettingsCmd(void);
/* The item loop of dialog 419 (runModalDialog's item procedure). */
void runOutputSettings(DialogPtr dialog);
/* Fills the dialog; 0 when the size list cannot be made (the dialog then closes). */
int initOutputSettings(DialogPtr dialog);
/* Validates and stores; 1 when stored, 0 when the dialog stays open (after a beep). */
int readOutputSettings(DialogPtr dialog);

/* ---- Dialog 421 ---- */
/* 1 when the dialog was confirmed and its choice applied. */
int runPlotDeviceDialog(void);
/* Validates and applies; 1 when applied. */
int applyPlotDeviceDialog(DialogPtr dialog);

#endif
