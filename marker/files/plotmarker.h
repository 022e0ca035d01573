/*
 * plotmarker.h: the plot and print commands of a marker: Plot, Plot all markers, Print and
 * Print fitted to one page, Page set-up, Plot and then cut, and runMarkerPlot, the one entry
 * every one of them ends in.
 *
 * A command guards the output with the checks the preferences ask for (unplaced pieces,
 * question 67; the placement check), makes the marker's plot configuration current, asks
 * before plotting at a scale other than 100 % (question 60), sizes the plotting area (the page
 * width follows the fabric, the page length holds the whole marker with its information) and
 * runs the page writer (plotpages.h). For device types 16 and 21 the written file is read
 * back; while a page part is too long for the plotter the marker is plotted again with pages
 * half as long, down to below 3 cm.
 *
 * Plot and plot-and-cut report what the plot did: a cancelled plot-file dialog or a failed
 * plot is 0, and the cut file is then not written.
 *
 * The marker's form of the plot-file dialog (template 2200) picks a device of the marker's
 * device list (the preferences' configurations), the page range (empty fields: all pages) and
 * a named file in the device's folder.
 *
 * Owns these commands, the marker's plot-file dialog and their installation in the menu
 * commands (gMrkCmdHooks).
 */
#ifndef VESTAMO_MARKER_FILES_PLOTMARKER_H
#define VESTAMO_MARKER_FILES_PLOTMARKER_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "patmodel/plotconfig.h"

struct MrkDoc;

enum {
  kMrkPlotDeviceDialogId = 2200,  /* the marker's plot-file dialog */
  kMrkPlotDeviceMenuId = 2200,    /* its device pop-up */
  kAskUnplacedPieces = 67,        /* string list 1001 */
  kAskMarkerPlotScale = 60,       /* string list 1001 */
  kAllPlotPagesLast = 32767
};

/* The split band beside the fabric while split guide lines are plotted, cm. */
constexpr double kSplitBandCm = 2.5;

/* The verification of a written plot file: verifyPlotFile unless a test put its own. */
extern int (*gMrkVerifyPlotFile)(int deviceType);
/* The plot-file dialog the commands run: runPlotFileDialog unless a test put its own. */
extern int (*gMrkPlotFileDialog)(void);
/* The marker's plot-file dialog: 1 when confirmed (the device copied into gCurPlotConfig, the
   page range into gFirstPlotPage and gLastPlotPage), 0 when cancelled. */
int runPlotFileDialog(void);

/* 1 to go on: no piece entry has pieces left to place, or the user agreed (question 67). */
int askUnplacedPieces(MrkDoc **doc);
/* 1 to go on: both scales are within 0.0001 of 1, or the user agreed (question 60). */
int checkPlotCalibration(PlotConfig **config);

/* The extent of a marker's output: x the used length, y the fabric width (marker units). */
DPoint markerPlotExtent(MrkDoc **doc);

/* The scale of a print fitted to one page (see printMarker). */
struct FittedPrintInputs {
  int32_t garments;       /* garment entries that are not set aside */
  bool savedVersions, comments, guideLines;
  int32_t plainGuides, splitGuides;
  double pageLength, pageWidth;  /* printable area, cm */
  double fabricWidthCm, usedLengthCm;
};
double fittedPrintScale(const FittedPrintInputs &in);

/* ---- The commands (on gCurMarker) ---- */
/* 1 when the plot was written (and passed verification where it runs), 0 when a check, the
   scale question, the plot-file dialog or the plot stopped it. */
int plotMarker(void);
/* Plots the marker of every marker window with a visible placed piece, front to back; 1 when
   at least one was plotted. The current marker and port are as before afterwards. */
uint8_t plotAllMarkers(void);
/* Prints the marker at its scale over as many pages as it needs, or fitted to one page with the
   information sheet; 1 when printed. */
int printMarker(uint8_t fitToPage);
/* The print job: its dialog (openPrintJob: resolution, landscape, the configuration's page
   size as the printable area) and its page range as the marker's (gFirstPlotPage,
   gLastPlotPage); 0 when cancelled or on a printer error (shown). */
int beginPrintJob(uint8_t *landscape);
/* Plots, then writes the cut file only when the plot succeeded; the plot's result. */
int plotThenCutMarker(void);
/* The page set-up with the marker's configuration current; 1 when confirmed. */
long markerPageSetup(void);

/* Writes the output over offset..extent and verifies plot files of device types 16 and 21,
   plotting again with halved pages while they fail; 1 on success. */
int runMarkerPlot(DPoint offset, DPoint extent, uint8_t fitToPage);

/* The commands' menu names into gMrkCmdHooks: plotMarkerCmd, plotFrontMarkerCmd (all
   markers), plotThenCutCmd, doPageSetup and the two print items (File items 12 and 14, which
   the menu names printMarkerCmd with 0 and 1); the printer's annotation slot
   (printAnnotTextIfOn) and the sections' spacing (markerSectionSpacing, plotsetup.h). */
void installMarkerPlotCommands(void);

/* The quiet confirmation of written output in the current marker's window (its read-out
   strip): "Plot file written: NAME" or, for several files, their number and the last name;
   cut says a cut file. NAME is the file system's name (UTF-8 shown in the program's set). */
void noteFilesWritten(bool cut, ConstStringPtr lastName, long count);

#endif
