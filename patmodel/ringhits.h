/*
 * ringhits.h: where a line meets a ring.
 *
 * PROVISIONAL, partly. Of the line-against-outline intersections only lineBoundIntsct is here,
 * for the seam construction; it moves to the module of splits, inner points and ring copies
 * with the rest of them.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_PATMODEL_RINGHITS_H
#define VESTAMO_PATMODEL_RINGHITS_H

#include "geometry/dpoint.h"

struct VertexRec;
struct EdgeRec;

/* Mode value: a hit at p0 itself (|t| < 0.0001) counts as ahead. */
constexpr double kLineHitAtStart = -100.0;

/* The crossing of the line through p0 and p1 with the ring nearest ahead of p0 (the only one
   when there is one): 1 with hit and edge set, and vertex set to an end of the edge within
   squared distance tolSq of the hit (else left as it was); 0 when the points coincide or no
   crossing qualifies. A straight edge within mode (a cosine, when positive) of the line's
   direction is not crossed. At most 100 crossings are looked at. */
int lineBoundIntsct(DPoint p0, DPoint p1, VertexRec *ring, double mode, double tolSq, DPoint *hit,
                    EdgeRec **edge, VertexRec **vertex);

#endif
