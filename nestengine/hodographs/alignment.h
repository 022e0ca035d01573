/*
 * alignment.h: aligning a stencil with the fabric pattern ("abricht").
 *
 * On stripes or checks a pattern relation ties a point of one stencil to a point of another;
 * aligning a stencil moves it, once its partner lies, to the nearest position at which its
 * relation point has the right phase in the repeat. Here: the next legal position for one
 * relation, the same for every relation of a copy in the compaction, the alignment grid that a
 * slot's pattern links impose, the conversions between a reference position and the world
 * position of a relation point, and the outlines with an alignment allowance (the region a
 * stencil still covers while it is shifted within the allowance), cached per request.
 *
 * An axis whose repeat is 0 is never aligned (there is no phase to meet), and both axes take
 * their phase relative to the pattern origin.
 *
 * Owns the allowance cache; the pattern links are pattern_links.h, the repeats and their
 * origin fabric_layout.h.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_ALIGNMENT_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_ALIGNMENT_H

#include <stdint.h>

#include "nestengine/hodographs/run_placement.h"

/* The pattern offsets the compaction keeps and hands to the alignment */
typedef struct PatternOriginRec {
  double ox, oy;
} PatternOriginRec;

/* What the alignment reads of the compaction's state, installed by the compaction. Without it
   (null members) a copy is left where it was asked to go. */
struct CompactionState;
typedef struct CompactionCopyAccess {
  /* The stencil of copy k and its angle (radians); returns 0, nonzero when there is no copy. */
  int32_t (*copy_pose)(const struct CompactionState *pState, int32_t k, int32_t *pStencil,
                       double *pAngle);
  /* The position and angle of the first copy of stencil s; returns 0, nonzero when none. */
  int32_t (*first_copy_pose)(const struct CompactionState *pState, int32_t s, double *pX,
                             double *pY, double *pAngle);
} CompactionCopyAccess;
extern CompactionCopyAccess compaction_copy_access;

/* The cell of the irregular pattern grid nearest to stencil k's pattern point at the pose
   (x, y, angle), with the relation entry of that point and the point itself; 0 when the cell
   lies inside the grid, else 1. Installed by the placement layer (pattern snapping); the
   default finds no cell. */
typedef int32_t (*IrregularPatternCellFn)(int32_t k, double x, double y, double angle,
                                          int32_t *pEntry, double *pPoint, int32_t *pI,
                                          int32_t *pJ);
extern IrregularPatternCellFn irregular_pattern_cell_hook;

/* World position of the relation point r of stencil k when its reference point lies at (x, y)
   turned counterclockwise by angle. Returns 0. */
int32_t relation_point_world(int32_t k, int32_t r, double x, double y, double angle,
                             double *pOut);

/* The reference-point position that puts relation point r of stencil k at (px, py) at that
   angle. Returns 0. */
int32_t ref_position_for_point(int32_t k, int32_t r, double px, double py, double angle,
                               double *pOut);

/* The reference-point position of stencil a, near (pa_x, pa_y) at angle_a, at which its
   relation r meets the partner b (at (pb_x, pb_y), angle_b) in the pattern. The two int place
   holders are not read. Returns 0. */
int32_t abricht_bestimme_naechste_legale_pos(int32_t a, int32_t r, double pa_x, double pa_y,
                                             double angle_a, double pb_x, double pb_y,
                                             double angle_b, int32_t unused1, int32_t unused2,
                                             const PatternOriginRec *pOrigin, double *pOut);

/* Aligns copy k at (x, y) with every relation of its stencil in turn, each starting from
   (x, y); the last relation's position is the result. Returns 0. */
int32_t abricht_align_copy(const struct CompactionState *pState, int32_t k,
                           const PatternOriginRec *pOrigin, double x, double y, double *pOut);

/* The alignment grid of slot k: origins and spacings in x and y (spacing 0: not aligned in
   that direction), from the pattern links of its stencil and the partners already placed.
   Returns 0. */
int32_t abricht_grid_for_copy(const PlacementRec *pState, int32_t k, double *pOriginX,
                              double *pOriginY, double *pSpacingX, double *pSpacingY);

/* Stencil k's KBF outline swept by the allowance (dx, dy): its points, inner angles (or null:
   not wanted), count and area (or null). share 0 hands out fresh copies; otherwise the
   outline's or the cache's own arrays, which stay theirs. (0, 0) is the KBF outline itself.
   Returns 0, or 1 when the outline cannot be formed (outputs null and 0). */
int32_t hg_verwalte_loesung_von_abrichtbed(int32_t k, double dx, double dy, double **ppPts,
                                           double **ppAngles, int32_t *pCount, double *pArea,
                                           int32_t share);

/* Frees the allowance cache (the next call starts a fresh one). Returns 0. */
int32_t allowance_cache_free(void);

#endif
