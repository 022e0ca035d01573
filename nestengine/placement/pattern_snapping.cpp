/* pattern_snapping.cpp: pattern points and the irregular pattern grid. */
#include "nestengine/placement/pattern_snapping.h"

#include <math.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/constraint_data.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/hodographs/alignment.h"

#define RELATION_SIMULTANEOUS_ROTATION 512

int32_t first_pattern_relation(int32_t k, int32_t *pIndex) {
  NEST_COUNT_CALL();
  *pIndex = -1;
  if (k < 1 || k > stencil_count) return 1;
  const StencilRec *s = &stencil_table[k];
  for (int32_t r = 0; r < s->relation_count; r++) {
    if (s->relations[r].type != RELATION_SIMULTANEOUS_ROTATION) {
      *pIndex = r;
      return 0;
    }
  }
  return 1;
}

int32_t irregular_pattern_cell(int32_t k, double x, double y, double angle, int32_t *pEntry,
                               double *pPoint, int32_t *pI, int32_t *pJ) {
  NEST_COUNT_CALL();
  int32_t r = -1;
  int32_t rc = first_pattern_relation(k, &r);
  if (pEntry) *pEntry = r;
  if (rc != 0) return 1;
  const StencilRec *s = &stencil_table[k];
  double p[2] = {s->relations[r].x, s->relations[r].y};
  move_polygon(p, 1, s->ref_x, s->ref_y, 0.0, x, y, angle);
  if (pPoint) {
    pPoint[0] = p[0];
    pPoint[1] = p[1];
  }
  if (g_rapport_x == 0.0 || g_rapport_y == 0.0) return 1;
  double fi = floor((p[0] - g_rapport_offset_x) / g_rapport_x + 0.5);
  double fj = floor((p[1] - g_rapport_offset_y) / g_rapport_y + 0.5);
  if (!(fi >= -1.0 && fi <= 2147483647.0 && fj >= -1.0 && fj <= 2147483647.0)) return 1;
  int32_t i = (int32_t)fi, j = (int32_t)fj;
  if (pI) *pI = i;
  if (pJ) *pJ = j;
  if (!g_irregular_pattern) return 1;
  return (i >= 0 && i < g_irregular_pattern_rows && j >= 0 && j < g_irregular_pattern_columns)
             ? 0
             : 1;
}

int32_t install_pattern_snapping_hooks(void) {
  irregular_pattern_cell_hook = irregular_pattern_cell;
  return 0;
}
