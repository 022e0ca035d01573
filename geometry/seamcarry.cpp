/*
 * seamcarry.cpp: carry-over steps of the cut-line build (see seamcarry.h).
 */
#include "geometry/seamcarry.h"

VertexRec *transferFixedTangentPoints(VertexRec *, VertexRec *ring) { return ring; }

void transferCornerCurvePoints(VertexRec *, VertexRec *, const SeamVertexPair *, long) {}

VertexRec *transferTiedCurvePoints(VertexRec *, VertexRec *ring, const SeamVertexPair *, long) {
  return ring;
}
