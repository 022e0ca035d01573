/*
 * patdims.h: a pattern's named measurements (DimRec chains, patmodel/dims.h) as the user adds,
 * computes and deletes them: the record operations, the values over the pattern's sizes, the
 * doubling at a mirror line and the selection queries of the measurement commands.
 *
 * A measurement joins two vertices of one pattern and measures, by its dimCode, the horizontal
 * distance (0), the vertical distance (1), the straight distance (2) or the length along the
 * outline from the first vertex to the second (3). Values are centimetres (model units / 5),
 * one per size when the pattern has graded outlines, else one for the current shape. A
 * measurement with dimValue (keep single) 1 is never doubled at the mirror line.
 *
 * Owns these operations. The record itself is patmodel's; the pick mode and its dialog are in
 * dimpick.h, the tables in measuretables.h.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_PATDIMS_H
#define VESTAMO_DESIGN_GARMENTS_PATDIMS_H

#include <stdint.h>

struct DimRec;
struct PatRec;
struct VertexRec;

enum { kDimHorizontal = 0, kDimVertical = 1, kDimStraight = 2, kDimAlongOutline = 3 };
enum { kDimReplaceQuestion = 32, kDimDeleteQuestion = 31 };  /* entries of string list 1001 */

/* 1 when the measurement between v1 and v2 is doubled at its pattern's mirror line: the pattern
   has one and v1 or v2 carries the mirror mark (not both with v2 following v1 along the ring).
   Then straight (types 2 and 3) is 1, horizontal 1 when the line's x coefficient is 0.0001 or
   more off 0, vertical 1 when its y coefficient is, or its x coefficient lies 0.0001 or more
   from both 1 and -1. Otherwise 0 with the outputs untouched. */
int getDimDoubling(VertexRec *v1, VertexRec *v2, int *straight, int *horizontal, int *vertical);

/* A visible pattern of the current document in selection 1, not a linked copy, has measurements. */
int selPatsHaveDims(void);
/* The first visible pattern of the current document in selection 1; nil when none. */
PatRec **firstSelVisPat(void);

/* The number of measurements of pat (0 for nil). */
int countPatDims(PatRec **pat);
/* The measurement of pat whose name is exactly name (byte for byte); nil when none. */
DimRec *findPatDim(PatRec **pat, const char *name);

/* A new measurement at the head of v1's owner's list; it takes name over (a pointer block).
   A measurement of the same name asks question 32 (alert 504): only the affirmative answer
   replaces it, any other answer frees name and returns nil with the list unchanged. nil too when
   the record cannot be made (name freed). */
DimRec *addPatDim(char *name, VertexRec *v1, VertexRec *v2, int32_t type, int32_t keepSingle);

/* Fills count values (centimetres) of the measurement v1 -> v2 of the given type: the current
   shape when count is 1, else every size from the pattern's graded outlines (nothing is written
   when the pattern has none). Type 3 in a graded size is 0 when an end is an inner point. */
void measureDim(VertexRec *v1, VertexRec *v2, int32_t type, int32_t keepSingle, int32_t count,
                int32_t base, double *values);

/* Drops stale measurements, then recomputes every measurement's values over pat's sizes; 0 when
   a values block could not be made (the walk stops there), else 1. */
int updatePatDimValues(PatRec **pat);

/* Asks question 31; on yes frees the measurements of every visible pattern of selection 1 and
   asks for an erasing update. 1 when some list was freed. */
int deleteSelPatDims(void);

/* Adds the measurement (command 82's body): 1 when a record was added. name is taken over. */
int doAddPatDim(char *name, VertexRec *v1, VertexRec *v2, int32_t type, int32_t keepSingle);

#endif
