/*
 * polyxform.h: transforms of one piece polygon with its per-point arrays and notches: the plain
 * and the shrunk turn, the half turn, the mirrors about a vertical (x -> a - x) or horizontal
 * (y -> a - y) axis, the start shift and the move. The turn and mirror parameters are those of
 * xformcontext.h, set before a batch.
 *
 * A closed outline's mirror reverses the point order, so that the outline keeps its direction
 * (counter-clockwise stays counter-clockwise); the vertex numbers are rebuilt for the reversed
 * ring, and unless the busy flag of xformcontext.h is set the numbering then moves one place
 * forwards (shiftPolyStart), so that mirroring twice gives back the original numbering. An open
 * inner line mirrored with keepOrder keeps its order, its vertex numbers and its edge marks.
 *
 * Every routine but the move and the start shift leaves its input unchanged and gives a new
 * polygon, nil when memory is short.
 */
#ifndef VESTAMO_MARKER_MODEL_POLYXFORM_H
#define VESTAMO_MARKER_MODEL_POLYXFORM_H

#include <stdint.h>

struct PiecePolyRec;

PiecePolyRec *rotatePolyShrunk(const PiecePolyRec *poly);
PiecePolyRec *rotatePoly(const PiecePolyRec *poly);
PiecePolyRec *halfTurnPoly(const PiecePolyRec *poly);
PiecePolyRec *flipPolyV(const PiecePolyRec *poly, int keepOrder);
PiecePolyRec *flipPolyH(const PiecePolyRec *poly, int keepOrder);

/* Renumbers the polygon one place forwards: point i takes point i - 1's data, point 0 (and n)
   the old point n - 1's; the notch list follows. 0 when the notch blocks cannot grow (nothing
   changed). */
int shiftPolyStart(PiecePolyRec *poly);
/* Bit kPolyMarkEdge of newPoly's marks from src's for a reversed point order: new mark i from
   source mark n - 1 - i, mark n as mark 0. */
void mirrorEdgeFlags(PiecePolyRec *newPoly, const PiecePolyRec *src);
/* A new polygon of n + 1 points with the blocks src has: angles, vertex numbers and concavity
   only when src has them, notch blocks of notchRoom entries when src has notches. Nil when
   memory is short. */
PiecePolyRec *newPolyShapedLike(const PiecePolyRec *src, int32_t n, int32_t notchRoom);
/* Adds (dx, dy) to points 0..n and every notch tip. */
void translatePoly(PiecePolyRec *poly, double dx, double dy);

#endif
