/*
 * region_history.h: the free-region sets recorded after each entry cut out of them, so that a
 * run that keeps a prefix of the previous run's laying can resume from the set after its last
 * unchanged entry instead of cutting every entry again.
 *
 * A history is a handle (an index into a table of records; freed handles are taken again). It
 * holds one level per entry cut out, in the order they were cut: the entry's pose at that time
 * and the region rings after it (with optional holes per ring). An entry matches its level when
 * it is placed now at the same position (within 1e-6, strictly) with the same angle and flip
 * (exactly). The matched levels are the prefix 0..m up to the first level whose entry does not
 * match.
 *
 * Levels own copies of what they are given, unless `share` is nonzero: then the level keeps the
 * caller's arrays and is never freed here, and restore hands those arrays back themselves. The
 * same share value must be passed to every call on one handle.
 *
 * Per-entry arrays (placed flags, positions (x, y per entry), angles, flips, accounted flags)
 * have entry count + 1 elements; element 0 is not used.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_REGION_HISTORY_H
#define VESTAMO_NESTENGINE_PLACEMENT_REGION_HISTORY_H

#include <stdint.h>

/* Takes a free handle (or adds one) for entry_count entries, every entry without a level.
   0, or 99 when memory is short (*pHandle -1). */
int32_t region_history_open(int32_t entry_count, int32_t *pHandle);

/* Records the region set after entry `entry` at pose (aPos, angle, flip) as the next level.
   aaaHoles, aaHoleCounts, aaHoleAreas, aHolesPerRing may be null (no holes). 0; 9 for a
   handle or entry out of range; 99 when memory is short (nothing recorded). */
int32_t region_history_push(int32_t handle, int32_t entry, const double *aPos, double angle,
                            int32_t flip, double *const *aaRings, const int32_t *aCounts,
                            const double *aAreas, double **const *aaaHoles,
                            int32_t *const *aaHoleCounts, double *const *aaHoleAreas,
                            const int32_t *aHolesPerRing, int32_t ring_count, int32_t share);

/* The region set of the last matched level m, with every entry of the prefix flagged 1 in
   aAccounted (the others 0). The outputs for holes may be null (not wanted); they are null
   when the level has none. 0; 1 when level 0 does not match (nothing written); 9 for a bad
   handle; 99 when memory is short (nothing handed out). */
int32_t region_history_restore(int32_t handle, const int32_t *aPlaced, const double *aPositions,
                               const double *aAngles, const int32_t *aFlips,
                               int32_t *aAccounted, double ***paaRings, int32_t **paCounts,
                               double **paAreas, double ****paaaHoles, int32_t ***paaHoleCounts,
                               double ***paaHoleAreas, int32_t **paHolesPerRing,
                               int32_t *pRingCount, int32_t share);

/* The number of levels that match the current poses (m + 1, or 0). */
int32_t region_history_matched(int32_t handle, const int32_t *aPlaced, const double *aPositions,
                               const double *aAngles, const int32_t *aFlips);

/* Drops the levels above the matched prefix (all when none matches). 0, 9 for a bad handle. */
int32_t region_history_trim(int32_t handle, const int32_t *aPlaced, const double *aPositions,
                            const double *aAngles, const int32_t *aFlips, int32_t share);

/* Every entry whose level is `from` or above loses it; those levels are freed (unless shared);
   the level count becomes `from`. 0, 9 for a bad handle. */
int32_t region_history_drop(int32_t handle, int32_t from, int32_t share);

/* Drops every level, frees the record's arrays and frees the handle. 0, 9 for a bad handle. */
int32_t region_history_close(int32_t handle, int32_t share);

/* Levels in use (-1 for a bad handle). */
int32_t region_history_level_count(int32_t handle);

#endif
