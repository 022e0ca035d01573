/*
 * marker_legality.h: the from-scratch check of a marker the engine is about to keep. Every
 * placed stencil must lie on the surface and outside its holes, at one of its fixed positions
 * when it has any, apart from every other stencil (or overlapping only where a constraint
 * allows it), at least the minimum distance from its neighbours, consistent with the common
 * strips and the double layer, and the marker's splice marks must be legal.
 *
 * The check is independent of the hodographs that produced the placement: it places the
 * stencils' own outlines and measures them with the foundation's polygon routines. The first
 * violation found is written as one line of the engine's error list (the caller's error
 * callback is not called) and ends the check.
 *
 * The pair cache remembers, per pair of entries (and per entry for the surface test on the
 * diagonal), the poses at the last test that found the pair legal; a repeated check of an
 * unchanged placement then tests nothing again. A record holds only when both poses are
 * unchanged: positions exactly, angles within 1e-6, flips equal.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_MARKER_LEGALITY_H
#define VESTAMO_NESTENGINE_PLACEMENT_MARKER_LEGALITY_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* The poses of a pair (i, j) at its last legal test; for i == j only the first pose counts. */
typedef struct LegalityPairRec {
  double x1, y1, angle1;  /* entry i: position and angle (radians) */
  int32_t flip1;
  double x2, y2, angle2;  /* entry j */
  int32_t flip2;
  int32_t legal;          /* 1: the pair (or entry i's surface test) passed with these poses */
} LegalityPairRec;

/* A pair cache for a placement of entry_count entries: rows 1 .. entry_count, each with
   entry_count + 1 records (record 0 unused), all not legal. */
typedef struct LegalityPairCache {
  LegalityPairRec **rows;
  int32_t entry_count;
} LegalityPairCache;

/* The run loop's pair cache; kept only for placements of fewer than this many entries. */
#define LEGALITY_PAIR_CACHE_MAX_ENTRIES 200
extern LegalityPairCache g_pair_cache;

/* Allocates the cache for entry_count entries (freeing what it held); 0, 99 when memory is
   short (the cache is then empty), 9 for a count outside 1 .. 199. */
int32_t legality_pair_cache_alloc(LegalityPairCache *pCache, int32_t entry_count);
/* Frees the rows; harmless twice. */
void legality_pair_cache_free(LegalityPairCache *pCache);
/* Marks every record as not legal. */
void legality_pair_cache_clear(LegalityPairCache *pCache);

/* Pair tests (overlap, layer, distance and strip tests of one pair) the last call carried out;
   pairs the cache answered are not counted. */
extern int32_t g_legality_pair_tests;

/* The smallest distance the test demands between two pieces: the larger of the run's spacings
   in x and y, an open spacing (RUN_DISTANCE_OPEN or more) counting 0. */
double legality_min_distance(void);

/* How far a placed shape may reach beyond the surface's edges (its left end, bottom and top):
   a small share of the surface's width, below what a host that checks the layout on its own
   allows, so that no marker the engine keeps leaves the surface for its host. */
double legality_surface_tolerance(void);

/* The shifts that put entries a hair outside the surface back onto it: for every placed entry
   (fixed ones apart) whose shape reaches beyond the left end, the bottom or the top by more
   than the tolerance but by at most 0.1 (a base contour 0.001), offsets[2 e], offsets[2 e + 1]
   get the shift that lays that edge of the shape on the surface's edge; a shift to the right
   only when the shape's right end then stays at or below length_limit, one across only when
   the shape then fits the width. Other entries get (0, 0). offsets holds 2 (count + 1)
   doubles; *pMoved the entries with a shift. Nothing is moved: the caller moves the entries
   and tests the placement again (a shifted entry may meet another). 0, 99 when memory is
   short (*pMoved is then 0). */
int32_t legality_settle_offsets(const PlacementRec *pPlaz, double length_limit, double *offsets,
                                int32_t *pMoved);

/* Tests the placement: 0 legal, 1 not legal (also when the test cannot be carried out). The
   cache may be null; one whose entry count differs from the placement's is not used. */
int32_t hg_teste_plaz_auf_legalitaet(const PlacementRec *pPlaz, LegalityPairCache *pPairCache);

#endif
