/*
 * pattern_groups.cpp: numbering of the pattern-matching groups (see pattern_groups.h).
 */
#include "nestengine/placement/pattern_groups.h"

#include <math.h>

#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/simultaneous_rotation.h"
#include "nestengine/foundation/stencil_table.h"

/* Relation type of a pattern position */
#define RELATION_PATTERN_POSITION 256
/* Two relation points this close are one point. */
#define SAME_POINT 1e-15

// Numbers the relations in one pass over all stencils, sharing a number among relations at one
// point and with their partners' reverse relations. A group other than -1 means already handled,
// so a second run leaves existing numbers alone.
int32_t group_pattern_partners(void) {
  if (surface_pattern == 0) return 0;
  int32_t g = 0;
  for (int32_t s = 1; s <= stencil_count; s++) {
    StencilRec *p = &stencil_table[s];
    for (int32_t i = 0; i < p->relation_count; i++) {
      StencilRelation *e = &p->relations[i];
      if (e->group != -1 || e->type == RELATION_SIMULTANEOUS_ROTATION) continue;
      if (e->type == RELATION_PATTERN_POSITION) {
        e->group = 0;
        continue;
      }
      g++;
      const double x = e->x, y = e->y;
      // Starts from 0 and meets e itself too, which is how e gets its number.
      for (int32_t j = 0; j < p->relation_count; j++) {
        StencilRelation *m = &p->relations[j];
        if (m->group != -1 || m->type == RELATION_SIMULTANEOUS_ROTATION) continue;
        if (fabs(m->x - x) > SAME_POINT || fabs(m->y - y) > SAME_POINT) continue;
        m->group = g;
        if (m->partner < 1 || m->partner > stencil_count) continue;
        StencilRec *pPartner = &stencil_table[m->partner];
        if (m->reverse_index < 0 || m->reverse_index >= pPartner->relation_count) continue;
        StencilRelation *pMatch = &pPartner->relations[m->reverse_index];
        // The number goes to this one relation only. Others at the same point of the partner
        // stencil are not reached from here and get their own number later if still ungrouped.
        if (pMatch->group == -1) pMatch->group = g;
      }
    }
  }
  return 0;
}
