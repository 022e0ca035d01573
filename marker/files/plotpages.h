/*
 * plotpages.h: the page writer of a marker's plot and print output.
 *
 * writeMarkerPages installs the driver for the output kind and device, opens the output, lays
 * the marker out in pages (layoutPlotPages, marker/model/plotpanels.h) and writes every page
 * of the chosen range in a fixed order through the driver's slots: the page frame (device 32),
 * the information before the marker with its start line, the lower fabric edge and page
 * number, the placed pieces in the passes the device needs, the guide lines, the upper edge and
 * the information behind the marker. With gOneFilePerPage each page goes to a file of its own,
 * named by a running number in front of the plot file name.
 *
 * Device groups (plot files only; every printer output is one pass with every decoration):
 *   two-tool devices 4, 8, 10, 12, 14, 18, 27: no header, trailer, edges or guide lines;
 *   device 12: each piece's marks, then at once its outline;
 *   devices 4, 8, 10, 14, 18, 27: the marks of every piece of the page, then every outline;
 *   every other device: one pass per piece with both.
 *
 * Every point reaches the driver through markerToPlotPt with the page offset (the zero point
 * less the page origin). The page geometry (origin, far corner, row position, strip mode) is
 * the panel state gPlotPanel of the marker model; the page offset, the band offset and the run
 * flags are kept here.
 *
 * A run always ends closed and clean: a failed page or a per-page file that cannot be opened
 * closes the output, the progress dialog and the notch scratch data and ends with 0.
 *
 * Owns the run flags below, the page writer and its page decorations; edges and guide lines are
 * plotedges.h's, pieces and information mrkplotpieces.h's.
 */
#ifndef VESTAMO_MARKER_FILES_PLOTPAGES_H
#define VESTAMO_MARKER_FILES_PLOTPAGES_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "output/plot/plotdriver.h"

struct PatInstance;

/* The output state while a run writes: a plot or normal print, or a print fitted to one page
   (its axes exchanged). */
enum { kPlotStateIdle = 0, kPlotStatePlain = 1, kPlotStateFitted = 2 };

/* Progress text of a plot file run. */
enum { kPlotProgressList = 1004, kPlotProgressEntry = 2200 };

/* ---- The run's state ---- */
extern uint8_t gPlotting;           /* 1 while writeMarkerPages runs */
extern uint8_t gMrkPlotState;       /* kPlotState..., 0 outside a run */
extern uint8_t gFirstPieceOfPage;   /* set before each page; the piece output clears it */
extern uint8_t gTrailerOnNewPage;   /* the trailer information went to a page of its own */
extern uint8_t gContourStart;       /* contour flags of the devices that take contours */
extern uint8_t gContourEnd;
extern int32_t gPlotPageNumber;     /* the number of the page being written */
extern int32_t gPlotFilesOpened;    /* files the last run opened (one per page with per-page files) */
extern DPoint gPageOffset;          /* the zero point less the page origin */
extern DPoint gBandOffset;          /* the band before the marker that holds its information */
extern uint8_t gPlotFilesCountDown; /* per-page files are numbered downwards */
/* The shared plot-file state and driver slot under the marker's names (output/plot owns them):
   set while a failed verification has the run write the same file again; while the next
   per-page file is opened; the running number of the per-page files; the driver's report of
   its limits and text sizes. */
extern uint8_t &gPlotRetry;
extern uint8_t &gPlotContinuation;
extern int32_t &gPlotFileCounter;
extern PlotGetTextSizesProc &gPlotGetLimits;
/* The text sizes the driver reported when the output was opened are output/plot/pagelayout.h's
   gLabelTextSize, gLabelCharWidth, gHeaderTextSize and gHeaderCharWidth. */

/* ---- Device groups (true only for a plot file) ---- */
bool isTwoToolDevice(void);       /* 4, 8, 10, 12, 14, 18, 27 */
bool piecePassesEachPiece(void);  /* 12 */
bool piecePassesWholePage(void);  /* 4, 8, 10, 14, 18, 27 */

/* The information line height in marker units: infoTextHeight x 1.35 cm, at least 0.25 cm on
   the paper. */
double infoLineHeight(void);

/* ---- The writer ---- */
/* Writes the pages of the range over offset..extent (marker units; extent x the used length,
   y the fabric width). 1 when every page was written, 0 when the output could not be opened
   (the first file or a per-page file) or a page could not be begun or ended. */
int writeMarkerPages(DPoint offset, DPoint extent, uint8_t fitToPage);
/* One page: 1, 0 when the trailer's page of its own could not be begun or ended (the output is
   still open), -1 when its file could not be opened (nothing is open). */
int plotMarkerPage(int32_t page, DPoint offset, DPoint extent, uint8_t fitToPage);
void plotPageHeader(int32_t page);
/* 1, 0 or -1 as plotMarkerPage. */
int plotPageTrailer(uint8_t fitToPage);
void plotPageNumber(int32_t page, DPoint pageOffset);
void plotPageFrame(void);

/* The device point of a marker point on the current page. */
void pagePoint(DPoint p, int32_t *x, int32_t *y);
/* Moves (down 0) or draws (1) to a marker point of the current page. */
void pageStroke(DPoint p, uint8_t down);
/* The band before the marker on a page that starts before it (origin x below 0), else 0. */
double bandShift(void);
/* The extent of the run (x the used length, y the fabric width), marker units. */
extern DPoint gPlotExtent;

/* How the run installs its driver: installPlotDriver unless a test records the slots. */
extern void (*gMrkInstallDriver)(void);
/* Where the run sends each placed piece; plotPlacedPiece unless a test records them. */
extern void (*gPlotPieceProc)(PatInstance **piece, int outlineTool, int marksTool);

#endif
