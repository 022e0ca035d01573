/*
 * space_position.h: the biased random choice of a reference-point position in a solution
 * space (solution_space.h), and the truncated-exponential draws it is made of.
 *
 * The x coordinate is drawn close to a target x (the candidate's x bound, or the left end of
 * the surface), the y coordinate close to the edges of the band the stencil may use (or close
 * to the middle line, or the bottom, by layer type); the drawn point then moves to the nearest
 * vertex of the region that holds it. Region vertices are positions at which the stencil
 * touches a neighbour or the surface border, so the result is tight, and every region vertex is
 * a legal position. The draws go through the engine's generator (random_numbers.h), so a seeded
 * run repeats its positions.
 *
 * A draw over allowed intervals has the density exp(-s (t(v) - d)) at v, t(v) the distance of
 * v from the target and d the smallest such distance: s = 0 is uniform. The ranges the draws
 * take are records of four doubles (x1, y1, x2, y2), as the vertical segments of the search
 * are; the selector picks the x range (elements 0 and 2) or the y range (1 and 3). A range
 * holding HG_POS_INVALID at both ends is no longer allowed.
 *
 * Owns nothing; the spreads and length limits it reads are solution_space.h's.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_SPACE_POSITION_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_SPACE_POSITION_H

#include <stdint.h>

#include "nestengine/foundation/stencil.h"
#include "nestengine/hodographs/run_placement.h"

/* Range selectors of the draws. */
#define RANGE_X 0  /* elements 0 and 2 of a record */
#define RANGE_Y 1  /* elements 1 and 3 */

/* Which part of an interval a draw lies in, relative to its target or band. */
enum DrawCase {
  DRAW_LEFT = 0,     /* near a point: the interval lies left of the target */
  DRAW_CONTAINS = 1, /* it holds the target */
  DRAW_RIGHT = 2,    /* it lies right of the target */
  DRAW_LOWER = 3,    /* near the edges: the interval lies in the lower half of the band */
  DRAW_UPPER = 4,    /* in the upper half */
  DRAW_ACROSS = 5    /* across the band's middle */
};

/* One interval. */
typedef struct DrawInterval {
  double lo, hi;
} DrawInterval;

/* The weight of the distance interval [a, b]: (exp(-s a) - exp(-s b)) / s; b - a for s = 0;
   0 when |s a| > 700; exp(-s a) / s when only |s b| > 700. */
double exp_interval_weight(double s, double a, double b);

/* The distance t in [a, b] at which the weight from a reaches u (the inverse of the weight in
   its upper end). u = 0 gives a when side is 1, else b; s = 0 gives a + u. The result is kept
   within [a, b]. */
double exp_interval_inverse(double s, double u, double a, double b, int32_t side);

/* The union of the n intervals that are not marked invalid, as m pairwise disjoint intervals
   in a new array (*paOut, null when m is 0; the caller frees it). The input is read only.
   Returns 0, or 99 when memory is short. */
int32_t merge_intervals(const DrawInterval *aIn, int32_t n, DrawInterval **paOut, int32_t *pm);

/* Picks one of m disjoint intervals for a draw near c (s = 0: every interval equally likely).
   Returns its index; its case, weight, left weight (the part below c of an interval holding
   c) and the smallest distance d go to the outputs. */
int32_t choose_interval_near_point(double s, const DrawInterval *a, int32_t m, double c,
                                   int32_t *pCase, double *pWeight, double *pLeftWeight,
                                   double *pD);
/* Picks one of m disjoint intervals for a draw in [lo, hi] near its edges; pLowerWeight: the
   part below the middle of an interval across it. */
int32_t choose_interval_near_edges(double s, const DrawInterval *a, int32_t m, double lo,
                                   double hi, int32_t *pCase, double *pWeight,
                                   double *pLowerWeight, double *pD);

/* A value near c over the n ranges (records of four doubles, the selector's elements). *pIndex:
   the chosen range (among the merged intervals when n >= 2). Returns 0, or 99 when memory is
   short. A draw over no allowed range gives HG_POS_INVALID. */
int32_t draw_near_point(double s, double c, const double *aRanges, int32_t n, int32_t selector,
                        double *pValue, int32_t *pIndex);
/* A value in [lo, hi] near its edges over the n ranges clipped to [lo, hi]; HG_POS_INVALID when
   no range reaches into the band (*pIndex is then left as it was). *pIndex: the place of the
   chosen interval among the ranges that reach into the band. Returns 0, or 99 when memory is
   short. */
int32_t draw_near_edges(double s, double lo, double hi, const double *aRanges, int32_t n,
                        int32_t selector, double *pValue, int32_t *pIndex);

/* The stencil's extents about its reference point when turned by a: right, below, above and
   left of it (e_R, e_B, e_T, e_L). A, the x allowance of the stencil's first entry, widens the
   right extent at the angles 0 and pi. Outputs may be null. */
void stencil_turned_extents(const StencilRec *pStencil, double a, double allowance_x,
                            double *pRight, double *pBelow, double *pAbove, double *pLeft);

/*
 * The position. a: the candidate's angle (radians); x_limit and sweep: its x bound (sweep 1
 * keeps the stencil left of it, 2 right of it, 0 pushes it against the surface's left end, any
 * other value leaves x unbounded). The seven solution space arrays as solution_space.h
 * describes them. Returns 0 with the position in pPosition; 1 when no region is usable (the
 * position is then the surface box's right end at y 50.0): no region, no allowed x range, a
 * y redraw that keeps falling into holes, or nothing to snap to; 99 when a vertical cut, the
 * snap's clipping or an allocation fails.
 */
int32_t hg_bestimme_position_in_loesungsraum(const PlacementRec *pState, double a,
                                             double x_limit, int32_t sweep,
                                             const StencilRec *pStencil, int32_t k,
                                             double *const *aaPolys, const int32_t *aCounts,
                                             int32_t n, double *const *const *aaaHoles,
                                             const int32_t *const *aaHoleCounts,
                                             const int32_t *aHoleNumbers, const int32_t *aKinds,
                                             double *pPosition);

#endif
