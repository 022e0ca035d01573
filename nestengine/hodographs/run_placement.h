/*
 * run_placement.h: the placement that a hodograph run builds (PlacementRec), the candidate
 * record that the position search hands from routine to routine (PlazCandidateRec), and the
 * record's own routines: allocation, copy, release, start values and status bits.
 *
 * A placement has one entry per piece to cut: stencil k contributes `copies` consecutive
 * entries, copy 0 first. Entries are numbered 1 to count; every per-entry array has count + 1
 * elements and element 0 is not used. A run keeps three placements (the one being laid, the
 * last kept run and the best so far) in the placement layer's run state.
 *
 * The record owns every array and sub-array it points to, with one exception: a copy in mode 0
 * shares the source's arrays and is marked `shared`. Freeing a sharing record only clears it,
 * and a deep copy into one gives it arrays of its own; the source's arrays stay the source's.
 * A sharing record sees every later change of the source and must not outlive its arrays.
 *
 * The yield, snapping and grain-line code calls this record the laying state (LayingState):
 * its slots are the entries, stencil_of_slot is `stencil`, slot_outline `outline`, slot_angle
 * `angle` and slot_flip `flip`; slots_of_stencil is `stencil_entries`.
 *
 * Laying an entry (its placed outline, holes, extreme vertices, fold side and the hole
 * relations) is the placement layer's entry_laying.h. This header sits below the hodographs
 * because the hodograph routines read the placement they are asked about.
 *
 * Allocation failures return 99 and leave the record in a state that plaz_free releases.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_RUN_PLACEMENT_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_RUN_PLACEMENT_H

#include <stdint.h>

/* Status bits of an entry */
#define PLAZ_STATUS_LOWER_PIECE 1u      /* lower piece of a double-layer pair (laid as the
                                           mirror of its upper piece) */
#define PLAZ_STATUS_INACTIVE_VARIANT 2u /* a variant not laid in this run */
#define PLAZ_STATUS_COMPOSITE_MEMBER 4u /* member of a composite, not laid on its own */
#define PLAZ_STATUS_TEMPLATE_EXCLUDED 32u /* left out by a database template */
#define PLAZ_STATUS_NOT_LAID 63u        /* any of these keeps an entry out of laying orders */

/* Double-layer roles of an entry */
#define PLAZ_ROLE_NONE 0
#define PLAZ_ROLE_UPPER 1
#define PLAZ_ROLE_LOWER 2

typedef struct PlacementRec {
  int32_t *stencil;          /* stencil number */
  int32_t *copy;             /* copy index within the stencil, 0 .. copies - 1 */
  int32_t **stencil_entries; /* per stencil 1 .. stencil_count: its entries in copy order */
  int32_t *stencil_entry_counts; /* per stencil: the length of that list (its copies) */
  int32_t stencil_count;     /* stencils the lists were made for */
  uint32_t *status;          /* PLAZ_STATUS_* bits */
  int32_t *placed;           /* 1: the entry lies in the placement */
  int32_t placed_count;
  int32_t small_placed_count;   /* placed entries below a quarter of the largest stencil area */
  double small_placed_area;
  int32_t *min_x_vertex, *max_x_vertex, *min_y_vertex, *max_y_vertex; /* placed outline's
                                   extreme vertices; -1 none */
  double **outline;          /* the placed outline, outline_count points (x, y) */
  int32_t *outline_count;
  double *area;              /* the entry's area (holes not taken off) */
  double *position;          /* 2 per entry: the reference point's place (x, y) */
  double *angle;             /* radians, counter-clockwise */
  int32_t *flip;             /* flip value 0 .. 3 */
  int32_t *fixed;            /* 1: the entry keeps its position */
  int32_t *group;            /* placement group (1 when the stencil has none) */
  int32_t *group2;           /* second group (0 when none) */
  int32_t *lr_side;          /* left/right side, carried into laying orders for fixed entries */
  int32_t *y_side;           /* side across the width, likewise */
  int32_t count;             /* entries */
  double ***hole_outlines;   /* per entry, per hole the placed hole points, or null */
  int32_t **hole_counts;     /* per entry, per hole its vertex count */
  double **hole_areas;       /* per entry, per hole its area */
  int32_t *hole_slots;       /* per entry: the length of its three per-hole arrays */
  double *hole_area;         /* per entry: the sum of its hole areas */
  int32_t *hole_number;      /* per entry: its holes */
  int32_t penalty_count;     /* the laying order's variant penalty of this run */
  int32_t *hole_sitter_count;/* relations in which another entry lies in one of the holes */
  int32_t ***hole_members;   /* per entry, per hole slot: the entries lying in it, or null */
  int32_t **hole_member_counts; /* per entry, per hole slot: the length of that list */
  int32_t **host_list;       /* per entry: (host entry, hole index) pairs, or null */
  int32_t *host_count;       /* per entry: pairs in that list */
  int32_t *dl_role;          /* PLAZ_ROLE_* */
  int32_t *fold_side;        /* -1, 0 or 1 against the fold line; may be null */
  int32_t **part_flags;      /* per entry, one activity flag per partner relation of its
                                stencil, or null; may be null as a whole */
  int32_t *part_count;       /* per entry: the stencil's partner relations */
  double *allowance;         /* 2 per entry: the stencil's allowance pair */
  int32_t *fold_side_class;  /* 0 .. 3; 1 and 2 mark pieces at a fold side */
  int32_t limited_angle_count; /* distinct rotation angles in the placement */
  double *limited_angles;    /* those angles; capacity g_max_limited_angles (at least the count) */
  int32_t limited_angle_capacity;
  int32_t shared;            /* 1 after a mode-0 copy: the arrays are another record's */
} PlacementRec;

/* The entry the position search passes around */
typedef struct PlazCandidateRec {
  int32_t stencil;
  int32_t entry;
  double angle;              /* radians */
  int32_t flip;
  double factor;             /* the hodograph routine compares it with 1.0 */
  double left_edge;          /* the surface's left edge; the x target of a probe when x_side
                                is 1 */
  int32_t x_side;            /* 1: the extreme-vertex strategy prefers the largest x, any other
                                value the smallest */
  int32_t y_side;            /* 1: it prefers the largest y, any other value the smallest */
} PlazCandidateRec;

/* The request's largest number of distinct rotation angles a placement keeps: the capacity of
   limited_angles; 0 (no array) unless a request sets it. */
extern int32_t g_max_limited_angles;

/* Copy modes of plaz_copy */
#define PLAZ_COPY_SHALLOW 0     /* the record's fields only: the arrays are shared */
#define PLAZ_COPY_DEEP 1        /* into an allocated destination (reshaped when it differs) */
#define PLAZ_COPY_ALLOC_DEEP 2  /* allocate the destination first, then copy deeply */

/* One entry per copy of every stencil of the table, zero-filled arrays, the stencils' entry
   lists and the limited-angle array. Frees what *pPlaz held first. 0, or 99 when memory is
   short. */
int32_t plaz_alloc(PlacementRec *pPlaz);
/* Frees every array and sub-array (a sharing record's arrays are left to their owner) and
   clears every pointer and count; harmless twice. 0. */
int32_t plaz_free(PlacementRec *pPlaz);
/* 0, 99 when memory is short (the destination is then freeable), 9 for an unknown mode or a
   null record. */
int32_t plaz_copy(PlacementRec *pDst, const PlacementRec *pSrc, int32_t mode);
int32_t plaz_candidate_init(PlazCandidateRec *pCandidate); /* 0 */

/* Start values of every entry from the stencil table, before every run: stencil and copy,
   double-layer role (layer types 1 and 2; role 2 also sets PLAZ_STATUS_LOWER_PIECE), area,
   reference point as position, angle 0, flip 0, not fixed, partner activity flags all 1,
   allowance, groups, no extreme vertices; the counts 0. No status bit is cleared. 0, 99 when
   memory is short, 9 for a record that is not allocated. */
int32_t plaz_reset_entries(PlacementRec *pPlaz);

/* Status bits of entry e; set and clear return 0, test 1 when any of the bits is set. */
int32_t plaz_set_flags(PlacementRec *pPlaz, int32_t e, uint32_t bits);
int32_t plaz_clear_flags(PlacementRec *pPlaz, int32_t e, uint32_t bits);
int32_t plaz_test_flags(const PlacementRec *pPlaz, int32_t e, uint32_t bits);

/* Frees entry e's placed hole copies (and the per-hole arrays); its hole number becomes 0. */
void plaz_free_entry_holes(PlacementRec *pPlaz, int32_t e);
/* Frees entry e's hole member lists, their counts and its host list; both counts become 0. */
void plaz_free_entry_relations(PlacementRec *pPlaz, int32_t e);

#endif
