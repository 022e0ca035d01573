/*
 * mgarment.cpp: garments, piece entries, stock and the outline list (see mgarment.h).
 */
#include "marker/model/mgarment.h"

#include <initializer_list>

#include "marker/model/bundles.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "marker/model/outlinexform.h"
#include "marker/model/pieceoutline.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

/* The orientation of a piece laid on the fold: folded fabric 5, tubular 6. */
static constexpr int32_t kOrientFolded = 5, kOrientTubular = 6;

/* ---------------------------------------------------------------- garments */

MGarmentRec **newMGarment(void) {
  // The cleared block already gives nil pointers, zero counts and an index of 0, so just the
  // fields that start at another value are set.
  MGarmentRec **g = (MGarmentRec **)NewHandleClear((Size)sizeof(MGarmentRec));
  if (allocFailed(g)) return nullptr;
  MGarmentRec *r = *g;
  for (int s = 0; s < kMrkMaxSizes; s++) r->sizeOnes[s] = 1;
  for (int p = 0; p < kMrkMaxPieces; p++) {
    r->rotationStep[p] = 180;
    r->pieceOnes[p] = 1;
  }
  return g;
}

MGarmentRec **appendMGarment(PatDoc **patDoc, MrkDoc **doc) {
  MGarmentRec **g = newMGarment();
  if (!g) return (MGarmentRec **)-1;
  (*g)->patDoc = patDoc;
  // The new number comes from the tail and not from garmentCount: after garments 0, 1 and 2 lose
  // number 1, the next one is numbered 3 while the count goes from 2 to 3. The first garment keeps
  // the 0 of its cleared block.
  MGarmentRec **tail = (*doc)->garments;
  while (tail && (*tail)->next) tail = (*tail)->next;
  if (tail) {
    (*g)->index = (*tail)->index + 1;
    (*tail)->next = g;
  } else {
    (*doc)->garments = g;
  }
  (*doc)->garmentCount++;
  return tail;
}

// Frees the garment and what it owns but neither unlinks it nor lowers garmentCount; the callers
// that work on a listed garment do both.
void disposeMGarment(MGarmentRec **g) {
  if (!g) return;
  MGarmentRec *r = *g;
  if (r->patDoc) {
    // The global is cleared before the document goes, so it is not left naming a freed record. The
    // garment record below is handled the same way.
    if (gCurPatDoc == r->patDoc) gCurPatDoc = nullptr;
    disposePatDoc(r->patDoc);
  }
  for (int s = 0; s < kMrkMaxSizes; s++) DisposePtr((Ptr)(*g)->bundleReversed[s]);
  if ((*g)->garmentRec) {
    if (gCurGarment == (*g)->garmentRec) gCurGarment = nullptr;
    disposeGarment((*g)->garmentRec);
  }
  DisposePtr((*g)->note);
  DisposePtr((*g)->fabricName);
  DisposeHandle((Handle)g);
}

// Neither the document's head pointer nor its count is touched here, so a caller that keeps the
// document must reset them.
void disposeMGarments(MGarmentRec **head) {
  while (head) {
    MGarmentRec **next = (*head)->next;
    disposeMGarment(head);
    head = next;
  }
}

MGarmentRec **disposeMGarmentReturnNext(MGarmentRec **g, MrkDoc **doc) {
  if (!g) return nullptr;
  // Read before the garment is freed, so that a caller walking the list can go on from the
  // returned link.
  MGarmentRec **next = (*g)->next;
  if ((*doc)->garments == g) (*doc)->garments = next;
  else
    for (MGarmentRec **p = (*doc)->garments; p; p = (*p)->next)
      if ((*p)->next == g) {
        (*p)->next = next;
        break;
      }
  disposeMGarment(g);
  (*doc)->garmentCount--;
  return next;
}

// Given the tail that appendMGarment returned, this takes the added garment away again. A nil
// tail, which means the added garment was the first, does nothing here; the head of the list goes
// through disposeMGarmentReturnNext.
void disposeNextMGarment(MGarmentRec **g, MrkDoc **doc) {
  if (!g || !(*g)->next) return;
  MGarmentRec **victim = (*g)->next;
  (*g)->next = (*victim)->next;
  disposeMGarment(victim);
  (*doc)->garmentCount--;
}

MGarmentRec **getMGarmentByIndex(int32_t index, MrkDoc **doc) {
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    if ((*g)->index == index) return g;
  return nullptr;
}

// The given garment itself may be the answer, which is why getNextActiveMGarment starts from the
// link after its own.
static MGarmentRec **firstActiveFrom(MGarmentRec **g) {
  while (g && ((*g)->flags & kGarmentSetAside)) g = (*g)->next;
  return g;
}

MGarmentRec **getFirstActiveMGarment(MrkDoc **doc) { return firstActiveFrom((*doc)->garments); }
MGarmentRec **getNextActiveMGarment(MGarmentRec **g) {
  return g ? firstActiveFrom((*g)->next) : nullptr;
}

int hasInactiveGarment(MrkDoc **doc) {
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    if ((*g)->flags & kGarmentSetAside) return 1;
  return 0;
}

int32_t countFlaggedMGarments(MrkDoc **doc) {
  int32_t n = 0;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) n += ((*g)->flags & kGarmentSetAside) != 0;
  return n;
}

/* ---------------------------------------------------------------- piece entries */

MPieceRec **newMPiece(void) {
  MPieceRec **e = (MPieceRec **)NewHandleClear((Size)sizeof(MPieceRec));
  if (allocFailed(e)) return nullptr;
  (*e)->sizeIndex = -1;
  (*e)->pieceIndex = -1;
  return e;
}

// Works in three stages: fill the entry, link it into the document and the garment, then list its
// two outlines and make the copy counts. A 0 from the argument checks or from newMPiece leaves the
// document as it was; a 0 from a later stage leaves the entry counted, linked and stored in the
// garment.
int makePieceEntry(PieceOutlineRec **outline, MGarmentRec **garment, int32_t perGarment,
                   uint8_t noFlip, uint8_t axesSwapped, int32_t sizeIndex, int32_t pieceIndex,
                   double creationValue, MrkDoc **doc) {
  // The bounds guard the indexing of sizeQty and entries below, and they also reject the -1 that
  // newMPiece gives an unset index.
  if (!garment || sizeIndex < 0 || sizeIndex >= kMrkMaxSizes || pieceIndex < 0 ||
      pieceIndex >= kMrkMaxPieces)
    return 0;
  MPieceRec **e = newMPiece();
  if (!e) return 0;
  MPieceRec *r = *e;
  r->outline = outline;
  r->garment = garment;
  r->sizeIndex = sizeIndex;
  r->pieceIndex = pieceIndex;
  r->creationValue = creationValue;
  // With 3 garments of the size and 2 pieces per garment, total, remaining and requested all start
  // at 6.
  r->total = r->remaining = (*garment)->sizeQty[sizeIndex] * perGarment;
  r->perGarment = perGarment;
  r->requested = r->total;
  r->noFlip = noFlip;
  r->axesSwapped = axesSwapped;
  // The old head is needed three times before the new entry replaces it: for its palette image,
  // for the id, which is one above the head's or 0 in an empty list, and for the link.
  MPieceRec **head = (*doc)->pieces;
  if ((*(*doc)->options)->flags & kMrkOptPalette)
    (*e)->paletteImage =
        gMrkShellHooks.makePalettePieceImage(e, head ? (*head)->paletteImage : nullptr, doc);
  outlineMeasures(outline, &(*e)->area, &(*e)->perimeter, &(*e)->measure3);
  (*doc)->pieceCount++;
  (*e)->id = head ? (*head)->id + 1 : 0;
  (*e)->next = head;
  (*doc)->pieces = e;
  (*garment)->entries[pieceIndex][sizeIndex] = e;
  // The two numbers are the cosine and sine of 180 degrees. Slots count from 1, so slot 3 is
  // orientOutlines[2].
  PieceOutlineRec **turned = rotatePieceOutline(outline, -1.0, 0.0);
  orientSlot(e, kOrientHalfTurnSlot) = turned;
  /* A record becomes the document's when it is listed; one that cannot be listed stays the
     caller's (the given outline) or is freed (the turned one). */
  bool listed = true;
  // Clearing the entry's pointer keeps a later disposal of the entry from freeing a record that
  // still belongs to the caller.
  if (outline && !addPieceOutline(outline, doc)) {
    (*e)->outline = nullptr;
    listed = false;
  }
  if (turned && !addPieceOutline(turned, doc)) {
    // This call releases what the record holds, not the record itself, so the handle is disposed
    // separately.
    freeOutlineData(turned);
    DisposeHandle((Handle)turned);
    orientSlot(e, kOrientHalfTurnSlot) = nullptr;
    listed = false;
  }
  if (!listed) return 0;
  return makeGarmentCopyCounts(e);
}

MPieceRec **findMPieceById(int32_t id, MrkDoc **doc) {
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next)
    if ((*e)->id == id) return e;
  return nullptr;
}

// Expects an entry that is already out of the list, or whose whole list is going. Outlines it
// shares with entries that stay must have been dropped from its slots first, since the data of
// each slot still filled is freed.
void disposePieceEntry(MPieceRec **e, MrkDoc **doc) {
  if (!e) return;
  MPieceRec *r = *e;
  MGarmentRec **g = r->garment;
  // The table cell is cleared only while it still names this entry, so an entry stored there later
  // is kept. The garment is read here, so entries must be disposed before their garments.
  if (g && r->pieceIndex >= 0 && r->pieceIndex < kMrkMaxPieces && r->sizeIndex >= 0 &&
      r->sizeIndex < kMrkMaxSizes && (*g)->entries[r->pieceIndex][r->sizeIndex] == e)
    (*g)->entries[r->pieceIndex][r->sizeIndex] = nullptr;
  freePieceEntryOutlines(e, doc);
  DisposeRgn((*e)->paletteImage);
  DisposePtr((Ptr)(*e)->copyCounts);
  DisposeHandle((Handle)e);
}

void disposePieceEntries(MPieceRec **head, MrkDoc **doc) {
  /* Deepest first, without recursion: reverse the chain, then free it from the old tail. */
  MPieceRec **reversed = nullptr;
  // Entries are pushed at the head, so a list with the ids 2, 1, 0 is freed in the order 0, 1, 2.
  while (head) {
    MPieceRec **next = (*head)->next;
    (*head)->next = reversed;
    reversed = head;
    head = next;
  }
  while (reversed) {
    MPieceRec **next = (*reversed)->next;
    disposePieceEntry(reversed, doc);
    reversed = next;
  }
}

MPieceRec **disposePieceEntryReturnNext(MPieceRec **e, MrkDoc **doc) {
  if (!e) return nullptr;
  MPieceRec **next = (*e)->next;
  if ((*doc)->pieces == e) (*doc)->pieces = next;
  else
    for (MPieceRec **p = (*doc)->pieces; p; p = (*p)->next)
      if ((*p)->next == e) {
        (*p)->next = next;
        break;
      }
  /* the entries that stay keep the records they share with this one */
  dropSharedEntryOutlines(e, doc);
  disposePieceEntry(e, doc);
  (*doc)->pieceCount--;
  return next;
}

void disposeNextPieceEntry(MPieceRec **e, MrkDoc **doc) {
  if (!e || !(*e)->next) return;
  MPieceRec **victim = (*e)->next;
  (*e)->next = (*victim)->next;
  // Must come before the disposal, which would otherwise free outline data that another entry
  // still uses.
  dropSharedEntryOutlines(victim, doc);
  disposePieceEntry(victim, doc);
  (*doc)->pieceCount--;
}

void removeMarkedPieceEntries(MrkDoc **doc) {
  for (MPieceRec **e = (*doc)->pieces; e;) {
    // The disposing call hands back the following entry, so the loop does not read a link from a
    // freed one.
    if ((*e)->flags & kEntryMarkedForRemoval) e = disposePieceEntryReturnNext(e, doc);
    else e = (*e)->next;
  }
}

// Changes requested alone; total and remaining stay, so including a piece again brings back its
// full number.
void applyPieceInclusion(void) {
  if (!gCurMarker) return;
  for (MGarmentRec **g = (*gCurMarker)->garments; g; g = (*g)->next) {
    /* Entries exist only for sizes of the garment's pattern document, so every column is
       walked. */
    const int32_t sizes = kMrkMaxSizes;
    int32_t pieces = (*g)->pieceCount;
    // Keeps the walk inside the fixed table when the stored count is larger.
    if (pieces > kMrkMaxPieces) pieces = kMrkMaxPieces;
    for (int32_t s = 0; s < sizes; s++)
      for (int32_t p = 0; p < pieces; p++) {
        MPieceRec **e = (*g)->entries[p][s];
        if (e) (*e)->requested = (*g)->pieceIncluded[p] ? (*e)->total : 0;
      }
  }
}

/* ---------------------------------------------------------------- stock */

static int32_t fabricLayout(void) {
  // Without a current marker the fabric counts as open, so one placement moves one piece.
  return gCurMarker ? (*(*gCurMarker)->params)->fabricLayout : kFabricOpen;
}

// On folded fabric without a partner, a stock of 3 drops to 1, and the next placement takes the
// last piece, leaves 0 and turns the orientation to 5. A stock of 0 is not refused: it becomes -2,
// which records pieces placed beyond the order. With a partner, the fold is used once the
// partner's stock is used up. The caller must keep the changed orientation, because
// returnPieceToStock decides by it how many pieces go back.
void takePieceFromStock(MPieceRec **entry, int32_t *orientation) {
  const int32_t layout = fabricLayout();
  const int32_t fold = layout == kFabricTubular ? kOrientTubular : kOrientFolded;
  MPieceRec **partner = (*entry)->partner;
  if (layout == kFabricOpen || *orientation >= 5) {
    (*entry)->remaining--;
  } else if (!partner) {
    if ((*entry)->remaining == 1) {
      (*entry)->remaining = 0;
      *orientation = fold;
    } else {
      (*entry)->remaining -= 2;
    }
  } else if ((*partner)->remaining > 0) {
    (*entry)->remaining--;
    (*partner)->remaining--;
    // The partner's count changed as well, so its palette cell is redrawn along with the entry's
    // own.
    gMrkShellHooks.redrawPaletteEntry(partner);
  } else {
    *orientation = fold;
    (*entry)->remaining--;
  }
  gMrkShellHooks.redrawPaletteEntry(entry);
}

// Needs the orientation as takePieceFromStock left it. On folded fabric without a partner,
// orientation 0 gives back 2, so 1 becomes 3 again, while fold orientation 5 gives back 1, so 0
// becomes 1.
void returnPieceToStock(MPieceRec **entry, int32_t orientation, int redraw) {
  const int32_t layout = fabricLayout();
  MPieceRec **partner = (*entry)->partner;
  if (layout == kFabricOpen || orientation >= 5) {
    (*entry)->remaining++;
  } else if (partner) {
    (*entry)->remaining++;
    (*partner)->remaining++;
    if (redraw) gMrkShellHooks.redrawPaletteEntry(partner);
  } else {
    (*entry)->remaining += 2;
  }
  if (redraw) gMrkShellHooks.redrawPaletteEntry(entry);
}

/* ---------------------------------------------------------------- outlines */

int addPieceOutline(PieceOutlineRec **outline, MrkDoc **doc) {
  // The node is made first, so a failure leaves the document unchanged and the record with the
  // caller.
  MrkListNode **node = newMrkListNode((Handle)outline);
  if (!node) return 0;
  // An outline that already has a number keeps it. Otherwise it gets one more than the first
  // listed record that holds data: if the head holds none and the next one has index 4, the new
  // index is 5. With no such record numbering starts at 0.
  if (outlineHoldsData(outline) && (*outline)->index < 0) {
    int32_t index = 0;
    for (MrkListNode **n = (*doc)->outlines; n; n = (*n)->next) {
      PieceOutlineRec **r = (PieceOutlineRec **)(*n)->item;
      if (outlineHoldsData(r)) {
        index = (*r)->index + 1;
        break;
      }
    }
    (*outline)->index = index;
  }
  (*node)->next = (*doc)->outlines;
  (*doc)->outlines = node;
  (*doc)->outlineCount++;
  MrkOptionRec *opt = *(*doc)->options;
  if (opt->outlineState == 2) opt->outlineState = 1;
  return 1;
}

PieceOutlineRec **findOutlineByIndex(int32_t index, MrkDoc **doc) {
  for (MrkListNode **n = (*doc)->outlines; n; n = (*n)->next) {
    PieceOutlineRec **r = (PieceOutlineRec **)(*n)->item;
    if (outlineHoldsData(r) && (*r)->index == index) return r;
  }
  return nullptr;
}

static void markListed(MrkDoc **doc, uint8_t bit) {
  for (MrkListNode **n = (*doc)->outlines; n; n = (*n)->next) {
    PieceOutlineRec **r = (PieceOutlineRec **)(*n)->item;
    if (outlineHoldsData(r)) (*r)->flags |= bit;
  }
}

void markAllOutlines(MrkDoc **doc) { markListed(doc, kOutlineDrawStale); }
void markAllOutlinesForLabels(MrkDoc **doc) { markListed(doc, kOutlineLabelStale); }

// The record handle is disposed once per node, so an outline must not be listed twice.
void disposeOutlineList(MrkListNode **head, MrkDoc **doc) {
  while (head) {
    MrkListNode **next = (*head)->next;
    PieceOutlineRec **r = (PieceOutlineRec **)(*head)->item;
    freeOutlineData(r);
    DisposeHandle((Handle)r);
    DisposeHandle((Handle)head);
    head = next;
  }
  (*doc)->outlineCount = 0;
}

/* Some entry of doc other than e names rec in one of its slots. */
static bool outlineNamedByOtherEntry(PieceOutlineRec **rec, MPieceRec **e, MrkDoc **doc) {
  for (MPieceRec **x = (*doc)->pieces; x; x = (*x)->next) {
    // Two slots of the same entry naming one record do not count as sharing; without this skip the
    // entry would find itself and its data would never be freed.
    if (x == e) continue;
    if ((*x)->outline == rec) return true;
    for (PieceOutlineRec **o : (*x)->orientOutlines)
      if (o == rec) return true;
  }
  return false;
}

void dropSharedEntryOutlines(MPieceRec **e, MrkDoc **doc) {
  if ((*e)->outline && outlineNamedByOtherEntry((*e)->outline, e, doc)) (*e)->outline = nullptr;
  // The loop variable is a reference, so the assignment clears the slot itself and not a copy.
  for (PieceOutlineRec **&o : (*e)->orientOutlines)
    if (o && outlineNamedByOtherEntry(o, e, doc)) o = nullptr;
}

// Just the data goes. The record's handle stays in the document's outline list until
// disposeOutlineList, which is why walks over that list test outlineHoldsData before using a
// record.
void freePieceEntryOutlines(MPieceRec **e, MrkDoc **doc) {
  // The count follows the call's answer and not the number of slots, so a slot with nothing to
  // free does not lower it.
  if (freeOutlineData((*e)->outline)) (*doc)->outlineCount--;
  (*e)->outline = nullptr;
  for (int k = 0; k < kMrkOutlineSlots; k++) {
    if (freeOutlineData((*e)->orientOutlines[k])) (*doc)->outlineCount--;
    (*e)->orientOutlines[k] = nullptr;
  }
}

int remakeFoldOutlines(MrkDoc **doc) {
  if (!doc) return 0;
  MrkParamRec *prm = *(*doc)->params;
  // The stock routines here read the fabric layout from gCurMarker, so doc is made current for the
  // work; both exits below put the old marker back.
  MrkDoc **savedCurrent = gCurMarker;
  gCurMarker = doc;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    // Slots count from 1, so these are orientOutlines[5] and orientOutlines[6]. One filled slot is
    // enough to have both remade.
    if (!orientSlot(e, 6) && !orientSlot(e, 7)) continue;
    /* The temporary piece only builds outlines: with the bookkeeping paused it takes no
       bundle and records no direction, and the stock is left exactly as it was found. */
    const uint8_t nap = prm->napMode, busy = (*doc)->busy;
    prm->napMode = 0;
    (*doc)->busy = 1;
    MPieceRec **partner = (*e)->partner;
    const int32_t remaining = (*e)->remaining;
    const int32_t partnerRemaining = partner ? (*partner)->remaining : 0;
    PatInstance **temp = newPatInstance(e, 0, 0, 0, 0, doc);
    if (!temp) {
      prm->napMode = nap;
      (*doc)->busy = busy;
      gPlacedHooks.purgeHiddenInstances(doc);
      internalMessageC("couldn't remake flips - not enough memory");
      gCurMarker = savedCurrent;
      return 0;
    }
    // The old outlines go only once the temporary piece exists, so when memory runs out this entry
    // still has its own; entries earlier in the list have been remade by then.
    for (int k : {6, 7}) {
      if (freeOutlineData(orientSlot(e, k))) (*doc)->outlineCount--;
      orientSlot(e, k) = nullptr;
    }
    // With both slots empty, codes 7 and 8 have their outlines built anew. Code 0 comes last and
    // takes the temporary piece off them before it is removed.
    SetpatINstancePolyData(temp, 7, nullptr);
    SetpatINstancePolyData(temp, 8, nullptr);
    SetpatINstancePolyData(temp, 0, nullptr);
    removePatInstance(temp, doc, 0);
    (*e)->remaining = remaining;
    if (partner) (*partner)->remaining = partnerRemaining;
    prm->napMode = nap;
    (*doc)->busy = busy;
  }
  gPlacedHooks.purgeHiddenInstances(doc);
  MrkCursor c;
  // Pieces placed earlier in these two orientations still point at the old records, whose data was
  // freed above, so each is given its entry's present outline.
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p; p = getNextPatInstance(&c))
    if ((*p)->orientation == 7 || (*p)->orientation == 8)
      (*p)->outline = cachedOutlineFor((*p)->entry, (*p)->orientation);
  gCurMarker = savedCurrent;
  return 1;
}
