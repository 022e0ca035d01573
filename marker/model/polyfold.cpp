/*
 * polyfold.cpp: folding a piece polygon into two halves (see polyfold.h).
 */
#include "marker/model/polyfold.h"

#include <math.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "marker/model/piecepoly.h"
#include "marker/model/polyxform.h"
#include "marker/model/rayprobe.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

namespace {

struct Crossing {
  DPoint at;
  int32_t edge;    /* edge (or vertex) index, 1..n */
  bool atVertex;
};

/* The source vertex after i along the outline (after n comes 1). */
int32_t nextVertex(int32_t i, int32_t n) { return i >= n ? 1 : i + 1; }

/* Builds one half: from (start at `from`) along the fold to `to`, then the source vertices after
   to's edge up to from's. */
struct HalfBuilder {
  const PiecePolyRec *src;
  const std::vector<int32_t> &entryOf;   /* notch entry of each source point, -1 none */
  PiecePolyRec *half;
  int32_t capacity;                      /* notch entries the half's blocks hold */

  bool notched(int32_t i) const { return entryOf[(size_t)i] >= 0; }

  void addNotch(int32_t srcVertex) {
    if (!half->notchTips || half->notchCount >= capacity) return;
    const int32_t e = entryOf[(size_t)srcVertex];
    const int32_t k = half->notchCount++;
    polyNotchTips(half)[k] = polyNotchTips(src)[e];
    half->notchKinds[k] = src->notchKinds ? src->notchKinds[e] : 0;
    half->notchWidths[k] = src->notchWidths ? src->notchWidths[e] : 0.5;
  }

  void build(const Crossing &from, const Crossing &to, double foldBearing) {
    const int32_t n = src->count;
    const int32_t m = half->count;
    DPoint *pt = polyPoints(half);
    uint8_t *mk = polyMarks(half);
    double *an = polyAngles(half);
    int16_t *num = polyVertexNumbers(half);
    const uint8_t *smk = polyMarks(src);
    const double *san = polyAngles(src);
    const int16_t *snum = polyVertexNumbers(src);
    const DPoint *spt = polyPoints(src);
    const bool fromNotch = from.atVertex && notched(from.edge);
    const bool toNotch = to.atVertex && notched(to.edge);
    pt[0] = pt[m] = from.at;
    pt[1] = to.at;
    if (fromNotch) addNotch(from.edge);
    if (toNotch) addNotch(to.edge);
    const int32_t stop = from.atVertex ? from.edge : nextVertex(from.edge, n);
    int32_t j = 2;
    for (int32_t v = nextVertex(to.edge, n); v != stop && j < m; v = nextVertex(v, n), j++) {
      pt[j] = spt[v];
      uint8_t bits = smk ? (uint8_t)(smk[v] & (kPolyMarkVertex | kPolyMarkEdge)) : 0;
      if (notched(v)) {
        bits |= kPolyMarkNotch;
        addNotch(v);
      }
      mk[j] = bits;
      if (an && san) an[j] = san[v];
      if (half->isconcave && src->isconcave) half->isconcave[j] = src->isconcave[v];
      if (num && snum) num[j] = snum[v];
    }
    if (fromNotch) addNotch(from.edge);
    /* The fold points are kept vertices, with the vertices beside them. */
    for (int32_t i : {0, 1, 2, m - 1, m})
      if (i >= 0 && i <= m) mk[i] |= kPolyMarkVertex;
    if (smk && (smk[from.edge] & kPolyMarkEdge)) mk[m - 1] |= kPolyMarkEdge;
    if (smk && (smk[to.edge] & kPolyMarkEdge)) mk[1] |= kPolyMarkEdge;
    if (fromNotch) mk[0] |= kPolyMarkNotch, mk[m] |= kPolyMarkNotch;
    if (toNotch) mk[1] |= kPolyMarkNotch;
    if (half->isconcave) half->isconcave[0] = half->isconcave[1] = half->isconcave[m] = 0;
    if (an) {
      an[0] = an[m] = san ? san[nextVertex(from.edge, n)] : 0;
      an[1] = foldBearing;
    }
  }
};

/* Cuts the half's notch blocks to its count; false when the memory manager refuses. */
bool trimNotches(PiecePolyRec *h) {
  if (!h->notchTips) return true;
  const Size k = h->notchCount;
  SetHandleSize(h->notchTips, k * (Size)sizeof(DPoint));
  if (MemError() != 0) return false;
  SetPtrSize((Ptr)h->notchKinds, k > 0 ? k * (Size)sizeof(int32_t) : 1);
  if (MemError() != 0) return false;
  SetPtrSize((Ptr)h->notchWidths, k > 0 ? k * (Size)sizeof(double) : 1);
  return MemError() == 0;
}

void cannotFold() { internalMessageC("Geometry problem - cannot fold"); }

}  // namespace

PiecePolyRec *foldPoly(const PiecePolyRec *poly, double f, double low, double high, int vertical,
                       PiecePolyRec **second) {
  *second = nullptr;
  if (!poly || !poly->points || poly->count < 3) {
    cannotFold();
    return nullptr;
  }
  const int32_t n = poly->count;
  const DPoint *pts = polyPoints(poly);
  Crossing c1{}, c2{};
  bool side = false, found1, found2;
  if (vertical) {
    found1 = rayEdgeDown(makeDPt(f, low), 1, n, pts, &c1.at, &c1.edge, &c1.atVertex, &side);
    found2 = rayEdgeUp(makeDPt(f, high), 1, n, pts, &c2.at, &c2.edge, &c2.atVertex, &side);
  } else {
    found1 = rayEdgeRight(makeDPt(low, f), 1, n, pts, &c1.at, &c1.edge, &c1.atVertex, &side);
    found2 = rayEdgeLeft(makeDPt(high, f), 1, n, pts, &c2.at, &c2.edge, &c2.atVertex, &side);
  }
  /* A ray that finds nothing leaves no crossing to fold at: refused like a single edge. */
  if (!found1 || !found2 || c1.edge == c2.edge) {
    cannotFold();
    return nullptr;
  }
  const int32_t total = n + (c1.atVertex ? 1 : 2) + (c2.atVertex ? 1 : 2);
  const int32_t d = c1.edge - c2.edge;
  int32_t nA, nB;
  if (d >= 0) {
    nA = d + (c1.atVertex ? 1 : 2);
    nB = total - nA;
  } else {
    nB = (c2.atVertex ? 1 : 2) - d;
    nA = total - nB;
  }
  const int32_t room = poly->notchCount + 2;
  PiecePolyRec *a = newPolyShapedLike(poly, nA, room);
  PiecePolyRec *b = a ? newPolyShapedLike(poly, nB, room) : nullptr;
  if (!b) {
    freePiecePoly(a);
    return nullptr;
  }
  /* The notch entry of each point: the list holds one per marked point in point order. */
  std::vector<int32_t> entryOf((size_t)n + 1, -1);
  const uint8_t *mk = polyMarks(poly);
  const int32_t k = poly->notchTips ? poly->notchCount : 0;
  for (int32_t i = 0, e = 0; mk && i <= n; i++)
    if ((mk[i] & kPolyMarkNotch) && e < k) entryOf[(size_t)i] = e++;
  HalfBuilder{poly, entryOf, a, room}.build(c1, c2, vertical ? M_PI : M_PI / 2.0);
  HalfBuilder{poly, entryOf, b, room}.build(c2, c1, vertical ? 0.0 : 3.0 * M_PI / 2.0);
  if (!trimNotches(a) || !trimNotches(b)) {
    reportResError();
    freePiecePoly(a);
    freePiecePoly(b);
    return nullptr;
  }
  *second = b;
  return a;
}
