// Solution spaces made by hand for the tests of the position strategies: outer rings with
// their holes, owned by the test, and the texts of the engine's error list.
#ifndef VESTAMO_NESTENGINE_PLACEMENT_TESTS_STRATEGY_FIXTURES_H
#define VESTAMO_NESTENGINE_PLACEMENT_TESTS_STRATEGY_FIXTURES_H

#include <string>
#include <vector>

#include "nestengine/foundation/error_details.h"
#include "nestengine/placement/entry_position.h"

namespace spacefix {

using Ring = std::vector<double>;

// A solution space of outer rings, each with its holes (areas 0.0: not given).
struct Space {
  std::vector<Ring> rings;
  std::vector<std::vector<Ring>> holes;
  std::vector<double *> ptrs;
  std::vector<int32_t> counts;
  std::vector<double> areas;
  std::vector<std::vector<double *>> hole_ptrs;
  std::vector<std::vector<int32_t>> hole_cnts;
  std::vector<double **> hp;
  std::vector<int32_t *> hc;
  std::vector<int32_t> hn;
  EntrySolutionSpace s{};
  explicit Space(std::vector<Ring> r, std::vector<std::vector<Ring>> h = {})
      : rings(std::move(r)), holes(std::move(h)) {
    holes.resize(rings.size());
    hole_ptrs.resize(rings.size());
    hole_cnts.resize(rings.size());
    for (size_t i = 0; i < rings.size(); i++) {
      ptrs.push_back(rings[i].data());
      counts.push_back((int32_t)(rings[i].size() / 2));
      areas.push_back(0.0);
      for (auto &x : holes[i]) {
        hole_ptrs[i].push_back(x.data());
        hole_cnts[i].push_back((int32_t)(x.size() / 2));
      }
      hp.push_back(hole_ptrs[i].data());
      hc.push_back(hole_cnts[i].data());
      hn.push_back((int32_t)holes[i].size());
    }
    s.rings = ptrs.data();
    s.counts = counts.data();
    s.areas = areas.data();
    s.holes = hp.data();
    s.hole_counts = hc.data();
    s.hole_n = hn.data();
    s.n = (int32_t)rings.size();
  }
};

inline std::vector<std::string> error_texts() {
  std::vector<std::string> v;
  for (int32_t i = 0; i < error_list.count; i++) v.push_back(error_list.entries[i]->text);
  return v;
}

}  // namespace spacefix

#endif
