/*
 * versions.cpp: saved placement versions (see versions.h).
 */
#include "marker/model/versions.h"

#include "marker/model/mrkdoc.h"
#include "marker/model/placed.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

// The ok flag is sticky: after one failure the later calls return nil without allocating, so
// addMarkerVersion tests it once after all five arrays. A count of 0 still gets room for one
// element, for example 8 bytes of double.
static Ptr newBlock(long count, Size size, bool *ok) {
  if (!*ok) return nullptr;
  Ptr p = NewPtrClear((Size)(count > 0 ? count : 1) * size);
  if (allocFailed(p)) *ok = false;
  return p;
}

MrkVersionRec *addMarkerVersion(MrkDoc **doc, int append) {
  const long n = (*doc)->versionPieceCount;
  MrkVersionRec *v = (MrkVersionRec *)NewPtrClear((Size)sizeof(MrkVersionRec));
  if (allocFailed(v)) return nullptr;
  bool ok = true;
  v->pieceInts = (int32_t *)newBlock(n, (Size)sizeof(int32_t), &ok);
  v->pieceX = (double *)newBlock(n, (Size)sizeof(double), &ok);
  v->pieceY = (double *)newBlock(n, (Size)sizeof(double), &ok);
  v->pieceAngle = (double *)newBlock(n, (Size)sizeof(double), &ok);
  v->pieceExtra = (MrkVersionExtra *)newBlock(n, (Size)sizeof(MrkVersionExtra), &ok);
  // The record was cleared when made, so the arrays that were not reached are nil when
  // disposeVersion gets the half-built record.
  if (!ok) {
    disposeVersion(v);
    return nullptr;
  }
  v->extraCount = 0;
  // Dereferenced only after the allocations, because the block of a handle may move while memory
  // is allocated.
  MrkDoc *d = *doc;
  if (append) {
    MrkVersionRec **link = &d->versions;
    while (*link) link = &(*link)->next;
    *link = v;
    return v;
  }
  // Room is made before the push, so the new version is never a candidate itself. With limit 3 and
  // three versions, one goes and the push brings the count back to 3; if all three are protected
  // it becomes 4.
  if (d->versions && d->versionCount >= d->versionLimit) dropOldestVersion(doc);
  d = *doc;
  v->next = d->versions;
  d->versions = v;
  d->versionCount = v->next ? d->versionCount + 1 : 1;
  return v;
}

void dropOldestVersion(MrkDoc **doc) {
  MrkDoc *d = *doc;
  if (!d->versions) return;
  if (d->versionCount == 1) {
    disposeVersionList(doc);
    return;
  }
  /* The last unprotected version from the tail towards the second one. */
  MrkVersionRec *before = nullptr, *victimPrev = nullptr, *victim = nullptr;
  // The scan ends at versionCount, so versions appended beyond the count are not candidates. A
  // later match replaces an earlier one: with B and C free and D protected behind the head, C is
  // dropped.
  int32_t pos = 0;
  for (MrkVersionRec *v = d->versions; v && pos < d->versionCount; v = v->next, pos++) {
    if (pos >= 1 && !v->keep) {
      victim = v;
      victimPrev = before;
    }
    before = v;
  }
  if (victim) {
    // victimPrev is set here, since a victim of the scan has position 1 or more.
    victimPrev->next = victim->next;
  } else if (!d->versions->keep) {
    victim = d->versions;
    d->versions = victim->next;
  } else {
    return;  /* every version is protected: the list grows beyond its limit */
  }
  disposeVersion(victim);
  d->versionCount--;
}

void disposeVersion(MrkVersionRec *v) {
  if (!v) return;
  DisposePtr((Ptr)v->pieceInts);
  DisposePtr((Ptr)v->pieceX);
  DisposePtr((Ptr)v->pieceY);
  DisposePtr((Ptr)v->pieceAngle);
  DisposePtr((Ptr)v->pieceExtra);
  DisposePtr((Ptr)v);
}

void disposeVersionChain(MrkVersionRec *first) {
  for (MrkVersionRec *v = first; v;) {
    // The link is read before its block is freed.
    MrkVersionRec *next = v->next;
    disposeVersion(v);
    v = next;
  }
}

void disposeVersionList(MrkDoc **doc) {
  disposeVersionChain((*doc)->versions);
  (*doc)->versions = nullptr;
  (*doc)->newestVersion = nullptr;
  (*doc)->versionCount = 0;
}

void disposeMarkerVersions(MrkDoc **doc, int handlesOnly) {
  disposeVersionList(doc);
  DisposePtr((*doc)->versionPieceArray);
  (*doc)->versionPieceArray = nullptr;
  (*doc)->versionPieceCount = 0;
  MrkStoredInstance *stored = (MrkStoredInstance *)(*doc)->storedInstances;
  for (int32_t k = 0; stored && k < (*doc)->storedCount; k++) {
    PatInstance **piece = stored[k].piece;
    // Slots without a piece are skipped; the array itself is freed after the loop.
    if (!piece) continue;
    if (handlesOnly) {
      DisposeHandle((Handle)piece);
    } else {
      disposePatInstance(piece, doc);
      (*doc)->instanceCount++;  /* the stored pieces were never counted */
    }
  }
  DisposePtr((*doc)->storedInstances);
  (*doc)->storedInstances = nullptr;
  (*doc)->storedCount = 0;
}
