/*
 * mrkpieces.cpp: the piece-entry section of the marker file: every piece entry, the last of
 * the list first, with its counts and values, its garment entry by running index, its
 * mirrored partner by id (resolved once the section is read) and its sixteen outline slots by
 * outline index. Slots 2, 3 and 5 to 8 whose outline the file does not hold are built again
 * from the others (mirrored or folded copies) through the outline transforms of the model.
 */
#include <string.h>

#include <utility>
#include <vector>

#include "marker/files/mrkfile.h"
#include "marker/files/mrkfileInt.h"
#include "marker/files/mrkrebuild.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinexform.h"
#include "marker/model/pieceoutline.h"
#include "platform/toolbox/memory.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"
#include "storage/files/primitives.h"

/* The file's mirror codes in the model's axes: axis 1 mirrors x, axis 0 mirrors y. */
PieceOutlineRec **mirrorOutlineCopy(PieceOutlineRec **rec, int code) {
  return mirrorPieceOutline(rec, code == 1 ? 1 : 0);
}
PieceOutlineRec **foldOutlineCopy(PieceOutlineRec **rec, PieceOutlineRec ***firstHalf, int code,
                                  int partnerSame) {
  return makeFoldedPoly(rec, firstHalf, 0, 0, code, partnerSame, 0);
}

PieceOutlineRec **(*gMrkMirrorOutline)(PieceOutlineRec **rec, int code) = mirrorOutlineCopy;
PieceOutlineRec **(*gMrkFoldOutline)(PieceOutlineRec **rec, PieceOutlineRec ***firstHalf, int code,
                                     int partnerSame) = foldOutlineCopy;

/* The file order of the outline slots (1-based). */
static const int kSlotOrder[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 12, 15, 13, 16};

static PieceOutlineRec ***slotOf(MPieceRec *e, int slot) {
  return slot == 1 ? &e->outline : &e->orientOutlines[slot - 2];
}

int writePieceRef(MPieceRec **entry, short ref) { return writeBELong(entry ? (*entry)->id : -1, ref); }

int readPieceRef(MPieceRec ***out, int32_t *id, short ref) {
  *out = nullptr;
  if (!readBELong(id, ref)) return 0;
  if (*id != -1) *out = findMPieceById(*id, gCurMarker);
  return 1;
}

/* ---------------------------------------------------------------- writing */

static int writeMPiece(MPieceRec **e, short ref) {
  MPieceRec *r = *e;
  double e1[4] = {r->valuesE1[0], r->valuesE1[1], r->valuesE1[2], r->valuesE1[3]};
  if (!writeFileByte(r->flags, ref) || !writeBELong(r->sizeIndex, ref) ||
      !writeBELong(r->pieceIndex, ref) || !writeBELong(r->total, ref) ||
      !writeBELong(r->remaining, ref) || !writeBELong(r->perGarment, ref) ||
      !writeBEQuadDouble(e1, ref) || !writeBEDoublePair(r->pointE2, ref) ||
      !writeBEDouble(r->area, ref) || !writeBEDouble(r->perimeter, ref) ||
      !writeBELong(r->valueE5, ref) || !writeBEDouble(r->creationValue, ref) ||
      !writeBELong(r->requested, ref) || !writeBELong(r->valueE8, ref) ||
      !writeFileByte(r->noFlip, ref) || !writeFileByte(r->axesSwapped, ref) ||
      !writeBELong(r->id, ref) || !writeBELong(r->garment ? (*r->garment)->index : -1, ref) ||
      !writePieceRef((*e)->partner, ref))
    return 0;
  for (int slot : kSlotOrder)
    if (!writeOutlineRef(*slotOf(*e, slot), ref)) return 0;
  r = *e;
  if (r->perGarment != 0) {
    int32_t copies = r->total / r->perGarment;
    if (copies < 0) copies = 0;
    std::vector<int32_t> v(copies, 0);
    if (r->copyCounts && copies > 0)
      memcpy(v.data(), r->copyCounts,
             std::min((size_t)copies * 4, (size_t)GetPtrSize((Ptr)r->copyCounts)));
    if (!writeBELongArray(v.data(), copies, ref)) return 0;
  }
  return 1;
}

int writeMrkPieces(short ref) {
  std::vector<MPieceRec **> list;
  for (MPieceRec **e = (*gCurMarker)->pieces; e; e = (*e)->next) list.push_back(e);
  if (!writeBELong((int32_t)list.size(), ref)) return 0;
  for (size_t i = list.size(); i-- > 0;)
    if (!writeMPiece(list[i], ref)) return 0;
  return 1;
}

/* ---------------------------------------------------------------- slot rebuilds */

/* A built outline into the slot with the given index, listed. */
static int putBuilt(MPieceRec **e, int slot, PieceOutlineRec **built, int32_t index) {
  if (!built) return 1;
  (*built)->index = index;
  if (!addPieceOutline(built, gCurMarker)) {
    freeOutlineData(built);
    DisposeHandle((Handle)built);
    return 0;
  }
  *slotOf(*e, slot) = built;
  return 1;
}

static int mirrorInto(MPieceRec **e, int slot, int from, int code, int32_t index) {
  PieceOutlineRec **src = *slotOf(*e, from);
  if (!src) return 1;
  if (!gMrkMirrorOutline) {
    traceCmd("mirrorOutlineCopy", slot, from, code, index);
    return 1;
  }
  return putBuilt(e, slot, gMrkMirrorOutline(src, code), index);
}

/* The folded pair of the outline of slot `from` into slots 5 and 6 (or 7 and 8). */
static int foldInto(MPieceRec **e, int firstSlot, int from, int32_t firstIndex) {
  PieceOutlineRec **src = *slotOf(*e, from);
  if (!src) return 1;
  if (!gMrkFoldOutline) {
    traceCmd("makeFoldedPoly", firstSlot, from, 0, firstIndex);
    return 1;
  }
  PieceOutlineRec **first = nullptr;
  const int partnerSame = (*e)->partner && (*e)->partner == (*e)->next;
  PieceOutlineRec **second = gMrkFoldOutline(src, &first, firstSlot == 5 ? 5 : 7, partnerSame);
  int ok = putBuilt(e, firstSlot, first, firstIndex);
  if (!ok) {
    if (second) {
      freeOutlineData(second);
      DisposeHandle((Handle)second);
    }
    return 0;
  }
  return putBuilt(e, firstSlot + 1, second, firstIndex + 1);
}

/* Builds the outline of a slot whose stored index was not found. */
static int rebuildSlot(MPieceRec **e, int slot, int32_t index) {
  switch (slot) {
    case 2: return mirrorInto(e, 2, 1, 2, index);
    case 3: return mirrorInto(e, 3, 1, 1, index);
    case 5: return foldInto(e, 5, 1, index);
    case 6: return foldInto(e, 5, 1, index - 1);
    case 7:
    case 8: {
      int pairSlot = slot - 2;
      if (*slotOf(*e, pairSlot)) return mirrorInto(e, slot, pairSlot, 1, index);
      int from = *slotOf(*e, 4) ? 4 : 3;
      return foldInto(e, 7, from, slot == 7 ? index : index - 1);
    }
    default: return 1;  /* slots 1, 4 and 9 to 16 stay empty */
  }
}

/* ---------------------------------------------------------------- reading */

static std::vector<std::pair<MPieceRec **, int32_t>> gPendingPartners;

static int readMPiece(short ref) {
  MrkDoc **doc = gCurMarker;
  MPieceRec **e = newMPiece();
  if (!e) return 0;
  long v = gMrkFileVersion;
  MPieceRec r = **e;
  uint8_t e7byte = 0;
  bool ok = readFileByte(&r.flags, ref) && readBELong(&r.sizeIndex, ref) &&
            readBELong(&r.pieceIndex, ref) && readBELong(&r.total, ref) &&
            readBELong(&r.remaining, ref) && readBELong(&r.perGarment, ref) &&
            readBEQuadDouble(r.valuesE1, ref) && readBEDoublePair(&r.pointE2, ref) &&
            readBEDouble(&r.area, ref) && readBEDouble(&r.perimeter, ref) &&
            readBELong(&r.valueE5, ref);
  if (ok && v >= kMrkVerE6) ok = readBEDouble(&r.creationValue, ref);
  if (ok) {
    if (v >= kMrkVerE7) ok = readBELong(&r.requested, ref);
    else if (v >= kMrkVerE7Byte) {
      ok = readFileByte(&e7byte, ref);
      r.requested = e7byte ? r.total : 0;
    } else
      r.requested = r.total;
  }
  r.valueE8 = 0;
  if (ok && v >= kMrkVerE8) ok = readBELong(&r.valueE8, ref);
  if (ok) ok = readFileByte(&r.noFlip, ref);
  r.axesSwapped = 0;
  if (ok && v >= kMrkVerE10) ok = readFileByte(&r.axesSwapped, ref);
  int32_t garmentIndex = 0, partner = -1;
  if (ok) ok = readBELong(&r.id, ref) && readBELong(&garmentIndex, ref);
  if (!ok) {
    DisposeHandle((Handle)e);
    return 0;
  }
  if (r.sizeIndex < 0 || r.sizeIndex >= kMrkMaxSizes || r.pieceIndex < 0 ||
      r.pieceIndex >= kMrkMaxPieces) {
    DisposeHandle((Handle)e);
    return mrkRefuseDamaged();
  }
  MGarmentRec **g = getMGarmentByIndex(garmentIndex, doc);
  if (!g) {
    DisposeHandle((Handle)e);
    return mrkRefuseInternal("Garment from index failed");
  }
  r.garment = g;
  r.partner = nullptr;
  r.next = (*doc)->pieces;
  **e = r;
  /* Listed at once, so that the marker owns it whatever fails later. A second entry for the
     same piece and size takes the garment's table cell; the first stays listed. */
  (*doc)->pieces = e;
  (*doc)->pieceCount++;
  (*g)->entries[r.pieceIndex][r.sizeIndex] = e;
  if (!readBELong(&partner, ref)) return 0;
  gPendingPartners.emplace_back(e, partner);
  int slots = v >= kMrkVerLateSlots ? 16 : 8;
  for (int k = 0; k < slots; k++) {
    int slot = kSlotOrder[k];
    PieceOutlineRec **found = nullptr;
    int32_t index = -1;
    if (!readOutlineRef(&found, &index, ref)) return 0;
    /* A slot its pair's rebuild filled keeps that outline. */
    if (found || !*slotOf(*e, slot)) *slotOf(*e, slot) = found;
    if (!found && index != -1 && !*slotOf(*e, slot) && !rebuildSlot(e, slot, index)) return 0;
  }
  if (v >= kMrkVerCopyArrays && (*e)->perGarment != 0) {
    int32_t copies = (*e)->total / (*e)->perGarment;
    if (!mrkCheckCount(copies, 0x7FFFFFFF / 4, 4, ref)) return 0;
    if (copies > 0) {
      int32_t *c = (int32_t *)NewPtrClear((Size)copies * 4);
      if (allocFailed(c)) return 0;
      (*e)->copyCounts = c;
      if (!readBELongArray(c, copies, ref)) return 0;
    }
  }
  if ((*(*doc)->options)->flags & kMrkOptPalette) {
    MPieceRec **head = (*e)->next;
    (*e)->paletteImage =
        gMrkShellHooks.makePalettePieceImage(e, head ? (*head)->paletteImage : nullptr, doc);
  }
  return 1;
}

int readMrkPieces(short ref) {
  int32_t n = 0;
  gPendingPartners.clear();
  if (!readBELong(&n, ref) || !mrkCheckCount(n, kMrkMaxPieces * kMrkMaxSizes, 100, ref)) return 0;
  int ok = 1;
  for (int32_t i = 0; ok && i < n; i++) ok = readMPiece(ref);
  if (ok) {
    for (auto &p : gPendingPartners)
      (*p.first)->partner = p.second == -1 ? nullptr : findMPieceById(p.second, gCurMarker);
    (*gCurMarker)->pieceCount = n;
  }
  std::vector<std::pair<MPieceRec **, int32_t>>().swap(gPendingPartners);
  return ok;
}
