/*
 * outlinerun.h: transformations of a run of a pattern's outline (the vertices from one to
 * another along the ring), carrying along the inner points, and for a rotation the linked
 * copies, that lie in the area the run encloses with its closing line.
 *
 * That area is recorded as a region at zoom 1 from the run's plain path; membership of a point
 * is the pixel test at its integer position.
 *
 * Owns these operations; whole patterns are patxform.h's.
 */
#ifndef VESTAMO_PATMODEL_OUTLINERUN_H
#define VESTAMO_PATMODEL_OUTLINERUN_H

#include "geometry/dpoint.h"
#include "platform/toolbox/drawing.h"

struct PatRec;
struct VertexRec;

/* The region enclosed by the run and its closing line, straight back to the run's start or
   through middle when given. Mode 1 takes the run from first to last, mode 2 starts it at
   first's previous vertex, mode 3 ends it at last's next. Nil (out-of-memory flag set) when the
   region cannot be allocated; the caller disposes it. */
RgnHandle outlineRunRegion(VertexRec *first, VertexRec *last, VertexRec *middle, PatRec **pat,
                           int mode);

/* Mirrors the vertices first to last with the edges between them about a*x + b*y + d = 0,
   and the inner points in the run's area (which then join selection 1); with the split line
   applied, instead every inner point of selection 1 (which then leaves it). 1, or 0 with
   nothing changed when the region cannot be made. */
int mirrorOutlineRun(VertexRec *first, VertexRec *last, double a, double b, double d);

/* Bit of VertexRec.flags2: the inner point was mirrored by the pattern's last fold. */
enum { kVFlag2FoldMirrored = 0x0001 };
/* mirrorOutlineRun for folding a pattern at its split line: the inner points it mirrors are
   marked with kVFlag2FoldMirrored (and, with the split applied, the marked ones are mirrored
   back and unmarked) instead of joining selection 1, so that selecting the pattern between
   two folds changes nothing about which points go back. */
int mirrorOutlineSpan(VertexRec *first, VertexRec *last, double a, double b, double d);

/* Rotates the vertices first to last with the edges between them about centre, drags the
   spline ends that meet the run, and rotates the inner points in the run's area (not excluded)
   and the linked copies that meet it; the region is made with excluded as middle vertex and
   the given mode. 1, or 0 with nothing changed when the region cannot be made. */
int rotateOutlineRun(VertexRec *first, VertexRec *last, VertexRec *excluded, DPoint centre,
                     double cosA, double sinA, int mode);

#endif
