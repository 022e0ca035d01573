/*
 * seamcarry.h: carrying the sew line's curve points over to the offset ring while the cut line
 * is built.
 *
 * Every vertex of the sew line reaches the offset ring as the moved copy of itself; this module
 * then re-aims what the copy cannot keep by moving: a curve point whose direction was set from
 * two points gets its counterpart where the line through its direction point crosses the cut
 * line; a curve point tied to its previous or next vertex keeps its distance from that vertex;
 * and a corner curve of the sew vertex puts its curve points on the cut corner's sides.
 *
 * Owns SeamVertexPair.
 */
#ifndef VESTAMO_GEOMETRY_SEAMCARRY_H
#define VESTAMO_GEOMETRY_SEAMCARRY_H

struct VertexRec;

/* One vertex of the working sew ring and its image in the offset ring. */
struct SeamVertexPair {
  VertexRec *sew;
  VertexRec *offset;
};

/* Each answers the ring, whose first vertex may have changed; nothing while a line-offset mode
   is active. Allocation failures are reported through the shared out-of-memory flag. */
VertexRec *transferFixedTangentPoints(VertexRec *sew, VertexRec *ring);
VertexRec *transferTiedCurvePoints(VertexRec *sew, VertexRec *ring, const SeamVertexPair *pairs,
                                   long count);
void transferCornerCurvePoints(VertexRec *sew, VertexRec *ring, const SeamVertexPair *pairs,
                               long count);
/* One corner curve point of sew vertex s on side 1 (incoming) or 2 (outgoing) of its image c,
   whose edge on that side is offset by d. */
void transferCornerCurvePoint(VertexRec *s, VertexRec *c, double d, int side, int zeroOther);

#endif
