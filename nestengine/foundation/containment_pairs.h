/*
 * containment_pairs.h: which stencils fit inside which others.
 *
 * For every pair of group leaders (stencils heading their group of equal shapes, or standing
 * alone) the search turns the second through its allowed angles (a quarter of a half turn at
 * the finest) and tries a few positions of the first inside the second's box: centred, and,
 * with at most 200 stencils, at the four inner points of a 3 x 3 grid over the room left. The
 * first position at which one outline lies inside the other records the pair at that angle,
 * for every member of both groups. A leader always fits itself at angle 0.
 *
 * The result is two pairs of lists indexed by stencil number: per stencil the stencils it fits
 * into (containers) and the stencils that fit into it (contained). An entry's angle is the turn
 * of the named stencil relative to the list's own stencil.
 *
 * Owns nothing: the lists go to the caller, who frees them with free_containment_lists. The
 * extremes at an angle are placement_record.h's; the equal groups stencil_analysis.h's.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_CONTAINMENT_PAIRS_H
#define VESTAMO_NESTENGINE_FOUNDATION_CONTAINMENT_PAIRS_H

#include <stdint.h>

/* Above this many stencils only the centred position is tried */
#define CONTAINMENT_GRID_STENCIL_LIMIT 200

/* One entry of a containment list */
typedef struct ContainmentEntry {
  double angle;       /* radians: the named stencil's turn relative to the list's stencil */
  int32_t stencil;    /* the named stencil */
  int32_t reserved;   /* 0 */
} ContainmentEntry;

/* Per stencil number (0 to stencil_count, entry 0 empty) the list of stencils it fits into
   (*pppContainers, counts *ppContainerCounts) and of stencils that fit into it (*pppContained,
   *ppContainedCounts). Either pair of out-pointers may be null (not wanted). Uses the area
   order (stencil_order) and the equal groups of the stencil analysis. Returns 0, or 99 when
   memory is short (the wanted outputs are then null). */
int32_t find_containment_pairs(ContainmentEntry ***pppContainers, int32_t **ppContainerCounts,
                               ContainmentEntry ***pppContained, int32_t **ppContainedCounts);

/* Frees lists of find_containment_pairs for nLists stencil numbers (null does nothing). */
void free_containment_lists(ContainmentEntry **aLists, int32_t *aCounts, int32_t nLists);

#endif
