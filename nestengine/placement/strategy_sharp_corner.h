/*
 * strategy_sharp_corner.h: the sharp-corner position strategy (4).
 *
 * The entry goes into a convex corner of its solution space, tight pockets first (solution-
 * space polygons small against the entry) and sharp corners before blunt ones, drawn at random
 * among the best. The rings are first simplified so that only their dominant corners remain;
 * a chosen corner is then found again on the exact ring and, where the exact chain around it
 * has a sharper corner that holds enough area, moved there. When no corner keeps the entry
 * within the reference length after 21 draws, the band search decides.
 *
 * Two settings tune it: g_hgas4_max_angle (degrees; corners at or above it are not taken) and
 * g_hgas4_vertex_target (the vertex count the simplification aims at).
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_STRATEGY_SHARP_CORNER_H
#define VESTAMO_NESTENGINE_PLACEMENT_STRATEGY_SHARP_CORNER_H

#include <stdint.h>

#include "nestengine/placement/entry_position.h"

extern double g_hgas4_max_angle;      /* degrees; 360.0 at load */
extern int32_t g_hgas4_vertex_target; /* 20 at load */

/* One corner of a simplified solution-space ring */
typedef struct CornerCandidate {
  double angle;     /* inner angle, radians; -1.0 once tried without success */
  double weight;    /* 0.0 (a pocket below a quarter of the entry) to 4.0 (twice the entry) */
  int32_t ring;     /* solution-space polygon */
  int32_t vertex;   /* index in the simplified ring */
} CornerCandidate;

/* Ascending weight, then ascending angle: -1 a first, 1 b first, 0 equal. */
int compare_corner_candidates(const CornerCandidate *a, const CornerCandidate *b);

/* The simplified rings of the space for the candidate, and the corners that qualify, sorted.
   *paRings, *paCounts, *paAngles: per ring the simplified points, counts and inner angles;
   *paCorners with *pCount corners. Everything is new and freed with sharp_corner_free. 0, or
   99 when memory is short (nothing handed out). */
int32_t sharp_corner_candidates(const PlazCandidateRec *pCand, const EntrySolutionSpace *pSpace,
                                const double *aAreas, double ***paRings, int32_t **paCounts,
                                double ***paAngles, CornerCandidate **paCorners,
                                int32_t *pCount);
void sharp_corner_free(int32_t n, double **aRings, int32_t *aCounts, double **aAngles,
                       CornerCandidate *aCorners);

/* Strategy 4: the position in a corner of the space, or the band search's. pPoly may be null.
   0. */
int32_t plaz_pos_sharp_corner(PlacementRec *pPlaz, PlazCandidateRec *pCand,
                              const EntrySolutionSpace *pSpace, int32_t *pPoly, double *aPos);

#endif
