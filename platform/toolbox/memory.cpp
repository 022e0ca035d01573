/*
 * memory.cpp: the toolbox memory manager over malloc.
 *
 * Every block, relocatable or not, carries a small header in front of its data:
 *
 *   OFFSET SIZE DESCRIPTION
 *   0      8    magic: kPtrMagic for a pointer block, kHandleMagic for a handle's data
 *   8      8    size the caller asked for (GetHandleSize / GetPtrSize)
 *   16     8    capacity of the data area (pointer blocks cannot grow past it)
 *   24     8    padding, so that data keeps max_align_t alignment
 *
 * A handle is the address of the first field of a MasterRec, whose second field is a magic
 * number: IsHandleValid() can then tell a live handle from a disposed one without a table.
 * A new handle's master record and its data are one allocation, the data's header right behind
 * the master record: most handles never change size, and a document holds hundreds of
 * thousands of them (grade rules, spline arrays). Data that grows past its capacity moves into
 * a block of its own (the first room stays unused with the master record until the handle
 * goes); DisposeHandle tells the two apart by where the data lies.
 *
 * The manager is used from the one thread that runs at a time (the programs' threads are
 * cooperative), so its counters are plain globals.
 */
#include "platform/toolbox/memory.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr uint64_t kPtrMagic = 0x5654504Fu;      /* "VTPO" */
constexpr uint64_t kHandleMagic = 0x5654484Eu;   /* "VTHN" */
constexpr uint64_t kMasterMagic = 0x56544D50u;   /* "VTMP" */
constexpr uint64_t kDeadMagic = 0xDEADDEADu;

struct alignas(std::max_align_t) BlockHeader {
  uint64_t magic;     /* kPtrMagic or kHandleMagic; kDeadMagic once freed */
  uint64_t size;      /* logical size */
  uint64_t capacity;  /* bytes available behind the header */
  uint64_t pad;
};

struct MasterRec {
  Ptr data;           /* the master pointer: must stay first, a Handle points here */
  uint64_t magic;     /* kMasterMagic while the handle lives */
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

/* malloc with one retry after giving up the program's reserve block. */
void *rawAlloc(size_t n) {
  void *p = std::malloc(n);
  if (!p && gReserve) {
    std::free(headerOf(gReserve));
    gReserve = nullptr;
    gLiveBlocks--;
    p = std::malloc(n);
  }
  return p;
}

void *rawRealloc(void *old, size_t n) {
  void *p = std::realloc(old, n);
  if (!p && gReserve) {
    std::free(headerOf(gReserve));
    gReserve = nullptr;
    gLiveBlocks--;
    p = std::realloc(old, n);
  }
  return p;
}

/* Allocates header plus data; returns the data pointer or nullptr (gMemErr set). */
char *allocBlock(Size byteCount, uint64_t magic, bool clear) {
  if (byteCount < 0) {
    gMemErr = paramErr;
    return nullptr;
  }
  if (injectFailure()) {
    gMemErr = memFullErr;
    return nullptr;
  }
  size_t n = sizeof(BlockHeader) + static_cast<size_t>(byteCount);
  auto *h = static_cast<BlockHeader *>(rawAlloc(n));
  if (!h) {
    gMemErr = memFullErr;
    return nullptr;
  }
  if (clear) std::memset(h + 1, 0, static_cast<size_t>(byteCount));
  h->magic = magic;
  h->size = static_cast<uint64_t>(byteCount);
  h->capacity = static_cast<uint64_t>(byteCount);
  gMemErr = noErr;
  return reinterpret_cast<char *>(h + 1);
}

/* Bytes from a master record to the data of a handle made with it. */
constexpr size_t kInlineDataOffset = sizeof(MasterRec) + sizeof(BlockHeader);
static_assert(kInlineDataOffset % alignof(std::max_align_t) == 0,
              "inline handle data keeps max_align_t alignment");

/* True when m's data is the one made with it, in the same allocation. */
bool dataInline(const MasterRec *m) {
  return m->data == reinterpret_cast<const char *>(m) + kInlineDataOffset;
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
  auto *m = static_cast<MasterRec *>(rawAlloc(kInlineDataOffset + static_cast<size_t>(byteCount)));
  if (!m) {
    gMemErr = memFullErr;
    return nullptr;
  }
  auto *h = reinterpret_cast<BlockHeader *>(m + 1);
  if (clear) std::memset(h + 1, 0, static_cast<size_t>(byteCount));
  h->magic = kHandleMagic;
  h->size = static_cast<uint64_t>(byteCount);
  h->capacity = static_cast<uint64_t>(byteCount);
  m->data = reinterpret_cast<char *>(h + 1);
  m->magic = kMasterMagic;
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
    if (!dataInline(m)) std::free(bh);
  }
  m->magic = kDeadMagic;
  m->data = nullptr;
  std::free(m);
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
  if (want <= bh->capacity) {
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
  if (cap < bh->capacity + bh->capacity / 2) cap = bh->capacity + bh->capacity / 2;
  BlockHeader *nb = nullptr;
  if (dataInline(masterOf(h))) {
    /* The data leaves the master record's allocation for a block of its own. */
    nb = static_cast<BlockHeader *>(rawAlloc(sizeof(BlockHeader) + cap));
    if (!nb) {
      nb = static_cast<BlockHeader *>(rawAlloc(sizeof(BlockHeader) + want));
      cap = want;
    }
    if (nb) {
      *nb = *bh;
      std::memcpy(nb + 1, bh + 1, static_cast<size_t>(bh->size));
      bh->magic = kDeadMagic;
    }
  } else {
    nb = static_cast<BlockHeader *>(rawRealloc(bh, sizeof(BlockHeader) + cap));
    if (!nb) {
      nb = static_cast<BlockHeader *>(rawRealloc(bh, sizeof(BlockHeader) + want));
      cap = want;
    }
  }
  if (!nb) {
    gMemErr = memFullErr; /* the old block is untouched */
    return;
  }
  nb->size = want;
  nb->capacity = cap;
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
  std::free(bh);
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
  } else if (static_cast<uint64_t>(newSize) > bh->capacity) {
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

long tbMemLiveBlocks(void) { return gLiveBlocks; }

void tbMemSetFreeMem(long bytes) { gFreeMemOverride = bytes; }

}  // extern "C"
