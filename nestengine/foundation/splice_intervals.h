/*
 * splice_intervals.h: where the fabric may be spliced, from the x ranges of the pieces laid in
 * the current run.
 *
 * With splice marks the fabric may be spliced (one length ended, the next begun) only where no
 * piece is cut, within a maximum splice length L and a maximum distance D between splices.
 * The placement records the x range of every piece it lays (splice_intervals_add); three lists
 * follow from them:
 *   - the pieces' x ranges, in the order they were added;
 *   - the cover: sorted breakpoints of the covered stretches of the marker. Element 0 is
 *     -1e99; odd indices start a covered stretch, the following even ones end it, so x is
 *     covered when the last breakpoint not above x has an odd index (a stretch's start is
 *     covered, its end is not). The cover is always the union of the ranges added, stretches
 *     that touch within 1e-8 merged;
 *   - the candidate splice intervals (lo <= hi), sorted by compare_points.
 * Each addition first saves the three lists, so the state before the last addition is at hand.
 *
 * The checks read that state and never change it: whether the splice marks of a finished
 * marker are legal, and which x a stencil about to be laid may not begin at.
 *
 * Owns the three lists, their saved copies and the limits of the last init; free_constraint_
 * buffers releases them with the stencil table.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_SPLICE_INTERVALS_H
#define VESTAMO_NESTENGINE_FOUNDATION_SPLICE_INTERVALS_H

#include <stdint.h>

/* A closed range of x values: an x interval of the lists, or a region of forbidden positions
   of a stencil's smallest x. */
typedef struct SpliceRegion {
  double lo, hi;
} SpliceRegion;

/* A list of ranges with its count and capacity (elements allocated). */
typedef struct SpliceRangeList {
  SpliceRegion *ranges;
  int32_t count;
  int32_t capacity;
} SpliceRangeList;

extern SpliceRangeList g_splice_candidates;
extern SpliceRangeList g_splice_pieces;
extern double *g_splice_cover;        /* g_splice_cover_count breakpoints */
extern int32_t g_splice_cover_count;

/* Frees the lists and their saved copies and starts an empty record: the cover holds only
   -1e99. Keeps both limits (only the length is read here). Returns 0, or 99 when memory is
   short (the record is then empty, cover included). */
int32_t splice_intervals_init(double max_distance, double max_length);
/* Records a laid piece whose x range is [x1, x2] (x1 <= x2). Returns 0, or 99 when memory is
   short (the lists are then as they were before the call). */
int32_t splice_intervals_add(double x1, double x2);
/* Releases the lists, the saved copies and their capacities; returns 0. This is
   splice_intervals_free. */
int32_t free_constraint_buffers(void);

/* The lists as they were before the last addition (empty before the first). */
const SpliceRangeList *splice_saved_candidates(void);
const SpliceRangeList *splice_saved_pieces(void);
const double *splice_saved_cover(int32_t *pCount);

/* 1 when x lies in a covered stretch, else 0. */
int32_t splice_x_covered(double x);

/* Every candidate with hi <= lo + max_length + 0.0001, in candidate order, into a new array
   (room for every candidate, at least one) for the caller to free. Returns 0, or 99 when
   memory is short (*ppOut null, *pCount 0). */
int32_t splice_marks_collect(double max_length, SpliceRegion **ppOut, int32_t *pCount);

/* Whether a marker whose splice intervals are aMarks (sorted) keeps every splice within the
   distance and length limits, judged on the current cover: *pLegal 1 or 0. Returns 0. */
int32_t splice_marks_check(const SpliceRegion *aMarks, int32_t count, double max_distance,
                           double max_length, int32_t *pLegal);

/* The ranges where a stencil whose x extent runs from xmin to xmax about its reference point
   may not have its smallest x, from the current candidates. The regions go into a new array
   for the caller to free. Returns 0 (no candidate: no region); 9 after the internal error
   "i==0 error" (the first candidate borders uncovered marker on its right, or is the only
   one), recorded in the error list; 99 when memory is short. On 9 and 99 the outputs are null
   and 0. */
int32_t splice_marks_calc_illegal_regions(double xmin, double xmax, double max_distance,
                                          double max_length, SpliceRegion **ppRegions,
                                          int32_t *pCount);

#endif
