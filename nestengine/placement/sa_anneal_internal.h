/*
 * sa_anneal_internal.h: what the files of the annealing share among themselves and nobody
 * else reads: the move list and saved cost state, the geometry helpers of instances and folded
 * fabric, the draws and pair weights of the overlap removal, the line search. The annealing's
 * interface for the rest of the engine is sa_anneal.h.
 *
 * The annealing in files, each owning one concern (its header says what):
 *   sa_configuration.cpp   instances, run state, move list, fold-back, run start
 *   sa_cost.cpp            weighted overlap plus length, kept through the pair lists
 *   sa_moves.cpp           move kinds, drawing and checking moves, making and undoing them
 *   sa_stages.cpp          stages, their box, history, limits and the surface enlargement
 *   sa_driver.cpp          acceptance, cooling and the annealing loop
 *   sa_strip_shrinking.cpp strip cut, overlap-removing draws, pair weights, sampled line search
 *   sa_line_moves.cpp      the exact line move
 *   sa_overlap_removal.cpp pushes, relocation and the overlap removal's loop
 *   sa_box_index.cpp       the instances by x, for the scans of a step
 * The declarations below are grouped by the file that owns them.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_SA_ANNEAL_INTERNAL_H
#define VESTAMO_NESTENGINE_PLACEMENT_SA_ANNEAL_INTERNAL_H

#include "nestengine/placement/sa_anneal.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/equidistant_outline.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_common_area.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/sort_compare.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_outlines.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/timers.h"
#include "nestengine/foundation/trace.h"
#include "nestengine/hodographs/alignment.h"
#include "nestengine/hodographs/free_positions.h"
#include "nestengine/hodographs/hodo_cache.h"
#include "nestengine/hodographs/polygon_fold.h"
#include "nestengine/placement/marker_legality.h"
#include "nestengine/placement/named_params.h"
#include "nestengine/placement/nesting_request.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"

#include <algorithm>

/* ---- sorting ---- */

/* Sorts the n records of a by the double key(record), rising, equal keys in the order they
   came: std::stable_sort's order. The short arrays that most calls of a step sort (crossings
   of a line, stretches) are sorted in place by insertion, without the buffer std::stable_sort
   allocates on every call; longer ones, and any with a key that is not a number (where the
   order is not one to agree on), go to std::stable_sort. */
template <typename T, typename Key>
static inline void sa_stable_sort_by(T *a, int32_t n, Key key) {
  int32_t plain = n <= 16;
  for (int32_t k = 0; plain && k < n; k++) plain = !isnan(key(a[k]));
  if (!plain) {
    std::stable_sort(a, a + n, [&key](const T &l, const T &r) { return key(l) < key(r); });
    return;
  }
  for (int32_t k = 1; k < n; k++) {
    const T v = a[k];
    const double kv = key(v);
    int32_t q = k;
    for (; q > 0 && kv < key(a[q - 1]); q--) a[q] = a[q - 1];
    a[q] = v;
  }
}

/* ---- sa_configuration.cpp ---- */

#define SA_TWO_PI 6.283185307179586

/* The move list and the state a move saves to be undone (the cost, the overlap, the length
   and, saved on first change, the pair lists of the instances it touches: an instance whose
   mark is the current stamp has its list saved, g_sa_touched names them). */
extern int32_t g_sa_timer_taken;      /* 1 once the annealing holds a timer slot */
extern int32_t g_sa_last_kind;        /* kind of the last drawn move, for the reward */
extern MoveRec *g_sa_moves;           /* the move list (room for every instance) */
extern int32_t g_sa_move_count;
extern double g_sa_saved_cost, g_sa_saved_overlap, g_sa_saved_length;
extern int32_t *g_sa_saved_pair_count;
extern int32_t **g_sa_saved_partner;
extern double **g_sa_saved_overlap_list;
extern uint32_t *g_sa_saved_mark;
extern uint32_t g_sa_save_stamp;
extern int32_t *g_sa_touched;
extern int32_t g_sa_touched_count;
extern int32_t g_sa_saving;
/* The minimum distance between pieces of the current run (0: none, the outlines stand in
   for the frames). */
extern double g_sa_min_distance;

/* Makes room for need pairs in instance i's pair lists and their saved copies: 0, or 99 when
   memory is short (the lists keep what they hold). */
int32_t sa_pair_room(AnnealConfRec *c, int32_t i, int32_t need);

/* Places instance i's frame (its outline widened by half the distance) and its box. */
void sa_frame_box(AnnealConfRec *c, int32_t i);
/* 1 on folded fabric (layer types 1 and 2). */
int32_t sa_layered(void);

/* 1 when instance i reaches beyond the fold line and is to be folded back. */
int32_t sa_folds_at(const AnnealConfRec *c, int32_t i);

/* The box a move of instance i starts from: the whole outline's, also when it is folded. */
void sa_move_box(const AnnealConfRec *c, int32_t i, double *b);

/* The top a piece may reach: on folded fabric the far side of the fold. */
double sa_top_limit(const AnnealConfRec *c);

/* Makes a folded instance whole again before it moves. */
void sa_unfold_instance(AnnealConfRec *c, int32_t i);

/* ---- sa_box_index.cpp ---- */

/* Drops the index (a configuration made or freed). */
void sa_box_index_reset(void);
/* Instance i's boxes changed: the index lists it where they are now. */
void sa_box_index_moved(const AnnealConfRec *c, int32_t i);
/* The instances whose x extent (outline and frame boxes) may meet [x0, x1], rising, in
   *pList (valid until the next call): their count; -1 when there is no index (look at every
   instance). */
int32_t sa_box_index_near(const AnnealConfRec *c, double x0, double x1, const int32_t **pList);
/* The largest x the free instances reach, as sa_free_length measures it; -2e99 when there is
   no index. */
double sa_box_index_free_length(const AnnealConfRec *c);

/* ---- sa_cost.cpp ---- */

/* 1 when instance i is free: it moves and counts in the cost. Inline: the cost and the
   moves ask it of every instance at every step. */
inline int32_t sa_is_free(const AnnealConfRec *c, int32_t i) { return c->flags[i] == 0; }
/* The largest x the free instances reach (-1e99 when none has an outline). */
double sa_free_length(const AnnealConfRec *c);

/* ---- sa_moves.cpp ---- */

/* 1 when stencil s is tied to others or to the surface (relations, pattern links, fixed
   positions, a surface position mode). */
int32_t sa_has_partners(int32_t s);
/* Draws a translation of instance i of move kind k into m: 1 when one was found. */
int32_t sa_try_translation(const AnnealConfRec *c, int32_t i, const MoveKindRec *k, MoveRec *m);

/* Where an exchanged instance may go: a folded one with its whole outline on the fabric and
   its fold (on layer type 2 either below the top or wholly above it), any other inside the
   box. */
int32_t sa_exchange_fits(const AnnealConfRec *c, int32_t i, double dx, double dy);

/* A rotation keeps the stencil within its allowed angles: a continuous range, or within the
   rotation tolerance of one of the angles the stencil's interval list enumerates. */
int32_t sa_angle_allowed(int32_t s, double a);

/* Appends the simultaneous-rotation partners of the drawn records: every laid copy of a
   partner stencil turns by the record's angle about its own position and does not move (a
   translation or an exchange turns it by 0). An instance already in the list is not added
   again. Returns the new count. */
int32_t sa_append_rotation_partners(const AnnealConfRec *c, MoveRec *aMoves, int32_t count);

/* 1 when moves are aligned to the fabric's pattern repeat. */
int32_t sa_pattern_aligns_moves(void);

/* On a pattern every record's target is replaced by the next position at which its pattern
   relations meet their partners, and its distances reach that position. */
void sa_align_moves_to_pattern(const AnnealConfRec *c, MoveRec *aMoves, int32_t count);

/* The last check of a move: every record's moved piece inside the box (boxes for moves
   without a turn, the turned vertices otherwise). */
int32_t sa_moves_inside_box(const AnnealConfRec *c, const MoveRec *aMoves, int32_t count);

/* Moves and turns instance i of the record (unfolded first on folded fabric). */
void sa_apply_record(AnnealConfRec *c, const MoveRec *m);

/* Makes the move in the move list: saves the cost state, takes each moved instance out of
   the cost, moves it and puts it back, then measures the length. */
void sa_make_listed_moves(AnnealConfRec *c, AnnealState *st);

/* ---- sa_stages.cpp ---- */

/* The cost computed whole, and taken as the previous cost and overlap. */
void sa_recompute_as_previous(void);

/* ---- sa_strip_shrinking.cpp ---- */

/* The box of instance i's whole outline turned by a about its position: x0, x1, y0, y1. */
void sa_turned_box(const AnnealConfRec *c, int32_t i, double a, double *b);

/* A turn of instance i to another allowed angle, inside the box: 1 when none. */
int32_t sa_draw_turn(const AnnealConfRec *c, int32_t i, MoveRec *m);

/* A shift of instance i by up to a drawn share of its size, along x, along y or both, inside
   the box. */
int32_t sa_draw_shift(const AnnealConfRec *c, int32_t i, MoveRec *m);

/* An exchange of instance i with another free one without partners: their box centres swap. */
int32_t sa_draw_swap(const AnnealConfRec *c, int32_t i, MoveRec *aMoves);

/* The instance an overlap-removing move starts from: mostly one that overlaps another (0
   when none does), now and then any free one, to make room. */
int32_t sa_draw_overlapping_instance(const AnnealConfRec *c, int32_t *pOverlapping);

/* The pair weights of the overlap removal: the weight of the ordered pair (i, j), 1 unless
   raised since the last reset; the reset to 1 at the start of a removal; how many pairs hold
   a raised weight. */
double sa_pair_weight(int32_t i, int32_t j);
void sa_reset_pair_weights(void);
size_t sa_pair_weight_count(void);
/* Frees the pair weights' table (the end of a compaction, and leak checks). */
void sa_free_pair_weights(void);

/* The weighted overlap of the pairs that the listed instances are in, each pair once: per
   pair its weight times its common area and the charge of an overlapping pair. */
double sa_listed_weighted_overlap(const AnnealConfRec *c, const MoveRec *aMoves,
                                  int32_t count);

/* Makes the first count moves of the move list, and undoes them when they raise the
   weighted overlap of the moved pieces' pairs: 1 when they stay (*pDelta then the change),
   else 0. */
int32_t sa_make_unless_worse(AnnealConfRec *c, int32_t count, double *pDelta);

/* Doubles the weight of every overlapping pair, however small its overlap. A pair jammed in a
   chain of touching pieces often overlaps by a sliver (a thousandth of the deepest pair or
   less); a raise in proportion to the overlap would leave its weight near 1, and moving one of
   the two off the chain, which costs overlap elsewhere, would never pay. Doubling brings such
   a pair to the weights it needs within a few raises. */
void sa_raise_pair_weights(const AnnealConfRec *c);

/* The displacements along the horizontal (or vertical) line through instance i that keep its
   box inside the box, [*pLo, *pHi], 0 included; 1 when the piece has no room to move. */
int32_t sa_line_range(const AnnealConfRec *c, int32_t i, int32_t horizontal, double *pLo,
                      double *pHi);

/* The best of the n places along the line (displacements) for instance i: where the weighted
   overlap of its pairs is lowest, and not above where it is (an even draw among the places as
   good as the best). Measured in turn; when one of the first nFree leaves i without overlap,
   the rest are not. *pBest gets the displacement, 0 when no place is as good; the return is
   the change it gives. */
double sa_best_line_place(AnnealConfRec *c, int32_t i, int32_t horizontal,
                          const double *aPlaces, int32_t n, int32_t nFree, double before,
                          double *pBest);

/* Moves instance i by d along the line (nothing when d is 0); *pDelta gets the change of the
   weighted overlap of its pairs against before. */
void sa_move_along_line(AnnealConfRec *c, int32_t i, int32_t horizontal, double d,
                        double before, double *pDelta);

/* Tries instance i at places along the horizontal (or vertical) line through it: drawn
   across the whole box and near where it is, and where its box touches the box of a piece it
   overlaps or of a piece beside the line (the places where a tight layout has room), and
   leaves it at the one where the weighted overlap of its pairs is lowest, refined by halving
   steps about it (at one of the places where it is as low as now, when none is lower).
   *pDelta gets the change of the weighted overlap. 1 when the piece has no room to move. */
int32_t sa_search_line_sampled(AnnealConfRec *c, int32_t i, int32_t horizontal,
                               double *pDelta);

/* ---- sa_line_moves.cpp ---- */

/* A stretch of displacements along the line, open at both ends, on which instance i overlaps
   one other instance; weight: the pair's weight times the extent the two boxes share across
   the line, so that a depth along the line weighs about like an area. */
typedef struct LineStretch {
  double lo, hi, weight;
} LineStretch;

/* The buffers of one exact line move. */
typedef struct LineWork {
  double *above, *below, *on;
  int32_t above_cap, below_cap, on_cap;
  LineStretch *stretch;
  int32_t count, stretch_cap;
} LineWork;

void sa_line_work_free(LineWork *w);

/* Appends the stretches on which instance i, moving along its line, overlaps instance j:
   where the line runs inside their hodograph at tol above and below it (so that a line on an
   edge of the hodograph, two pieces that touch across it, overlaps nothing), with each end
   moved to the nearby crossing of the line itself (the offset lines cross a slanted edge a
   little beside it), as displacements of i; none shorter than 2 tol. 0; 1 when the hodograph
   cannot be had; 99 when memory is short. */
int32_t sa_pair_stretches(const AnnealConfRec *c, int32_t i, int32_t j, int32_t horizontal,
                          const double *b, double lo, double hi, double tol, LineWork *w);

/* 1 when stencil s has the outline its hodographs are made of (the request outline with its
   arcs replaced): then they measure what the cost measures. */
int32_t sa_has_hodograph_outline(int32_t s);

/* The line move of the overlap removal: the exact one over the pair hodographs where it
   measures what the cost measures, the sampled one on folded fabric and with a minimum
   distance (the cost then measures frames, the hodographs outlines) or when a hodograph cannot
   be had. */
int32_t sa_search_line(AnnealConfRec *c, int32_t i, int32_t horizontal, double *pDelta);

#endif
