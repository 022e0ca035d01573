/*
 * mrkkept.cpp: the trailers of mrkkept.h. A trailer is found by the block's size: a block no
 * larger than the model's record has none.
 */
#include "marker/files/mrkkept.h"

#include <string.h>

#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "marker/model/versions.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

template <class Kept>
bool handleTrailer(Handle h, Size base, Kept *out) {
  if (!h || GetHandleSize(h) < base + (Size)sizeof(Kept)) return false;
  memcpy(out, *h + base, sizeof(Kept));
  return true;
}

template <class Kept>
int setHandleTrailer(Handle h, Size base, const Kept &k) {
  if (GetHandleSize(h) < base + (Size)sizeof(Kept)) {
    SetHandleSize(h, base + (Size)sizeof(Kept));
    if (GetHandleSize(h) < base + (Size)sizeof(Kept)) {
      allocFailed(nullptr);
      return 0;
    }
  }
  memcpy(*h + base, &k, sizeof(Kept));
  return 1;
}

Size versionBase(int32_t pieceCount) {
  return (Size)(pieceCount > 0 ? pieceCount : 1) * (Size)sizeof(MrkVersionExtra);
}

}  // namespace

MrkRunKept mrkRunKept(MrkDoc **doc) {
  MrkRunKept k{-1.0, -1, 0, 0};
  handleTrailer((Handle)doc, (Size)sizeof(MrkDoc), &k);
  return k;
}

int setMrkRunKept(MrkDoc **doc, const MrkRunKept &k) {
  return setHandleTrailer((Handle)doc, (Size)sizeof(MrkDoc), k);
}

MrkInstanceKept mrkInstanceKept(PatInstance **inst) {
  MrkInstanceKept k{0, 0};
  handleTrailer((Handle)inst, (Size)sizeof(PatInstance), &k);
  return k;
}

int setMrkInstanceKept(PatInstance **inst, const MrkInstanceKept &k) {
  return setHandleTrailer((Handle)inst, (Size)sizeof(PatInstance), k);
}

MrkVersionKept mrkVersionKept(const MrkVersionRec *v, int32_t pieceCount) {
  MrkVersionKept k{0, 0, 0, 0};
  Ptr block = (Ptr)v->pieceExtra;
  const Size base = versionBase(pieceCount);
  if (block && GetPtrSize(block) >= base + (Size)sizeof k) memcpy(&k, block + base, sizeof k);
  return k;
}

int setMrkVersionKept(MrkVersionRec *v, int32_t pieceCount, const MrkVersionKept &k) {
  Ptr block = (Ptr)v->pieceExtra;
  const Size base = versionBase(pieceCount);
  if (!block || GetPtrSize(block) < base + (Size)sizeof k) {
    Ptr grown = NewPtrClear(base + (Size)sizeof k);
    if (allocFailed(grown)) return 0;
    if (block) {
      Size old = GetPtrSize(block);
      memcpy(grown, block, (size_t)(old < base ? old : base));
      DisposePtr(block);
    }
    v->pieceExtra = (MrkVersionExtra *)grown;
    block = grown;
  }
  memcpy(block + base, &k, sizeof k);
  return 1;
}

MrkStoredKept *mrkStoredKept(MrkDoc **doc, int32_t k) {
  Ptr table = (*doc)->storedInstances;
  const int32_t n = (*doc)->storedCount;
  if (!table || k < 0 || k >= n) return nullptr;
  const Size base = (Size)n * (Size)sizeof(MrkStoredInstance);
  if (GetPtrSize(table) < base + (Size)n * (Size)sizeof(MrkStoredKept)) return nullptr;
  return (MrkStoredKept *)(table + base) + k;
}

char *newMrkStoredTable(int32_t count) {
  Ptr table = NewPtrClear((Size)count * (Size)(sizeof(MrkStoredInstance) + sizeof(MrkStoredKept)));
  if (allocFailed(table)) return nullptr;
  return table;
}
