/*
 * entry_position.h: the position of one placement entry's reference point against everything
 * laid so far, and the position strategies that pick a vertex of the entry's solution space
 * directly (extreme vertex, band).
 *
 * hg_find_entry_position takes a fixed entry's stored position, mirrors the lower piece of a
 * double-layer pair from its upper piece, and otherwise builds the entry's solution space (the
 * reference positions at which it overlaps nothing laid and stays on the surface), runs the
 * strategy chosen for it, corrects the result for a pattern repeat and a grain line, and frees
 * the space. The placement is only read.
 *
 * The services of other routines come in through hooks whose defaults are honest: the mirror
 * of a partner, the pattern and the grain-line corrections record that they are missing and
 * fail. The other strategies live in their own files (strategy_*.h).
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_ENTRY_POSITION_H
#define VESTAMO_NESTENGINE_PLACEMENT_ENTRY_POSITION_H

#include <stdint.h>

#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/run_placement.h"

/* The reference positions allowed for a candidate: a union of polygons with holes, with
   the optional per-ring and per-hole records that solution_space.h's derived space lacks. */
typedef struct EntrySolutionSpace {
  double **rings;          /* per polygon its outer ring, (x, y) pairs */
  int32_t *counts;         /* vertex count of each ring */
  int32_t **ring_ext;      /* per ring min x, max x, max y, min y vertex indices; may be null */
  double *areas;           /* area of each polygon */
  int32_t n;               /* polygons; 0: no position exists */
  double ***holes;         /* per polygon its hole rings; may be null */
  int32_t **hole_counts;   /* per polygon the vertex count of each hole */
  double ***hole_values;   /* per polygon per hole a value array; may be null */
  double **hole_areas;     /* per polygon the area of each hole */
  int32_t *hole_n;         /* holes of each polygon */
} EntrySolutionSpace;

/* Frees every ring, hole ring and element array; the record becomes empty. */
void entry_space_free(EntrySolutionSpace *pSpace);
/* A deep copy of *pSrc into *pDst (overwritten); the ring extremes only with want_ext, the
   holes only with want_holes (and their values only when the source has them). 0, or 99
   when memory is short (*pDst then empty). */
int32_t entry_space_copy(EntrySolutionSpace *pDst, const EntrySolutionSpace *pSrc,
                         int32_t want_ext, int32_t want_holes);

/* The second result of hg_find_entry_position (allocated there, freed by the caller). */
typedef struct StrategyOutcome {
  int32_t strategy;  /* the strategy chosen, or the one that produced the position */
  double measure;    /* a value of the position for the run statistics; -1.0 none */
} StrategyOutcome;

#define NO_POSITION 1e99
/* A position at or beyond this either way is none. */
#define NO_POSITION_LIMIT 1e98
/* 1 when aPos[0] lies short of NO_POSITION_LIMIT either way: a position. */
int32_t entry_has_position(const double *aPos);

/* Results of hg_find_entry_position */
#define ENTRY_POS_OK 0
#define ENTRY_POS_CORRECTION_FAILED 1
#define ENTRY_POS_NO_ROOM 2
#define ENTRY_POS_STRATEGY_FAILED 3

/* The position of the candidate's reference point in pPlaz (aPos: x, y). ppOutcome (or null)
   receives a new outcome record, owned by the caller whatever the result. 0 (the position may
   be (1e99, 1e99) when a strategy found nothing); 1 a correction failed or the search failed;
   2 no room; 3 the strategy failed; 99 or another code of the solution-space routine passed
   through. On 2, 3 and 99 the position is (1e99, 1e99). */
int32_t hg_find_entry_position(PlacementRec *pPlaz, PlazCandidateRec *pCand, double *aPos,
                               StrategyOutcome **ppOutcome);

/* Runs strategy `strategy` on the space: *pPoly the polygon that holds the position (-1 when
   the strategy does not say). 0; 1 the search failed (strategy 2); 3 the strategy failed
   (position (1e99, 1e99)). An unknown number is reported and gives 0 with the position as
   it was. */
int32_t ausfuehrung_strategie_fuer_ermittlung_plaz_pos_aus_hodo(
    int32_t strategy, PlacementRec *pPlaz, PlazCandidateRec *pCand, const EntrySolutionSpace *pSpace,
    int32_t *pPoly, double *aPos, StrategyOutcome *pOutcome);

/* The box of the candidate's stencil at its flip and angle about the reference point. 0. */
int32_t candidate_extremes(const PlazCandidateRec *pCand, double *pXmin, double *pXmax,
                           double *pYmin, double *pYmax);

/* The vertex furthest towards the laying end (x side 1: largest x, else smallest), within
   0.001 of the best so far the one furthest along the y side (1: largest y, else smallest).
   pPoly may be null. 0. */
int32_t plaz_pos_extreme_vertex(const PlacementRec *pPlaz, const PlazCandidateRec *pCand,
                                const EntrySolutionSpace *pSpace, int32_t *pPoly, double *aPos);
/* The highest or lowest vertex in a band of "hgas3p1" times the stencil's width from the
   laying end, slid along its ring where that costs little height; past the larger reference
   length the leftmost vertex instead. pPoly may be null. 0. */
int32_t plaz_pos_band(const PlacementRec *pPlaz, PlazCandidateRec *pCand,
                      const EntrySolutionSpace *pSpace, int32_t *pPoly, double *aPos);

/* ---- Services of other routines ---- */

/* The solution space of the candidate against everything laid (default: the free-position
   routine of the hodographs, mode 1, window by strategy, may be remembered). 0, or its code. */
typedef int32_t (*EntrySpaceFn)(PlacementRec *pPlaz, const PlazCandidateRec *pCand,
                                EntrySolutionSpace *pSpace);
extern EntrySpaceFn entry_solution_space_fn;
int32_t entry_solution_space_default(PlacementRec *pPlaz, const PlazCandidateRec *pCand,
                                     EntrySolutionSpace *pSpace);

/* The position of the lower piece of a double-layer pair (stencil own, posed with own_flip
   and own_angle) whose upper piece, stencil partner, lies at aPos with flip and angle on the
   surface pBox: its mirror image across the fold. 0 with aOut set, nonzero when there is no
   such pair. Default: mirror_partner_position (grain_line.h). */
typedef int32_t (*MirrorPartnerFn)(int32_t partner, const SurfaceBox *pBox, const double *aPos,
                                   int32_t flip, double angle, double *aOut, int32_t own_flip,
                                   double own_angle, int32_t own);
extern MirrorPartnerFn mirror_partner_position_fn;

/* The position moved onto the pattern repeat (flip and angle may change); *pHandled 1 when it
   also settled the grain line. 0, 1 on failure, 99 when memory is short. Default:
   align_position_to_pattern. */
typedef int32_t (*PatternAlignFn)(PlacementRec *pPlaz, int32_t stencil,
                                  const EntrySolutionSpace *pSpace, double *aPos, int32_t *pFlip,
                                  double *pAngle, int32_t *pHandled);
extern PatternAlignFn align_position_to_pattern_fn;

/* The position and angle turned and moved onto the grain line. 0, 1 on failure, 99 when memory
   is short. Default: align_position_to_grain_line. */
typedef int32_t (*GrainAlignFn)(PlacementRec *pPlaz, int32_t stencil,
                                const EntrySolutionSpace *pSpace, double *aPos, double *pAngle);
extern GrainAlignFn align_position_to_grain_line_fn;

/* Stencil's position snapped to the pattern repeat within the solution space
   (snap_stencil_to_pattern, pattern_snapping.h): with no pattern, for a stencil without pattern relations, or without a position to snap, 0
   with *pHandled 0 and nothing changed; else the search's result, *pHandled 1 when it moved
   the position. */
int32_t align_position_to_pattern(PlacementRec *pPlaz, int32_t stencil,
                                  const EntrySolutionSpace *pSpace, double *aPos, int32_t *pFlip,
                                  double *pAngle, int32_t *pHandled);
/* Stencil's position and angle corrected for the grain line (follow_grain_line, grain_line.h);
   without a grain line or without a position, 0 and nothing changed. */
int32_t align_position_to_grain_line(PlacementRec *pPlaz, int32_t stencil,
                                     const EntrySolutionSpace *pSpace, double *aPos,
                                     double *pAngle);

#endif
