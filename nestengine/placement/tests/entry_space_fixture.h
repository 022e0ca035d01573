// A solution space for the tests of the position strategies: outer rings without holes, each
// with the area 1.0, the arrays owned by the fixture.
#ifndef VESTAMO_NESTENGINE_PLACEMENT_TESTS_ENTRY_SPACE_FIXTURE_H
#define VESTAMO_NESTENGINE_PLACEMENT_TESTS_ENTRY_SPACE_FIXTURE_H

#include <stdint.h>

#include <utility>
#include <vector>

#include "nestengine/placement/entry_position.h"

namespace entryfix {

struct Space {
  std::vector<std::vector<double>> rings;
  std::vector<double *> ptrs;
  std::vector<int32_t> counts;
  std::vector<double> areas;
  EntrySolutionSpace s{};
  explicit Space(std::vector<std::vector<double>> r) : rings(std::move(r)) {
    for (auto &x : rings) {
      ptrs.push_back(x.data());
      counts.push_back((int32_t)(x.size() / 2));
      areas.push_back(1.0);
    }
    s.rings = ptrs.data();
    s.counts = counts.data();
    s.areas = areas.data();
    s.n = (int32_t)rings.size();
  }
};

}  // namespace entryfix

#endif
