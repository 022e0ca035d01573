/*
 * stencil.h: the engine's record of one piece to place (StencilRec) and of one of its outlines
 * (StencilOutlineRec).
 *
 * A stencil carries nine outline kinds (STENCIL_KIND_*), each with six slots; a slot is an
 * array of outline pointers with a count. Slot 0 holds the outer contour, slot 5 the holes;
 * slots 1 to 4 stay empty. Engine outlines run clockwise (positive signed area).
 *
 * The four extremes arrays hold ten values each, one per extremes slot: 0 to 3 for kinds 0 to
 * 3 (slot 0 includes the outward bulges of arc edges), 7 for kind 0 widened by the frame
 * distance, 8 and 9 for the frame outlines of kinds 7 and 8.
 *
 * Owns the record layouts only. The table of stencils and the routines that build, copy and
 * free records are stencil_table.h; the derived outlines are stencil_outlines.h.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_STENCIL_H
#define VESTAMO_NESTENGINE_FOUNDATION_STENCIL_H

#include <stdint.h>

#include "nestengine/foundation/intervals.h"

/* Outline kinds */
enum StencilKind {
  STENCIL_KIND_REQUEST = 0,  /* the outline as the request gives it (cleaned, reduced) */
  STENCIL_KIND_KBF = 1,      /* arcs replaced by straight segments */
  STENCIL_KIND_GP = 2,       /* the KBF outline with fewer vertices */
  STENCIL_KIND_FRAME_KBF = 7,/* frame outline from the KBF outline */
  STENCIL_KIND_FRAME_GP = 8  /* frame outline from the GP outline */
};
#define STENCIL_KIND_COUNT 9
#define STENCIL_SLOT_COUNT 6
#define STENCIL_SLOT_OUTER 0
#define STENCIL_SLOT_HOLES 5
#define STENCIL_EXTREMES_SLOTS 10

typedef struct StencilOutlineRec {
  double *pts;            /* owned; count points, x then y */
  double *inner_angles;   /* owned or null; the inner angle at each vertex, radians */
  double *bulges;         /* owned or null (all edges straight); per vertex the bulge of the
                             edge starting there, tan(arc angle / 4) */
  int32_t *extra;         /* owned or null; four vertex indices: min x, max x, max y, min y */
  int32_t count;          /* vertices */
  double area;            /* signed area (positive clockwise); 1e99 not computed */
  double perimeter;       /* closed length; 1e99 not computed */
  int32_t word1, word2;   /* 0 after a reset; copied as they are */
  double circle_x, circle_y; /* centre of the smallest enclosing circle */
  double circle_r2;       /* its squared radius */
  double inner_x, inner_y;/* a point strictly inside the outline */
} StencilOutlineRec;

struct StarDecomposition;  /* star_decomposition.h; shared by an equal group */
struct PatternLink;        /* pattern-matching constraint records */
struct PairFitEntry;       /* filled by the stencil analysis */

typedef struct StencilRelation {
  int32_t type;           /* kind: a pattern-matching kind 1, 2, 4, 8 or 16, 256 a pattern
                             position, 512 simultaneous rotation */
  char *partner_name;     /* owned copy */
  int32_t partner;        /* the partner's number; below 1 while only the name is known */
  int32_t state;          /* 0 when made */
  int32_t reverse_index;  /* place of the partner's matching entry in the partner's list; for a
                             pattern position the entry's own place */
  double x, y;            /* the entry's point, stencil coordinates */
  double direction;       /* radians */
  int32_t group;          /* pattern-matching group; -1 until the groups are numbered */
  double offset;          /* a pattern position's offset along its direction */
  int32_t enabled;        /* 1 */
} StencilRelation;

/* Directions of a common strip (StencilStrip.dirs) */
#define STRIP_HORIZONTAL 1  /* the strip runs along x and fixes y; its width is width_h */
#define STRIP_VERTICAL 2    /* the strip runs along y and fixes x; its width is width_v */

/* Where a common-strip record comes from (StencilStrip.origin) */
#define STRIP_FROM_REQUEST 1
#define STRIP_FROM_CLOSURE 2

/* One common strip the stencil takes part in, with the stencils that share it. The three
   arrays are owned. */
typedef struct StencilStrip {
  double x, y;            /* the stencil's strip point, stencil coordinates */
  int32_t *partners;      /* partner stencil numbers */
  int32_t *partner_rec;   /* per partner: index of the matching record in its strips */
  double *offsets;        /* per partner (dx, dy): (own reference point - partner's) - own
                             strip point + partner's strip point */
  int32_t partner_count;
  double width_v;         /* width of a vertical strip */
  double width_h;         /* width of a horizontal strip */
  int32_t dirs;           /* STRIP_HORIZONTAL | STRIP_VERTICAL */
  int32_t mirror;         /* 0, 1 or 2 */
  int32_t middle;         /* 1: may be placed on the middle */
  int32_t origin;         /* STRIP_FROM_REQUEST or STRIP_FROM_CLOSURE */
  int32_t enabled;        /* 1 */
} StencilStrip;

typedef struct StencilVariantGroup {
  int32_t state;          /* 0 when made */
  int32_t **member_counts;/* null in this engine; its elements are owned when present */
  int32_t *members;       /* owned; member stencil numbers */
  int32_t member_count;
  int32_t group_index;    /* the entry's place in the base stencil's list */
} StencilVariantGroup;

typedef struct StencilFold {
  int32_t where;
  double y;
  int32_t when;
} StencilFold;

/* Kinds of a fixed-position entry (StencilFixedPosition.kind), as the request gives them */
#define FIXED_KIND_POINT 1  /* a position with deviations */
#define FIXED_KIND_BAND 2   /* a horizontal band, x free */
#define FIXED_KIND_STRIPE 3 /* a stripe tied to one flip value and angle */

/* Height classes of a fixed-position entry (StencilFixedPosition.height_class) */
#define FIXED_X_LIMITED 1   /* x limits given */
#define FIXED_Y_STRIP 2     /* both x limits open; the y band is wider than the stencil */
#define FIXED_Y_TIGHT 3     /* both x limits open; the y band holds the stencil only at the
                               entry's own flip value and angle */

/* Limits of a fixed position at or beyond this are open */
#define FIXED_LIMIT_OPEN 1e20

typedef struct StencilFixedPosition {
  int32_t kind;           /* FIXED_KIND_*, from the request */
  int32_t height_class;   /* FIXED_X_LIMITED, _Y_STRIP or _Y_TIGHT; settled by the stencil
                             analysis */
  double pos_x, pos_y;    /* the position */
  double nx, px;          /* x limits; FIXED_LIMIT_OPEN or more: open */
  double ny, py;          /* y limits */
  int32_t flip;
  double angle;           /* radians */
  int32_t y_fit;          /* set by the stencil analysis */
} StencilFixedPosition;

typedef struct StencilRec {
  char name[32];          /* request name (first 31 characters) or "POLYGON%d" (0-based);
                             "UNGUELTIG" once released */
  int32_t nr;             /* the stencil's own number */
  double *ext_xmin, *ext_ymin, *ext_xmax, *ext_ymax; /* owned; STENCIL_EXTREMES_SLOTS each */
  double area;            /* area of the kind-0 outline; -1.0 until settled */
  double net_area;        /* area minus the KBF holes */
  double fill_ratio;      /* area / area of the slot-0 extremes box; -1.0 until settled */
  int32_t copies;         /* how often to place it; -1 until validation sets 1 */
  double ref_x, ref_y;    /* reference point: first vertex of the request polygon */
  StencilOutlineRec **outlines[STENCIL_KIND_COUNT][STENCIL_SLOT_COUNT]; /* owned lists */
  int32_t outline_counts[STENCIL_KIND_COUNT][STENCIL_SLOT_COUNT];
  int32_t fixed;          /* 0: no request input fixes a stencil */
  int32_t *equal_members; /* stencils of the same shape, itself included: owned, or the
                             group head's same list (release_stencil tells them apart) */
  int32_t *equal_swappable; /* per member a swap flag; owned with equal_members */
  int32_t equal_count;
  struct PairFitEntry *pair_fits; /* owned */
  int32_t pair_fit_count;
  int32_t pair_class;     /* -1 none */
  int32_t sa_marker;      /* kept by the compaction; -1 */
  struct StarDecomposition *star_decomposition; /* shared by the equal group */
  int32_t star_shaped;
  double **eqd_pts;       /* owned; per EQD set its points */
  int32_t **eqd_src;      /* owned; per set the source vertex under each point */
  int32_t *eqd_n;         /* owned; per set its point count */
  double *eqd_step;       /* owned; per set its step length */
  int32_t eqd_count;      /* EQD sets */
  StencilRelation *relations; /* owned */
  int32_t relation_count;
  struct PatternLink *pattern_constraints; /* owned */
  int32_t pattern_count;
  StencilStrip **strips;  /* owned records */
  int32_t strip_count;
  int32_t *simrot_groups; /* owned; one per copy, 0 none */
  int32_t variant_role;   /* 1 base stencil, 2 variant part */
  StencilVariantGroup *variant_groups; /* owned */
  int32_t variant_group_count;
  char *lr_partner_name;  /* owned */
  int32_t lr_partner;
  int32_t lr_role;        /* 0 none, 1 left, 2 right */
  int32_t lr_always_symmetrical; /* 1 */
  int32_t *proximity_a;   /* owned; partner stencil numbers */
  double *proximity_b;    /* owned; per entry the gap (x, y) */
  double *proximity_c;    /* owned; per entry the centre distance (x, y) */
  int32_t proximity_count;
  double proximity_strength;
  IntervalList rot_intervals; /* the allowed rotation angles */
  int32_t flip;           /* request flip value: 0, 1, 2, 3, -1, -2 */
  double rot_tolerance;   /* radians */
  double rot_tolerance_step; /* radians */
  char *config_code;      /* owned; "XXX" */
  int32_t splice_state;   /* -1 */
  int32_t *group;         /* owned; one int32, the request's placement group */
  int32_t group_flag;     /* 1 */
  int32_t *overlap_partners; /* owned; stencils this one may overlap */
  int32_t overlap_count;
  StencilFold *fold;      /* owned */
  StencilFixedPosition *fixed_positions; /* owned */
  int32_t fixed_position_count;
  StencilOutlineRec *base_contour; /* owned; the substitute outline that measures the stencil's
                                     length instead of its own outline */
  /* Read by the placement run; 0 after the defaults until the preparation that owns each
     sets it. */
  int32_t group2;         /* second placement group, 0 none */
  int32_t composite;      /* 1: a composite of member stencils */
  int32_t dl_role;        /* double-layer pair role: 0 none, 1 upper piece, 2 lower piece */
  int32_t dl_partner;     /* the stencil whose copies pair with this one's on a double layer,
                             0 none */
  int32_t dl_pair_mode;   /* how the run preparation pairs them: 0 by chance, 1 always, other
                             values released from the second run on */
  double allowance_x, allowance_y; /* the allowance pair; x widens the measured length */
  /* The surface-position constraint: with mode 1 the annealing moves the piece vertically only
     onto the reference line, with its centre (kind 0), its upper extreme (kind 3) or its lower
     extreme (kind 4); mode 0: none. */
  int32_t surface_pos_kind;
  int32_t surface_pos_mode;
  int32_t *composite_members; /* owned; the member stencils of a composite */
  int32_t composite_member_count;
  int32_t composite_members_held; /* 1: the members are laid only with the composite */
  int32_t shape_class;    /* index of the reference shape the stencil resembles, -1 none;
                             written by the stencil set classification */
} StencilRec;

#endif
