/*
 * ringcleanup.cpp: the clean-up passes of a buffer ring (see ringcleanup.h).
 */
#include "marker/app/prefs/ringcleanup.h"

#include <math.h>

#include "geometry/bound.h"
#include "geometry/dpoint.h"
#include "geometry/lines.h"
#include "geometry/ringedit.h"
#include "marker/app/prefs/bufoutline.h"

namespace {

constexpr long kMinVertices = 3;

// Taken as absolute values, so a distance of either sign counts; a vertex with both edges below
// kBufTol is passed over by all three passes.
bool carriesDistance(const VertexRec *v) {
  return fabs(edgeDistance(v->inEdge)) >= kBufTol || fabs(edgeDistance(v->outEdge)) >= kBufTol;
}

/* Takes v out; its incoming edge, with its own distances, runs on to the next vertex. */
bool removeKeepingIncoming(VertexRec *v, long *count) {
  EdgeRec *in = v->inEdge, *out = v->outEdge;
  // Read before the unlinking and written back after it, so the surviving edge keeps its own
  // distances whatever unlinkVertex does to them.
  const double seam = in->seamWidth, dist = in->ringSeamWidth;
  // A refused unlinking leaves here before anything is disposed, with the count unchanged.
  if (!unlinkVertex(v, in)) return false;
  in->seamWidth = seam;
  in->ringSeamWidth = dist;
  disposeEdge(out);
  disposeVertex(v);
  (*count)--;
  return true;
}

/* Runs test over the vertices from the second on, removing those it names. */
template <class Test>
bool runPass(VertexRec *ring, long *count, Test test) {
  bool changed = false;
  VertexRec *v = ring->next;
  while (v != ring && *count > kMinVertices) {
    // Fetched first, as v may be disposed below.
    VertexRec *next = v->next;
    if (carriesDistance(v) && test(v) && removeKeepingIncoming(v, count)) changed = true;
    v = next;
  }
  return changed;
}

}  // namespace

bool removeNearTwins(VertexRec *ring, double tolSq, long *count) {
  return runPass(ring, count, [tolSq](const VertexRec *v) { return distSqDPt(v->pos, v->next->pos) < tolSq; });
}

bool removeStraightVertices(VertexRec *ring, long *count) {
  // fabs lets a cosine near 1 (the path folds back at v) pass as well as one near -1 (it runs
  // straight on).
  return runPass(ring, count, [](const VertexRec *v) {
    int side;
    const double c = cosAngleAtPts(v->pos, v->prev->pos, v->next->pos, &side);
    return fabs(c) >= kBufStraightCos &&
           fabs(crossAtPts(v->prev->pos, v->next->pos, v->pos)) <= kBufStraightCross;
  });
}

// Only the neighbours' distance counts, however far out the tip is. With the tip gone they may be
// near twins, which the next round removes.
bool removeSpikes(VertexRec *ring, double tolSq, long *count) {
  return runPass(ring, count, [tolSq](const VertexRec *v) { return distSqDPt(v->prev->pos, v->next->pos) < tolSq; });
}

void cleanupRing(VertexRec *ring, double nearScale, double spikeScale) {
  if (!ring) return;
  long count = countVertices(ring);
  bool changed = true;
  while (changed && count > kMinVertices) {
    // The later passes stand left of the ||, so they run even when an earlier one has changed the
    // ring. A larger scale tightens the tolerance.
    changed = removeNearTwins(ring, kBufNearSq / nearScale, &count);
    changed = removeStraightVertices(ring, &count) || changed;
    changed = removeSpikes(ring, kBufNearSq / spikeScale, &count) || changed;
  }
}
