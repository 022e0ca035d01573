// Legal markers of the shared strip-packing instances for the placement benchmarks: the
// stencil table, the surface and a placement with the pieces laid in columns of touching boxes
// (neighbouring boxes meet, gaps stay between the shapes). The shirts instance (99 pieces of 8
// shapes, width 40) and swim (48 pieces of 10 shapes with 100 to 200 vertices each).
#ifndef VESTAMO_NESTENGINE_PLACEMENT_BENCH_SHIRTS_MARKER_H
#define VESTAMO_NESTENGINE_PLACEMENT_BENCH_SHIRTS_MARKER_H

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/surface_limits.h"
#include "nestengine/foundation/tests/strip_packing_outlines.h"
#include "nestengine/hodographs/run_placement.h"
#include "nestengine/hodographs/tests/placement_fixtures.h"
#include "nestengine/placement/run_preparation.h"

#if VESTAMO_HAVE_STRIP_PACKING
namespace benchfix {

// Builds the marker of the named instance into *pPlaz (allocated here; the caller frees it and
// the stencils) on a surface of the instance's width and the length L; its length into
// *pLength, the pieces' area into g_total_net_area. False without the instance.
inline bool column_marker(const std::string &name, double L, PlacementRec *pPlaz,
                          double *pLength) {
  std::ifstream in(std::string(VESTAMO_SHARED_DIR) + "/bench/strip-packing/" + name + ".json");
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (!in || doc.is_discarded() || !doc.contains("items") || !doc.contains("strip_height"))
    return false;
  std::vector<std::vector<double>> shapes;
  std::vector<int32_t> demand;
  for (const auto &item : doc["items"]) {
    shapes.push_back(polyfix::item_outline(item));
    demand.push_back(item.value("demand", 1));
  }
  const double W = doc["strip_height"].get<double>();
  layer_type = 0;
  plazfix::table((int32_t)shapes.size());
  g_total_net_area = 0.0;
  for (size_t k = 0; k < shapes.size(); k++) {
    plazfix::stencil((int32_t)k + 1, shapes[k], demand[k]);
    g_total_net_area += demand[k] * fabs(stencil_table[k + 1].area);
  }
  g_surface_width = W;
  g_surface_box = SurfaceBox{0.0, 0.0, L, W, L * W};
  plaz_alloc(pPlaz);
  plaz_reset_entries(pPlaz);
  double x = 0.0, y = 0.0, colW = 0.0, length = 0.0;
  for (int32_t e = 1; e <= pPlaz->count; e++) {
    const StencilRec *r = &stencil_table[pPlaz->stencil[e]];
    double w = r->ext_xmax[0] - r->ext_xmin[0], h = r->ext_ymax[0] - r->ext_ymin[0];
    if (y + h > W) {
      y = 0.0;
      x += colW;
      colW = 0.0;
    }
    pPlaz->placed[e] = 1;
    pPlaz->position[2 * e] = x - r->ext_xmin[0] + r->ref_x;
    pPlaz->position[2 * e + 1] = y - r->ext_ymin[0] + r->ref_y;
    y += h;
    colW = std::max(colW, w);
    length = std::max(length, x + w);
  }
  *pLength = length;
  return true;
}

inline bool shirts_column_marker(PlacementRec *pPlaz, double *pLength) {
  return column_marker("shirts", 1000.0, pPlaz, pLength);
}

}  // namespace benchfix
#endif

#endif
