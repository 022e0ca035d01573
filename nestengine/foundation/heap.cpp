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

static double heap_key(const MinHeap *pHeap, int32_t slot) {
  return pHeap->elements[slot].doubles[pHeap->key_index];
}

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

void heap_sift_up(MinHeap *pHeap, int32_t slot) {
  HeapEntry moving = pHeap->elements[slot];
  double key = moving.doubles[pHeap->key_index];
  /* The sentinel's key -1e99 is below every real key, so the loop stops at slot 1. */
  while (heap_key(pHeap, slot / 2) > key) {
    pHeap->elements[slot] = pHeap->elements[slot / 2];
    slot /= 2;
  }
  pHeap->elements[slot] = moving;
}

void heap_sift_down(MinHeap *pHeap, int32_t slot) {
  HeapEntry moving = pHeap->elements[slot];
  double key = moving.doubles[pHeap->key_index];
  for (;;) {
    int32_t child = 2 * slot;
    if (child < pHeap->count && heap_key(pHeap, child + 1) < heap_key(pHeap, child)) child++;
    if (child > pHeap->count || !(heap_key(pHeap, child) < key)) break;
    pHeap->elements[slot] = pHeap->elements[child];
    slot = child;
  }
  pHeap->elements[slot] = moving;
}

int32_t heap_push(MinHeap **ppHeap, const HeapEntry *pEntry) {
  MinHeap *pHeap = *ppHeap;
  if (pHeap->count >= pHeap->capacity) {
    /* A heap of capacity 0 grows to 1: doubling 0 would leave no room. */
    if (pHeap->capacity > (INT32_MAX - 1) / 2) return 99;
    int32_t nNew = pHeap->capacity > 0 ? 2 * pHeap->capacity : 1;
    MinHeap *pBigger = heap_create(nNew, pHeap->key_index);
    if (pBigger == nullptr) return 99;
    memcpy(pBigger->elements, pHeap->elements, ((size_t)pHeap->count + 1) * sizeof(HeapEntry));
    pBigger->count = pHeap->count;
    heap_free(pHeap);
    *ppHeap = pHeap = pBigger;
  }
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
