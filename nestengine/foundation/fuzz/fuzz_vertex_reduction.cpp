// fuzz_vertex_reduction.cpp: vertex reduction of a decoded outline: mode and option byte, the
// chain's first and last vertex, the target and floor counts, then the outline. The result
// never holds more vertices than the outline.
#include <cstdlib>

#include "nestengine/foundation/fuzz/fuzz_polygon_input.h"
#include "nestengine/foundation/vertex_reduction.h"

int fuzz_vertex_reduction(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  uint8_t flags = in.u8();
  int32_t first = in.u8(), last = in.u8(), target = in.u8(), floor = in.u8();
  double budget = in.u8() == 0 ? 1e99 : in.u16() / 8.0;
  std::vector<double> a = fuzzPolygon(in);
  int32_t n = (int32_t)(a.size() / 2);
  if (n > 0) {
    first %= n;
    last %= n;
  }
  int64_t before = engineBlocksInUse();
  double *points = nullptr, *angles = nullptr, areaSum = 0.0;
  int32_t count = 0;
  int32_t rc = vbt(a.data(), nullptr, n, flags & 8, first, last, budget, 1e99, 1e99, &points,
                   (flags & 16) ? &angles : nullptr, &count, &areaSum, (flags >> 5) & 1, target,
                   floor, 1e99, flags & 7);
  if (rc == 0 && count > n) std::abort();
  ne_free(points);
  ne_free(angles);
  fuzzCheckNoEngineLeak(before, "vertex reduction");
  return 0;
}
