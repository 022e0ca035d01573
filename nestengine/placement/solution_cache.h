/*
 * solution_cache.h: solution spaces kept for reuse while a placement grows one entry at a
 * time. Each entry remembers the placement (placed flags, positions, angles, flips) it was
 * computed against; a lookup gives the entry that is still consistent with the current
 * placement and covers the most placed entries, with the flags of the entries it covers.
 *
 * Caches are addressed by a handle into g_solution_caches; a destroyed cache's handle is
 * given out again. Keys are stencil numbers; a key keeps at most 2500 / slot count entries,
 * and a store into a full key drops one of its entries at random. Purging by stamp (the run
 * number of the store) keeps a cache to the recent runs.
 *
 * hg_region_store_solution_cache adapts the cache to the region store of the free-position
 * routine (free_positions.h); solution_cache_install puts it there.
 *
 * Owns the global tables; every entry holds a reference to its placement's snapshot (shared
 * with the entries stored against the same placement) and, unless stored by reference, owns
 * its solution space. Results: 0, 1 (not found), 99 (memory short, nothing
 * changed).
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_SOLUTION_CACHE_H
#define VESTAMO_NESTENGINE_PLACEMENT_SOLUTION_CACHE_H

#include <stdint.h>

#include "nestengine/placement/entry_position.h"

/* The placement an entry was computed against, kept sparse (only the entries whose placed flag
   is not 0) and shared: the entries stored against one placement (the candidates of one laying
   step: every key, angle and flip) hold the same snapshot. A dense copy per entry made the
   cache's memory grow with the entries times the placement's size. */
typedef struct SolutionCacheSnapshot {
  int32_t refs;        /* entries (and the cache's last-stored pointer) holding it */
  int32_t m;           /* the placement's entry count */
  int32_t n;           /* entries with a placed flag other than 0, in ascending number */
  int32_t placed_n;    /* of them numbered 1..m with flag 1: the cover of a consistent entry */
  int32_t *index;      /* n */
  int32_t *flag;       /* n */
  double *positions;   /* 2n (x, y) */
  double *angles;      /* n */
  int32_t *flips;      /* n */
} SolutionCacheSnapshot;

typedef struct SolutionCacheEntry {
  double angle;
  int32_t flip;
  SolutionCacheSnapshot *snap;
  int32_t m;
  EntrySolutionSpace space;
  int32_t stamp;       /* run number of the store */
  int32_t laying_position;
} SolutionCacheEntry;

typedef struct SolutionCacheRec {
  int32_t slot_count;
  int32_t *entry_counts;          /* per slot */
  int32_t *keys;                  /* per slot; -1 free */
  int32_t total;
  SolutionCacheEntry ***entries;  /* per slot its entries, null until the first store */
  SolutionCacheSnapshot *last;    /* the snapshot of the last store, shared when it matches */
} SolutionCacheRec;

extern SolutionCacheRec *g_solution_caches;
extern int32_t g_solution_cache_count;
extern int32_t *g_solution_cache_in_use;

int32_t solution_cache_create(int32_t n, int32_t *pHandle);
/* Stores a new entry; the placement arrays have m + 1 elements. by_reference 1: the entry
   takes the space's arrays as they are (the caller keeps them). */
int32_t solution_cache_store(int32_t handle, int32_t key, double angle, int32_t flip,
                             const int32_t *placed, const double *positions,
                             const double *angles, const int32_t *flips, int32_t m,
                             const EntrySolutionSpace *pSpace, int32_t stamp,
                             int32_t laying_position, int32_t by_reference);
/* The best consistent entry: *ppPlaced a new copy of its placed flags (ne_free), *pSpace its
   space (a deep copy the caller frees with entry_space_free, or with by_reference 1 the
   entry's own arrays), *pStamp (or null) its stamp. want_ext and want_holes choose the
   optional parts. 0 found, 1 not found. */
int32_t solution_cache_lookup(int32_t handle, int32_t key, double angle, int32_t flip,
                              const int32_t *placed, const double *positions,
                              const double *angles, const int32_t *flips, int32_t **ppPlaced,
                              int32_t m, EntrySolutionSpace *pSpace, int32_t want_ext,
                              int32_t want_holes, int32_t *pStamp, int32_t by_reference);
int32_t solution_cache_drop_entry(int32_t handle, int32_t slot, int32_t index,
                                  int32_t keep_space);
int32_t solution_cache_purge(int32_t handle, int32_t stamp_limit, int32_t keep_space);
int32_t solution_cache_purge_key(int32_t handle, int32_t key, int32_t stamp_limit,
                                 int32_t keep_space);
int32_t solution_cache_destroy(int32_t handle, int32_t keep_space);

/* Puts the cache behind the free-position routine's region store; its caches get one slot
   per stencil that heads its equal group. 0. */
int32_t solution_cache_install(void);

#endif
