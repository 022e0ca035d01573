/*
 * mrkkept.cpp: the file values of mrkkept.h: the model's named fields, and the stored-piece
 * table's trailer.
 */
#include "marker/files/mrkkept.h"

#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "marker/model/versions.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

// Moves a few file values between the model's records and small structs, and addresses the
// stored-piece table's trailer. Getters copy by value; setters write the fields straight back and
// return 1. The table is one block allocated by newMrkStoredTable with both parts sized from the
// same count, which mrkStoredKept relies on to find a trailer record by offset.
MrkRunKept mrkRunKept(MrkDoc **doc) {
  const MrkDoc *d = *doc;
  return MrkRunKept{d->nestRunValue11, d->nestRunValue12, d->nestRunFlag16, d->nestRunValue18};
}

int setMrkRunKept(MrkDoc **doc, const MrkRunKept &k) {
  MrkDoc *d = *doc;
  d->nestRunValue11 = k.r11;
  d->nestRunValue12 = k.r12;
  d->nestRunFlag16 = k.r16;
  d->nestRunValue18 = k.r18;
  return 1;
}

MrkInstanceKept mrkInstanceKept(PatInstance **inst) {
  return MrkInstanceKept{(*inst)->fileValue5, (*inst)->fileValue7};
}

int setMrkInstanceKept(PatInstance **inst, const MrkInstanceKept &k) {
  (*inst)->fileValue5 = k.i5;
  (*inst)->fileValue7 = k.i7;
  return 1;
}

MrkVersionKept mrkVersionKept(const MrkVersionRec *v, int32_t) {
  return MrkVersionKept{v->minutes, v->number, v->efficiency, v->length};
}

int setMrkVersionKept(MrkVersionRec *v, int32_t, const MrkVersionKept &k) {
  v->minutes = k.minutes;
  // Pairs with mrkVersionKept: value2 carries the number and value4 the length, so both functions
  // must keep the same field order.
  v->number = k.value2;
  v->efficiency = k.efficiency;
  v->length = k.value4;
  return 1;
}

MrkStoredKept *mrkStoredKept(MrkDoc **doc, int32_t k) {
  Ptr table = (*doc)->storedInstances;
  const int32_t n = (*doc)->storedCount;
  if (!table || k < 0 || k >= n) return nullptr;
  const Size base = (Size)n * (Size)sizeof(MrkStoredInstance);
  // A block too small for both parts has no trailer. With 3 stored pieces, record 1 lies one
  // MrkStoredKept past the 3 MrkStoredInstance records.
  if (GetPtrSize(table) < base + (Size)n * (Size)sizeof(MrkStoredKept)) return nullptr;
  return (MrkStoredKept *)(table + base) + k;
}

char *newMrkStoredTable(int32_t count) {
  Ptr table = NewPtrClear((Size)count * (Size)(sizeof(MrkStoredInstance) + sizeof(MrkStoredKept)));
  if (allocFailed(table)) return nullptr;
  return table;
}
