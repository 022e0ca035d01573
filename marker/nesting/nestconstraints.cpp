/*
 * nestconstraints.cpp: the request's constraint list, its fold pairs, simultaneous rotations
 * and folds (nestconstraints.h); the fixed-position groups are fixedconstraints.cpp.
 */
#include "marker/nesting/nestconstraints.h"

#include <math.h>

#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/nesting/nestconstraintsInt.h"
#include "marker/model/nestqueries.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

// Turns a nest request into one array of typed constraint records for the nesting engine.
// buildNestConstraints asks each group for an upper bound of its entries, reserves a consecutive
// range for each, lets the builders fill their ranges, and closes the gaps at the end. The
// builders share a NestBuild: fold pairs come first because they set the fold marks that the folds
// read later, and they may fix rotation angles. The lookup functions at the end search the same
// array, also while it is still being filled, so unwritten slots must carry type -1.
template <typename T>
T *newRecord() {
  T *r = (T *)NewPtrClear((Size)sizeof(T));
  return allocFailed(r) ? nullptr : r;
}

// Null when the polygon has no placed piece or its index is out of range, so callers test the
// result before reading the entry.
MPieceRec **polygonEntry(const NestBuild &b, int32_t i) {
  PatInstance **p = polygonPiece(b, i);
  return p ? (*p)->entry : nullptr;
}

// Holds for 0, 180 and 360; an entry with a rotation of 90 stays out of the simultaneous lists.
bool rotationOfHalfTurns(MPieceRec **e) { return entryRotation(e) % 180 == 0; }

/* ---- Fold pairs ---- */

int32_t countFoldPairs(const NestBuild &b) {
  /* Every pair has a polygon of its own as its left one. */
  return b.fold ? b.req->polyCount : 0;
}

// Walks the entries in polygon order: base is the first polygon of the current entry and advances
// by its number of copies. The entries skipped here must be the ones that gave no polygons, or
// every later index shifts. Each copy becomes the left of a pair, is marked for a fold of its own,
// or is left alone because it already belongs to a pair.
int buildFoldPairs(NestBuild &b, int32_t start, int32_t count) {
  if (!b.fold) return 1;
  NestRequest *req = b.req;
  int32_t k = start, base = 0;
  for (MPieceRec **e = firstNestEntry(b.doc); e; e = (*e)->next) {
    if (!isInCurrentSection(e, b.doc)) continue;
    int32_t m = entryNestCount(e);
    if (m <= 0) continue;
    // Keeps i inside the polygon arrays and foldMarks if the entries ask for more copies than the
    // request holds.
    if (base + m > req->polyCount) m = req->polyCount - base;
    MPieceRec **partner = (*e)->partner;
    const bool wide = isWiderThanFabric(e);
    const int32_t pieceIx = (*e)->pieceIndex;
    NestGarmentRec *g = nestGarmentRec((*e)->garment);
    const bool onFold = g && pieceIx >= 0 && pieceIx < kMrkMaxPieces && g->pieceOnFold[pieceIx];
    for (int32_t j = 0; j < m; j++) {
      const int32_t i = base + j;
      PatInstance **p = polygonPiece(b, i);
      int32_t left = -1, right = -1;
      if (wide) {
        b.foldMarks[i] = 1;
      } else if (p && ((*p)->flipParity & kNestKept) &&
                 ((*p)->orientation == kOrientFoldSecond ||
                  (*p)->orientation == kOrientFoldSecondX)) {
        // A kept copy already lying in a fold orientation stays a single folded piece; pairing it
        // would claim a second polygon.
        b.foldMarks[i] = 1;
      } else if (j == m - 1 && !partner) {
        // The last copy has no later one to pair with. With 3 copies, 0 pairs with 1, copy 1 is
        // skipped as taken, and 2 gets the fold mark; with 4, copy 3 is already the right of 2 and
        // gets none.
        if (!isInFoldPair(i, k, req)) b.foldMarks[i] = 1;
      } else if (partner && partner == (*e)->next) {
        // The partner's copies follow directly after this entry's, so the offset is m: with 2
        // copies from polygon 4, the pairs are 4 with 6 and 5 with 7. The entry test guards
        // against a partner with fewer copies.
        if (i + m < req->polyCount && polygonEntry(b, i + m) == partner) left = i, right = i + m;
      } else if (!isInFoldPair(i, k, req)) {
        const int32_t other = nextPairablePolygon(e, i + 1, k, req);
        if (other != -1) left = i, right = other;
      }
      // Only the left polygon makes a record, so each pair is written once.
      if (left < 0) continue;
      // The next slot belongs to the following group, so a full range drops the pair instead of
      // overwriting it.
      if (k >= start + count) continue;
      LeftRightData *d = newRecord<LeftRightData>();
      if (!d) return 0;
      d->left = left;
      d->right = right;
      d->always_symmetrical = (!partner && onFold) ? 0 : 1;
      req->constraints[k].type = LEFT_RIGHT;
      req->constraints[k].data = d;
      k++;
      // A kept piece cannot turn, so its pair mate is held as well; 360 is the value the last pass
      // of buildNestConstraints tests for.
      if (polygonKept(b, left) || polygonKept(b, right))
        req->rotAngles[left] = req->rotAngles[right] = 360.0;
    }
    base += m;
  }
  // Slots from here to the end of the range keep type -1 and are removed at the end.
  b.foldPairEnd = k;
  return 1;
}

/* ---- Simultaneous rotations ---- */

MGarmentRec **firstUnflaggedGarment(MrkDoc **doc) {
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    if (!isFlaggedGarment(g)) return g;
  return nullptr;
}

// Gives an upper bound, except in the same-size case, where the builder makes exactly this many
// lists, even ones that stay empty.
int32_t countSimultRotations(const NestBuild &b) {
  if (b.m->rotationMode < 2) return 0;
  if (b.m->sameSizeRotation && b.m->rotationMode == 2) {
    MGarmentRec **g = firstUnflaggedGarment(b.doc);
    int32_t n = 0;
    for (int32_t s = 0; g && s < kMrkMaxSizes; s++)
      if ((*g)->sizeQty[s] > 0) n++;
    return n;
  }
  /* One list per garment size (mode 2) or per size and bundle (mode 3) in the order the
     polygons come: never more lists than polygons. */
  return b.req->polyCount;
}

// A true result also guarantees that the polygon has a piece and an entry, which is why the
// builder dereferences both without a test.
bool takesPartInSimult(const NestBuild &b, int32_t i) {
  MPieceRec **e = polygonEntry(b, i);
  return e && !isFlaggedGarment((*e)->garment) && rotationOfHalfTurns(e);
}

// Room is given for every polygon of the request, so appending needs no bounds check as long as a
// polygon is added once per list.
SimultRotationData *newSimultList(int32_t room) {
  SimultRotationData *d = newRecord<SimultRotationData>();
  if (!d) return nullptr;
  d->polygons = (int32_t *)NewPtrClear((Size)(room > 0 ? room : 1) * (Size)sizeof(int32_t));
  if (allocFailed(d->polygons)) {
    // The record is not in the constraint array yet, so nothing else could release it.
    DisposePtr((Ptr)d);
    return nullptr;
  }
  return d;
}

void trimSimultList(SimultRotationData *d) {
  // Keeps room for at least one element, so an empty list never shrinks to a block of size zero.
  SetPtrSize((Ptr)d->polygons, (Size)(d->count > 0 ? d->count : 1) * (Size)sizeof(int32_t));
}

int buildSimultRotations(NestBuild &b, int32_t start, int32_t count) {
  if (b.m->rotationMode < 2 || count < 1) return 1;
  NestRequest *req = b.req;
  const int32_t n = req->polyCount;
  int32_t k = start;
  // Stores the list in the request at once, so a list made before a later allocation failure is
  // still reachable from there.
  auto put = [&](SimultRotationData *d) {
    req->constraints[k].type = SIMULT_ROTATION;
    req->constraints[k].data = d;
    k++;
  };
  if (b.m->sameSizeRotation && b.m->rotationMode == 2) {
    // All lists exist before any is filled, because the size rank addresses them directly as start
    // + r, whatever order the polygons come in.
    for (int32_t c = 0; c < count; c++) {
      SimultRotationData *d = newSimultList(n);
      if (!d) return 0;
      put(d);
    }
    for (int32_t i = 0; i < n; i++) {
      if (!takesPartInSimult(b, i)) continue;
      MPieceRec **e = polygonEntry(b, i);
      const int32_t r = sizeRank((*e)->garment, (*e)->sizeIndex);
      if (r < 0 || r >= count) continue;
      SimultRotationData *d = (SimultRotationData *)req->constraints[start + r].data;
      d->polygons[d->count++] = i;
    }
  } else if (b.m->rotationMode == 2) {
    SimultRotationData *cur = nullptr;
    MGarmentRec **curG = nullptr;
    int32_t curS = -1;
    for (int32_t i = 0; i < n; i++) {
      if (!takesPartInSimult(b, i)) continue;
      MPieceRec **e = polygonEntry(b, i);
      // A list covers one unbroken run of a garment and size among the polygons taking part. Sizes
      // 0, 0, 1, 0 of one garment give three lists: polygons 0 and 1, then 2, then 3.
      if (!cur || (*e)->garment != curG || (*e)->sizeIndex != curS) {
        if (k >= start + count) break;
        cur = newSimultList(n);
        if (!cur) return 0;
        put(cur);
        curG = (*e)->garment;
        curS = (*e)->sizeIndex;
      }
      cur->polygons[cur->count++] = i;
    }
  } else {
    for (MGarmentRec **g = b.doc ? (*b.doc)->garments : nullptr; g; g = (*g)->next) {
      if (isFlaggedGarment(g)) continue;
      for (int32_t s = 0; s < kMrkMaxSizes; s++) {
        if ((*g)->sizeQty[s] <= 0) continue;
        for (int32_t bundle = 0; bundle < (*g)->bundleCount; bundle++) {
          SimultRotationData *d = nullptr;
          for (int32_t i = 0; i < n; i++) {
            if (!takesPartInSimult(b, i)) continue;
            PatInstance **p = polygonPiece(b, i);
            MPieceRec **e = (*p)->entry;
            if ((*e)->garment != g || (*e)->sizeIndex != s || (*p)->bundle != bundle) continue;
            // Made at the first member, so a bundle without polygons uses no slot; as a polygon
            // matches one garment, size and bundle, the lists cannot outnumber the polygons.
            if (!d) {
              if (k >= start + count) return 1;
              d = newSimultList(n);
              if (!d) return 0;
              put(d);
            }
            d->polygons[d->count++] = i;
          }
        }
      }
    }
  }
  /* The lists keep room for the anchors of held members until the request is complete. */
  if (b.m->nestTurnWithAnchor)
    for (int32_t c = start; c < k; c++)
      trimSimultList((SimultRotationData *)req->constraints[c].data);
  return 1;
}

/* ---- Folds ---- */

int32_t countFolds(const NestBuild &b) {
  // On a folded marker any polygon may be marked by the pair builder, which has not run yet when
  // this counts, so all are counted.
  int32_t n = 0;
  for (int32_t i = 0; i < b.req->polyCount; i++) {
    MPieceRec **e = polygonEntry(b, i);
    if (b.fold || (e && !(*e)->partner && polygonOnFold(b, i))) n++;
  }
  return n;
}

// Needs the marks left by buildFoldPairs. An unpartnered piece on the fold gets its entry even
// when it is also in a left-right pair.
int buildFolds(NestBuild &b, int32_t start, int32_t count) {
  int32_t k = start;
  for (int32_t i = 0; i < b.req->polyCount && k < start + count; i++) {
    MPieceRec **e = polygonEntry(b, i);
    if (!b.foldMarks[i] && !(e && !(*e)->partner && polygonOnFold(b, i))) continue;
    FoldData *d = newRecord<FoldData>();
    if (!d) return 0;
    d->polygon = i;
    d->where = 0;
    d->y = 0.0;
    d->when = 1;
    b.req->constraints[k].type = FOLD;
    b.req->constraints[k].data = d;
    k++;
  }
  return 1;
}

}  // namespace

// The piece table has its own size, nestPieceRoom, so the index is checked against that and not
// against the polygon count.
PatInstance **polygonPiece(const NestBuild &b, int32_t i) {
  if (!b.m->nestPieceInsts || i < 0 || i >= b.m->nestPieceRoom) return nullptr;
  return b.m->nestPieceInsts[i];
}

bool polygonKept(const NestBuild &b, int32_t i) {
  PatInstance **p = polygonPiece(b, i);
  return p && ((*p)->flipParity & kNestKept);
}

uint8_t polygonOnFold(const NestBuild &b, int32_t i) {
  PatInstance **p = polygonPiece(b, i);
  if (!p) return 0;
  MPieceRec **e = (*p)->entry;
  NestGarmentRec *g = nestGarmentRec((*e)->garment);
  const int32_t piece = (*e)->pieceIndex;
  return g && piece >= 0 && piece < kMrkMaxPieces ? g->pieceOnFold[piece] : 0;
}

// entriesSoFar is an index into the whole array, not a count of pairs. Passing the builder's k
// works because the fold pairs are the first group and start at slot 0.
uint8_t isInFoldPair(int32_t polygon, int32_t entriesSoFar, const NestRequest *req) {
  if (!req || !nestFolded(req->marker) || !req->constraints) return 0;
  for (int32_t k = 0; k < entriesSoFar && k < req->constraintCount; k++) {
    if (req->constraints[k].type != LEFT_RIGHT) continue;
    const LeftRightData *d = (const LeftRightData *)req->constraints[k].data;
    if (d->left == polygon || d->right == polygon) return 1;
  }
  return 0;
}

uint8_t isRightOfFoldPair(int32_t polygon, int32_t entriesSoFar, const NestRequest *req) {
  if (!req || !nestFolded(req->marker) || !req->constraints) return 0;
  for (int32_t k = 0; k < entriesSoFar && k < req->constraintCount; k++) {
    if (req->constraints[k].type != LEFT_RIGHT) continue;
    if (((const LeftRightData *)req->constraints[k].data)->right == polygon) return 1;
  }
  return 0;
}

// Searches the whole array and does not test whether the marker is folded. For a pair of 4 and 6,
// asking for 4 gives 6 with isLeft 1, asking for 6 gives 4 with isLeft 0; -1 means no pair.
int32_t findFoldPartner(int32_t polygon, const NestRequest *req, uint8_t *isLeft) {
  if (isLeft) *isLeft = 0;
  if (!req || !req->constraints) return -1;
  for (int32_t k = 0; k < req->constraintCount; k++) {
    if (req->constraints[k].type != LEFT_RIGHT) continue;
    const LeftRightData *d = (const LeftRightData *)req->constraints[k].data;
    if (d->left == polygon) {
      if (isLeft) *isLeft = 1;
      return d->right;
    }
    if (d->right == polygon) return d->left;
  }
  return -1;
}

// Finds the first copy of the same entry at or after from that is neither kept nor already paired,
// or -1.
int32_t nextPairablePolygon(MPieceRec **entry, int32_t from, int32_t entriesSoFar,
                            const NestRequest *req) {
  if (!req) return -1;
  NestMarkerRec *m = nestMarkerRec(req->marker);
  for (int32_t i = from < 0 ? 0 : from; i < req->polyCount && i < m->nestPieceRoom; i++) {
    PatInstance **p = m->nestPieceInsts[i];
    if (!p || (*p)->entry != entry || ((*p)->flipParity & kNestKept)) continue;
    if (isInFoldPair(i, entriesSoFar, req)) continue;
    return i;
  }
  return -1;
}

// Goes over all pieces of the marker, without the section filter that the pair builder applies.
uint8_t hasPairedFoldEntry(MrkDoc **doc) {
  if (!nestFolded(doc)) return 0;
  for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
    if (!(*e)->partner || (*e)->requested <= 0) continue;
    NestGarmentRec *g = nestGarmentRec((*e)->garment);
    const int32_t piece = (*e)->pieceIndex;
    if (g && piece >= 0 && piece < kMrkMaxPieces && g->pieceOnFold[piece]) return 1;
  }
  return 0;
}

// Measures against the current marker, not one passed in, so that must be the marker being nested.
// A missing or empty outline counts as not wider, and so does a height equal to the fabric width.
uint8_t isWiderThanFabric(MPieceRec **entry) {
  MrkDoc **doc = gCurMarker;
  if (!entry || !doc) return 0;
  PieceOutlineRec **o = (*entry)->outline;
  if (!o || !outlineHoldsData(o)) return 0;
  const double height = ((*o)->box[3] - (*o)->box[1]) / kNestCoordFactor;
  return height > nestFabricWidth(doc);
}

int buildNestConstraints(NestRequest *req) {
  if (!req || !req->marker) return 0;
  NestBuild b{req, req->marker, nestMarkerRec(req->marker), nestFolded(req->marker), nullptr, 0};
  struct Group {
    int32_t (*count)(const NestBuild &);
    int (*build)(NestBuild &, int32_t, int32_t);
    int32_t n, start;
  };
  // The order matters twice: fold pairs must be built before folds, and the rotation pass below
  // addresses groups 1, 3 and 5 by position. A new group belongs at the end, or those indexes must
  // move too.
  Group groups[] = {{countFoldPairs, buildFoldPairs, 0, 0},
                    {countSimultRotations, buildSimultRotations, 0, 0},
                    {countFolds, buildFolds, 0, 0},
                    {countKeptPieces, buildKeptPieces, 0, 0},
                    {countKeepOutBand, buildKeepOutBand, 0, 0},
                    {countStripeLinks, buildStripeLinks, 0, 0},
                    {countZones, buildZones, 0, 0},
                    {countDividingLines, buildDividingLines, 0, 0}};
  int32_t total = 0;
  for (Group &g : groups) {
    // With 5 polygons on a folded marker and no simultaneous rotation, fold pairs get slots 0 to
    // 4, rotations none, and folds 5 to 9.
    g.start = total;
    g.n = g.count(b);
    total += g.n;
  }
  req->constraints = nullptr;
  req->constraintCount = 0;
  if (total == 0) return 1;
  req->constraints = (NestConstraint *)NewPtrClear((Size)total * (Size)sizeof(NestConstraint));
  if (allocFailed(req->constraints)) return 0;
  // Set before the builders run, because the pair lookups stop at constraintCount and would find
  // nothing while it is 0.
  req->constraintCount = total;
  for (int32_t k = 0; k < total; k++) req->constraints[k].type = -1;
  b.foldMarks = (uint8_t *)NewPtrClear((Size)(req->polyCount > 0 ? req->polyCount : 1));
  if (allocFailed(b.foldMarks)) return 0;
  for (Group &g : groups) {
    if (g.n > 0 && !g.build(b, g.start, g.n)) {
      DisposePtr((Ptr)b.foldMarks);
      // The request keeps its partly filled array here; slots not reached still have type -1.
      return 0;
    }
  }
  /* A group that must turn together cannot turn when one of its members is fixed at 0. */
  bool fixedMembers = false;
  // Covers groups 3 and 4, the kept pieces and the keep-out band.
  for (int32_t k = groups[3].start; k < groups[5].start; k++)
    if (req->constraints[k].type != -1) fixedMembers = true;
  if (fixedMembers) {
    for (int32_t k = groups[1].start; k < groups[1].start + groups[1].n; k++) {
      if (req->constraints[k].type != SIMULT_ROTATION) continue;
      SimultRotationData *d = (SimultRotationData *)req->constraints[k].data;
      bool fixed = false;
      // One fixed member fixes its whole list: with polygons 2, 3 and 7 and only 3 at 360, all
      // three end at 360.
      for (int32_t c = 0; c < d->count; c++) fixed = fixed || req->rotAngles[d->polygons[c]] == 360.0;
      if (fixed)
        for (int32_t c = 0; c < d->count; c++) req->rotAngles[d->polygons[c]] = 360.0;
    }
  }
  DisposePtr((Ptr)b.foldMarks);
  // Compacts in place and keeps the order; kept never passes k, so no entry is overwritten before
  // it is moved. The group start values no longer apply afterwards.
  int32_t kept = 0;
  for (int32_t k = 0; k < total; k++)
    if (req->constraints[k].type != -1) req->constraints[kept++] = req->constraints[k];
  req->constraintCount = kept;
  if (kept == 0) {
    DisposePtr((Ptr)req->constraints);
    req->constraints = nullptr;
  }
  return 1;
}
