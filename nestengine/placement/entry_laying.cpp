/*
 * entry_laying.cpp: laying and lifting an entry of the run's placement.
 */
#include "nestengine/placement/entry_laying.h"

#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_relation.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/placement/run_preparation.h"

/* A contained box may stick out of its host's by this much. */
#define HOLE_BOX_TOLERANCE 1e-6
/* Entries below this share of the largest stencil area are small. */
#define SMALL_AREA_SHARE 0.25

// Gives null when the stencil has no outer outline of the request kind; plaz_move_entry then
// refuses the entry with 9, and relate_pair looks for an inner point on the placed copy instead.
static const StencilOutlineRec *first_outline(const StencilRec *s) {
  if (s->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER] < 1 ||
      !s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER])
    return nullptr;
  return s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
}

// A missing hole array counts as no holes, so hole_of, which checks nothing itself, may be called
// for every j below this count.
static int32_t hole_count_of(const StencilRec *s) {
  return s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_HOLES]
             ? s->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_HOLES]
             : 0;
}

static const StencilOutlineRec *hole_of(const StencilRec *s, int32_t j) {
  return s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_HOLES][j];
}

// Depends on area[e] and g_max_stencil_area. Both must be the same when an entry is laid and when
// it is lifted, or the small totals do not return to their former values. Composite stencils are
// not counted as small, whatever their area.
static bool is_small(const PlacementRec *p, int32_t e) {
  int32_t k = p->stencil[e];
  if (k < 1 || k > stencil_count) return false;
  const StencilRec *s = &stencil_table[k];
  return !s->composite && p->area[e] < SMALL_AREA_SHARE * g_max_stencil_area;
}

/* The placed copy of the outline: kept when its vertex count is the stencil's, else made anew.
   *pFresh tells that it holds the stencil's own points (mode 2, or just made). */
static int32_t outline_copy(PlacementRec *p, int32_t e, const StencilOutlineRec *o, int32_t mode,
                            bool *pFresh) {
  *pFresh = false;
  // The later copy and move go by vertex count, so a buffer of another size cannot be reused.
  // Dropping it here makes the entry fresh below, even when the caller did not ask for the
  // stencil's points.
  if (p->outline[e] && p->outline_count[e] != o->count) {
    ne_free(p->outline[e]);
    p->outline[e] = nullptr;
    p->outline_count[e] = 0;
  }
  if (!p->outline[e]) {
    p->outline[e] = (double *)ne_malloc(2 * (size_t)o->count * sizeof(double));
    if (!p->outline[e]) return 99;
    *pFresh = true;
  }
  if (mode == LAY_FROM_STENCIL || *pFresh) {
    memcpy(p->outline[e], o->pts, 2 * (size_t)o->count * sizeof(double));
    p->outline_count[e] = o->count;
    *pFresh = true;
  }
  return 0;
}

/* The placed copies of the holes, made anew from the stencil when asked or when missing. */
static int32_t hole_copies(PlacementRec *p, int32_t e, const StencilRec *s, bool bRefresh,
                           bool *pFresh) {
  *pFresh = false;
  int32_t nHoles = hole_count_of(s);
  // The copies and their slots stay allocated; a hole number of 0 is what keeps the loops over
  // holes from using them.
  if (nHoles < 1) {
    p->hole_number[e] = 0;
    p->hole_area[e] = 0.0;
    return 0;
  }
  // The member lists are sized by hole_slots, so they have to go together with the hole arrays
  // when the stencil has more holes than there are slots.
  if (p->hole_outlines[e] && p->hole_slots[e] < nHoles) {
    plaz_free_entry_relations(p, e);
    plaz_free_entry_holes(p, e);
  }
  if (!p->hole_outlines[e]) {
    p->hole_outlines[e] = (double **)ne_calloc((size_t)nHoles, sizeof(double *));
    p->hole_counts[e] = (int32_t *)ne_calloc((size_t)nHoles, sizeof(int32_t));
    p->hole_areas[e] = (double *)ne_calloc((size_t)nHoles, sizeof(double));
    if (p->hole_outlines[e]) p->hole_slots[e] = nHoles;
    if (!p->hole_outlines[e] || !p->hole_counts[e] || !p->hole_areas[e]) {
      plaz_free_entry_holes(p, e);
      return 99;
    }
    // The new arrays are zeroed and hold no points yet, so they must be filled even if no refresh
    // was asked for.
    bRefresh = true;
  }
  // Leaves *pFresh false: the copies are still at the entry's present pose, and the caller must
  // move them from there.
  if (!bRefresh) return 0;
  p->hole_area[e] = 0.0;
  for (int32_t j = 0; j < nHoles; j++) {
    const StencilOutlineRec *h = hole_of(s, j);
    int32_t n = h && h->pts ? h->count : 0;
    // A hole without points has n = 0: its old copy is freed, the slot stays null and the loops
    // over holes skip it.
    if (p->hole_outlines[e][j] && p->hole_counts[e][j] != n) {
      ne_free(p->hole_outlines[e][j]);
      p->hole_outlines[e][j] = nullptr;
    }
    if (!p->hole_outlines[e][j] && n > 0) {
      p->hole_outlines[e][j] = (double *)ne_malloc(2 * (size_t)n * sizeof(double));
      if (!p->hole_outlines[e][j]) {
        p->hole_number[e] = 0;  /* the copies are half made: no hole counts until relaid */
        return 99;
      }
    }
    if (n > 0) memcpy(p->hole_outlines[e][j], h->pts, 2 * (size_t)n * sizeof(double));
    p->hole_counts[e][j] = n;
    p->hole_areas[e][j] = h ? h->area : 0.0;
    p->hole_area[e] += p->hole_areas[e][j];
  }
  p->hole_number[e] = nHoles;
  *pFresh = true;
  return 0;
}

/* Extremes of the placed outline of entry e: min x, max x, min y, max y. */
static void placed_box(const PlacementRec *p, int32_t e, double *aBox) {
  // The extreme vertex numbers must belong to the present outline. Points are stored as x, y
  // pairs, so vertex 3 has its x at q[6] and its y at q[7].
  const double *q = p->outline[e];
  aBox[0] = q[2 * p->min_x_vertex[e]];
  aBox[1] = q[2 * p->max_x_vertex[e]];
  aBox[2] = q[2 * p->min_y_vertex[e] + 1];
  aBox[3] = q[2 * p->max_y_vertex[e] + 1];
}

static int32_t append_int(int32_t **ppList, int32_t n, const int32_t *aValues, int32_t k) {
  // The caller's pointer is replaced once the larger block exists, so after 99 it still holds the
  // old list. Raising the count is left to the caller.
  int32_t *pNew = (int32_t *)ne_realloc(*ppList, ((size_t)n + (size_t)k) * sizeof(int32_t));
  if (!pNew) return 99;
  memcpy(pNew + n, aValues, (size_t)k * sizeof(int32_t));
  *ppList = pNew;
  return 0;
}

/* Records that s lies in hole j of h, in both directions. 0 or 99 (nothing recorded). */
static int32_t record_relation(PlacementRec *p, int32_t h, int32_t j, int32_t s) {
  // Made when the first sitter is recorded, with one list per slot rather than per hole in use, so
  // that drop_member can check j against hole_slots.
  if (!p->hole_members[h]) {
    int32_t nSlots = p->hole_slots[h];
    p->hole_members[h] = (int32_t **)ne_calloc((size_t)nSlots, sizeof(int32_t *));
    p->hole_member_counts[h] = (int32_t *)ne_calloc((size_t)nSlots, sizeof(int32_t));
    if (!p->hole_members[h] || !p->hole_member_counts[h]) {
      ne_free(p->hole_members[h]);
      ne_free(p->hole_member_counts[h]);
      p->hole_members[h] = nullptr;
      p->hole_member_counts[h] = nullptr;
      return 99;
    }
  }
  int32_t aPair[2] = {h, j};
  // The counts rise only after both appends have succeeded. If the second fails, the pair already
  // written lies beyond host_count and is ignored, and the next append overwrites it. With
  // host_count 2, the new pair goes to places 4 and 5.
  if (append_int(&p->host_list[s], 2 * p->host_count[s], aPair, 2)) return 99;
  if (append_int(&p->hole_members[h][j], p->hole_member_counts[h][j], &s, 1)) return 99;
  p->host_count[s] += 1;
  p->hole_member_counts[h][j] += 1;
  p->hole_sitter_count[h] += 1;
  return 0;
}

/* Tests whether entry s lies in a hole of entry h and records each hole it lies in. */
static int32_t relate_pair(PlacementRec *p, int32_t e, int32_t h, int32_t s) {
  if (h == s) return 0;
  // Entry e counts as placed here although its flag may still be unset, because plaz_move_entry
  // relates it before marking it.
  if (!(p->placed[h] || h == e) || !(p->placed[s] || s == e)) return 0;
  // A sitter must be strictly smaller than its host, so two entries of equal area are not related.
  // This and the box test spare most of the costly polygon tests.
  if (!(p->area[s] < p->area[h])) return 0;
  if (p->hole_number[h] < 1 || !p->hole_outlines[h] || !p->outline[h] || !p->outline[s])
    return 0;
  if (p->min_x_vertex[h] < 0 || p->min_x_vertex[s] < 0) return 0;
  double aH[4], aS[4];
  placed_box(p, h, aH);
  placed_box(p, s, aS);
  // Compares with the host's outer box, not with the hole's. With a host box from x = 0 to 10, a
  // sitter reaching 10.0000005 goes on to the exact test and one reaching 10.00001 is rejected.
  if (aH[0] - HOLE_BOX_TOLERANCE > aS[0] || aS[1] > aH[1] + HOLE_BOX_TOLERANCE ||
      aH[2] - HOLE_BOX_TOLERANCE > aS[2] || aS[3] > aH[3] + HOLE_BOX_TOLERANCE)
    return 0;
  if (p->stencil[s] < 1 || p->stencil[s] > stencil_count) return 0;
  const StencilRec *pS = &stencil_table[p->stencil[s]];
  const StencilOutlineRec *o = first_outline(pS);
  for (int32_t j = 0; j < p->hole_number[h]; j++) {
    if (!(p->area[s] < p->hole_areas[h][j]) || !p->hole_outlines[h][j]) continue;
    /* The stencil's inner point carried to the entry's pose; without one, a point of the placed
       outline (found here, so that short memory is not taken for a missing point). */
    double aInner[2];
    // An inner_x of 1e98 or more means that the stencil has no inner point.
    if (o && o->inner_x < 1e98) {
      aInner[0] = o->inner_x;
      aInner[1] = o->inner_y;
      // The point is moved as a polygon of one vertex, from the stencil's reference pose to the
      // pose stored for s. That pose must therefore be up to date before relate_pair is called.
      place_polygon(aInner, nullptr, 1, pS->ref_x, pS->ref_y, 0, 0.0, p->position[2 * s],
                    p->position[2 * s + 1], p->flip[s], p->angle[s]);
    } else {
      int32_t rc = bestimme_inneren_punkt(p->outline[s], p->outline_count[s], aInner);
      if (rc == 99) return 99;
      if (rc != 0) return 0;
    }
    int32_t nRelation = 2, nTouching = 0;
    int32_t rc = polygon_relation(p->outline[s], p->outline_count[s], p->hole_outlines[h][j],
                                  p->hole_counts[h][j], aInner, 0, &nRelation, &nTouching);
    if (rc == 99) return 99;
    // Relation 0 is the one taken as lying inside. A result code other than 0 and 99 passes over
    // this hole and the loop goes on with the next.
    if (rc == 0 && nRelation == 0 && record_relation(p, h, j, s)) return 99;
  }
  return 0;
}

// Returns 0, 9 for an entry or stencil that cannot be laid, or 99 when memory is short; after 99
// the copies and the pose may already have changed. Relations are appended without a search for an
// existing pair, so an entry that has some needs plaz_entry_unlink before it is moved, or its
// pairs can be recorded twice.
int32_t plaz_move_entry(PlacementRec *p, int32_t e, double x, double y, int32_t flip,
                        double angle, int32_t mode, int32_t set_placed) {
  NEST_COUNT_CALL();
  if (!p || !p->stencil || e < 1 || e > p->count) return 9;
  int32_t k = p->stencil[e];
  if (k < 1 || k > stencil_count) return 9;
  const StencilRec *s = &stencil_table[k];
  const StencilOutlineRec *o = first_outline(s);
  if (!o || o->count < 1 || !o->pts) return 9;

  bool bOutlineFresh = false, bHolesFresh = false;
  if (outline_copy(p, e, o, mode, &bOutlineFresh)) return 99;
  // A fresh outline forces fresh holes. The reverse can also happen, holes made anew beside a kept
  // outline, which is why each has its own flag and its own starting pose below.
  if (hole_copies(p, e, s, mode == LAY_FROM_STENCIL || bOutlineFresh, &bHolesFresh)) return 99;

  /* Each copy moves from the pose it is at: the stencil's own, or the entry's. */
  double ex = p->position[2 * e], ey = p->position[2 * e + 1];
  int32_t ef = p->flip[e];
  double ea = p->angle[e];
  if (bOutlineFresh) {
    // An outline area of 1e98 or more means not set; the stencil's own area is then used.
    p->area[e] = o->area < 1e98 ? o->area : s->area;
    place_polygon(p->outline[e], nullptr, o->count, s->ref_x, s->ref_y, 0, 0.0, x, y, flip,
                  angle);
  } else {
    place_polygon(p->outline[e], nullptr, p->outline_count[e], ex, ey, ef, ea, x, y, flip, angle);
  }
  for (int32_t j = 0; j < p->hole_number[e]; j++) {
    if (!p->hole_outlines[e][j]) continue;
    if (bHolesFresh)
      place_polygon(p->hole_outlines[e][j], nullptr, p->hole_counts[e][j], s->ref_x, s->ref_y, 0,
                    0.0, x, y, flip, angle);
    else
      place_polygon(p->hole_outlines[e][j], nullptr, p->hole_counts[e][j], ex, ey, ef, ea, x, y,
                    flip, angle);
  }
  // Stored after all copies have moved, since they started from the old pose, and before the
  // relation tests, which read the new one.
  p->position[2 * e] = x;
  p->position[2 * e + 1] = y;
  p->flip[e] = flip;
  p->angle[e] = angle;

  // Flipping or turning can make other vertices the extreme ones, so they are sought again after
  // each move; placed_box relies on them.
  int32_t aExt[4];
  polygon_extreme_vertices(p->outline[e], p->outline_count[e], aExt);
  p->min_x_vertex[e] = aExt[EXTREME_MIN_X];
  p->max_x_vertex[e] = aExt[EXTREME_MAX_X];
  p->min_y_vertex[e] = aExt[EXTREME_MIN_Y];
  p->max_y_vertex[e] = aExt[EXTREME_MAX_Y];

  if ((layer_type == 1 || layer_type == 2) && p->fold_side) {
    int32_t role = p->dl_role[e];
    if (role == 1) {
      p->fold_side[e] = -1;
    } else if (role == 2) {
      p->fold_side[e] = 1;
    } else if (role == 0) {
      double ymin = 0.0, ymax = 0.0;
      bestimme_extremwerte_einer_flip_dreh_schabl(k, flip, angle, EXTREMES_REQUEST, nullptr,
                                                  nullptr, nullptr, &ymin, &ymax, nullptr,
                                                  nullptr);
      // The extremes are relative to the stencil's reference point. With ref_y 10, ymin 4, ymax 16
      // and y = 50, the entry spans 44 to 56. For c = 50 it straddles the line and gets 0; at y =
      // 40 it spans 34 to 46 and gets -1, at y = 60 it spans 54 to 66 and gets 1.
      double lo = y + (ymin - s->ref_y), hi = y + (ymax - s->ref_y);
      double c = (g_surface_box.min_y + g_surface_width) * 0.5;
      p->fold_side[e] = hi <= c ? -1 : (lo >= c ? 1 : 0);
    }
  }

  // First e is tested as a sitter in the holes of the others, then as the host of the others. Both
  // passes are needed because e may be laid after its host or after its sitters.
  for (int32_t h = 1; h <= p->count; h++)
    if (p->hole_number[h] >= 1 && relate_pair(p, e, h, e)) return 99;
  /* an entry without holes hosts nothing: no need to test every entry against it */
  if (p->hole_number[e] >= 1 && p->hole_outlines[e] && p->outline[e])
    for (int32_t t = 1; t <= p->count; t++)
      if (relate_pair(p, e, e, t)) return 99;

  // An entry that is already placed is not counted again when it is relaid.
  if (set_placed == 1 && !p->placed[e]) {
    p->placed[e] = 1;
    p->placed_count += 1;
    if (is_small(p, e)) {
      p->small_placed_count += 1;
      p->small_placed_area += p->area[e];
    }
  }
  return 0;
}

/* Removes the first pair with host h from entry s's host list; 1 when one was found. */
static int32_t drop_host(PlacementRec *p, int32_t s, int32_t h) {
  int32_t *a = p->host_list[s];
  for (int32_t i = 0; a && i < p->host_count[s]; i++) {
    if (a[2 * i] != h) continue;
    // Closes the gap by moving the later pairs down by one. With three pairs and i = 1, the two
    // numbers at places 4 and 5 move to 2 and 3.
    memmove(a + 2 * i, a + 2 * i + 2, 2 * (size_t)(p->host_count[s] - i - 1) * sizeof(int32_t));
    p->host_count[s] -= 1;
    return 1;
  }
  return 0;
}

/* Removes the first occurrence of s from hole j's member list of h; 1 when found. */
static int32_t drop_member(PlacementRec *p, int32_t h, int32_t j, int32_t s) {
  // h and j come from a stored pair, so both are checked before they are used as indices.
  if (h < 1 || h > p->count || !p->hole_members[h] || j < 0 || j >= p->hole_slots[h]) return 0;
  int32_t *a = p->hole_members[h][j];
  int32_t n = p->hole_member_counts[h][j];
  for (int32_t i = 0; a && i < n; i++) {
    if (a[i] != s) continue;
    memmove(a + i, a + i + 1, (size_t)(n - i - 1) * sizeof(int32_t));
    p->hole_member_counts[h][j] -= 1;
    return 1;
  }
  return 0;
}

// Undoes the relations in both directions: e is taken out of the host lists of its sitters and out
// of the member lists of its hosts. Mode 0 stops there and leaves the entry placed; another mode
// also lifts it from the totals. Invalid arguments give 0 as well.
int32_t plaz_entry_unlink(PlacementRec *p, int32_t e, int32_t mode) {
  NEST_COUNT_CALL();
  if (!p || !p->stencil || e < 1 || e > p->count) return 0;
  if (p->hole_members[e]) {
    int32_t nHoles = p->hole_number[e] < p->hole_slots[e] ? p->hole_number[e] : p->hole_slots[e];
    for (int32_t j = 0; j < nHoles; j++) {
      for (int32_t i = 0; p->hole_members[e][j] && i < p->hole_member_counts[e][j]; i++) {
        int32_t s = p->hole_members[e][j][i];
        // One pair goes for each membership, so an entry listed in two holes of e loses both pairs
        // over the two passes.
        if (s >= 1 && s <= p->count) drop_host(p, s, e);
      }
    }
  }
  for (int32_t i = 0; p->host_list[e] && i < p->host_count[e]; i++) {
    int32_t h = p->host_list[e][2 * i], j = p->host_list[e][2 * i + 1];
    if (drop_member(p, h, j, e)) p->hole_sitter_count[h] -= 1;
  }
  // Must follow both loops, which still walk e's own lists to find its partners.
  plaz_free_entry_relations(p, e);
  if (mode != 0 && p->placed[e]) {
    p->placed[e] = 0;
    p->placed_count -= 1;
    // Tested with the area the entry had when laid, so exactly what was added to the small totals
    // is taken off again.
    if (is_small(p, e)) {
      p->small_placed_count -= 1;
      p->small_placed_area -= p->area[e];
    }
  }
  return 0;
}
