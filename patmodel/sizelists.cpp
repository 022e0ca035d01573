/*
 * sizelists.cpp: storage of the program-wide size tables, their start-up, and the comparisons
 * that do not need a pattern.
 *
 * Owns the tables' storage; the garment code writes the current list, the preferences the
 * default lists.
 */
#include "patmodel/sizelists.h"

#include <string.h>

#include "patmodel/sizeblocks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

int32_t gSizeCount = 0;
int32_t gBaseSize = 0;
char *gSizeNames[kMaxSizes];
uint8_t gSizeFlags[kMaxSizes];

// Unlike gSizeNames, the default name arrays get no buffers from initSizeTables; their entries
// start out nil.
int32_t gDefSizeCount1 = 0;
int32_t gDefBaseSize1 = 0;
char *gDefSizeNames1[kMaxSizes];
uint8_t gDefSizeFlags1[kMaxSizes];
int32_t gDefSizeCount2 = 0;
int32_t gDefBaseSize2 = 0;
char *gDefSizeNames2[kMaxSizes];
uint8_t gDefSizeFlags2[kMaxSizes];

int initSizeTables(void) {
  int ok = 1;
  for (int i = 0; i < kMaxSizes; i++) {
    gSizeBlocks[i] = nullptr;
    // A slot that already has its buffer keeps it, so a repeated call leaks no names and retries
    // just the slots still nil.
    if (gSizeNames[i] != nullptr) continue;
    gSizeNames[i] = NewPtrClear(kSizeNameBytes);
    // A failure does not end the loop, because the remaining gSizeBlocks entries must still be
    // cleared.
    if (allocFailed(gSizeNames[i])) ok = 0;
  }
  return ok;
}

static const char *nameOrEmpty(const char *name) { return name != nullptr ? name : ""; }

int32_t findSizeIndex(const char *name, int32_t count, char *const *names) {
  if (!name || !names) return -1;
  // With duplicate names the lowest index wins. Nil entries are skipped, so "" matches a stored
  // empty name but not a nil one.
  for (int32_t i = 0; i < count; i++)
    if (names[i] && strcmp(names[i], name) == 0) return i;
  return -1;
}

int sameSizeLists(int32_t count1, int32_t base1, char *const *names1, int32_t count2,
                  int32_t base2, char *const *names2, Boolean ignoreBase, int32_t *reason) {
  if (count1 != count2) {
    *reason = kSizeListsCountDiffers;
    return 0;
  }
  *reason = kSizeListsNameDiffers;
  // Here nil and "" count as equal, unlike in findSizeIndex.
  for (int32_t i = 0; i < count1 && i < kMaxSizes; i++)
    if (strcmp(nameOrEmpty(names1[i]), nameOrEmpty(names2[i])) != 0) return 0;
  if (ignoreBase || base1 == base2) return 1;
  *reason = kSizeListsBaseDiffers;
  return 0;
}

void clearSizeCounts(int32_t *counters) { memset(counters, 0, kMaxSizes * sizeof(int32_t)); }

int sameSizeCounts(const int32_t *counters, int32_t *value, int32_t *index) {
  int32_t n = gSizeCount < kMaxSizes ? gSizeCount : kMaxSizes;
  int32_t i = 0;
  *value = 0;
  for (; i < n; i++) {
    *value = counters[i];
    if (*value != 0) break;
  }
  *index = i;
  // When all are zero, *index equals n and is no valid size.
  if (*value == 0) return 0;
  // Zero counters are skipped: 0,2,0,2 gives 1 with *value 2 and *index 4, while 0,2,3 gives 0
  // with *index 2.
  for (; *index < n; (*index)++)
    if (counters[*index] != 0 && counters[*index] != *value) return 0;
  return 1;
}
