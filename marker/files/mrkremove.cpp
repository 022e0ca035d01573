/*
 * mrkremove.cpp: taking garments out of a marker and the marker-made entries' bookkeeping (see
 * mrkremove.h).
 */
#include "marker/files/mrkremove.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "marker/app/edit/mrklists.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkfabrics.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/queries.h"
#include "marker/model/refresh.h"
#include "marker/model/refreshhooks.h"
#include "patmodel/garment.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"
#include "services/util/numbertext.h"

double gRectMargins[4] = {0, 0, 0, 0};
uint8_t gRectAroundBox = 1;
char gRectPieceName[256] = "";

namespace {

/* The name a garment entry is listed and reported by: its garment's name, else its file's. */
std::string garmentName(MGarmentRec **g) {
  Str255 name;
  garmentListName(g, name);
  return std::string((const char *)name + 1, name[0]);
}

/* Some piece of the entry lies on the marker: a complete garment counted, or a piece entry
   with fewer pieces left than it holds. */
bool hasPlacedPieces(MGarmentRec **g, MrkDoc **doc) {
  for (int32_t s = 0; s < kMrkMaxSizes; s++)
    if ((*g)->placedGarments[s] != 0) return true;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next)
    if ((*e)->garment == g && (*e)->remaining != (*e)->total) return true;
  return false;
}

void clearMarkerUndo(MrkDoc **doc) {
  MrkStateRec **st = (*doc)->patDoc ? (*(*doc)->patDoc)->state : nullptr;
  if (st) (*st)->undo = MrkUndoRec{};
}

/* Every placed piece of the entry, hidden and kept ones too, taken off the marker for good:
   out of the used area, its group ring and the links of other pieces, every list, and
   disposed. The entry's piece entries go next, and no piece may be left pointing at them. */
void dropPlacedPiecesOf(MGarmentRec **entry, MrkDoc **doc) {
  std::vector<PatInstance **> mine;
  for (MrkListNode **n = (*doc)->listByBottom; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if (p && (*p)->entry && (*(*p)->entry)->garment == entry) mine.push_back(p);
  }
  if (mine.empty()) return;
  auto isMine = [&mine](PatInstance **p) {
    for (PatInstance **m : mine)
      if (m == p) return true;
    return false;
  };
  for (PatInstance **p : mine) {
    if (!((*p)->flags & kInstHidden)) removePatInstance(p, doc, 0);
    /* The ring closes over the piece; a ring left with one member is no group. */
    if (PatInstance **next = (*p)->groupNext) {
      PatInstance **q = next;
      while ((*q)->groupNext && (*q)->groupNext != p) q = (*q)->groupNext;
      (*q)->groupNext = next == q ? nullptr : next;
      (*p)->groupNext = nullptr;
    }
  }
  for (MrkListNode **n = (*doc)->listByBottom; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if (p && (*p)->link && isMine((*p)->link)) (*p)->link = nullptr;
  }
  dropInstancesNotIn(mine.data(), (int32_t)mine.size(), nullptr, 0, doc, 0);
}

MGarmentRec **predecessorOf(MGarmentRec **entry, MrkDoc **doc) {
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    if ((*g)->next == entry) return g;
  return entry;  /* the first (or not listed) */
}

}  // namespace

int removeMGarment(MGarmentRec **entry, int refuseWhenPlaced) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !entry) return 0;
  return removeMGarmentAfter(entry, predecessorOf(entry, doc), refuseWhenPlaced);
}

int removeMGarmentAfter(MGarmentRec **entry, MGarmentRec **predecessor, int refuseWhenPlaced) {
  MrkDoc **doc = gCurMarker;
  updatePlacedCounts();
  if (refuseWhenPlaced && hasPlacedPieces(entry, doc)) {
    Str255 name;
    CopyCStringToPascal(garmentName(entry).c_str(), name);
    errorMessage(kMsgGarmentPlaced, name);
    return 0;
  }
  /* The palette's cells of the entry go before the entry does, and so do its placed pieces:
     left on the marker (unrefused, or hidden by a delete) they would point at freed entries. */
  gDropGarmentFromPaletteHook(entry, doc);
  dropPlacedPiecesOf(entry, doc);
  /* The entry's pieces, their linked copies and annotations live in its own pattern document,
     which goes with it; its piece entries go first. */
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    if ((*e)->garment != entry) continue;
    (*e)->flags |= kEntryMarkedForRemoval;
    const int32_t p = (*e)->pieceIndex, s = (*e)->sizeIndex;
    if (p >= 0 && p < kMrkMaxPieces && s >= 0 && s < kMrkMaxSizes) (*entry)->entries[p][s] = nullptr;
  }
  removeMarkedPieceEntries(doc);
  gRefreshHooks.syncPaletteSizes();
  if (predecessor == entry || (*doc)->garments == entry)
    disposeMGarmentReturnNext(entry, doc);
  else
    disposeNextMGarment(predecessor, doc);
  refreshMarkerPieces();
  gRefreshHooks.invalPieceBar();
  return 1;
}

int doRemoveGarment(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !gConfirmDiscardVersionsHook(doc) || !(*doc)->garments) return 0;
  size_t count = 0;
  for (MGarmentRec **g = (*doc)->garments; g && count < 32000; g = (*g)->next) count++;
  std::vector<Str255> names(count);
  size_t i = 0;
  for (MGarmentRec **g = (*doc)->garments; g && i < count; g = (*g)->next, i++)
    CopyCStringToPascal(garmentName(g).c_str(), names[i]);
  const short r = gNameListDialog(kRemoveGarmentDialogId, names.data(), (short)names.size(), 0,
                                  nullptr);
  if (r < 0) return 0;
  clearMarkerUndo(doc);
  MGarmentRec **g = (*doc)->garments;
  for (short k = 0; k < r && g; k++) g = (*g)->next;
  if (!g || !removeMGarment(g, 1)) return 0;
  gRefreshHooks.invalPieceBar();
  gRefreshHooks.invalStatusStrip();
  (*(*doc)->options)->outlineState = 0;
  updateMarkerFabric(doc);
  return 1;
}

int doRemoveMarkerMadeGarments(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !(*doc)->garments || countFlaggedMGarments(doc) == 0) return 0;
  if (!askByIndex(kAskRemoveMarkerMade, 4)) return 0;
  if (!gConfirmDiscardVersionsHook(doc)) return 0;
  clearMarkerUndo(doc);
  int removed = 0;
  for (MGarmentRec **g = (*doc)->garments; g;) {
    MGarmentRec **next = (*g)->next;
    if (((*g)->flags & kGarmentMarkerMade) && removeMGarment(g, 1)) removed = 1;
    g = next;
  }
  if (!removed) return 0;
  gRefreshHooks.invalPieceBar();
  gRefreshHooks.invalStatusStrip();
  (*(*doc)->options)->outlineState = 0;
  return 1;
}

void nextMarkerMadeName(char *out) {
  Str255 base;
  base[0] = 0;
  GetIndString(base, 1003, kStrMarkerMadeName);
  char text[256];
  CopyPascalStringToC(base, text);
  char number[16];
  snprintf(number, sizeof number, "%d", (int)countFlaggedMGarments(gCurMarker) + 1);
  const size_t n = strlen(text) < 255 - strlen(number) ? strlen(text) : 255 - strlen(number);
  memcpy(out, text, n);
  strcpy(out + n, number);
}

void setMarkerMadePairs(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    MGarmentRec **g = (*e)->garment;
    if (!g || !((*g)->flags & kGarmentMarkerMade)) continue;
    (*e)->perGarment = 2;
    (*e)->total = (*g)->sizeQty[(*e)->sizeIndex] * 2;
    (*e)->remaining += 1;
    (*e)->requested = (*e)->total;
  }
}

void setMarkerMadeSingles(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    MGarmentRec **g = (*e)->garment;
    if (!g || !((*g)->flags & kGarmentMarkerMade)) continue;
    int32_t placed = 0;
    for (MrkListNode **n = placedList(kOrderLeft, doc); n; n = (*n)->next) {
      PatInstance **p = (PatInstance **)(*n)->item;
      if (p && (*p)->entry == e && !((*p)->flags & kInstHidden) && (*p)->orientation <= kOrientFree)
        placed++;
    }
    (*e)->perGarment = 1;
    (*e)->total = (*g)->sizeQty[(*e)->sizeIndex];
    (*e)->remaining = 1 - placed;
    (*e)->requested = (*e)->total;
  }
}

void rectMarginText(double units, Boolean imperial, StringPtr out) {
  double v = units / 5.0;
  if (imperial) v /= 2.54;
  char text[64];
  snprintf(text, sizeof text, "%2.1f", v);
  CopyCStringToPascal(text, out);
}

int rectMarginFromText(ConstStringPtr text, double *units) {
  double cm = 0;
  if (!parseLengthText(text, &cm)) return 0;
  *units = cm * 5.0;
  return 1;
}
