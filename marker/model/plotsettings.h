/*
 * plotsettings.h: what the marker's plot, cut and print writer sets before a plot and the plot
 * geometry of the marker model reads: the output mode, split band, scale, page range, strip
 * mode and end feed of the run, the settings of the marks and labels that the shared plot configuration
 * (gCurPlotConfig) does not hold, and the plain stroke of a piece polygon.
 *
 * Every value starts at its normal setting; the plot writer sets them for a run and puts them
 * back. The device type, page size, scale factors, text sizes, notch style (choiceA) and the
 * symbols of inner points (choiceB, distanceB) and of point marks (choiceC, distanceC) are read
 * from gCurPlotConfig.
 *
 * Owns these globals and the plain-stroke hook.
 */
#ifndef VESTAMO_MARKER_MODEL_PLOTSETTINGS_H
#define VESTAMO_MARKER_MODEL_PLOTSETTINGS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "geometry/units.h"
#include "patmodel/plotconfig.h"

struct PiecePolyRec;

/* Marker positions and lengths are in units of 2 mm. */
constexpr double markerUnitsPerCm = kModelUnitsPerCm;

/* The shared configuration's fields in the marker's meaning. */
inline double &pieceTextHeight(PlotConfig *c) { return c->labelSize; }  /* texts in pieces, cm */
inline double pieceTextHeight(const PlotConfig *c) { return c->labelSize; }
inline uint8_t &strokeFontText(PlotConfig *c) { return c->strokeText; }  /* texts stroked */
inline uint8_t strokeFontText(const PlotConfig *c) { return c->strokeText; }
inline int32_t &symbolStyle(PlotConfig *c) { return c->choiceB; }       /* piece symbols' style */
inline int32_t symbolStyle(const PlotConfig *c) { return c->choiceB; }
inline double &symbolSize(PlotConfig *c) { return c->distanceB; }       /* and size, cm */
inline double symbolSize(const PlotConfig *c) { return c->distanceB; }

/* Values of gMrkOutputMode */
enum { kMrkOutputFile = 1, kMrkOutputPrinter = 2 };

extern uint8_t gMrkOutputMode;     /* 1 plot or cut file, 2 printer */
extern double gSplitBand;          /* the band for split marks (y offset of the plot origin and
                                      extra width), cm: 2.5 while split lines are plotted, else 0 */
extern DPoint gPlotPanelShift;     /* taken off drill-hole test points left of 0 */
extern double gPlotScaleFactor;    /* scale of the whole output; 1.0 */
extern int32_t gFirstPlotPage;     /* requested page range: 1 */
extern int32_t gLastPlotPage;      /*   and 32767 */

/* The plot writer's strip mode (device types 26 and 27): on, and the strips' count and step. */
struct StripModeState {
  uint8_t on;
  int32_t counter;
  double step;                     /* 100.0 */
  double stepModel;                /* 500.0 */
};
extern StripModeState gStripMode;

extern double gPlotEndLength;      /* end-of-marker length of the end feed, model units; 0 */
extern uint8_t gPlotFixedLength;   /* the end feed leaves out the last window's length */

/* The settings of marks and labels beside the shared configuration. */
struct MrkPlotSwitches {
  uint8_t plotNotches;             /* notches are plotted at all; 1 */
  double notchWidth;               /* width of default-kind notches, cm; 0.5 */
  uint8_t internalLines;           /* the writer plots internal lines; 1 */
  uint8_t labelPieceName, labelSize, labelPieceText, labelStyle1, labelStyle2;
  uint8_t labelMarkerName, labelMarkerText, labelBundle, labelCustom;
  const char *customText;          /* the custom label text, nil for none */
  uint8_t noMargin;                /* the plot origin has no margin */
  uint8_t printerLabelAcross;      /* printer label orientation byte; 0 */
  int32_t firstBundleOffset;       /* added to every bundle number of a label; 0 */
};
extern MrkPlotSwitches gMrkPlotSwitches;

/* Puts every value of this header back to its normal setting. */
void resetMarkerPlotSettings(void);

/* Strokes a piece polygon without notches: every point plus offset through markerToPlotPt and
   plotClippedSegment (plotpanels.h), a move to point 0 and draws to the rest. The plot writer may
   install its own. */
extern void (*plotPlainPoly)(const PiecePolyRec *poly, DPoint offset);
void strokePlainPoly(const PiecePolyRec *poly, DPoint offset);

#endif
