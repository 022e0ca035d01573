/*
 * nestdata.cpp: the nesting records kept beside a marker, its garments and entries, and the
 * request record's making and freeing (nestdata.h).
 */
#include "marker/nesting/nestdata.h"

#include <map>
#include <memory>

#include "marker/model/mrkdoc.h"
#include "marker/nesting/nestsections.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

// Leaves the record empty but usable: the blocks are freed, their pointers set to nil and the
// counts to 0, so a later run starts clean. The hidden pieces that heldMembers names are not
// disposed here; releaseHeldMembers does that and has to come first, while the records still name
// them.
void freeRunState(NestMarkerRec *m) {
  freeNestPieceArrays(m);
  if (m->heldMembers) DisposePtr((Ptr)m->heldMembers);
  m->heldMembers = nullptr;
  m->heldCount = 0;
  freeSectionSlots(m);
}

/* A marker's record owns the blocks of its last run. Besides forgetNestRecords, the table
   itself frees records when the program ends with markers still open (its input ended while
   a question was up): the blocks go with their record instead of being left unreferenced. */
struct MarkerRecFree {
  void operator()(NestMarkerRec *m) const {
    freeRunState(m);
    delete m;
  }
};
using MarkerRecPtr = std::unique_ptr<NestMarkerRec, MarkerRecFree>;

// Keyed by the marker's handle, not its contents, so a record must be erased before its handle can
// come to mean another marker. The table is made on the first call.
std::map<MrkDoc **, MarkerRecPtr> &markers() {
  static std::map<MrkDoc **, MarkerRecPtr> m;
  return m;
}
std::map<MGarmentRec **, std::unique_ptr<NestGarmentRec>> &garments() {
  static std::map<MGarmentRec **, std::unique_ptr<NestGarmentRec>> g;
  return g;
}
// Entry records are held by value; a std::map does not move its elements on insertion, so a
// pointer from nestEntryRec stays good until that entry is erased.
std::map<MPieceRec **, NestEntryRec> &entries() {
  static std::map<MPieceRec **, NestEntryRec> e;
  return e;
}

}  // namespace

NestMarkerRec *nestMarkerRec(MrkDoc **doc) {
  if (!doc) return nullptr;
  auto &slot = markers()[doc];
  if (!slot) {
    // The parentheses clear the whole record, so just the defaults that are not 0 are set below.
    // sectionCount stays 0, which makes isInCurrentSection accept every entry.
    slot = MarkerRecPtr(new NestMarkerRec());
    slot->axisFactorX = slot->axisFactorY = 1.0;
    slot->sectionIndex = 1;
    slot->combiType = 1;
  }
  return slot.get();
}

NestGarmentRec *nestGarmentRec(MGarmentRec **garment) {
  if (!garment) return nullptr;
  auto &slot = garments()[garment];
  if (!slot) {
    slot = std::make_unique<NestGarmentRec>();
    // A cleared 0 would count as an allowance of 0 cm; the negative value is what makes a piece
    // ignore the dividing lines.
    for (double &a : slot->pieceLineAllowance) a = -1.0;
    for (int16_t &g : slot->piecePlaceGroup) g = 1;
  }
  return slot.get();
}

NestEntryRec *nestEntryRec(MPieceRec **entry) {
  if (!entry) return nullptr;
  return &entries()[entry];
}

// Frees the two arrays, not the placed pieces they point to. The room goes to 0 with them, because
// the loops over nestPieceInsts are bounded by nestPieceRoom.
void freeNestPieceArrays(NestMarkerRec *m) {
  if (!m) return;
  if (m->nestPieceInsts) DisposePtr((Ptr)m->nestPieceInsts);
  if (m->nestPieceKinds) DisposePtr((Ptr)m->nestPieceKinds);
  m->nestPieceInsts = nullptr;
  m->nestPieceKinds = nullptr;
  m->nestPieceRoom = 0;
  m->nestPieceCount = 0;
}

void forgetNestRecords(MrkDoc **doc) {
  if (!doc) return;
  // Garment and entry records are found through the marker's own lists, so this has to run while
  // those lists are still whole.
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) garments().erase(g);
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) entries().erase(e);
  markers().erase(doc);  /* the record frees the blocks of its run */
}

NestRequest *newNestRequestRecord(MrkDoc **doc) {
  // Clearing matters for freeing: a request abandoned half built has nil in what was not yet made,
  // and freeNestRequestRecord skips nil.
  NestRequest *r = (NestRequest *)NewPtrClear((Size)sizeof(NestRequest));
  if (allocFailed(r)) return nullptr;
  r->marker = doc;
  return r;
}

void freeNestRequestRecord(NestRequest *req) {
  if (!req) return;
  if (req->constraints) {
    for (int32_t k = 0; k < req->constraintCount; k++) {
      NestConstraint &c = req->constraints[k];
      if (!c.data) continue;
      // These two constraint types own further arrays, which must go before the data block that
      // holds their pointers.
      if (c.type == SIMULT_ROTATION) {
        SimultRotationData *d = (SimultRotationData *)c.data;
        if (d->polygons) DisposePtr((Ptr)d->polygons);
      } else if (c.type == FIXED_STRIPE_FLIP_ROT_DEP) {
        FixedStripeData *d = (FixedStripeData *)c.data;
        if (d->ymin) DisposePtr((Ptr)d->ymin);
        if (d->ymax) DisposePtr((Ptr)d->ymax);
        if (d->flip) DisposePtr((Ptr)d->flip);
        if (d->angle) DisposePtr((Ptr)d->angle);
      }
      DisposePtr((Ptr)c.data);
    }
    DisposePtr((Ptr)req->constraints);
  }
  if (req->polygonPoints) {
    for (int32_t i = 0; i < req->polyCount; i++)
      if (req->polygonPoints[i]) DisposePtr((Ptr)req->polygonPoints[i]);
    DisposePtr((Ptr)req->polygonPoints);
  }
  for (void *p : {(void *)req->vertexCounts, (void *)req->rotAngles, (void *)req->flips,
                  (void *)req->rotTolerances, (void *)req->placeGroups, (void *)req->outPlaced,
                  (void *)req->outX, (void *)req->outY, (void *)req->outRot,
                  (void *)req->outFlip})
    if (p) DisposePtr((Ptr)p);
  DisposePtr((Ptr)req);
}

bool isFlaggedGarment(MGarmentRec **g) { return g && ((*g)->flags & kGarmentSetAside); }

bool nestFolded(MrkDoc **doc) {
  // Any layout other than open counts as folded; a marker without parameters counts as open.
  return doc && (*doc)->params && (*(*doc)->params)->fabricLayout != kFabricOpen;
}

bool isInCurrentSection(MPieceRec **entry, MrkDoc **doc) {
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m || m->sectionCount < 2) return true;
  NestGarmentRec *g = nestGarmentRec((*entry)->garment);
  const int32_t s = (*entry)->sizeIndex;
  // With sections in use, a size outside the table belongs to none. A size whose number is still
  // the cleared 0 is not in section 1 either.
  if (!g || s < 0 || s >= kMrkMaxSizes) return false;
  return g->sizeSection[s] == m->sectionIndex;
}

int32_t entryNestCount(MPieceRec **entry) {
  // Four requested pieces with two held leave 2. The result is not clamped at 0, so test it with >
  // 0 as allSizeHeld does.
  NestEntryRec *e = nestEntryRec(entry);
  return (*entry)->requested - (e ? e->heldCount : 0);
}

MPieceRec **firstNestEntry(MrkDoc **doc) { return doc ? (*doc)->pieces : nullptr; }

int32_t entryRotation(MPieceRec **entry) {
  MGarmentRec **g = (*entry)->garment;
  const int32_t p = (*entry)->pieceIndex;
  if (!g || p < 0 || p >= kMrkMaxPieces) return 0;
  return (*g)->rotationStep[p];
}
