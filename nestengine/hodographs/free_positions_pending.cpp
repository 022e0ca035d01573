/*
 * free_positions_pending.cpp: stand-in for the free-position routine of free_positions.h
 * until it lands. It builds nothing: it records that the routine is missing and fails with
 * 99, so no caller mistakes its answer for a position. Only the names the placement uses are
 * defined here; the real free_positions.cpp replaces this file whole.
 */
#include "nestengine/hodographs/free_positions.h"

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/pass_number.h"

// Answers a free-position request with empty outputs, an error entry and the result 99, and
// supplies the defaults of two replaceable hooks. The strategy hook gives -1, outside the codes 1
// to 5, and the region store keeps nothing, so a look-up finds no entry even after a record call.
// Region sets are released here too, from the inner arrays outwards.
static int32_t no_strategy(const PlacementRec *, const PlazCandidateRec *) { return -1; }
HgStrategyFn bestimme_strategie_fuer_ermittlung_plaz_pos_aus_hodo = no_strategy;

int32_t hg_bestimme_hodo_bzgl_aller_plaz_schabl(
    PlacementRec *, const PlazCandidateRec *, double ***out_polys, int32_t ***out_ext,
    double **out_areas, int32_t **out_counts, double ****out_holes, double ***out_hole_areas,
    int32_t ***out_hole_counts, int32_t **out_hole_n, int32_t *out_n, int32_t, double,
    int32_t) {
  // Cleared before the error is recorded, so a caller that passes the outputs on to
  // hg_free_regions has n = 0 and its loop does not run.
  if (out_polys) *out_polys = nullptr;
  if (out_ext) *out_ext = nullptr;
  if (out_areas) *out_areas = nullptr;
  if (out_counts) *out_counts = nullptr;
  if (out_holes) *out_holes = nullptr;
  if (out_hole_areas) *out_hole_areas = nullptr;
  if (out_hole_counts) *out_hole_counts = nullptr;
  if (out_hole_n) *out_hole_n = nullptr;
  if (out_n) *out_n = 0;
  append_error_entry("hg_bestimme_hodo_bzgl_aller_plaz_schabl", dl, -1,
                     "the free-position service is not available yet");
  return 99;
}

void hg_free_regions(double **polys, int32_t **ext, double *areas, int32_t *counts,
                     double ***holes, double **hole_areas, int32_t **hole_counts,
                     int32_t *hole_n, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    if (polys) ne_free(polys[i]);
    if (ext) ne_free(ext[i]);
    // The hole number bounds the inner loop, so hole_n itself is freed last. With hole_n = {0, 3},
    // region 0 frees no hole polygon and region 1 frees holes[1][0] to holes[1][2], then holes[1].
    int32_t h = hole_n ? hole_n[i] : 0;
    if (holes && holes[i]) {
      for (int32_t j = 0; j < h; j++) ne_free(holes[i][j]);
      ne_free(holes[i]);
    }
    if (hole_areas) ne_free(hole_areas[i]);
    if (hole_counts) ne_free(hole_counts[i]);
  }
  ne_free(polys);
  ne_free(ext);
  ne_free(areas);
  ne_free(counts);
  ne_free(holes);
  ne_free(hole_areas);
  ne_free(hole_counts);
  ne_free(hole_n);
}

static int32_t none_create(void) { return -1; }
static void none_remove(int32_t) {}
static void none_prune(int32_t, int32_t) {}
// Both outputs are written unchecked, so neither pointer may be null; 0 tells the caller that
// nothing was found.
static int32_t none_lookup(int32_t, int32_t, double, int32_t, const PlacementRec *,
                           HgRegionSet *pSet, int32_t **paContained) {
  *pSet = HgRegionSet{};
  *paContained = nullptr;
  return 0;
}
static void none_remove_older(int32_t, int32_t, int32_t) {}
static int32_t none_record(int32_t, int32_t, double, int32_t, const PlacementRec *,
                           const HgRegionSet *, int32_t) {
  // Reports success although nothing is kept, so storing a result does not fail the caller.
  return 0;
}
// The entries are positional and must follow the member order of HgRegionStoreFns.
const HgRegionStoreFns hg_region_store_none = {none_create, none_remove,
                                               none_prune,  none_lookup,
                                               none_remove_older, none_record};
// A writable copy: replacing its functions leaves the constant table intact, and assigning that
// table again restores the default.
HgRegionStoreFns hg_region_store = hg_region_store_none;
