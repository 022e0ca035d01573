/*
 * hodo_acquisition.cpp: pair, surface-obstacle and surface-border hodographs for the
 * hodograph cache.
 */
#include "nestengine/placement/hodo_acquisition.h"

#include <math.h>
#include <string.h>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/hodographs/alignment.h"
#include "nestengine/hodographs/hodo_cache.h"
#include "nestengine/hodographs/stencil_hodograph.h"
#include "nestengine/placement/marker_yield.h"
#include "nestengine/placement/run_preparation.h"

// Builds the outlines that tell where a stencil's reference point may lie against another stencil,
// a surface obstacle or the surface border, and hands them out as outline records for the
// hodograph cache. Pair and obstacle requests both run through one routine that calls the
// hodograph calculation and moves its rings into records. The border case needs no such
// calculation: it takes the stencil's extremes and shrinks the surface rectangle by them. When the
// stencil is too high for the band, the border routine may narrow the stencil's rotation in the
// shared table and return 1. The three routines are reached through function pointers that are set
// during static initialisation.
static const char *const kPairName = "hg_lies_einen_hodo_aus_file_oder_berechne_ihn";
static const char *const kBorderName = "hg_bestimme_hodo_schabl_sb_direkt";
static const char *const kObstacleName = "hodo_obstacle_hodograph";
static const double kPi = 3.14159265358979323846;

// Held in a pointer so that the source of the angles can be exchanged; alternative_angle calls
// through it and expects an array that it then frees itself.
StencilFittingAnglesFn stencil_fitting_angles_fn = fitting_rotation_angles;

// Stencil numbers start at 1 and index stencil_table directly, so both bounds must hold before a
// table access.
static int32_t valid_stencil(int32_t s) { return s >= 1 && s <= stencil_count; }

/* Extreme vertices of a point array as (xmin, xmax, ymin, ymax). */
static void point_extremes(const double *aPts, int32_t n, double *pXmin, double *pXmax,
                           double *pYmin, double *pYmax) {
  // The four entries are vertex indices in the order left, right, top, bottom, which differs from
  // the order of the output parameters. Each output may be null.
  int32_t e[4] = {0, 0, 0, 0};
  polygon_extreme_vertices(aPts, n, e);
  if (pXmin) *pXmin = aPts[2 * e[0]];
  if (pXmax) *pXmax = aPts[2 * e[1]];
  if (pYmax) *pYmax = aPts[2 * e[2] + 1];
  if (pYmin) *pYmin = aPts[2 * e[3] + 1];
}

// Gets the box of the flipped, turned and scaled stencil in absolute coordinates. An unknown
// stencil number also returns 0 but writes nothing, so callers set their variables beforehand.
int32_t stencil_extremes_scaled(int32_t stencil, int32_t flip, double angle, double scale,
                                double ax, double ay, double *pXmin, double *pXmax,
                                double *pYmin, double *pYmax) {
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
  if (!valid_stencil(stencil)) return 0;
  const StencilRec *s = &stencil_table[stencil];
  double r[2] = {s->ref_x, s->ref_y};
  int32_t bPlain = 1;
  // With an allowance on either axis the box must come from the outline that includes it. If that
  // outline cannot be had, bPlain stays 1 and the box without allowance is used instead.
  if (ax != 0.0 || ay != 0.0) {
    double *aPts = nullptr;
    int32_t n = 0;
    if (hg_verwalte_loesung_von_abrichtbed(stencil, ax, ay, &aPts, nullptr, &n, nullptr, 0) ==
            0 &&
        aPts && n > 0) {
      // Flip comes before rotation, both about the reference point; the two do not commute, so
      // swapping them would give a different box.
      if (flip != 0) flip_polygon(aPts, nullptr, n, r[0], r[1], flip);
      if (angle != 0.0) rotate_polygon_about(aPts, n, r[0], r[1], angle, 1);
      point_extremes(aPts, n, &xmin, &xmax, &ymin, &ymax);
      bPlain = 0;
    }
    // Freed on both paths, since the call may have left an array even when its result was not
    // used.
    ne_free(aPts);
  }
  if (bPlain)
    bestimme_extremwerte_einer_flip_dreh_schabl(stencil, flip, angle, 0, nullptr, &xmin, &xmax,
                                                &ymin, &ymax, nullptr, nullptr);
  // Two opposite corners are enough to carry the whole box through the scaling.
  scale_point(&xmin, &ymin, scale, r);
  scale_point(&xmax, &ymax, scale, r);
  if (pXmin) *pXmin = xmin;
  if (pXmax) *pXmax = xmax;
  if (pYmin) *pYmin = ymin;
  if (pYmax) *pYmax = ymax;
  return 0;
}

/* ---- Pair hodograph ---- */

/* The hodograph set of A (a stencil, or a surface obstacle for type
   STENCIL_HODO_SURFACE_OBSTACLE) against the moving stencil, handed out as outline records; 0,
   or 99 under zName with "Hodographenanzahl ist 0" when no ring results. */
static int32_t hodograph_records(const char *zName, int32_t type, int32_t a, int32_t flip_a,
                                 double angle_a, double allow_a_x, double allow_a_y,
                                 int32_t mirror, int32_t moving, int32_t flip_moving,
                                 double angle_moving, double allow_moving_x,
                                 double allow_moving_y, double scale, double dist_x,
                                 double dist_y, StencilOutlineRec ***pOutlines, int32_t ***pExt,
                                 int32_t *pCount, int32_t level) {
  *pOutlines = nullptr;
  if (pExt) *pExt = nullptr;
  *pCount = 0;
  double **aaPolys = nullptr, **aaAngles = nullptr, *aAreas = nullptr;
  int32_t *aCounts = nullptr, **aaExt = nullptr, n = 0;
  // The extremes arrays are requested only when the caller wants them; otherwise aaExt stays null
  // and is passed on to the clean-up as such.
  int32_t rc = bestimme_schabl_hodograph_vergroebert(
      a, flip_a, angle_a, allow_a_x, allow_a_y, mirror, moving, flip_moving, angle_moving,
      allow_moving_x, allow_moving_y, scale, dist_x, dist_y, type, &aaPolys, &aCounts,
      &aaAngles, &aAreas, pExt ? &aaExt : nullptr, &n, 1, level);
  StencilOutlineRec **aOut = nullptr;
  if (rc == 0 && n > 0) {
    aOut = (StencilOutlineRec **)ne_calloc((size_t)n, sizeof *aOut);
    for (int32_t i = 0; aOut && i < n; i++) {
      aOut[i] = (StencilOutlineRec *)ne_malloc(sizeof **aOut);
      if (!aOut[i]) {
        // The records made so far are still empty, because the rings move in only after every
        // allocation has succeeded. The rings therefore remain in aaPolys and are released once by
        // the free_stencil_hodograph call below.
        for (int32_t j = 0; j < i; j++) {
          free_outline(aOut[j]);
          ne_free(aOut[j]);
        }
        ne_free(aOut);
        aOut = nullptr;
        break;
      }
      init_outline(aOut[i]);
    }
    if (aOut) {
      /* The rings move into the records; only the element arrays are freed below. */
      for (int32_t i = 0; i < n; i++) {
        aOut[i]->pts = aaPolys[i];
        aOut[i]->inner_angles = aaAngles ? aaAngles[i] : nullptr;
        aOut[i]->count = aCounts[i];
        // Without an area array each record gets 1e99 as its area.
        aOut[i]->area = aAreas ? aAreas[i] : 1e99;
      }
      ne_free(aaPolys);
      ne_free(aaAngles);
      ne_free(aCounts);
      ne_free(aAreas);
      *pOutlines = aOut;
      // The extremes array passes to the caller whole, so it is not among the arrays freed above.
      if (pExt) *pExt = aaExt;
      *pCount = n;
    } else {
      free_stencil_hodograph(aaPolys, aCounts, aaAngles, aAreas, aaExt, n);
    }
  } else {
    free_stencil_hodograph(aaPolys, aCounts, aaAngles, aAreas, aaExt, n);
  }
  // The count is set only on full success, so this one test covers a failed calculation, an empty
  // result and a failed record allocation. All three give the same message and 99.
  if (*pCount == 0) {
    append_error_entry(zName, dl, -1, "Hodographenanzahl ist 0");
    return 99;
  }
  return 0;
}

// The two unnamed parameters are ignored; they are there to fit the pointer that
// hodo_acquisition_install assigns.
int32_t placement_pair_hodograph(int32_t fixed, int32_t flip_fixed, double angle_fixed,
                                 double allow_fixed_x, double allow_fixed_y, int32_t mirror,
                                 int32_t moving, int32_t flip_moving, double angle_moving,
                                 double allow_moving_x, double allow_moving_y, double scale,
                                 double dist_x, double dist_y, StencilOutlineRec ***pOutlines,
                                 int32_t ***pExt, int32_t *pCount, int32_t, int32_t,
                                 int32_t level) {
  return hodograph_records(kPairName, STENCIL_HODO_TWO_STENCILS, fixed, flip_fixed, angle_fixed,
                           allow_fixed_x, allow_fixed_y, mirror, moving, flip_moving,
                           angle_moving, allow_moving_x, allow_moving_y, scale, dist_x, dist_y,
                           pOutlines, pExt, pCount, level);
}

/* ---- Surface-obstacle hodograph ---- */

int32_t placement_obstacle_hodograph(int32_t obstacle, int32_t mirror, int32_t moving,
                                     int32_t flip, double angle, double allow_x, double allow_y,
                                     double scale, double dist_x, double dist_y,
                                     StencilOutlineRec ***pOutlines, int32_t ***pExt,
                                     int32_t *pCount) {
  /* The obstacle lies where it is on the surface: no flip, angle or allowance of its own. */
  return hodograph_records(kObstacleName, STENCIL_HODO_SURFACE_OBSTACLE, obstacle, 0, 0.0, 0.0,
                           0.0, mirror, moving, flip, angle, allow_x, allow_y, scale, dist_x,
                           dist_y, pOutlines, pExt, pCount, 0);
}

/* ---- Surface-border hodograph ---- */

/* Extremes relative to the reference point: the base contour when there is one and the scale
   is 1.0, else the scaled extremes with the allowance. */
static void border_extremes(int32_t stencil, int32_t flip, double angle, double scale,
                            double ax, double ay, double *e) {
  const StencilRec *s = &stencil_table[stencil];
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
  const StencilOutlineRec *b = s->base_contour;
  double *aCopy = nullptr;
  // The scale must be exactly 1.0 for the base contour to be used. A failed allocation leaves
  // aCopy null and falls through to the scaled extremes instead of reporting an error.
  if (b && b->pts && b->count > 0 && scale == 1.0)
    aCopy = (double *)ne_malloc((size_t)b->count * 2 * sizeof(double));
  if (aCopy) {
    // Flip and rotation work in place, so they run on a copy and the shared contour in the stencil
    // table stays unturned.
    memcpy(aCopy, b->pts, (size_t)b->count * 2 * sizeof(double));
    flip_polygon(aCopy, nullptr, b->count, s->ref_x, s->ref_y, flip);
    rotate_polygon_about(aCopy, b->count, s->ref_x, s->ref_y, angle, 1);
    point_extremes(aCopy, b->count, &xmin, &xmax, &ymin, &ymax);
    ne_free(aCopy);
  } else {
    stencil_extremes_scaled(stencil, flip, angle, scale, ax, ay, &xmin, &xmax, &ymin, &ymax);
  }
  // Left, right, bottom and top as offsets from the reference point: with ref_x 10 and a box from
  // x 4 to 25, e[0] is -6 and e[1] is 15.
  e[0] = xmin - s->ref_x;
  e[1] = xmax - s->ref_x;
  e[2] = ymin - s->ref_y;
  e[3] = ymax - s->ref_y;
}

// Copes with partly filled arrays: null records and a null aExt are skipped, which lets the border
// routine call it at any stage of its loop.
static void free_outline_array(StencilOutlineRec **a, int32_t **aExt, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    if (a && a[i]) {
      free_outline(a[i]);
      ne_free(a[i]);
    }
    if (aExt) ne_free(aExt[i]);
  }
  ne_free(a);
  ne_free(aExt);
}

/* The new angle for a stencil that does not fit, or 0 when none is to be tried: the first
   fitting angle turned the other way, or a full or half turn for a first angle of 0. */
static int32_t alternative_angle(int32_t stencil, double *pAngle) {
  double *aAngles = nullptr;
  int32_t n = 0;
  if (stencil_fitting_angles_fn(stencil, g_surface_width, &aAngles, &n) != 0 || n < 1 ||
      !aAngles) {
    ne_free(aAngles);
    return 0;
  }
  double a;
  // A first angle of 0.3 gives -0.3. A first angle of practically 0 has no other direction, so a
  // full turn is taken, or a half turn if a later entry is within 1e-6 of pi.
  if (fabs(aAngles[0]) >= 1e-6) {
    a = -aAngles[0];
  } else {
    a = 2.0 * kPi;
    for (int32_t i = 1; i < n; i++)
      if (fabs(aAngles[i] - kPi) < 1e-6) a = kPi;
  }
  ne_free(aAngles);
  const IntervalList *r = &stencil_table[stencil].rot_intervals;
  // If the stencil is already restricted to exactly this angle, offering it again would change
  // nothing, so the caller is told there is no alternative.
  if (r->count == 1 && r->lower[0] == a && r->upper[0] == a) return 0;
  *pAngle = a;
  return 1;
}

// Returns 0 with the rings, 1 when the stencil did not fit but its rotation in the table was
// replaced, so the request can be repeated with the new angle, and 99 on failure. The outputs stay
// null and 0 unless it returns 0.
int32_t placement_surface_hodograph(const double *aCorners, int32_t nCorners, int32_t stencil,
                                    int32_t flip, double angle, double scale, double allow_x,
                                    double allow_y, StencilOutlineRec ***pOutlines,
                                    int32_t ***pExt, int32_t *pCount) {
  *pOutlines = nullptr;
  if (pExt) *pExt = nullptr;
  *pCount = 0;
  if (!valid_stencil(stencil) || !aCorners || nCorners < 4) {
    append_error_entry(kBorderName, dl, -1, "no stencil or surface for the border hodograph");
    return 99;
  }
  double e[4];
  border_extremes(stencil, flip, angle, scale, allow_x, allow_y, e);
  // The corners are expected in the order right bottom, left bottom, left top, right top, so index
  // 0 is the greatest x, 1 the least y, 2 the least x and 5 the greatest y.
  double L = aCorners[0], minY = aCorners[1], minX = aCorners[2], W = aCorners[5];
  // Layer type 2 gives two rings, the lower half of the band first and then the upper; otherwise
  // one ring covers the full height.
  int32_t n = layer_type == 2 ? 2 : 1;
  StencilOutlineRec **aOut = (StencilOutlineRec **)ne_calloc((size_t)n, sizeof *aOut);
  int32_t **aExt = pExt ? (int32_t **)ne_calloc((size_t)n, sizeof *aExt) : nullptr;
  if (!aOut || (pExt && !aExt)) {
    ne_free(aOut);
    ne_free(aExt);
    append_error_entry(kBorderName, dl, -1, "out of memory");
    return 99;
  }
  // The reference point's x range keeps the box inside the surface: for x from 0 to 100 with e[0]
  // -6 and e[1] 15, it runs from X1 = 6 to X0 = 85.
  double X0 = L - e[1], X1 = minX - e[0];
  int32_t bTooTall = 0;
  for (int32_t i = 0; i < n; i++) {
    double Y0, Y1;
    double mid = (aCorners[1] + W) * 0.5;
    // In a band from 0 to 50, mid is 25. With e[2] -4 and e[3] 20 the lower ring spans y 4 to 5
    // and the upper one 29 to 30; undivided, the range would be 4 to 30.
    if (n == 2 && i == 0) {
      Y1 = mid - e[3];
      Y0 = minY - e[2];
    } else if (n == 2) {
      Y1 = W - e[3];
      Y0 = mid - e[2];
    } else {
      Y1 = W - e[3];
      Y0 = minY - e[2];
    }
    // A stencil exactly as high as its band leaves no play, and rounding could make the difference
    // slightly negative. Collapsing it to a flat ring lets the stencil count as fitting.
    if (fabs(Y1 - Y0) < 1e-12) Y0 = Y1;
    if (Y1 < Y0) bTooTall = 1;
    aOut[i] = (StencilOutlineRec *)ne_malloc(sizeof **aOut);
    /* a fresh record at once: the clean-up below frees whatever it holds */
    if (aOut[i]) init_outline(aOut[i]);
    double *aPts = (double *)ne_malloc(8 * sizeof(double));
    int32_t *aE = aExt ? (int32_t *)ne_malloc(4 * sizeof(int32_t)) : nullptr;
    // aPts and aE do not belong to a record yet, so they are freed by hand before the arrays.
    if (!aOut[i] || !aPts || (aExt && !aE)) {
      ne_free(aPts);
      ne_free(aE);
      free_outline_array(aOut, aExt, n);
      append_error_entry(kBorderName, dl, -1, "out of memory");
      return 99;
    }
    // The ring follows the same corner order as the surface, starting at right bottom.
    double r[8] = {X0, Y0, X1, Y0, X1, Y1, X0, Y1};
    memcpy(aPts, r, sizeof r);
    aOut[i]->pts = aPts;
    aOut[i]->count = 4;
    aOut[i]->area = (Y1 - Y0) * (X0 - X1);
    if (aExt) {
      // Vertex indices in the order left, right, top, bottom, as point_extremes reads them: vertex
      // 1 has the least x, 0 the greatest x and least y, 2 the greatest y.
      aE[0] = 1;
      aE[1] = 0;
      aE[2] = 2;
      aE[3] = 0;
      aExt[i] = aE;
    }
    if (bTooTall) break; /* the first ring that does not fit decides */
  }
  if (bTooTall) {
    free_outline_array(aOut, aExt, n);
    error_details_begin(96, 5);
    // Messages count stencils from 0 and give angles in degrees, unlike the table index and the
    // radians used here.
    error_details_add_int(stencil - 1);
    error_details_add_double(e[3] - e[2]);
    error_details_add_double(angle * 180.0 / kPi);
    error_details_add_double(g_surface_width);
    report_error_details(kBorderName, dl, -1, error_details_get());
    double a = 0.0;
    if (alternative_angle(stencil, &a)) {
      // This changes the shared stencil table, so the restriction to the single angle outlasts
      // this call.
      intervals_set_single(&stencil_table[stencil], a, a, 0.0);
      error_details_begin(94, 1);
      error_details_add_int(stencil - 1);
      error_details_add_double(a * 180.0 / kPi);
      report_error_details(kBorderName, dl, -1, error_details_get());
      return 1;
    }
    error_details_begin(95, 9);
    error_details_add_int(stencil - 1);
    error_details_add_double(g_surface_width);
    report_error_details(kBorderName, dl, -1, error_details_get());
    return 99;
  }
  *pOutlines = aOut;
  if (pExt) *pExt = aExt;
  *pCount = n;
  return 0;
}

// Until this has run, the three pointers do not lead to the routines above. Running it again just
// stores the same values.
int32_t hodo_acquisition_install(void) {
  hg_lies_einen_hodo_aus_file_oder_berechne_ihn = placement_pair_hodograph;
  hg_bestimme_hodo_schabl_sb_direkt = placement_surface_hodograph;
  hodo_obstacle_hodograph = placement_obstacle_hodograph;
  return 0;
}

// The initialiser exists for its side effect: it installs the routines during static
// initialisation, without an explicit call. The value itself is not read, hence maybe_unused.
[[maybe_unused]] static const int bAcquisitionInstalled = (hodo_acquisition_install(), 1);
