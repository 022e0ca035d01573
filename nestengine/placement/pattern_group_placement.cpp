/*
 * pattern_group_placement.cpp: laying an entry with its pattern group (see
 * pattern_group_placement.h).
 */
#include "nestengine/placement/pattern_group_placement.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/alignment.h"
#include "nestengine/hodographs/free_positions.h"
#include "nestengine/hodographs/polygon_set_union.h"
#include "nestengine/placement/entry_laying.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/strategy_fixed_height.h"
#include "nestengine/placement/xbound_cache.h"

// Places entries whose patterns must match by laying them in turn as the anchor of a trial and
// keeping the best trial. plaz_pattern_group runs plaz_pattern_group_trials, which lists the
// members, lays one and asks pattern_member_position where the rest could go; it then lays the
// winning positions and searches singly for members left over. A member's position comes from its
// solution space, cut down by restrict_to_partner_line for each laid partner, so it depends on
// what is laid at the time of the call. The placement record is the shared state, and NO_POSITION
// marks a member without a place.
int32_t pattern_member_space_default(PlacementRec *pPlaz, const PlazCandidateRec *pCand,
                                     EntrySolutionSpace *s) {
  // Cleared first, because pattern_member_position hands the space to entry_space_free even when
  // this search fails.
  memset(s, 0, sizeof *s);
  return hg_bestimme_hodo_bzgl_aller_plaz_schabl(
      pPlaz, pCand, &s->rings, &s->ring_ext, &s->areas, &s->counts, &s->holes, &s->hole_areas,
      &s->hole_counts, &s->hole_n, &s->n, 0, g_surface_box.max_x - g_surface_box.min_x, 1);
}
// pattern_member_position calls through this pointer, so a replacement must also leave a space
// that entry_space_free can release when it returns nonzero.
MemberSpaceFn pattern_member_space_fn = pattern_member_space_default;

// Ownership of the arrays moves by a plain struct copy. Clearing the source afterwards keeps the
// same arrays from being freed through both structs. The two arguments must be different spaces.
int32_t solution_space_replace(EntrySolutionSpace *pOld, EntrySolutionSpace *pNew) {
  entry_space_free(pOld);
  *pOld = *pNew;
  memset(pNew, 0, sizeof *pNew);
  return 0;
}

/* 1 when relation k of entry e is switched on in the placement (no flags: all on). */
static int32_t relation_active(const PlacementRec *p, int32_t e, int32_t k) {
  if (!p->part_flags || !p->part_flags[e]) return 1;
  // Once an entry has flags, a relation index beyond its flag count reads as off instead of
  // reaching past the array.
  return p->part_count && k < p->part_count[e] ? p->part_flags[e][k] != 0 : 0;
}

/* The entry of stencil s with copy index `copy`, or 0. */
static int32_t entry_of(const PlacementRec *p, int32_t s, int32_t copy) {
  // Stencil numbers start at 1, and so do valid results: callers take anything below 1 as no
  // entry.
  if (s < 1 || s > p->stencil_count || !p->stencil_entries || copy < 0 ||
      copy >= p->stencil_entry_counts[s])
    return 0;
  return p->stencil_entries[s][copy];
}

/* A fresh candidate for entry e at its pose in the placement, searching as pCand does. */
static void member_candidate(const PlacementRec *p, int32_t e, const PlazCandidateRec *pCand,
                             PlazCandidateRec *pOut) {
  // With a null pCand, as pattern_member_position passes, the left edge and the two sides keep
  // what plaz_candidate_init gave them.
  plaz_candidate_init(pOut);
  pOut->stencil = p->stencil[e];
  pOut->entry = e;
  pOut->angle = p->angle[e];
  /* The member is laid at its own flip, so its space must be searched at that flip. */
  pOut->flip = p->flip[e];
  if (pCand) {
    pOut->left_edge = pCand->left_edge;
    pOut->x_side = pCand->x_side;
    pOut->y_side = pCand->y_side;
  }
}

int32_t pattern_group_members(const PlacementRec *p, int32_t e, GroupMemberRec **paList,
                              int32_t *pCount) {
  NEST_COUNT_CALL();
  *paList = nullptr;
  *pCount = 0;
  const StencilRec *st = &stencil_table[p->stencil[e]];
  // Room for the entry itself plus one record per relation, the most the loop can add. With 3
  // relations, one of them off, 4 records are allocated and at most 3 filled.
  GroupMemberRec *L =
      (GroupMemberRec *)ne_calloc((size_t)st->relation_count + 1, sizeof(GroupMemberRec));
  if (!L) return 99;
  int32_t n = 0;
  L[n++] = GroupMemberRec{p->stencil[e], p->copy[e], e, {NO_POSITION, NO_POSITION}};
  for (int32_t k = 0; k < st->relation_count; k++) {
    if (!relation_active(p, e, k)) continue;
    int32_t partner = st->relations[k].partner;
    int32_t q = entry_of(p, partner, 0);
    if (q < 1) continue;
    // Two active relations to the same partner give two records with the same entry, so users of
    // the list must expect duplicates.
    L[n++] = GroupMemberRec{partner, 0, q, {NO_POSITION, NO_POSITION}};
  }
  *paList = L;
  *pCount = n;
  return 0;
}

int32_t restrict_to_partner_line(const PlacementRec *p, int32_t m, int32_t q, int32_t k,
                                 const EntrySolutionSpace *S, EntrySolutionSpace *pOut) {
  NEST_COUNT_CALL();
  // Emptied before the early returns: a missing reverse relation or an unsupported direction gives
  // 0 with no pieces, which leaves the member without a position.
  memset(pOut, 0, sizeof *pOut);
  const StencilRec *ms = &stencil_table[p->stencil[m]];
  const StencilRelation *rel = &ms->relations[k];
  int32_t qs = p->stencil[q];
  if (rel->reverse_index < 0 || rel->reverse_index >= stencil_table[qs].relation_count) return 0;
  double Q[2];
  relation_point_world(qs, rel->reverse_index, p->position[2 * q], p->position[2 * q + 1],
                       p->angle[q], Q);
  // Radians become whole degrees with the fraction cut off: a direction of 0.01 is about 0.57
  // degrees and counts as 0.
  int32_t d = (int32_t)(rel->direction * (1.0 / M_PI) * 180.0);
  double line[4];
  int32_t bVertical;
  if (d == 0) {
    // The line holds reference positions of m, not pattern points, so the relation point's offset
    // from the reference point is taken off. With Q at x = 50, the relation at 12 and the
    // reference at 10, the line stands at x = 48 plus the 1e-6.
    double x0 = Q[0] + 1e-6 - (rel->x - ms->ref_x);
    line[0] = line[2] = x0;
    line[1] = g_surface_box.min_y;
    line[3] = g_surface_width;
    bVertical = 1;
  } else if (d == 90) {
    double y0 = Q[1] - (rel->y - ms->ref_y);
    line[1] = line[3] = y0;
    line[0] = g_surface_box.min_x;
    line[2] = g_surface_box.max_x;
    bVertical = 0;
  } else {
    return 0;
  }
  /* The pieces of every polygon whose extent across the line holds it. */
  double *pieces = nullptr;
  int32_t nPieces = 0, room = 0, rc = 0;
  for (int32_t i = 0; i < S->n && rc == 0; i++) {
    const double *r = S->rings[i];
    double lo, hi;
    // The extremes are vertex indices, so the ring's limits across the line can be read directly;
    // without them the bounding box is measured.
    if (S->ring_ext && S->ring_ext[i]) {
      const int32_t *x = S->ring_ext[i];
      lo = bVertical ? r[2 * x[EXTREME_MIN_X]] : r[2 * x[EXTREME_MIN_Y] + 1];
      hi = bVertical ? r[2 * x[EXTREME_MAX_X]] : r[2 * x[EXTREME_MAX_Y] + 1];
    } else {
      double xmin, xmax, ymin, ymax;
      polygon_bbox(r, S->counts[i], &xmin, &xmax, &ymin, &ymax);
      lo = bVertical ? xmin : ymin;
      hi = bVertical ? xmax : ymax;
    }
    double at = bVertical ? line[0] : line[1];
    // A cheap test before clipping. The margin keeps rings with no width across the line, such as
    // the two-point rings of an earlier restriction, where lo and hi are equal.
    if (!(lo - 0.001 < at && at < hi + 0.001)) continue;
    double *got = nullptr;
    int32_t n = 0;
    rc = clip_axis_line_to_ring(r, S->counts[i], line[0], line[1], line[2], line[3], &got, &n);
    if (rc == 0 && n > 0) {
      // Grows to twice the need: with no room yet and 3 pieces found, space for 6 is taken. The
      // pointer is replaced only on success, so the old block can still be freed at the end.
      if (nPieces + n > room) {
        int32_t want = (nPieces + n) * 2;
        double *a = (double *)ne_realloc(pieces, (size_t)want * 4 * sizeof(double));
        if (!a) rc = 99;
        else {
          pieces = a;
          room = want;
        }
      }
      if (rc == 0) {
        memcpy(&pieces[4 * nPieces], got, (size_t)n * 4 * sizeof(double));
        nPieces += n;
      }
    }
    ne_free(got);
  }
  if (rc == 0 && nPieces > 0) {
    pOut->rings = (double **)ne_calloc((size_t)nPieces, sizeof(double *));
    pOut->counts = (int32_t *)ne_calloc((size_t)nPieces, sizeof(int32_t));
    pOut->areas = (double *)ne_calloc((size_t)nPieces, sizeof(double));
    pOut->ring_ext = (int32_t **)ne_calloc((size_t)nPieces, sizeof(int32_t *));
    pOut->hole_n = (int32_t *)ne_calloc((size_t)nPieces, sizeof(int32_t));
    pOut->n = nPieces;
    if (!pOut->rings || !pOut->counts || !pOut->areas || !pOut->ring_ext || !pOut->hole_n)
      rc = 99;
    // The row arrays come zeroed from ne_calloc, so if a row allocation fails, the rows not yet
    // reached are null when entry_space_free gets the half-built space.
    for (int32_t i = 0; rc == 0 && i < nPieces; i++) {
      const double *g = &pieces[4 * i];
      pOut->rings[i] = (double *)ne_malloc(4 * sizeof(double));
      pOut->ring_ext[i] = (int32_t *)ne_malloc(4 * sizeof(int32_t));
      if (!pOut->rings[i] || !pOut->ring_ext[i]) {
        rc = 99;
        break;
      }
      memcpy(pOut->rings[i], g, 4 * sizeof(double));
      pOut->counts[i] = 2;
      int32_t *x = pOut->ring_ext[i];
      // Both ends of a piece share the coordinate across the line, so vertex 0 serves as both
      // extremes there; along the line the ends are compared. A vertical piece from y = 30 to y =
      // 80 gets vertex 0 as its lowest and vertex 1 as its highest.
      if (bVertical) {
        x[EXTREME_MIN_X] = x[EXTREME_MAX_X] = 0;
        int32_t bUp = g[1] <= g[3];
        x[EXTREME_MAX_Y] = bUp ? 1 : 0;
        x[EXTREME_MIN_Y] = bUp ? 0 : 1;
      } else {
        x[EXTREME_MIN_Y] = x[EXTREME_MAX_Y] = 0;
        int32_t bBack = g[0] >= g[2];
        x[EXTREME_MIN_X] = bBack ? 1 : 0;
        x[EXTREME_MAX_X] = bBack ? 0 : 1;
      }
    }
  }
  ne_free(pieces);
  if (rc != 0) entry_space_free(pOut);
  return rc;
}

int32_t pattern_member_position(PlacementRec *p, int32_t m, double *aPos) {
  NEST_COUNT_CALL();
  aPos[0] = aPos[1] = NO_POSITION;
  PlazCandidateRec c;
  member_candidate(p, m, nullptr, &c);
  EntrySolutionSpace S;
  memset(&S, 0, sizeof S);
  if (pattern_member_space_fn(p, &c, &S) != 0) entry_space_free(&S);
  const StencilRec *ms = &stencil_table[p->stencil[m]];
  // Each laid partner narrows the space further, so a member with two laid partners must satisfy
  // both lines. The loop ends once nothing is left; with no partner laid, the whole space stays
  // open.
  for (int32_t k = 0; k < ms->relation_count && S.n > 0; k++) {
    if (!relation_active(p, m, k)) continue;
    const StencilRelation *rel = &ms->relations[k];
    int32_t q = entry_of(p, rel->partner, rel->state);
    if (q < 1 || !p->placed[q]) continue;
    EntrySolutionSpace R;
    if (restrict_to_partner_line(p, m, q, k, &S, &R) != 0) {
      entry_space_free(&S);
      break;
    }
    // S takes over the arrays of R here, so R is not freed separately.
    solution_space_replace(&S, &R);
  }
  int32_t rc = 1;
  if (S.n > 0) {
    plaz_pos_extreme_vertex(p, &c, &S, nullptr, aPos);
    rc = entry_has_position(aPos) ? 0 : 1;
  }
  entry_space_free(&S);
  if (rc != 0) aPos[0] = aPos[1] = NO_POSITION;
  return rc;
}

int32_t plaz_pattern_group_trials(PlacementRec *p, const PlazCandidateRec *pCand,
                                  double *aPositions, int32_t *aEntries, int32_t *pCount) {
  NEST_COUNT_CALL();
  *pCount = 0;
  GroupMemberRec *L = nullptr;
  int32_t n = 0;
  if (pattern_group_members(p, pCand->entry, &L, &n) != 0) return 99;
  // Starting at -1 lets the first trial be recorded even when it places no member, so the outputs
  // are filled in any case.
  int32_t best = -1, prev = 0;
  for (int32_t i = 0; i < n; i++) {
    GroupMemberRec *f = &L[i];
    PlazCandidateRec c;
    member_candidate(p, f->entry, pCand, &c);
    f->position[0] = f->position[1] = NO_POSITION;
    hg_find_entry_position(p, &c, f->position, nullptr);
    if (prev) plaz_entry_unlink(p, prev, 1);
    prev = 0;
    /* A first member without a position is not laid: the others are searched without it. */
    int32_t placed = 0;
    if (entry_has_position(f->position) &&
        plaz_move_entry(p, f->entry, f->position[0], f->position[1], p->flip[f->entry],
                        p->angle[f->entry], LAY_FROM_STENCIL, 1) == 0) {
      placed = 1;
      prev = f->entry;
    }
    for (int32_t j = 0; j < n; j++) {
      if (L[j].entry == f->entry) {
        /* Another record of the first member's entry goes where that entry went. */
        L[j].position[0] = f->position[0];
        L[j].position[1] = f->position[1];
        continue;
      }
      // Only the first member is laid during a trial. The others get positions against it and
      // whatever else is laid, not against one another, and are merely counted.
      if (pattern_member_position(p, L[j].entry, L[j].position) == 0) placed++;
    }
    // Strictly more is needed to replace the best: if trials place 2, 3 and 3 of 4 members, the
    // second is kept. The next trial overwrites the positions in L, so the winner is copied out at
    // once.
    if (placed > best) {
      best = placed;
      for (int32_t j = 0; j < n; j++) {
        aEntries[j] = L[j].entry;
        aPositions[2 * j] = L[j].position[0];
        aPositions[2 * j + 1] = L[j].position[1];
      }
      *pCount = n;
    }
    // No later trial can beat a full one, so the rest are skipped.
    if (placed == n) break;
  }
  ne_free(L);
  return 0;
}

int32_t plaz_pattern_group(PlacementRec *p, const PlazCandidateRec *pCand, double *aPositions,
                           int32_t *aEntries, int32_t *pCount) {
  NEST_COUNT_CALL();
  if (plaz_pattern_group_trials(p, pCand, aPositions, aEntries, pCount) != 0) return 1;
  int32_t n = *pCount;
  // Members with a position are handled first, so that the single searches further down run with
  // them already in the placement.
  for (int32_t i = 0; i < n; i++) {
    int32_t m = aEntries[i];
    if (entry_has_position(&aPositions[2 * i]))
      plaz_move_entry(p, m, aPositions[2 * i], aPositions[2 * i + 1], p->flip[m], p->angle[m],
                      LAY_FROM_STENCIL, 1);
  }
  int32_t r = 0;
  for (int32_t i = 0; i < n; i++) {
    int32_t m = aEntries[i];
    double *pos = &aPositions[2 * i];
    if (entry_has_position(pos)) continue;
    /* A record of an entry laid already in this step shares its position. */
    int32_t earlier = -1;
    // With entries 5, 7, 7 and record 1 just laid by its own search at (10, 20), record 2 copies
    // (10, 20) instead of lifting entry 7 and searching again.
    for (int32_t j = 0; j < i && earlier < 0; j++)
      if (aEntries[j] == m) earlier = j;
    if (earlier >= 0 && p->placed[m] && entry_has_position(&aPositions[2 * earlier])) {
      pos[0] = aPositions[2 * earlier];
      pos[1] = aPositions[2 * earlier + 1];
      continue;
    }
    /* The first member of a later trial may still lie at its trial position. */
    if (p->placed[m]) plaz_entry_unlink(p, m, 1);
    /* Laid on its own: its partner relations are switched off until they are restored. */
    plaz_pattern_activity(p, m, -1, ACTIVITY_OFF_AND_SAVE);
    PlazCandidateRec c;
    member_candidate(p, m, pCand, &c);
    if (hg_find_entry_position(p, &c, pos, nullptr) == 0 && entry_has_position(pos) &&
        plaz_move_entry(p, m, pos[0], pos[1], p->flip[m], p->angle[m], LAY_FROM_STENCIL, 1) == 0)
      continue;
    // The failure is remembered, but the remaining members are still tried.
    r = 1;
  }
  return r;
}
