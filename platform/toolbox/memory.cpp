/*
 * memory.cpp: the toolbox memory manager over malloc.
 *
 * Every block, relocatable or not, carries a 16-byte header right in front of its data:
 *
 *   OFFSET SIZE DESCRIPTION
 *   0      4    magic: kPtrMagic for a pointer block, kHandleMagic for a handle's data
 *   4      4    capacity of the data area when the block lies in a pool slot (a pointer block
 *                cannot grow past it); kOutOfPool for a C library block, whose capacity is
 *                in the 16 bytes in front of the header (OuterCapacity)
 *   8      8    size the caller asked for (GetHandleSize / GetPtrSize)
 *
 * A pool slot holds at most kPoolMax bytes, so its capacity fits the header's 32 bits, and
 * the slot is 16 bytes smaller than with the capacity in a field of its own: a document's
 * size names (32 bytes of data each), vertices and edges are small, and the fewer lines a read
 * writes for the first time, the faster it goes. The header keeps the data at max_align_t
 * alignment either way.
 *
 * A handle is the address of the first field of a MasterRec, whose second field is a magic
 * number: IsHandleValid() can then tell a live handle from a disposed one without a table.
 * A new handle's master record and its data are one allocation, the data's header right behind
 * the master record: most handles never change size, and a document holds hundreds of
 * thousands of them (grade rules, spline arrays). Data that grows past its capacity moves into
 * a block of its own (the first room stays unused with the master record until the handle
 * goes); DisposeHandle tells the two apart by where the data lies.
 *
 * Allocations of up to kPoolMax bytes (a pointer block or a handle's master record with the data
 * made with it) come from a pool of fixed-size slots in 64 KB chunks, each chunk holding slots
 * of one size: a document holds hundreds of thousands of small records (vertices, edges, size
 * names, spline arrays), and the C library spent about 160 instructions on each malloc and more
 * on each free, a quarter of reading a graded document. A chunk is found from a block's
 * address; a freed slot is used again for a block of its size, and a chunk left empty becomes a
 * spare for any size (up to kSpareChunksKept of them, as the C library keeps its heap top, see
 * KeepHeapTop). A pointer block's header tells a slot from a C library block; for a handle
 * the master record says where its own allocation came from, whatever became of the data
 * (data of its own lives in a C library block, which may be resized in place).
 *
 * Under AddressSanitizer the pool is off by default, so that the sanitizer sees each block (use
 * after free, overruns, leaks); tbMemSetPooling turns it on for the tests of the pool itself,
 * and a pooled slot is then poisoned while free and has a poisoned tail behind the block.
 *
 * The manager is used from the one thread that runs at a time (the programs' threads are
 * cooperative), so its counters and its pool are plain globals.
 */
#include "platform/toolbox/memory.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VESTAMO_TB_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESTAMO_TB_ASAN 1
#endif
#endif
#ifdef VESTAMO_TB_ASAN
#include <sanitizer/asan_interface.h>
#define TB_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define TB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define TB_POISON(p, n) ((void)(p), (void)(n))
#define TB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr uint32_t kPtrMagic = 0x5654504Fu;      /* "VTPO" */
constexpr uint32_t kHandleMagic = 0x5654484Eu;   /* "VTHN" */
constexpr uint32_t kMasterMagic = 0x56544D50u;   /* "VTMP" */
constexpr uint32_t kDeadMagic = 0xDEADDEADu;

constexpr uint32_t kOutOfPool = 0xFFFFFFFFu;     /* BlockHeader.slotCapacity of a C library
                                                    block */

struct alignas(16) BlockHeader {
  uint32_t magic;         /* kPtrMagic or kHandleMagic; kDeadMagic once freed */
  uint32_t slotCapacity;  /* bytes available behind the header in a pool slot; kOutOfPool */
  uint64_t size;          /* logical size */
};

/* In front of the header of a C library block: its capacity, which may be any size. */
struct alignas(16) OuterCapacity {
  uint64_t capacity;
  uint64_t unused;
};

static_assert(sizeof(BlockHeader) == 16 && sizeof(OuterCapacity) == 16 &&
                  16 % alignof(std::max_align_t) == 0,
              "a header, with or without the capacity in front, keeps max_align_t alignment");

struct MasterRec {
  Ptr data;           /* the master pointer: must stay first, a Handle points here */
  uint32_t magic;     /* kMasterMagic while the handle lives */
  uint32_t pooled;    /* 1: the allocation of this record (and the data made with it) is a pool
                         slot */
};

OSErr gMemErr = noErr;
long gLiveBlocks = 0;
long gFailCountdown = 0;      /* 0: no injection; n: the nth allocation from now fails */
bool gFailPersistent = false;
bool gFaultFired = false;
long gFreeMemOverride = -1;
Ptr gReserve = nullptr;

#if defined(__GLIBC__)
/* A document's hundreds of thousands of records are freed together when it closes, and the
   next document takes as many again. The C library hands the freed top of its heap back to
   the system as soon as it exceeds a threshold that starts at 128 KB, so every open after a
   close faulted each page in again (reading the 200-pattern benchmark document after
   disposing of the last one: 6 times the page faults, twice the time). The heap keeps up to
   the most the library's own adjustment of the thresholds reaches (blocks from 32 MB on are
   mapped on their own, and 64 MB of free top are kept), from the start. */
struct KeepHeapTop {
  KeepHeapTop() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
  }
};
const KeepHeapTop gKeepHeapTop;
#endif

BlockHeader *headerOf(const void *data) {
  return reinterpret_cast<BlockHeader *>(const_cast<char *>(static_cast<const char *>(data))) - 1;
}

bool inPoolSlot(const BlockHeader *h) { return h->slotCapacity != kOutOfPool; }

/* The capacity in front of a C library block's header; the start of its allocation. */
OuterCapacity *outerOf(const BlockHeader *h) {
  return reinterpret_cast<OuterCapacity *>(const_cast<BlockHeader *>(h)) - 1;
}

uint64_t capacityOf(const BlockHeader *h) {
  return inPoolSlot(h) ? h->slotCapacity : outerOf(h)->capacity;
}

/* True when the injected failure schedule says this allocation must fail. */
bool injectFailure() {
  if (gFailCountdown <= 0) return false;
  if (gFailCountdown > 1) {
    gFailCountdown--;
    return false;
  }
  if (!gFailPersistent) gFailCountdown = 0;
  gFaultFired = true;
  return true;
}

/* ---- The small-block pool ---- */

constexpr size_t kPoolGrain = 16;                 /* slot sizes are multiples of this */
constexpr size_t kPoolMax = 4096;                 /* largest allocation the pool serves */
constexpr size_t kChunkBytes = 64 * 1024;         /* a chunk: its header and slots of one size,
                                                     aligned to its size */
constexpr long kSpareChunksKept = 2048;           /* empty chunks kept for any size (128 MB) */
#ifdef VESTAMO_TB_ASAN
constexpr size_t kPoolRedZone = 16;               /* poisoned bytes behind each pooled block */
bool gPooling = false;
#else
constexpr size_t kPoolRedZone = 0;
bool gPooling = true;
#endif
bool gFailChunks = false;

struct FreeSlot {
  FreeSlot *next;
};

/* The header of a chunk, at its start. A chunk whose last block goes is taken from its size's
   list and becomes a spare for any size, used again from its start: a document's records are
   freed together when it closes, and the next one then gets its slots in the order it asks for
   them, not in the order the last one freed them (following a free list through memory that
   is no longer in the cache cost more time than malloc did). */
struct alignas(kPoolGrain) Chunk {
  FreeSlot *free;     /* slots freed since the chunk was last empty */
  char *fresh;        /* the first slot never used since then */
  char *end;          /* the end of the last whole slot */
  Chunk *prev, *next; /* the size's chunks with a slot free, or the spares */
  uint32_t live;      /* blocks in use */
  uint32_t slot;      /* slot bytes */
  bool open;          /* in its size's list of chunks with a slot free */
};

/* The chunks of one slot size with a slot free; the first is used first. */
struct SlotClass {
  Chunk *open = nullptr;
};

SlotClass gSlots[(kPoolMax + kPoolRedZone) / kPoolGrain + 1];
Chunk *gSpareChunks = nullptr;
long gSpareChunkCount = 0;
long gChunkCount = 0;

/* The slot size for an allocation of n bytes; 0 when the pool does not serve it. */
size_t slotBytes(size_t n) {
  if (n > kPoolMax) return 0;
  return (n + kPoolRedZone + kPoolGrain - 1) / kPoolGrain * kPoolGrain;
}

Chunk *chunkOf(const void *p) {
  return reinterpret_cast<Chunk *>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t)(kChunkBytes - 1));
}

void linkOpen(SlotClass &cls, Chunk *c) {
  c->prev = nullptr;
  c->next = cls.open;
  if (cls.open) cls.open->prev = c;
  cls.open = c;
  c->open = true;
}

void unlinkOpen(SlotClass &cls, Chunk *c) {
  if (c->prev) c->prev->next = c->next;
  else cls.open = c->next;
  if (c->next) c->next->prev = c->prev;
  c->open = false;
}

void releaseReserve();

Chunk *takeSpareChunk() {
  Chunk *c = gFailChunks ? nullptr : gSpareChunks;
  if (c) {
    gSpareChunks = c->next;
    gSpareChunkCount--;
  }
  return c;
}

Chunk *newChunk() {
  void *mem = gFailChunks ? nullptr : std::aligned_alloc(kChunkBytes, kChunkBytes);
  if (!mem) return nullptr;
  auto *c = static_cast<Chunk *>(mem);
  gChunkCount++;
  TB_POISON(c + 1, kChunkBytes - sizeof(Chunk));
  return c;
}

/* A chunk for slots of slot bytes: a spare, else a new one, else the same again after giving
   up the program's reserve block; nil when memory is short. */
Chunk *takeChunk(size_t slot) {
  Chunk *c = takeSpareChunk();
  if (!c) c = newChunk();
  if (!c && gReserve) {
    releaseReserve();
    c = takeSpareChunk();
    if (!c) c = newChunk();
  }
  if (!c) return nullptr;
  char *first = reinterpret_cast<char *>(c + 1);
  c->free = nullptr;
  c->fresh = first;
  c->end = first + (kChunkBytes - sizeof(Chunk)) / slot * slot;
  c->live = 0;
  c->slot = static_cast<uint32_t>(slot);
  c->open = false;
  return c;
}

/* The first chunk of the size with a slot free when there is none: a new one; nil when no chunk
   can be had. Out of line, so that the common case needs no registers saved. */
__attribute__((noinline)) Chunk *openChunkFor(SlotClass &cls, size_t slot) {
  Chunk *c = takeChunk(slot);
  if (c) linkOpen(cls, c);
  else c = cls.open;  /* the reserve given up may have been a slot of this size */
  return c;
}

/* A slot of slot bytes for a block of n; nil when no chunk can be had. */
inline void *poolAlloc(size_t n, size_t slot) {
  SlotClass &cls = gSlots[slot / kPoolGrain];
  Chunk *c = cls.open;
  if (__builtin_expect(c == nullptr, 0) && (c = openChunkFor(cls, slot)) == nullptr)
    return nullptr;
  void *p;
  if (FreeSlot *s = c->free) {
    TB_UNPOISON(s, n);
    c->free = s->next;
    p = s;
  } else {
    p = c->fresh;
    c->fresh += slot;
    TB_UNPOISON(p, n);
  }
  c->live++;
  if (!c->free && c->fresh == c->end) unlinkOpen(cls, c);
  return p;
}

void poolFree(void *p) {
  Chunk *c = chunkOf(p);
  SlotClass &cls = gSlots[c->slot / kPoolGrain];
  if (--c->live == 0) {
    /* Empty: a spare for any size, or back to the C library past the spares kept. */
    if (c->open) unlinkOpen(cls, c);
    TB_POISON(c + 1, kChunkBytes - sizeof(Chunk));
    if (gSpareChunkCount >= kSpareChunksKept) {
      TB_UNPOISON(c + 1, kChunkBytes - sizeof(Chunk));
      std::free(c);
      gChunkCount--;
      return;
    }
    c->next = gSpareChunks;
    gSpareChunks = c;
    gSpareChunkCount++;
    return;
  }
  auto *s = static_cast<FreeSlot *>(p);
  TB_UNPOISON(s, sizeof(FreeSlot));
  s->next = c->free;
  c->free = s;
  TB_POISON(s, c->slot);
  if (!c->open) linkOpen(cls, c);
}

/* An allocation of front bytes (a handle's master record, or none) followed by the header and
   byteCount bytes of data, from the pool when it serves the whole, else from malloc (with the
   capacity in front of the header) with one retry after giving up the program's reserve block.
   The header gets its magic, size and capacity. Gives the data's address, nil when memory is
   short; *pooled says where the allocation came from. */
char *rawAlloc(size_t front, size_t byteCount, uint32_t magic, bool *pooled) {
  size_t n = front + sizeof(BlockHeader) + byteCount;
  size_t slot = gPooling ? slotBytes(n) : 0;
  char *data;
  BlockHeader *h;
  if (slot) {
    char *p = static_cast<char *>(poolAlloc(n, slot));
    if (!p) return nullptr;
    data = p + front + sizeof(BlockHeader);
    h = headerOf(data);
    h->slotCapacity = static_cast<uint32_t>(byteCount);
  } else {
    n += sizeof(OuterCapacity);
    char *p = static_cast<char *>(std::malloc(n));
    if (!p && gReserve) {
      releaseReserve();
      p = static_cast<char *>(std::malloc(n));
    }
    if (!p) return nullptr;
    data = p + front + sizeof(OuterCapacity) + sizeof(BlockHeader);
    h = headerOf(data);
    h->slotCapacity = kOutOfPool;
    outerOf(h)->capacity = byteCount;
  }
  h->magic = magic;
  h->size = byteCount;
  *pooled = slot != 0;
  return data;
}

/* Frees a pointer block's allocation. */
void freePtrBlock(const BlockHeader *bh) {
  if (inPoolSlot(bh)) poolFree(const_cast<BlockHeader *>(bh));
  else std::free(outerOf(bh));
}

/* Frees the reserve block, a pointer block (nothing else is known to hold it). */
void releaseReserve() {
  BlockHeader *bh = headerOf(gReserve);
  gReserve = nullptr;
  bh->magic = kDeadMagic;
  freePtrBlock(bh);
  gLiveBlocks--;
}

/* A C library block (a handle's data of its own, from its OuterCapacity), resized; the reserve
   is given up once when memory is short. */
void *rawRealloc(void *old, size_t n) {
  void *p = std::realloc(old, n);
  if (!p && gReserve) {
    releaseReserve();
    p = std::realloc(old, n);
  }
  return p;
}

/* A C library block for a handle's data of its own; the reserve is given up once when memory is
   short. */
void *rawMalloc(size_t n) {
  void *p = std::malloc(n);
  if (!p && gReserve) {
    releaseReserve();
    p = std::malloc(n);
  }
  return p;
}

/* Allocates header plus data; returns the data pointer or nullptr (gMemErr set). */
char *allocBlock(Size byteCount, uint32_t magic, bool clear) {
  if (byteCount < 0) {
    gMemErr = paramErr;
    return nullptr;
  }
  if (injectFailure()) {
    gMemErr = memFullErr;
    return nullptr;
  }
  bool pooled;
  char *data = rawAlloc(0, static_cast<size_t>(byteCount), magic, &pooled);
  if (!data) {
    gMemErr = memFullErr;
    return nullptr;
  }
  if (clear) std::memset(data, 0, static_cast<size_t>(byteCount));
  gMemErr = noErr;
  return data;
}

static_assert(sizeof(MasterRec) % alignof(std::max_align_t) == 0,
              "inline handle data keeps max_align_t alignment");

/* True when m's data is the one made with it, in the same allocation: right behind the master
   record and the header in a pool slot, behind the capacity too in a C library block. */
bool dataInline(const MasterRec *m) {
  size_t offset = sizeof(MasterRec) + sizeof(BlockHeader) + (m->pooled ? 0 : sizeof(OuterCapacity));
  return m->data == reinterpret_cast<const char *>(m) + offset;
}

Handle newHandleImpl(Size byteCount, bool clear) {
  if (byteCount < 0) {
    gMemErr = paramErr;
    return nullptr;
  }
  if (injectFailure()) {
    gMemErr = memFullErr;
    return nullptr;
  }
  /* The master record and its data count as one allocation for the fault schedule, and are
     one for the C library too. */
  bool pooled;
  char *data = rawAlloc(sizeof(MasterRec), static_cast<size_t>(byteCount), kHandleMagic, &pooled);
  if (!data) {
    gMemErr = memFullErr;
    return nullptr;
  }
  auto *m = reinterpret_cast<MasterRec *>(data - sizeof(BlockHeader) -
                                          (pooled ? 0 : sizeof(OuterCapacity))) - 1;
  if (clear) std::memset(data, 0, static_cast<size_t>(byteCount));
  m->data = data;
  m->magic = kMasterMagic;
  m->pooled = pooled;
  gMemErr = noErr;
  gLiveBlocks++;
  return &m->data;
}

MasterRec *masterOf(Handle h) { return reinterpret_cast<MasterRec *>(h); }

}  // namespace

extern "C" {

Handle NewHandle(Size byteCount) { return newHandleImpl(byteCount, false); }

Handle NewHandleClear(Size byteCount) { return newHandleImpl(byteCount, true); }

void DisposeHandle(Handle h) {
  if (!h) {
    gMemErr = noErr;
    return;
  }
  MasterRec *m = masterOf(h);
  if (m->magic != kMasterMagic) {
    gMemErr = memWZErr;
    return;
  }
  if (m->data) {
    BlockHeader *bh = headerOf(m->data);
    bh->magic = kDeadMagic;
    if (!dataInline(m)) std::free(outerOf(bh));
  }
  m->magic = kDeadMagic;
  m->data = nullptr;
  if (m->pooled) poolFree(m);
  else std::free(m);
  gLiveBlocks--;
  gMemErr = noErr;
}

Size GetHandleSize(Handle h) {
  if (!h || masterOf(h)->magic != kMasterMagic) {
    gMemErr = h ? memWZErr : nilHandleErr;
    return 0;
  }
  gMemErr = noErr;
  return static_cast<Size>(headerOf(*h)->size);
}

void SetHandleSize(Handle h, Size newSize) {
  if (!h || masterOf(h)->magic != kMasterMagic) {
    gMemErr = h ? memWZErr : nilHandleErr;
    return;
  }
  if (newSize < 0) {
    gMemErr = paramErr;
    return;
  }
  BlockHeader *bh = headerOf(*h);
  uint64_t want = static_cast<uint64_t>(newSize);
  uint64_t had = capacityOf(bh);
  if (want <= had) {
    bh->size = want;
    gMemErr = noErr;
    return;
  }
  if (injectFailure()) {
    gMemErr = memFullErr;
    return;
  }
  /* Grow by at least half again, so that repeated appends do not copy every time. */
  uint64_t cap = want;
  if (cap < had + had / 2) cap = had + had / 2;
  constexpr size_t kFront = sizeof(OuterCapacity) + sizeof(BlockHeader);
  OuterCapacity *no = nullptr;
  if (dataInline(masterOf(h))) {
    /* The data leaves the master record's allocation for a block of its own. */
    no = static_cast<OuterCapacity *>(rawMalloc(kFront + cap));
    if (!no) {
      no = static_cast<OuterCapacity *>(rawMalloc(kFront + want));
      cap = want;
    }
    if (no) {
      auto *nb = reinterpret_cast<BlockHeader *>(no + 1);
      *nb = *bh;
      nb->slotCapacity = kOutOfPool;
      std::memcpy(nb + 1, bh + 1, static_cast<size_t>(bh->size));
      bh->magic = kDeadMagic;
    }
  } else {
    no = static_cast<OuterCapacity *>(rawRealloc(outerOf(bh), kFront + cap));
    if (!no) {
      no = static_cast<OuterCapacity *>(rawRealloc(outerOf(bh), kFront + want));
      cap = want;
    }
  }
  if (!no) {
    gMemErr = memFullErr; /* the old block is untouched */
    return;
  }
  auto *nb = reinterpret_cast<BlockHeader *>(no + 1);
  nb->size = want;
  no->capacity = cap;
  *h = reinterpret_cast<char *>(nb + 1);
  gMemErr = noErr;
}

OSErr HandToHand(Handle *theHandle) {
  if (!theHandle || !*theHandle || masterOf(*theHandle)->magic != kMasterMagic) {
    gMemErr = nilHandleErr;
    return gMemErr;
  }
  Handle src = *theHandle;
  Size n = GetHandleSize(src);
  Handle copy = NewHandle(n);
  if (!copy) return gMemErr;
  if (n > 0) std::memcpy(*copy, *src, static_cast<size_t>(n));
  *theHandle = copy;
  gMemErr = noErr;
  return noErr;
}

OSErr PtrToHand(const void *srcPtr, Handle *dstHndl, Size size) {
  if (!dstHndl || (!srcPtr && size > 0)) {
    gMemErr = paramErr;
    return gMemErr;
  }
  Handle h = NewHandle(size);
  if (!h) return gMemErr;
  if (size > 0) std::memcpy(*h, srcPtr, static_cast<size_t>(size));
  *dstHndl = h;
  return noErr;
}

void HLock(Handle) { gMemErr = noErr; }
void HUnlock(Handle) { gMemErr = noErr; }
char HGetState(Handle) {
  gMemErr = noErr;
  return 0;
}
void HSetState(Handle, char) { gMemErr = noErr; }

Boolean IsHandleValid(Handle h) {
  return h && masterOf(h)->magic == kMasterMagic && *h && headerOf(*h)->magic == kHandleMagic;
}

Ptr NewPtr(Size byteCount) {
  Ptr p = allocBlock(byteCount, kPtrMagic, false);
  if (p) gLiveBlocks++;
  return p;
}

Ptr NewPtrClear(Size byteCount) {
  Ptr p = allocBlock(byteCount, kPtrMagic, true);
  if (p) gLiveBlocks++;
  return p;
}

void DisposePtr(Ptr p) {
  if (!p) {
    gMemErr = noErr;
    return;
  }
  BlockHeader *bh = headerOf(p);
  if (bh->magic != kPtrMagic) {
    gMemErr = memWZErr;
    return;
  }
  if (p == gReserve) gReserve = nullptr;
  bh->magic = kDeadMagic;
  freePtrBlock(bh);
  gLiveBlocks--;
  gMemErr = noErr;
}

Size GetPtrSize(Ptr p) {
  if (!p || headerOf(p)->magic != kPtrMagic) {
    gMemErr = p ? memWZErr : nilHandleErr;
    return 0;
  }
  gMemErr = noErr;
  return static_cast<Size>(headerOf(p)->size);
}

void SetPtrSize(Ptr p, Size newSize) {
  if (!p || headerOf(p)->magic != kPtrMagic) {
    gMemErr = p ? memWZErr : nilHandleErr;
    return;
  }
  BlockHeader *bh = headerOf(p);
  if (newSize < 0) {
    gMemErr = paramErr;
  } else if (static_cast<uint64_t>(newSize) > capacityOf(bh)) {
    gMemErr = memFullErr; /* a pointer block cannot move to grow */
  } else {
    bh->size = static_cast<uint64_t>(newSize);
    gMemErr = noErr;
  }
}

OSErr MemError(void) { return gMemErr; }

long FreeMem(void) {
  if (gFreeMemOverride >= 0) return gFreeMemOverride;
  long avail = 0;
  if (FILE *f = std::fopen("/proc/meminfo", "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, f)) {
      long kib = 0;
      if (std::sscanf(line, "MemAvailable: %ld kB", &kib) == 1) {
        avail = kib * 1024;
        break;
      }
    }
    std::fclose(f);
  }
  /* Without /proc, report a comfortable figure rather than a false shortage. */
  return avail > 0 ? avail : 256L * 1024 * 1024;
}

void MaxApplZone(void) {}
void MoreMasters(void) {}

void SetMemReserve(Ptr reserve) { gReserve = reserve; }

void tbMemFailAfter(long nth, Boolean persistent) {
  gFailCountdown = nth > 0 ? nth : 0;
  gFailPersistent = persistent != 0;
  gFaultFired = false;
}

Boolean tbMemFaultFired(void) { return gFaultFired; }

Boolean tbMemSetPooling(Boolean on) {
  Boolean was = gPooling;
  gPooling = on != 0;
  return was;
}

void tbMemFailPoolChunks(Boolean on) { gFailChunks = on != 0; }

long tbMemPoolChunks(void) { return gChunkCount; }

long tbMemLiveBlocks(void) { return gLiveBlocks; }

void tbMemSetFreeMem(long bytes) { gFreeMemOverride = bytes; }

}  // extern "C"
