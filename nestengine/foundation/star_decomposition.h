/*
 * star_decomposition.h: the record of a polygon cut into star-shaped pieces, and its release.
 *
 * The hodographs make the decompositions (star_pieces.h); the stencil table holds one per
 * stencil and releases it with the table, so the record and its release live here, below both.
 *
 * Owns nothing; whoever holds a record owns it and all its arrays.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_STAR_DECOMPOSITION_H
#define VESTAMO_NESTENGINE_FOUNDATION_STAR_DECOMPOSITION_H

#include <stdint.h>

/* A polygon cut into star-shaped pieces. The pieces keep the polygon's orientation and share
   the end points of the cutting diagonals with their neighbours. Whoever holds the record owns
   it and all its arrays; a stencil's record may be shared by the stencils of its equal
   group. */
typedef struct StarDecomposition {
  double **pieces;  /* count point arrays */
  int32_t count;    /* pieces */
  int32_t *counts;  /* vertex count of each piece */
} StarDecomposition;

/* Frees the pieces and both arrays of the record and empties it; the record itself stays with
   its holder. Null is accepted. */
void free_star_pieces(StarDecomposition *pDecomposition);

#endif
