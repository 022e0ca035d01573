/*
 * engine_alloc.h: the nesting engine's one allocator.
 *
 * Every block the engine allocates goes through these four routines, so that tests can make the
 * n-th allocation fail (once or from then on) and run each out-of-memory path the way the
 * toolbox's memory manager lets the programs' paths be run. They behave as malloc, calloc,
 * realloc and free; ne_free takes what any of the three returned.
 *
 * Every allocation that gives null, injected or real, is counted: a request compares the count
 * at its end with the one at its start to tell whether memory ran short on its way, also where
 * a routine got over the shortage without passing it on.
 *
 * Owns the failure switch, the count of live blocks and the count of failed allocations; each
 * block belongs to its caller.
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
/* Allocations that gave null since the library was loaded. */
int64_t ne_alloc_failures(void);
/* Blocks handed out and not yet freed: what a leak check compares before and after. */
int64_t ne_alloc_live_blocks(void);

#endif
