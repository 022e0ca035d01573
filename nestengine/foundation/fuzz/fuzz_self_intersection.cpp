// fuzz_self_intersection.cpp: the self-intersection test and the repair of a decoded outline.
// A repair that reports the outline clean must leave an outline the test finds simple.
#include <cstdlib>
#include <cstring>

#include "nestengine/foundation/fuzz/fuzz_polygon_input.h"
#include "nestengine/foundation/self_intersection.h"

int fuzz_self_intersection(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  std::vector<double> a = fuzzPolygon(in);
  int32_t n = (int32_t)(a.size() / 2);
  int64_t before = engineBlocksInUse();
  int32_t result = 0, first = 0, second = 0;
  polygon_self_intersection(a.data(), n, &result, &first, &second);
  double *pts = n ? (double *)ne_malloc(a.size() * sizeof(double)) : nullptr;
  if (pts) std::memcpy(pts, a.data(), a.size() * sizeof(double));
  int32_t count = n, repaired = 0;
  int32_t rc = repair_self_intersections(&pts, &count, &repaired);
  if (rc == 0 && count >= 3) {
    polygon_self_intersection(pts, count, &result, &first, &second);
    if (result == 2) std::abort();  // reported clean, still crossing
  }
  ne_free(pts);
  fuzzCheckNoEngineLeak(before, "self-intersection");
  return 0;
}
