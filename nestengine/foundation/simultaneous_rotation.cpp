/*
 * simultaneous_rotation.cpp: groups of copies that turn together (see simultaneous_rotation.h).
 */
#include "nestengine/foundation/simultaneous_rotation.h"

#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/stencil_table.h"

// Rebuilds the rotation groups from scratch in two passes over the stencil table, whose entries
// run from 1 to stencil_count. The first pass zeroes the per-copy numbers; the second founds
// groups and passes each number on to partners' copies. The numbers index a list of borrowed
// pointers.
const IntervalList **g_rot_group_ranges = nullptr;
int32_t g_rot_group_count = 0;

int32_t free_simultaneous_rotation_groups(void) {
  // Frees the pointer array alone; the interval lists it points to are members of the stencil
  // records.
  ne_free((void *)g_rot_group_ranges);
  g_rot_group_ranges = nullptr;
  g_rot_group_count = 0;
  return 0;
}

/* The stencil's per-copy group numbers, made (all 0) when it has none; null when memory is
   short or the stencil has no copy. */
static int32_t *copy_groups(StencilRec *p) {
  if (!p->simrot_groups && p->copies > 0)
    p->simrot_groups = (int32_t *)ne_calloc((size_t)p->copies, sizeof(int32_t));
  return p->simrot_groups;
}

int32_t assign_simultaneous_rotation_groups(void) {
  NEST_COUNT_CALL();
  free_simultaneous_rotation_groups();
  /* The list starts empty, so the copies' numbers start afresh too: a number always names an
     element of the list. */
  for (int32_t s = 1; s <= stencil_count; s++) {
    // This needs its own pass: clearing inside the main loop would wipe numbers already handed to
    // partners further down the table.
    StencilRec *p = &stencil_table[s];
    for (int32_t c = 0; p->simrot_groups && c < p->copies; c++) p->simrot_groups[c] = 0;
  }
  int32_t next = 1;
  int32_t rc = 0;
  for (int32_t s = 1; s <= stencil_count && rc == 0; s++) {
    StencilRec *p = &stencil_table[s];
    for (int32_t c = 0; c < p->copies && rc == 0; c++) {
      if (p->simrot_groups && p->simrot_groups[c] != 0) continue;
      for (int32_t i = 0; i < p->relation_count && rc == 0; i++) {
        const StencilRelation *pRel = &p->relations[i];
        if (pRel->type != RELATION_SIMULTANEOUS_ROTATION) continue;
        if (pRel->partner < 1 || pRel->partner > stencil_count) continue;
        // Copy c exists here, so null can only mean that memory is short.
        int32_t *aOwn = copy_groups(p);
        if (!aOwn) {
          rc = 99;
          break;
        }
        // Only the first usable relation founds a group; later ones reuse its number.
        if (aOwn[c] == 0) {
          // The first group grows the list from 0 to 2 elements, leaving element 0 unused; the
          // second from 2 to 3.
          const IntervalList **aGrown = (const IntervalList **)grow_or_alloc_array(
              (void *)g_rot_group_ranges, g_rot_group_ranges ? next : 0, next + 1,
              sizeof *aGrown);
          if (!aGrown) {
            rc = 99;
            break;
          }
          g_rot_group_ranges = aGrown;
          g_rot_group_ranges[next] = &p->rot_intervals;
          aOwn[c] = next++;
        }
        StencilRec *pPartner = &stencil_table[pRel->partner];
        int32_t *aPartner = copy_groups(pPartner);
        if (!aPartner) {
          // A partner without copies also yields null, which is no error.
          if (pPartner->copies > 0) rc = 99;
          continue;
        }
        for (int32_t j = 0; j < pPartner->copies; j++) aPartner[j] = aOwn[c];
      }
    }
  }
  // Also correct after a failure, since next advances only once an entry is stored.
  g_rot_group_count = next - 1;
  if (rc) {
    append_error_entry("assign_simultaneous_rotation_groups", dl, nCallCount,
                       "not enough memory for the rotation groups");
  }
  return rc;
}
