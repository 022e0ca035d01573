/* pattern_snapping.cpp: pattern points and the irregular pattern grid. */
#include "nestengine/placement/pattern_snapping.h"

#include <math.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_relation.h"
#include "nestengine/foundation/segment_clip.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/hodographs/alignment.h"
#include "nestengine/placement/grain_line.h"

// Finds the nearest place where a stencil agrees with a repeating fabric pattern.
// snap_stencil_to_pattern steps over the repeat in a growing square spiral around the proposal;
// each candidate is shifted to a measured corner through irregular_pattern_cell, turned with the
// grain where needed, and tested by region_of when unturned or turned_meets when turned. The
// closest legal candidate is written back only when the search ends. Repeat sizes, measured grid,
// grain lines, surface box and obstacles are globals that must be set before the call.
#define RELATION_SIMULTANEOUS_ROTATION 512

int32_t first_pattern_relation(int32_t k, int32_t *pIndex) {
  NEST_COUNT_CALL();
  *pIndex = -1;
  if (k < 1 || k > stencil_count) return 1;
  const StencilRec *s = &stencil_table[k];
  for (int32_t r = 0; r < s->relation_count; r++) {
    if (s->relations[r].type != RELATION_SIMULTANEOUS_ROTATION) {
      *pIndex = r;
      return 0;
    }
  }
  return 1;
}

// The outputs are filled as far as the work gets, so a return of 1 can still come with a valid
// entry, point or cell. The entry is written first, then the point, then the cell indices, before
// the grid itself is checked.
int32_t irregular_pattern_cell(int32_t k, double x, double y, double angle, int32_t *pEntry,
                               double *pPoint, int32_t *pI, int32_t *pJ) {
  NEST_COUNT_CALL();
  int32_t r = -1;
  int32_t rc = first_pattern_relation(k, &r);
  if (pEntry) *pEntry = r;
  if (rc != 0) return 1;
  const StencilRec *s = &stencil_table[k];
  double p[2] = {s->relations[r].x, s->relations[r].y};
  move_polygon(p, 1, s->ref_x, s->ref_y, 0.0, x, y, angle);
  if (pPoint) {
    pPoint[0] = p[0];
    pPoint[1] = p[1];
  }
  if (g_rapport_x == 0.0 || g_rapport_y == 0.0) return 1;
  // Adding 0.5 before floor picks the nearest line. With a repeat of 50 and an offset of 10, a
  // point at 84 gives 1.98 and cell 1, while 85 gives exactly 2 and cell 2.
  double fi = floor((p[0] - g_rapport_offset_x) / g_rapport_x + 0.5);
  double fj = floor((p[1] - g_rapport_offset_y) / g_rapport_y + 0.5);
  // Checked before the casts, because converting a double outside the int32_t range is undefined;
  // written as a negation so that NaN fails too. An index of -1 passes here and is turned down by
  // the grid test at the end.
  if (!(fi >= -1.0 && fi <= 2147483647.0 && fj >= -1.0 && fj <= 2147483647.0)) return 1;
  int32_t i = (int32_t)fi, j = (int32_t)fj;
  if (pI) *pI = i;
  if (pJ) *pJ = j;
  if (!g_irregular_pattern) return 1;
  return (i >= 0 && i < g_irregular_pattern_rows && j >= 0 && j < g_irregular_pattern_columns)
             ? 0
             : 1;
}

// Limits the search only while no legal candidate is known; after that the spiral ends by itself.
#define SNAP_GIVE_UP_MOVES 1000000
#define BAND_TOLERANCE 1e-9
#define GRAIN_TURN_MIN 1e-4

/* The nearest repeat line to v (half a period rounds forwards); v itself without a period. */
static double repeat_start(double v, double origin, double period) {
  if (period == 0.0) return v;
  // fmod keeps the sign of its first argument, so a negative remainder is lifted into the period.
  // With origin 10 and period 50, v = 84 leaves 24 and goes back to 60, v = 85 leaves 25 and goes
  // on to 110, and v = -5 leaves -15, lifted to 35, and goes on to 10.
  double r = fmod(v - origin, period);
  if (r < 0.0) r += period;
  return r >= 0.5 * period ? v + period - r : v - r;
}

/* The region whose outline holds (x, y), boundary included, outside its holes; -1 none. */
static int32_t region_of(double x, double y, double **aRegions, const int32_t *aRegionCounts,
                         int32_t nRegions, double ***aHoles, int32_t **aHoleCounts,
                         const int32_t *aHolesPerRegion) {
  for (int32_t r = 0; r < nRegions; r++) {
    int32_t flag = 1;
    // Outside means a return of 0 with a nonzero flag, and inside a hole means both nonzero. A
    // zero flag therefore keeps the point in the region in both tests, so the edge of a hole still
    // belongs to the region.
    if (point_in_polygon(x, y, aRegions[r], aRegionCounts[r], 6, &flag) == 0 && flag != 0)
      continue;
    int32_t bInHole = 0;
    for (int32_t h = 0; aHoles && aHolesPerRegion && h < aHolesPerRegion[r] && !bInHole; h++) {
      int32_t hf = 1;
      if (point_in_polygon(x, y, aHoles[r][h], aHoleCounts[r][h], 6, &hf) != 0 && hf != 0)
        bInHole = 1;
    }
    if (!bInHole) return r;
  }
  return -1;
}

/* The first crossing of the line through (x, y) along (dx, dy) with the outline: 1 found. */
static int32_t first_crossing(const double *aPts, int32_t n, double x, double y, double dx,
                              double dy, double *pX, double *pY) {
  // The line is clipped at its full length, so (x, y) only fixes where it runs and the length of
  // (dx, dy) does not matter.
  double aSeg[4] = {x, y, x + dx, y + dy};
  double *aIn = nullptr;
  int32_t nIn = 0;
  if (clip_segment_by_polygon(aPts, n, aSeg, CLIP_LINE, &aIn, &nIn, nullptr, nullptr) != 0)
    return 0;
  int32_t bFound = nIn > 0;
  if (bFound) {
    *pX = aIn[0];
    *pY = aIn[1];
  }
  ne_free(aIn);
  return bFound;
}

/* 1 when the turned outline (box qb: min x, min y, max x, max y; area qa) meets the outline
   b: crossing boundaries, or one box inside the other where that one is the smaller. */
static int32_t turned_meets(const double *q, int32_t nq, const double *qb, double qa,
                            const double *b, int32_t nb, const int32_t *bext, double ba) {
  double bb[4] = {b[2 * bext[EXTREME_MIN_X]], b[2 * bext[EXTREME_MIN_Y] + 1],
                  b[2 * bext[EXTREME_MAX_X]], b[2 * bext[EXTREME_MAX_Y] + 1]};
  // Strict comparisons: boxes that merely share an edge do not meet, so pieces may lie flush
  // against each other.
  if (!(qb[0] < bb[2] && bb[0] < qb[2] && qb[1] < bb[3] && bb[1] < qb[3])) return 0;
  int32_t meet = POLYGONS_APART;
  polygons_intersect(q, nullptr, nq, 0, b, nullptr, nb, 0, &meet);
  if (meet == POLYGONS_OVERLAP) return 1;
  // Catches an outline lying wholly within the other without crossing its boundary. The area
  // comparison makes sure that the enclosed one is not the larger.
  if (ba >= qa && qb[0] >= bb[0] && qb[2] <= bb[2] && qb[1] >= bb[1] && qb[3] <= bb[3]) return 1;
  if (ba <= qa && bb[0] >= qb[0] && bb[2] <= qb[2] && bb[1] >= qb[1] && bb[3] <= qb[3]) return 1;
  return 0;
}

int32_t snap_stencil_to_pattern(const PlacementRec *pPlaz, int32_t k, double **aRegions,
                                const int32_t *aRegionCounts, int32_t nRegions,
                                double ***aHoles, int32_t **aHoleCounts,
                                const int32_t *aHolesPerRegion, double *pPosition, int32_t flip,
                                double *pAngle, int32_t *pFound) {
  NEST_COUNT_CALL();
  *pFound = 0;
  if (surface_pattern == 0 || k < 1 || k > stencil_count) return 0;
  const StencilRec *s = &stencil_table[k];
  if (s->relation_count == 0) return 0;
  int32_t slot = 0;
  if (pPlaz->stencil_entries && k <= pPlaz->stencil_count && pPlaz->stencil_entry_counts[k] > 0)
    slot = pPlaz->stencil_entries[k][0];
  double ox = 0.0, oy = 0.0, px = 0.0, py = 0.0;
  abricht_grid_for_copy(pPlaz, slot, &ox, &oy, &px, &py);
  // Without a repeat in either direction there is nothing to snap to. From here on at most one of
  // the two periods is 0.
  if (px == 0.0 && py == 0.0) return 0;
  double angle = *pAngle;
  double xmin, xmax, ymin, ymax;
  bestimme_extremwerte_einer_flip_dreh_schabl(k, flip, angle, EXTREMES_REQUEST, nullptr, &xmin,
                                              &xmax, &ymin, &ymax, nullptr, nullptr);
  double x0 = pPosition[0], y0 = pPosition[1];
  double bx = repeat_start(x0, ox, px), by = repeat_start(y0, oy, py);
  // A direction without a repeat still needs a step for the spiral: 5 percent of the stencil's
  // extent, so 10 for a width of 200.
  double stepx = px != 0.0 ? px : 0.05 * (xmax - xmin);
  double stepy = py != 0.0 ? py : 0.05 * (ymax - ymin);
  int32_t iPattern = -1;
  int32_t bPatternPoint = first_pattern_relation(k, &iPattern) == 0;
  const StencilOutlineRec *o = s->outline_counts[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER] > 0
                                   ? s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0]
                                   : nullptr;
  double *aCopy = nullptr;
  if (o && o->pts && o->count > 0) {
    aCopy = (double *)ne_malloc((size_t)o->count * 2 * sizeof(double));
    if (!aCopy) return 99;
  }
  // Down, left, up, right, with leg lengths 1, 1, 2, 2, 3, 3 and so on. The first eight moves
  // visit the eight neighbours of the start, beginning with the one below.
  static const double aDir[4][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
  int32_t dir = 0, leg = 1, legMoves = 0, legsDone = 0, bestDir = -1;
  double best = 1e99, bestX = 0.0, bestY = 0.0, bestA = angle;
  const SurfaceBox *sb = &g_surface_box;
  for (int32_t moves = 0;; moves++) {
    // Shift, turn and slide work on copies, so bx and by stay on the regular grid and corrections
    // do not add up from step to step.
    double cx = bx, cy = by, ca = angle;
    /* The measured corner of an irregular pattern. */
    int32_t ci = 0, cj = 0;
    if (g_irregular_pattern &&
        irregular_pattern_cell(k, cx, cy, angle, nullptr, nullptr, &ci, &cj) == 0 &&
        g_irregular_pattern[cj]) {
      const double *pt = &g_irregular_pattern[cj][2 * ci];
      // The shift is the measured corner minus its regular place. With cell 2, a repeat of 50 and
      // an offset of 10, the regular x is 110; a corner measured at 111.5 moves the candidate by
      // 1.5. A direction without a period is left alone.
      if (px != 0.0) cx += pt[0] - (ci * g_rapport_x + g_rapport_offset_x);
      if (py != 0.0) cy += pt[1] - (cj * g_rapport_y + g_rapport_offset_y);
    }
    int32_t bTurned = 0;
    double qb[4] = {0, 0, 0, 0};
    if (g_grain_line_count > 0 && bPatternPoint && aCopy) {
      double g = 0.0;
      // The grain is averaged over the x range the stencil covers at this candidate, so the turn
      // can differ from step to step.
      mean_grain_angle(cx - (s->ref_x - xmin), cx + (xmax - s->ref_x), &g);
      if (fabs(g) >= GRAIN_TURN_MIN) {
        double pp[2] = {s->relations[iPattern].x, s->relations[iPattern].y};
        place_polygon(pp, nullptr, 1, s->ref_x, s->ref_y, 0, 0.0, cx, cy, flip, angle);
        // Copied afresh for each candidate, because placing and turning change the points in
        // place.
        for (int32_t i = 0; i < 2 * o->count; i++) aCopy[i] = o->pts[i];
        place_polygon(aCopy, nullptr, o->count, s->ref_x, s->ref_y, 0, 0.0, cx, cy, flip, angle);
        rotate_polygon_about(aCopy, o->count, pp[0], pp[1], g, 1);
        double c[2] = {cx, cy};
        // Turning about the pattern point keeps that point on the pattern. The reference point
        // moves instead, so it is turned along with the outline to give the position to report.
        rotate_polygon_about(c, 1, pp[0], pp[1], g, 1);
        cx = c[0];
        cy = c[1];
        ca = angle + g;
        bTurned = 1;
        int32_t ext[4];
        polygon_extreme_vertices(aCopy, o->count, ext);
        qb[0] = aCopy[2 * ext[EXTREME_MIN_X]];
        qb[1] = aCopy[2 * ext[EXTREME_MIN_Y] + 1];
        qb[2] = aCopy[2 * ext[EXTREME_MAX_X]];
        qb[3] = aCopy[2 * ext[EXTREME_MAX_Y] + 1];
      }
    }
    int32_t bLegal = 0;
    if (!bTurned) {
      int32_t r = -1;
      if (cx - (s->ref_x - xmin) >= sb->min_x - BAND_TOLERANCE &&
          cy - (s->ref_y - ymin) >= sb->min_y - BAND_TOLERANCE &&
          cy + (ymax - s->ref_y) <= sb->max_y + BAND_TOLERANCE)
        r = region_of(cx, cy, aRegions, aRegionCounts, nRegions, aHoles, aHoleCounts,
                      aHolesPerRegion);
      if (r >= 0) {
        bLegal = 1;
        /* Slide to the region's edge along a direction without a repeat. */
        double sx2 = cx, sy2 = cy;
        // With no x repeat, any x matches the pattern, so the candidate may slide along its row to
        // the region's edge.
        if (px == 0.0 && first_crossing(aRegions[r], aRegionCounts[r], 0.0, cy, 10.0, 0.0,
                                        &sx2, &sy2))
          cx = sx2;
        if (px == 0.0 || py == 0.0) {
          int32_t bFound = py == 0.0 ? first_crossing(aRegions[r], aRegionCounts[r], cx, 0.0,
                                                      0.0, 10.0, &sx2, &sy2)
                                     : first_crossing(aRegions[r], aRegionCounts[r], 0.0, cy,
                                                      10.0, 0.0, &sx2, &sy2);
          if (bFound) {
            cx = sx2;
            cy = sy2;
          }
        }
      }
    } else if (qb[0] > sb->min_x - BAND_TOLERANCE && qb[1] > sb->min_y - BAND_TOLERANCE &&
               qb[3] < sb->max_y + BAND_TOLERANCE) {
      bLegal = 1;
      double qa = fabs(s->area);
      for (int32_t j = 1; j <= pPlaz->count && bLegal; j++) {
        if (!pPlaz->placed[j] || !pPlaz->outline || !pPlaz->outline[j]) continue;
        // The order must follow the EXTREME_ indices that turned_meets uses. A negative first
        // index means the stored extremes cannot be used, and they are worked out from the
        // outline.
        int32_t ext[4] = {pPlaz->min_x_vertex[j], pPlaz->max_x_vertex[j],
                          pPlaz->max_y_vertex[j], pPlaz->min_y_vertex[j]};
        if (ext[0] < 0) polygon_extreme_vertices(pPlaz->outline[j], pPlaz->outline_count[j], ext);
        if (turned_meets(aCopy, o->count, qb, qa, pPlaz->outline[j], pPlaz->outline_count[j],
                         ext, fabs(pPlaz->area[j])))
          bLegal = 0;
      }
      /* The surface's holes are as much in the way as placed pieces. */
      for (int32_t h = 0; h < surface_obstacle_count && bLegal; h++) {
        const StencilOutlineRec *ob = &surface_obstacles[h].outline;
        if (!ob->pts || ob->count < 3) continue;
        int32_t ext[4];
        polygon_extreme_vertices(ob->pts, ob->count, ext);
        double area = ob->area;
        // An area of 1e98 or more, or NaN, counts as not set and is measured from the points; the
        // negated test is what catches NaN.
        if (!(fabs(area) < 1e98)) polygon_signed_area(ob->pts, ob->count, &area);
        if (turned_meets(aCopy, o->count, qb, qa, ob->pts, ob->count, ext, fabs(area)))
          bLegal = 0;
      }
    }
    if (bLegal) {
      // Distance is measured after shift, turn and slide, from the proposal and not from the
      // spiral's centre. On a tie the earlier candidate stays.
      double d2 = (x0 - cx) * (x0 - cx) + (y0 - cy) * (y0 - cy);
      if (d2 < best) {
        best = d2;
        bestX = cx;
        bestY = cy;
        bestA = ca;
        bestDir = dir;
      }
    }
    if (bestDir < 0 && moves > SNAP_GIVE_UP_MOVES) {
      ne_free(aCopy);
      return 1;
    }
    /* The next spiral move; a full revolution after the last improvement ends the search. */
    if (legMoves == leg) {
      legMoves = 0;
      dir = (dir + 1) % 4;
      if (++legsDone % 2 == 0) leg++;
      // A best found at the start, in direction 0, ends the search at the next turn into direction
      // 0, after legs of 1, 1, 2 and 2 moves. Any closer candidate met on the way sets bestDir
      // anew and prolongs the search.
      if (bestDir >= 0 && bestDir == dir) break;
    }
    bx += aDir[dir][0] * stepx;
    by += aDir[dir][1] * stepy;
    legMoves++;
  }
  ne_free(aCopy);
  // Written only on success, so after a return of 1 or 99 the caller's position and angle are
  // unchanged.
  pPosition[0] = bestX;
  pPosition[1] = bestY;
  *pAngle = bestA;
  *pFound = 1;
  return 0;
}

int32_t install_pattern_snapping_hooks(void) {
  irregular_pattern_cell_hook = irregular_pattern_cell;
  return 0;
}
