// fuzz_equidistant_outline.cpp: the equidistant outlines of a decoded outline: the distance
// (a signed byte in units of 1/8), the vertex count, a mode byte (bit 0: the side, bit 1: the
// split outline of eqd_outline), then the coordinates. Both routines must end, with a result or
// their error, and a coordinate that is not finite is always their error.
#include <cmath>
#include <cstdlib>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/equidistant_outline.h"
#include "nestengine/foundation/fuzz/fuzz_polygon_input.h"

int fuzz_equidistant_outline(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  double d = (int8_t)in.u8() / 8.0;
  int n = in.u8() % (kFuzzMaxVertices + 1);
  uint8_t mode = in.u8();
  std::vector<double> a = fuzzPolygon(in, n);
  bool bFinite = true;
  for (double v : a) bFinite = bFinite && std::isfinite(v);
  int64_t before = engineBlocksInUse();
  if (mode & 2) {
    double **polys = nullptr, **angles = nullptr, *areas = nullptr;
    int32_t number = 0, *counts = nullptr;
    int32_t rc = eqd_outline(a.data(), nullptr, n, d, 0.0, mode & 1, &polys, &number, &counts,
                             &angles, &areas);
    if ((rc != 0 && number != 0) || (!bFinite && rc == 0)) std::abort();
    free_polygon_set(polys, angles, counts, areas, number);
  } else {
    double *out = nullptr;
    int32_t count = 0;
    int32_t rc = offset_outline(a.data(), nullptr, n, d, 0.0, mode & 1, &out, &count);
    if ((rc != 0 && out != nullptr) || (!bFinite && n >= 3 && rc != 1)) std::abort();
    ne_free(out);
  }
  fuzzCheckNoEngineLeak(before, "equidistant outline");
  return 0;
}
