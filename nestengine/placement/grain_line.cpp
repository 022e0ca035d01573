/* grain_line.cpp: grain direction, grain-line correction and left/right partner positions. */
#include "nestengine/placement/grain_line.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/free_intervals.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_relation.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"

#define GRAIN_TURN_MIN 1e-4     /* a smaller mean grain angle leaves the stencil unturned */
#define BAND_TOLERANCE 1e-9
#define GIVE_UP_WIDTHS 100.0    /* a search this many widths away without a legal position ends */
#define NO_MOVE 1e98

int32_t mean_grain_angle(double x1, double x2, double *pAngle) {
  NEST_COUNT_CALL();
  *pAngle = 0.0;
  if (!g_grain_line || g_grain_line_count < 2 || !(x2 > x1)) return 0;
  double sum = 0.0;
  const double *g = g_grain_line;
  for (int32_t i = 1; i < g_grain_line_count; i++) {
    double xa = g[2 * (i - 1)], xb = g[2 * i];
    if (x1 < xb) {
      double a = angle_to_point(xa, g[2 * (i - 1) + 1], xb, g[2 * i + 1]);
      if (a >= 1.5 * M_PI) a -= 2.0 * M_PI;
      double covered = fmin(xb, x2) - fmax(xa, x1);
      if (covered > 0.0) sum += covered * a;
    }
    if (xb >= x2) break;
  }
  *pAngle = sum / (x2 - x1);
  return 0;
}

int32_t lr_partner_position(int32_t k, const double *pSurface, double x, double y, int32_t flip,
                            double angle, double *pOut, int32_t partner_flip,
                            double partner_angle) {
  NEST_COUNT_CALL();
  if (k < 1 || k > stencil_count) return 1;
  int32_t p = stencil_table[k].lr_partner;
  /* Open fabric has no mirror across the band: there is no partner position to give. */
  if (p < 1 || p > stencil_count || (layer_type != 1 && layer_type != 2)) return 1;
  const StencilRec *sk = &stencil_table[k], *sp = &stencil_table[p];
  double kxmin, kymax, pxmin, pymax;
  bestimme_extremwerte_einer_flip_dreh_schabl(k, flip, angle, EXTREMES_REQUEST, nullptr, &kxmin,
                                              nullptr, nullptr, &kymax, nullptr, nullptr);
  bestimme_extremwerte_einer_flip_dreh_schabl(p, partner_flip, partner_angle, EXTREMES_REQUEST,
                                              nullptr, &pxmin, nullptr, nullptr, &pymax,
                                              nullptr, nullptr);
  double ymin = pSurface[1], ymax = pSurface[3];
  pOut[0] = x - (sk->ref_x - kxmin) + (sp->ref_x - pxmin);
  pOut[1] = (ymax - (y - ymin)) + (sp->ref_y - pymax) - (kymax - sk->ref_y);
  return 0;
}

int32_t mirror_partner_position(int32_t P, const SurfaceBox *pBox, const double *pPos,
                                int32_t flip, double angle, double *pOut, int32_t own_flip,
                                double own_angle, int32_t own) {
  NEST_COUNT_CALL();
  if (P < 1 || P > stencil_count || own < 1 || own > stencil_count) return 1;
  const StencilRec *sp = &stencil_table[P], *so = &stencil_table[own];
  double pxmin, pymax, oxmin, oymin;
  bestimme_extremwerte_einer_flip_dreh_schabl(P, flip, angle, EXTREMES_REQUEST, nullptr, &pxmin,
                                              nullptr, nullptr, &pymax, nullptr, nullptr);
  bestimme_extremwerte_einer_flip_dreh_schabl(own, own_flip, own_angle, EXTREMES_REQUEST,
                                              nullptr, &oxmin, nullptr, &oymin, nullptr,
                                              nullptr, nullptr);
  double left = pPos[0] - (sp->ref_x - pxmin);
  double top = pPos[1] + (pymax - sp->ref_y);
  double bottom = pBox->min_y + pBox->max_y - top;
  pOut[0] = left + (so->ref_x - oxmin);
  pOut[1] = bottom + (so->ref_y - oymin);
  return 0;
}

static int32_t first_entry(const PlacementRec *pPlaz, int32_t k) {
  if (!pPlaz->stencil_entries || k < 1 || k > pPlaz->stencil_count) return 0;
  if (pPlaz->stencil_entry_counts[k] < 1) return 0;
  return pPlaz->stencil_entries[k][0];
}

int32_t is_pair_leader(const PlacementRec *pPlaz, int32_t k) {
  if (layer_type != 1 && layer_type != 2) return 0;
  int32_t e = first_entry(pPlaz, k);
  return e > 0 && pPlaz->dl_role && pPlaz->dl_role[e] != PLAZ_ROLE_NONE;
}

/* A working outline: points, count, area, extremes and inner point. */
typedef struct WorkOutline {
  double *pts;
  int32_t n;
  double area;
  int32_t ext[4];
  double inner[2];
} WorkOutline;

static void measure(WorkOutline *w) {
  polygon_extreme_vertices(w->pts, w->n, w->ext);
}
static double wx(const WorkOutline *w, int32_t e) { return w->pts[2 * w->ext[e]]; }
static double wy(const WorkOutline *w, int32_t e) { return w->pts[2 * w->ext[e] + 1]; }

/* Brings a copy of stencil k's outline (and its inner point) to the pose. */
static void pose_outline(WorkOutline *w, const StencilOutlineRec *o, const StencilRec *s,
                         double x, double y, int32_t flip, double angle) {
  memcpy(w->pts, o->pts, (size_t)o->count * 2 * sizeof(double));
  w->inner[0] = o->inner_x;
  w->inner[1] = o->inner_y;
  place_polygon(w->pts, nullptr, o->count, s->ref_x, s->ref_y, 0, 0.0, x, y, flip, angle);
  place_polygon(w->inner, nullptr, 1, s->ref_x, s->ref_y, 0, 0.0, x, y, flip, angle);
  measure(w);
}

/* One obstacle or placed entry as the tests see it. */
typedef struct Blocker {
  const double *pts;
  int32_t n;
  double area;
  int32_t ext[4];
  double inner[2];
  double box[4];  /* min x, min y, max x, max y */
} Blocker;

/* The inner point when it is known, else null (the relation test then finds one). */
static const double *known_inner(const double *p) {
  return isfinite(p[0]) && isfinite(p[1]) && fabs(p[0]) < 1e98 && fabs(p[1]) < 1e98 ? p
                                                                                   : nullptr;
}

/* 1 when Q and the blocker overlap: the smaller is tested for lying inside the other, with the
   edge test. */
static int32_t overlaps(const WorkOutline *q, const Blocker *b) {
  double qb[4] = {wx(q, EXTREME_MIN_X), wy(q, EXTREME_MIN_Y), wx(q, EXTREME_MAX_X),
                  wy(q, EXTREME_MAX_Y)};
  if (!(qb[0] < b->box[2] && b->box[0] < qb[2] && qb[1] < b->box[3] && b->box[1] < qb[3]))
    return 0;
  int32_t rel = 2, touch = 0;
  if (fabs(q->area) <= fabs(b->area))
    polygon_relation_by_area(q->pts, fabs(q->area), q->ext, known_inner(q->inner), q->n, b->pts,
                             fabs(b->area), b->ext, b->n, 0, 0, &rel, &touch);
  else
    polygon_relation_by_area(b->pts, fabs(b->area), b->ext, known_inner(b->inner), b->n, q->pts,
                             fabs(q->area), q->ext, q->n, 0, 0, &rel, &touch);
  return rel != 2;
}

static void box_of(Blocker *b) {
  b->box[0] = b->pts[2 * b->ext[EXTREME_MIN_X]];
  b->box[1] = b->pts[2 * b->ext[EXTREME_MIN_Y] + 1];
  b->box[2] = b->pts[2 * b->ext[EXTREME_MAX_X]];
  b->box[3] = b->pts[2 * b->ext[EXTREME_MAX_Y] + 1];
}

/* The obstacles (mirrored into the lower half too for a pair leader) and the placed entries.
   *ppOwned holds the mirrored copies' points. Returns the count, or -1 when memory is short. */
static int32_t collect_blockers(const PlacementRec *pPlaz, int32_t bLeader, Blocker **ppOut,
                                double ***ppOwned, int32_t *pOwned) {
  int32_t nMax = surface_obstacle_count * 2 + pPlaz->count + 1;
  Blocker *a = (Blocker *)ne_calloc((size_t)nMax, sizeof(Blocker));
  double **owned = (double **)ne_calloc((size_t)surface_obstacle_count + 1, sizeof(double *));
  if (!a || !owned) {
    ne_free(a);
    ne_free(owned);
    return -1;
  }
  int32_t n = 0, nOwned = 0;
  double W = g_surface_box.max_y;
  double l1[2] = {0.0, W * 0.5}, l2[2] = {500.0, W * 0.5};
  for (int32_t h = 0; h < surface_obstacle_count; h++) {
    const StencilOutlineRec *o = &surface_obstacles[h].outline;
    if (!o->pts || o->count < 3) continue;
    Blocker *b = &a[n++];
    b->pts = o->pts;
    b->n = o->count;
    b->area = o->area;
    if (!(fabs(b->area) < 1e98)) polygon_signed_area(o->pts, o->count, &b->area);
    polygon_extreme_vertices(o->pts, o->count, b->ext);
    b->inner[0] = o->inner_x;
    b->inner[1] = o->inner_y;
    box_of(b);
    if (!bLeader) continue;
    double *m = nullptr;
    int32_t nm = 0;
    if (mirror_polygon_about_line(o->pts, nullptr, o->count, &m, nullptr, &nm, l1, l2) != 0) {
      for (int32_t i = 0; i < nOwned; i++) ne_free(owned[i]);
      ne_free(owned);
      ne_free(a);
      return -1;
    }
    owned[nOwned++] = m;
    Blocker *c = &a[n++];
    *c = *b;
    c->pts = m;
    c->n = nm;
    c->inner[1] = W - o->inner_y;
    polygon_extreme_vertices(m, nm, c->ext);
    box_of(c);
  }
  for (int32_t j = 1; j <= pPlaz->count; j++) {
    if (!pPlaz->placed[j] || !pPlaz->outline || !pPlaz->outline[j] || pPlaz->outline_count[j] < 3)
      continue;
    int32_t s = pPlaz->stencil[j];
    if (s < 1 || s > stencil_count) continue;
    Blocker *b = &a[n++];
    b->pts = pPlaz->outline[j];
    b->n = pPlaz->outline_count[j];
    b->area = pPlaz->area[j];
    if (!(fabs(b->area) > 0.0)) polygon_signed_area(b->pts, b->n, &b->area);
    polygon_extreme_vertices(b->pts, b->n, b->ext);
    const StencilOutlineRec *o = stencil_table[s].outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
    b->inner[0] = o->inner_x;
    b->inner[1] = o->inner_y;
    place_polygon(b->inner, nullptr, 1, stencil_table[s].ref_x, stencil_table[s].ref_y, 0, 0.0,
                  pPlaz->position[2 * j], pPlaz->position[2 * j + 1], pPlaz->flip[j],
                  pPlaz->angle[j]);
    box_of(b);
  }
  *ppOut = a;
  *ppOwned = owned;
  *pOwned = nOwned;
  return n;
}

/* 1 when Q lies in the band (the lower half for a pair leader) and meets no blocker. */
static int32_t legal(const WorkOutline *q, const Blocker *a, int32_t n, int32_t bLeader) {
  const SurfaceBox *s = &g_surface_box;
  if (!(wx(q, EXTREME_MIN_X) > s->min_x - BAND_TOLERANCE &&
        wy(q, EXTREME_MIN_Y) > s->min_y - BAND_TOLERANCE &&
        wy(q, EXTREME_MAX_Y) < s->max_y + BAND_TOLERANCE))
    return 0;
  if (bLeader && wy(q, EXTREME_MAX_Y) > (s->min_y + s->max_y) * 0.5 + BAND_TOLERANCE) return 0;
  for (int32_t i = 0; i < n; i++)
    if (overlaps(q, &a[i])) return 0;
  return 1;
}

/* Narrows the interval list (*pIv, *pCt, *pN) to its intersection with (bi, bc, nb); frees
   the old list and the given one. 99 when memory is short (the list is then freed). */
static int32_t narrow_moves(double **pIv, double **pCt, int32_t *pN, double *bi, double *bc,
                            int32_t nb) {
  double *ri = nullptr, *rc = nullptr;
  int32_t nr = 0;
  int32_t rcode = intersect_interval_lists(*pIv, *pCt, *pN, bi, bc, nb, &ri, &rc, &nr);
  ne_free(bi);
  ne_free(bc);
  ne_free(*pIv);
  ne_free(*pCt);
  *pIv = ri;
  *pCt = rc;
  *pN = nr;
  return rcode != 0 ? 99 : 0;
}

/* The free moves of P along the direction d inside the band [bottom, top] of the surface and
   outside the blockers: a new interval list (*ppIv, *ppCt, *pN). 99 when memory is short. */
static int32_t free_moves(const WorkOutline *p, const Blocker *a, int32_t n, double bottom,
                          double top, double d, double **ppIv, double **ppCt, int32_t *pN) {
  *ppIv = *ppCt = nullptr;
  *pN = 0;
  const SurfaceBox *s = &g_surface_box;
  double pxmin = wx(p, EXTREME_MIN_X), pxmax = wx(p, EXTREME_MAX_X);
  double pymin = wy(p, EXTREME_MIN_Y), pymax = wy(p, EXTREME_MAX_Y);
  /* Inside the surface rectangle: from the boxes, exactly, also while P touches an edge that
     runs along the move. */
  double lo = -1e99, hi = 1e99;
  double c[2] = {cos(d), sin(d)};
  double aMin[2] = {s->min_x, bottom}, aMax[2] = {s->max_x, top};
  double aPMin[2] = {pxmin, pymin}, aPMax[2] = {pxmax, pymax};
  for (int32_t ax = 0; ax < 2; ax++) {
    if (fabs(c[ax]) < 1e-12) continue;
    double t1 = (aMin[ax] - aPMin[ax]) / c[ax], t2 = (aMax[ax] - aPMax[ax]) / c[ax];
    lo = fmax(lo, fmin(t1, t2));
    hi = fmin(hi, fmax(t1, t2));
  }
  if (!(lo <= hi)) return 0;
  double *iv = (double *)ne_malloc(2 * sizeof(double));
  double *ct = (double *)ne_calloc(4, sizeof(double));
  if (!iv || !ct) {
    ne_free(iv);
    ne_free(ct);
    return 99;
  }
  iv[0] = lo;
  iv[1] = hi;
  int32_t nIv = 1;
  int32_t bUp = fabs(d - M_PI / 2) < 1e-12 || fabs(d - 3 * M_PI / 2) < 1e-12;
  int32_t bAlong = d <= M_PI / 40 || d >= 2 * M_PI - M_PI / 40;
  for (int32_t i = 0; i < n && nIv > 0; i++) {
    const Blocker *b = &a[i];
    if (bUp && !(b->box[0] < pxmax && pxmin < b->box[2])) continue;
    if (bAlong) {
      double h = b->box[3] - b->box[1];
      if (!(b->box[1] - h < pymax && pymin < b->box[3] + h)) continue;
    }
    double *bi = nullptr, *bc = nullptr;
    int32_t nb = 0;
    if (free_intervals_along_direction(p->pts, p->n, nullptr, b->pts, b->n, 0, d, FREE_OUTSIDE,
                                       &bi, &bc, &nb) != 0) {
      ne_free(iv);
      ne_free(ct);
      return 99;
    }
    if (narrow_moves(&iv, &ct, &nIv, bi, bc, nb) != 0) return 99;
  }
  *ppIv = iv;
  *ppCt = ct;
  *pN = nIv;
  return 0;
}

/* The move of P along d into the nearest contact (the end of the free interval around 0 that
   is nearest to 0), with the carried partner (or null) moving along 2pi - d in the upper half.
   *pT NO_MOVE or more when there is none. 99 when memory is short. */
static int32_t contact_move(const WorkOutline *p, const WorkOutline *partner, const Blocker *a,
                            int32_t n, int32_t bLeader, double d, double *pT) {
  *pT = 1e99;
  const SurfaceBox *s = &g_surface_box;
  double mid = (s->min_y + s->max_y) * 0.5;
  double *iv = nullptr, *ct = nullptr;
  int32_t nIv = 0;
  if (free_moves(p, a, n, s->min_y, bLeader ? mid : s->max_y, d, &iv, &ct, &nIv) != 0)
    return 99;
  if (partner && nIv > 0) {
    double *pi = nullptr, *pc = nullptr;
    int32_t np = 0;
    double dp = fmod(2 * M_PI - d, 2 * M_PI);
    if (free_moves(partner, a, n, mid, s->max_y, dp, &pi, &pc, &np) != 0) {
      ne_free(iv);
      ne_free(ct);
      return 99;
    }
    if (narrow_moves(&iv, &ct, &nIv, pi, pc, np) != 0) return 99;
  }
  for (int32_t i = 0; i < nIv; i++) {
    double lo = iv[2 * i], hi = iv[2 * i + 1];
    if (!(lo < 1e-6 && hi > -1e-6)) continue;
    double t = lo;
    if (fabs(hi) < fabs(lo)) t = hi;
    if (fabs(t) < fabs(*pT)) *pT = t;
  }
  ne_free(iv);
  ne_free(ct);
  return 0;
}

/* The carried partner of a stencil: its outline and pose. */
typedef struct CarriedPartner {
  int32_t stencil;             /* 0: none carried */
  int32_t flip;
  const StencilOutlineRec *outline;
  WorkOutline w;
} CarriedPartner;

/* Poses the carried partner for the stencil at (x, y, flip, angle); the partner lies mirrored
   (its angle the stencil's turned back). Returns 0, 1 when it has no position. */
static int32_t pose_partner(CarriedPartner *cp, int32_t k, double x, double y, int32_t flip,
                            double angle) {
  const SurfaceBox *s = &g_surface_box;
  double surface[4] = {s->min_x, s->min_y, s->max_x, s->max_y};
  double pa = fmod(2 * M_PI - fmod(angle, 2 * M_PI), 2 * M_PI), out[2];
  if (lr_partner_position(k, surface, x, y, flip, angle, out, cp->flip, pa) != 0) return 1;
  pose_outline(&cp->w, cp->outline, &stencil_table[cp->stencil], out[0], out[1], cp->flip, pa);
  return 0;
}

/* 1 when the carried partner lies in the band and meets no blocker. */
static int32_t partner_legal(const WorkOutline *w, const Blocker *a, int32_t n) {
  const SurfaceBox *s = &g_surface_box;
  if (wx(w, EXTREME_MIN_X) < s->min_x - BAND_TOLERANCE ||
      wy(w, EXTREME_MIN_Y) < s->min_y - BAND_TOLERANCE ||
      wy(w, EXTREME_MAX_Y) > s->max_y + BAND_TOLERANCE)
    return 0;
  for (int32_t i = 0; i < n; i++)
    if (overlaps(w, &a[i])) return 0;
  return 1;
}

int32_t follow_grain_line(const PlacementRec *pPlaz, int32_t k, double *pPosition,
                          double *pAngle, int32_t *pFound) {
  NEST_COUNT_CALL();
  *pFound = 0;
  if (k < 1 || k > stencil_count) return 1;
  const StencilRec *s = &stencil_table[k];
  if (s->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER] < 1) return 1;
  const StencilOutlineRec *o = s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
  if (!o || !o->pts || o->count < 3) return 1;
  int32_t e = first_entry(pPlaz, k);
  int32_t flip = e > 0 ? pPlaz->flip[e] : 0;
  int32_t bLeader = is_pair_leader(pPlaz, k);
  double x0 = pPosition[0], y0 = pPosition[1], a = *pAngle;

  WorkOutline p{}, q{};
  p.pts = (double *)ne_malloc((size_t)o->count * 2 * sizeof(double));
  q.pts = (double *)ne_malloc((size_t)o->count * 2 * sizeof(double));
  /* With the grain line's partner priority the left/right partner is carried along: it must
     find room at its mirrored position too. */
  CarriedPartner cp{};
  int32_t pk = s->lr_partner;
  if (s->lr_role != 0 && (layer_type == 1 || layer_type == 2) && grain_partner_mode == 1 &&
      pk >= 1 && pk <= stencil_count &&
      stencil_table[pk].outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER] > 0) {
    const StencilOutlineRec *po = stencil_table[pk].outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0];
    if (po && po->pts && po->count >= 3) {
      int32_t pe = first_entry(pPlaz, pk);
      cp.stencil = pk;
      cp.flip = pe > 0 ? pPlaz->flip[pe] : 0;
      cp.outline = po;
      cp.w.n = po->count;
      cp.w.area = po->area > 0.0 && po->area < 1e98 ? po->area : stencil_table[pk].area;
      cp.w.pts = (double *)ne_malloc((size_t)po->count * 2 * sizeof(double));
      if (!cp.w.pts) {
        ne_free(p.pts);  /* reported as memory short below */
        p.pts = nullptr;
      }
    }
  }
  Blocker *aBlock = nullptr;
  double **owned = nullptr;
  int32_t nOwned = 0;
  int32_t nBlock = (p.pts && q.pts) ? collect_blockers(pPlaz, bLeader, &aBlock, &owned, &nOwned)
                                    : -1;
  int32_t result = 1;
  if (nBlock < 0) {
    result = 99;
  } else {
    p.n = q.n = o->count;
    p.area = q.area = o->area > 0.0 && o->area < 1e98 ? o->area : s->area;
    pose_outline(&p, o, s, x0, y0, flip, a);
    double xmin0 = wx(&p, EXTREME_MIN_X), xmax0 = wx(&p, EXTREME_MAX_X);
    double ymin0 = wy(&p, EXTREME_MIN_Y), ymax0 = wy(&p, EXTREME_MAX_Y);
    double w0 = xmax0 - xmin0, h0 = ymax0 - ymin0;
    double sx = 0.0125 * w0, sy = 0.05 * h0;
    int32_t nyMoves = 40, bCoarse = 0, bBest = 0;
    double best = 1e99, bx = 0.0, by = 0.0, ba = a;
    double cx = x0 - 2.0 * sx, cy = y0;
    int32_t m = 0;
    while (w0 > 0.0 && h0 > 0.0) {
      pose_outline(&p, o, s, cx, cy, flip, a);
      double g = 0.0;
      mean_grain_angle(wx(&p, EXTREME_MIN_X), wx(&p, EXTREME_MAX_X), &g);
      memcpy(q.pts, p.pts, (size_t)p.n * 2 * sizeof(double));
      q.inner[0] = p.inner[0];
      q.inner[1] = p.inner[1];
      if (fabs(g) >= GRAIN_TURN_MIN) {
        rotate_polygon_about(q.pts, q.n, cx, cy, g, 1);
        rotate_polygon_about(q.inner, 1, cx, cy, g, 1);
      } else {
        g = 0.0;
      }
      measure(&q);
      int32_t bLegal = legal(&q, aBlock, nBlock, bLeader);
      if (bLegal && cp.stencil)
        bLegal = pose_partner(&cp, k, cx, cy, flip, a + g) == 0 &&
                 partner_legal(&cp.w, aBlock, nBlock);
      if (bLegal) {
        double d = fabs(wx(&q, EXTREME_MIN_X) - xmin0) + fabs(wx(&q, EXTREME_MAX_X) - xmax0) +
                   fabs(wy(&q, EXTREME_MIN_Y) - ymin0) + fabs(wy(&q, EXTREME_MAX_Y) - ymax0);
        if (d < best) {
          best = d;
          bx = cx;
          by = cy;
          ba = a + g;
          bBest = 1;
        }
      }
      if (bBest && best < 0.025 * (w0 + h0)) break;
      double dist = fabs(cx - x0);
      if (bBest && dist > 0.2 * w0) break;
      if (!bBest && dist > GIVE_UP_WIDTHS * w0) break;
      if (!bBest && !bCoarse && dist > 0.2 * w0) {
        bCoarse = 1;
        sx = 0.1 * w0;
        sy = 2.0 * h0;
        nyMoves = 2;
        m = nyMoves;  /* the next move starts a column */
      }
      if (m < nyMoves) {
        m++;
        cy = y0 + ((m % 2) ? (m + 1) / 2 : -(m / 2)) * sy;
      } else {
        m = 0;
        cx += sx;
        cy = y0;
      }
    }
    if (bBest) {
      pose_outline(&p, o, s, bx, by, flip, ba);
      double g = 0.0;
      mean_grain_angle(wx(&p, EXTREME_MIN_X), wx(&p, EXTREME_MAX_X), &g);
      g = fmod(g, 2.0 * M_PI);
      if (g < 0.0) g += 2.0 * M_PI;
      double aDir[2] = {g, M_PI / 2};
      result = 0;
      int32_t bCarry = cp.stencil && pose_partner(&cp, k, bx, by, flip, ba) == 0;
      for (double d : aDir) {
        double t = 1e99;
        if (contact_move(&p, bCarry ? &cp.w : nullptr, aBlock, nBlock, bLeader, d, &t) != 0) {
          result = 99;
          break;
        }
        if (!(fabs(t) < NO_MOVE)) continue;
        double dx = t * cos(d), dy = t * sin(d);
        for (int32_t i = 0; i < p.n; i++) {
          p.pts[2 * i] += dx;
          p.pts[2 * i + 1] += dy;
        }
        p.inner[0] += dx;
        p.inner[1] += dy;
        bx += dx;
        by += dy;
        for (int32_t i = 0; bCarry && i < cp.w.n; i++) {
          cp.w.pts[2 * i] += dx;  /* the mirrored move: along 2pi - d */
          cp.w.pts[2 * i + 1] -= dy;
        }
      }
      if (result == 0) {
        pPosition[0] = bx;
        pPosition[1] = by;
        *pAngle = ba;
        *pFound = 1;
      }
    }
  }
  for (int32_t i = 0; i < nOwned; i++) ne_free(owned[i]);
  ne_free(owned);
  ne_free(aBlock);
  ne_free(p.pts);
  ne_free(q.pts);
  ne_free(cp.w.pts);
  return result;
}
