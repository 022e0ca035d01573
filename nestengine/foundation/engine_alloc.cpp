/*
 * engine_alloc.cpp: the engine's allocator over the C library, with the failure switch that
 * tests use. The engine runs one request at a time on one thread, so the switch is plain state.
 */
#include "nestengine/foundation/engine_alloc.h"

#include <stdlib.h>

namespace {

int64_t gFailCountdown = 0;   /* allocations left before the injected failure; 0 = none armed */
bool gFailPersistent = false; /* after the failure, every allocation fails */
bool gFailing = false;        /* the armed failure has fired and is persistent */
bool gFired = false;
int64_t gLiveBlocks = 0;      /* blocks handed out and not yet freed */
int64_t gFailures = 0;        /* allocations that gave null */

/* True when this allocation is to fail. */
bool injectFailure() {
  if (gFailing) return true;
  if (gFailCountdown <= 0) return false;
  if (--gFailCountdown > 0) return false;
  gFired = true;
  gFailing = gFailPersistent;
  return true;
}

/* Counts a block that was handed out, or the failure. */
void *counted(void *pBlock) {
  if (pBlock) gLiveBlocks++;
  else gFailures++;
  return pBlock;
}

/* Counts an allocation that gave null. */
void *failed() {
  gFailures++;
  return nullptr;
}

}  // namespace

void *ne_malloc(size_t size) {
  if (injectFailure()) return failed();
  return counted(malloc(size ? size : 1));
}

void *ne_calloc(size_t count, size_t size) {
  if (injectFailure()) return failed();
  return counted(calloc(count ? count : 1, size ? size : 1));
}

/* A size of 0 keeps a block of one byte, so that the block stays the caller's to free. */
void *ne_realloc(void *pBlock, size_t size) {
  if (injectFailure()) return failed();
  void *pNew = realloc(pBlock, size ? size : 1);
  if (!pNew) return failed();
  return pBlock ? pNew : counted(pNew);
}

void ne_free(void *pBlock) {
  if (pBlock) gLiveBlocks--;
  free(pBlock);
}

void ne_alloc_fail_after(int64_t nth, int persistent) {
  gFailCountdown = nth > 0 ? nth : 0;
  gFailPersistent = persistent != 0;
  gFailing = false;
  gFired = false;
}

int ne_alloc_fault_fired(void) { return gFired ? 1 : 0; }

int64_t ne_alloc_failures(void) { return gFailures; }

int64_t ne_alloc_live_blocks(void) { return gLiveBlocks; }
