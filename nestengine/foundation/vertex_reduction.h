/*
 * vertex_reduction.h: lowering the vertex count of an outline, or of a chain of it, step by step.
 *
 * vbt applies one step at a time and always the allowed step that changes the enclosed area
 * least: a vertex removal (drop b, join a to c), a corner extension (replace b and c by the
 * meeting point of the lines a-b and d-c) or a corner slide (drop one of b, c and move the other
 * along its edge to the extension of the neighbouring edge). Mode 0 allows only steps that cut
 * area off, mode 1 only steps that add area, so the result lies inside the outline or encloses
 * it; a step whose new edges would cross another edge is never made, so the result stays simple.
 *
 * Candidate steps wait in one min-heap keyed by the area they change; a step invalidates the
 * candidates around it only lazily, through per-vertex stamps checked when a candidate comes up,
 * and only a window of a few positions around each step is scanned again.
 *
 * Conventions as in angles.h. Owns its working state for the length of a call; hands the result
 * arrays to the caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_VERTEX_REDUCTION_H
#define VESTAMO_NESTENGINE_FOUNDATION_VERTEX_REDUCTION_H

#include <stdint.h>

/* Option bits of vbt. */
#define VBT_REMOVAL 1    /* bit 0: vertex removals */
#define VBT_EXTENSION 2  /* bit 1: corner extensions */
#define VBT_SLIDE 4      /* bit 2: corner slides */

/* Reduces aPoints (n >= 1 vertices, read only) with its vertex angles aAngles (null: measured).
   first == last: the whole closed outline; otherwise only the chain first..last (wrapping) is
   reduced, its two ends and every vertex outside it stay, and new edges must not cross the
   fixed edges (skip_flag nonzero leaves out the fixed edge that leaves last).
   Stops: at target_count (0: none), unless the area budget (total of the keys) still allows
   more; below target (or always without one) at a key above step_limit or a total above
   area_budget; at floor_count; once the mean edge length over all c vertices reaches
   mean_edge_length. distance_limit bounds how far a removed vertex lies from its new edge.
   Limits of 1e98 or more are off.
   *paResultPoints (and *paResultAngles when asked) receive new malloc'd arrays of
   *pnResultCount vertices (the caller frees them); *pAreaSum (or null) the sum of the applied
   keys. Straight vertices are removed from the result.
   Returns 0; 9 for bad arguments (nothing written); 99 when memory is short (nothing written). */
int32_t vbt(const double *aPoints, const double *aAngles, int32_t n, int32_t skip_flag,
            int32_t first, int32_t last, double area_budget, double step_limit,
            double distance_limit, double **paResultPoints, double **paResultAngles,
            int32_t *pnResultCount, double *pAreaSum, int32_t mode, int32_t target_count,
            int32_t floor_count, double mean_edge_length, int32_t options);

#endif
