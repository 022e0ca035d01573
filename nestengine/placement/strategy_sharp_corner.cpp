/*
 * strategy_sharp_corner.cpp: the sharp-corner position strategy (see strategy_sharp_corner.h).
 */
#include "nestengine/placement/strategy_sharp_corner.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/foundation/vertex_reduction.h"
#include "nestengine/hodographs/polygon_set_union.h"
#include "nestengine/placement/run_state.h"

// In degrees; converted to radians where corners are filtered. At 360 every inner angle below a
// full turn passes.
double g_hgas4_max_angle = 360.0;
// Rings with more vertices than this get a first reduction towards this count; smaller rings go
// straight to the area-budget pass.
int32_t g_hgas4_vertex_target = 20;

/* Draws of a corner before the band search decides */
#define CORNER_TRIES 21
/* Vertices the exact chain around a corner is simplified to */
#define CHAIN_VERTEX_TARGET 6
#define SIMPLIFY_INSIDE 0 /* vbt mode: only steps that cut area off */
#define SIMPLIFY_ALL_STEPS (VBT_REMOVAL | VBT_EXTENSION | VBT_SLIDE)

// The weight decides before the angle, so a blunt corner in a small pocket sorts ahead of a sharp
// one in a large ring. Angles only rank corners of equal weight.
int compare_corner_candidates(const CornerCandidate *a, const CornerCandidate *b) {
  if (a->weight < b->weight) return -1;
  if (a->weight > b->weight) return 1;
  if (a->angle < b->angle) return -1;
  if (a->angle > b->angle) return 1;
  return 0;
}

static double larger(double a, double b) { return a > b ? a : b; }

/* The entry's extent to the right of its reference point at its flip and angle. */
static double right_extent(const PlazCandidateRec *pCand) {
  double xmax = 0.0;
  bestimme_extremwerte_einer_flip_dreh_schabl(pCand->stencil, pCand->flip, pCand->angle, 0,
                                              nullptr, nullptr, &xmax, nullptr, nullptr, nullptr,
                                              nullptr);
  // Adding this to a reference point's x gives the entry's right edge, which is how every length
  // limit below is tested.
  return xmax - stencil_table[pCand->stencil].ref_x;
}

// Grades a ring's area A against the stencil's area S; lower grades are tried first. With S = 100,
// a ring of 30 gets 1.0 and one of 250 gets 4.0.
static double pocket_weight(double A, double S) {
  if (A < 0.25 * S) return 0.0;
  if (A < 0.5 * S) return 1.0;
  if (A < S) return 2.0;
  if (A < 2.0 * S) return 3.0;
  return 4.0;
}

/* Ring k simplified to its dominant corners, with its inner angles. 0, or 99. */
static int32_t simplify_ring(const double *pts, int32_t n, double area, double S, double E,
                             double **ppOut, int32_t *pCount, double **ppAngles) {
  *ppOut = nullptr;
  *ppAngles = nullptr;
  *pCount = 0;
  double xmin, xmax, ymin, ymax;
  polygon_bbox(pts, n, &xmin, &xmax, &ymin, &ymax);
  double t = 0.1 * std::min(xmax - xmin, ymax - ymin);
  double removed = 0.0;
  double *first = nullptr, *firstAngles = nullptr;
  int32_t nFirst = 0;
  if (n > g_hgas4_vertex_target) {
    int32_t rc = vbt(pts, nullptr, n, 0, 0, 0, NEST_INFINITY, 0.5 * S, t, &first, &firstAngles,
                     &nFirst, &removed, SIMPLIFY_INSIDE, g_hgas4_vertex_target, 3, NEST_INFINITY,
                     SIMPLIFY_ALL_STEPS);
    if (rc == 99) return 99;
    removed = fabs(removed);
    // A reduction that fails for any reason but 99 is not fatal: the ring is then used with all
    // its vertices.
    if (rc != 0 || !first) {
      first = nullptr;
      firstAngles = nullptr;
    }
  }
  if (!first) {
    removed = 0.0;
    // A copy, because the result belongs to the caller and is freed later, while pts stays part of
    // the solution space.
    first = (double *)ne_malloc((size_t)n * 2 * sizeof(double));
    if (!first) return 99;
    memcpy(first, pts, (size_t)n * 2 * sizeof(double));
    nFirst = n;
    if (compute_inner_angles(first, n, &firstAngles, nullptr) == 99) {
      ne_free(first);
      return 99;
    }
  }
  /* A further budget of area to simplify by: a share of the ring's area, less what lies beyond
     the marker length so far when the entry would reach past it. */
  double L = larger(g_best_length, g_best_length2);
  // What the first pass removed counts against the budget: with an area of 1000 and 20 removed, a
  // ring within the length leaves 50 - 20 = 30. A budget of zero or less skips the second pass.
  double b = (E + 0.1) + xmax <= L
                 ? 0.05 * area - removed
                 : 0.05 * (area - removed - (ymax - ymin) * (xmax - (L - E)));
  if (b > 0.0 && nFirst > 3) {
    double *second = nullptr, *secondAngles = nullptr;
    int32_t nSecond = 0;
    int32_t rc = vbt(first, firstAngles, nFirst, 0, 0, 0, b, 0.5 * S, t, &second, &secondAngles,
                     &nSecond, nullptr, SIMPLIFY_INSIDE, 0, 3, NEST_INFINITY, SIMPLIFY_ALL_STEPS);
    if (rc == 99) {
      ne_free(first);
      ne_free(firstAngles);
      return 99;
    }
    // The second result replaces the first only when both ring and angles came back; otherwise the
    // first one stands.
    if (rc == 0 && second && secondAngles) {
      ne_free(first);
      ne_free(firstAngles);
      first = second;
      firstAngles = secondAngles;
      nFirst = nSecond;
    } else {
      ne_free(second);
      ne_free(secondAngles);
    }
  }
  *ppOut = first;
  *pCount = nFirst;
  *ppAngles = firstAngles;
  return 0;
}

// Also used on half-built sets, so the outer arrays may be null and so may single slots. n must be
// the ring count the arrays were allocated for.
void sharp_corner_free(int32_t n, double **aRings, int32_t *aCounts, double **aAngles,
                       CornerCandidate *aCorners) {
  for (int32_t i = 0; i < n; i++) {
    if (aRings) ne_free(aRings[i]);
    if (aAngles) ne_free(aAngles[i]);
  }
  ne_free(aRings);
  ne_free(aCounts);
  ne_free(aAngles);
  ne_free(aCorners);
}

// On 0 the caller owns all four arrays and releases them with sharp_corner_free, even when *pCount
// is 0. On 99 everything is already freed and the outputs stay null. aAreas runs parallel to the
// rings of pSpace.
int32_t sharp_corner_candidates(const PlazCandidateRec *pCand, const EntrySolutionSpace *pSpace,
                                const double *aAreas, double ***paRings, int32_t **paCounts,
                                double ***paAngles, CornerCandidate **paCorners,
                                int32_t *pCount) {
  int32_t n = pSpace->n;
  *paRings = nullptr;
  *paCounts = nullptr;
  *paAngles = nullptr;
  *paCorners = nullptr;
  *pCount = 0;
  double S = stencil_table[pCand->stencil].area;
  double E = right_extent(pCand);
  double **rings = (double **)ne_calloc((size_t)(n > 0 ? n : 1), sizeof(double *));
  double **angles = (double **)ne_calloc((size_t)(n > 0 ? n : 1), sizeof(double *));
  int32_t *counts = (int32_t *)ne_calloc((size_t)(n > 0 ? n : 1), sizeof(int32_t));
  int32_t total = 0, rc = rings && angles && counts ? 0 : 99;
  for (int32_t k = 0; rc == 0 && k < n; k++) {
    // A degenerate ring keeps its null slot and count 0, so ring indices still match pSpace and
    // the later loops pass over it.
    if (pSpace->counts[k] < 3) continue;
    rc = simplify_ring(pSpace->rings[k], pSpace->counts[k], aAreas[k], S, E, &rings[k],
                       &counts[k], &angles[k]);
    total += counts[k];
  }
  // Room for at least one corner is requested, so that null can only mean failure and not an empty
  // result.
  CornerCandidate *corners =
      rc == 0 ? (CornerCandidate *)ne_calloc((size_t)(total > 0 ? total : 1), sizeof *corners)
              : nullptr;
  if (!corners) {
    sharp_corner_free(n, rings, counts, angles, nullptr);
    return 99;
  }
  double limit = larger(g_ref_length, g_ref_length2);
  double maxAngle = g_hgas4_max_angle * M_PI / 180.0;
  int32_t m = 0;
  for (int32_t k = 0; k < n; k++) {
    for (int32_t j = 0; j < counts[k]; j++) {
      // The right edge must stay strictly below the limit: with E = 30 and a limit of 200, a
      // vertex at x = 169 is kept and one at 170 dropped.
      if (E + rings[k][2 * j] < limit && angles[k][j] < maxAngle)
        corners[m++] = CornerCandidate{angles[k][j], pocket_weight(aAreas[k], S), k, j};
    }
  }
  // Stable, so corners equal in weight and angle keep their ring and vertex order and the same
  // random draws pick the same corner.
  std::stable_sort(corners, corners + m, [](const CornerCandidate &a, const CornerCandidate &b) {
    return compare_corner_candidates(&a, &b) < 0;
  });
  *paRings = rings;
  *paCounts = counts;
  *paAngles = angles;
  *paCorners = corners;
  *pCount = m;
  return 0;
}

/* The nearest point of the ring to (x, y), and the edge it lies on. */
static void nearest_on_ring(const double *pts, int32_t n, double x, double y, double *aOut,
                            int32_t *pEdge) {
  double d = 1e99;
  int32_t edge = 0;
  aOut[0] = x;
  aOut[1] = y;
  point_polygon_distance(x, y, pts, n, 0, &d, &edge, aOut, nullptr);
  if (pEdge) *pEdge = edge;
}

/* Moves the position to a sharper corner of the exact chain between the projections of the
   simplified neighbours of vertex j, when one there holds enough area. 0, or 99. */
static int32_t refine_on_exact_ring(const double *ring, int32_t n, const double *simp, int32_t ns,
                                    int32_t j, double S, double *aPos) {
  // Adding ns keeps the index from going negative: for j = 0 and ns = 5 the previous vertex is 4.
  int32_t jp = (j - 1 + ns) % ns, jn = (j + 1) % ns;
  double qa[2], qb[2];
  int32_t a = 0, b = 0;
  nearest_on_ring(ring, n, simp[2 * jp], simp[2 * jp + 1], qa, &a);
  nearest_on_ring(ring, n, simp[2 * jn], simp[2 * jn + 1], qb, &b);
  // Room for all n ring vertices plus the two projected end points.
  double *chain = (double *)ne_malloc((size_t)(n + 2) * 2 * sizeof(double));
  if (!chain) return 99;
  int32_t c = 0;
  chain[c * 2] = qa[0];
  chain[c * 2 + 1] = qa[1];
  c++;
  // Walks forward from the vertex after index a up to and including b, wrapping at the end: with n
  // = 6, a = 4 and b = 1 it takes 5, 0, 1. The step count bounds the walk to one round.
  for (int32_t i = (a + 1) % n, steps = 0; steps < n; i = (i + 1) % n, steps++) {
    double x = ring[2 * i], y = ring[2 * i + 1];
    // Skips a vertex that coincides with the previous chain point, for instance when the
    // projection fell on a ring vertex; a zero-length edge has no direction to measure an angle
    // from.
    if (fabs(x - chain[2 * (c - 1)]) >= 1e-6 || fabs(y - chain[2 * (c - 1) + 1]) >= 1e-6) {
      chain[2 * c] = x;
      chain[2 * c + 1] = y;
      c++;
    }
    if (i == b) break;
  }
  /* The chain from a's projection to b's closes with b's projection, unless both lie on one
     edge (the chain then holds no vertex of the ring between them). */
  if (a == b) c = 1;
  chain[2 * c] = qb[0];
  chain[2 * c + 1] = qb[1];
  c++;
  int32_t rc = 0;
  // Two points hold no corner, so the position is then left as it was.
  if (c > 2) {
    double *s = nullptr, *sa = nullptr;
    int32_t m = 0;
    rc = vbt(chain, nullptr, c, 1, 0, c - 1, NEST_INFINITY, NEST_INFINITY, NEST_INFINITY, &s, &sa,
             &m, nullptr, SIMPLIFY_INSIDE, CHAIN_VERTEX_TARGET, 0, NEST_INFINITY,
             SIMPLIFY_ALL_STEPS);
    if (rc == 0 && s && sa && m > 0) {
      // Finds the vertex of the simplified chain closest to the current position; only it and its
      // successor compete for the new position.
      int32_t q = 0;
      double dq = 1e99;
      for (int32_t i = 0; i < m; i++) {
        double d = hypot(s[2 * i] - aPos[0], s[2 * i + 1] - aPos[1]);
        if (d < dq) {
          dq = d;
          q = i;
        }
      }
      double best = 1e99;
      int32_t kBest = -1;
      // The end points are excluded because the triangle needs a neighbour on both sides. The
      // corner must be convex and its triangle larger than a tenth of the stencil's area: more
      // than 20 for S = 200.
      if (q > 0 && q < m - 1 && sa[q] < M_PI && triangle_area(&s[2 * (q - 1)]) > 0.1 * S) {
        best = sa[q];
        kBest = q;
      }
      if (q + 1 < m - 1 && sa[q + 1] < M_PI && sa[q + 1] < best &&
          triangle_area(&s[2 * q]) > 0.1 * S) {
        best = sa[q + 1];
        kBest = q + 1;
      }
      // Projected back because a simplified vertex can lie off the exact ring. Without a
      // qualifying corner aPos is unchanged.
      if (kBest >= 0) nearest_on_ring(ring, n, s[2 * kBest], s[2 * kBest + 1], aPos, nullptr);
    }
    // Any other failure of the reduction just means no refinement; only 99 is passed on.
    if (rc != 99) rc = 0;
    ne_free(s);
    ne_free(sa);
  }
  ne_free(chain);
  return rc;
}

int32_t plaz_pos_sharp_corner(PlacementRec *pPlaz, PlazCandidateRec *pCand,
                              const EntrySolutionSpace *pSpace, int32_t *pPoly, double *aPos) {
  NEST_COUNT_CALL();
  aPos[0] = aPos[1] = NO_POSITION;
  int32_t n = pSpace->n;
  double *areas = (double *)ne_calloc((size_t)(n > 0 ? n : 1), sizeof(double));
  // Without memory for the areas the corner search is skipped and the band search decides alone.
  if (!areas) return plaz_pos_band(pPlaz, pCand, pSpace, pPoly, aPos);
  for (int32_t k = 0; k < n; k++) {
    areas[k] = pSpace->areas ? pSpace->areas[k] : 0.0;
    // Fills in areas that the space lacks or holds as zero or negative, since the pocket weights
    // depend on them.
    if (areas[k] <= 0.0) polygon_signed_area(pSpace->rings[k], pSpace->counts[k], &areas[k]);
  }
  double S = stencil_table[pCand->stencil].area;
  double E = right_extent(pCand);
  double limit = larger(g_ref_length, g_ref_length2);
  double **rings = nullptr, **angles = nullptr;
  int32_t *counts = nullptr, m = 0;
  CornerCandidate *corners = nullptr;
  int32_t bFound = 0;
  if (sharp_corner_candidates(pCand, pSpace, areas, &rings, &counts, &angles, &corners, &m) ==
          0 &&
      m > 0) {
    /* The range drawn from: the first corner and those after it on the same ring that are
       not much blunter; the bound widens by chance. */
    double u = rand_unit();
    // For u below 2/3 the bound stays at 1.03 times the sharpest angle. Each further step
    // multiplies it by 1.4 while p goes to 8/9, then 26/27: u = 0.8 takes one step and gives 1.442
    // times.
    double theta = corners[0].angle * 1.03, p = 2.0 / 3.0;
    while (p <= u) {
      theta *= 1.4;
      p += (1.0 - p) * 2.0 / 3.0;
    }
    int32_t last = 0;
    // The list is sorted, so the scan ends at the first corner that is too blunt or on another
    // ring; the draws use 0 to last, inclusive.
    while (last + 1 < m && corners[last + 1].ring == corners[0].ring &&
           corners[last + 1].angle >= 0.0 && corners[last + 1].angle <= theta)
      last++;
    for (int32_t t = 0; t < CORNER_TRIES && !bFound; t++) {
      int32_t i = rand_uniform_int(0, last);
      int32_t k = corners[i].ring, j = corners[i].vertex;
      if (pPoly) *pPoly = k;
      const double *ring = pSpace->rings[k];
      int32_t nk = pSpace->counts[k];
      // The simplified vertex may lie off the exact ring, so it is projected onto it before the
      // refinement starts from there.
      nearest_on_ring(ring, nk, rings[k][2 * j], rings[k][2 * j + 1], aPos, nullptr);
      if (refine_on_exact_ring(ring, nk, rings[k], counts[k], j, S, aPos) == 99) break;
      // Tested again although the candidates were filtered by length: projection and refinement
      // may have moved the position to the right.
      if (E + aPos[0] < limit)
        bFound = 1;
      else
        corners[i].angle = -1.0;
    }
  }
  sharp_corner_free(n, rings, counts, angles, corners);
  if (!bFound) {
    aPos[0] = aPos[1] = NO_POSITION;
    // A shallow copy lets the band search use the areas computed here without changing the
    // caller's space. It borrows the array, which is therefore freed only after that call.
    EntrySolutionSpace withAreas = *pSpace;
    withAreas.areas = areas;
    plaz_pos_band(pPlaz, pCand, &withAreas, pPoly, aPos);
  }
  ne_free(areas);
  return 0;
}
