/*
 * heap.cpp: binary min-heap with a sentinel slot (see heap.h).
 *
 * Growth doubles the capacity, so a run of pushes costs amortised constant copying per push.
 * Owns the heaps it creates.
 */
#include "nestengine/foundation/heap.h"
#include "nestengine/foundation/engine_alloc.h"

#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/tolerances.h"
#include "platform/base/checks.h"

MinHeap *heap_create(int32_t capacity, int32_t key_index) {
  assert(key_index >= 0 && key_index < 10);
  if (capacity < 0) capacity = 0;
  MinHeap *pHeap = (MinHeap *)ne_malloc(sizeof *pHeap);
  HeapEntry *aElements = (HeapEntry *)ne_calloc((size_t)capacity + 1, sizeof(HeapEntry));
  if (pHeap == nullptr || aElements == nullptr) {
    ne_free(pHeap);
    ne_free(aElements);
    return nullptr;
  }
  for (int k = 0; k < 10; k++) aElements[0].doubles[k] = -NEST_INFINITY;
  pHeap->elements = aElements;
  pHeap->count = 0;
  pHeap->capacity = capacity;
  pHeap->key_index = key_index;
  return pHeap;
}

void heap_free(MinHeap *pHeap) {
  if (pHeap == nullptr) return;
  ne_free(pHeap->elements);
  ne_free(pHeap);
}

/* The sift of both heaps: only keys are compared, so a KeyHeap pops its ids in the order a
   MinHeap of the same keys pops its records. */
template <typename Slot, typename KeyOf>
static void sift_up(Slot *aSlots, int32_t slot, KeyOf key_of) {
  Slot moving = aSlots[slot];
  double key = key_of(moving);
  /* The sentinel's key -1e99 is below every real key, so the loop stops at slot 1. */
  while (key_of(aSlots[slot / 2]) > key) {
    aSlots[slot] = aSlots[slot / 2];
    slot /= 2;
  }
  aSlots[slot] = moving;
}

template <typename Slot, typename KeyOf>
static void sift_down(Slot *aSlots, int32_t count, int32_t slot, KeyOf key_of) {
  Slot moving = aSlots[slot];
  double key = key_of(moving);
  for (;;) {
    int32_t child = 2 * slot;
    if (child < count && key_of(aSlots[child + 1]) < key_of(aSlots[child])) child++;
    if (child > count || !(key_of(aSlots[child]) < key)) break;
    aSlots[slot] = aSlots[child];
    slot = child;
  }
  aSlots[slot] = moving;
}

/* Doubles a full heap's slots (capacity + 1 with the sentinel): a heap of capacity 0 grows to
   1, since doubling 0 would leave no room. The block grows in place where it can; the new slots
   are written before they are read. 0, or 99 when memory is short (the heap unchanged). */
template <typename Slot>
static int32_t grow_slots(Slot **paSlots, int32_t *pCapacity) {
  if (*pCapacity > (INT32_MAX - 1) / 2) return 99;
  int32_t nNew = *pCapacity > 0 ? 2 * *pCapacity : 1;
  Slot *aGrown = (Slot *)ne_realloc(*paSlots, ((size_t)nNew + 1) * sizeof(Slot));
  if (aGrown == nullptr) return 99;
  *paSlots = aGrown;
  *pCapacity = nNew;
  return 0;
}

void heap_sift_up(MinHeap *pHeap, int32_t slot) {
  int32_t k = pHeap->key_index;
  sift_up(pHeap->elements, slot, [k](const HeapEntry &e) { return e.doubles[k]; });
}

void heap_sift_down(MinHeap *pHeap, int32_t slot) {
  int32_t k = pHeap->key_index;
  sift_down(pHeap->elements, pHeap->count, slot, [k](const HeapEntry &e) { return e.doubles[k]; });
}

int32_t heap_push(MinHeap **ppHeap, const HeapEntry *pEntry) {
  MinHeap *pHeap = *ppHeap;
  if (pHeap->count >= pHeap->capacity && grow_slots(&pHeap->elements, &pHeap->capacity) != 0)
    return 99;
  pHeap->count++;
  pHeap->elements[pHeap->count] = *pEntry;
  heap_sift_up(pHeap, pHeap->count);
  return 0;
}

HeapEntry *heap_pop(HeapEntry *pOut, MinHeap *pHeap) {
  if (NEVER(pHeap->count < 1)) return pOut;
  *pOut = pHeap->elements[1];
  pHeap->elements[1] = pHeap->elements[pHeap->count];
  pHeap->count--;
  if (pHeap->count > 0) heap_sift_down(pHeap, 1);
  return pOut;
}

void heap_build(MinHeap *pHeap) {
  for (int32_t slot = pHeap->count / 2; slot >= 1; slot--) heap_sift_down(pHeap, slot);
}

void heap_sort(MinHeap *pHeap, int32_t order) {
  int32_t n = pHeap->count;
  /* Each pop frees the last slot; the popped record goes there, so the slots fill from the
     back with rising keys: falling key from slot 1. */
  for (int32_t k = n; k >= 2; k--) {
    HeapEntry smallest;
    heap_pop(&smallest, pHeap);
    pHeap->elements[k] = smallest;
  }
  if (order == 1) {
    for (int32_t i = 1, j = n; i < j; i++, j--) {
      HeapEntry t = pHeap->elements[i];
      pHeap->elements[i] = pHeap->elements[j];
      pHeap->elements[j] = t;
    }
  }
}

/* ---- KeyHeap ---- */

static double slot_key(const KeyHeapSlot &s) { return s.key; }

int32_t key_heap_init(KeyHeap *pHeap, int32_t capacity) {
  if (capacity < 1) capacity = 1;
  pHeap->slots = (KeyHeapSlot *)ne_malloc(((size_t)capacity + 1) * sizeof(KeyHeapSlot));
  pHeap->count = 0;
  pHeap->capacity = pHeap->slots ? capacity : 0;
  if (pHeap->slots == nullptr) return 99;
  pHeap->slots[0].key = -NEST_INFINITY;
  pHeap->slots[0].id = -1;
  return 0;
}

void key_heap_free(KeyHeap *pHeap) {
  ne_free(pHeap->slots);
  pHeap->slots = nullptr;
  pHeap->count = pHeap->capacity = 0;
}

int32_t key_heap_push(KeyHeap *pHeap, double key, int32_t id) {
  if (pHeap->count >= pHeap->capacity && grow_slots(&pHeap->slots, &pHeap->capacity) != 0)
    return 99;
  pHeap->count++;
  pHeap->slots[pHeap->count] = KeyHeapSlot{key, id};
  sift_up(pHeap->slots, pHeap->count, slot_key);
  return 0;
}

int32_t key_heap_pop(KeyHeap *pHeap, double *pKey) {
  if (NEVER(pHeap->count < 1)) return -1;
  KeyHeapSlot top = pHeap->slots[1];
  pHeap->slots[1] = pHeap->slots[pHeap->count];
  pHeap->count--;
  if (pHeap->count > 0) sift_down(pHeap->slots, pHeap->count, 1, slot_key);
  if (pKey) *pKey = top.key;
  return top.id;
}
