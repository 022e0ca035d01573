/*
 * solution_cache.cpp: the solution-space cache and its region-store adapter.
 */
#include "nestengine/placement/solution_cache.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/random_numbers.h"
#include "nestengine/hodographs/free_positions.h"
#include "nestengine/placement/run_preparation.h"

// Keeps solution spaces that were computed against earlier placements, so that a growing placement
// can start from the one that already covers most of it. A store ties a space to a
// reference-counted snapshot of the placement; a lookup filters a key's entries by angle, flip and
// entry count, then takes the largest snapshot whose flag 1 entries have not moved. The exported
// calls on an existing cache resolve its handle first, so create must come before them, and
// destroy frees the handle for reuse. The store_ functions at the end translate between this cache
// and the region store of the free-position routine, and a static initialiser installs them.
SolutionCacheRec *g_solution_caches = nullptr;
int32_t g_solution_cache_count = 0;
int32_t *g_solution_cache_in_use = nullptr;

/* Entries a key keeps in all */
#define CACHE_ENTRY_BUDGET 2500

// Gives null for a handle that is out of range or destroyed. The pointer leads into a table that
// solution_cache_create may move when it grows, so it must not be held across a create.
static SolutionCacheRec *cache_of(int32_t h) {
  if (h < 0 || h >= g_solution_cache_count || !g_solution_cache_in_use[h]) return nullptr;
  return &g_solution_caches[h];
}

// Takes the first unused handle, and only when there is none grows both tables by one. At least
// one slot is made, which also keeps the division by slot_count in solution_cache_store valid.
int32_t solution_cache_create(int32_t n, int32_t *pHandle) {
  *pHandle = -1;
  if (n < 1) n = 1;
  int32_t h = -1;
  for (int32_t i = 0; i < g_solution_cache_count; i++)
    if (!g_solution_cache_in_use[i]) {
      h = i;
      break;
    }
  if (h < 0) {
    SolutionCacheRec *a = (SolutionCacheRec *)ne_realloc(
        g_solution_caches, (size_t)(g_solution_cache_count + 1) * sizeof *a);
    if (!a) return 99;
    // The new block is recorded before the second allocation can fail, because the realloc has
    // already given up the old one. The count still has its old value then, so the extra record
    // stays out of reach.
    g_solution_caches = a;
    int32_t *u = (int32_t *)ne_realloc(g_solution_cache_in_use,
                                       (size_t)(g_solution_cache_count + 1) * sizeof *u);
    if (!u) return 99;
    g_solution_cache_in_use = u;
    h = g_solution_cache_count;
    // The handle counts as unused until its arrays exist; a failure further down leaves it for the
    // next create to pick up.
    u[h] = 0;
    memset(&a[h], 0, sizeof a[h]);
    g_solution_cache_count++;
  }
  SolutionCacheRec *c = &g_solution_caches[h];
  memset(c, 0, sizeof *c);
  c->entry_counts = (int32_t *)ne_calloc((size_t)n, sizeof(int32_t));
  c->keys = (int32_t *)ne_malloc((size_t)n * sizeof(int32_t));
  c->entries = (SolutionCacheEntry ***)ne_calloc((size_t)n, sizeof(SolutionCacheEntry **));
  if (!c->entry_counts || !c->keys || !c->entries) {
    ne_free(c->entry_counts);
    ne_free(c->keys);
    ne_free(c->entries);
    memset(c, 0, sizeof *c);
    return 99;
  }
  // Since -1 marks a free slot, it cannot serve as a key.
  for (int32_t i = 0; i < n; i++) c->keys[i] = -1;
  c->slot_count = n;
  g_solution_cache_in_use[h] = 1;
  *pHandle = h;
  return 0;
}

/* The key's slot, or -1; with bTake a free slot takes the key. */
static int32_t find_slot(SolutionCacheRec *c, int32_t key, int32_t bTake) {
  // Slots fill from the front and a key keeps its slot even when its entries are purged, so the
  // first -1 proves that the key is not in the cache.
  for (int32_t i = 0; i < c->slot_count; i++) {
    if (c->keys[i] == key) return i;
    if (c->keys[i] == -1) {
      if (!bTake) return -1;
      c->keys[i] = key;
      return i;
    }
  }
  return -1;
}

// Gives back one reference and frees the arrays with the last one. Null is accepted because a
// cache has no last snapshot before its first store, and a new entry may have failed to get one.
static void snapshot_release(SolutionCacheSnapshot *pSnap) {
  if (!pSnap || --pSnap->refs > 0) return;
  ne_free(pSnap->index);
  ne_free(pSnap->flag);
  ne_free(pSnap->positions);
  ne_free(pSnap->angles);
  ne_free(pSnap->flips);
  ne_free(pSnap);
}

/* Whether the snapshot holds exactly this placement (the same flags, and the same position,
   angle and flip of every entry whose flag is not 0). */
static bool snapshot_matches(const SolutionCacheSnapshot *pSnap, const int32_t *placed,
                             const double *positions, const double *angles,
                             const int32_t *flips, int32_t m) {
  if (pSnap->m != m) return false;
  int32_t j = 0;
  // Element 0 is compared as well; the arrays have m + 1 elements.
  for (int32_t i = 0; i <= m; i++) {
    if (placed[i] == 0) continue;
    // j walks the sparse snapshot in step with the nonzero flags. The test against n has to come
    // first, as it keeps the reads behind it inside the arrays. Equality is exact here, unlike the
    // tolerance in snapshot_consistent.
    if (j >= pSnap->n || pSnap->index[j] != i || pSnap->flag[j] != placed[i] ||
        pSnap->positions[2 * j] != positions[2 * i] ||
        pSnap->positions[2 * j + 1] != positions[2 * i + 1] || pSnap->angles[j] != angles[i] ||
        pSnap->flips[j] != flips[i])
      return false;
    j++;
  }
  // A remainder means that the snapshot holds entries which the placement no longer has.
  return j == pSnap->n;
}

/* A new snapshot of the placement (refs 1), or null when memory is short. */
static SolutionCacheSnapshot *snapshot_make(const int32_t *placed, const double *positions,
                                            const double *angles, const int32_t *flips,
                                            int32_t m) {
  SolutionCacheSnapshot *pSnap = (SolutionCacheSnapshot *)ne_calloc(1, sizeof *pSnap);
  if (!pSnap) return nullptr;
  pSnap->refs = 1;
  pSnap->m = m;
  int32_t n = 0;
  for (int32_t i = 0; i <= m; i++) n += placed[i] != 0;
  // An empty placement still asks for one element, so that a null result below can only mean a
  // lack of memory.
  size_t k = n > 0 ? (size_t)n : 1;
  pSnap->index = (int32_t *)ne_malloc(k * sizeof(int32_t));
  pSnap->flag = (int32_t *)ne_malloc(k * sizeof(int32_t));
  pSnap->positions = (double *)ne_malloc(2 * k * sizeof(double));
  pSnap->angles = (double *)ne_malloc(k * sizeof(double));
  pSnap->flips = (int32_t *)ne_malloc(k * sizeof(int32_t));
  if (!pSnap->index || !pSnap->flag || !pSnap->positions || !pSnap->angles || !pSnap->flips) {
    // With refs at 1 this frees the arrays that were obtained; the others are still null from the
    // calloc.
    snapshot_release(pSnap);
    return nullptr;
  }
  int32_t j = 0;
  for (int32_t i = 0; i <= m; i++) {
    if (placed[i] == 0) continue;
    pSnap->index[j] = i;
    pSnap->flag[j] = placed[i];
    pSnap->positions[2 * j] = positions[2 * i];
    pSnap->positions[2 * j + 1] = positions[2 * i + 1];
    pSnap->angles[j] = angles[i];
    pSnap->flips[j] = flips[i];
    // Element 0 and entries with other flags are stored but do not add to the cover. Flags {1, 1,
    // 0, 2, 1} with m = 4 give n = 4 and placed_n = 2, from entries 1 and 4.
    if (i >= 1 && placed[i] == 1) pSnap->placed_n++;
    j++;
  }
  pSnap->n = n;
  return pSnap;
}

/* The snapshot of the placement for a new entry, with a reference taken for it: the cache's
   last one when it holds the same placement, else a new one that becomes the last. */
static SolutionCacheSnapshot *snapshot_for(SolutionCacheRec *c, const int32_t *placed,
                                           const double *positions, const double *angles,
                                           const int32_t *flips, int32_t m) {
  if (c->last && snapshot_matches(c->last, placed, positions, angles, flips, m)) {
    c->last->refs++;
    return c->last;
  }
  SolutionCacheSnapshot *pSnap = snapshot_make(placed, positions, angles, flips, m);
  if (!pSnap) return nullptr;
  snapshot_release(c->last);
  c->last = pSnap;
  // A new snapshot leaves with two references, one for c->last and one for the entry being stored,
  // so dropping either holder does not free it under the other.
  pSnap->refs++;
  return pSnap;
}

// keep_space must fit the way the entry was stored: nonzero for a space taken by reference, whose
// arrays belong to the caller, and 0 for a copied one.
static void free_entry(SolutionCacheEntry *e, int32_t keep_space) {
  snapshot_release(e->snap);
  if (!keep_space) entry_space_free(&e->space);
  ne_free(e);
}

// Closes the gap with the key's last entry, so the order of the list changes and an index is valid
// only until the next drop. Returns 1 when the handle, slot or index does not exist.
int32_t solution_cache_drop_entry(int32_t handle, int32_t slot, int32_t index,
                                  int32_t keep_space) {
  SolutionCacheRec *c = cache_of(handle);
  if (!c || slot < 0 || slot >= c->slot_count || index < 0 || index >= c->entry_counts[slot])
    return 1;
  SolutionCacheEntry **a = c->entries[slot];
  free_entry(a[index], keep_space);
  int32_t last = c->entry_counts[slot] - 1;
  a[index] = a[last];
  a[last] = nullptr;
  c->entry_counts[slot]--;
  c->total--;
  return 0;
}

// The entry is completed before the key's list is touched, so a failed snapshot or copy costs no
// stored entry. A new key may keep the slot it took even when the store then fails.
int32_t solution_cache_store(int32_t handle, int32_t key, double angle, int32_t flip,
                             const int32_t *placed, const double *positions,
                             const double *angles, const int32_t *flips, int32_t m,
                             const EntrySolutionSpace *pSpace, int32_t stamp,
                             int32_t laying_position, int32_t by_reference) {
  SolutionCacheRec *c = cache_of(handle);
  if (!c) return 1;
  int32_t slot = find_slot(c, key, 1);
  if (slot < 0) return 1; /* every slot holds another key */
  SolutionCacheEntry *e = (SolutionCacheEntry *)ne_calloc(1, sizeof *e);
  if (!e) return 99;
  e->snap = snapshot_for(c, placed, positions, angles, flips, m);
  int32_t rc = e->snap ? 0 : 99;
  if (rc == 0) {
    if (by_reference)
      e->space = *pSpace;
    else
      rc = entry_space_copy(&e->space, pSpace, 1, 1);
  }
  if (rc != 0) {
    free_entry(e, 1);
    return 99;
  }
  e->angle = angle;
  e->flip = flip;
  e->m = m;
  e->stamp = stamp;
  e->laying_position = laying_position;
  // The budget is shared evenly among the slots: 40 slots give 2500 / 40 = 62 entries per key.
  // Above 2500 slots the division gives 0, and the limit is raised to 1.
  int32_t limit = CACHE_ENTRY_BUDGET / c->slot_count;
  if (limit < 1) limit = 1;
  if (c->entry_counts[slot] >= limit) {
    /* A full key makes room: one entry chosen at random goes. */
    solution_cache_drop_entry(handle, slot, rand_uniform_int(0, c->entry_counts[slot] - 1),
                              by_reference);
  } else {
    // Only a key below its limit grows its array. After a drop the array already has room for the
    // new pointer.
    SolutionCacheEntry **a = (SolutionCacheEntry **)ne_realloc(
        c->entries[slot], (size_t)(c->entry_counts[slot] + 1) * sizeof *a);
    if (!a) {
      free_entry(e, by_reference);
      return 99;
    }
    c->entries[slot] = a;
  }
  // The count is read again here because the drop above may have lowered it.
  c->entries[slot][c->entry_counts[slot]] = e;
  c->entry_counts[slot]++;
  c->total++;
  return 0;
}

/* Whether every entry the snapshot holds with flag 1 is placed as it was. */
static bool snapshot_consistent(const SolutionCacheSnapshot *pSnap, const int32_t *placed,
                                const double *positions, const double *angles,
                                const int32_t *flips) {
  // Entries placed since the snapshot was taken are not looked at, which is what lets an older
  // snapshot serve a larger placement. The indices fit the arrays because lookup has already
  // matched m.
  for (int32_t j = 0; j < pSnap->n; j++) {
    int32_t i = pSnap->index[j];
    if (i < 1 || pSnap->flag[j] != 1) continue;
    // Positions may differ by less than 1e-6, while angle and flip must be equal.
    if (placed[i] != 1 || fabs(positions[2 * i] - pSnap->positions[2 * j]) >= 1e-6 ||
        fabs(positions[2 * i + 1] - pSnap->positions[2 * j + 1]) >= 1e-6 ||
        angles[i] != pSnap->angles[j] || flips[i] != pSnap->flips[j])
      return false;
  }
  return true;
}

/* A lookup's order of the key's entries: cover and place in the key. */
typedef struct CoverRank {
  int32_t cover;
  // The index in the key's list, valid for the one lookup since a drop reorders the list.
  int32_t k;
} CoverRank;

// Both outputs are cleared first, so a miss leaves a null flag array and an empty space. With
// covers 3, 7 and 5, of which 7 is no longer consistent, 7 is checked first, then 5 wins and 3 is
// never checked.
int32_t solution_cache_lookup(int32_t handle, int32_t key, double angle, int32_t flip,
                              const int32_t *placed, const double *positions,
                              const double *angles, const int32_t *flips, int32_t **ppPlaced,
                              int32_t m, EntrySolutionSpace *pSpace, int32_t want_ext,
                              int32_t want_holes, int32_t *pStamp, int32_t by_reference) {
  if (ppPlaced) *ppPlaced = nullptr;
  memset(pSpace, 0, sizeof *pSpace);
  SolutionCacheRec *c = cache_of(handle);
  if (!c) return 1;
  int32_t slot = find_slot(c, key, 0);
  if (slot < 0) return 1;
  /* A consistent entry covers every entry its snapshot holds with flag 1; the first entry of
     the largest cover wins. The entries are tried by falling cover (in their order at equal
     cover), so that the first consistent one is the winner: trying them in their order made
     a lookup check nearly every entry of the key against the whole placement, since a
     growing placement keeps the older, smaller covers consistent. */
  int32_t best = -1;
  int32_t count = c->entry_counts[slot];
  // At 8 bytes an element this takes 20000 bytes of stack, which grows with the budget.
  CoverRank aOrder[CACHE_ENTRY_BUDGET]; /* a key holds no more */
  int32_t nOrder = 0;
  for (int32_t k = 0; k < count && count <= CACHE_ENTRY_BUDGET; k++) {
    const SolutionCacheEntry *e = c->entries[slot][k];
    if (e->angle != angle || e->flip != flip || e->m != m) continue;
    aOrder[nOrder++] = CoverRank{e->snap->placed_n, k};
  }
  if (count <= CACHE_ENTRY_BUDGET) {
    // std::sort does not keep the order of equal elements, so the place in the key decides between
    // equal covers and the result is repeatable.
    std::sort(aOrder, aOrder + nOrder, [](const CoverRank &a, const CoverRank &b) {
      return a.cover != b.cover ? a.cover > b.cover : a.k < b.k;
    });
    for (int32_t r = 0; r < nOrder && best < 0; r++)
      if (snapshot_consistent(c->entries[slot][aOrder[r].k]->snap, placed, positions, angles,
                              flips))
        best = aOrder[r].k;
  } else {
    /* more entries than a key holds: every entry in turn */
    int32_t bestScore = -1;
    for (int32_t k = 0; k < count; k++) {
      const SolutionCacheEntry *e = c->entries[slot][k];
      if (e->angle != angle || e->flip != flip || e->m != m) continue;
      // Skipping equal covers keeps the first of them, the same winner as in the sorted branch,
      // and saves the costly comparison.
      if (e->snap->placed_n <= bestScore) continue;
      if (snapshot_consistent(e->snap, placed, positions, angles, flips)) {
        best = k;
        bestScore = e->snap->placed_n;
      }
    }
  }
  if (best < 0) return 1;
  const SolutionCacheEntry *e = c->entries[slot][best];
  if (by_reference) {
    *pSpace = e->space;
    // Only the caller's view loses these pointers; the entry keeps its arrays. The view lasts no
    // longer than the entry does.
    if (!want_ext) pSpace->ring_ext = nullptr;
    if (!want_holes) {
      pSpace->holes = nullptr;
      pSpace->hole_counts = nullptr;
      pSpace->hole_values = nullptr;
      pSpace->hole_areas = nullptr;
      pSpace->hole_n = nullptr;
    }
  } else if (entry_space_copy(pSpace, &e->space, want_ext, want_holes) != 0) {
    return 99;
  }
  if (ppPlaced) {
    *ppPlaced = (int32_t *)ne_calloc((size_t)m + 1, sizeof(int32_t));
    if (!*ppPlaced) {
      // A copied space has to go because the caller gets nothing on failure; one taken by
      // reference still belongs to the entry.
      if (!by_reference) entry_space_free(pSpace);
      memset(pSpace, 0, sizeof *pSpace);
      return 99;
    }
    // Spreads the sparse flags over a zeroed array: index {1, 3} with flags {1, 2} and m = 4 gives
    // {0, 1, 0, 2, 0}. Flags other than 1 are passed on too, although the consistency check
    // skipped them.
    for (int32_t j = 0; j < e->snap->n; j++) (*ppPlaced)[e->snap->index[j]] = e->snap->flag[j];
  }
  if (pStamp) *pStamp = e->stamp;
  return 0;
}

static void purge_slot(int32_t handle, SolutionCacheRec *c, int32_t slot, int32_t limit,
                       int32_t keep_space) {
  // Going backwards is needed because a drop moves the last entry into the gap, and that one has
  // already been checked. With stamps {3, 9, 2} and limit 5, 2 goes, 9 stays, then 3 goes and 9
  // moves to the front.
  for (int32_t k = c->entry_counts[slot] - 1; k >= 0; k--)
    if (c->entries[slot][k]->stamp <= limit) solution_cache_drop_entry(handle, slot, k, keep_space);
}

// Entries stamped exactly at the limit go too. An unknown handle counts as nothing to do, whereas
// solution_cache_purge_key reports it with 1.
int32_t solution_cache_purge(int32_t handle, int32_t stamp_limit, int32_t keep_space) {
  SolutionCacheRec *c = cache_of(handle);
  if (!c) return 0;
  for (int32_t s = 0; s < c->slot_count; s++) purge_slot(handle, c, s, stamp_limit, keep_space);
  return 0;
}

int32_t solution_cache_purge_key(int32_t handle, int32_t key, int32_t stamp_limit,
                                 int32_t keep_space) {
  SolutionCacheRec *c = cache_of(handle);
  if (!c) return 1;
  int32_t slot = find_slot(c, key, 0);
  if (slot < 0) return 1;
  purge_slot(handle, c, slot, stamp_limit, keep_space);
  return 0;
}

int32_t solution_cache_destroy(int32_t handle, int32_t keep_space) {
  SolutionCacheRec *c = cache_of(handle);
  if (!c) return 0;
  for (int32_t s = 0; s < c->slot_count; s++) {
    for (int32_t k = c->entry_counts[s] - 1; k >= 0; k--)
      solution_cache_drop_entry(handle, s, k, keep_space);
    ne_free(c->entries[s]);
  }
  // The cache's own reference is separate from those of the entries, so the last snapshot outlives
  // them and is released here.
  snapshot_release(c->last);
  ne_free(c->entry_counts);
  ne_free(c->keys);
  ne_free(c->entries);
  memset(c, 0, sizeof *c);
  // The tables do not shrink; the zeroed record waits for the next create.
  g_solution_cache_in_use[handle] = 0;
  return 0;
}

/* ---- The region store of the free-position routine ---- */

static EntrySolutionSpace space_view(const HgRegionSet *s) {
  // The view borrows the set's arrays and is good only as long as the set is. hole_values is not
  // filled and stays null.
  EntrySolutionSpace v;
  memset(&v, 0, sizeof v);
  v.rings = s->polys;
  v.counts = s->counts;
  v.ring_ext = s->ext;
  v.areas = s->areas;
  v.n = s->n;
  v.holes = s->holes;
  v.hole_counts = s->hole_counts;
  v.hole_areas = s->hole_areas;
  v.hole_n = s->hole_n;
  return v;
}

static int32_t store_create(void) {
  int32_t h = -1;
  // Any failure turns into handle -1, which cache_of rejects, so later calls simply find nothing.
  return solution_cache_create(g_base_stencil_count > 0 ? g_base_stencil_count : 1, &h) == 0 ? h : -1;
}
// The adapters pass keep_space 0 because store_record has the cache copy each space, which the
// entries then own.
static void store_remove(int32_t h) { solution_cache_destroy(h, 0); }
static void store_prune(int32_t h, int32_t pass) { solution_cache_purge(h, pass, 0); }
static void store_remove_older(int32_t h, int32_t key, int32_t pass) {
  solution_cache_purge_key(h, key, pass, 0);
}
// The result is reversed against solution_cache_lookup: 1 is a hit, 0 a miss. Short memory also
// reads as a miss, with the set left empty.
static int32_t store_lookup(int32_t h, int32_t key, double angle, int32_t flip,
                            const PlacementRec *p, HgRegionSet *pSet, int32_t **paContained) {
  memset(pSet, 0, sizeof *pSet);
  *paContained = nullptr;
  EntrySolutionSpace s;
  if (solution_cache_lookup(h, key, angle, flip, p->placed, p->position, p->angle, p->flip,
                            paContained, p->count, &s, 1, 1, nullptr, 0) != 0)
    return 0;
  pSet->polys = s.rings;
  pSet->ext = s.ring_ext;
  pSet->areas = s.areas;
  pSet->counts = s.counts;
  pSet->holes = s.holes;
  pSet->hole_areas = s.hole_areas;
  pSet->hole_counts = s.hole_counts;
  pSet->hole_n = s.hole_n;
  pSet->n = s.n;
  return 1;
}
// The pass becomes the entry's stamp, the value that store_prune and store_remove_older compare. A
// store refused because no slot is free is reported as 0, since the caller can go on without it.
static int32_t store_record(int32_t h, int32_t key, double angle, int32_t flip,
                            const PlacementRec *p, const HgRegionSet *pSet, int32_t pass) {
  EntrySolutionSpace v = space_view(pSet);
  return solution_cache_store(h, key, angle, flip, p->placed, p->position, p->angle, p->flip,
                              p->count, &v, pass, 0, 0) == 99
             ? 99
             : 0;
}

int32_t solution_cache_install(void) {
  // The initialiser goes by position, so this order must follow the members of HgRegionStoreFns.
  hg_region_store = HgRegionStoreFns{store_create, store_remove,  store_prune,
                                     store_lookup, store_remove_older, store_record};
  return 0;
}

// The comma expression runs the installation during static initialisation; the constant itself is
// not read.
[[maybe_unused]] static const int bCacheInstalled = (solution_cache_install(), 1);
