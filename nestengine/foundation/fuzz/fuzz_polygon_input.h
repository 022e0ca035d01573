/*
 * fuzz_polygon_input.h: outlines decoded from fuzz input for the engine's fuzz entry points, and
 * the leak check every one of them ends with.
 *
 * An outline is a vertex count byte (at most kFuzzMaxVertices) and that many x, y coordinates
 * (FuzzInput::coordinate: 16-bit, in units of 1/8, with NaN and the infinities at 0xFFFF,
 * 0xFFFE, 0xFFFD). Coordinates past the end of the input are 0.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_FUZZ_FUZZ_POLYGON_INPUT_H
#define VESTAMO_NESTENGINE_FOUNDATION_FUZZ_FUZZ_POLYGON_INPUT_H

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/stencil_table.h"
#include "platform/base/fuzz_input.h"

enum { kFuzzMaxVertices = 64 };

/* n vertices as x0, y0, x1, y1, ... */
inline std::vector<double> fuzzPolygon(FuzzInput &in, int n) {
  std::vector<double> a(2 * (size_t)n);
  for (double &v : a) v = in.coordinate(8.0);
  return a;
}

inline std::vector<double> fuzzPolygon(FuzzInput &in) {
  return fuzzPolygon(in, in.u8() % (kFuzzMaxVertices + 1));
}

/* The engine's live blocks but what it keeps between calls on purpose: the error list and the
   stencil order of the last request (freed or replaced by the next one), the set operations'
   working pool. */
inline int64_t engineBlocksInUse() {
  clear_error_list();
  release_set_operation_pool();
  return ne_alloc_live_blocks() - (stencil_order != nullptr);
}

/* Stops the process when the engine holds more blocks than before the input (engineBlocksInUse):
   a leak that the engine's own callers would never see, since the blocks stay reachable from
   its globals. */
inline void fuzzCheckNoEngineLeak(int64_t before, const char *what) {
  int64_t now = engineBlocksInUse();
  if (now != before) {
    std::fprintf(stderr, "%s: %lld engine blocks leaked\n", what, (long long)(now - before));
    std::abort();
  }
}

#endif
