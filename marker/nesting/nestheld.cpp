/*
 * nestheld.cpp: the held group members of a nesting job (nestheld.h).
 */
#include "marker/nesting/nestheld.h"
#include "marker/nesting/nestsnapshot.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/edit/mrkundo.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

/* A new placed piece like src at its place, from its entry's stock; src is deselected. The
   marker model's duplication of a placed piece stands in here until the model has one. */
PatInstance **copyPlacedPiece(PatInstance **src, MrkDoc **doc) {
  const double *sb = (*(*src)->outline)->box;
  // The outline box is relative to the piece's position: at position (100, 20) with box 0, 0, 10,
  // 4 the centre is (105, 22).
  const DPoint centre{(*src)->position.x + (sb[0] + sb[2]) / 2, (*src)->position.y + (sb[1] + sb[3]) / 2};
  PatInstance **c = layPieceAt((*src)->entry, (*src)->position, (*src)->orientation, (*src)->rotCos,
                               (*src)->rotSin, centre, (*src)->flipParity, doc);
  if (c) (*src)->flags &= (uint8_t)~kInstSelected;
  return c;
}

/* Centre of the box of the piece's group ring. */
DPoint groupBoxCentre(PatInstance **p) {
  double l = (*p)->left, r = (*p)->right, t = (*p)->top, b = (*p)->bottom;
  // The group is a ring, so the walk ends on coming back to p; the nil test covers a piece in no
  // group, whose own box is then the result.
  for (PatInstance **q = (*p)->groupNext; q && q != p; q = (*q)->groupNext) {
    l = std::min(l, (double)(*q)->left), r = std::max(r, (double)(*q)->right);
    t = std::min(t, (double)(*q)->top), b = std::max(b, (double)(*q)->bottom);
  }
  return DPoint{(l + r) / 2, (t + b) / 2};
}

int32_t otherMembers(PatInstance **p) {
  int32_t n = 0;
  for (PatInstance **q = (*p)->groupNext; q && q != p; q = (*q)->groupNext) n++;
  return n;
}

/* The pieces whose group members are held: flagged garments' grouped pieces with pieces to
   lay, in left-edge order. */
std::vector<PatInstance **> heldAnchors(MrkDoc **doc) {
  std::vector<PatInstance **> out;
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &cur); p;
       p = getNextVisPatInstance(&cur)) {
    MPieceRec **e = (*p)->entry;
    if (isFlaggedGarment((*e)->garment) && (*p)->groupNext && (*e)->requested > 0)
      out.push_back(p);
  }
  return out;
}

bool sameGarmentSize(MPieceRec **a, MPieceRec **b) {
  return (*a)->garment == (*b)->garment && (*a)->sizeIndex == (*b)->sizeIndex;
}

bool turnsByHalves(MPieceRec **e) {
  const double a = entryRotation(e);
  // True for multiples of 180, including 0. A step of 90 gives 0.5, which is 0.5 away from its
  // rounded value, and fails.
  return fabs(a / 180.0 - round(a / 180.0)) < 0.0001;
}

}  // namespace

PatInstance **findPlacedOfEntry(MPieceRec **entry, MrkDoc **doc) {
  MrkCursor cur = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &cur); p;
       p = getNextVisPatInstance(&cur))
    if ((*p)->entry == entry) return p;
  return nullptr;
}

// The two fixed orientations are answered without reading rotCos and rotSin. For the others a
// direction of practically zero length is taken as unturned, so callers always get a usable
// direction.
DPoint heldDirection(PatInstance **piece) {
  if ((*piece)->orientation == kOrientNormal) return DPoint{1, 0};
  if ((*piece)->orientation == kOrientHalfTurn) return DPoint{-1, 0};
  const DPoint d{(*piece)->rotCos, (*piece)->rotSin};
  if (fabs(d.x) < 0.0001 && fabs(d.y) < 0.0001) return DPoint{1, 0};
  return d;
}

uint8_t heldAnchorTurned(MPieceRec **entry) {
  NestMarkerRec *m = nestMarkerRec(gCurMarker);
  if (!m || !m->heldMembers) return 0;
  // The first record of the entry decides, even when several placed pieces of that entry are
  // anchors. Turned means a direction of (-1, 0), within 0.0001.
  for (int32_t k = 0; k < m->heldCount; k++) {
    const HeldMemberRec &r = m->heldMembers[k];
    if (r.anchorEntry != entry) continue;
    return fabs(r.anchorDir.x + 1.0) < 0.0001 && fabs(r.anchorDir.y) < 0.0001;
  }
  return 0;
}

uint8_t allSizeHeld(MrkDoc **doc) {
  if (!doc) return 0;
  MPieceRec **e = (*doc)->pieces;
  while (e) {
    MGarmentRec **g = (*e)->garment;
    const int32_t size = (*e)->sizeIndex;
    bool left = false;
    // Consumes one run of neighbouring entries of the same garment and size; this loop also
    // advances the outer one. Counts of 0 and 0 in a run answer 1, while 0 and 1 let the search go
    // on. Entries of one size that are not adjacent are judged as separate runs.
    for (; e && (*e)->garment == g && (*e)->sizeIndex == size; e = (*e)->next)
      if (entryNestCount(e) > 0) left = true;
    if (!left) return 1;
  }
  return 0;
}

// Copies each anchor's group members, takes the copies off the marker again and raises heldCount
// so that the members are not nested. The caller owns the returned block and gives it back through
// releaseHeldMembers. Nil with a count of 0 means that nothing is held.
HeldMemberRec *holdGroupMembers(int32_t *count, MrkDoc **doc) {
  *count = 0;
  if (!doc) return nullptr;
  // The counts are rebuilt from 0, so those of an earlier job do not add up with this one's.
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) nestEntryRec(e)->heldCount = 0;
  // Anchors are collected before any copy is laid, so the walk in left-edge order does not meet
  // the copies.
  const std::vector<PatInstance **> anchors = heldAnchors(doc);
  int32_t n = 0;
  for (PatInstance **p : anchors) n += otherMembers(p);
  if (n < 1) return nullptr;
  HeldMemberRec *recs = (HeldMemberRec *)NewPtrClear((Size)n * (Size)sizeof(HeldMemberRec));
  if (allocFailed(recs)) return nullptr;
  const bool fold = nestFolded(doc);
  int32_t k = 0;
  for (PatInstance **p : anchors) {
    std::vector<PatInstance **> members;
    for (PatInstance **q = (*p)->groupNext; q && q != p; q = (*q)->groupNext) members.push_back(q);
    for (PatInstance **mem : members) {
      if (k >= n) break;
      const uint8_t busy = (*doc)->busy;
      (*doc)->busy = 1;
      PatInstance **c = copyPlacedPiece(mem, doc);
      (*doc)->busy = busy;
      // k advances just for copies that were made, so the records stay packed and n is an upper
      // bound of the final count.
      if (!c) continue;
      HeldMemberRec &r = recs[k++];
      r.copy = c;
      r.recreated = nullptr;
      r.anchorEntry = (*p)->entry;
      r.anchorDir = heldDirection(p);
      r.memberDir = heldDirection(c);
      // Taken over the member's whole ring, anchor included, so every member of one group gets the
      // same centreOffset.
      const DPoint centre = groupBoxCentre(mem);
      r.centreOffset = DPoint{centre.x - (*p)->position.x, centre.y - (*p)->position.y};
      // An anchor at (50, 10) and a copy at (62, 15) give the offset (12, 5).
      r.offset = DPoint{(*c)->position.x - (*p)->position.x, (*c)->position.y - (*p)->position.y};
      MPieceRec **me = (*mem)->entry;
      // On open fabric a member uses up one piece. On folded fabric one with an orientation up to
      // kOrientFree uses up two: both from its own entry when that has no partner, else one from
      // each of the pair.
      if (!fold || (*mem)->orientation > kOrientFree) {
        nestEntryRec(me)->heldCount++;
      } else if (!(*me)->partner) {
        nestEntryRec(me)->heldCount += 2;
      } else {
        nestEntryRec(me)->heldCount++;
        nestEntryRec((*me)->partner)->heldCount++;
      }
      // The copy leaves the marker but its handle stays in the record, for restoreHeldMembers to
      // copy from and releaseHeldMembers to dispose.
      removePatInstance(c, doc, 0);
    }
  }
  gPlacedHooks.unlinkHiddenInstances(doc, 1);
  // Needs the heldCount values just built. With a size entirely held, no polygon of it is left to
  // carry its rotation, so restoreHeldMembers fixes angles from the members themselves.
  if (allSizeHeld(doc)) nestMarkerRec(doc)->nestTurnWithAnchor = 1;
  *count = k;
  if (k == 0) {
    DisposePtr((Ptr)recs);
    return nullptr;
  }
  return recs;
}

void releaseHeldMembers(int32_t count, HeldMemberRec *records, MrkDoc **doc) {
  if (!records) return;
  // Disposes the hidden copies and the block; pieces made in recreated are not touched.
  for (int32_t k = 0; k < count; k++)
    if (records[k].copy) disposePatInstance(records[k].copy, doc);
  DisposePtr((Ptr)records);
}

// Re-creates the held members of the current section, groups them with their anchors, then adapts
// the request's rotations to them. Answers 0 when a member cannot be copied. Without a request it
// works on the current marker and leaves out the rotations.
int restoreHeldMembers(int32_t count, HeldMemberRec *records, NestRequest *req) {
  if (count < 1 || !records) return 1;
  MrkDoc **doc = req ? req->marker : gCurMarker;
  if (!doc) return 1;
  NestMarkerRec *m = nestMarkerRec(doc);
  const uint8_t busy = (*doc)->busy;
  (*doc)->busy = 1;
  bool any = false;
  for (int32_t k = 0; k < count; k++) {
    HeldMemberRec &r = records[k];
    // Cleared first, because the later loops tell by nil which members were not re-created for
    // this section.
    r.recreated = nullptr;
    if (!r.copy || !isInCurrentSection((*r.copy)->entry, doc)) continue;
    r.recreated = copyPlacedPiece(r.copy, doc);
    if (!r.recreated) {
      (*doc)->busy = busy;
      return 0;
    }
    any = true;
  }
  clearPieceSelection(1);
  if (!any) {
    (*doc)->busy = busy;
    return 1;
  }
  /* Each anchor and the members that ride on it become one group; the selection was cleared
     first, so no other selected piece (the run's new pieces are made selected) joins one. */
  PatInstance **anchor = nullptr;
  for (int32_t k = 0; k < count; k++) {
    if (!records[k].recreated) continue;
    PatInstance **a = findPlacedOfEntry(records[k].anchorEntry, doc);
    // A change of anchor closes the group gathered so far. This relies on the records of one
    // anchor being consecutive, as holdGroupMembers writes them: for anchors A, A, B the group of
    // A is made on reaching B.
    if (a != anchor) {
      if (anchor) gMrkUndoOps.groupSelectedPieces();
      clearPieceSelection(1);
      if (a) (*a)->flags |= kInstSelected;
      anchor = a;
    }
    (*records[k].recreated)->flags |= kInstSelected;
  }
  // The last group has no following record to close it, so it is made here.
  gMrkUndoOps.groupSelectedPieces();
  clearPieceSelection(1);
  (*doc)->busy = busy;

  // Just rotation modes 2 and 3 make pieces turn together; in the others the angles stay as built.
  if (!req || m->rotationMode < 2) return 1;
  if (!m->nestTurnWithAnchor) return joinAnchorsToSimultRotations(req);
  const bool fold = nestFolded(doc);
  for (int32_t k = 0; k < count; k++) {
    PatInstance **r = records[k].recreated;
    if (!r) continue;
    const int32_t o = (*r)->orientation;
    // A member lying at neither 0 nor 180 degrees gives no angle to fix, so it is passed over.
    if (o != kOrientNormal && o != kOrientHalfTurn && fabs((*r)->rotSin) >= 0.0001) continue;
    const int32_t v = (*r)->bundle;
    // Folded fabric pairs the bundles 1 with 2, 3 with 4 and so on: 3 gives 4, and 4 gives 3.
    const int32_t w = fold ? ((v & 1) ? v + 1 : v - 1) : v;
    double angle;
    // In the engine's rotation argument 360 fixes a polygon at 0 degrees and -180 fixes it at a
    // half turn.
    if (o == kOrientNormal) angle = 360.0;
    else if (o == kOrientHalfTurn) angle = -180.0;
    else if (fabs((*r)->rotCos - 1.0) < 0.0001) angle = 360.0;
    else if (fabs((*r)->rotCos + 1.0) < 0.0001) angle = -180.0;
    else continue;
    for (int32_t i = 0; i < req->polyCount && i < m->nestPieceRoom; i++) {
      PatInstance **p = m->nestPieceInsts[i];
      if (!p || !sameGarmentSize((*p)->entry, (*r)->entry) || !turnsByHalves((*p)->entry)) continue;
      // Mode 3 ties the pieces of one bundle, with its fold pair; mode 2 ties the whole size.
      if (m->rotationMode == 3 && (*p)->bundle != v && (*p)->bundle != w) continue;
      req->rotAngles[i] = angle;
    }
  }
  return 1;
}

// A held member has no polygon, so its anchor stands in for it: the anchor's polygon joins the
// SIMULT_ROTATION list that holds pieces of the member's garment and size. The constraints and
// rotAngles must be built before this is called.
int joinAnchorsToSimultRotations(NestRequest *req) {
  if (!req || !req->constraints) return 1;
  NestMarkerRec *m = nestMarkerRec(req->marker);
  const bool fold = nestFolded(req->marker);
  const int32_t n = std::min(req->polyCount, m->nestPieceRoom);
  auto append = [&](SimultRotationData *d, int32_t polygon) {
    // A polygon is listed once. The list can grow to polyCount entries, so its block needs room
    // for that many.
    for (int32_t c = 0; c < d->count; c++)
      if (d->polygons[c] == polygon) return;
    if (d->count < req->polyCount) d->polygons[d->count++] = polygon;
  };
  for (int32_t i = 0; i < n; i++) {
    PatInstance **pi = m->nestPieceInsts[i];
    if (!pi || !isFlaggedGarment((*(*pi)->entry)->garment) || !(*pi)->groupNext) continue;
    bool joined = false;
    for (PatInstance **mem = (*pi)->groupNext; mem && !joined; mem = (*mem)->groupNext) {
      for (int32_t c = 0; c < req->constraintCount && !joined; c++) {
        if (req->constraints[c].type != SIMULT_ROTATION) continue;
        SimultRotationData *d = (SimultRotationData *)req->constraints[c].data;
        for (int32_t q = 0; q < d->count && !joined; q++) {
          const int32_t k = d->polygons[q];
          PatInstance **pk = k < n ? m->nestPieceInsts[k] : nullptr;
          if (!pk || !sameGarmentSize((*pk)->entry, (*mem)->entry)) continue;
          // In mode 3 a list belongs to one bundle, so garment and size alone do not make a match.
          if (m->rotationMode == 3 && (*pk)->bundle != (*mem)->bundle) continue;
          append(d, i);
          // The anchor takes over the rotation argument of the polygon it matched, so that both
          // turn by the same rule.
          req->rotAngles[i] = req->rotAngles[k];
          if (fold && (*(*pk)->entry)->total >= 2) {
            // Adds the first other polygon of the anchor's entry that is in no group, with the
            // same angle; the break keeps it to one.
            for (int32_t o = 0; o < n; o++) {
              PatInstance **po = m->nestPieceInsts[o];
              if (po && po != pi && (*po)->entry == (*pi)->entry && !(*po)->groupNext) {
                append(d, o);
                req->rotAngles[o] = req->rotAngles[k];
                break;
              }
            }
          }
          // Ends all the searches for this anchor, so it joins through the first match and no
          // second list.
          joined = true;
        }
      }
      if (mem == pi) break;  /* once round, the polygon's own piece last */
    }
  }
  return 1;
}
