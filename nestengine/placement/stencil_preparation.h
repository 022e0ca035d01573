/*
 * stencil_preparation.h: preparing the validated stencils for the placement, the marker's
 * lengths and yield from final positions, and writing the final placement into the caller's
 * output arrays.
 *
 * The preparation checks the combinations the placement cannot serve and repairs what it can:
 * left/right stencils whose variant groups differ (their counts are cut to the smaller one),
 * left/right stencils whose members are not left/right pairs themselves, left/right stencils
 * that may overlap others, and on folded fabric folds that cannot be honoured (dropped). Every
 * variant group of every left/right base stencil is checked. On a folded or double layer it
 * makes each left/right pair a double-layer pair (the left stencil heads it), so that the run
 * lays one of the two and the other as its mirror image in the other layer. Findings are reported under
 * "textile_nesting_api" with dl -1 and the preparation's own call count as pz.
 *
 * A marker's lengths: lane 1 holds the stencils whose lowest point lies below the request's
 * width less 0.001, lane 2 the others (the upper layer of a double-layer marker). The lengths
 * are measured with each stencil's base contour where it has one, else its own outline.
 *
 * Owns nothing; the output arrays are the caller's.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_STENCIL_PREPARATION_H
#define VESTAMO_NESTENGINE_PLACEMENT_STENCIL_PREPARATION_H

#include <stdint.h>

/* Severities of prepare_stencils */
#define PREPARATION_CLEAN 0     /* nothing found */
#define PREPARATION_DROPPED 1   /* a constraint was dropped */
#define PREPARATION_REPAIRED 5  /* a problem was repaired */
#define PREPARATION_FAILED 9    /* the request cannot be placed */

/* Called once per request after validation; returns the highest severity met. */
int32_t prepare_stencils(void);

/* Lengths and yield of the marker whose polygon p (stencil p + 1) lies at the translation
   (aX[p], aY[p]), rotation aRotation[p] degrees and flip aFlip[p] where aPlaced[p] is not 0.
   A reference area above 0 stands for the stencils' net area. With nothing placed both
   lengths and the yield are 0. Returns 0. */
int32_t compute_marker_result(const double *aX, const double *aY, const double *aRotation,
                              const int32_t *aFlip, const int32_t *aPlaced, double *pLength1,
                              double *pLength2, double *pYield);

/* Writes the final placement (placement record 1): POLYGON_PLACED for every polygon, the
   translation, rotation (degrees) and flip of the placed ones (the others keep theirs), and
   each non-null length and yield output: measured again from the written positions when the
   request has a reference area or a stencil has a base contour, else those the placement
   loop kept. Returns 0, or 99 when memory is short (nothing but POLYGON_PLACED and the
   placed arrays written then). */
int32_t transfer_results(int32_t *pPlaced, double *pX, double *pY, double *pRotation,
                         int32_t *pFlip, double *pLength1, double *pLength2, double *pYield);

/* The hodograph file store: it holds nothing, so a read finds nothing and a write keeps
   nothing. Returns 99 (not found) whatever it is given. */
int32_t hodo_file_access_stub(int32_t mode, const void *pKey, void *pData);

#endif
