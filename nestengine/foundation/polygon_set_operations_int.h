/*
 * polygon_set_operations_int.h: the working records of the polygon set operations, for their
 * own files and their tests.
 *
 * The result pool keeps the outlines being built between calls (it only grows), so that the
 * very frequent calls from the hodograph code allocate only their outputs. The outlines of one
 * call are written one after the other into one arena of points (and one of angles), so the
 * pool holds what the call builds, not a full-length buffer for every possible outline.
 *
 * Invariants of the pool:
 *   (1) nSlots entries of aSlots and of aVisits exist; aArena holds nArena points and
 *       aArenaAngles nArena doubles.
 *   (2) A slot is in use only between udi_pool_reserve and the end of the same call; nothing of
 *       a slot survives into the next call. Its aPoints and aAngles point into the arenas only
 *       once every walk of the call is done (the arenas may move while walks write).
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_POLYGON_SET_OPERATIONS_INT_H
#define VESTAMO_NESTENGINE_FOUNDATION_POLYGON_SET_OPERATIONS_INT_H

#include <stdint.h>

#include "nestengine/foundation/polygon_intersection_points.h"

/* One outline being built. */
typedef struct UdiSlot {
  double *aPoints;   /* n points in the arena, once the walks are done */
  double *aAngles;   /* n inner angles in the angle arena, likewise */
  int32_t start;     /* index of the slot's first point in the arenas */
  double area;       /* signed area, once computed */
  int32_t valid;     /* 0: a duplicate, too small, or not built */
  int32_t n;         /* vertices written */
} UdiSlot;

/* The engine-wide pool. */
typedef struct UdiPool {
  UdiSlot *aSlots;    /* nSlots outlines */
  int32_t *aVisits;   /* per intersection point: how often a walk started or passed there */
  int32_t nSlots;     /* S: slots (and visit counters) */
  double *aArena;     /* nArena points: the outlines of one call, one after the other */
  double *aArenaAngles; /* nArena doubles: their inner angles */
  int32_t nArena;
} UdiPool;

extern UdiPool udi_pool;

/* Grows the pool to at least nSlots slots and arenas of at least nPoints points. 0, or 99 when
   memory is short (the pool is then still consistent, maybe partly grown). */
int32_t udi_pool_reserve(int32_t nSlots, int32_t nPoints);

/* Grows the arenas to at least nPoints points, doubling. 0 or 99 as above. */
int32_t udi_pool_arena_reserve(int32_t nPoints);

/* The arguments of one npolygon_udi call, kept together for the steps and the retry. */
typedef struct UdiCall {
  const double *pointsA;
  int32_t reservedA;
  double areaA;
  int32_t countA;
  const double *pointsB;
  int32_t reservedB;
  double areaB;
  int32_t countB;
  int32_t *relation;       /* or null */
  int32_t reserved1;
  int32_t reserved2;
  double ***polygons;
  double ***angleArrays;   /* or null */
  double **areas;          /* or null */
  int32_t **counts;
  int32_t *number;
  int32_t reserved3;
  int32_t operation;       /* a BooleanOperation */
} UdiCall;

/* Steps 3 to 13 of the operation, from the intersection search's result (the caller releases
   it afterwards). The call count of the operation is pz of the error entries. */
int32_t udi_from_intersections(const UdiCall *pCall, const IntersectionData *pData);

/* Runs the repair with the arguments of pCall. */
int32_t udi_retry(const UdiCall *pCall);

#endif
