/*
 * placement_record.h: the placement records and the stencil-level geometry the placement uses.
 *
 * A placement record (PlazRec) lists the stencils laid on the surface, each entry at a position,
 * flip value and angle with its own copies of the stencil's outlines. The engine keeps 200
 * records numbered 1 to 200; the final placement of a request is record 1. Entries are
 * numbered from 1 (slot 0 exists and stays empty), and the per-entry outline and count blocks
 * are allocated with their slot and reused when the slot is filled again.
 *
 * Beside the records: the extremes of a stencil at a flip value and angle, the largest width
 * over the allowed angles, and the copy and release of a star-shaped decomposition.
 *
 * Owns the placement records and everything their entries hold. The stencils themselves are
 * stencil_table.h; the decomposition's layout is star_decomposition.h; which stencils
 * fit into which is containment_pairs.h.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_PLACEMENT_RECORD_H
#define VESTAMO_NESTENGINE_FOUNDATION_PLACEMENT_RECORD_H

#include <stdint.h>

#include "nestengine/foundation/stencil.h"

struct StarDecomposition;

#define PLAZ_RECORD_COUNT 200
#define PLAZ_KIND_COUNT 7      /* outline kinds 0 to 6 an entry can copy */
#define PLAZ_OPTIONS_AFTER_RUN 7 /* kinds 0, 1 and 2 */

/* Per entry and outline kind: one outline list per slot */
typedef struct PlazOutlineBlock {
  StencilOutlineRec **lists[STENCIL_SLOT_COUNT]; /* owned lists of owned outlines, or null */
} PlazOutlineBlock;

/* Per entry and outline kind: the counts of those lists */
typedef struct PlazCountBlock {
  int32_t counts[STENCIL_SLOT_COUNT];
} PlazCountBlock;

typedef struct PlazRec {
  PlazOutlineBlock **outline_blocks[PLAZ_KIND_COUNT]; /* per kind, capacity blocks (owned) */
  PlazCountBlock **count_blocks[PLAZ_KIND_COUNT];     /* per kind, capacity blocks (owned) */
  int32_t *flip;        /* by entry: the flip value */
  double *angle;        /* by entry: rotation, radians counter-clockwise */
  double *pos;          /* by entry: x, y of the stencil's reference point */
  int32_t *stencil;     /* by entry: the stencil number */
  int32_t count;        /* entries, numbered 1 to count */
  int32_t capacity;     /* allocated entry slots (at least count + 1 once used) */
} PlazRec;

/* Records 1 to 200; 0 unused */
extern PlazRec plaz_records[PLAZ_RECORD_COUNT + 1];

/* Codes of the extremes query: the extremes slot, and the outline rotated at a general angle */
enum ExtremesCode {
  EXTREMES_REQUEST = 1,  /* slot 0 (arcs included); KBF outline */
  EXTREMES_KBF = 2,      /* slot 1; KBF outline */
  EXTREMES_GP = 4        /* slot 2; GP outline */
};

/* Record lifetime */
int32_t plaz_reset_counts(void);      /* count and capacity of records 1 to 200 = 0, no freeing;
                                         returns 0 */
int32_t plaz_free_record_one(void);   /* removes every entry of record 1, frees its arrays;
                                         returns 0 */
int32_t plaz_entry_count(int32_t r);  /* entries of record r (0 outside 1 to 200) */

/* Entries. Option bit j asks for copies of outline kind j. Return 0; the insertion returns 1
   for a stencil number outside 1 to stencil_count (nothing changes) and 99 when memory is
   short (the entry then exists with the outlines copied so far). */
int32_t insert_schabl_in_plaz(int32_t stencil, int32_t pz, double x, double y, int32_t flip,
                              double angle, int32_t *pEntry, int32_t options);
int32_t position_plaz_outlines(int32_t pz, int32_t entry, int32_t options); /* fresh copies
                                         brought to the entry's pose; 99 when memory is short */
int32_t remove_plaz_entry(int32_t pz, int32_t entry);

/* Stencil geometry at a pose */
/* Extremes of the stencil at the flip value (0, 1 about y = ref_y, 2 about x = ref_x) and
   angle, shifted by *pOffset when given; each output may be null. Returns 0. */
int32_t bestimme_extremwerte_einer_flip_dreh_schabl(int32_t stencil, int32_t flip, double angle,
                                                    int32_t code, const double *pOffset,
                                                    double *pXmin, double *pXmax, double *pYmin,
                                                    double *pYmax, double *pWidth,
                                                    double *pHeight);
/* The largest x extent of the slot-0 outline of kind 0, 1, 2 or 3 (code 1, 2, 4, 8) over the
   stencil's allowed angles (one degree at the finest); 0.0 without an outline. */
double max_width_over_rotations(int32_t stencil, int32_t code);

/* Star decompositions */
/* Deep copy of pSrc into *ppDst (allocated when null). Returns 1 for a null source, 99 when
   memory is short (*ppDst then holds no pieces), else 0. */
int32_t copy_star_decomposition(struct StarDecomposition **ppDst,
                                const struct StarDecomposition *pSrc);
/* Frees what the decomposition owns through free_star_pieces (star_decomposition.h),
   not the record itself. Returns 1 for a null record, else 0. */
int32_t free_star_decomposition(struct StarDecomposition *pDecomposition);

#endif
