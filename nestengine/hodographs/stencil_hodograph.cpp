/* stencil_hodograph.cpp: the stencil hodograph, enlarged by a frame and coarsened. */
#include "nestengine/hodographs/stencil_hodograph.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/bulge_arcs.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/convex_hull.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/equidistant_outline.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_cleanup.h"
#include "nestengine/foundation/polygon_distance.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/foundation/vertex_reduction.h"
#include "nestengine/hodographs/alignment.h"
#include "nestengine/hodographs/hodograph.h"

static const char zStencilHodoName[] = "bestimme_schabl_hodograph_vergroebert";

/* Coarse reductions: the vertex targets of the outlines (mode 2) and of A's holes (modes 2, 3,
   4), and the thinning of a hodograph. */
#define COARSE_OUTLINE_TARGET 12
// Both thinning limits scale with the polygon: a hodograph of area 180000 in a box of 300 by 600
// gets the area limit 90 (0.0005 of its area) and the distance limit 20 (the shorter side over
// 15).
#define THIN_AREA_SHARE 0.0005
#define THIN_DISTANCE_DIVISOR 15.0
// Multiplied by the radius before it goes to the arc routine, so the tolerance keeps its
// proportion to the circle: radius 5 gives 0.02.
#define CIRCLE_CHORD_SHARE 0.004
#define CIRCLE_TURN 0.01
// Only the spacing of the two points that define the horizontal mirror line. The line itself is
// set by y0.
#define MIRROR_LINE_LENGTH 100.0

// Indexed by the coarsening mode. Entries 0 and 1 only fill the places, since holes are reduced in
// modes 2 to 4 alone.
static const int32_t aHoleTargets[5] = {0, 0, 12, 8, 4};

/* ---- small routines ------------------------------------------------------------------------ */

int32_t scale_polygon(double *aPts, int32_t n, double factor, const double *pCentre) {
  NEST_COUNT_CALL();
  double cx = pCentre ? pCentre[0] : 0.0, cy = pCentre ? pCentre[1] : 0.0;
  for (int32_t i = 0; i < n; i++) {
    // Works in place on the offset from the centre: with cx = 10 and factor 1.5, x = 14 becomes 10
    // + 4 * 1.5 = 16. An area the caller keeps for the polygon is stale afterwards, because it
    // grows by the square of the factor.
    aPts[2 * i] = cx + (aPts[2 * i] - cx) * factor;
    aPts[2 * i + 1] = cy + (aPts[2 * i + 1] - cy) * factor;
  }
  return 0;
}

// The same mapping as scale_polygon for a single point, so a point scaled with the same factor and
// centre stays in place relative to its polygon. A null centre means the origin.
int32_t scale_point(double *pX, double *pY, double factor, const double *pCentre) {
  NEST_COUNT_CALL();
  double cx = pCentre ? pCentre[0] : 0.0, cy = pCentre ? pCentre[1] : 0.0;
  *pX = cx + (*pX - cx) * factor;
  *pY = cy + (*pY - cy) * factor;
  return 0;
}

// Each outer array may be null, and so may its entries, which lets error paths pass half-built
// sets. An entry that has been handed on must be set to null first, or it would be freed under its
// new owner.
void free_stencil_hodograph(double **aaPolys, int32_t *aCounts, double **aaAngles,
                            double *aAreas, int32_t **aaExtremes, int32_t nPolys) {
  for (int32_t i = 0; i < nPolys; i++) {
    if (aaPolys) ne_free(aaPolys[i]);
    if (aaAngles) ne_free(aaAngles[i]);
    if (aaExtremes) ne_free(aaExtremes[i]);
  }
  ne_free(aaPolys);
  ne_free(aCounts);
  ne_free(aaAngles);
  ne_free(aAreas);
  ne_free(aaExtremes);
}

// Null stands for an empty or missing input as well as for short memory, so callers that test the
// result treat an empty outline as a failure.
static double *copy_doubles(const double *a, int32_t n) {
  if (!a || n < 1) return nullptr;
  double *p = (double *)ne_malloc((size_t)n * sizeof(double));
  if (p) memcpy(p, a, (size_t)n * sizeof(double));
  return p;
}

/* The clockwise (positive) orientation for the engine's polygons. */
static void make_clockwise(double *aPts, double *aAngles, int32_t n) {
  // Starts at 0 so that the points keep their order if no area is delivered. The inner angles,
  // when given, are reversed along with the points, because entry i of both arrays must describe
  // the same vertex.
  double area = 0.0;
  polygon_signed_area(aPts, n, &area);
  if (area < 0.0) reverse_polygon_order(aPts, aAngles, nullptr, n);
}

/* ---- a working outline --------------------------------------------------------------------- */

typedef struct WorkOutline {
  // Either borrowed from the stencil or obstacle tables or a copy, as the owned field tells.
  // Borrowed points must not be written to.
  double *pts;
  double *angles;   /* or null */
  int32_t n;
  double area;      /* not above 0: to be computed */
  // Handed to the hodograph routine. It becomes 1 only when a hull or a bounding rectangle has
  // replaced the outline; otherwise it stays 0, also for outlines that happen to be convex.
  int32_t convex;
  int32_t owned;    /* 1: pts and angles are this routine's copies */
} WorkOutline;

// Resets the record to an empty, unowned one, so a second call frees nothing.
static void work_free(WorkOutline *w) {
  if (w->owned) {
    ne_free(w->pts);
    ne_free(w->angles);
  }
  *w = WorkOutline{nullptr, nullptr, 0, -1.0, 0, 0};
}

/* Makes the outline's arrays its own. 99 when memory is short. */
static int32_t work_own(WorkOutline *w) {
  // Calling it on an outline that is already owned costs nothing, so callers need not track
  // whether a copy was made before.
  if (w->owned) return 0;
  double *aPts = copy_doubles(w->pts, 2 * w->n);
  double *aAngles = w->angles ? copy_doubles(w->angles, w->n) : nullptr;
  // Both copies must succeed before the record changes. On failure it still holds the borrowed
  // arrays with owned at 0, and work_free leaves them to the tables.
  if (!aPts || (w->angles && !aAngles)) {
    ne_free(aPts);
    ne_free(aAngles);
    return 99;
  }
  w->pts = aPts;
  w->angles = aAngles;
  w->owned = 1;
  return 0;
}

/* Replaces the outline's arrays by new ones that belong to this routine. */
static void work_take(WorkOutline *w, double *aPts, double *aAngles, int32_t n) {
  // The old arrays go before the new ones are stored, so the new ones must not be the same blocks.
  // The area is dropped as well, so a caller that knows the new area sets it after this call.
  if (w->owned) {
    ne_free(w->pts);
    ne_free(w->angles);
  }
  w->pts = aPts;
  w->angles = aAngles;
  w->n = n;
  w->owned = 1;
  w->area = -1.0;
}

/* Flip, turn (counterclockwise) and mirror about the reference point (rx, ry); the mirror line
   is horizontal at y0. The outline must be owned. 99 when memory is short. */
static int32_t work_place(WorkOutline *w, double rx, double ry, int32_t flip, double angle,
                          int32_t bMirror, double y0) {
  // The order matters. Take the point one unit right of the reference point, a quarter turn and a
  // mirror line through that point: turning first puts it above and the mirror then below, while
  // mirroring first would leave it above. Outlines, their star pieces and their holes must all go
  // through the same order to stay aligned.
  if (flip != 0) flip_polygon(w->pts, w->angles, w->n, rx, ry, flip);
  if (angle != 0.0) rotate_polygon_about(w->pts, w->n, rx, ry, angle, 1);
  if (bMirror) {
    const double aL1[2] = {0.0, y0}, aL2[2] = {MIRROR_LINE_LENGTH, y0};
    mirror_polygon_about_line(w->pts, w->angles, w->n, nullptr, nullptr, nullptr, aL1, aL2);
  }
  return 0;
}

/* Reduces the outline by vbt: mode 1 encloses it (reflex vertices go), mode 0 stays inside it
   (convex vertices go); at most target vertices. 99 when memory is short; another failure of
   the reduction leaves the outline as it was. */
static int32_t work_reduce(WorkOutline *w, int32_t mode, int32_t target) {
  if (w->n <= target || w->n < 4) return 0;
  double *aPts = nullptr, *aAngles = nullptr;
  int32_t n = 0;
  // The limits are all infinite, which leaves the vertex target as the one finite bound on the
  // reduction.
  int32_t rc = vbt(w->pts, w->angles, w->n, 0, 0, 0, NEST_INFINITY, NEST_INFINITY,
                   NEST_INFINITY, &aPts, &aAngles, &n, nullptr, mode, target, 0, NEST_INFINITY,
                   VBT_REMOVAL | VBT_EXTENSION | VBT_SLIDE);
  if (rc == 99) return 99;
  if (rc != 0 || n < 3) {
    ne_free(aPts);
    ne_free(aAngles);
    return 0;
  }
  // Also clears the stored area, which belonged to the unreduced outline.
  work_take(w, aPts, aAngles, n);
  return 0;
}

/* Coarsens an outline of A or B by the mode (2: enclosing vbt, 3: hull, 4: rectangle). */
static int32_t work_coarsen_outline(WorkOutline *w, int32_t mode) {
  if (mode == 2) return work_reduce(w, 1, COARSE_OUTLINE_TARGET);
  // Modes 0 and 1 and unknown values leave the outline as it is.
  if (mode != 3 && mode != 4) return 0;
  double *aOut = nullptr;
  int32_t n = 0;
  int32_t rc;
  if (mode == 3) {
    rc = convex_hull(w->pts, w->n, &aOut, &n);
  } else {
    // Both this rectangle and the hull contain the outline, so a hodograph built from them forbids
    // at least what the exact one forbids. The rectangle comes back as four points, which is why n
    // is set by hand.
    rc = min_area_bounding_rectangle(w->pts, w->n, nullptr, 0, &aOut);
    n = 4;
  }
  if (rc == 99) return 99;
  if (rc != 0 || !aOut || n < 3) {
    ne_free(aOut);
    return 0;
  }
  // The orientation of the new points is not taken for granted. No inner angles exist for them
  // yet, hence the null here and in the next call.
  make_clockwise(aOut, nullptr, n);
  work_take(w, aOut, nullptr, n);
  w->convex = 1;
  return 0;
}

/* The star decomposition moved like its outline: flip, turn, mirror. A new record. */
static StarDecomposition *placed_stars(const StarDecomposition *pSrc, double rx, double ry,
                                       int32_t flip, double angle, int32_t bMirror, double y0) {
  StarDecomposition *pCopy = nullptr;
  if (copy_star_decomposition(&pCopy, pSrc) != 0) {
    // A failed copy may leave a partly filled record, whose contents are released before the
    // record itself.
    if (pCopy) {
      free_star_decomposition(pCopy);
      ne_free(pCopy);
    }
    return nullptr;
  }
  for (int32_t i = 0; i < pCopy->count; i++) {
    // A temporary wrapper that lets work_place move the piece in place. It is marked as owned
    // because work_place writes to the points, but it is never passed to work_free: the piece
    // still belongs to pCopy.
    WorkOutline w = {pCopy->pieces[i], nullptr, pCopy->counts[i], -1.0, 0, 1};
    work_place(&w, rx, ry, flip, angle, bMirror, y0);
  }
  return pCopy;
}

static void free_stars_copy(StarDecomposition *p) {
  if (!p) return;
  free_star_decomposition(p);
  ne_free(p);
}

/* ---- the frame ----------------------------------------------------------------------------- */

static int32_t frame_applies(double fx, double fy) {
  // A positive fx is enough, whatever fy is. With fx = 0 only a positive fy below the circle limit
  // counts, since at or above that limit the frame would be a circle of radius 0.
  return fx > 0.0 || (fy > 0.0 && fy < FRAME_CIRCLE_LIMIT);
}

/* The frame shape: a circle of radius fx (fy < 0 or at the circle limit) or the rectangle of
   half sizes (fx, fy), clockwise about the origin. */
static int32_t frame_shape(double fx, double fy, double **ppShape, int32_t *pn) {
  *ppShape = nullptr;
  *pn = 0;
  if (!(fy < 0.0 || fy >= FRAME_CIRCLE_LIMIT)) {
    double *a = (double *)ne_malloc(8 * sizeof(double));
    if (!a) return 99;
    // Bottom right, bottom left, top left, top right: clockwise with y pointing up.
    const double aRect[8] = {fx, -fy, -fx, -fy, -fx, fy, fx, fy};
    memcpy(a, aRect, sizeof aRect);
    *ppShape = a;
    *pn = 4;
    return 0;
  }
  double *aArc = nullptr;
  int32_t nArc = 0;
  // A quarter circle from (0, fx) to (fx, 0). The bulge of an arc is the tangent of a quarter of
  // its angle, so 90 degrees gives tan(pi / 8), about 0.414, and the minus sign makes it run
  // clockwise.
  int32_t rc = arc_to_polyline(0.0, fx, fx, 0.0, -tan(NEST_PI / 8.0), 0, &aArc, &nArc,
                               CIRCLE_CHORD_SHARE * fx, -1);
  if (rc != 0 || nArc < 2) {
    ne_free(aArc);
    return rc == 99 ? 99 : 1;
  }
  // The last point of the quarter is the first point of the next one, so it is left out; keeping
  // it would put each joint in twice.
  int32_t q = nArc - 1;
  double *a = (double *)ne_malloc((size_t)(4 * q) * 2 * sizeof(double));
  if (!a) {
    ne_free(aArc);
    return 99;
  }
  for (int32_t i = 0; i < q; i++) {
    double x = aArc[2 * i], y = aArc[2 * i + 1];
    // The point and its three further clockwise quarter turns. For (0, r) these are (r, 0), (0,
    // -r) and (-r, 0). The shape is therefore symmetric about the origin.
    const double aTurns[8] = {x, y, y, -x, -x, -y, -y, x};
    for (int32_t t = 0; t < 4; t++) {
      // Quarter t fills the places from t * q on, which keeps the whole ring in clockwise order:
      // with q = 3, point 1 of quarter 2 becomes vertex 7.
      a[2 * (t * q + i)] = aTurns[2 * t];
      a[2 * (t * q + i) + 1] = aTurns[2 * t + 1];
    }
  }
  ne_free(aArc);
  // Before this small turn (0.01 radians) the polygon has a vertex exactly on each half axis.
  // Afterwards those vertices lie slightly beside the axes.
  rotate_polygon_about(a, 4 * q, 0.0, 0.0, CIRCLE_TURN, 1);
  *ppShape = a;
  *pn = 4 * q;
  return 0;
}

// Grows an outline by taking its hodograph with the frame shape. That shape is symmetric about the
// origin, which is also the reference point, so the border moves outwards equally on opposite
// sides: a 100 by 50 rectangle with half sizes 5 and 3 becomes 110 by 56. Without a frame the
// result is one copy of the outline. Every failure returns 1 with the outputs null or 0.
int32_t ermittle_rahmen_umriss_mit_hodo(const double *aPts, const double *aAngles, double area,
                                        const ConvexPiecesRec *pPieces,
                                        const StarDecomposition *pStars, int32_t n, double fx,
                                        double fy, int32_t method, double ***paaPolys,
                                        int32_t *pnPolys, int32_t **paCounts,
                                        double ***paaAngles, double **paAreas) {
  NEST_COUNT_CALL();
  *paaPolys = nullptr;
  *pnPolys = 0;
  *paCounts = nullptr;
  if (paaAngles) *paaAngles = nullptr;
  if (paAreas) *paAreas = nullptr;
  if (n < 3 || !aPts) return 1;
  if (!frame_applies(fx, fy)) {
    // Allocated with zeroes so that the common cleanup below can run when the copy of the points
    // has failed.
    double **aaPolys = (double **)ne_calloc(1, sizeof(double *));
    int32_t *aCounts = (int32_t *)ne_malloc(sizeof(int32_t));
    double **aaAngles = paaAngles ? (double **)ne_calloc(1, sizeof(double *)) : nullptr;
    double *aAreas = paAreas ? (double *)ne_malloc(sizeof(double)) : nullptr;
    int32_t bOk = aaPolys && aCounts && (!paaAngles || aaAngles) && (!paAreas || aAreas);
    if (bOk) {
      aaPolys[0] = copy_doubles(aPts, 2 * n);
      bOk = aaPolys[0] != nullptr;
    }
    // The angles are computed afresh instead of copied, because the caller may have passed none.
    if (bOk && aaAngles) bOk = compute_inner_angles(aPts, n, &aaAngles[0], nullptr) == 0 &&
                               aaAngles[0] != nullptr;
    if (!bOk) {
      free_stencil_hodograph(aaPolys, aCounts, aaAngles, aAreas, nullptr, 1);
      return 1;
    }
    aCounts[0] = n;
    if (aAreas) polygon_signed_area(aPts, n, &aAreas[0]);
    *paaPolys = aaPolys;
    *paCounts = aCounts;
    if (paaAngles) *paaAngles = aaAngles;
    if (paAreas) *paAreas = aAreas;
    *pnPolys = 1;
    return 0;
  }
  double *aShape = nullptr;
  int32_t nShape = 0;
  if (frame_shape(fx, fy, &aShape, &nShape) != 0) return 1;
  const double aOrigin[2] = {0.0, 0.0};
  // The frame shape is announced as convex and comes without angles, pieces or area; the outline
  // brings its own star decomposition when the caller has one.
  int32_t rc = two_polygons_hodograph(aPts, n, 0, 0, aAngles, pPieces, pStars, area, aShape,
                                      nShape, 1, 0, nullptr, nullptr, nullptr, -1.0, aOrigin,
                                      paaPolys, paCounts, paaAngles, paAreas, pnPolys, method);
  ne_free(aShape);
  // An empty result counts as a failure, so after a return of 0 the caller can read polygon 0
  // without a further test.
  if (rc != 0 || *pnPolys < 1) {
    free_stencil_hodograph(*paaPolys, *paCounts, paaAngles ? *paaAngles : nullptr,
                           paAreas ? *paAreas : nullptr, nullptr, *pnPolys);
    *paaPolys = nullptr;
    *paCounts = nullptr;
    if (paaAngles) *paaAngles = nullptr;
    if (paAreas) *paAreas = nullptr;
    *pnPolys = 0;
    return 1;
  }
  return 0;
}

/* ---- hodograph and thinning ---------------------------------------------------------------- */

int32_t coarse_pair_hodograph(const double *aA, int32_t nA, int32_t convexA, int32_t placedA,
                              const double *aAnglesA, const ConvexPiecesRec *pPiecesA,
                              const StarDecomposition *pStarsA, double areaA, const double *aB,
                              int32_t nB, int32_t convexB, int32_t placedB,
                              const double *aAnglesB, const ConvexPiecesRec *pPiecesB,
                              const StarDecomposition *pStarsB, double areaB,
                              const double *pRef, double ***paaPolys, int32_t **paCounts,
                              double ***paaAngles, double **paAreas, int32_t ***paaExtremes,
                              int32_t *pnPolys, int32_t method) {
  NEST_COUNT_CALL();
  // Results are collected in locals and handed over only at the end, so the outputs stay null or 0
  // on each failure.
  double **aaPolys = nullptr, **aaAngles = nullptr, *aAreas = nullptr;
  int32_t *aCounts = nullptr, nPolys = 0;
  int32_t **aaExtremes = nullptr;
  *paaPolys = nullptr;
  *paCounts = nullptr;
  if (paaAngles) *paaAngles = nullptr;
  *paAreas = nullptr;
  if (paaExtremes) *paaExtremes = nullptr;
  *pnPolys = 0;
  int32_t rc = two_polygons_hodograph(aA, nA, convexA, placedA, aAnglesA, pPiecesA, pStarsA,
                                      areaA, aB, nB, convexB, placedB, aAnglesB, pPiecesB,
                                      pStarsB, areaB, pRef, &aaPolys, &aCounts, &aaAngles,
                                      &aAreas, &nPolys, method);
  // The thinning below reads the angles, counts and areas of each polygon, so a result lacking one
  // of these arrays is refused. No polygons at all is not an error here: the function then returns
  // 0 with a count of 0, which callers have to check.
  if (rc != 0 || (nPolys > 0 && (!aaAngles || !aAreas || !aCounts))) {
    free_stencil_hodograph(aaPolys, aCounts, aaAngles, aAreas, nullptr, nPolys);
    return 99;
  }
  for (int32_t i = 0; i < nPolys; i++) {
    int32_t n = aCounts[i];
    // A triangle has no vertex to spare.
    if (n < 4 || !aaPolys[i]) continue;
    double xmin = 1e99, xmax = -1e99, ymin = 1e99, ymax = -1e99;
    for (int32_t v = 0; v < n; v++) {
      double x = aaPolys[i][2 * v], y = aaPolys[i][2 * v + 1];
      xmin = x < xmin ? x : xmin;
      xmax = x > xmax ? x : xmax;
      ymin = y < ymin ? y : ymin;
      ymax = y > ymax ? y : ymax;
    }
    double w = xmax - xmin, h = ymax - ymin;
    double area = aAreas[i];
    // A missing area (not positive, or at the no-limit mark) would give a useless area limit, so
    // it is computed. The negated comparison also catches a value that is not a number.
    if (!(area > 0.0) || area >= NEST_NO_LIMIT) polygon_signed_area(aaPolys[i], n, &area);
    // The first polygon of method 1 may only grow, the others may only shrink. Thinning then gives
    // up some allowed positions but does not turn a forbidden one into an allowed one.
    int32_t side = (i == 0 && method == 1) ? 1 : 0;
    double *aPts = nullptr, *aAng = nullptr;
    int32_t nOut = 0;
    int32_t rcV = vbt(aaPolys[i], aaAngles[i], n, 0, 0, 0,
                      THIN_AREA_SHARE * fabs(area), NEST_INFINITY,
                      (w < h ? w : h) / THIN_DISTANCE_DIVISOR, &aPts, &aAng, &nOut, nullptr,
                      side, 0, 0, NEST_INFINITY, VBT_REMOVAL | VBT_EXTENSION | VBT_SLIDE);
    // If the reduction fails for another reason than memory, the unthinned polygon stays in use:
    // it is larger but still correct.
    if (rcV == 0 && nOut >= 3 && aPts && aAng) {
      ne_free(aaPolys[i]);
      ne_free(aaAngles[i]);
      aaPolys[i] = aPts;
      aaAngles[i] = aAng;
      aCounts[i] = nOut;
    } else {
      ne_free(aPts);
      ne_free(aAng);
      if (rcV == 99) {
        free_stencil_hodograph(aaPolys, aCounts, aaAngles, aAreas, nullptr, nPolys);
        return 99;
      }
    }
  }
  for (int32_t i = 0; i < nPolys; i++) {
    if (!aaPolys[i] || aCounts[i] < 3) continue;
    int32_t bEnclosing = i == 0 && method == 1;
    remove_straight_vertices(aaPolys[i], aaAngles[i], &aCounts[i], bEnclosing ? 6 : 2,
                             bEnclosing ? 2 : 6);
    // Both thinning and the removal of straight vertices change the outline, so the area is taken
    // from the final points.
    polygon_signed_area(aaPolys[i], aCounts[i], &aAreas[i]);
  }
  // Extremes are vertex indices, so they can be found only after the last step that removes
  // vertices.
  if (paaExtremes && nPolys > 0) {
    // Zeroed, so the cleanup after a failure in the middle of the loop meets only valid or null
    // entries.
    aaExtremes = (int32_t **)ne_calloc((size_t)nPolys, sizeof(int32_t *));
    int32_t bOk = aaExtremes != nullptr;
    for (int32_t i = 0; bOk && i < nPolys; i++) {
      aaExtremes[i] = (int32_t *)ne_malloc(4 * sizeof(int32_t));
      bOk = aaExtremes[i] != nullptr;
      if (bOk) polygon_extreme_vertices(aaPolys[i], aCounts[i], aaExtremes[i]);
    }
    if (!bOk) {
      free_stencil_hodograph(aaPolys, aCounts, aaAngles, aAreas, aaExtremes, nPolys);
      return 99;
    }
  }
  *paaPolys = aaPolys;
  *paCounts = aCounts;
  *paAreas = aAreas;
  if (paaAngles) {
    *paaAngles = aaAngles;
  } else {
    // The angles were needed for the thinning even if the caller does not want them, so they are
    // released here.
    for (int32_t i = 0; i < nPolys; i++) ne_free(aaAngles[i]);
    ne_free(aaAngles);
  }
  if (paaExtremes) *paaExtremes = aaExtremes;
  *pnPolys = nPolys;
  return 0;
}

/* ---- the stencil hodograph ----------------------------------------------------------------- */

/* Appends the nAdd polygons of a hole's inner fit to the result set; the added arrays move
   over. 99 when memory is short (nothing moved). */
static int32_t append_regions(double ***paaPolys, int32_t **paCounts, double ***paaAngles,
                              double **paAreas, int32_t ***paaExtremes, int32_t *pnPolys,
                              double **aaAdd, int32_t *aAddCounts, double **aaAddAngles,
                              double *aAddAreas, int32_t **aaAddExtremes, int32_t nAdd) {
  int32_t nNew = *pnPolys + nAdd;
  // Each grown block is stored in the caller's pointer at once, because the old block is gone
  // after a successful call. If a later one fails, some arrays are merely longer than needed; the
  // polygon count is raised only at the end, so the set stays consistent.
  double **aaPolys = (double **)ne_realloc(*paaPolys, (size_t)nNew * sizeof(double *));
  if (!aaPolys) return 99;
  *paaPolys = aaPolys;
  int32_t *aCounts = (int32_t *)ne_realloc(*paCounts, (size_t)nNew * sizeof(int32_t));
  if (!aCounts) return 99;
  *paCounts = aCounts;
  double *aAreas = (double *)ne_realloc(*paAreas, (size_t)nNew * sizeof(double));
  if (!aAreas) return 99;
  *paAreas = aAreas;
  if (paaAngles) {
    double **aaAngles = (double **)ne_realloc(*paaAngles, (size_t)nNew * sizeof(double *));
    if (!aaAngles) return 99;
    *paaAngles = aaAngles;
  }
  if (paaExtremes) {
    int32_t **aaExtremes =
        (int32_t **)ne_realloc(*paaExtremes, (size_t)nNew * sizeof(int32_t *));
    if (!aaExtremes) return 99;
    *paaExtremes = aaExtremes;
  }
  for (int32_t i = 0; i < nAdd; i++) {
    int32_t t = *pnPolys + i;
    aaPolys[t] = aaAdd[i];
    aCounts[t] = aAddCounts[i];
    aAreas[t] = aAddAreas[i];
    // Marks the polygon as moved, so that the caller's cleanup of the added set skips it. The
    // outer arrays of that set remain with the caller.
    aaAdd[i] = nullptr;
    if (paaAngles) {
      (*paaAngles)[t] = aaAddAngles[i];
      aaAddAngles[i] = nullptr;
    }
    if (paaExtremes) {
      (*paaExtremes)[t] = aaAddExtremes[i];
      aaAddExtremes[i] = nullptr;
    }
  }
  *pnPolys = nNew;
  return 0;
}

/* The regions where B fits inside hole pHole of stencil a, placed like A, appended to the
   result. A hole whose inner fit fails or is empty adds nothing. */
static void add_hole_regions(const StencilRec *pA, const StencilOutlineRec *pHole, int32_t flip_a,
                             double angle_a, int32_t mirror_a, int32_t coarsening,
                             const WorkOutline *pB, const double *pRef, double ***paaPolys,
                             int32_t **paCounts, double ***paaAngles, double **paAreas,
                             int32_t ***paaExtremes, int32_t *pnPolys) {
  WorkOutline h = {pHole->pts, pHole->inner_angles, pHole->count, pHole->area, 0, 0};
  if (work_own(&h) != 0) return;
  // The pair hodograph expects the outer orientation, so the hole is treated as an ordinary
  // outline that B has to fit into.
  make_clockwise(h.pts, h.angles, h.n);
  // The same flip, turn and mirror line as for the outline of A, which keeps the hole at its place
  // within the stencil.
  work_place(&h, pA->ref_x, pA->ref_y, flip_a, angle_a, mirror_a, pA->ref_y);
  if (coarsening == 1) hodo_method_switch = 2;
  // Mode 0 lets the hole only shrink, so the coarse hole offers no room that the real one lacks.
  // The early return happens in modes 2 to 4 only, where hodo_method_switch has not been touched.
  if (coarsening >= 2 && coarsening <= 4 && work_reduce(&h, 0, aHoleTargets[coarsening]) != 0) {
    work_free(&h);
    return;
  }
  // The copy may have been reversed above, so the sign of the table's area cannot be relied on. As
  // the hole is always owned at this point, the area is computed each time.
  if (h.area <= 0.0 || h.area >= NEST_NO_LIMIT || h.owned) polygon_signed_area(h.pts, h.n, &h.area);
  double **aaAdd = nullptr, **aaAddAngles = nullptr, *aAddAreas = nullptr;
  int32_t *aAddCounts = nullptr, **aaAddExtremes = nullptr, nAdd = 0;
  // Uses the same reference point of B as the outer hodograph, so the regions inside the hole
  // share its coordinates and can join the same set.
  int32_t rc = coarse_pair_hodograph(h.pts, h.n, h.convex, 0, h.angles, nullptr, nullptr, h.area,
                                     pB->pts, pB->n, pB->convex, 0, pB->angles, nullptr, nullptr,
                                     pB->area, pRef, &aaAdd, &aAddCounts, &aaAddAngles,
                                     &aAddAreas, paaExtremes ? &aaAddExtremes : nullptr, &nAdd,
                                     HODOGRAPH_MODE_INNER_FIT);
  hodo_method_switch = 1;
  work_free(&h);
  if (rc == 0 && nAdd > 0)
    append_regions(paaPolys, paCounts, paaAngles, paAreas, paaExtremes, pnPolys, aaAdd,
                   aAddCounts, aaAddAngles, aAddAreas, aaAddExtremes, nAdd);
  // After a successful append only the emptied outer arrays are left to free; after a failed one
  // the whole set goes, and the hole adds nothing.
  free_stencil_hodograph(aaAdd, aAddCounts, aaAddAngles, aAddAreas, aaAddExtremes, nAdd);
}

/* The outline with allowance of stencil k as a working outline (shared or copied). */
static int32_t allowance_outline(int32_t k, double dx, double dy, int32_t bShare,
                                 WorkOutline *w) {
  double *aPts = nullptr, *aAngles = nullptr, area = -1.0;
  int32_t n = 0;
  // With bShare the arrays are only lent and the record is marked as not owned; otherwise they are
  // copies that work_free releases. An area at or above the no-limit mark is stored as -1, meaning
  // still to be computed.
  if (hg_verwalte_loesung_von_abrichtbed(k, dx, dy, &aPts, &aAngles, &n, &area, bShare) != 0)
    return 1;
  *w = WorkOutline{aPts, aAngles, n, area < NEST_NO_LIMIT ? area : -1.0, 0, bShare ? 0 : 1};
  return 0;
}

// Prepares both outlines (allowance, frame around B, placement, coarsening), forms their thinned
// hodograph and adds the regions inside the holes of A. Returns 0, or 1 when the frame cannot be
// put around B, or 99 for invalid arguments and other failures. The outputs are null or 0 unless 0
// is returned.
int32_t bestimme_schabl_hodograph_vergroebert(
    int32_t a, int32_t flip_a, double angle_a, double dx_a, double dy_a, int32_t mirror_a,
    int32_t b, int32_t flip_b, double angle_b, double dx_b, double dy_b, double scale_b,
    double fx, double fy, int32_t type, double ***paaPolys, int32_t **paCounts,
    double ***paaAngles, double **paAreas, int32_t ***paaExtremes, int32_t *pnPolys,
    int32_t method, int32_t coarsening) {
  NEST_COUNT_CALL();
  *paaPolys = nullptr;
  *paCounts = nullptr;
  if (paaAngles) *paaAngles = nullptr;
  *paAreas = nullptr;
  if (paaExtremes) *paaExtremes = nullptr;
  *pnPolys = 0;
  int32_t bTwo = type == STENCIL_HODO_TWO_STENCILS;
  if ((!bTwo && type != STENCIL_HODO_SURFACE_OBSTACLE) || b < 1 || b > stencil_count)
    return 99;
  if (bTwo && (a < 1 || a > stencil_count)) return 99;
  // Surface obstacles count from 0, stencils from 1.
  if (!bTwo && (a < 0 || a >= surface_obstacle_count)) return 99;
  const StencilRec *pB = &stencil_table[b];
  const StencilRec *pA = bTwo ? &stencil_table[a] : nullptr;
  int32_t bCoarse = coarsening >= 2 && coarsening <= 4;
  int32_t bFrame = frame_applies(fx, fy);
  /* For a surface obstacle only the mirror places A. */
  int32_t flipA = bTwo ? flip_a : 0;
  double angleA = bTwo ? angle_a : 0.0;
  // An obstacle is mirrored at the middle height of the surface box (800 for a box from 0 to
  // 1600), a stencil at the height of its own reference point.
  double yMirror = bTwo ? pA->ref_y : 0.5 * (g_surface_box.min_y + g_surface_box.max_y);

  // Both records are empty before the first jump to the cleanup, which frees them whatever has
  // been reached.
  WorkOutline wA = {nullptr, nullptr, 0, -1.0, 0, 0}, wB = wA;
  StarDecomposition *pStarsCopyA = nullptr, *pStarsCopyB = nullptr;
  const StarDecomposition *pStarsA = nullptr, *pStarsB = nullptr;
  // The default for each early exit; only a failed frame and a finished hodograph change it.
  int32_t result = 99;

  /* The outline of A */
  int32_t bShareA = angleA == 0.0 && flipA == 0 && mirror_a == 0 && coarsening <= 1;
  if (bTwo) {
    if (allowance_outline(a, dx_a, dy_a, bShareA, &wA) != 0) goto done;
  } else {
    const StencilOutlineRec *pO = &surface_obstacles[a].outline;
    wA = WorkOutline{pO->pts, pO->inner_angles, pO->count,
                     pO->area < NEST_NO_LIMIT ? pO->area : -1.0, 0, 0};
    if (!bShareA && work_own(&wA) != 0) goto done;
  }

  /* The outline of B */
  {
    // The same condition for B, where a frame or a scale also calls for a copy. The inner block
    // keeps these variables out of scope at the cleanup label, since C++ does not allow a jump
    // past their initialisation.
    int32_t bShareB = angle_b == 0.0 && flip_b == 0 && !bFrame && scale_b == 1.0 &&
                      coarsening <= 1;
    // Against a surface obstacle the base contour replaces the outline with allowance when it has
    // at least three points; dx_b and dy_b then have no effect.
    int32_t bBase = !bTwo && pB->base_contour && pB->base_contour->count >= 3;
    if (bBase) {
      const StencilOutlineRec *pO = pB->base_contour;
      wB = WorkOutline{pO->pts, pO->inner_angles, pO->count,
                       pO->area < NEST_NO_LIMIT ? pO->area : -1.0, 0, 0};
      if (!bShareB && work_own(&wB) != 0) goto done;
    } else if (allowance_outline(b, dx_b, dy_b, bShareB, &wB) != 0) {
      goto done;
    }

    /* The frame */
    if (bFrame) {
      // The frame goes around B before B is flipped, turned and scaled, so the unplaced star
      // decomposition fits here. It also means the frame turns with the stencil: half sizes (5, 3)
      // act as (3, 5) after a quarter turn.
      const StarDecomposition *pFrameStars =
          (!bBase && dx_b == 0.0 && dy_b == 0.0 && scale_b == 1.0) ? pB->star_decomposition
                                                                    : nullptr;
      double **aaPolys = nullptr, **aaAngles = nullptr, *aAreas = nullptr;
      int32_t *aCounts = nullptr, nPolys = 0;
      int32_t rc = ermittle_rahmen_umriss_mit_hodo(wB.pts, wB.angles, wB.area, nullptr,
                                                   pFrameStars, wB.n, fx, fy, 1, &aaPolys,
                                                   &nPolys, &aCounts, &aaAngles, &aAreas);
      if (rc != 0) {
        append_error_entry(zStencilHodoName, dl, nCallCount,
                           "ermittle_rahmen_umriss_mit_hodo() failed. Trying old procedure.");
        // The failed attempt left its outputs null or 0, so they can be reused. This fallback
        // offsets the outline by fx alone.
        rc = eqd_outline(wB.pts, wB.angles, wB.n, fx, 0.0, 1, &aaPolys, &nPolys, &aCounts,
                         &aaAngles, &aAreas);
        if (rc != 0 || nPolys < 1) {
          free_polygon_set(aaPolys, aaAngles, aCounts, aAreas, nPolys);
          append_error_entry(zStencilHodoName, dl, nCallCount, "(FATAL) Can't enlarge shape.");
          result = 1;
          goto done;
        }
      }
      // Only the first polygon becomes the new outline of B. Its entries are set to null below, so
      // freeing the set releases the remaining polygons but not this one.
      work_take(&wB, aaPolys[0], aaAngles ? aaAngles[0] : nullptr, aCounts[0]);
      // Has to follow work_take, which resets the area.
      wB.area = aAreas ? aAreas[0] : -1.0;
      aaPolys[0] = nullptr;
      if (aaAngles) aaAngles[0] = nullptr;
      free_polygon_set(aaPolys, aaAngles, aCounts, aAreas, nPolys);
    }

    /* The placement transforms */
    if (!bShareA) {
      if (work_own(&wA) != 0) goto done;
      work_place(&wA, bTwo ? pA->ref_x : 0.0, bTwo ? pA->ref_y : 0.0, flipA, angleA, mirror_a,
                 yMirror);
    }
    if (!bShareB) {
      if (work_own(&wB) != 0) goto done;
      work_place(&wB, pB->ref_x, pB->ref_y, flip_b, angle_b, 0, 0.0);
      if (scale_b != 1.0) {
        // Flip, turn and scaling all leave the reference point where it is, so the hodograph can
        // still be related to the stencil's ref_x and ref_y.
        const double aCentre[2] = {pB->ref_x, pB->ref_y};
        scale_polygon(wB.pts, wB.n, scale_b, aCentre);
        // A scale of 1.1 changes the area by 1.21, so the stored value no longer holds.
        wB.area = -1.0;
      }
    }

    /* The star decompositions for the convolution */
    if (bTwo && dx_a == 0.0 && dy_a == 0.0 && coarsening <= 1 && pA->star_decomposition) {
      if (angleA == 0.0 && flipA == 0 && mirror_a == 0) {
        pStarsA = pA->star_decomposition;
      } else {
        // The table's pieces may be shared by several stencils, so a placed copy is made. If that
        // fails the pointer stays null and the call goes on without pieces.
        pStarsCopyA = placed_stars(pA->star_decomposition, pA->ref_x, pA->ref_y, flipA, angleA,
                                   mirror_a, yMirror);
        pStarsA = pStarsCopyA;
      }
    }
    // Stricter than for A: a frame, a scale or the base contour also gives B an outline that the
    // stored pieces no longer match.
    if (!bFrame && dx_b == 0.0 && dy_b == 0.0 && scale_b == 1.0 && coarsening <= 1 && !bBase &&
        pB->star_decomposition) {
      if (angle_b == 0.0 && flip_b == 0) {
        pStarsB = pB->star_decomposition;
      } else {
        pStarsCopyB = placed_stars(pB->star_decomposition, pB->ref_x, pB->ref_y, flip_b,
                                   angle_b, 0, 0.0);
        pStarsB = pStarsCopyB;
      }
    }
  }

  /* Coarsening */
  if (coarsening == 1) hodo_method_switch = 2;
  if (bCoarse && (work_coarsen_outline(&wA, coarsening) != 0 ||
                  work_coarsen_outline(&wB, coarsening) != 0))
    goto done;

  {
    const double aRef[2] = {pB->ref_x, pB->ref_y};
    int32_t rc = coarse_pair_hodograph(wA.pts, wA.n, wA.convex, 0, wA.angles, nullptr, pStarsA,
                                       wA.area, wB.pts, wB.n, wB.convex, 0, wB.angles, nullptr,
                                       pStarsB, wB.area, aRef, paaPolys, paCounts, paaAngles,
                                       paAreas, paaExtremes, pnPolys, method);
    hodo_method_switch = 1;
    // No polygon at all counts as a failure here, unlike in coarse_pair_hodograph.
    if (rc != 0 || *pnPolys < 1) {
      free_stencil_hodograph(*paaPolys, *paCounts, paaAngles ? *paaAngles : nullptr, *paAreas,
                             paaExtremes ? *paaExtremes : nullptr, *pnPolys);
      *paaPolys = nullptr;
      *paCounts = nullptr;
      if (paaAngles) *paaAngles = nullptr;
      *paAreas = nullptr;
      if (paaExtremes) *paaExtremes = nullptr;
      *pnPolys = 0;
      goto done;
    }
    // Set before the holes are looked at: a hole that yields nothing does not spoil the outer
    // hodograph.
    result = 0;

    /* The holes of A that are larger than B add the positions inside them */
    if (bTwo) {
      // B may still carry -1 after its transforms or coarsening, which would pass the area test
      // below for every hole.
      if (!(wB.area > 0.0)) polygon_signed_area(wB.pts, wB.n, &wB.area);
      int32_t nHoles = pA->outline_counts[STENCIL_KIND_KBF][STENCIL_SLOT_HOLES];
      for (int32_t j = 0; j < nHoles; j++) {
        const StencilOutlineRec *pHole = pA->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_HOLES][j];
        if (!pHole || !pHole->pts || pHole->count < 3) continue;
        double holeArea = pHole->area;
        if (!(holeArea < NEST_NO_LIMIT)) polygon_signed_area(pHole->pts, pHole->count, &holeArea);
        // A cheap test ahead of the costly inner fit: B cannot lie in a hole that is not larger in
        // area. The absolute value is needed because a hole stored with the opposite orientation
        // has a negative area.
        if (!(wB.area < fabs(holeArea))) continue;
        add_hole_regions(pA, pHole, flipA, angleA, mirror_a, coarsening, &wB, aRef, paaPolys,
                         paCounts, paaAngles, paAreas, paaExtremes, pnPolys);
      }
    }
  }

done:
  hodo_method_switch = 1;
  free_stars_copy(pStarsCopyA);
  free_stars_copy(pStarsCopyB);
  // Frees copies only; outlines borrowed from the stencil and obstacle tables are left alone.
  work_free(&wA);
  work_free(&wB);
  return result;
}
