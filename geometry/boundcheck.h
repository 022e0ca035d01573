/*
 * boundcheck.h: the consistency checks of boundary rings.
 *
 * Each returns true when the ring keeps the invariants listed in bound.h, so it can be called
 * as assert(checkBound(v)) and vanish from release builds; tests call them directly. A ring
 * that does not close within kCheckMaxVertices steps counts as broken, so a corrupt ring
 * cannot loop the check forever.
 *
 * Owns the checks only.
 */
#ifndef VESTAMO_GEOMETRY_BOUNDCHECK_H
#define VESTAMO_GEOMETRY_BOUNDCHECK_H

struct VertexRec;

constexpr long kCheckMaxVertices = 1L << 24;  /* far beyond any outline the programs make */

/* Invariants 1 to 4 of bound.h, the counts of vertices and edges by both directions equal, and
   direction point blocks only on curve points. */
bool checkBound(const VertexRec *first);

/* A ring of vertices only (duplicateVertexRing): next and prev link both ways, one owner. */
bool checkVertexRing(const VertexRec *first);

#endif
