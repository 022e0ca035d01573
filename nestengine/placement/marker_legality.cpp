/*
 * marker_legality.cpp: the from-scratch check of a marker the engine is about to keep.
 *
 * Every placed entry's shape is built once per call from its stencil: the base contour when
 * the stencil has one, else its first outline, placed at the entry's pose; the stencil's first
 * outline and holes are placed as well when a test needs them. The tests then read only these
 * copies, the surface, its holes and the stencils' constraints.
 */
#include "nestengine/placement/marker_legality.h"

#include <algorithm>

#include <math.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_distance.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_relation.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/splice_intervals.h"
#include "nestengine/foundation/stencil_analysis.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/placement/run_preparation.h"
#include "nestengine/placement/run_state.h"

LegalityPairCache g_pair_cache = {NULL, 0};
int32_t g_legality_pair_tests = 0;

static const char *const kLegalityName = "hg_teste_plaz_auf_legalitaet";
static int32_t nLegalityCalls = 0;

/* Tolerances of the tests */
#define SURFACE_EDGE_SHARE 1e-10   /* of the surface's width: how far a shape may reach beyond
                                      the surface's edges (the strip-packing driver checks its
                                      layouts to 1e-9 of the width, the marker to 1e-6 units on
                                      widths of a few thousand: the test is stricter than both) */
#define SETTLE_REACH 0.1           /* an outline this far beyond an edge can be put back */
#define SETTLE_REACH_CONTOUR 0.001 /* a base contour likewise */
#define OVERLAP_AREA_LIMIT 1e-5    /* common area that counts as an overlap */
#define OVERLAP_AREA_FLOOR 1e-6    /* on the first outlines: the absolute floor */
#define POSE_ANGLE_TOLERANCE 1e-6
#define FIXED_POINT_SLACK 1e-6
#define FIXED_BAND_TOLERANCE 0.0001
#define DISTANCE_SHARE 0.99        /* the share of the minimum distance that must be kept */
#define STRIP_SLACK 1e-9

/* ---- The pair cache ---- */

int32_t legality_pair_cache_alloc(LegalityPairCache *pCache, int32_t entry_count) {
  if (pCache == NULL) return 9;
  legality_pair_cache_free(pCache);
  if (entry_count < 1 || entry_count >= LEGALITY_PAIR_CACHE_MAX_ENTRIES) return 9;
  LegalityPairRec **rows =
      (LegalityPairRec **)ne_calloc((size_t)entry_count + 1, sizeof(LegalityPairRec *));
  if (rows == NULL) return 99;
  for (int32_t i = 1; i <= entry_count; i++) {
    rows[i] = (LegalityPairRec *)ne_calloc((size_t)entry_count + 1, sizeof(LegalityPairRec));
    if (rows[i] == NULL) {
      for (int32_t k = 1; k < i; k++) ne_free(rows[k]);
      ne_free(rows);
      return 99;
    }
  }
  pCache->rows = rows;
  pCache->entry_count = entry_count;
  return 0;
}

void legality_pair_cache_free(LegalityPairCache *pCache) {
  if (pCache == NULL || pCache->rows == NULL) return;
  for (int32_t i = 1; i <= pCache->entry_count; i++) ne_free(pCache->rows[i]);
  ne_free(pCache->rows);
  pCache->rows = NULL;
  pCache->entry_count = 0;
}

void legality_pair_cache_clear(LegalityPairCache *pCache) {
  if (pCache == NULL || pCache->rows == NULL) return;
  for (int32_t i = 1; i <= pCache->entry_count; i++)
    for (int32_t j = 0; j <= pCache->entry_count; j++) pCache->rows[i][j].legal = 0;
}

static int32_t same_angle(double a, double b) {
  double d = fmod(fabs(a - b), 2.0 * NEST_PI);
  return d <= POSE_ANGLE_TOLERANCE || 2.0 * NEST_PI - d <= POSE_ANGLE_TOLERANCE;
}

/* Whether the record holds for entry i (and j, unless j is i) at their current poses. */
static int32_t cache_holds(const LegalityPairCache *c, const PlacementRec *p, int32_t i,
                           int32_t j) {
  if (c == NULL) return 0;
  const LegalityPairRec *r = &c->rows[i][j];
  if (!r->legal) return 0;
  if (r->x1 != p->position[2 * i] || r->y1 != p->position[2 * i + 1] || r->flip1 != p->flip[i] ||
      !same_angle(r->angle1, p->angle[i]))
    return 0;
  if (i == j) return 1;
  return r->x2 == p->position[2 * j] && r->y2 == p->position[2 * j + 1] &&
         r->flip2 == p->flip[j] && same_angle(r->angle2, p->angle[j]);
}

static void cache_store(LegalityPairCache *c, const PlacementRec *p, int32_t i, int32_t j) {
  if (c == NULL) return;
  LegalityPairRec *r = &c->rows[i][j];
  r->x1 = p->position[2 * i];
  r->y1 = p->position[2 * i + 1];
  r->angle1 = p->angle[i];
  r->flip1 = p->flip[i];
  r->x2 = p->position[2 * j];
  r->y2 = p->position[2 * j + 1];
  r->angle2 = p->angle[j];
  r->flip2 = p->flip[j];
  r->legal = 1;
}

/* ---- The placed shapes ---- */

/* One placed polygon: its points, box and (once asked for) inner point. */
typedef struct PlacedPoly {
  double *pts;
  int32_t n;
  double area;
  double box[4];     /* min x, max x, min y, max y */
  double inner[2];
  int32_t inner_state; /* 0 not yet, 1 found, 2 none */
  const StencilOutlineRec *src;
} PlacedPoly;

/* What the test knows of one placed entry. */
/* Where an entry's shape stands */
#define ENTRY_NO_SHAPE 0   /* not placed, or its stencil has no outline */
#define ENTRY_TO_PLACE 1
#define ENTRY_PLACED 2

typedef struct LegalityEntry {
  int32_t state;        /* ENTRY_* */
  PlacedPoly shape;     /* the base contour, or the first outline */
  PlacedPoly outline;   /* the first outline when the shape is the base contour */
  int32_t has_contour;
  PlacedPoly *holes;    /* the stencil's own holes, placed when a test needs them */
  int32_t hole_count;
  int32_t holes_placed;
  int32_t fixed_point;  /* the stencil has a fixed position of kind 1 */
} LegalityEntry;

typedef struct LegalityRun {
  const PlacementRec *p;
  LegalityEntry *e;     /* per entry 1 .. count */
  int32_t out_of_memory;
} LegalityRun;

static const StencilOutlineRec *first_outline(const StencilRec *s) {
  if (s->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER] < 1 ||
      !s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER])
    return NULL;
  return s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
}

static void poly_box(PlacedPoly *q) {
  q->box[0] = q->box[2] = 1e99;
  q->box[1] = q->box[3] = -1e99;
  for (int32_t k = 0; k < q->n; k++) {
    double x = q->pts[2 * k], y = q->pts[2 * k + 1];
    if (x < q->box[0]) q->box[0] = x;
    if (x > q->box[1]) q->box[1] = x;
    if (y < q->box[2]) q->box[2] = y;
    if (y > q->box[3]) q->box[3] = y;
  }
}

/* Places outline o of stencil s at entry e's pose. 0, 99 when memory is short. */
static int32_t place_poly(PlacedPoly *q, const StencilOutlineRec *o, const StencilRec *s,
                          const PlacementRec *p, int32_t e) {
  memset(q, 0, sizeof *q);
  q->src = o;
  if (o == NULL || o->pts == NULL || o->count < 1) return 0;
  q->pts = (double *)ne_malloc(2 * (size_t)o->count * sizeof(double));
  if (q->pts == NULL) return 99;
  memcpy(q->pts, o->pts, 2 * (size_t)o->count * sizeof(double));
  q->n = o->count;
  place_polygon(q->pts, NULL, q->n, s->ref_x, s->ref_y, 0, 0.0, p->position[2 * e],
                p->position[2 * e + 1], p->flip[e], p->angle[e]);
  poly_box(q);
  if (o->area < 1e98) {
    q->area = fabs(o->area);
  } else {
    double a = 0.0;
    polygon_signed_area(q->pts, q->n, &a);
    q->area = fabs(a);
  }
  if (o->inner_x < 1e98) {
    q->inner[0] = o->inner_x;
    q->inner[1] = o->inner_y;
    place_polygon(q->inner, NULL, 1, s->ref_x, s->ref_y, 0, 0.0, p->position[2 * e],
                  p->position[2 * e + 1], p->flip[e], p->angle[e]);
    q->inner_state = 1;
  }
  return 0;
}

static void free_poly(PlacedPoly *q) {
  ne_free(q->pts);
  q->pts = NULL;
  q->n = 0;
}

/* The polygon's inner point; null when none is found (or memory is short: then flagged). */
static const double *inner_point(LegalityRun *r, PlacedPoly *q) {
  if (q->inner_state == 0) {
    int32_t rc = q->n >= 3 ? bestimme_inneren_punkt(q->pts, q->n, q->inner) : 1;
    if (rc == 99) r->out_of_memory = 1;
    q->inner_state = rc == 0 ? 1 : 2;
  }
  return q->inner_state == 1 ? q->inner : NULL;
}

static int32_t has_fixed_point(const StencilRec *s) {
  for (int32_t k = 0; k < s->fixed_position_count; k++)
    if (s->fixed_positions[k].kind == FIXED_KIND_POINT) return 1;
  return 0;
}

/* Notes what every placed entry's stencil offers (fixed positions, an outline); the shapes are
   placed when a test first needs them, so that a test the pair cache answers wholly places
   nothing. */
static void survey_entries(LegalityRun *r) {
  const PlacementRec *p = r->p;
  for (int32_t i = 1; i <= p->count; i++) {
    LegalityEntry *e = &r->e[i];
    e->state = ENTRY_NO_SHAPE;
    if (!p->placed[i]) continue;
    int32_t k = p->stencil[i];
    if (k < 1 || k > stencil_count) continue;
    const StencilRec *s = &stencil_table[k];
    e->fixed_point = has_fixed_point(s);
    e->has_contour =
        s->base_contour != NULL && s->base_contour->pts != NULL && s->base_contour->count >= 3;
    const StencilOutlineRec *o = first_outline(s);
    if (e->has_contour || (o != NULL && o->pts != NULL && o->count >= 3)) e->state = ENTRY_TO_PLACE;
  }
}

/* 1 when entry i's shape is placed (placing it now if need be), 0 when it has none or memory
   is short (then flagged). */
static int32_t entry_ready(LegalityRun *r, int32_t i) {
  LegalityEntry *e = &r->e[i];
  if (e->state != ENTRY_TO_PLACE) return e->state == ENTRY_PLACED;
  const PlacementRec *p = r->p;
  const StencilRec *s = &stencil_table[p->stencil[i]];
  const StencilOutlineRec *o = first_outline(s);
  int32_t rc = e->has_contour ? place_poly(&e->shape, s->base_contour, s, p, i) |
                                    place_poly(&e->outline, o, s, p, i)
                              : place_poly(&e->shape, o, s, p, i);
  if (rc != 0) {
    r->out_of_memory = 1;
    e->state = ENTRY_NO_SHAPE;
    return 0;
  }
  e->state = ENTRY_PLACED;
  return 1;
}

/* The stencil's own holes at entry i's pose. 0, 99 when memory is short. */
static int32_t place_holes(LegalityRun *r, int32_t i) {
  LegalityEntry *e = &r->e[i];
  if (e->holes_placed) return 0;
  e->holes_placed = 1;
  const StencilRec *s = &stencil_table[r->p->stencil[i]];
  int32_t n = s->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_HOLES];
  if (n < 1 || !s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_HOLES]) return 0;
  e->holes = (PlacedPoly *)ne_calloc((size_t)n, sizeof(PlacedPoly));
  if (e->holes == NULL) return 99;
  e->hole_count = n;
  for (int32_t j = 0; j < n; j++)
    if (place_poly(&e->holes[j], s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_HOLES][j], s,
                   r->p, i) != 0)
      return 99;
  return 0;
}

static void free_entries(LegalityRun *r) {
  if (r->e == NULL) return;
  for (int32_t i = 1; i <= r->p->count; i++) {
    LegalityEntry *e = &r->e[i];
    free_poly(&e->shape);
    free_poly(&e->outline);
    for (int32_t j = 0; j < e->hole_count; j++) free_poly(&e->holes[j]);
    ne_free(e->holes);
  }
  ne_free(r->e);
  r->e = NULL;
}

static int32_t boxes_meet(const double *a, const double *b, double widen) {
  return a[0] <= b[1] + widen && b[0] - widen <= a[1] && a[2] <= b[3] + widen &&
         b[2] - widen <= a[3];
}

/* The area two polygons have in common. The foundation's edge test counts contacts within
   its touch tolerance as touches, so unless it finds the polygons apart the area is computed
   in full: an overlap far below that tolerance still counts. Apart, one can only lie wholly
   inside the other. */
static double common_area(LegalityRun *r, PlacedPoly *a, PlacedPoly *b) {
  if (a->n < 3 || b->n < 3) return 0.0;
  int32_t nMeet = POLYGONS_OVERLAP;
  if (polygons_intersect(a->pts, NULL, a->n, 0, b->pts, NULL, b->n, 0, &nMeet) == 99)
    r->out_of_memory = 1;
  if (nMeet == POLYGONS_APART) {
    /* No edge comes near the other polygon, so a vertex of one lies inside the other only
       when all of it does. */
    if (point_in_polygon(a->pts[0], a->pts[1], b->pts, b->n, NEST_NO_BOUNDARY, NULL))
      return a->area;
    if (point_in_polygon(b->pts[0], b->pts[1], a->pts, a->n, NEST_NO_BOUNDARY, NULL))
      return b->area;
    return 0.0;
  }
  const double *pa = inner_point(r, a), *pb = inner_point(r, b);
  double area = 0.0;
  if (polygon_overlap_area(a->pts, a->area, a->n, pa, b->pts, b->area, b->n, pb, 1, &area,
                           NULL) == 99) {
    r->out_of_memory = 1;
    area = a->area < b->area ? a->area : b->area;
  }
  return area > 0.0 ? area : 0.0;
}

/* ---- Reports ---- */

static void report(const char *zFormat, ...) __attribute__((format(printf, 1, 2)));
static void report(const char *zFormat, ...) {
  char zText[NEST_ERROR_TEXT_SIZE];
  va_list args;
  va_start(args, zFormat);
  vsnprintf(zText, sizeof zText, zFormat, args);
  va_end(args);
  append_error_entry(kLegalityName, g_run_number, nLegalityCalls, zText);
}

static const char *stencil_name(int32_t k) { return stencil_table[k].name; }

/* ---- The tests of one entry ---- */

double legality_surface_tolerance(void) {
  double w = g_surface_box.max_y - g_surface_box.min_y;
  if (!(w > 0.0)) w = g_surface_width;
  return w > 0.0 ? SURFACE_EDGE_SHARE * w : 0.0;
}

/* 0 when the entry lies on the surface (or need not be tested), 1 when it does not. */
static int32_t test_surface(LegalityRun *r, LegalityPairCache *c, int32_t i) {
  LegalityEntry *e = &r->e[i];
  if (e->fixed_point || cache_holds(c, r->p, i, i)) return 0;
  double slack = legality_surface_tolerance();
  const double *b = e->shape.box;
  if (b[0] < g_surface_box.min_x - slack || b[3] > g_surface_box.max_y + slack ||
      b[2] < g_surface_box.min_y - slack) {
    report("Best marker contains overlap with surface (Snr=%d)", r->p->stencil[i]);
    return 1;
  }
  cache_store(c, r->p, i, i);
  return 0;
}

static int32_t test_surface_holes(LegalityRun *r, int32_t i) {
  LegalityEntry *e = &r->e[i];
  if (e->fixed_point) return 0;
  for (int32_t h = 0; h < surface_obstacle_count; h++) {
    const StencilOutlineRec *o = &surface_obstacles[h].outline;
    if (o->pts == NULL || o->count < 3) continue;
    PlacedPoly hole;
    memset(&hole, 0, sizeof hole);
    hole.pts = o->pts;
    hole.n = o->count;
    hole.area = o->area < 1e98 ? fabs(o->area) : 0.0;
    if (o->area >= 1e98) {
      double a = 0.0;
      polygon_signed_area(o->pts, o->count, &a);
      hole.area = fabs(a);
    }
    if (o->inner_x < 1e98) {
      hole.inner[0] = o->inner_x;
      hole.inner[1] = o->inner_y;
      hole.inner_state = 1;
    }
    poly_box(&hole);
    if (!boxes_meet(e->shape.box, hole.box, 0.0)) continue;
    double area = common_area(r, &e->shape, &hole);
    int32_t bViolated = area > OVERLAP_AREA_LIMIT;
    if (bViolated) {
      int32_t k = r->p->stencil[i];
      report("Best marker contains overlap (S=%d(%s),Hole=%d,A=%.2f)", k, stencil_name(k), h,
             area);
      return 1;
    }
  }
  return 0;
}

static int32_t fixed_position_met(const StencilFixedPosition *f, const PlacementRec *p,
                                  int32_t i, const double *box) {
  switch (f->kind) {
    case FIXED_KIND_POINT: {
      double x = p->position[2 * i], y = p->position[2 * i + 1];
      return x >= f->pos_x - f->nx - FIXED_POINT_SLACK &&
             x <= f->pos_x + f->px + FIXED_POINT_SLACK &&
             y >= f->pos_y - f->ny - FIXED_POINT_SLACK &&
             y <= f->pos_y + f->py + FIXED_POINT_SLACK;
    }
    case FIXED_KIND_STRIPE:
      if (!same_angle(p->angle[i], f->angle) || p->flip[i] != f->flip) return 0;
      return box[2] >= f->ny - FIXED_BAND_TOLERANCE && box[3] <= f->py + FIXED_BAND_TOLERANCE;
    case FIXED_KIND_BAND:
      return box[2] >= f->ny - FIXED_BAND_TOLERANCE && box[3] <= f->py + FIXED_BAND_TOLERANCE;
    default:
      return 0;
  }
}

static int32_t test_fixed_positions(LegalityRun *r, int32_t i) {
  int32_t k = r->p->stencil[i];
  const StencilRec *s = &stencil_table[k];
  if (s->fixed_position_count < 1 || s->fixed_positions == NULL) return 0;
  const double *box = r->e[i].has_contour ? r->e[i].outline.box : r->e[i].shape.box;
  for (int32_t f = 0; f < s->fixed_position_count; f++)
    if (fixed_position_met(&s->fixed_positions[f], r->p, i, box)) return 0;
  report("Best marker contains stencil which is not located in one of its given fixed positions "
         "(S=%d(%s))",
         k, stencil_name(k));
  return 1;
}

/* ---- The tests of one pair ---- */

static void report_pair_overlap(int32_t ki, int32_t kj, double area) {
  report("Best marker contains overlap (S1=%d(%s),S2=%d(%s),A=%.2f)", ki, stencil_name(ki), kj,
         stencil_name(kj), area);
}

/* What `other` covers of the holes of entry i's stencil (they lie inside its outline and
   apart from each other). */
static double area_in_own_holes(LegalityRun *r, int32_t i, PlacedPoly *other) {
  if (place_holes(r, i) != 0) {
    r->out_of_memory = 1;
    return 0.0;
  }
  LegalityEntry *e = &r->e[i];
  double area = 0.0;
  for (int32_t h = 0; h < e->hole_count; h++)
    if (boxes_meet(e->holes[h].box, other->box, 0.0)) area += common_area(r, &e->holes[h], other);
  return area;
}

/* The common area of two entries' polygons less what lies in either stencil's own holes. */
static double material_common_area(LegalityRun *r, int32_t i, PlacedPoly *a, int32_t j,
                                   PlacedPoly *b) {
  double area = common_area(r, a, b);
  if (!(area > OVERLAP_AREA_LIMIT)) return area;
  area -= area_in_own_holes(r, i, b) + area_in_own_holes(r, j, a);
  return area > 0.0 ? area : 0.0;
}

/* 1 when entries i and j overlap where no constraint allows it; *pArea the area reported. */
static int32_t pair_overlaps(LegalityRun *r, int32_t i, int32_t j, double *pArea) {
  const PlacementRec *p = r->p;
  LegalityEntry *a = &r->e[i], *b = &r->e[j];
  int32_t ki = p->stencil[i], kj = p->stencil[j];
  if (g_overlap_callback != NULL) {
    const StencilRec *si = &stencil_table[ki], *sj = &stencil_table[kj];
    int32_t rc = g_overlap_callback(ki - 1, p->angle[i] * 180.0 / NEST_PI,
                                    p->position[2 * i] - si->ref_x,
                                    p->position[2 * i + 1] - si->ref_y, kj - 1,
                                    p->angle[j] * 180.0 / NEST_PI,
                                    p->position[2 * j] - sj->ref_x,
                                    p->position[2 * j + 1] - sj->ref_y);
    *pArea = 1000000.0;
    return rc != 0;
  }
  double area = material_common_area(r, i, &a->shape, j, &b->shape);
  *pArea = area;
  if (!(area > OVERLAP_AREA_LIMIT)) return 0;
  /* Judged finally on the stencils' own first outlines (the same as the shapes unless a base
     contour stands in for one). */
  PlacedPoly *oa = a->has_contour ? &a->outline : &a->shape;
  PlacedPoly *ob = b->has_contour ? &b->outline : &b->shape;
  if (a->has_contour || b->has_contour) {
    area = material_common_area(r, i, oa, j, ob);
    *pArea = area;
  }
  double smaller = oa->area < ob->area ? oa->area : ob->area;
  return area > OVERLAP_AREA_FLOOR || area > OVERLAP_AREA_LIMIT * smaller;
}

/* The exemptions of the layer and distance tests: the double-layer partner, an overlap
   partner (only on layer types 1 to 3 for these two) and two stencils fixed at points. */
static int32_t pair_exempt(LegalityRun *r, int32_t i, int32_t j) {
  const PlacementRec *p = r->p;
  int32_t ki = p->stencil[i], kj = p->stencil[j];
  if (r->e[i].fixed_point && r->e[j].fixed_point) return 1;
  if (layer_type < 1 || layer_type > 3) return 0;
  if (p->dl_role != NULL && p->dl_role[i] != PLAZ_ROLE_NONE && p->dl_role[j] != PLAZ_ROLE_NONE &&
      stencil_table[ki].lr_partner == kj)
    return 1;
  int32_t nPartner = 0;
  is_overlap_partner(ki, kj, &nPartner);
  return nPartner == 1;
}

/* The double layer: entry i mirrored at the layer's middle line must not overlap entry j. */
static int32_t layer_overlaps(LegalityRun *r, int32_t i, int32_t j, double *pArea) {
  LegalityEntry *a = &r->e[i], *b = &r->e[j];
  if (a->shape.box[1] < b->shape.box[0] || b->shape.box[1] < a->shape.box[0]) return 0;
  /* Layer type 3 never reaches here (validation maps it to 0). */
  double c = (g_surface_box.min_y + g_surface_box.max_y) * 0.5;
  double lo = 2.0 * c - a->shape.box[3], hi = 2.0 * c - a->shape.box[2];
  if (!(lo < b->shape.box[3] && b->shape.box[2] < hi)) return 0;
  PlacedPoly m = a->shape;
  m.pts = (double *)ne_malloc(2 * (size_t)a->shape.n * sizeof(double));
  if (m.pts == NULL) {
    r->out_of_memory = 1;
    return 0;
  }
  memcpy(m.pts, a->shape.pts, 2 * (size_t)a->shape.n * sizeof(double));
  flip_polygon(m.pts, NULL, m.n, a->shape.box[0], c, 1);
  poly_box(&m);
  m.inner_state = 0;
  *pArea = common_area(r, &m, &b->shape);
  int32_t bOverlap = *pArea > OVERLAP_AREA_LIMIT;
  ne_free(m.pts);
  return bOverlap;
}

static double open_as_zero(double v) { return v >= RUN_DISTANCE_OPEN ? 0.0 : v; }

double legality_min_distance(void) {
  double dx = open_as_zero(run_geometry[RUN_DISTANCE_X]);
  double dy = open_as_zero(run_geometry[RUN_DISTANCE_Y]);
  return dx > dy ? dx : dy;
}

static int32_t distance_too_small(LegalityRun *r, int32_t i, int32_t j) {
  double d = legality_min_distance();
  if (!(d > 0.0)) return 0;
  double widen = DISTANCE_SHARE * open_as_zero(run_geometry[RUN_DISTANCE_MAX]);
  LegalityEntry *a = &r->e[i], *b = &r->e[j];
  if (!boxes_meet(a->shape.box, b->shape.box, widen)) return 0;
  double dist = 1e99;
  polygon_distance(a->shape.pts, a->shape.n, b->shape.pts, b->shape.n, &dist, NULL);
  if (dist < DISTANCE_SHARE * d) {
    report("Best marker contains stencils %d and %d with distance %.2f (<msa=%.2f).",
           r->p->stencil[i], r->p->stencil[j], dist, d);
    return 1;
  }
  return 0;
}

/* A stencil's strip point carried through entry e's pose. */
static void strip_point(const PlacementRec *p, int32_t e, const StencilStrip *st, double *pt) {
  const StencilRec *s = &stencil_table[p->stencil[e]];
  pt[0] = st->x;
  pt[1] = st->y;
  place_polygon(pt, NULL, 1, s->ref_x, s->ref_y, 0, 0.0, p->position[2 * e],
                p->position[2 * e + 1], p->flip[e], p->angle[e]);
}

static int32_t strips_violated(LegalityRun *r, int32_t i, int32_t j) {
  const PlacementRec *p = r->p;
  int32_t ki = p->stencil[i], kj = p->stencil[j];
  const StencilRec *si = &stencil_table[ki], *sj = &stencil_table[kj];
  for (int32_t k = 0; k < si->strip_count; k++) {
    const StencilStrip *st = si->strips[k];
    if (st == NULL || st->enabled == 2) continue;
    for (int32_t m = 0; m < st->partner_count; m++) {
      if (st->partners[m] != kj) continue;
      int32_t rec = st->partner_rec ? st->partner_rec[m] : -1;
      /* A partner record that does not exist cannot be judged; the strip's own validation
         reported it. */
      if (rec < 0 || rec >= sj->strip_count || sj->strips[rec] == NULL) continue;
      double pp[2], q[2];
      strip_point(p, i, st, pp);
      strip_point(p, j, sj->strips[rec], q);
      int32_t bHolds = 0;
      if (st->dirs == 2 || st->dirs == 3)
        bHolds |= fabs(pp[0] - q[0]) <= st->width_v + STRIP_SLACK;
      if (st->mirror <= 1) bHolds |= fabs(pp[1] - q[1]) <= st->width_h + STRIP_SLACK;
      if (st->mirror > 0)
        bHolds |= fabs(pp[1] - (g_surface_box.min_y + g_surface_width - q[1])) <=
                  st->width_h + STRIP_SLACK;
      if (!bHolds) {
        report("Best marker contains stencils %d and %d which violate common strip constraint "
               "%d of stencil %d.",
               ki, kj, k, ki);
        return 1;
      }
    }
  }
  return 0;
}

/* 0 when the pair is legal, 1 when not (reported). */
static int32_t test_pair(LegalityRun *r, int32_t i, int32_t j) {
  const PlacementRec *p = r->p;
  LegalityEntry *a = &r->e[i], *b = &r->e[j];
  int32_t ki = p->stencil[i], kj = p->stencil[j];
  g_legality_pair_tests++;
  double area = 0.0;
  if (boxes_meet(a->shape.box, b->shape.box, 0.0) && !(a->fixed_point && b->fixed_point) &&
      pair_overlaps(r, i, j, &area)) {
    report_pair_overlap(ki, kj, area);
    return 1;
  }
  int32_t bExempt = -1;
  if (layer_type == 1 || layer_type == 2) {
    bExempt = pair_exempt(r, i, j);
    if (!bExempt && layer_overlaps(r, i, j, &area)) {
      report_pair_overlap(ki, kj, area);
      return 1;
    }
  }
  if (bExempt < 0) bExempt = pair_exempt(r, i, j);
  if (!bExempt && distance_too_small(r, i, j)) return 1;
  if (g_has_common_strip && strips_violated(r, i, j)) return 1;
  return 0;
}

/* ---- The pairs near an entry ---- */

/* Every pair test but the common strips' needs the two shapes' x ranges to meet within the
   distance widening: pairs further apart pass without a look. On a long marker the entries
   sorted by the left end of their shape's box give each entry the few partners whose ranges
   meet its own, instead of every entry after it. */
typedef struct PairSweep {
  int32_t *sorted;   /* the placed entries by rising box min x (ties by entry) */
  int32_t n;
  int32_t *before;   /* before[j]: the placed entries below j (j = 1 .. count + 1) */
  int32_t *near;     /* an entry's partners, in rising order */
  double margin;     /* how far apart two x ranges may lie and still be tested */
  double width_max;  /* no placed shape's box is wider */
} PairSweep;

static void sweep_free(PairSweep *s) {
  ne_free(s->sorted);
  ne_free(s->before);
  ne_free(s->near);
  memset(s, 0, sizeof *s);
}

/* 1 when the sweep is made; 0 when the pairs must all be tested (a shape's box is not finite
   or memory is short: then flagged). Places every entry's shape. */
static int32_t sweep_build(LegalityRun *r, PairSweep *s) {
  const PlacementRec *p = r->p;
  memset(s, 0, sizeof *s);
  size_t m = (size_t)p->count + 2;
  s->sorted = (int32_t *)ne_malloc(m * sizeof *s->sorted);
  s->before = (int32_t *)ne_malloc(m * sizeof *s->before);
  s->near = (int32_t *)ne_malloc(m * sizeof *s->near);
  if (s->sorted == NULL || s->before == NULL || s->near == NULL) {
    r->out_of_memory = 1;
    sweep_free(s);
    return 0;
  }
  s->before[1] = 0;
  for (int32_t i = 1; i <= p->count; i++) {
    int32_t bPlaced = r->e[i].state != ENTRY_NO_SHAPE && entry_ready(r, i);
    if (r->out_of_memory) {
      sweep_free(s);
      return 0;
    }
    s->before[i + 1] = s->before[i] + bPlaced;
    if (!bPlaced) continue;
    const double *b = r->e[i].shape.box;
    if (!(isfinite(b[0]) && isfinite(b[1]) && b[0] <= b[1])) {
      sweep_free(s);
      return 0;
    }
    if (b[1] - b[0] > s->width_max) s->width_max = b[1] - b[0];
    s->sorted[s->n++] = i;
  }
  const LegalityEntry *e = r->e;
  std::sort(s->sorted, s->sorted + s->n, [e](int32_t a, int32_t b) {
    double xa = e[a].shape.box[0], xb = e[b].shape.box[0];
    return xa != xb ? xa < xb : a < b;
  });
  /* twice the widest widening any test applies, and a unit for the rounding of the ends */
  double widen = DISTANCE_SHARE * open_as_zero(run_geometry[RUN_DISTANCE_MAX]);
  double d = legality_min_distance();
  s->margin = 2.0 * fmax(fmax(widen, d), 0.0) + 1.0;
  return 1;
}

/* The entries after i whose shapes' x ranges meet entry i's within the margin, in rising
   order, in s->near; their number. */
static int32_t sweep_near(const LegalityRun *r, PairSweep *s, int32_t i) {
  const double *b = r->e[i].shape.box;
  double lo = b[0] - s->margin, hi = b[1] + s->margin;
  lo -= 1e-9 * fabs(lo);
  hi += 1e-9 * fabs(hi);
  /* a box that reaches lo starts at most width_max before it */
  double start = lo - s->width_max;
  int32_t a = 0, z = s->n;
  while (a < z) {
    int32_t mid = a + (z - a) / 2;
    if (r->e[s->sorted[mid]].shape.box[0] < start)
      a = mid + 1;
    else
      z = mid;
  }
  int32_t n = 0;
  for (int32_t k = a; k < s->n; k++) {
    int32_t j = s->sorted[k];
    const double *bj = r->e[j].shape.box;
    if (bj[0] > hi) break;
    if (j > i && bj[1] >= lo) s->near[n++] = j;
  }
  std::sort(s->near, s->near + n);
  return n;
}

/* ---- The test ---- */

static int32_t test_marker(LegalityRun *r, LegalityPairCache *c) {
  const PlacementRec *p = r->p;
  /* A pair cache remembers every pair it passed, and a common strip binds pairs at any
     distance: both test every pair. */
  PairSweep sw;
  int32_t bSweep = c == NULL && !g_has_common_strip && sweep_build(r, &sw);
  if (r->out_of_memory) return 1;
  for (int32_t i = 1; i <= p->count; i++) {
    LegalityEntry *e = &r->e[i];
    if (e->state == ENTRY_NO_SHAPE) continue;
    int32_t bFixed = stencil_table[p->stencil[i]].fixed_position_count > 0;
    if ((!e->fixed_point && !cache_holds(c, p, i, i)) ||
        (!e->fixed_point && surface_obstacle_count > 0) || bFixed) {
      if (!entry_ready(r, i)) {
        if (r->out_of_memory) {
          if (bSweep) sweep_free(&sw);
          return 1;
        }
        continue;
      }
      if (test_surface(r, c, i) || test_surface_holes(r, i) || test_fixed_positions(r, i)) {
        if (bSweep) sweep_free(&sw);
        return 1;
      }
    }
    if (bSweep) {
      if (!entry_ready(r, i)) continue;
      /* the pairs passed over count as tested: they are, by their boxes */
      int32_t n = sweep_near(r, &sw, i), done = i;
      for (int32_t k = 0; k < n; k++) {
        int32_t j = sw.near[k];
        g_legality_pair_tests += sw.before[j] - sw.before[done + 1];
        done = j;
        if (test_pair(r, i, j) || r->out_of_memory) {
          sweep_free(&sw);
          return 1;
        }
      }
      g_legality_pair_tests += sw.before[p->count + 1] - sw.before[done + 1];
      continue;
    }
    for (int32_t j = i + 1; j <= p->count; j++) {
      if (r->e[j].state == ENTRY_NO_SHAPE || cache_holds(c, p, i, j)) continue;
      if (!entry_ready(r, i) || !entry_ready(r, j)) {
        if (r->out_of_memory) return 1;
        continue;
      }
      if (test_pair(r, i, j)) return 1;
      if (r->out_of_memory) return 1;
      cache_store(c, p, i, j);
    }
  }
  if (bSweep) sweep_free(&sw);
  if (g_splice_max_distance != 0.0) {
    SpliceRegion *aMarks = NULL;
    int32_t nMarks = 0, bLegal = 0;
    if (splice_marks_collect(g_splice_max_length, &aMarks, &nMarks) == 0)
      splice_marks_check(aMarks, nMarks, g_splice_max_distance, g_splice_max_length, &bLegal);
    ne_free(aMarks);
    if (!bLegal) {
      report("Splice marks of best marker are not legal");
      return 1;
    }
  }
  return 0;
}

int32_t legality_settle_offsets(const PlacementRec *pPlaz, double length_limit, double *offsets,
                                int32_t *pMoved) {
  *pMoved = 0;
  if (pPlaz == NULL || pPlaz->count < 1 || pPlaz->placed == NULL) return 0;
  for (int32_t i = 0; i <= pPlaz->count; i++) offsets[2 * i] = offsets[2 * i + 1] = 0.0;
  LegalityRun r;
  r.p = pPlaz;
  r.out_of_memory = 0;
  r.e = (LegalityEntry *)ne_calloc((size_t)pPlaz->count + 1, sizeof(LegalityEntry));
  if (r.e == NULL) return 99;
  survey_entries(&r);
  const double tol = legality_surface_tolerance();
  const SurfaceBox *sb = &g_surface_box;
  for (int32_t i = 1; i <= pPlaz->count && !r.out_of_memory; i++) {
    LegalityEntry *e = &r.e[i];
    if (e->state == ENTRY_NO_SHAPE || e->fixed_point || (pPlaz->fixed && pPlaz->fixed[i]) ||
        stencil_table[pPlaz->stencil[i]].fixed_position_count > 0 || !entry_ready(&r, i))
      continue;
    const double reach = e->has_contour ? SETTLE_REACH_CONTOUR : SETTLE_REACH;
    const double *b = e->shape.box;
    double dx = 0.0, dy = 0.0;
    if (b[0] < sb->min_x - tol && b[0] >= sb->min_x - reach &&
        b[1] + (sb->min_x - b[0]) <= length_limit)
      dx = sb->min_x - b[0];
    int32_t bBelow = b[2] < sb->min_y - tol, bAbove = b[3] > sb->max_y + tol;
    if (bBelow && !bAbove && b[2] >= sb->min_y - reach && b[3] + (sb->min_y - b[2]) <= sb->max_y)
      dy = sb->min_y - b[2];
    else if (bAbove && !bBelow && b[3] <= sb->max_y + reach &&
             b[2] + (sb->max_y - b[3]) >= sb->min_y)
      dy = sb->max_y - b[3];
    if (dx != 0.0 || dy != 0.0) {
      offsets[2 * i] = dx;
      offsets[2 * i + 1] = dy;
      (*pMoved)++;
    }
  }
  int32_t rc = r.out_of_memory ? 99 : 0;
  free_entries(&r);
  if (rc != 0) *pMoved = 0;
  return rc;
}

int32_t hg_teste_plaz_auf_legalitaet(const PlacementRec *pPlaz, LegalityPairCache *pPairCache) {
  nLegalityCalls++;
  g_legality_pair_tests = 0;
  if (pPlaz == NULL || pPlaz->count < 0 || (pPlaz->count > 0 && pPlaz->placed == NULL)) {
    report("Legality test: no placement to test");
    return 1;
  }
  LegalityPairCache *c = pPairCache;
  if (c != NULL && (c->rows == NULL || c->entry_count != pPlaz->count)) c = NULL;
  LegalityRun r;
  r.p = pPlaz;
  r.out_of_memory = 0;
  r.e = (LegalityEntry *)ne_calloc((size_t)pPlaz->count + 1, sizeof(LegalityEntry));
  int32_t result = 1;
  if (r.e != NULL) {
    survey_entries(&r);
    result = test_marker(&r, c);
  } else {
    r.out_of_memory = 1;
  }
  if (r.out_of_memory) {
    /* A marker that could not be checked wholly is not taken for legal. */
    report("Legality test: out of memory, the marker is not taken");
    result = 1;
  }
  free_entries(&r);
  return result;
}
