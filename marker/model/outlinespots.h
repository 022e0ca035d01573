/*
 * outlinespots.h: the spots an outline record keeps beside its polygons: the grain line laid
 * along the longest of three horizontal scan lines, and the label spot, the corner of a label
 * rectangle found by a grid search that scores how much of the rectangle lies inside.
 *
 * Coordinates are marker units relative to the piece's reference point; a box is minimum x,
 * minimum y, maximum x, maximum y. The grain angle and shrinkage come from the current marker's
 * parameters (none without a current marker).
 */
#ifndef VESTAMO_MARKER_MODEL_OUTLINESPOTS_H
#define VESTAMO_MARKER_MODEL_OUTLINESPOTS_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PiecePolyRec;
struct PieceOutlineRec;
struct PatRec;

/* The grain segment across the polygon at the best of the middle, lower and upper third
   heights of the box; the box's middle line when no height crosses the polygon. */
void findGrainScanline(const PiecePolyRec *poly, const double box[4], DPoint *p1, DPoint *p2);
/* The three grain points: the pattern's own (less ref) when it has one and compute is off,
   else the scan line shortened by an eighth at each end, turned by the marker's grain angle,
   with the arrow point 5 units beside point 2 on the side given by arrowSide's sign. */
int makeDefaultGrainLine(PatRec **pat, DPoint ref, int compute, int swap, int arrowSide,
                         const PiecePolyRec *poly, const double box[4], DPoint grain[3]);
/* A piece its article lays turned by degrees: the record's computed grain line laid again
   along the fabric's grain turned with the piece, so that the grain turns with its piece (a
   record with the pattern's own grain line has it turned already). 0 when memory is short. */
int turnOutlineGrain(PieceOutlineRec **rec, double degrees);

/* How many of the rectangle's corners and side midpoints (0 to 8) lie inside the polygon. */
int labelRectScore(double left, double top, double right, double bottom,
                   const PiecePolyRec *poly);
/* The spot of an h by w label inside the polygon: (left, bottom) of the best rectangle, or
   (right, bottom) when only the turned label scored best; the box centre when nothing scored.
   found is set when a rectangle lies wholly inside. memShort is set (and gMemFailed) when a
   search grid could not be made: the search then ends with what it found so far. */
DPoint findLabelSpot(const PiecePolyRec *poly, const double box[4], double h, double w,
                     bool *found, bool *turned, bool *memShort);
/* The record's label spot and label flags for a label of the given height and width. */
void refitOutlineLabel(PieceOutlineRec **rec, double h, double w);

/* Factors that undo the marker's shrinkage (1 without one), and their inverses. */
void shrinkFactors(double *sx, double *sy);
void unshrinkFactors(double *sx, double *sy);

#endif
