/*
 * plotmarks.h: the marks and labels a placed piece carries on the plot besides its outline:
 * internal lines (with their notches), point marks along chosen lines, drill holes and other
 * inner points as small symbols, the grain line, the text annotations of the pattern and the
 * label lines (piece name, size with bundle number, x/y text, style texts, marker name and text,
 * a custom text).
 *
 * The plot writer decides which marks the configuration asks for and in which pass; every
 * operation takes the piece's outline record or the placed piece and an offset, the piece's
 * position adjusted for the current panel. Positions go through markerToPlotPt, strokes through
 * plotClippedSegment (plotpanels.h), texts to the driver's text slots. The label character sizes are
 * the ones the plot writer took from gPlotGetTextSizes into output/plot/pagelayout.h's
 * gLabelTextSize and gLabelCharWidth.
 *
 * Owns the label state of a plot (gPlotLabels) and these operations.
 */
#ifndef VESTAMO_MARKER_MODEL_PLOTMARKS_H
#define VESTAMO_MARKER_MODEL_PLOTMARKS_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct AnnotRec;
struct PatInstance;
struct PiecePolyRec;
struct PieceOutlineRec;

/* Symbol kinds of drill holes and point marks */
enum { kSymbolCircle = 1, kSymbolCross = 2, kSymbolPlus = 3 };
/* Kinds of inner points: 1 a point mark, 2 a drill hole in a square, 3 nothing on the plot */
enum { kInnerPointMark = 1, kInnerPointBoxed = 2, kInnerPointHidden = 3 };

struct PlotLabelState {
  double lineStep;        /* model units between label lines */
  double widthFactor;     /* character width over height */
  int32_t lineOffset;     /* label lines switched on among size, name, styles, marker, bundle */
};
extern PlotLabelState gPlotLabels;

/* Sets the label state for a plot and marks every outline's label spot to be recomputed. */
void initPieceTextLayout(void);

/* Internal lines of pass 1 or 2 (devices with separate passes; others take every line in any
   pass), with their point marks; annotations in pass 1. */
void plotInternalRings(PieceOutlineRec **outline, DPoint offset, int pass);
/* Cut lines (dashed set) or lines of the marked kind (dashed clear), and picture frames
   (frames set); extra adds the fold line of a folded frame. */
void plotFlaggedElements(PieceOutlineRec **outline, DPoint offset, bool dashed, bool frames,
                      bool extra);
void plotPointMarks(const PiecePolyRec *poly, DPoint offset);
PieceOutlineRec **plotPieceSymbols(PieceOutlineRec **outline, DPoint offset);
/* A symbol at p: z the full size and h the half size in model units, size in cm. */
void plotSymbol(int32_t symbolKind, int32_t innerKind, DPoint p, DPoint offset, double size,
                double z, double h);
void plotThreePointMark(PieceOutlineRec **outline, DPoint offset);
void plotAnnotation(AnnotRec *annot, DPoint offset);

/* Step, character height and width of the outline's label, scaled for half and quarter size. */
void labelTextSize(PieceOutlineRec **outline, int32_t *step, int32_t *height, int32_t *width);
/* Label line i of text (kind 1 zero-terminated, 2 length-prefixed). */
void plotLabelLine(PieceOutlineRec **outline, DPoint offset, const void *text, uint8_t kind,
                   int32_t line);

/* The label line producers: each writes its line at the counter (plus the line offset for a
   half-size label) and counts it; nothing to write leaves the counter. */
void plotPieceOwnText(PatInstance **inst, int32_t *counter, DPoint offset);
void plotSizeText(PatInstance **inst, int32_t *counter, DPoint offset);
void plotPieceXYText(PatInstance **inst, int32_t *counter, DPoint offset);
void plotGarmentNameText(PatInstance **inst, int32_t *counter, DPoint offset);
void plotGarmentText2(PatInstance **inst, int32_t *counter, DPoint offset);
void plotMarkerNameText(PatInstance **inst, int32_t *counter, DPoint offset);
void plotMarkerText1(PatInstance **inst, int32_t *counter, DPoint offset);
void plotFreeText(PatInstance **inst, const char *text, int32_t *counter, DPoint offset);

#endif
