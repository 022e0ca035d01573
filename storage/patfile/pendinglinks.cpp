/*
 * pendinglinks.cpp: the pending link tables of a file being read (pendinglinks.h).
 */
#include "storage/patfile/pendinglinks.h"

#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

#include <string.h>

// Holds links in growable arrays, one table per kind of object, until reading is done. An entry
// passes from addPendingLink through appendLinkEntry to growTable, which makes room before
// anything is stored. Growth moves the entries to a new block, so a pointer to an entry must not
// be kept across an append.
PendingLinkTable gPendingLinks[kPendingTables];

namespace {

/* Room for at least one more entry in t; 0 with t unchanged when memory is short. */
int growTable(PendingLinkTable *t) {
  if (t->count < t->room) return 1;
  long room = t->room + kPendingGrowBy;
  Ptr block = NewPtrClear((Size)room * (Size)sizeof(PendingLinkRec));
  if (allocFailed(block)) return 0;
  if (t->entries != nullptr) {
    // Growth happens only when count equals room, so this copies the whole old block; a table of
    // 1024 entries then has room for 2048.
    memcpy(block, t->entries, (size_t)t->count * sizeof(PendingLinkRec));
    DisposePtr(reinterpret_cast<Ptr>(t->entries));
  }
  t->entries = reinterpret_cast<PendingLinkRec *>(block);
  t->room = room;
  return 1;
}

}  // namespace

void resetPendingLinks(void) {
  for (PendingLinkTable &t : gPendingLinks) t.count = 0;
}

int growPendingLinks(void) {
  for (PendingLinkTable &t : gPendingLinks)
    if (!growTable(&t)) return 0;
  return 1;
}

void freeLinkTables(PendingLinkTable *tables) {
  for (int k = 0; k < kPendingTables; k++) {
    PendingLinkTable &t = tables[k];
    DisposePtr(reinterpret_cast<Ptr>(t.entries));
    t.entries = nullptr;
    t.count = t.room = 0;
  }
}

void freePendingLinks(void) { freeLinkTables(gPendingLinks); }

int addPendingLink(int table, void *object, int32_t patId, uint8_t linkFlags,
                   uint8_t linkFlags2) {
  if (NEVER(table < 0 || table >= kPendingTables)) return 0;
  return appendLinkEntry(&gPendingLinks[table], object, patId, linkFlags, linkFlags2);
}

int appendLinkEntry(PendingLinkTable *t, void *object, int32_t patId, uint8_t linkFlags,
                    uint8_t linkFlags2) {
  if (!growTable(t)) return 0;
  t->entries[t->count++] = PendingLinkRec{object, patId, linkFlags, linkFlags2};
  return 1;
}

void dropPendingLinksOf(void *object) {
  for (PendingLinkTable &t : gPendingLinks) {
    // Compacts in place: kept never passes i, so no unread entry is overwritten and the order
    // stays. Dropping A from A B A C leaves B C.
    long kept = 0;
    for (long i = 0; i < t.count; i++)
      if (t.entries[i].object != object) t.entries[kept++] = t.entries[i];
    t.count = kept;
  }
}
