/*
 * placement_record.cpp: the placement records' counts (provisional, see placement_record.h).
 */
#include "nestengine/foundation/placement_record.h"

#include "nestengine/hodographs/star_pieces.h"

/* Per record its entry count and capacity; index 0 unused. */
static int32_t aPlazCount[PLAZ_RECORD_COUNT + 1];
static int32_t aPlazCapacity[PLAZ_RECORD_COUNT + 1];

int32_t plaz_reset_counts(void) {
  for (int32_t r = 1; r <= PLAZ_RECORD_COUNT; r++) {
    aPlazCount[r] = 0;
    aPlazCapacity[r] = 0;
  }
  return 0;
}

int32_t plaz_free_record_one(void) {
  aPlazCount[1] = 0;
  aPlazCapacity[1] = 0;
  return 0;
}

int32_t plaz_entry_count(int32_t r) {
  if (r < 1 || r > PLAZ_RECORD_COUNT) return 0;
  return aPlazCount[r];
}

int32_t free_star_decomposition(struct StarDecomposition *pDecomposition) {
  /* The record's layout belongs to the hodographs, so they free what it holds. */
  if (!pDecomposition) return 1;
  free_star_pieces(pDecomposition);
  return 0;
}
