/*
 * piecebuf.cpp: the buffer definition of the pieces of a marker (see piecebuf.h).
 */
#include "marker/app/prefs/piecebuf.h"

#include <math.h>

#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "marker/app/prefs/mrkprefs.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "marker/model/queries.h"
#include "marker/model/refresh.h"
#include "patmodel/pattern.h"

namespace {

// Decides, sets, lists and copies the buffer distances of marker pieces. A box or sides buffer
// lives in the garment's four side arrays, the other kinds in ringSeamWidth on the edges of the
// pattern outline, and the kind bits in pieceFlags tell which place counts. The one-distance kind
// is also mirrored in bufferLeft, which has to follow the edges. Outlines are walked along next
// until the start vertex or nil comes up; edge k is the one leaving vertex k, counted from 1.
bool isDistance(double d) { return fabs(d) >= kBufLeastDistance; }
bool sameDistance(double a, double b) { return fabs(a - b) < kBufLeastDistance; }

const VertexRec *outlineOf(PatRec **pat) { return pat && *pat ? (*pat)->outline : nullptr; }

}  // namespace

// The box bit alone is enough, even with four zero distances. Without a box or sides bit the edges
// decide, and one edge with a nonzero width suffices.
int pieceHasBuffer(PatRec **pat, uint32_t flags, double left, double right, double bottom,
                   double top) {
  if (flags & kBufBitBox) return 1;
  if (flags & kBufBitSides) return left != 0 || right != 0 || bottom != 0 || top != 0;
  const VertexRec *first = outlineOf(pat);
  if (!first) return 0;
  const VertexRec *v = first;
  do {
    if (v->outEdge && v->outEdge->ringSeamWidth != 0) return 1;
    v = v->next;
  } while (v && v != first);
  return 0;
}

// The array holds left, right, bottom, top, in that order.
int pieceNeedsBufferHook(PatRec **pat, uint32_t flags, const double d[4]) {
  return pieceHasBuffer(pat, flags, d[0], d[1], d[2], d[3]);
}

void getPieceBuffer(MGarmentRec **g, int32_t i, uint32_t *flags, double *left, double *right,
                    double *bottom, double *top) {
  *flags = (*g)->pieceFlags[i];
  *left = (*g)->bufferLeft[i];
  *right = (*g)->bufferRight[i];
  *bottom = (*g)->bufferBottom[i];
  *top = (*g)->bufferTop[i];
}

void setPieceBuffer(MGarmentRec **g, int32_t i, uint32_t flags, double left, double right,
                    double bottom, double top) {
  (*g)->pieceFlags[i] = flags;
  (*g)->bufferLeft[i] = left;
  (*g)->bufferRight[i] = right;
  (*g)->bufferBottom[i] = bottom;
  (*g)->bufferTop[i] = top;
}

void copyBufferValues(MGarmentRec **src, int32_t srcIndex, MGarmentRec **dst, int32_t dstIndex,
                      int withFlags) {
  for (int k = 0; k < 4; k++) bufferSides(*dst, k)[dstIndex] = bufferSides(*src, k)[srcIndex];
  if (withFlags) (*dst)->pieceFlags[dstIndex] = (*src)->pieceFlags[srcIndex];
}

int pieceHasFixedOutline(MGarmentRec **g, int32_t i) { return (*g)->pieceByte3[i] != 0; }

// The old kind is cleared first, so at most one kind bit is set; the bits outside kBufKindMask
// survive. An item not listed here leaves no kind bit, which bufferKindItem reads back as ranges.
uint32_t setBufferKind(uint32_t flags, short kindItem) {
  flags &= ~static_cast<uint32_t>(kBufKindMask);
  switch (kindItem) {
    case kBufItemBox: return flags | kBufBitBox;
    case kBufItemSides: return flags | kBufBitSides;
    case kBufItemOneDistance: return flags | kBufBitOneDistance;
    case kBufItemCurvesShort: return flags | kBufBitCurvesShort;
    default: return flags;
  }
}

short bufferKindItem(uint32_t flags) {
  if (flags & kBufBitBox) return kBufItemBox;
  if (flags & kBufBitSides) return kBufItemSides;
  if (flags & kBufBitOneDistance) return kBufItemOneDistance;
  if (flags & kBufBitCurvesShort) return kBufItemCurvesShort;
  return kBufItemRanges;
}

// With curvesOnly, an edge that is neither a spline nor shorter than shortLimit is set to 0, not
// left as it was. With a limit of 5, a non-spline edge from (0,0) to (3,4) measures exactly 5 and
// gets 0.
void setEdgeBuffers(VertexRec *ring, double distance, int curvesOnly, double shortLimit) {
  if (!ring) return;
  VertexRec *v = ring;
  do {
    if (EdgeRec *e = v->outEdge) {
      double d = distance;
      if (curvesOnly && e->curveType != kCurveSpline) {
        const double len = hypot(v->next->pos.x - v->pos.x, v->next->pos.y - v->pos.y);
        if (len >= shortLimit) d = 0;
      }
      e->ringSeamWidth = d;
    }
    v = v->next;
  } while (v && v != ring);
}

// Sets the edges from vertex from up to, but not including, vertex to; other edges keep their
// width. If from is not below to, the range runs over the first vertex: on six edges, 5 to 2
// covers 5, 6 and 1, and equal ends cover the whole ring.
void setEdgeRangeBuffer(VertexRec *ring, int32_t from, int32_t to, double distance) {
  if (!ring) return;
  VertexRec *v = ring;
  int32_t k = 1;
  do {
    const bool in = from < to ? (k >= from && k < to) : (k >= from || k < to);
    if (in && v->outEdge) v->outEdge->ringSeamWidth = distance;
    v = v->next;
    k++;
  } while (v && v != ring);
}

// Equal starts share their first edge and equal ends their last. Ranges that only touch do not
// overlap: 1 to 3 and 3 to 5 give 0, while 2 to 4 and the wrapping 5 to 3 share edge 2.
int rangesOverlap(int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
  if (a1 == a2 || b1 == b2) return 1;
  const bool wrap1 = a1 > b1, wrap2 = a2 > b2;
  /* Two ranges over the first vertex both hold the edges just before it. */
  if (wrap1 && wrap2) return 1;
  if (!wrap1 && !wrap2) return a1 < b2 && a2 < b1;
  /* One plain range [a, b) against one wrapping range: edges from s on, and those before e. */
  const int32_t a = wrap1 ? a2 : a1, b = wrap1 ? b2 : b1;
  const int32_t s = wrap1 ? a1 : a2, e = wrap1 ? b1 : b2;
  return b > s || a < e;
}

// Gathers neighbouring edges of the same distance into rows with an exclusive end. The result can
// exceed max: further rows are counted but not stored. Edges without a distance make no row, but
// they do clear uniform when the first edge has one.
int32_t collectBufferRows(const VertexRec *ring, BufferRow *rows, int32_t max, int *uniform,
                          double *distance) {
  *uniform = 1;
  *distance = 0;
  if (!ring || !ring->outEdge) return 0;
  const double first = ring->outEdge->ringSeamWidth;
  *distance = first;
  int32_t n = 0, count = 0;
  BufferRow open = {0, 0, 0};
  bool inRun = false;
  const VertexRec *v = ring;
  do {
    n++;
    const double d = v->outEdge ? v->outEdge->ringSeamWidth : 0;
    if (!sameDistance(d, first)) *uniform = 0;
    if (inRun && !sameDistance(d, open.distance)) {
      if (count < max) rows[count] = open;
      count++;
      inRun = false;
    }
    if (!inRun && isDistance(d)) {
      open = BufferRow{n, 0, d};
      inRun = true;
    }
    // Moved on only after the closing test above, so a finished row keeps the vertex where the
    // differing edge starts.
    open.to = n + 1;
    v = v->next;
  } while (v && v != ring);
  if (inRun) {
    // The last edge ends at the first vertex, hence 1. Widths 2, 0, 0, 0, 2 give the row 1 to 2
    // and an open run from 5, joined into the single row 5 to 2.
    open.to = 1;
    /* A run that goes on over the first vertex joins the row that starts there. */
    if (count > 0 && rows[0].from == 1 && sameDistance(rows[0].distance, open.distance)) {
      rows[0].from = open.from;
    } else {
      if (count < max) rows[count] = open;
      count++;
    }
  }
  if (*uniform) return isDistance(first) ? 1 : 0;
  return count;
}

// Copies edge by edge in ring order. If the source has fewer edges, its last width fills the rest:
// 1, 2, 3 onto five edges gives 1, 2, 3, 3, 3. Surplus source edges are ignored, and the last
// width used is returned.
double copyEdgeBuffers(const VertexRec *src, VertexRec *dst) {
  if (!src || !dst) return 0;
  double last = 0;
  const VertexRec *s = src;
  VertexRec *d = dst;
  bool srcDone = false;
  do {
    if (!srcDone) {
      last = s->outEdge ? s->outEdge->ringSeamWidth : 0;
      s = s->next;
      if (!s || s == src) srcDone = true;
    }
    if (d->outEdge) d->outEdge->ringSeamWidth = last;
    d = d->next;
  } while (d && d != dst);
  return last;
}

// Gives the destination piece the source's buffer and returns dstIndex unchanged on each path. A
// source without a buffer clears the destination's flags completely, not just its kind bits.
int32_t carryPieceBuffers(PatRec **srcPat, int32_t srcIndex, MGarmentRec **srcGarment,
                          PatRec **dstPat, int32_t dstIndex, MGarmentRec **dstGarment) {
  uint32_t flags;
  double l, r, b, t;
  getPieceBuffer(srcGarment, srcIndex, &flags, &l, &r, &b, &t);
  if (!pieceHasBuffer(srcPat, flags, l, r, b, t)) {
    setPieceBuffer(dstGarment, dstIndex, 0, 0, 0, 0, 0);
    return dstIndex;
  }
  (*dstGarment)->pieceFlags[dstIndex] = flags;
  const int32_t next = dstIndex + 1;
  // A following piece with a fixed outline takes the test bit too, provided it is still within
  // pieceCount.
  if ((flags & kBufBitTestMain) && next < (*dstGarment)->pieceCount &&
      pieceHasFixedOutline(dstGarment, next))
    (*dstGarment)->pieceFlags[next] |= kBufBitTestMain;
  if (flags & (kBufBitBox | kBufBitSides)) {
    copyBufferValues(srcGarment, srcIndex, dstGarment, dstIndex, 0);
    return dstIndex;
  }
  VertexRec *dstRing = dstPat && *dstPat ? (*dstPat)->outline : nullptr;
  const double last = copyEdgeBuffers(outlineOf(srcPat), dstRing);
  // Keeps the form syncUniformBuffers also writes: the distance in the left side, zero in the
  // other three.
  if (flags & kBufBitOneDistance) {
    (*dstGarment)->bufferLeft[dstIndex] = last;
    for (int k = 1; k < 4; k++) bufferSides(*dstGarment, k)[dstIndex] = 0;
  }
  return dstIndex;
}

// A default below the least distance, such as the factory 0, leaves the piece untouched; otherwise
// all four sides get it, converted from centimetres.
void setDefaultBuffer(MGarmentRec **g, int32_t i) {
  if (!isDistance(gDefaultBuffer)) return;
  const double d = gDefaultBuffer * kBufUnitsPerCm;
  setPieceBuffer(g, i, setBufferKind((*g)->pieceFlags[i], kBufItemSides), d, d, d, d);
}

// Marks pieces whose pattern has a nonzero modification time equal to its creation time. Marks are
// only ever added here; pieceHasFixedOutline reads them.
void markFixedOutlines(MrkDoc **doc) {
  if (!doc) return;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) {
    for (int32_t i = 0; i < (*g)->pieceCount && i < kMrkMaxPieces; i++) {
      PatRec **pat = (*g)->piecePats[i];
      if (!pat) continue;
      if ((*pat)->modTime != 0 && (*pat)->modTime == (*pat)->createTime)
        (*g)->pieceByte3[i] = 1;
    }
  }
}

// Takes the first edge's width as the distance of each one-distance piece in the current marker.
// With rebuild 0 only the side values are updated, while outlines and flags stay.
void syncUniformBuffers(int rebuild) {
  if (!gCurMarker) return;
  bool rebuilt = false;
  for (MGarmentRec **g = (*gCurMarker)->garments; g; g = (*g)->next) {
    for (int32_t i = 0; i < (*g)->pieceCount && i < kMrkMaxPieces; i++) {
      if (!((*g)->pieceFlags[i] & kBufBitOneDistance)) continue;
      const VertexRec *ring = outlineOf((*g)->piecePats[i]);
      if (!ring || !ring->outEdge) continue;
      const double d = ring->outEdge->ringSeamWidth;
      // Compared before the store below, which would otherwise hide the change.
      const bool changed = (*g)->bufferLeft[i] != d;
      (*g)->bufferLeft[i] = d;
      for (int k = 1; k < 4; k++) bufferSides(*g, k)[i] = 0;
      if (changed && rebuild) {
        if (!isDistance(d)) (*g)->pieceFlags[i] &= ~static_cast<uint32_t>(kBufBitOneDistance);
        rebuildPieceOutlines(g, i);
        rebuilt = true;
      }
    }
  }
  // Done once after the loop, however many outlines were rebuilt.
  if (rebuilt && (*gCurMarker)->pieces) {
    purgeHiddenAndUpdateGuides();
    refreshPatInstanceOutlines(gCurMarker);
  }
}
