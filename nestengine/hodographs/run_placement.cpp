/*
 * run_placement.cpp: allocation, copy, release, start values and status bits of the run's
 * placement record.
 */
#include "nestengine/hodographs/run_placement.h"

#include <stddef.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/stencil_table.h"

// Builds, copies, resets and releases a placement record whose arrays are indexed by entry from 1,
// one entry per copy of each stencil in the stencil table. Two offset tables drive allocation,
// copy and release alike, so the loops over them treat fields uniformly, while outlines, holes,
// relations and part flags are handled entry by entry. plaz_alloc sizes the record,
// plaz_reset_entries then numbers the entries and gives them start values, and plaz_copy
// duplicates the result either by sharing its arrays or by copying them. The variable below sets
// how many limited angles a record gets room for.
int32_t g_max_limited_angles = 0;

/* The per-entry arrays of plain values: where the pointer sits, the element size and the
   elements per entry. The optional ones may be absent (the fold sides). */
typedef struct PlainArray {
  size_t offset;
  size_t elem_size;
  // Position and allowance hold an x and a y side by side, so entry e occupies elements 2 * e and
  // 2 * e + 1.
  int32_t per_entry;
  int32_t optional;
} PlainArray;

// The type must match the field's element type: the blocks are handled through void pointers, so
// the compiler can't notice a wrong size here.
#define PLAIN(field, type, k, opt) {offsetof(PlacementRec, field), sizeof(type), k, opt}

// A per-entry array missing from this table would be neither allocated, copied nor freed by the
// loops below. Each block has one element group more than there are entries, because entry 0 is a
// spare: with 5 entries, position takes 6 * 2 doubles, 96 bytes.
static const PlainArray aPlainArrays[] = {
    PLAIN(stencil, int32_t, 1, 0),        PLAIN(copy, int32_t, 1, 0),
    PLAIN(status, uint32_t, 1, 0),        PLAIN(placed, int32_t, 1, 0),
    PLAIN(min_x_vertex, int32_t, 1, 0),   PLAIN(max_x_vertex, int32_t, 1, 0),
    PLAIN(min_y_vertex, int32_t, 1, 0),   PLAIN(max_y_vertex, int32_t, 1, 0),
    PLAIN(outline_count, int32_t, 1, 0),  PLAIN(area, double, 1, 0),
    PLAIN(position, double, 2, 0),        PLAIN(angle, double, 1, 0),
    PLAIN(flip, int32_t, 1, 0),           PLAIN(fixed, int32_t, 1, 0),
    PLAIN(group, int32_t, 1, 0),          PLAIN(group2, int32_t, 1, 0),
    PLAIN(lr_side, int32_t, 1, 0),        PLAIN(y_side, int32_t, 1, 0),
    PLAIN(hole_area, double, 1, 0),       PLAIN(hole_number, int32_t, 1, 0),
    PLAIN(hole_sitter_count, int32_t, 1, 0), PLAIN(host_count, int32_t, 1, 0),
    PLAIN(dl_role, int32_t, 1, 0),        PLAIN(fold_side, int32_t, 1, 1),
    PLAIN(part_count, int32_t, 1, 0),     PLAIN(allowance, double, 2, 0),
    PLAIN(fold_side_class, int32_t, 1, 0),
};

/* The per-entry pointer arrays, whose elements the record owns one by one. */
static const size_t aPointerArrays[] = {
    offsetof(PlacementRec, outline),       offsetof(PlacementRec, hole_outlines),
    offsetof(PlacementRec, hole_counts),   offsetof(PlacementRec, hole_areas),
    offsetof(PlacementRec, hole_slots),    offsetof(PlacementRec, hole_members),
    offsetof(PlacementRec, hole_member_counts), offsetof(PlacementRec, host_list),
    offsetof(PlacementRec, part_flags),
};

#define N_PLAIN (sizeof aPlainArrays / sizeof aPlainArrays[0])
#define N_POINTER (sizeof aPointerArrays / sizeof aPointerArrays[0])

// Gives access to a pointer field by its offset, so that one loop can serve fields of different
// pointer types.
static void **slot_at(PlacementRec *p, size_t offset) { return (void **)((char *)p + offset); }
static void *const *slot_at(const PlacementRec *p, size_t offset) {
  return (void *const *)((const char *)p + offset);
}

/* hole_slots is a plain int array, but it counts the entry's own hole allocations, so it is
   kept with the pointer arrays: never copied, sized with the record. */
static size_t pointer_elem_size(size_t offset) {
  // Copying the source's slot count would make the release walk more or fewer hole slots than the
  // destination really has.
  return offset == offsetof(PlacementRec, hole_slots) ? sizeof(int32_t) : sizeof(void *);
}

// A copy number below zero counts as none, which keeps it from reducing the entry total in
// plaz_alloc.
static int32_t copies_of(int32_t k) {
  return stencil_table[k].copies > 0 ? stencil_table[k].copies : 0;
}

/* ---- release ---- */

void plaz_free_entry_holes(PlacementRec *p, int32_t e) {
  // The array tests let this run on a record whose allocation stopped halfway. The shared mark is
  // not looked at, so the record must own its arrays.
  if (!p || e < 1 || e > p->count) return;
  // The loop goes by the allocated slots, not by hole_number: an entry with 3 slots and 2 current
  // holes may still hold points in the third.
  int32_t nSlots = p->hole_slots ? p->hole_slots[e] : 0;
  if (p->hole_outlines && p->hole_outlines[e]) {
    for (int32_t j = 0; j < nSlots; j++) ne_free(p->hole_outlines[e][j]);
    ne_free(p->hole_outlines[e]);
    p->hole_outlines[e] = nullptr;
  }
  if (p->hole_counts) {
    ne_free(p->hole_counts[e]);
    p->hole_counts[e] = nullptr;
  }
  if (p->hole_areas) {
    ne_free(p->hole_areas[e]);
    p->hole_areas[e] = nullptr;
  }
  // From here on the length of the member lists is lost too, so plaz_free_entry_relations has to
  // run before this method.
  if (p->hole_slots) p->hole_slots[e] = 0;
  if (p->hole_number) p->hole_number[e] = 0;
  if (p->hole_area) p->hole_area[e] = 0.0;
}

// Frees the member list of each hole slot, the lists' counts and the host list. It reads
// hole_slots but leaves it as it is, since the hole outlines still need it.
void plaz_free_entry_relations(PlacementRec *p, int32_t e) {
  if (!p || e < 1 || e > p->count) return;
  int32_t nSlots = p->hole_slots ? p->hole_slots[e] : 0;
  if (p->hole_members && p->hole_members[e]) {
    for (int32_t j = 0; j < nSlots; j++) ne_free(p->hole_members[e][j]);
    ne_free(p->hole_members[e]);
    p->hole_members[e] = nullptr;
  }
  if (p->hole_member_counts) {
    ne_free(p->hole_member_counts[e]);
    p->hole_member_counts[e] = nullptr;
  }
  if (p->host_list) {
    ne_free(p->host_list[e]);
    p->host_list[e] = nullptr;
  }
  if (p->host_count) p->host_count[e] = 0;
  if (p->hole_sitter_count) p->hole_sitter_count[e] = 0;
}

int32_t plaz_free(PlacementRec *p) {
  NEST_COUNT_CALL();
  if (!p) return 0;
  // Dropping the pointers is enough for a shallow copy; freeing them would pull the arrays from
  // under the source record.
  if (p->shared) {  /* the arrays belong to the record this one was copied from */
    memset(p, 0, sizeof *p);
    return 0;
  }
  for (int32_t e = 1; e <= p->count; e++) {
    /* The member lists are sized by the hole slots, so they go before the holes. */
    plaz_free_entry_relations(p, e);
    plaz_free_entry_holes(p, e);
    if (p->outline) ne_free(p->outline[e]);
    if (p->part_flags) ne_free(p->part_flags[e]);
  }
  // After an allocation that failed early the list array can still be null, although stencil_count
  // is already set.
  if (p->stencil_entries) {
    for (int32_t k = 1; k <= p->stencil_count; k++) ne_free(p->stencil_entries[k]);
  }
  ne_free(p->stencil_entries);
  ne_free(p->stencil_entry_counts);
  for (size_t i = 0; i < N_PLAIN; i++) ne_free(*slot_at(p, aPlainArrays[i].offset));
  for (size_t i = 0; i < N_POINTER; i++) ne_free(*slot_at(p, aPointerArrays[i]));
  ne_free(p->limited_angles);
  // The zeroed record counts as empty: a second release finds no entries and null pointers, and
  // alloc_shape can fill it again.
  memset(p, 0, sizeof *p);
  return 0;
}

/* ---- allocation ---- */

/* Arrays for n entries and the stencils' entry lists of the given lengths, zero-filled. The
   record must be empty. 0 or 99 (the record is then freeable). */
static int32_t alloc_shape(PlacementRec *p, int32_t n, int32_t nStencils, const int32_t *aLengths,
                           int32_t angle_capacity) {
  // Both counts are set before the first allocation, so that plaz_free can walk whatever exists
  // when a later step returns 99. The zero fill makes the elements not yet reached read as null.
  p->count = n;
  p->stencil_count = nStencils;
  size_t nElems = (size_t)n + 1;
  for (size_t i = 0; i < N_PLAIN; i++) {
    const PlainArray *a = &aPlainArrays[i];
    void *pBlock = ne_calloc(nElems * (size_t)a->per_entry, a->elem_size);
    *slot_at(p, a->offset) = pBlock;
    if (!pBlock) return 99;
  }
  for (size_t i = 0; i < N_POINTER; i++) {
    void *pBlock = ne_calloc(nElems, pointer_elem_size(aPointerArrays[i]));
    *slot_at(p, aPointerArrays[i]) = pBlock;
    if (!pBlock) return 99;
  }
  p->stencil_entries = (int32_t **)ne_calloc((size_t)nStencils + 1, sizeof(int32_t *));
  p->stencil_entry_counts = (int32_t *)ne_calloc((size_t)nStencils + 1, sizeof(int32_t));
  if (!p->stencil_entries || !p->stencil_entry_counts) return 99;
  for (int32_t k = 1; k <= nStencils; k++) {
    // A stencil without copies keeps a null list and the count 0.
    if (aLengths[k] < 1) continue;
    p->stencil_entries[k] = (int32_t *)ne_calloc((size_t)aLengths[k], sizeof(int32_t));
    if (!p->stencil_entries[k]) return 99;
    // The count follows its list, so a nonzero count means that the list exists.
    p->stencil_entry_counts[k] = aLengths[k];
  }
  if (angle_capacity > 0) {
    p->limited_angles = (double *)ne_calloc((size_t)angle_capacity, sizeof(double));
    if (!p->limited_angles) return 99;
    p->limited_angle_capacity = angle_capacity;
  }
  return 0;
}

// Replaces whatever the record held by zero-filled arrays sized from the stencil table. Copy
// numbers 2, 0 and 3 give 5 entries and lists of length 2, 0 and 3. Without a table the record has
// no entries but still has its arrays. After 99 the record may be partly built and is to be
// released with plaz_free.
int32_t plaz_alloc(PlacementRec *p) {
  NEST_COUNT_CALL();
  if (!p) return 9;
  plaz_free(p);
  int32_t nStencils = stencil_count > 0 && stencil_table ? stencil_count : 0;
  int32_t *aLengths = (int32_t *)ne_calloc((size_t)nStencils + 1, sizeof(int32_t));
  if (!aLengths) return 99;
  int32_t n = 0;
  for (int32_t k = 1; k <= nStencils; k++) {
    aLengths[k] = copies_of(k);
    n += aLengths[k];
  }
  int32_t rc = alloc_shape(p, n, nStencils, aLengths, g_max_limited_angles);
  ne_free(aLengths);
  return rc;
}

int32_t plaz_candidate_init(PlazCandidateRec *c) {
  if (!c) return 0;
  // Stencils and entries are numbered from 1, so 0 names none.
  c->stencil = 0;
  c->entry = 0;
  c->angle = 0.0;
  c->flip = 0;
  c->factor = 1.0;
  c->left_edge = 0.0;
  c->x_side = 2;
  c->y_side = -1;
  return 0;
}

/* ---- deep copy ---- */

/* True when the destination's arrays have the source's shape and are its own. */
static bool same_shape(const PlacementRec *d, const PlacementRec *s) {
  /* The entry-count list is made last, so with it every per-entry array exists. */
  if (d->shared || !d->stencil || !d->stencil_entry_counts) return false;
  // Equal totals are not enough: lists of 2 and 3 entries and lists of 3 and 2 both make 5, but
  // their blocks differ in size, which the loop below detects.
  if (d->count != s->count || d->stencil_count != s->stencil_count) return false;
  for (int32_t k = 1; k <= s->stencil_count; k++)
    if (d->stencil_entry_counts[k] != s->stencil_entry_counts[k]) return false;
  return true;
}

/* A block of n elements at *ppDst of its own, keeping it when its size was already n (known
   through nOld); 0 or 99. */
static int32_t resize_block(void **ppDst, int32_t nOld, int32_t n, size_t elem_size) {
  // An empty result is a null pointer, so callers can tell an absent list by the pointer alone.
  if (n < 1) {
    ne_free(*ppDst);
    *ppDst = nullptr;
    return 0;
  }
  if (*ppDst && nOld == n) return 0;
  // The old block stays in place when this fails, and its owner can still free it.
  void *pNew = ne_realloc(*ppDst, (size_t)n * elem_size);
  if (!pNew) return 99;
  *ppDst = pNew;
  return 0;
}

// Reuses the destination's block when it is large enough. A block for 12 vertices takes an outline
// of 8 without a new allocation; the count then becomes 8 with the plain arrays, so a later
// outline of 10 gets a new block.
static int32_t copy_outline_of(PlacementRec *d, const PlacementRec *s, int32_t e) {
  if (!s->outline[e] || s->outline_count[e] < 1) {
    ne_free(d->outline[e]);
    d->outline[e] = nullptr;
    return 0;
  }
  int32_t n = s->outline_count[e];
  if (!d->outline[e] || d->outline_count[e] < n) {
    ne_free(d->outline[e]);
    d->outline[e] = (double *)ne_malloc(2 * (size_t)n * sizeof(double));
    // The count stays 0 until the plain arrays arrive. If the copy fails before that, the next one
    // finds 0 below its vertex count and allocates afresh.
    d->outline_count[e] = 0;
    if (!d->outline[e]) return 99;
  }
  memcpy(d->outline[e], s->outline[e], 2 * (size_t)n * sizeof(double));
  return 0;
}

// Hole slots are a capacity that grows when needed but isn't trimmed: 3 slots receiving 2 holes
// stay 3, and hole_number, copied later, tells how many are in use. A source without holes empties
// the entry.
static int32_t copy_holes_of(PlacementRec *d, const PlacementRec *s, int32_t e) {
  int32_t nHoles = s->hole_number[e];
  if (!s->hole_outlines[e] || nHoles < 1) {
    plaz_free_entry_relations(d, e);
    plaz_free_entry_holes(d, e);
    return 0;
  }
  if (d->hole_outlines[e] && d->hole_slots[e] < nHoles) {
    // The member lists go first, because releasing the holes sets the slot count to 0 that their
    // loop needs.
    plaz_free_entry_relations(d, e);
    plaz_free_entry_holes(d, e);
  }
  if (!d->hole_outlines[e]) {
    d->hole_outlines[e] = (double **)ne_calloc((size_t)nHoles, sizeof(double *));
    d->hole_counts[e] = (int32_t *)ne_calloc((size_t)nHoles, sizeof(int32_t));
    d->hole_areas[e] = (double *)ne_calloc((size_t)nHoles, sizeof(double));
    // Set before the failure test, so that the release knows the length of the list even when one
    // of the other two arrays is missing.
    if (d->hole_outlines[e]) d->hole_slots[e] = nHoles;
    if (!d->hole_outlines[e] || !d->hole_counts[e] || !d->hole_areas[e]) return 99;
  }
  for (int32_t j = 0; j < nHoles; j++) {
    int32_t n = s->hole_counts[e][j];
    // An outline block has exactly the size its count says, so a different vertex count calls for
    // a new block, while an equal one is overwritten in place.
    if (d->hole_outlines[e][j] && d->hole_counts[e][j] != n) {
      ne_free(d->hole_outlines[e][j]);
      d->hole_outlines[e][j] = nullptr;
    }
    if (!d->hole_outlines[e][j] && n > 0) {
      d->hole_outlines[e][j] = (double *)ne_malloc(2 * (size_t)n * sizeof(double));
      if (!d->hole_outlines[e][j]) return 99;
    }
    if (n > 0 && s->hole_outlines[e][j])
      memcpy(d->hole_outlines[e][j], s->hole_outlines[e][j], 2 * (size_t)n * sizeof(double));
    d->hole_counts[e][j] = n;
    d->hole_areas[e][j] = s->hole_areas[e][j];
  }
  return 0;
}

// Must follow copy_holes_of for the same entry. The host list holds two integers per host, hence
// the doubled sizes.
static int32_t copy_relations_of(PlacementRec *d, const PlacementRec *s, int32_t e) {
  int32_t nPairs = s->host_list[e] ? s->host_count[e] : 0;
  if (resize_block((void **)&d->host_list[e], d->host_list[e] ? d->host_count[e] : 0, nPairs,
                   2 * sizeof(int32_t)))
    return 99;
  d->host_count[e] = 0;
  if (nPairs > 0) memcpy(d->host_list[e], s->host_list[e], 2 * (size_t)nPairs * sizeof(int32_t));
  d->host_count[e] = nPairs;

  if (!s->hole_members[e] || !s->hole_member_counts[e]) {
    if (d->hole_members[e]) {
      for (int32_t j = 0; j < d->hole_slots[e]; j++) ne_free(d->hole_members[e][j]);
      ne_free(d->hole_members[e]);
      d->hole_members[e] = nullptr;
    }
    ne_free(d->hole_member_counts[e]);
    d->hole_member_counts[e] = nullptr;
    return 0;
  }
  /* The member lists are as many as the entry's hole slots, which copy_holes_of has made. */
  int32_t nSlots = d->hole_slots[e];
  if (!d->hole_members[e]) {
    // At least one element is requested, so that an entry without slots doesn't ask for an empty
    // block.
    d->hole_members[e] = (int32_t **)ne_calloc((size_t)(nSlots > 0 ? nSlots : 1),
                                               sizeof(int32_t *));
    if (!d->hole_members[e]) return 99;
  }
  if (!d->hole_member_counts[e]) {
    d->hole_member_counts[e] = (int32_t *)ne_calloc((size_t)(nSlots > 0 ? nSlots : 1),
                                                    sizeof(int32_t));
    if (!d->hole_member_counts[e]) return 99;
  }
  int32_t nSrcSlots = s->hole_slots[e];
  for (int32_t j = 0; j < nSlots; j++) {
    // The two records can differ in slot number. With 3 slots here and 2 in the source, the third
    // list becomes empty; with 2 here and 4 in the source, the source's last two lists are not
    // copied.
    int32_t n = j < nSrcSlots ? s->hole_member_counts[e][j] : 0;
    const int32_t *aSrc = j < nSrcSlots ? s->hole_members[e][j] : nullptr;
    if (!aSrc) n = 0;
    if (resize_block((void **)&d->hole_members[e][j], d->hole_member_counts[e][j], n,
                     sizeof(int32_t)))
      return 99;
    d->hole_member_counts[e][j] = 0;
    if (n > 0) memcpy(d->hole_members[e][j], aSrc, (size_t)n * sizeof(int32_t));
    d->hole_member_counts[e][j] = n;
  }
  return 0;
}

// The destination's part_count still describes its old block here, which is what resize_block
// compares with; the new count comes with the plain arrays.
static int32_t copy_part_flags_of(PlacementRec *d, const PlacementRec *s, int32_t e) {
  int32_t n = s->part_flags && s->part_flags[e] ? s->part_count[e] : 0;
  if (resize_block((void **)&d->part_flags[e], d->part_flags[e] ? d->part_count[e] : 0, n,
                   sizeof(int32_t)))
    return 99;
  if (n > 0) memcpy(d->part_flags[e], s->part_flags[e], (size_t)n * sizeof(int32_t));
  return 0;
}

// Keeps the destination's blocks when the shape matches, otherwise builds the record anew. The
// source's shared mark isn't taken over, so a deep copy of a shallow copy owns its arrays. A
// return of 99 leaves the destination partly copied.
static int32_t deep_copy(PlacementRec *d, const PlacementRec *s) {
  if (!same_shape(d, s)) {
    plaz_free(d);  /* arrays shared by a mode-0 copy are only dropped */
    if (!s->stencil) return 0;  /* an empty source gives an empty destination */
    // The angle capacity is 0 because the angle array is made separately at the end, for both the
    // reused and the rebuilt record.
    int32_t rc = alloc_shape(d, s->count, s->stencil_count, s->stencil_entry_counts, 0);
    if (rc) return rc;
  }
  int32_t n = s->count;
  d->placed_count = s->placed_count;
  d->small_placed_count = s->small_placed_count;
  d->small_placed_area = s->small_placed_area;
  d->penalty_count = s->penalty_count;

  /* The owned sub-arrays first: they compare the destination's own counts before the plain
     arrays bring the source's. */
  for (int32_t e = 1; e <= n; e++) {
    if (copy_outline_of(d, s, e) || copy_holes_of(d, s, e) || copy_relations_of(d, s, e) ||
        copy_part_flags_of(d, s, e))
      return 99;
  }
  for (size_t i = 0; i < N_PLAIN; i++) {
    const PlainArray *a = &aPlainArrays[i];
    const void *pSrc = *slot_at(s, a->offset);
    void **ppDst = slot_at(d, a->offset);
    size_t nBytes = ((size_t)n + 1) * (size_t)a->per_entry * a->elem_size;
    // An array the source lacks is removed here as well, so that no values of an earlier copy
    // remain.
    if (!pSrc) {
      ne_free(*ppDst);
      *ppDst = nullptr;
      continue;
    }
    if (!*ppDst) *ppDst = ne_malloc(nBytes);
    if (!*ppDst) return 99;
    memcpy(*ppDst, pSrc, nBytes);
  }
  /* The counts came with the plain arrays; an entry left without hole copies has no holes. */
  for (int32_t e = 1; e <= n; e++) {
    if (!d->hole_outlines[e]) {
      d->hole_number[e] = 0;
      d->hole_area[e] = 0.0;
    }
  }
  for (int32_t k = 1; k <= s->stencil_count; k++) {
    if (s->stencil_entry_counts[k] > 0)
      memcpy(d->stencil_entries[k], s->stencil_entries[k],
             (size_t)s->stencil_entry_counts[k] * sizeof(int32_t));
  }
  /* The limited angles: a fresh array of the request's capacity, at least the source's count. */
  ne_free(d->limited_angles);
  d->limited_angles = nullptr;
  d->limited_angle_capacity = 0;
  d->limited_angle_count = 0;
  // With room for 8 requested and 5 angles in the source, the array gets 8 elements, of which the
  // last 3 are zero; with 10 in the source it gets 10.
  int32_t nCap = g_max_limited_angles > s->limited_angle_count ? g_max_limited_angles
                                                               : s->limited_angle_count;
  if (nCap > 0) {
    d->limited_angles = (double *)ne_calloc((size_t)nCap, sizeof(double));
    if (!d->limited_angles) return 99;
    d->limited_angle_capacity = nCap;
    if (s->limited_angle_count > 0 && s->limited_angles)
      memcpy(d->limited_angles, s->limited_angles,
             (size_t)s->limited_angle_count * sizeof(double));
  }
  d->limited_angle_count = s->limited_angle_count;
  return 0;
}

int32_t plaz_copy(PlacementRec *pDst, const PlacementRec *pSrc, int32_t mode) {
  NEST_COUNT_CALL();
  if (!pDst || !pSrc) return 9;
  // Copying a record onto itself has to stop here, since the modes that release the destination
  // first would destroy the source.
  if (pDst == pSrc) return 0;
  switch (mode) {
    case PLAZ_COPY_SHALLOW:
      plaz_free(pDst);
      *pDst = *pSrc;
      // The arrays are now reached from both records, so a change to an element shows in both,
      // while plain members such as placed_count go separate ways. The source has to outlive the
      // use of this copy.
      pDst->shared = 1;
      return 0;
    case PLAZ_COPY_ALLOC_DEEP:
      // Releasing first forces fresh blocks, whereas PLAZ_COPY_DEEP may reuse those of a record
      // with the same shape.
      plaz_free(pDst);
      return deep_copy(pDst, pSrc);
    case PLAZ_COPY_DEEP:
      return deep_copy(pDst, pSrc);
    default:
      return 9;
  }
}

/* ---- start values and status bits ---- */

int32_t plaz_reset_entries(PlacementRec *p) {
  // Entries are numbered stencil by stencil: lists of 2, 0 and 3 give entries 1 and 2 to stencil 1
  // and entries 3 to 5 to stencil 3. Outlines, holes and relations are left as they are.
  NEST_COUNT_CALL();
  if (!p || !p->stencil) return 9;
  int32_t nStencils = stencil_count < p->stencil_count ? stencil_count : p->stencil_count;
  int32_t e = 0;
  for (int32_t k = 1; k <= nStencils; k++) {
    const StencilRec *pS = &stencil_table[k];
    int32_t nCopies = copies_of(k);
    // The table may have changed since the record was sized; the smaller number keeps the writes
    // within the stencil's entry list.
    if (nCopies > p->stencil_entry_counts[k]) nCopies = p->stencil_entry_counts[k];
    for (int32_t c = 0; c < nCopies && e < p->count; c++) {
      e++;
      int32_t role = 0;
      if (layer_type == 1 || layer_type == 2) {
        if (pS->dl_role == PLAZ_ROLE_UPPER) role = PLAZ_ROLE_UPPER;
        else if (pS->dl_role == PLAZ_ROLE_LOWER) {
          role = PLAZ_ROLE_LOWER;
          // The bit is added to the status, and bits set earlier stay.
          p->status[e] |= PLAZ_STATUS_LOWER_PIECE;
        }
      }
      p->dl_role[e] = role;
      p->stencil[e] = k;
      p->copy[e] = c;
      p->stencil_entries[k][c] = e;
      p->area[e] = pS->area;
      p->position[2 * e] = pS->ref_x;
      p->position[2 * e + 1] = pS->ref_y;
      p->angle[e] = 0.0;
      p->flip[e] = 0;
      p->fixed[e] = 0;
      ne_free(p->part_flags[e]);
      p->part_flags[e] = nullptr;
      // Zeroed before the allocation, so that a failure leaves an entry with neither flags nor a
      // count.
      p->part_count[e] = 0;
      if (pS->relation_count > 0) {
        p->part_flags[e] = (int32_t *)ne_malloc((size_t)pS->relation_count * sizeof(int32_t));
        if (!p->part_flags[e]) return 99;
        for (int32_t i = 0; i < pS->relation_count; i++) p->part_flags[e][i] = 1;
        p->part_count[e] = pS->relation_count;
      }
      p->allowance[2 * e] = pS->allowance_x;
      p->allowance[2 * e + 1] = pS->allowance_y;
      // A missing or non-positive group falls back to group 1, while group2 is taken over
      // unchanged.
      p->group[e] = pS->group && *pS->group > 0 ? *pS->group : 1;
      p->group2[e] = pS->group2;
      // The value -1 means no vertex yet, as 0 is a valid vertex index.
      p->min_x_vertex[e] = p->max_x_vertex[e] = p->min_y_vertex[e] = p->max_y_vertex[e] = -1;
    }
  }
  p->small_placed_area = 0.0;
  p->penalty_count = 0;
  p->placed_count = 0;
  p->small_placed_count = 0;
  return 0;
}

// An entry outside 1 to count, or a record without a status array, is ignored and still gives 0,
// so the result doesn't tell whether a bit was set.
int32_t plaz_set_flags(PlacementRec *p, int32_t e, uint32_t bits) {
  if (p && p->status && e >= 1 && e <= p->count) p->status[e] |= bits;
  return 0;
}

// Clears just the given bits. On a shallow copy the source record sees the change too, because
// both use one status array.
int32_t plaz_clear_flags(PlacementRec *p, int32_t e, uint32_t bits) {
  if (p && p->status && e >= 1 && e <= p->count) p->status[e] &= ~bits;
  return 0;
}

// One matching bit is enough: status 5 tested with 6 gives 1, since both contain 4. An entry out
// of range gives 0, the same as an entry with none of the bits.
int32_t plaz_test_flags(const PlacementRec *p, int32_t e, uint32_t bits) {
  if (!p || !p->status || e < 1 || e > p->count) return 0;
  return (p->status[e] & bits) != 0 ? 1 : 0;
}
