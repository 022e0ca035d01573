/*
 * grainline.h: a pattern's grain line (grainStart, grainEnd and the arrow point grainArrow of
 * PatRec, in model coordinates without the pending translation), and the line-against-outline
 * intersections it and the tools need.
 *
 * options 0x40 of a pattern means the user fixed the grain line: it is then not recomputed,
 * and the pattern's rotation follows it.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_PATMODEL_GRAINLINE_H
#define VESTAMO_PATMODEL_GRAINLINE_H

#include "geometry/dpoint.h"

struct PatRec;
struct PatDoc;

enum { kOptGrainFixed = 0x40 };  /* PatRec.options: the user fixed the grain line */

/* Recomputes the grain line of pat in doc (see grainline.cpp); a fixed one sets the pattern's
   rotation instead. */
void calcPatGrainLine(PatDoc **doc, PatRec **pat);

/* grainArrow = grainEnd moved 5 units at right angles to the line, to the right of it for an
   unmirrored pattern and to the left for a mirrored one; grainEnd itself for a line without
   length. */
void calcGrainArrow(PatRec **pat);
void moveGrainLine(PatRec **pat, double dx, double dy);  /* the three points */
void copyGrainLine(PatRec **src, PatRec **dst);          /* the three points */

#endif
