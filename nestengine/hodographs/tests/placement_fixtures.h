// Stencil tables for the tests of the run's placement: stencils made of clockwise outlines
// with holes, their reference point at the first vertex, areas and stored extremes measured.
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_TESTS_PLACEMENT_FIXTURES_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_TESTS_PLACEMENT_FIXTURES_H

#include <string.h>

#include <vector>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/stencil_table.h"

namespace plazfix {

// A rectangle running clockwise (positive engine area), first vertex at its lower left.
inline std::vector<double> rect(double x, double y, double w, double h) {
  return {x, y, x, y + h, x + w, y + h, x + w, y};
}

inline void fill_outline(StencilOutlineRec *o, const std::vector<double> &pts) {
  int32_t n = (int32_t)(pts.size() / 2);
  o->pts = (double *)ne_malloc(pts.size() * sizeof(double));
  memcpy(o->pts, pts.data(), pts.size() * sizeof(double));
  o->count = n;
  polygon_signed_area(o->pts, n, &o->area);
}

// A fresh table of n stencils with their defaults.
inline void table(int32_t n) {
  reset_engine_globals(0);
  grow_stencil_table(n);
  init_stencil_defaults(1, n);
  stencil_count = n;
}

// Stencil k: the outline, its holes and its copies; reference point = first vertex; the
// stored extremes of slots 0 and 1 are the outline's box.
inline void stencil(int32_t k, const std::vector<double> &outer, int32_t copies,
                    const std::vector<std::vector<double>> &holes = {}) {
  StencilRec *s = &stencil_table[k];
  stencil_new_outlines(s, STENCIL_KIND_REQUEST, STENCIL_SLOT_OUTER, 1);
  fill_outline(s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0], outer);
  if (!holes.empty()) {
    stencil_new_outlines(s, STENCIL_KIND_REQUEST, STENCIL_SLOT_HOLES, (int32_t)holes.size());
    for (size_t j = 0; j < holes.size(); j++)
      fill_outline(s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_HOLES][j], holes[j]);
  }
  s->area = s->outlines[STENCIL_KIND_REQUEST][STENCIL_SLOT_OUTER][0]->area;
  s->copies = copies;
  s->ref_x = outer[0];
  s->ref_y = outer[1];
  double xmin = 1e99, xmax = -1e99, ymin = 1e99, ymax = -1e99;
  for (size_t i = 0; i + 1 < outer.size(); i += 2) {
    xmin = outer[i] < xmin ? outer[i] : xmin;
    xmax = outer[i] > xmax ? outer[i] : xmax;
    ymin = outer[i + 1] < ymin ? outer[i + 1] : ymin;
    ymax = outer[i + 1] > ymax ? outer[i + 1] : ymax;
  }
  for (int32_t slot = 0; slot < 2; slot++) {
    s->ext_xmin[slot] = xmin;
    s->ext_xmax[slot] = xmax;
    s->ext_ymin[slot] = ymin;
    s->ext_ymax[slot] = ymax;
  }
}

}  // namespace plazfix

#endif
