// The item outlines of the ESICUP strip-packing instances (../shared/bench/strip-packing), the
// kind of shapes the engine nests, read for the polygon tests and benchmarks. Only available when
// nlohmann-json is installed (VESTAMO_HAVE_STRIP_PACKING is then 1).
#ifndef VESTAMO_NESTENGINE_FOUNDATION_TESTS_STRIP_PACKING_OUTLINES_H
#define VESTAMO_NESTENGINE_FOUNDATION_TESTS_STRIP_PACKING_OUTLINES_H

#if __has_include(<nlohmann/json.hpp>)
#include <nlohmann/json.hpp>

#include <stdint.h>

#include <fstream>
#include <string>
#include <vector>

#include "nestengine/foundation/polygon_measure.h"

#define VESTAMO_HAVE_STRIP_PACKING 1

namespace polyfix {

inline const char *const kStripPackingInstances[] = {"albano",  "dagli",  "jakobs1", "marques",
                                                    "shapes0", "shirts", "swim",    "trousers"};

// One item's outline in the engine's layout and orientation (the closing point that the files
// repeat is dropped; a negatively oriented outline is reversed); empty below three points.
inline std::vector<double> item_outline(const nlohmann::json &item) {
  std::vector<double> p;
  for (const auto &pt : item["shape"]["data"]) {
    p.push_back(pt[0].get<double>());
    p.push_back(pt[1].get<double>());
  }
  if (p.size() >= 4 && p[0] == p[p.size() - 2] && p[1] == p[p.size() - 1]) p.resize(p.size() - 2);
  if (p.size() < 6) return {};
  double area = 0;
  polygon_signed_area(p.data(), (int32_t)(p.size() / 2), &area);
  if (area < 0) {
    std::vector<double> r = {p[0], p[1]};
    for (size_t i = p.size() - 2; i >= 2; i -= 2) {
      r.push_back(p[i]);
      r.push_back(p[i + 1]);
    }
    p = r;
  }
  return p;
}

// Every item outline of the instances, in the engine's layout and orientation (the closing
// point that the files repeat is dropped; a negatively oriented outline is reversed).
inline std::vector<std::vector<double>> load_strip_packing_outlines() {
  std::vector<std::vector<double>> out;
  for (const char *zName : kStripPackingInstances) {
    std::ifstream in(std::string(VESTAMO_SHARED_DIR) + "/bench/strip-packing/" + zName + ".json");
    if (!in) continue;
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("items")) continue;
    for (const auto &item : doc["items"]) {
      std::vector<double> p = item_outline(item);
      if (!p.empty()) out.push_back(p);
    }
  }
  return out;
}

}  // namespace polyfix

#else
#define VESTAMO_HAVE_STRIP_PACKING 0
#endif

#endif
