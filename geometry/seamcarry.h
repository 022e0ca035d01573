/*
 * seamcarry.h: carrying the sew line's curve points, fixed tangents and corner curves over to
 * the offset ring while the cut line is built.
 *
 * PROVISIONAL. These steps come with the carry-over module. Until then every vertex of the sew
 * line reaches the cut line as the moved copy of itself (curve points keep their kind and move
 * their direction point with them), and nothing more is carried: no tied or fixed tangent is
 * re-aimed and no corner curve is drawn.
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

VertexRec *transferFixedTangentPoints(VertexRec *sew, VertexRec *ring);  /* answers the ring */
void transferCornerCurvePoints(VertexRec *sew, VertexRec *ring, const SeamVertexPair *pairs,
                               long count);
VertexRec *transferTiedCurvePoints(VertexRec *sew, VertexRec *ring, const SeamVertexPair *pairs,
                                   long count);  /* answers the ring */

#endif
