/*
 * nestsnapshot.cpp: a marker's placement kept by value and laid again (nestsnapshot.h).
 */
#include "marker/nesting/nestsnapshot.h"

#include <stddef.h>

#include <vector>

#include "marker/app/edit/mrklists.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

PatInstance **layPieceAt(MPieceRec **entry, DPoint position, int32_t code, double cosA,
                         double sinA, DPoint centre, uint8_t parity, MrkDoc **doc) {
  // The stock call gets a copy it can write to; whatever it leaves there is what a failed creation
  // hands back, while code still tells the orientation wanted.
  int32_t taken = code;
  takePieceFromStock(entry, &taken);
  const bool free = code == kOrientFree;
  // A free turn starts from the normal orientation, because the rotation below is applied on top
  // of it.
  PatInstance **c = newPatInstance(entry, position.x, position.y, free ? kOrientNormal : code, 1, doc);
  if (!c) {
    returnPieceToStock(entry, taken, 0);
    return nullptr;
  }
  if (free) {
    rotatePatInstance(c, cosA, sinA);
    /* Turned about its box centre: moved so that its box centre is where it was. */
    const double *cb = (*(*c)->outline)->box;
    const DPoint cc{(*c)->position.x + (cb[0] + cb[2]) / 2, (*c)->position.y + (cb[1] + cb[3]) / 2};
    // With the kept centre at (50, 20) and the turned box centred at (47, 22), the piece moves by
    // (3, -2).
    movePatInstance(c, centre.x - cc.x, centre.y - cc.y);
  } else if ((*c)->orientation != code) {
    SetpatINstancePolyData(c, code, nullptr);
    updatePatInstanceBox(c);
  }
  (*c)->flipParity = (uint8_t)((*c)->flipParity | (parity & (kParityTopBottom | kParityLeftRight)));
  return c;
}

namespace {

// Collected up front, so a caller can remove or hide pieces without disturbing the cursor walk.
std::vector<PatInstance **> visiblePieces(MrkDoc **doc) {
  std::vector<PatInstance **> out;
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &cur); p;
       p = getNextVisPatInstance(&cur))
    out.push_back(p);
  return out;
}

}  // namespace

PlacementSnapshot *takePlacementSnapshot(MrkDoc **doc) {
  const std::vector<PatInstance **> pieces = visiblePieces(doc);
  // Cleared memory leaves pieces null for an empty marker, which freePlacementSnapshot relies on.
  PlacementSnapshot *s = (PlacementSnapshot *)NewPtrClear((Size)sizeof(PlacementSnapshot));
  if (allocFailed(s)) return nullptr;
  const int32_t n = (int32_t)pieces.size();
  if (n > 0) {
    s->pieces = (SnapshotPiece *)NewPtrClear((Size)sizeof(SnapshotPiece) * n);
    if (allocFailed(s->pieces)) {
      DisposePtr((Ptr)s);
      return nullptr;
    }
  }
  s->count = n;
  for (int32_t i = 0; i < n; i++) {
    PatInstance **p = pieces[(size_t)i];
    SnapshotPiece &r = s->pieces[i];
    const double *b = (*(*p)->outline)->box;
    // The box is relative to the position: position.x 100 with a box from 0 to 40 gives a centre x
    // of 120.
    r = SnapshotPiece{(*p)->entry, (*p)->position, (*p)->orientation, (*p)->rotCos, (*p)->rotSin,
                      DPoint{(*p)->position.x + (b[0] + b[2]) / 2, (*p)->position.y + (b[1] + b[3]) / 2},
                      (*p)->flipParity, -1};
    // The ring link is kept as an index because restoring makes new instances; a next member that
    // is not visible is not found and leaves -1.
    for (int32_t j = 0; j < n && (*p)->groupNext; j++)
      if (pieces[(size_t)j] == (*p)->groupNext) r.groupNext = j;
  }
  return s;
}

int restorePlacementSnapshot(const PlacementSnapshot *s, MrkDoc **doc) {
  if (!s || !doc) return 0;
  for (PatInstance **p : visiblePieces(doc)) {
    removePatInstance(p, doc, 0);
    (*p)->flags = (uint8_t)(((*p)->flags | kInstHidden) & ~kInstSelected);
  }
  purgeHiddenInstances(doc);
  // Runs parallel to the snapshot's records, so a groupNext index finds the new piece; a failed
  // one stays null.
  std::vector<PatInstance **> laid((size_t)s->count, nullptr);
  int ok = 1;
  for (int32_t i = 0; i < s->count; i++) {
    const SnapshotPiece &r = s->pieces[i];
    laid[(size_t)i] = layPieceAt(r.entry, r.position, r.orientation, r.rotCos, r.rotSin, r.centre,
                                 r.flipParity, doc);
    // One failure does not stop the loop: the remaining pieces are still laid and the result
    // becomes 0.
    if (!laid[(size_t)i]) ok = 0;
    else (*laid[(size_t)i])->flags &= (uint8_t)~kInstSelected;
  }
  // Links need a second pass, since piece 0 may point to piece 2, which does not exist until the
  // first pass ends.
  for (int32_t i = 0; i < s->count; i++) {
    const int32_t j = s->pieces[i].groupNext;
    if (laid[(size_t)i] && j >= 0 && laid[(size_t)j]) (*laid[(size_t)i])->groupNext = laid[(size_t)j];
  }
  return ok;
}

// Frees only the two blocks; the entries are borrowed from the marker.
void freePlacementSnapshot(PlacementSnapshot *s) {
  if (!s) return;
  if (s->pieces) DisposePtr((Ptr)s->pieces);
  DisposePtr((Ptr)s);
}
