/*
 * plotpanels.h: the page panels of a marker plot, the mapping of model points to the device and
 * the stroke that is clipped to the current panel.
 *
 * A marker is usually longer than a page: the region to plot is divided into panels of one page
 * each and the same geometry is plotted once per panel. Every model point reaches the device
 * through markerToPlotPt and every stroke through plotClippedSegment, which cuts it to the device
 * window, so each panel shows exactly its own part. Model units are a fifth of a centimetre;
 * device units are 0.1 mm for plotters and cutters (20 per model unit) and printer dots on the
 * printer.
 *
 * Panels step along the page advance first: unrotated plots along x, then the next row at
 * minX; rotated plots along y, then the next column at minY.
 *
 * Owns PlotPanelState (gPlotPanel), the layout and stepping, the five transforms and the
 * clipped stroke with its state; the clipping itself is the plot driver's one routine
 * (clipStrokeToWindow, output/plot/plotdriver.h). installMarkerPlotHooks puts plotClippedSegment,
 * markerToPlotPt and the page start into the shared plot driver (output/plot/plotdriver.h).
 */
#ifndef VESTAMO_MARKER_MODEL_PLOTPANELS_H
#define VESTAMO_MARKER_MODEL_PLOTPANELS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "output/plot/plotdriver.h"

/* Values of gPageRow */
enum { kPanelRowFirst = 1, kPanelRowMiddle = 2, kPanelRowLast = 3, kPanelRowOnly = 4 };

struct PlotPanelState {
  double panelLength;           /* model units along the page advance */
  double panelWidth;            /* model units across the page */
  int32_t panelsAcross, panelsAlong;
  int32_t pageCount;            /* panels to output, at most the requested page range */
  int32_t deviceAlong, deviceAcross;  /* panel extents in device units */
  int32_t halfAlong, halfAcross;
  double scaleX, scaleY;        /* device units per model unit */
  double coordLimit;            /* largest model coordinate the transforms take */
  DPoint origin;                /* subtracted from every model point */
  double x0, y0, x1, y1;        /* the current panel, model units */
  uint8_t unrotated;            /* 1 along x, 0 rotated */
  DPoint (*transform)(DPoint p);   /* model point less the origin to device point */
  bool (*nextPanel)(double minX, double minY, double maxX, double maxY);
  bool (*isLastPanel)(double maxX, double maxY);
  double printableWidth, printableHeight;  /* printer page, cm (rotated printer plots) */
  StrokeClipState stroke;       /* inside, the last point and where the pen is */
};

extern PlotPanelState gPlotPanel;
/* Where the current page stands across the fabric: kPanelRow... */
extern uint8_t gPageRow;

/* ---- Layout and stepping ---- */
/* Lays out the region (model units) for the current configuration and puts the window on the
   first panel. false, with nothing changed, when the configuration gives no page (a page size
   or scale factor of 0 or less, or a panel below one model unit). */
bool layoutPlotPages(double minX, double minY, double maxX, double maxY, bool rotated);
/* Moves the window to the next panel; true when there is none. */
bool nextPlotPage(double minX, double minY, double maxX, double maxY);
bool nextPlotPageRotated(double minX, double minY, double maxX, double maxY);
/* Whether the current window is the region's last panel. */
bool isLastPlotPage(double maxX, double maxY);
bool isLastPlotPageRotated(double maxX, double maxY);
/* The end feed of a continuous plot (device type 16 on a file): true when it was sent. */
bool finishPlotFeed(void);

/* ---- Transforms (model point relative to the origin to device point) ---- */
DPoint generalPlotXform(DPoint p);
DPoint textPlotterPlotXform(DPoint p);
DPoint centredPlotXform(DPoint p);
DPoint printerPlotXform(DPoint p);
DPoint printerRotatedPlotXform(DPoint p);

/* ---- Mapping and stroking ---- */
/* out = the transform of p + offset - origin, to the nearest integers (halves away from 0). */
void markerToPlotPt(DPoint p, DPoint offset, LongPt *out);
/* A move (penDown 0) or draw to the device point, clipped to the device window. */
void plotClippedSegment(int32_t x, int32_t y, uint8_t penDown);
/* A move to a text's device point: the clipped stroke takes it as its last point, and on the
   printer, which writes its text at the pen, the pen goes there even off the page (a text that
   starts beyond the page's edge runs onto it; left where the last stroke was clipped, every
   label of a piece would print on one line there). */
void plotTextPenTo(int32_t x, int32_t y);
/* The stroke state of a new page: the pen counts as inside. */
void startPlotPage(void);
/* The device window of the current panel (bounds included). */
void plotDeviceWindow(double *left, double *bottom, double *right, double *top);

/* Installs plotClippedSegment, markerToPlotPt and startPlotPage into the shared plot driver. */
void installMarkerPlotHooks(void);

#endif
