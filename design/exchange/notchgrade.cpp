/*
 * notchgrade.cpp: notches graded by their distance along the outline (see notchgrade.h).
 */
#include "design/exchange/notchgrade.h"

#include <cmath>
#include <vector>

#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/edgeproject.h"
#include "geometry/ringedit.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/importnums.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"

namespace {

/* How straight a vertex must lie to continue a run: within 3 degrees for a notch between
   graded curve points, within 10 degrees for a vertex of a marked run. */
constexpr double kCosStraightNotch = 0.998629534754574;
constexpr double kCosStraightMarked = 0.984807753012208;
/* How near the notch's graded place must come to the notch-free outline (squared, model
   units), and the position match of the run's start there. */
constexpr double kOnEdgeTolSq = 0.25;

bool isNotch(const VertexRec *v) { return v->kind == kVertexCurve; }

/* The directions into and out of the vertex turn by less than the cosine's angle. */
bool liesStraight(const VertexRec *v, double cosLimit) {
  const double ax = v->pos.x - v->prev->pos.x, ay = v->pos.y - v->prev->pos.y;
  const double bx = v->next->pos.x - v->pos.x, by = v->next->pos.y - v->pos.y;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (la <= 0 || lb <= 0) return false;
  return (ax * bx + ay * by) / (la * lb) >= cosLimit;
}

bool continuesRun(const VertexRec *v, int mode) {
  if (mode == 0) return (v->flags & kVFlagGradedCurvePt) || (isNotch(v) && liesStraight(v, kCosStraightNotch));
  return !isNotch(v) && liesStraight(v, kCosStraightMarked);
}

bool isCandidate(const VertexRec *v, int mode) {
  return mode == 0 ? isNotch(v) : (v->flags & kVFlagNotchRunMark) != 0;
}

/* Steps from v to the first vertex that ends its run, forwards or backwards; 0 when the run
   goes all round. */
long runCount(const VertexRec *v, int mode, bool forward) {
  long k = 1;
  for (const VertexRec *w = forward ? v->next : v->prev; w != v; w = forward ? w->next : w->prev, k++)
    if (!continuesRun(w, mode)) return k;
  return 0;
}

VertexRec *stepBack(VertexRec *v, long n) {
  while (n-- > 0) v = v->prev;
  return v;
}

VertexRec *nth(VertexRec *ring, long i) {
  while (i-- > 0) ring = ring->next;
  return ring;
}

long ringLength(const VertexRec *ring) {
  long n = 0;
  const VertexRec *v = ring;
  do {
    n++;
    v = v->next;
  } while (v && v != ring);
  return n;
}

VertexRec *vertexAt(VertexRec *ring, DPoint p) {
  VertexRec *v = ring;
  do {
    const double dx = v->pos.x - p.x, dy = v->pos.y - p.y;
    if (dx * dx + dy * dy <= kOnEdgeTolSq) return v;
    v = v->next;
  } while (v != ring);
  return nullptr;
}

/* The edge of the ring nearest the point, when within the tolerance. */
EdgeRec *edgeThrough(VertexRec *ring, DPoint p) {
  EdgeRec *best = nullptr;
  double bestSq = kOnEdgeTolSq;
  VertexRec *v = ring;
  do {
    EdgeRec *e = v->outEdge;
    double x = 0, y = 0, t = 0;
    if (e && projectPtOnEdge(p, e, &x, &y, &t) && (e->curveType != kCurveLine || (t >= 0 && t <= 1))) {
      const double d = (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y);
      if (d <= bestSq) bestSq = d, best = e;
    }
    v = v->next;
  } while (v != ring);
  return best;
}

/* The distance (centimetres) along the notch-free ring from the vertex at the run start's
   place to the notch's place, which is added to that ring; negative when either is not on it. */
double distanceOnRing(VertexRec *freeRing, DPoint start, DPoint notch) {
  VertexRec *s = vertexAt(freeRing, start);
  EdgeRec *e = s ? edgeThrough(freeRing, notch) : nullptr;
  VertexRec *n = e ? addVertexOnEdge(notch, e, kVertexCorner, kOnEdgeTolSq, 0) : nullptr;
  if (!n || n == s) return -1;
  return boundLengthBetween(s, n);
}

struct Kept {
  long index;  /* place in the outline from its first vertex */
  long back;   /* steps back to the run's start */
};

void clearRunMarks(PatRec **pat) {
  VertexRec *v = (*pat)->outline;
  if (!v) return;
  do {
    v->flags &= (uint16_t) ~((unsigned)kVFlagGradedCurvePt | (unsigned)kVFlagNotchRunMark);
    v = v->next;
  } while (v != (*pat)->outline);
}

}  // namespace

int gradeNotchesByDistance(PatRec **pat, int mode) {
  if (!pat || !(*pat)->outline || !gCurPatDoc) return 0;
  VertexRec *first = (*pat)->outline;
  const uint16_t mark = mode == 0 ? (uint16_t)kVFlagGradedCurvePt : (uint16_t)kVFlagNotchRunMark;
  bool marked = false;
  const long n = ringLength(first);
  VertexRec *v = first;
  for (long i = 0; i < n; i++, v = v->next) marked = marked || (v->flags & mark);
  if (!marked) return 0;
  /* The outline starts at a vertex that belongs to no run. */
  for (long i = 0; i < n && ((first->flags & kVFlagGradedCurvePt) || isNotch(first)); i++) first = first->next;
  (*pat)->outline = first;

  std::vector<Kept> kept;
  v = first;
  for (long i = 0; i < n; i++, v = v->next) {
    if (!isCandidate(v, mode)) continue;
    const long fwd = runCount(v, mode, true), back = runCount(v, mode, false);
    if (fwd == 0 || back == 0 || (fwd <= 1 && back <= 1)) continue;
    if (mode == 0) {
      bool graded = false;
      for (VertexRec *w = stepBack(v, back - 1); w != nth(v, fwd); w = w->next)
        graded = graded || (w != v && (w->flags & kVFlagGradedCurvePt));
      if (!graded) continue;
    }
    kept.push_back({i, back});
  }
  if (kept.empty() || kept.front().index == 0) {
    clearRunMarks(pat);
    return 0;
  }

  /* A copy without the kept notches gives the outline they lie on; both are graded. */
  int given = 0;
  if (dupPat(pat)) {
    PatRec **copy = (*gCurPatDoc)->firstPat;
    std::vector<VertexRec *> gone;
    for (const Kept &k : kept) gone.push_back(nth((*copy)->outline, k.index));
    bool removed = true;
    for (VertexRec *g : gone) removed = removed && deleteVertex(g);
    int32_t count = 0, base = 0;
    char **names = nullptr;
    getPatSizes(pat, &count, &base, &names);
    if (removed && buildGradedBounds(pat) && buildGradedBounds(copy)) {
      /* The records by size: each chain runs from the highest size index down. */
      std::vector<VertexRec *> rings(count, nullptr), freeRings(count, nullptr);
      GradedBoundRec **r = (*pat)->gradedBounds, **c = (*copy)->gradedBounds;
      for (int32_t s = count - 1; s >= 0; s--) {
        if (s == base) continue;
        rings[s] = r ? (*r)->outline : nullptr;
        freeRings[s] = c ? (*c)->outline : nullptr;
        if (r) r = (*r)->next;
        if (c) c = (*c)->next;
      }
      rings[base] = (*pat)->outline;
      freeRings[base] = (*copy)->outline;
      for (const Kept &k : kept) {
        std::vector<double> dists(count, -1);
        bool all = true;
        for (int32_t s = 0; s < count && all; s++) {
          if (!rings[s] || !freeRings[s]) {
            all = false;
            break;
          }
          VertexRec *node = nth(rings[s], k.index), *start = stepBack(node, k.back);
          dists[s] = distanceOnRing(freeRings[s], start->pos, node->pos);
          all = dists[s] >= 0;
        }
        if (!all) continue;
        VertexRec *notch = nth((*pat)->outline, k.index);
        if (!notch->gRule) notch->gRule = newGRuleForPat(pat);
        GRuleRec **rule = notch->gRule;
        if (!rule || (*rule)->sizeCount != count) continue;
        (*rule)->kind = kGRuleRelBefore;
        (*rule)->refOffset = (int32_t)k.back;
        for (int32_t s = 0; s < count; s++) (*rule)->dists[s] = dists[s];
        given = 1;
      }
    }
    deletePat(copy, 1);
    disposeGradedBoundList((*pat)->gradedBounds);
    (*pat)->gradedBounds = nullptr;
  }
  clearRunMarks(pat);
  return given;
}
