/*
 * plotnotches.h: piece outlines and internal lines stroked with their notches for plotting and
 * cutting.
 *
 * A slit notch is a short stroke from the outline point into the piece and back. A V or castle
 * notch is cut into the outline itself: the stretch of outline half a notch width either side
 * of the notch point is replaced by the notch's shape, so a knife cuts the notch in the same
 * pass as the outline. The shapes of a polygon are built once per plot into its notch shape
 * table (PiecePolyRec.notchShapes) and serve every panel and copy; the plot writer frees them
 * all at the end of the plot (freeAllNotchShapes, when gNotchShapesBuilt is set).
 *
 * A closed outline whose point 0 carries a shaped notch is stroked from the notch tip: entry 0
 * of the table holds the half of the shape from the tip on, the last entry the half up to it.
 *
 * Owns NotchShapeRec, the tables, gNotchShapesBuilt and the notched stroke order.
 */
#ifndef VESTAMO_MARKER_MODEL_PLOTNOTCHES_H
#define VESTAMO_MARKER_MODEL_PLOTNOTCHES_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PiecePolyRec;
struct PieceOutlineRec;
struct MrkDoc;

/* One per notch entry; the table is a handle of notchCount of them. */
struct NotchShapeRec {
  int32_t start;    /* last outline point stroked before the shape; -1: no shape */
  int32_t end;      /* first outline point stroked after it */
  int32_t count;    /* shape points */
  Handle points;    /* DPoints in stroke order, in the polygon's frame */
};

/* Set when a table is built during a plot; the plot writer clears it after freeing them. */
extern uint8_t gNotchShapesBuilt;


/* Whether the current configuration plots the polygon's notches with shapes or slits here. */
bool polyHasPlotNotches(const PiecePolyRec *poly);
bool outlineHasPlotNotches(PieceOutlineRec **outline);
/* The output polygon of an outline record: its sew (unbuffered) polygon, else its main one. */
PiecePolyRec *outlineOutputPoly(PieceOutlineRec **outline);

/* Builds the notch shape table once; false (no table) for no notches, short memory or notch
   data that does not fit the polygon. */
bool buildNotchShapes(PiecePolyRec *poly);
bool buildOutlineNotchShapes(PieceOutlineRec **outline);

/* Strokes the polygon plus offset with its notches through markerToPlotPt and plotClippedSegment;
   the table must exist. */
void plotNotchedPoly(const PiecePolyRec *poly, DPoint offset);
void plotNotchedOutline(PieceOutlineRec **outline, DPoint offset);

/* Frees a polygon's table (nil and no table do nothing). */
void freeNotchShapes(PiecePolyRec *poly);
/* The tables of the record's polygons and internal lines. */
void freeOutlineNotchShapes(PieceOutlineRec **outline);
/* Every table of the current marker's outline records (and of its placed pieces' own). */
void freeAllNotchShapes(void);
void freeMarkerNotchShapes(MrkDoc **doc);


#endif
