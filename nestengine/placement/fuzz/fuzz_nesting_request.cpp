// fuzz_nesting_request.cpp: one nesting request, validated and prepared (run mode 0), decoded
// from the input as
//
//   polygon count (byte, at most 8); per polygon an outline (fuzz_polygon_input.h), its rotation
//   step (byte: 0, 90, 180, 360 or byte / 2 degrees), flips (byte, 0 to 3) and tolerance (byte,
//   in degrees / 8); the surface width, the two rapports and their offsets (coordinates);
//   surface pattern, layer type, length option (bytes); the hole count (byte, at most 3) and
//   the holes; product type, pieces and combination (bytes); the placement groups (a byte:
//   nonzero gives each polygon the group byte that follows it).
//
// The request ends with 0 or 1, and once its error list is cleared the engine holds exactly the
// blocks it held before.
#include <cstdlib>
#include <vector>

#include "nestengine/foundation/error_catalogue.h"
#include "nestengine/foundation/fuzz/fuzz_polygon_input.h"
#include "nestengine/placement/nesting_api.h"

namespace {

int32_t errorSeen(NestErrorDetails *pDetails) {
  if (pDetails == nullptr || pDetails->code < 1 || pDetails->code > NEST_ERROR_CODE_LAST) std::abort();
  if (pDetails->argument_count > 0 && pDetails->arguments == nullptr) std::abort();
  return 0;
}

}  // namespace

int fuzz_nesting_request(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  int32_t count = in.u8() % 9;
  std::vector<std::vector<double>> shapes;
  std::vector<double> rotation, tolerance;
  std::vector<int32_t> flips;
  static const double kSteps[] = {0.0, 90.0, 180.0, 360.0};
  for (int32_t i = 0; i < count; i++) {
    shapes.push_back(fuzzPolygon(in));
    uint8_t step = in.u8();
    rotation.push_back(step < 4 ? kSteps[step] : step / 2.0);
    flips.push_back(in.u8() % 4);
    tolerance.push_back(in.u8() / 8.0);
  }
  double width = in.coordinate(8.0), xRapport = in.coordinate(8.0), yRapport = in.coordinate(8.0);
  double xOffset = in.coordinate(8.0), yOffset = in.coordinate(8.0);
  int32_t pattern = in.u8() % 4, layer = in.u8() % 5, lengthOption = in.u8() % 3;
  int32_t holeCount = in.u8() % 4;
  std::vector<std::vector<double>> holes;
  for (int32_t i = 0; i < holeCount; i++) holes.push_back(fuzzPolygon(in));
  int32_t productType = in.u8() % 4, productPieces = in.u8() % 4, combi = in.u8() % 4;
  std::vector<int32_t> groups;
  if (in.u8())
    for (int32_t i = 0; i < count; i++) groups.push_back(in.u8() % 4);

  std::vector<const double *> polys, holePtrs;
  std::vector<int32_t> counts, holeCounts;
  for (auto &s : shapes) {
    polys.push_back(s.data());
    counts.push_back((int32_t)(s.size() / 2));
  }
  for (auto &h : holes) {
    holePtrs.push_back(h.data());
    holeCounts.push_back((int32_t)(h.size() / 2));
  }
  size_t outs = count ? (size_t)count : 1;
  std::vector<int32_t> placed(outs), flipOut(outs);
  std::vector<double> x(outs), y(outs), rot(outs);
  double length1 = 0, length2 = 0, yield = 0;

  int64_t before = engineBlocksInUse();
  textile_nesting_api_set_mode(0);
  int32_t rc = textile_nesting_api(
      polys.data(), counts.data(), rotation.data(), flips.data(), tolerance.data(),
      groups.empty() ? nullptr : groups.data(), count, width, pattern, xRapport, yRapport,
      xOffset, yOffset, layer, lengthOption, holes.empty() ? nullptr : holePtrs.data(),
      holes.empty() ? nullptr : holeCounts.data(), holeCount, productType, productPieces, combi,
      1.0, 0.0, nullptr, nullptr, errorSeen, nullptr, 0, placed.data(), x.data(), y.data(),
      rot.data(), flipOut.data(), &length1, &length2, &yield, 0);
  textile_nesting_api_set_mode(1);
  if (rc != 0 && rc != 1) std::abort();
  fuzzCheckNoEngineLeak(before, "nesting request");
  return 0;
}
