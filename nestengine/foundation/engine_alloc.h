/*
 * engine_alloc.h: the nesting engine's one allocator.
 *
 * Every block the engine allocates goes through these four routines, so that tests can make the
 * n-th allocation fail (once or from then on) and run each out-of-memory path the way the
 * toolbox's memory manager lets the programs' paths be run. They behave as malloc, calloc,
 * realloc and free; ne_free takes what any of the three returned.
 *
 * Owns the failure switch and the count of live blocks; each block belongs to its caller.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_ENGINE_ALLOC_H
#define VESTAMO_NESTENGINE_FOUNDATION_ENGINE_ALLOC_H

#include <stddef.h>
#include <stdint.h>

void *ne_malloc(size_t size);
void *ne_calloc(size_t count, size_t size);
void *ne_realloc(void *pBlock, size_t size);   /* a failure leaves pBlock as it was */
void ne_free(void *pBlock);

/* Test hook: the nth allocation from now fails (1 = the next one); persistent: every one after
   it fails too. nth 0 switches failures off. */
void ne_alloc_fail_after(int64_t nth, int persistent);
/* A failure was injected since the last ne_alloc_fail_after. */
int ne_alloc_fault_fired(void);
/* Blocks handed out and not yet freed: what a leak check compares before and after. */
int64_t ne_alloc_live_blocks(void);

#endif
