/*
 * star_decomposition.cpp: release of a star decomposition's pieces (see star_decomposition.h).
 */
#include "nestengine/foundation/star_decomposition.h"
#include "nestengine/foundation/engine_alloc.h"

#include <string.h>

// Frees the piece arrays before the pointer array that leads to them, then zeroes the record, so
// its count and pointers no longer name released memory.
void free_star_pieces(StarDecomposition *pDecomposition) {
  if (!pDecomposition) return;
  for (int32_t i = 0; i < pDecomposition->count; i++) ne_free(pDecomposition->pieces[i]);
  ne_free(pDecomposition->pieces);
  ne_free(pDecomposition->counts);
  memset(pDecomposition, 0, sizeof(*pDecomposition));
}
