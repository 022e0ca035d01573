/*
 * template_list.cpp: the placement from stored markers and its matching rules
 * (template_list.h).
 */
#include "nestengine/placement/template_list.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/engine_strings.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/timers.h"
#include "nestengine/placement/nesting_main.h"

int32_t similar_area(double a, double b) {
  if (a == 0.0) return 0;
  double lo = a < b ? a : b, hi = a < b ? b : a;
  if (lo <= 0.0) return 0;
  return hi / lo < TEMPLATE_SIMILAR_AREA ? 1 : 0;
}

int32_t overlap_sufficient(double ov, double s, double a) {
  if (ov == 0.0) return 0;
  return ((s + a) * 0.5) / ov < TEMPLATE_OVERLAP_SUFFICIENT ? 1 : 0;
}

int32_t compare_match(double a, double best, double s_best, double ov, double s) {
  if (best <= 0.0) return 3;
  if (ov > best) return fabs(a - s_best) < fabs(a - s) ? 1 : 3;
  if (TEMPLATE_COMPARE_MATCH * ov < best) return 0;
  return fabs(a - s_best) > fabs(a - s) ? 2 : 0;
}

int32_t combined_score(double area, double overlap, double *pOut) {
  *pOut = area + TEMPLATE_OVERLAP_WEIGHT * overlap;
  return 0;
}

int compare_area_desc(const void *pA, const void *pB) {
  double a = ((const PieceArea *)pA)->area, b = ((const PieceArea *)pB)->area;
  return a > b ? -1 : (a < b ? 1 : 0);
}

int compare_entry_score(const void *pA, const void *pB) {
  double a = *(const double *)pA, b = *(const double *)pB;
  return a < b ? -1 : (a > b ? 1 : 0);
}

int32_t sort_pieces_by_area(int32_t n, int32_t *aIndices, double *aAreas) {
  if (n < 2) return 0;
  PieceArea *aPairs = (PieceArea *)ne_malloc((size_t)n * sizeof *aPairs);
  if (!aPairs) return 99;
  for (int32_t i = 0; i < n; i++) aPairs[i] = PieceArea{aIndices[i], aAreas[i]};
  qsort(aPairs, (size_t)n, sizeof *aPairs, compare_area_desc);
  for (int32_t i = 0; i < n; i++) {
    aIndices[i] = aPairs[i].index;
    aAreas[i] = aPairs[i].area;
  }
  ne_free(aPairs);
  return 0;
}

/* ------------------------------------------------------------------------------------------ */
/* The list of layouts from stored markers                                                     */

NestTemplateSupplier g_template_supplier = nullptr;

int32_t textile_nesting_set_template_supplier(NestTemplateSupplier supplier) {
  g_template_supplier = supplier;
  return 0;
}

/* One stored marker as the matching reads it: the engine's own copies of the pieces. */
typedef struct MarkerTemplate {
  int32_t n;
  double **polygons;       /* per piece its outline as laid, clockwise */
  int32_t *counts;
  double width;
  char **codes;            /* per piece, "" when the host gave none */
  double *angles;          /* radians */
  double *areas;
  double *box;             /* per piece xmin, xmax, ymin, ymax */
  int32_t *order;          /* piece indices by falling area */
  int32_t *used;
} MarkerTemplate;

/* The list: capacity N plus one work entry. */
static TemplateEntry *g_entries = nullptr;
static int32_t g_entry_alloc = 0;     /* entries allocated (N + 1) */
static int32_t g_entry_stencils = 0;  /* stencils their arrays were made for */
static int32_t g_list_count = 0;
static int32_t g_handed = -1;         /* index of the entry handed out last */
static int32_t g_worst = 0;

static void free_entry_arrays(TemplateEntry *e, int32_t nStencils) {
  for (int32_t s = 0; s <= nStencils; s++) {
    if (e->positions) ne_free(e->positions[s]);
    if (e->angles) ne_free(e->angles[s]);
    if (e->not_placed) ne_free(e->not_placed[s]);
  }
  ne_free(e->positions);
  ne_free(e->angles);
  ne_free(e->not_placed);
  e->positions = e->angles = nullptr;
  e->not_placed = nullptr;
}

void template_list_release(void) {
  for (int32_t i = 0; i < g_entry_alloc; i++) free_entry_arrays(&g_entries[i], g_entry_stencils);
  ne_free(g_entries);
  g_entries = nullptr;
  g_entry_alloc = g_entry_stencils = g_list_count = g_worst = 0;
  g_handed = -1;
}

/* Copies of a stencil that the list works with: none for a composite. */
static int32_t template_copies(int32_t s) {
  const StencilRec *k = &stencil_table[s];
  if (k->composite || k->copies < 1) return 0;
  return k->copies;
}

static const StencilOutlineRec *stencil_contour(int32_t s) {
  const StencilRec *k = &stencil_table[s];
  if (k->outline_counts[0][0] < 1 || !k->outlines[0][0] || !k->outlines[0][0][0]) return nullptr;
  const StencilOutlineRec *o = k->outlines[0][0][0];
  return o->pts && o->count >= 3 ? o : nullptr;
}

/* Zeroed per-stencil arrays for an entry; 0, or 99. */
static int32_t alloc_entry_arrays(TemplateEntry *e) {
  size_t m = (size_t)stencil_count + 1;
  e->score = 0.0;
  e->positions = (double **)ne_calloc(m, sizeof(double *));
  e->angles = (double **)ne_calloc(m, sizeof(double *));
  e->not_placed = (int32_t **)ne_calloc(m, sizeof(int32_t *));
  if (!e->positions || !e->angles || !e->not_placed) return 99;
  for (int32_t s = 1; s <= stencil_count; s++) {
    size_t c = (size_t)(template_copies(s) > 0 ? template_copies(s) : 1);
    e->positions[s] = (double *)ne_calloc(2 * c, sizeof(double));
    e->angles[s] = (double *)ne_calloc(c, sizeof(double));
    e->not_placed[s] = (int32_t *)ne_calloc(c, sizeof(int32_t));
    if (!e->positions[s] || !e->angles[s] || !e->not_placed[s]) return 99;
  }
  return 0;
}

/* xmin, xmax, ymin, ymax of a polygon, from its extreme vertices. */
static void box_of(const double *a, int32_t n, double *pBox) {
  int32_t e[4];
  polygon_extreme_vertices(a, n, e);
  pBox[0] = a[2 * e[EXTREME_MIN_X]];
  pBox[1] = a[2 * e[EXTREME_MAX_X]];
  pBox[2] = a[2 * e[EXTREME_MIN_Y] + 1];
  pBox[3] = a[2 * e[EXTREME_MAX_Y] + 1];
}

static void free_marker(MarkerTemplate *t) {
  for (int32_t p = 0; p < t->n; p++) {
    if (t->polygons) ne_free(t->polygons[p]);
    if (t->codes) ne_free(t->codes[p]);
  }
  ne_free(t->polygons);
  ne_free(t->counts);
  ne_free(t->codes);
  ne_free(t->angles);
  ne_free(t->areas);
  ne_free(t->box);
  ne_free(t->order);
  ne_free(t->used);
  *t = MarkerTemplate{};
}

/* Copies the supplier's marker. A piece without a usable outline (null, fewer than three
   points, a coordinate that is no finite number) is kept with area 0, so it never matches;
   an outline that runs counterclockwise is reversed, as the engine's outlines run clockwise.
   0, or 99 when memory is short. */
static int32_t copy_marker(const double *const *aPolys, const int32_t *aCounts, int32_t n,
                           const NestStoredMarker *pInfo, MarkerTemplate *t) {
  *t = MarkerTemplate{};
  if (!aPolys || !aCounts || n < 0) n = 0;
  t->n = n;
  t->width = pInfo->width;
  size_t m = (size_t)(n > 0 ? n : 1);
  t->polygons = (double **)ne_calloc(m, sizeof(double *));
  t->counts = (int32_t *)ne_calloc(m, sizeof(int32_t));
  t->codes = (char **)ne_calloc(m, sizeof(char *));
  t->angles = (double *)ne_calloc(m, sizeof(double));
  t->areas = (double *)ne_calloc(m, sizeof(double));
  t->box = (double *)ne_calloc(4 * m, sizeof(double));
  t->order = (int32_t *)ne_calloc(m, sizeof(int32_t));
  t->used = (int32_t *)ne_calloc(m, sizeof(int32_t));
  if (!t->polygons || !t->counts || !t->codes || !t->angles || !t->areas || !t->box ||
      !t->order || !t->used)
    return 99;
  for (int32_t p = 0; p < n; p++) {
    const char *zCode = pInfo->codes && pInfo->codes[p] ? pInfo->codes[p] : "";
    t->codes[p] = string_duplicate(zCode);
    if (!t->codes[p]) return 99;
    double angle = pInfo->angles ? pInfo->angles[p] : 0.0;
    t->angles[p] = isfinite(angle) ? angle * M_PI / 180.0 : 0.0;
    t->order[p] = p;
    int32_t c = aCounts[p];
    if (!aPolys[p] || c < 3 || !points_are_finite(aPolys[p], c)) continue;
    t->polygons[p] = (double *)ne_malloc(2 * (size_t)c * sizeof(double));
    if (!t->polygons[p]) return 99;
    memcpy(t->polygons[p], aPolys[p], 2 * (size_t)c * sizeof(double));
    t->counts[p] = c;
    double area = 0.0;
    polygon_signed_area(t->polygons[p], c, &area);
    if (area < 0.0) {
      reverse_polygon_order(t->polygons[p], nullptr, nullptr, c);
      area = -area;
    }
    t->areas[p] = area;
    box_of(t->polygons[p], c, &t->box[4 * p]);
  }
  double *aSorted = (double *)ne_malloc(m * sizeof(double));
  if (!aSorted) return 99;
  memcpy(aSorted, t->areas, (size_t)n * sizeof(double));
  int32_t rc = sort_pieces_by_area(n, t->order, aSorted);
  ne_free(aSorted);
  return rc;
}

/* The box of stencil s's kind-0 contour turned by `angle` about its reference point, relative
   to that point. At angle 0 it is the stored extremes box. */
static void turned_box(int32_t s, double angle, double *pBox) {
  const StencilRec *k = &stencil_table[s];
  const StencilOutlineRec *o = stencil_contour(s);
  if (angle == 0.0 || !o) {
    pBox[0] = k->ext_xmin[0] - k->ref_x;
    pBox[1] = k->ext_xmax[0] - k->ref_x;
    pBox[2] = k->ext_ymin[0] - k->ref_y;
    pBox[3] = k->ext_ymax[0] - k->ref_y;
    return;
  }
  double c = cos(angle), sn = sin(angle);
  pBox[0] = pBox[2] = 1e99;
  pBox[1] = pBox[3] = -1e99;
  for (int32_t i = 0; i < o->count; i++) {
    double dx = o->pts[2 * i] - k->ref_x, dy = o->pts[2 * i + 1] - k->ref_y;
    double x = dx * c - dy * sn, y = dx * sn + dy * c;
    pBox[0] = fmin(pBox[0], x);
    pBox[1] = fmax(pBox[1], x);
    pBox[2] = fmin(pBox[2], y);
    pBox[3] = fmax(pBox[3], y);
  }
}

/* The position at which stencil s, turned by `angle`, has its box centre on the centre of
   piece p's box. */
static void position_on_piece(int32_t s, const MarkerTemplate *t, int32_t p, double angle,
                              double *pX, double *pY) {
  double b[4];
  turned_box(s, angle, b);
  const double *q = &t->box[4 * p];
  *pX = 0.5 * (q[0] + q[1]) - 0.5 * (b[0] + b[1]);
  *pY = 0.5 * (q[2] + q[3]) - 0.5 * (b[2] + b[3]);
}

/* 1 when stencil s takes part in variants */
static int32_t in_variants(int32_t s) {
  const StencilRec *k = &stencil_table[s];
  return k->variant_role == 2 || k->variant_group_count > 0;
}

/* Piece p moved onto stencil s and turned back by its angle, so that it lies as s does in its
   stored pose: a new outline in *paOut (the caller frees it), its box in pBox. 0, or 99. */
static int32_t piece_on_stencil(const MarkerTemplate *t, int32_t p, int32_t s, double **paOut,
                                double *pBox) {
  const StencilRec *k = &stencil_table[s];
  int32_t c = t->counts[p];
  double *a = (double *)ne_malloc(2 * (size_t)c * sizeof(double));
  if (!a) return 99;
  memcpy(a, t->polygons[p], 2 * (size_t)c * sizeof(double));
  double x = 0.0, y = 0.0;
  position_on_piece(s, t, p, t->angles[p], &x, &y);
  /* the reference point of the stencil as the piece lies goes to the stored one */
  translate_polygon(a, c, k->ref_x - x, k->ref_y - y);
  if (t->angles[p] != 0.0) rotate_polygon_about(a, c, k->ref_x, k->ref_y, t->angles[p], 0);
  box_of(a, c, pBox);
  *paOut = a;
  return 0;
}

/* The overlap of two boxes (xmin, xmax, ymin, ymax); each factor is negative when the boxes
   are apart in its direction. */
static double box_overlap(const double *a, const double *b) {
  return (fmin(a[1], b[1]) - fmax(a[0], b[0])) * (fmin(a[3], b[3]) - fmax(a[2], b[2]));
}

/* Stencil s's kind-0 contour moved from its stored pose to (x, y, angle): a new outline. */
static double *posed_contour(int32_t s, double x, double y, double angle) {
  const StencilRec *k = &stencil_table[s];
  const StencilOutlineRec *o = stencil_contour(s);
  if (!o) return nullptr;
  double *a = (double *)ne_malloc(2 * (size_t)o->count * sizeof(double));
  if (!a) return nullptr;
  memcpy(a, o->pts, 2 * (size_t)o->count * sizeof(double));
  move_polygon(a, o->count, k->ref_x, k->ref_y, 0.0, x, y, angle);
  return a;
}

int32_t template_layout_score(double **aaPositions, double **aaAngles, int32_t **aaStatus,
                              double limit, double *pScore, double *pOverlap, double *pBox) {
  NEST_COUNT_CALL();
  /* The copies of the layout with their posed contours and boxes. */
  int32_t nCopies = 0;
  for (int32_t s = 1; s <= stencil_count; s++)
    for (int32_t c = 0; c < template_copies(s); c++)
      if (aaStatus[s][c] != 0 && stencil_contour(s)) nCopies++;
  size_t m = (size_t)(nCopies > 0 ? nCopies : 1);
  double **aaPts = (double **)ne_calloc(m, sizeof(double *));
  double *aBox = (double *)ne_calloc(4 * m, sizeof(double));
  int32_t *aStencil = (int32_t *)ne_calloc(m, sizeof(int32_t));
  int32_t rc = 0;
  double B = 0.0, sum = 0.0;
  if (!aaPts || !aBox || !aStencil) {
    rc = 99;
  } else {
    int32_t i = 0;
    double all[4] = {1e99, -1e99, 1e99, -1e99};
    for (int32_t s = 1; s <= stencil_count && rc == 0; s++) {
      for (int32_t c = 0; c < template_copies(s) && rc == 0; c++) {
        if (aaStatus[s][c] == 0 || !stencil_contour(s)) continue;
        aaPts[i] = posed_contour(s, aaPositions[s][2 * c], aaPositions[s][2 * c + 1],
                                 aaAngles[s][c]);
        if (!aaPts[i]) { rc = 99; break; }
        aStencil[i] = s;
        box_of(aaPts[i], stencil_contour(s)->count, &aBox[4 * i]);
        all[0] = fmin(all[0], aBox[4 * i]);
        all[1] = fmax(all[1], aBox[4 * i + 1]);
        all[2] = fmin(all[2], aBox[4 * i + 2]);
        all[3] = fmax(all[3], aBox[4 * i + 3]);
        i++;
      }
    }
    if (rc == 0 && nCopies > 0) B = (all[1] - all[0]) * (all[3] - all[2]);
    combined_score(B, 0.0, pScore);
    if (rc == 0 && *pScore > limit) rc = 1;
    /* Every pair whose boxes meet, copies of one stencil too: they must not overlap either. */
    for (int32_t a = 0; rc == 0 && a < nCopies; a++) {
      const StencilOutlineRec *oa = stencil_contour(aStencil[a]);
      for (int32_t b = a + 1; rc == 0 && b < nCopies; b++) {
        const double *ba = &aBox[4 * a], *bb = &aBox[4 * b];
        if (ba[1] < bb[0] || bb[1] < ba[0] || ba[3] < bb[2] || bb[3] < ba[2]) continue;
        const StencilOutlineRec *ob = stencil_contour(aStencil[b]);
        double ov = 0.0;
        if (polygon_overlap_area(aaPts[a], oa->area, oa->count, nullptr, aaPts[b], ob->area,
                                 ob->count, nullptr, 0, &ov, nullptr) != 0) {
          rc = 99;
        } else if (ov > 0.0) {
          sum += ov;
          combined_score(B, sum, pScore);
          if (*pScore > limit) rc = 1;
        }
      }
    }
  }
  for (int32_t i = 0; aaPts && i < nCopies; i++) ne_free(aaPts[i]);
  ne_free(aaPts);
  ne_free(aBox);
  ne_free(aStencil);
  *pOverlap = sum;
  *pBox = B;
  if (rc == 99) {
    append_error_entry("template_layout_score", dl, nCallCount, "not enough memory");
    *pScore = 1e99;
  }
  return rc;
}

/* Working state of one stored marker, per stencil copy. */
typedef struct MatchState {
  int32_t **status;        /* 2 unmatched, 1 matched, 0 excluded */
  int32_t **piece;         /* the matched piece, -1 none */
  double **angle;          /* the matched angle */
  int32_t competitive;     /* the layout can still enter the list */
  double box[4];           /* box of the matched copies so far (xmin, xmax, ymin, ymax) */
} MatchState;

static void free_match(MatchState *w) {
  for (int32_t s = 0; s <= stencil_count; s++) {
    if (w->status) ne_free(w->status[s]);
    if (w->piece) ne_free(w->piece[s]);
    if (w->angle) ne_free(w->angle[s]);
  }
  ne_free(w->status);
  ne_free(w->piece);
  ne_free(w->angle);
  *w = MatchState{};
}

static int32_t alloc_match(MatchState *w) {
  size_t m = (size_t)stencil_count + 1;
  *w = MatchState{};
  w->status = (int32_t **)ne_calloc(m, sizeof(int32_t *));
  w->piece = (int32_t **)ne_calloc(m, sizeof(int32_t *));
  w->angle = (double **)ne_calloc(m, sizeof(double *));
  w->box[0] = w->box[2] = 1e99;
  w->box[1] = w->box[3] = -1e99;
  if (!w->status || !w->piece || !w->angle) return 99;
  for (int32_t s = 1; s <= stencil_count; s++) {
    size_t c = (size_t)(template_copies(s) > 0 ? template_copies(s) : 1);
    w->status[s] = (int32_t *)ne_calloc(c, sizeof(int32_t));
    w->piece[s] = (int32_t *)ne_calloc(c, sizeof(int32_t));
    w->angle[s] = (double *)ne_calloc(c, sizeof(double));
    if (!w->status[s] || !w->piece[s] || !w->angle[s]) return 99;
    for (int32_t k = 0; k < template_copies(s); k++) {
      w->status[s][k] = 2;
      w->piece[s][k] = -1;
    }
  }
  return 0;
}

/* Copy 0 of member v is left out of the layout. */
static void exclude_copy0(MatchState *w, TemplateEntry *E, int32_t v) {
  if (v < 1 || v > stencil_count || template_copies(v) < 1) return;
  w->status[v][0] = 0;
  E->not_placed[v][0] = 1;
}

/* Copy c of stencil s takes piece p at angle `angle`: its position puts the turned stencil's
   box centre on the piece's. The box of the matched copies grows by the copy's. */
static void take_piece(MatchState *w, TemplateEntry *E, const MarkerTemplate *t, int32_t s,
                       int32_t c, int32_t p, double angle) {
  w->status[s][c] = 1;
  w->piece[s][c] = p;
  w->angle[s][c] = angle;
  double x = 0.0, y = 0.0, b[4];
  position_on_piece(s, t, p, angle, &x, &y);
  E->positions[s][2 * c] = x;
  E->positions[s][2 * c + 1] = y;
  E->angles[s][c] = angle;
  turned_box(s, angle, b);
  w->box[0] = fmin(w->box[0], x + b[0]);
  w->box[1] = fmax(w->box[1], x + b[1]);
  w->box[2] = fmin(w->box[2], y + b[2]);
  w->box[3] = fmax(w->box[3], y + b[3]);
}

/* Phase 1: stencils with a configuration code take the first free piece (in area order) whose
   code begins with theirs and whose area is similar. */
static void match_by_code(MatchState *w, TemplateEntry *E, MarkerTemplate *t) {
  for (int32_t s = 1; s <= stencil_count; s++) {
    const StencilRec *k = &stencil_table[s];
    const char *zCode = k->config_code ? k->config_code : "XXX";
    size_t nCode = strlen(zCode);
    for (int32_t c = 0; c < template_copies(s); c++) {
      if (w->status[s][c] == 0) continue;  /* an excluded variant stays out */
      w->piece[s][c] = -1;
      /* every copy starts from no best overlap */
      double best = -1.0;
      if (strcmp(zCode, "XXX") == 0) continue;
      for (int32_t q = 0; q < t->n; q++) {
        int32_t p = t->order[q];
        if (t->used[p] || strncmp(t->codes[p], zCode, nCode) != 0) continue;
        if (!similar_area(k->area, t->areas[p]) || !(best < k->area)) continue;
        t->used[p] = 1;
        take_piece(w, E, t, s, c, p, t->angles[p]);
        break;
      }
    }
    if (in_variants(s)) {
      for (int32_t g = 0; g < k->variant_group_count; g++) {
        const StencilVariantGroup *G = &k->variant_groups[g];
        for (int32_t i = 0; i < G->member_count; i++) {
          int32_t v = G->members[i];
          if (v == s || v < 1 || v > stencil_count) continue;
          int32_t bLive = 0;
          for (int32_t c = 0; c < template_copies(v); c++)
            if (w->status[v][c] != 0) bLive = 1;
          if (bLive) {
            exclude_copy0(w, E, v);
            break;
          }
        }
      }
    }
  }
}

/* The exact overlap of piece p, laid onto stencil s, with s's kind-0 contour, when the two
   boxes promise enough and the pair can still win against `best` (held by a stencil of area
   sBest); else 0. *pRc becomes 99 when memory is short. */
static double piece_overlap(const MarkerTemplate *t, int32_t p, int32_t s, double best,
                            double sBest, int32_t *pRc) {
  const StencilRec *k = &stencil_table[s];
  const StencilOutlineRec *o = stencil_contour(s);
  double sArea = k->area, a = t->areas[p];
  if (!o || !t->polygons[p]) return 0.0;
  /* a piece that could not win even with the largest overlap is passed over */
  if (compare_match(a, best, sBest, fmin(sArea, a), sArea) == 0) return 0.0;
  double *aMoved = nullptr, pb[4];
  if (piece_on_stencil(t, p, s, &aMoved, pb) != 0) {
    *pRc = 99;
    return 0.0;
  }
  double sb[4] = {k->ext_xmin[0], k->ext_xmax[0], k->ext_ymin[0], k->ext_ymax[0]};
  double boxOv = box_overlap(pb, sb);
  if (boxOv > fmin(sArea, a)) boxOv = fmin(sArea, a);
  double ov = 0.0;
  if (overlap_sufficient(boxOv, sArea, a) && compare_match(a, best, sBest, boxOv, sArea) != 0 &&
      polygon_overlap_area(o->pts, o->area, o->count, nullptr, aMoved, a, t->counts[p], nullptr,
                           0, &ov, nullptr) != 0) {
    *pRc = 99;
    ov = 0.0;
  }
  ne_free(aMoved);
  return ov;
}

/* Phase 2: the copies still unmatched, in the stencil order (falling area), take the free
   piece of similar area with the largest exact overlap (the first in area order of equal
   ones); a variant member of the stencil may take the piece instead when it fits better.
   0, or 99 when memory is short. */
static int32_t match_by_overlap(MatchState *w, TemplateEntry *E, MarkerTemplate *t) {
  int32_t rc = 0;
  for (int32_t q = 1; q <= stencil_count && w->competitive && rc == 0; q++) {
    int32_t s = stencil_order ? stencil_order[q] : q;
    if (s < 1 || s > stencil_count) continue;
    const StencilRec *k = &stencil_table[s];
    for (int32_t c = 0; c < template_copies(s) && w->competitive && rc == 0; c++) {
      if (w->status[s][c] != 2) continue;
      double best = -1.0, sBest = 0.0;
      int32_t m = -1;
      double mAngle = 0.0;
      for (int32_t r = 0; r < t->n && rc == 0; r++) {
        int32_t p = t->order[r];
        if (t->used[p] || !similar_area(k->area, t->areas[p])) continue;
        double ov = piece_overlap(t, p, s, best, sBest, &rc);
        if (overlap_sufficient(ov, k->area, t->areas[p]) &&
            compare_match(t->areas[p], best, sBest, ov, k->area) >= 2) {
          best = ov;
          sBest = k->area;
          m = p;
          mAngle = t->angles[p];
        }
      }
      if (m < 0) continue;  /* stays unmatched: the placement lays it */
      int32_t holder = s, holderGroup = -1;
      if (in_variants(s)) {
        double a = t->areas[m];
        for (int32_t g = 0; g < k->variant_group_count && rc == 0; g++) {
          const StencilVariantGroup *G = &k->variant_groups[g];
          for (int32_t i = 0; i < G->member_count && rc == 0; i++) {
            int32_t v = G->members[i];
            if (v == s || v < 1 || v > stencil_count || template_copies(v) < 1) continue;
            if (w->status[v][0] != 2 || !stencil_contour(v)) continue;
            double area_v = stencil_table[v].area;
            double ov = piece_overlap(t, m, v, -1.0, 0.0, &rc);
            if (similar_area(area_v, a) &&
                compare_match(a, best, stencil_table[holder].area, ov, area_v) >= 2) {
              best = ov;
              holder = v;
              holderGroup = g;
            }
          }
        }
      }
      t->used[m] = 1;
      if (in_variants(s)) {
        for (int32_t g = 0; g < k->variant_group_count; g++) {
          if (g == holderGroup) continue;
          const StencilVariantGroup *G = &k->variant_groups[g];
          for (int32_t i = 0; i < G->member_count; i++)
            if (G->members[i] != s) exclude_copy0(w, E, G->members[i]);
        }
      }
      int32_t hc = c;
      if (holder != s) {
        w->status[s][c] = 0;
        E->not_placed[s][c] = 1;
        hc = 0;
      }
      take_piece(w, E, t, holder, hc, m, mAngle);
      /* A layout whose matched copies already span a box larger than the worst kept score
         cannot win: the score is at least the box area. */
      if (g_list_count >= g_entry_alloc - 1 &&
          (w->box[1] - w->box[0]) * (w->box[3] - w->box[2]) > g_entries[g_worst].score)
        w->competitive = 0;
    }
  }
  return rc;
}

/* Step 7: the layout of the work entry E and its score. */
static int32_t lay_out(MatchState *w, TemplateEntry *E, double W, int32_t N) {
  int32_t bUnmatched = 0;
  for (int32_t s = 1; s <= stencil_count; s++)
    for (int32_t c = 0; c < template_copies(s); c++)
      if (w->status[s][c] == 2) bUnmatched = 1;
  if (bUnmatched && w->competitive)
    run_placement_from_templates(E->positions, E->angles, w->status, 5, 0);
  /* the extent along x, and copies pulled back inside the width */
  double xLo = 0.0, xHi = 0.0;
  for (int32_t s = 1; s <= stencil_count; s++) {
    const StencilOutlineRec *o = stencil_contour(s);
    for (int32_t c = 0; c < template_copies(s) && o; c++) {
      if (w->status[s][c] != 1) continue;
      double *a = posed_contour(s, E->positions[s][2 * c], E->positions[s][2 * c + 1],
                                E->angles[s][c]);
      if (!a) return 99;
      double b[4];
      box_of(a, o->count, b);
      ne_free(a);
      xLo = fmin(xLo, b[0]);
      xHi = fmax(xHi, b[1]);
      if (w->competitive) {
        if (b[3] > W) E->positions[s][2 * c + 1] -= b[3] - W;
        else if (b[2] < 0.0) E->positions[s][2 * c + 1] -= b[2];
      }
    }
  }
  double L = xHi;
  if (floor(xLo / TEMPLATE_LEFT_RESOLUTION + 0.5) * TEMPLATE_LEFT_RESOLUTION < 0.0) {
    L = xHi - xLo;
    for (int32_t s = 1; s <= stencil_count && w->competitive; s++)
      for (int32_t c = 0; c < template_copies(s); c++)
        if (w->status[s][c] == 1) E->positions[s][2 * c] -= xLo;
  }
  /* A layout out of the competition scores its length times the width; the others are scored,
     up to the worst kept score when the list is full (the scoring stops beyond it). */
  double A = L * W;
  int32_t bFull = g_list_count >= N;
  E->score = A;
  if (w->competitive) {
    double overlap = 0.0, box = 0.0;
    if (template_layout_score(E->positions, E->angles, w->status,
                              bFull ? g_entries[g_worst].score : 1e99, &E->score, &overlap,
                              &box) == 99)
      return 99;
  }
  return 0;
}

/* Step 8: E into the list, in place of the worst kept layout when the list is full. */
static void keep_layout(MatchState *w, TemplateEntry *E, int32_t N) {
  if (g_list_count < N) {
    for (int32_t s = 1; s <= stencil_count; s++)
      for (int32_t c = 0; c < template_copies(s); c++)
        if (w->status[s][c] != 1) E->not_placed[s][c] = 1;
    if (g_entries[g_worst].score < E->score) g_worst = g_list_count;
    g_list_count++;
    return;
  }
  TemplateEntry *X = &g_entries[g_worst];
  if (!(E->score < X->score)) return;
  X->score = E->score;
  for (int32_t s = 1; s <= stencil_count; s++) {
    for (int32_t c = 0; c < template_copies(s); c++) {
      if (w->status[s][c] == 1) {
        X->positions[s][2 * c] = E->positions[s][2 * c];
        X->positions[s][2 * c + 1] = E->positions[s][2 * c + 1];
        X->angles[s][c] = E->angles[s][c];
        X->not_placed[s][c] = 0;
      } else {
        X->not_placed[s][c] = 1;
      }
    }
  }
  g_worst = 0;
  for (int32_t i = 1; i < g_list_count; i++)
    if (g_entries[i].score > g_entries[g_worst].score) g_worst = i;
}

/* Resets the work entry for the next marker. */
static void clear_entry(TemplateEntry *E) {
  E->score = 0.0;
  for (int32_t s = 1; s <= stencil_count; s++) {
    size_t c = (size_t)template_copies(s);
    memset(E->positions[s], 0, 2 * c * sizeof(double));
    memset(E->angles[s], 0, c * sizeof(double));
    memset(E->not_placed[s], 0, c * sizeof(int32_t));
  }
}

/* One stored marker from the supplier: 0 it came, 1 there are no more. */
static int32_t next_marker(MarkerTemplate *t, int32_t *pRc) {
  if (!g_template_supplier) return 1;
  const double *const *aPolys = nullptr;
  const int32_t *aCounts = nullptr;
  int32_t n = 0;
  NestStoredMarker info = {0.0, nullptr, nullptr};
  if (g_template_supplier(&aPolys, &aCounts, &n, &info) != 0) return 1;
  if (copy_marker(aPolys, aCounts, n, &info, t) != 0) *pRc = 99;
  return 0;
}

int32_t template_list_next(double ***paaPositions, double ***paaAngles,
                           int32_t ***paaNotPlaced, int32_t N, int32_t continuing) {
  NEST_COUNT_CALL();
  if (continuing) {
    if (g_list_count - 1 <= g_handed || !g_entries) {
      *paaPositions = nullptr;
      *paaAngles = nullptr;
      *paaNotPlaced = nullptr;
      return 1;
    }
    g_handed++;
    *paaPositions = g_entries[g_handed].positions;
    *paaAngles = g_entries[g_handed].angles;
    *paaNotPlaced = g_entries[g_handed].not_placed;
    return 0;
  }
  if (N < 1) return 1;
  void *hTopical = nullptr, *hBest = nullptr;
  display_open(0, 0, 0, 0, "Database Algorithm (DB): Topical Pattern", &hTopical);
  display_open(0, 0, 0, 0, "Database Algorithm (DB): Best Pattern", &hBest);
  template_list_release();
  int32_t rc = 0;
  g_entries = (TemplateEntry *)ne_calloc((size_t)N + 1, sizeof(TemplateEntry));
  if (!g_entries) rc = 99;
  else g_entry_alloc = N + 1, g_entry_stencils = stencil_count;
  for (int32_t i = 0; rc == 0 && i <= N; i++) rc = alloc_entry_arrays(&g_entries[i]);
  double W = current_surface_width;
  while (rc == 0) {
    MarkerTemplate t = {};
    if (next_marker(&t, &rc) != 0) break;
    /* a marker made for another width ends the collection */
    if (rc != 0 || !(t.width - TEMPLATE_WIDTH_TOLERANCE <= W &&
                     W <= t.width + TEMPLATE_WIDTH_TOLERANCE)) {
      free_marker(&t);
      break;
    }
    TemplateEntry *E = &g_entries[g_list_count];
    clear_entry(E);
    MatchState w = {};
    rc = alloc_match(&w);
    if (rc == 0) {
      w.competitive = 1;
      match_by_code(&w, E, &t);
      rc = match_by_overlap(&w, E, &t);
    }
    if (rc == 0) rc = lay_out(&w, E, W, N);
    if (rc == 0) keep_layout(&w, E, N);
    free_match(&w);
    free_marker(&t);
  }
  if (rc != 0) {
    append_error_entry("template_list_next", dl, nCallCount, "not enough memory");
    template_list_release();
    return 1;
  }
  if (g_list_count == 0) return 1;
  qsort(g_entries, (size_t)g_list_count, sizeof(TemplateEntry), compare_entry_score);
  g_handed = 0;
  *paaPositions = g_entries[0].positions;
  *paaAngles = g_entries[0].angles;
  *paaNotPlaced = g_entries[0].not_placed;
  return 0;
}
