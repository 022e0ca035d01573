/*
 * sa_anneal.h: the simulated annealing of a marker: its configuration of instances (one per
 * stencil copy, outlines in absolute coordinates as laid, flips included), the cost (weighted
 * overlap plus length, kept incrementally through per-instance pair lists), the random moves
 * with their adaptive kind table, the stages and the driver with Metropolis acceptance and
 * adaptive cooling.
 *
 * Owns the engine-wide configuration g_sa_conf and run state g_sa; one request at a time.
 * The code lives in one file per concern (configuration, cost, moves, stages, driver, strip
 * shrinking, line moves, overlap removal); sa_anneal_internal.h lists them and holds what
 * they share.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_SA_ANNEAL_H
#define VESTAMO_NESTENGINE_PLACEMENT_SA_ANNEAL_H

#include <stdint.h>

#include "nestengine/foundation/stencil.h"
#include "nestengine/hodographs/run_placement.h"

/* Flag bits of an instance; an instance whose flags are 0 is free (moves, counts in the cost) */
#define SA_FLAG_LOWER_PIECE 1
#define SA_FLAG_VARIANT_HEAD 2
#define SA_FLAG_TEMPLATE_MISSING 0x20

#define SA_HISTORY 20

typedef struct AnnealConfRec {
  int32_t n;                 /* instances, numbered 1 .. n */
  int32_t stencils;          /* stencils the per-stencil lists were made for */
  int32_t *inst_stencil;     /* stencil of instance i */
  int32_t **stencil_instances; /* per stencil, the instance of each copy */
  int32_t *flags;
  int32_t **pair_partner;    /* per instance, the instances it overlaps (capacity n) */
  double **pair_overlap, **pair_weighted;
  int32_t *pair_count;
  double *min_x, *max_x, *min_y, *max_y;
  double **outline;          /* current outline, absolute */
  int32_t *vcount;
  double *area;
  double *pos_x, *pos_y;     /* reference point */
  int32_t *flip;
  double *angle;             /* radians */
  int32_t *dl_role;
  /* With a minimum distance between pieces: the stencil's frame outline (its outline widened
     by half the distance) placed like the outline, its vertex count, area and box; null when
     there is no distance or the stencil has no frame, and the outline then stands in. */
  double **frame;
  int32_t *frame_count;
  double *frame_area;
  double *fmin_x, *fmax_x, *fmin_y, *fmax_y;
  /* Folded fabric (layer types 1 and 2): -1 while the outline is whole, else 0 or 1 (1 when
     the whole outline lay beyond the fold line) once it was folded back at y = W; the outline
     before the fold-back, its vertex count, area and box. */
  int32_t *fold_side;
  double **saved_outline;
  int32_t *saved_vcount;
  double *saved_area;
  double *smin_x, *smax_x, *smin_y, *smax_y;
  double box_left, box_bottom, box_right, box_top;
} AnnealConfRec;

typedef struct StatSlot {
  int64_t count;
  double sum, sum_sq;
} StatSlot;

typedef struct AnnealState {
  double cost, prev_cost, overlap, prev_overlap, length;
  int32_t step, timer, stage, stopped;
  double temperature, w_overlap, w_length;
  double lambda, min_cooling, level_factor;
  int32_t max_level_steps;
  double time_limit_min;
  int32_t min_accepted, accepted_in_level, accepted_total, levels;
  int32_t level_steps, in_band, out_band;
  double prev_cool_factor;
  int32_t zero_sigma_steps, step_at_last_cooling, last_shift_step, levels_at_last_enlargement;
  StatSlot stat_cost, stat_overlap, stat_length;
  double hist_cost[SA_HISTORY], hist_sigma[SA_HISTORY], hist_overlap[SA_HISTORY],
      hist_length[SA_HISTORY], hist_temp[SA_HISTORY];
  double stage_left, stage_bottom, stage_right, stage_top;
  double width;              /* annealing width W */
} AnnealState;

typedef struct MoveKindRec {
  int32_t kind;              /* SA_MOVE_* */
  double lower;              /* cumulative probability at which the kind starts */
  double score;
  int32_t accepted;
  double x_range[2], y_range[2], angle_range[2];
} MoveKindRec;

typedef struct MoveRec {
  int32_t instance;
  double dx, dy, dangle;
} MoveRec;

#define SA_MOVE_TRANSLATION 0
#define SA_MOVE_ROTATION 1
#define SA_MOVE_EXCHANGE 2

/* Requests of sa_do_move */
#define SA_MAKE_MOVE 1
#define SA_RESTORE_COST 2
#define SA_UNDO_MOVE 3

/* Requests of sa_move_probabilities */
#define SA_PROB_DRAW 0
#define SA_PROB_ADAPT 1
#define SA_PROB_REWARD 2
#define SA_PROB_SETUP 3

extern AnnealConfRec g_sa_conf;
extern AnnealState g_sa;
extern MoveKindRec *g_sa_kinds;      /* g_sa_kind_count kinds, then the end record (lower 1) */
extern int32_t g_sa_kind_count;
/* The annealing margin by which a run could narrow its box; callers keep it 0.0. */
extern double g_sa_margin;

/* Configuration. A run takes its cooling speed, smallest cooling factor, equilibrium factor
   and level step limit from the request's presets (sa_rate, sa_cooling, sa_steps_per_stencil,
   sa_step_limit of named_params.h). */
int32_t sa_init_run(void);           /* 0, 99 when memory is short */
int32_t sa_alloc_configuration(AnnealConfRec *pConf); /* 0, 99 */
int32_t sa_build_configuration(AnnealConfRec *pConf); /* 0, 99 */
void sa_free_configuration(AnnealConfRec *pConf);
int32_t sa_load_outlines(int32_t first, int32_t last); /* 0, 99 */
int32_t sa_set_flags(AnnealConfRec *pConf, int32_t i, int32_t bits);
int32_t sa_clear_flags(AnnealConfRec *pConf, int32_t i, int32_t bits);
int32_t sa_test_flags(const AnnealConfRec *pConf, int32_t i, int32_t bits);
int32_t sa_instance_box(AnnealConfRec *pConf, int32_t i); /* bounds from the outline */
/* Folds instance i's outline back at the fold line y = W: the part beyond it is mirrored onto
   the fabric. 0, or 99 when memory is short (the outline then stays whole, fold side -1). */
int32_t sa_fold_back_instance(AnnealConfRec *pConf, int32_t i);
/* Gives the surface width back its full value after a run on folded fabric (layer type 1),
   which anneals on half of it. */
int32_t sa_restore_fold_width(void);
int32_t sa_release_timer(void);      /* stops the run's timer; 0 */

/* Cost */
double sa_weighted_cost(double overlap, double length, double third);
int32_t sa_init_weights(void);
int32_t sa_compute_cost(AnnealConfRec *pConf, double *pCost, int32_t request);
int32_t sa_pair_overlap(int32_t i, int32_t j, int32_t record);
int32_t sa_update_cost(double *pCost, int32_t k, int32_t mode, int32_t part);
double sa_overlap_area(const double *aA, double areaA, int32_t nA, const double *boxA,
                       const double *aB, double areaB, int32_t nB, const double *boxB);

/* Moves */
int32_t sa_move_probabilities(AnnealConfRec *pConf, MoveRec *aMoves, int32_t *pCount, double delta,
                              int32_t request);
int32_t sa_generate_move(AnnealConfRec *pConf, MoveRec *aMoves, int32_t *pCount, int32_t *pKind,
                         int32_t *pClass);
int32_t sa_do_move(AnnealConfRec *pConf, AnnealState *pState, int32_t request);
int32_t sa_clear_move(MoveRec *pMove);
/* The cost state before a move (its cost, the overlap and length, every pair list) and its
   return when the move is undone; the move list is the one being made. Both return 0. */
int32_t sa_save_cost_state(double cost, const MoveRec *aMoves, int32_t count);
int32_t sa_restore_cost_state(double *pCost, const MoveRec *aMoves, int32_t count);
/* The move-kind class of stencil s; this engine keeps one class, 0. Returns 0. */
int32_t sa_instance_class(int32_t s, int32_t *pClass);
/* Which axes a pattern-matching entry of a stencil binds: *pX 1 when its kind has one of bits
   0 to 3 and its direction is neither pi/2 nor 3pi/2, *pY 1 when it has one of those bits and
   its direction is neither 0 nor pi. Returns 0. */
int32_t pattern_constraint_axes(const StencilRelation *pEntry, int32_t *pX, int32_t *pY);
/* On folded fabric a vertical move (direction 1 down, 2 up) of instance i may not end across
   the fold line: either it carries the piece wholly over it (the smallest distance *pS grows)
   or it stops at it (the largest *pL shrinks); returns 0. A stencil with a surface-position
   constraint of mode 1 moves only onto its reference line (the fold on layer type 1, else the
   middle of the box): *pS = *pL = the signed displacement that lands its centre, upper or
   lower extreme (kind 0, 3, 4) there, and the return is 1. */
int32_t sa_limit_move_at_fold(const AnnealConfRec *pConf, int32_t i, int32_t direction,
                              double *pS, double *pL);

/* Stages */
int32_t sa_next_stage(void);         /* 1 when stage IV has ended */
int32_t sa_stage_finished(void);
int32_t sa_stage_limits(int32_t *pResult);
int32_t sa_set_min_acceptances(void);
int32_t sa_reset_history(void);
int32_t sa_set_box(double left, double bottom, double right, double top);
int32_t sa_enlarge_surface(void);

/* Strip shrinking: a legal layout is pressed into a shorter strip and its overlaps are then
   moved away. sa_shrink_strip moves every free instance that reaches beyond right back onto
   it (not past the box's left edge), makes right the box's right edge and recomputes the
   cost; overlaps may appear. Returns 0. */
int32_t sa_shrink_strip(double right);
/* 1 when a marker may be shortened by strip shrinking: not on folded fabric, which anneals on
   half the width, and not on a pattern, whose pieces move only between aligned positions. */
int32_t sa_shrink_applicable(void);
/* Moves pieces until no two free instances overlap: each step takes a mostly overlapping
   instance and searches the line through it along x or y for its best place, shifts it by
   up to a drawn share of its size, turns it to another allowed angle, exchanges it with
   another or pushes the row of pieces it is pressed into (sa_push_instance), inside the box,
   and keeps the move unless it raises the weighted overlap of the moved pieces' pairs (per
   overlapping pair its weight times its common area plus a tenth of the smaller piece's
   area, so that a sliver costs about what an overlap does);
   pairs that stay overlapping where the moves are stuck weigh more and more, and the step
   after each such rise relocates its piece (sa_relocate_instance). Returns 0 when the
   overlap is gone, 1 after idle_limit steps without a new lowest overlap, 2 when the process
   time reached deadline_ms or the MANUAL_INTERRUPT callback answered nonzero (polled every
   50 steps). */
int32_t sa_remove_overlaps(int64_t idle_limit, int64_t deadline_ms);
/* The line move of the overlap removal on instance i: along the horizontal (horizontal 1) or
   vertical line through it, to the free place nearest to it that the pair hodographs show, or
   where the weighted overlap of its pairs is lowest among the places their ends give (exact
   1; the sampled search where the hodographs do not measure what the cost does), or to the
   best of places drawn along the line (exact 0). *pDelta gets the change of the weighted
   overlap. 1 when the piece cannot move along the line. */
int32_t sa_line_move(int32_t i, int32_t horizontal, int32_t exact, double *pDelta);
/* The relocation of instance i that the strip shrinking makes before it removes the overlaps
   of a shorter strip, and the overlap removal where it is stuck: it goes to the place nearest
   to where it is (at its angle or another allowed one) where it overlaps no other free
   instance inside the box, found on the pair hodographs, or where none exists to the place of
   least weighted overlap among a bounded number of the hodographs' vertices and crossings,
   when that lowers the weighted overlap of its pairs (*pDelta, the change). 1 when it stays,
   and always for a piece that is not free, on folded fabric, held on a reference line or
   bound to a partner. */
int32_t sa_relocate_instance(int32_t i, double *pDelta);
/* A push of the overlap removal: instance i stays, the free instance partner it overlaps (one
   of its partners drawn when partner is 0) moves along the horizontal (horizontal 1) or
   vertical line just clear of it, away from i, and every piece the moved one then overlaps
   beyond it is pushed on in turn, all as one move inside the box that is kept when the
   weighted overlap of the moved pieces' pairs is not higher. 1 when it was made (*pDelta then
   the change), 0 when not, always on folded fabric, with a minimum distance or on a pattern;
   99 when memory is short. */
int32_t sa_push_instance(int32_t i, int32_t horizontal, int32_t partner, double *pDelta);
/* Pushes along x, for every overlapping free instance, the partners it overlaps on its left,
   while such pushes are made (a few per instance): after a strip was shortened, the pieces
   pressed onto its new end push the rows they were pressed into. Returns the number made. */
int32_t sa_push_pass(void);

/* Driver */
int32_t sa_anneal(void);
int32_t sa_set_step(int32_t value);
int32_t sa_accept_move(double cost, double prev_cost, double overlap, double prev_overlap);
int32_t sa_level_finished(double temperature, double cost, int32_t accepted, const StatSlot *pStat);
int32_t sa_cool(double *pTemperature, double sigma);

/* Statistics slots */
void stat_reset(StatSlot *p);
void stat_add(StatSlot *p, double v);
double stat_mean(const StatSlot *p);
double stat_sigma(const StatSlot *p);

#endif
