/*
 * stencil_preparation.h: preparing the validated stencils for the placement, and writing the
 * final placement into the caller's output arrays.
 *
 * PROVISIONAL: the preparation checks of the stencil combinations come with their own file;
 * until then prepare_stencils only builds the pattern links on patterned fabric (failing the
 * request when they contradict each other) and accepts every other request. The result transfer is complete for what exists: it
 * writes the entries of placement record 1 and the lengths and yield the placement loop kept.
 *
 * Owns nothing; the output arrays are the caller's.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_STENCIL_PREPARATION_H
#define VESTAMO_NESTENGINE_PLACEMENT_STENCIL_PREPARATION_H

#include <stdint.h>

int32_t prepare_stencils(void);  /* 0, or 9 when the request must fail */

/* Writes the final placement: POLYGON_PLACED for every polygon, the other arrays for the
   placed ones, and each non-null length and yield output. Returns 0. */
int32_t transfer_results(int32_t *pPlaced, double *pX, double *pY, double *pRotation,
                         int32_t *pFlip, double *pLength1, double *pLength2, double *pYield);

#endif
