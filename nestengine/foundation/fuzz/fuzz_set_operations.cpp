// fuzz_set_operations.cpp: the polygon set operations on two decoded outlines: an operation
// byte (difference, intersection, union, difference without hole; bit 2 asks for the shifted
// retry), outline A, outline B. Every result is checked for its counts and freed.
#include <cstdlib>

#include "nestengine/foundation/fuzz/fuzz_polygon_input.h"
#include "nestengine/foundation/polygon_set_operations.h"

int fuzz_set_operations(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  uint8_t op = in.u8();
  std::vector<double> a = fuzzPolygon(in), b = fuzzPolygon(in);
  int64_t before = engineBlocksInUse();
  int32_t relation = 0, number = 0;
  double **polygons = nullptr, **angles = nullptr, *areas = nullptr;
  int32_t *counts = nullptr;
  int32_t countA = (int32_t)(a.size() / 2), countB = (int32_t)(b.size() / 2);
  auto run = (op & 4) ? npolygon_udi_shifted_retry : npolygon_udi;
  int32_t rc = run(a.data(), 0, -1.0, countA, b.data(), 0, -1.0, countB, &relation, 0, 0,
                   &polygons, &angles, &areas, &counts, &number, 0, op & 3);
  if (rc != 0 && (number != 0 || polygons != nullptr)) std::abort();  // a failure hands out nothing
  for (int32_t i = 0; i < number; i++)
    if (counts[i] < 1 || polygons[i] == nullptr) std::abort();
  release_polygon_set(&polygons, &angles, &areas, &counts, &number);
  double area = 0.0;
  int32_t code = 0;
  polygon_overlap_area(a.data(), -1.0, countA, nullptr, b.data(), -1.0, countB, nullptr, op & 8,
                       &area, &code);
  fuzzCheckNoEngineLeak(before, "set operations");
  return 0;
}
