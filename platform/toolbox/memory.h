/*
 * memory.h: the memory manager of the toolbox layer.
 *
 * Relocatable blocks are reached through a Handle, a pointer to a master pointer; resizing may
 * move the block, and the master pointer follows it, so holders of the handle stay valid. Pointer
 * blocks never move. After every allocation or resize MemError() gives the result code (-108 when
 * memory is short). Locking does nothing: blocks move only when their own size changes.
 *
 * Test builds (and every build: the cost is one comparison) can make the n-th allocation from now
 * fail, once or from then on, so that every out-of-memory path above this layer can be run.
 *
 * This file owns the allocator only; what the programs do on failure (the shared out-of-memory
 * flag, alerts) belongs to the shell.
 */
#ifndef VESTAMO_TOOLBOX_MEMORY_H
#define VESTAMO_TOOLBOX_MEMORY_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Relocatable blocks */
Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
void DisposeHandle(Handle h);                 /* nil is allowed and does nothing */
Size GetHandleSize(Handle h);                 /* 0 and nilHandleErr for nil */
void SetHandleSize(Handle h, Size newSize);   /* keeps the contents up to the smaller size */
OSErr HandToHand(Handle *theHandle);          /* replaces *theHandle by a new copy of it */
OSErr PtrToHand(const void *srcPtr, Handle *dstHndl, Size size);
void HLock(Handle h);                         /* no-op */
void HUnlock(Handle h);                       /* no-op */
char HGetState(Handle h);                     /* always 0 */
void HSetState(Handle h, char flags);         /* no-op */
Boolean IsHandleValid(Handle h);              /* 1 for a live handle of this manager */

/* Nonrelocatable blocks */
Ptr NewPtr(Size byteCount);
Ptr NewPtrClear(Size byteCount);
void DisposePtr(Ptr p);                       /* nil is allowed and does nothing */
Size GetPtrSize(Ptr p);
void SetPtrSize(Ptr p, Size newSize);         /* cannot move: fails with memFullErr when growing
                                                 past the block's capacity */

/* Heap */
OSErr MemError(void);                         /* result of the last call above */
long FreeMem(void);                           /* bytes the program can still allocate */
void MaxApplZone(void);                       /* no-op: the heap is as large as it gets */
void MoreMasters(void);                       /* no-op: master pointers are made on demand */
void SetMemReserve(Ptr reserve);              /* keeps a block the program hands over; it is
                                                 released (freed) when memory runs out once */

/* Test hooks */
void tbMemFailAfter(long nth, Boolean persistent); /* the nth allocation from now fails (1 = the
                                                      next); persistent: so do all after it; 0
                                                      switches failures off */
Boolean tbMemFaultFired(void);                /* a failure was injected since tbMemFailAfter */
Boolean tbMemSetPooling(Boolean on);          /* small blocks from the pool (the default but
                                                 under AddressSanitizer) or from malloc; gives
                                                 the previous setting. Blocks go back where
                                                 they came from either way */
void tbMemFailPoolChunks(Boolean on);         /* the pool takes no chunk, spare or new, while
                                                 on (as when memory is short) */
long tbMemPoolChunks(void);                   /* chunks the pool holds, spares included */
long tbMemLiveBlocks(void);                   /* handles plus pointer blocks not yet disposed */
void tbMemSetFreeMem(long bytes);             /* what FreeMem reports; -1 restores the real figure */

#ifdef __cplusplus
}
#endif

#endif
