// Test fixtures of stencil records: outlines filled from point lists.
#ifndef VESTAMO_NESTENGINE_FOUNDATION_TESTS_STENCIL_FIXTURES_H
#define VESTAMO_NESTENGINE_FOUNDATION_TESTS_STENCIL_FIXTURES_H

#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/stencil_table.h"

// A fresh stencil table of n stencils with their defaults, as validation leaves it before it
// fills the entries.
inline void fixture_table(int32_t n) {
  reset_engine_globals(0);
  grow_stencil_table(n);
  init_stencil_defaults(1, n);
  stencil_count = n;
}

// One outline of n points (a copy of aPts) in slot (kind, slot) of the stencil; null when
// memory is short.
inline StencilOutlineRec *fixture_outline(StencilRec *pStencil, int32_t kind, int32_t slot,
                                          const double *aPts, int32_t n, double area) {
  if (stencil_new_outlines(pStencil, kind, slot, 1) != 0) return nullptr;
  StencilOutlineRec *pOutline = pStencil->outlines[kind][slot][0];
  pOutline->pts = (double *)malloc(2 * (size_t)n * sizeof(double));
  if (pOutline->pts == nullptr) return nullptr;
  memcpy(pOutline->pts, aPts, 2 * (size_t)n * sizeof(double));
  pOutline->count = n;
  pOutline->area = area;
  return pOutline;
}

#endif
