/*
 * marker_legality.cpp: the from-scratch check of a marker the engine is about to keep.
 */
#include "nestengine/placement/marker_legality.h"

#include <stddef.h>

#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/placement/run_state.h"

LegalityPairCache g_pair_cache = {NULL, 0};

static int32_t nLegalityCalls = 0;

int32_t legality_pair_cache_alloc(LegalityPairCache *pCache, int32_t entry_count) {
  if (pCache == NULL) return 9;
  legality_pair_cache_free(pCache);
  if (entry_count < 1 || entry_count >= LEGALITY_PAIR_CACHE_MAX_ENTRIES) return 9;
  LegalityPairRec **rows =
      (LegalityPairRec **)ne_calloc((size_t)entry_count + 1, sizeof(LegalityPairRec *));
  if (rows == NULL) return 99;
  for (int32_t i = 1; i <= entry_count; i++) {
    rows[i] = (LegalityPairRec *)ne_calloc((size_t)entry_count + 1, sizeof(LegalityPairRec));
    if (rows[i] == NULL) {
      for (int32_t k = 1; k < i; k++) ne_free(rows[k]);
      ne_free(rows);
      return 99;
    }
  }
  pCache->rows = rows;
  pCache->entry_count = entry_count;
  return 0;
}

void legality_pair_cache_free(LegalityPairCache *pCache) {
  if (pCache == NULL || pCache->rows == NULL) return;
  for (int32_t i = 1; i <= pCache->entry_count; i++) ne_free(pCache->rows[i]);
  ne_free(pCache->rows);
  pCache->rows = NULL;
  pCache->entry_count = 0;
}

void legality_pair_cache_clear(LegalityPairCache *pCache) {
  if (pCache == NULL || pCache->rows == NULL) return;
  for (int32_t i = 1; i <= pCache->entry_count; i++)
    for (int32_t j = 0; j <= pCache->entry_count; j++) pCache->rows[i][j].legal = 0;
}

int32_t hg_teste_plaz_auf_legalitaet(const PlacementRec *pPlaz, LegalityPairCache *pPairCache) {
  (void)pPlaz;
  (void)pPairCache;
  nLegalityCalls++;
  /* Not carried out yet: a marker that was not checked is never reported as legal. */
  append_error_entry("hg_teste_plaz_auf_legalitaet", g_run_number, nLegalityCalls,
                     "Legality test not available yet");
  return 1;
}
