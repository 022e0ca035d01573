/*
 * heap.h: the engine's binary min-heap of fixed-size records keyed by one double.
 *
 * Slots 1 to count hold the heap; the key of a slot is never below its parent's (parent i / 2,
 * children 2i and 2i + 1), so slot 1 holds a smallest key. Slot 0 is a sentinel whose ten
 * doubles are -1e99: a record moving up stops at slot 1 without a test, which is why the key
 * must be one of the first ten words. Equal keys never pass each other, up or down.
 *
 * The vertex reduction takes vertices in key order through it; the stencil ordering fills the
 * slots directly, then calls heap_build and heap_sort.
 *
 * Owns the header and the record block; records are copied in and out whole.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_HEAP_H
#define VESTAMO_NESTENGINE_FOUNDATION_HEAP_H

#include <stdint.h>

/* One record: fifteen 8-byte words whose meaning belongs to the caller. */
typedef struct HeapEntry {
  double doubles[10];  /* the key is one of these (key_index) */
  int32_t ints[10];    /* the caller's integers, carried along */
} HeapEntry;

typedef struct MinHeap {
  HeapEntry *elements;  /* capacity + 1 records; slot 0 the sentinel */
  int32_t count;        /* records held, in slots 1 to count */
  int32_t capacity;     /* usable slots */
  int32_t key_index;    /* which double orders the records, 0 to 9 */
} MinHeap;

MinHeap *heap_create(int32_t capacity, int32_t key_index); /* null when memory is short */
void heap_free(MinHeap *pHeap);                            /* null is allowed */

/* Appends a copy of *pEntry. A full heap first grows to twice the capacity (*ppHeap stays
   valid). Returns 0, or 99 when that growth fails (the heap is then
   unchanged and the record not added). */
int32_t heap_push(MinHeap **ppHeap, const HeapEntry *pEntry);
/* Copies out a record of the smallest key and removes it; the heap must not be empty. Returns
   pOut. */
HeapEntry *heap_pop(HeapEntry *pOut, MinHeap *pHeap);

void heap_sift_up(MinHeap *pHeap, int32_t slot);
void heap_sift_down(MinHeap *pHeap, int32_t slot);
void heap_build(MinHeap *pHeap);                  /* heap order for slots filled directly */
void heap_sort(MinHeap *pHeap, int32_t order);    /* slots 1 to count by falling key, rising
                                                     with order 1; leaves count 1 */

/* A heap of the same order for callers that keep their records elsewhere: each slot holds a key
   and the caller's number of the record, so a sift moves 16 bytes instead of a whole record.
   Same sentinel and the same tie rules as MinHeap: the same keys pushed in the same order pop
   in the same order. Slots 1 to count. */
typedef struct KeyHeapSlot {
  double key;
  int32_t id;
} KeyHeapSlot;

typedef struct KeyHeap {
  KeyHeapSlot *slots;  /* capacity + 1 slots; slot 0 the sentinel */
  int32_t count;
  int32_t capacity;
} KeyHeap;

int32_t key_heap_init(KeyHeap *pHeap, int32_t capacity);  /* 0, or 99 when memory is short */
void key_heap_free(KeyHeap *pHeap);                       /* leaves it empty */
/* Adds (key, id); a full heap doubles first. 0, or 99 when that fails (nothing added). */
int32_t key_heap_push(KeyHeap *pHeap, double key, int32_t id);
/* Removes a slot of the smallest key: returns its id and *pKey (or null) its key. The heap must
   not be empty (-1 then). */
int32_t key_heap_pop(KeyHeap *pHeap, double *pKey);

#endif
