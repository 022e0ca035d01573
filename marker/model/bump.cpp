/*
 * bump.cpp: the bump engine and the free distances (see bump.h).
 */
#include "marker/model/bump.h"

#include <math.h>

#include "marker/model/bumpbands.h"
#include "marker/model/bumphooks.h"
#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/matchcheck.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "marker/model/queries.h"
#include "marker/model/rayprobe.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/sound.h"
#include "services/ui/alerts.h"

namespace {

// Works out how far the selected pieces can slide along one axis, and carries out the slide.
// doBumpKey asks bumpSelectionDir for a move; that starts from the leading piece's distance to the
// edge and lets guide lines and neighbours replace it. Neighbours come from a BumpWalkRec, which
// must be begun, drained and ended; it reads the caller's limit through a pointer, so a nearer
// contact also shortens the search. Exact tests run from bumpAgainstPiece down to vertexPass,
// which casts the rays. Moves are in model units but limits in tenths of that, hence the factors
// of 10. freeDistanceDir reuses the walk for a point.
constexpr double kTol = 0.0001;
constexpr uint32_t kAllClearFlags = 0x1 | 0x40000;  /* overlap and broken-match option bits */

bool alongX(int dir) { return dir == 1 || dir == 2; }
bool towardsLow(int dir) { return dir == 1 || dir == 4; }

/* The travel of a displacement in the direction, in tenths (T units). */
double travelOf(int dir, DPoint m) {
  // The sign tells whether the displacement agrees with the direction: x = -250 gives 25 for
  // direction 1 but -25 for direction 2.
  switch (dir) {
    case 1: return -m.x / 10.0;
    case 2: return m.x / 10.0;
    case 4: return -m.y / 10.0;
    default: return m.y / 10.0;
  }
}

double alongOf(int dir, DPoint m) { return alongX(dir) ? m.x : m.y; }

MrkOptionRec *options() { return *(*gCurMarker)->options; }

// The result points into the handle's block, so it holds only while that block stays where it is.
const uint32_t *flagsOf(Handle h) { return h ? (const uint32_t *)*h : nullptr; }

/* Selected and not hidden. */
bool selectedVisible(PatInstance **p) {
  // Masking both bits and comparing with one checks in a single step that selected is set and
  // hidden is clear.
  return ((*p)->flags & (kInstSelected | kInstHidden)) == kInstSelected;
}

/* The moving piece put at position + d for a test, its box following; undone by restore. */
struct TrialMove {
  PatInstance **piece;
  DPoint position;
  int32_t left, right, top, bottom;
  TrialMove(PatInstance **p, DPoint d) : piece(p) {
    // The old values are stored rather than recomputed later, so the restore is exact and free of
    // rounding from adding and subtracting d.
    position = (*p)->position;
    left = (*p)->left;
    right = (*p)->right;
    top = (*p)->top;
    bottom = (*p)->bottom;
    (*p)->position.x += d.x;
    (*p)->position.y += d.y;
    // The box is rounded outwards so that the integer box still encloses the outline. Without
    // outline data the box keeps its old values and only the position moves.
    if (PieceOutlineRec **o = (*p)->outline; outlineHoldsData(o)) {
      const double *b = (*o)->box;
      (*p)->left = (int32_t)floor(b[0] + (*p)->position.x);
      (*p)->right = (int32_t)ceil(b[2] + (*p)->position.x);
      (*p)->top = (int32_t)floor(b[1] + (*p)->position.y);
      (*p)->bottom = (int32_t)ceil(b[3] + (*p)->position.y);
    }
    // Reported here and again in the destructor, because the restore changes the piece just as the
    // trial did.
    noteMrkListEdit();
  }
  ~TrialMove() {
    (*piece)->position = position;
    (*piece)->left = left;
    (*piece)->right = right;
    (*piece)->top = top;
    (*piece)->bottom = bottom;
    noteMrkListEdit();
  }
};

bool overlapsAfter(PatInstance **sel, PatInstance **cand, DPoint d) {
  // The result is computed before trial is destroyed, so the test sees the shifted piece and the
  // caller gets it back in place.
  TrialMove trial(sel, d);
  return piecesOverlapOneBuffer(sel, cand) != 0;
}

/* One pass of either kind: approach takes the nearest entry, escape the farthest exit. */
bool vertexPass(bool escape, bool forward, int dir, const PiecePolyRec *polyA,
                const PiecePolyRec *polyB, DPoint off, const uint32_t *flagsA,
                const uint32_t *flagsB, DPoint *best, bool haveBest) {
  const int opp = bumpOppositeDir(dir);
  /* The casting polygon, the one hit, and the ray. */
  const PiecePolyRec *caster = forward ? polyA : polyB, *target = forward ? polyB : polyA;
  const uint32_t *castFlags = forward ? flagsA : flagsB, *targetFlags = forward ? flagsB : flagsA;
  // Moving A in dir brings it to B just as moving B the other way would, so B's vertices cast in
  // the opposite direction.
  const int rayDir = forward ? dir : opp;
  // Approaching uses vertices flagged for the ray's own direction, escaping those flagged for the
  // reverse. Escaping to the right in the forward pass casts in direction 2 from vertices carrying
  // bit 1.
  const uint32_t select = (uint32_t)(escape ? bumpOppositeDir(rayDir) : rayDir);
  // Puts the caster's vertices into the target's frame. As off is A's position minus B's, it is
  // added to A's vertices and subtracted from B's.
  const DPoint shift = forward ? off : DPoint{-off.x, -off.y};
  const DPoint *cp = polyPoints(caster), *tp = polyPoints(target);
  // Returning haveBest rather than false keeps what an earlier pass found.
  if (!cp || !tp || !castFlags || !targetFlags) return haveBest;
  // Vertices and their flags are numbered from 1 here; index count is included.
  for (int32_t i = 1; i <= caster->count; i++) {
    if (!(castFlags[i] & select)) continue;
    const DPoint origin = {cp[i].x + shift.x, cp[i].y + shift.y};
    DPoint hit;
    bool side = false;
    const bool got = escape ? rayExitDir(rayDir, origin, target->count, tp, castFlags[i],
                                         targetFlags, &hit, &side)
                            : rayEntryDir(rayDir, origin, target->count, tp, castFlags[i],
                                          targetFlags, &hit, &side);
    // An approach accepts only hits with side set, an escape only those with it clear.
    if (!got || side == escape) continue;
    /* A displacement of A either way. */
    const DPoint d = forward ? DPoint{hit.x - origin.x, hit.y - origin.y}
                             : DPoint{origin.x - hit.x, origin.y - hit.y};
    // Only the component along the axis counts. Backward example for direction 2: B's vertex at x
    // = 100 hits A at 70, so d is 30 and A moves right by 30. Equal magnitudes keep the earlier
    // result.
    const double mag = fabs(alongOf(dir, d)), bestMag = fabs(alongOf(dir, *best));
    if (!haveBest || (escape ? mag > bestMag : mag < bestMag)) {
      *best = alongX(dir) ? DPoint{d.x, 0.0} : DPoint{0.0, d.y};
      haveBest = true;
    }
  }
  return haveBest;
}

/* The polygons the outline choice picks, with their flags; false after the internal message
   when one lacks its concavity data (or has no bump flags). */
bool choosePolygons(PieceOutlineRec **outlA, bool blockedA, PieceOutlineRec **outlB, bool blockedB,
                    bool forceBuffered, bool *usedPlain, const PiecePolyRec **pa,
                    const uint32_t **fa, const PiecePolyRec **pb, const uint32_t **fb) {
  *usedPlain = false;
  // Leaving here or at any later false means no polygons to test; the callers treat it like a
  // miss.
  if (!outlineHoldsData(outlA) || !outlineHoldsData(outlB)) return false;
  const PieceOutlineRec *a = *outlA, *b = *outlB;
  bool plainA = false, plainB = false;
  // Both plain flags start false, so forceBuffered, or no current marker, leads to both buffered
  // outlines.
  if (!forceBuffered) {
    switch (gCurMarker ? options()->showFlag : 1) {
      case 0:
        // The mixed choice needs plain polygons on both pieces and no block on either. One failing
        // condition makes both buffered, because the caller may later swap the roles and needs the
        // other plain polygon too.
        if (a->sew && b->sew && !blockedA && !blockedB) {
          plainA = true;
          *usedPlain = true;
        }
        break;
      case 2:
        // Here each piece is decided alone, and usedPlain stays false, so bumpAgainstPiece makes
        // no overlap trial afterwards.
        plainA = a->sew && !blockedA;
        plainB = b->sew && !blockedB;
        break;
      default: break;
    }
  }
  *pa = plainA ? a->sew : a->main;
  *fa = flagsOf(plainA ? a->sewBumpInfo : a->bumpInfo);
  *pb = plainB ? b->sew : b->main;
  *fb = flagsOf(plainB ? b->sewBumpInfo : b->bumpInfo);
  if (!*pa || !*pb) return false;
  if (!(*pa)->isconcave || !(*pb)->isconcave) {
    internalMessageC("new bump: isconcave data required.");
    return false;
  }
  // The rays cannot be cast without vertex flags, so a piece lacking them counts as no contact,
  // this time with no message.
  return *fa && *fb;
}

bool outlinePasses(bool escape, int dir, PieceOutlineRec **outlA, bool blockedA,
                   PieceOutlineRec **outlB, bool blockedB, bool *usedPlain, bool forceBuffered,
                   DPoint off, DPoint *move) {
  const PiecePolyRec *pa, *pb;
  const uint32_t *fa, *fb;
  if (!choosePolygons(outlA, blockedA, outlB, blockedB, forceBuffered, usedPlain, &pa, &fa, &pb,
                      &fb))
    return false;
  DPoint best = {0, 0};
  // Both passes are needed: first contact may be a vertex of A on an edge of B or a vertex of B on
  // an edge of A. The second pass competes with the first one's best.
  bool have = vertexPass(escape, true, dir, pa, pb, off, fa, fb, &best, false);
  have = vertexPass(escape, false, dir, pa, pb, off, fa, fb, &best, have);
  // On a miss the caller's *move stays untouched.
  if (have) *move = best;
  return have;
}

/* The gap between the moving box and a neighbour's box in the direction. */
int32_t boxGap(const BumpWalkRec *w, int32_t alongLo, int32_t alongHi) {
  // Positive when the neighbour lies wholly ahead, zero or less when the boxes touch or overlap
  // along the axis. Moving right, a box ending at 200 and a neighbour starting at 230 give 30.
  return towardsLow(w->dir) ? w->alongLo - alongHi : alongLo - w->alongHi;
}

bool nodeSkipped(MrkListNode **node) {
  // Selected pieces are left out because they travel with the moving piece and cannot stop it.
  PatInstance **p = (PatInstance **)(*node)->item;
  return !p || ((*p)->flags & (kInstSelected | kInstHidden));
}

// Neighbours come from the list of the opposite direction, while the selection uses the list of
// dir itself. The walk's early stops rely on this order bringing near pieces before far ones.
int neighbourOrder(int dir) { return bumpOppositeDir(dir); }

void beep(void) { SysBeep(1); }

/* The walk over the candidates of one moving box, calling visit for each admitted one. */
template <typename Visit>
void walkCandidates(BumpWalkRec *w, Visit visit) {
  // visit may lower the walk's limit, and the next step already searches with the new value.
  for (MrkListNode **n = nextBumpCandidate(w); n; n = nextBumpCandidate(w))
    visit((PatInstance **)(*n)->item);
}

}  // namespace

int bumpOppositeDir(int dir) {
  switch (dir) {
    case 1: return 2;
    case 2: return 1;
    case 4: return 8;
    case 8: return 4;
    // bumpSelectionDir also uses this 0 to recognise an invalid direction.
    default: return 0;
  }
}

int bumpDirForKey(int keyCode) {
  switch (keyCode) {
    case kKeyArrowLeft: return 1;
    case kKeyArrowRight: return 2;
    case kKeyArrowUp: return 4;
    case kKeyArrowDown: return 8;
    default: return 0;
  }
}

/* ---- Outline level ---- */

bool approachDistance(bool forward, int dir, const PiecePolyRec *polyA, const PiecePolyRec *polyB,
                      DPoint off, const uint32_t *flagsA, const uint32_t *flagsB, DPoint *best,
                      bool haveBest) {
  return vertexPass(false, forward, dir, polyA, polyB, off, flagsA, flagsB, best, haveBest);
}

bool escapeDistance(bool forward, int dir, const PiecePolyRec *polyA, const PiecePolyRec *polyB,
                    DPoint off, const uint32_t *flagsA, const uint32_t *flagsB, DPoint *best,
                    bool haveBest) {
  return vertexPass(true, forward, dir, polyA, polyB, off, flagsA, flagsB, best, haveBest);
}

bool approachOutlines(int dir, PieceOutlineRec **outlA, bool plainBlockedA,
                      PieceOutlineRec **outlB, bool plainBlockedB, bool *usedPlain,
                      bool forceBuffered, DPoint off, DPoint *move) {
  return outlinePasses(false, dir, outlA, plainBlockedA, outlB, plainBlockedB, usedPlain,
                       forceBuffered, off, move);
}

bool escapeOutlines(int dir, PieceOutlineRec **outlA, bool plainBlockedA, PieceOutlineRec **outlB,
                    bool plainBlockedB, bool *usedPlain, bool forceBuffered, DPoint off,
                    DPoint *move) {
  return outlinePasses(true, dir, outlA, plainBlockedA, outlB, plainBlockedB, usedPlain,
                       forceBuffered, off, move);
}

bool bumpOutlines(int dir, PieceOutlineRec **outlA, bool plainBlockedA, PieceOutlineRec **outlB,
                  bool plainBlockedB, bool *usedPlain, bool forceBuffered, DPoint off,
                  DPoint *move, bool overlapping) {
  return overlapping ? escapeOutlines(dir, outlA, plainBlockedA, outlB, plainBlockedB, usedPlain,
                                      forceBuffered, off, move)
                     : approachOutlines(dir, outlA, plainBlockedA, outlB, plainBlockedB,
                                        usedPlain, forceBuffered, off, move);
}

/* ---- Coarse level ---- */

void getNodeBoxInDir(int dir, MrkListNode **node, int32_t *crossLo, int32_t *crossHi,
                     int32_t *alongLo, int32_t *alongHi) {
  PatInstance **p = (PatInstance **)(*node)->item;
  if (alongX(dir)) {
    *crossLo = (*p)->top;
    *crossHi = (*p)->bottom;
    *alongLo = (*p)->left;
    *alongHi = (*p)->right;
  } else {
    *crossLo = (*p)->left;
    *crossHi = (*p)->right;
    *alongLo = (*p)->top;
    *alongHi = (*p)->bottom;
  }
}

// The search includes node itself, so a caller moving on must pass the next link. The box is
// written only when a node is found.
MrkListNode **nextSelNodeInDir(int dir, MrkListNode **node, int32_t *crossLo, int32_t *crossHi,
                               int32_t *alongLo, int32_t *alongHi) {
  for (; node; node = (*node)->next) {
    PatInstance **p = (PatInstance **)(*node)->item;
    if (!p || !selectedVisible(p)) continue;
    getNodeBoxInDir(dir, node, crossLo, crossHi, alongLo, alongHi);
    return node;
  }
  return nullptr;
}

void beginBumpWalk(BumpWalkRec *walk, int dir, int32_t crossLo, int32_t crossHi, int32_t alongLo,
                   int32_t alongHi, const double *reach, const BumpBandRec *handled) {
  walk->dir = dir;
  walk->crossLo = crossLo;
  walk->crossHi = crossHi;
  walk->alongLo = alongLo;
  walk->alongHi = alongHi;
  // The pointer is kept, not the value, so the limit must outlive the walk.
  walk->reach = reach;
  /* A copy that cannot be made leaves the walk without bookkeeping: it only tests more. */
  walk->bands = handled ? copyBumpBands(handled) : nullptr;
  walk->node = nullptr;
  walk->started = false;
}

void endBumpWalk(BumpWalkRec *walk) {
  freeBumpBands(walk->bands);
  // Cleared so that no freed list stays reachable through the walk.
  walk->bands = nullptr;
}

MrkListNode **firstCandidateNode(BumpWalkRec *w) {
  if (!gCurMarker) return nullptr;
  for (MrkListNode **n = placedList(neighbourOrder(w->dir), gCurMarker); n; n = (*n)->next) {
    if (nodeSkipped(n)) continue;
    int32_t cLo, cHi, aLo, aHi;
    getNodeBoxInDir(w->dir, n, &cLo, &cHi, &aLo, &aHi);
    // Pieces lying wholly behind the moving box are passed over; those overlapping it along the
    // axis still count, since they may need an escape.
    const bool alongInWay = towardsLow(w->dir) ? aLo < w->alongHi : aHi > w->alongLo;
    if (!alongInWay || cHi <= w->crossLo || cLo >= w->crossHi) continue;
    const double t = *w->reach;
    // The limit is in tenths, so a limit of 3 ends the search at a gap of 30 units. Ending it
    // instead of skipping one node relies on the list order: later nodes are no nearer.
    if (t != -1.0 && boxGap(w, aLo, aHi) >= 10.0 * t) return nullptr;
    return n;
  }
  return nullptr;
}

// Cross range is not checked here; admitCandidate does that for each node delivered.
MrkListNode **nextCandidateNode(BumpWalkRec *w, MrkListNode **node) {
  for (MrkListNode **n = (*node)->next; n; n = (*n)->next) {
    if (nodeSkipped(n)) continue;
    int32_t cLo, cHi, aLo, aHi;
    getNodeBoxInDir(w->dir, n, &cLo, &cHi, &aLo, &aHi);
    const int32_t gap = boxGap(w, aLo, aHi);
    const double t = *w->reach;
    // Overlapping or touching boxes never end the walk, whatever the limit, as an overlap further
    // on must still be found.
    if (gap > 0 && t != -1.0 && gap >= 10.0 * t) return nullptr;
    // The head band holds the spans of every recorded piece. If they close the whole cross range
    // and this piece lies behind them all, so do the ones after it.
    if (w->bands && bandHidesAll(w->bands, w->crossLo, w->crossHi) &&
        !reachesPastBand(w->dir, w->bands, aLo, aHi))
      return nullptr;
    return n;
  }
  return nullptr;
}

bool admitCandidate(BumpWalkRec *w, MrkListNode **node) {
  int32_t cLo, cHi, aLo, aHi;
  getNodeBoxInDir(w->dir, node, &cLo, &cHi, &aLo, &aHi);
  if (cHi < w->crossLo || cLo > w->crossHi) return false;
  // Only the part facing the moving box matters: a neighbour spanning 150 to 260 before a box
  // spanning 100 to 200 counts as 150 to 200. Mere contact leaves an empty range and is rejected.
  const int32_t lo = cLo < w->crossLo ? w->crossLo : cLo;
  const int32_t hi = cHi > w->crossHi ? w->crossHi : cHi;
  if (lo >= hi) return false;
  /* A piece beside or inside the moving box is always tested. */
  if (towardsLow(w->dir) ? aHi > w->alongLo : aLo < w->alongHi) return true;
  // The cover is looked up before this piece is added, and only admitted pieces join the bands.
  if (bandHidesSpan(findCoverBand(w->dir, w->bands, aLo, aHi), lo, hi)) return false;
  // If memory runs out the list comes back nil and the walk carries on without bookkeeping.
  w->bands = addSpanToBands(w->dir, lo, hi, aLo, aHi, w->bands);
  return true;
}

MrkListNode **nextBumpCandidate(BumpWalkRec *w) {
  for (;;) {
    MrkListNode **n;
    if (!w->started) {
      w->started = true;
      n = firstCandidateNode(w);
    } else {
      n = w->node ? nextCandidateNode(w, w->node) : nullptr;
    }
    // Stored before the admission test so that a rejected node is still stepped past. Once it is
    // nil, further calls keep returning nil.
    w->node = n;
    if (!n) return nullptr;
    if (admitCandidate(w, n)) return n;
  }
}

/* ---- Selection level ---- */

bool pieceBlocksPlain(PatInstance **piece) {
  MPieceRec **e = (*piece)->entry;
  MGarmentRec **g = e ? (*e)->garment : nullptr;
  // A missing entry gives -1, which the range check refuses before pieceFlags is indexed.
  const int32_t i = e ? (*e)->pieceIndex : -1;
  return g && i >= 0 && i < kMrkMaxPieces && ((*g)->pieceFlags[i] & kPieceTestMainOutline);
}

bool edgeTravel(int dir, PatInstance **piece, double *limit, DPoint *move) {
  PieceOutlineRec **o = (*piece)->outline;
  if (!gCurMarker || !outlineHoldsData(o)) return false;
  const double *b = (*o)->box;
  const DPoint p = (*piece)->position;
  const MrkDRect fabric = options()->fabricRect;
  DPoint m = {0, 0};
  switch (dir) {
    // The outline box is relative to the piece, so its position is added to reach marker
    // coordinates. With the fabric's left at 0, a box edge at 5 and position 95, the move is -100
    // and the travel 10.
    case 1: m.x = fabric.left - b[0] - p.x; break;
    case 2: m.x = markerUsedLength() - b[2] - p.x; break;
    case 4: m.y = fabric.top - b[1] - p.y; break;
    case 8: m.y = fabric.bottom - b[3] - p.y; break;
    default: return false;
  }
  const double t = travelOf(dir, m);
  // A piece already at the edge returns false with both outputs unchanged; bumpSelectionDir relies
  // on that to refuse the move.
  if (fabs(t) < kTol) return false;
  *limit = t;
  *move = m;
  return true;
}

void applyBumpGap(int dir, DPoint *move, double gap, bool escaping) {
  // A positive gap always ends with more room: moving right by 80 with gap 5 becomes 75 on
  // approach and 85 on escape.
  if (escaping) gap = -gap;
  switch (dir) {
    case 1: move->x += gap; break;
    case 2: move->x -= gap; break;
    case 4: move->y += gap; break;
    case 8: move->y -= gap; break;
    default: break;
  }
}

bool bumpAgainstPiece(PatInstance **cand, bool candPlainBlocked, PatInstance **sel,
                      bool selPlainBlocked, DPoint off, int dir, DPoint *move, double *limit,
                      int *overlapping, bool forceTake) {
  PieceOutlineRec **so = (*sel)->outline, **co = (*cand)->outline;
  bool usedPlain = false;
  DPoint m1 = {0, 0};
  const bool r = bumpOutlines(dir, so, selPlainBlocked, co, candPlainBlocked, &usedPlain, false,
                              off, &m1, *overlapping != 0);
  if (!r) return false;
  if (usedPlain && overlapsAfter(sel, cand, m1)) {
    /* The plain outline slid into the neighbour's buffer, or the buffer into its outline: try
       the neighbour's plain outline against this buffer the other way round, else both
       buffers. */
    bool usedPlain2 = false;
    DPoint m2 = {0, 0};
    // The roles are swapped, so the direction and the offset are reversed too. The answer is a
    // displacement of the neighbour and is negated before it is tried on the selected piece.
    const bool r2 = bumpOutlines(bumpOppositeDir(dir), co, candPlainBlocked, so, selPlainBlocked,
                                 &usedPlain2, false, DPoint{-off.x, -off.y}, &m2,
                                 *overlapping != 0);
    bool still = true;
    if (r2 && usedPlain2) {
      m2 = DPoint{-m2.x, -m2.y};
      still = overlapsAfter(sel, cand, m2);
    }
    // Both buffered outlines are the last resort, when the swapped attempt failed, was not mixed
    // or still overlaps. If they give nothing either, the first move stands.
    if (!r2 || !usedPlain2 || still) {
      DPoint m3 = {0, 0};
      if (bumpOutlines(dir, so, selPlainBlocked, co, candPlainBlocked, &usedPlain2, true, off,
                       &m3, *overlapping != 0))
        m1 = m3;
    } else {
      m1 = m2;
    }
  }
  const double t = travelOf(dir, m1);
  // The first overlap must replace the limit even when its travel is longer, because that limit
  // came from an approach. After that only a shorter travel wins, and -1 means nothing to beat.
  const bool take = (*overlapping && forceTake) || *limit == -1.0 || t < *limit;
  if (take) {
    *limit = t;
    *move = m1;
  }
  return r;
}

int bumpSelectionDir(int dir, DPoint *move, int *overlapping) {
  if (!gCurMarker || !bumpOppositeDir(dir)) return 0;
  double limit = -1.0;
  *move = DPoint{0, 0};
  int32_t cLo, cHi, aLo, aHi;
  // The list for dir brings the foremost selected piece first. The selection moves as one, so that
  // piece alone decides the distance to the edge.
  MrkListNode **lead = nextSelNodeInDir(dir, placedList(dir, gCurMarker), &cLo, &cHi, &aLo, &aHi);
  if (!lead) {
    beep();
    return 0;
  }
  PatInstance **leader = (PatInstance **)(*lead)->item;
  DPoint edgeMove = {0, 0};
  if (!edgeTravel(dir, leader, &limit, &edgeMove)) {
    // At the left, top or bottom edge there is no room left. To the right the used length is no
    // wall, so the search goes on without a limit.
    if (dir != 2) {
      beep();
      return 0;
    }
    limit = -1.0;
  } else {
    *move = edgeMove;
  }
  // Kept so that the code below can tell whether something other than the edge set the limit.
  double edge = limit;

  BumpBandRec *handled = nullptr;
  for (MrkListNode **sn = lead; sn;
       sn = nextSelNodeInDir(dir, (*sn)->next, &cLo, &cHi, &aLo, &aHi)) {
    PatInstance **s = (PatInstance **)(*sn)->item;
    guideLineGap(dir, s, &limit, move);
    const bool sBlocked = pieceBlocksPlain(s);
    BumpWalkRec walk;
    beginBumpWalk(&walk, dir, cLo, cHi, aLo, aHi, &limit, handled);
    walkCandidates(&walk, [&](PatInstance **c) {
      bool forceTake = false;
      if (!*overlapping) {
        // The flag check comes first and spares the overlap test for pairs where neither piece is
        // marked as overlapping.
        if ((((*s)->flags | (*c)->flags) & kInstOverlaps) && piecesOverlap(s, c)) {
          *overlapping = 1;
          forceTake = true;
        }
      } else if (!piecesOverlap(s, c)) {
        return;
      }
      const DPoint off = {(*s)->position.x - (*c)->position.x,
                          (*s)->position.y - (*c)->position.y};
      bumpAgainstPiece(c, pieceBlocksPlain(c), s, sBlocked, off, dir, move, &limit, overlapping,
                       forceTake);
    });
    endBumpWalk(&walk);
    /* The trailing pieces need not test what this one hides. */
    handled = addSpanToBands(dir, cLo, cHi, aLo, aHi, handled);
  }
  freeBumpBands(handled);
  // Still unset when moving right with nothing in the way.
  if (limit == -1.0) {
    beep();
    return 0;
  }

  const bool escaping = *overlapping != 0;
  const uint8_t mode = options()->matchMode;
  // The gap applies to contacts with pieces or guide lines, not to a stop at the edge itself.
  if (limit != edge && (mode == 1 || mode == 2)) {
    const MrkParamRec *prm = *(*gCurMarker)->params;
    // A stored value of 40 gives 20 model units, positive in mode 1 to keep distance and negative
    // in mode 2 to overlap.
    const double gap = mode == 1 ? 5.0 * (prm->gapValueA / 10.0) : -5.0 * (prm->gapValueB / 10.0);
    const double before = limit;
    // Limit and move must change together, the limit by a tenth. A limit of 12 with gap 20 becomes
    // 10 on approach and 14 on escape.
    limit += escaping ? gap / 10.0 : -gap / 10.0;
    applyBumpGap(dir, move, gap, escaping);
    // With 10 units of room and a gap of 20 the limit goes from 1 to -1: the selection backs off
    // by 10. Direction and edge are then taken anew for that way.
    if ((before < 0) != (limit < 0) && limit != 0) {
      /* The gap turned the move round: it may not run past the edge behind. */
      dir = bumpOppositeDir(dir);
      double back = -1.0;
      if (!edgeTravel(dir, leader, &back, &edgeMove)) {
        if (dir != 2) {
          beep();
          return 0;
        }
        back = -1.0;
      }
      edge = back;
      // Backing off further than the edge behind allows is cut to that edge, with a beep but still
      // as a valid move.
      if (dir != 2 && edge < -limit) {
        beep();
        *move = edgeMove;
      }
    }
  }
  if (fabs(limit) < kTol) {
    beep();
    return 0;
  }
  // Pushing out of a neighbour stops at the edge when that is nearer, except to the right.
  if (escaping && dir != 2 && edge < limit) *move = edgeMove;
  return 1;
}

bool doBumpKey(int keyCode, bool toggleGap) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return false;
  bool pieces = false, lines = false;
  MrkCursor c;
  // Stops at the first visible selected piece; only its existence matters.
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &c); p && !pieces;
       p = getNextPatInstance(&c))
    pieces = selectedVisible(p);
  for (GuideLineRec **g = (*doc)->guides; g && !lines; g = (*g)->next)
    lines = isGuideLineSelectedLive(g);
  const int dir = bumpDirForKey(keyCode);
  // Other keys leave silently, before any beep.
  if (!dir) return false;
  if (!pieces && !lines) {
    beep();
    return false;
  }
  if (!pieces) return bumpSelectedGuideLines(dir);

  MrkStateRec **st = (*(*doc)->patDoc)->state;
  (void)getSelectionRect(0, 0, 0);
  // A folded selection may slide only along x, unless fabric layout 3 hands the step across to its
  // hook.
  if (((*st)->selectionKind & kMrkSelFolded) && !alongX(dir)) {
    if ((*(*doc)->params)->fabricLayout == 3) return gBumpHooks.stepSelectionAcross(dir);
    beep();
    return false;
  }

  if (CursHandle watch = GetCursor(watchCursor)) SetCursor(*watch);
  const uint8_t mode = options()->matchMode;
  // The option is changed only for the computation and put back before the result is examined, so
  // no exit leaves it altered. Mode 0 becomes 1, any other becomes 0.
  if (toggleGap) options()->matchMode = mode == 0 ? 1 : 0;
  DPoint move = {0, 0};
  int overlapping = 0;
  const int done = bumpSelectionDir(dir, &move, &overlapping);
  options()->matchMode = mode;
  if (!done) {
    InitCursor();
    return false;
  }
  bool recheck = overlapping != 0 || mode == 2;
  if (mode == 3) {
    // Matching gets the move by pointer and can still cancel it, as nothing has been moved yet.
    if (!matchSelectionInDirection(dir, &move, overlapping)) {
      InitCursor();
      return false;
    }
    recheck = true;
  }

  WindowPtr window = gMrkShellHooks.findMarkerWindow(doc);
  // Invalidated before and after the move, so both the old and the new area are redrawn.
  gMrkShellHooks.invalSelection(doc);
  moveSelected(move.x, move.y);
  // The positions have changed, and the walks depend on sorted lists.
  gPlacedHooks.resortInstanceLists(doc);
  gMrkShellHooks.invalSelection(doc);
  // Selected guide lines follow the pieces only while guides are shown.
  if (((*st)->flags & kMrkStateGuidesShown) && lines) {
    int32_t h = 0, v = 0;
    gMarkerQueryHooks.getMarkerOrigin(window, &h, &v);
    invalSelectedGuideLines(h, v, 3);
    moveSelectedGuideLines(move.x, move.y);
    invalSelectedGuideLines(h, v, 3);
  }
  gMrkShellHooks.invalStatusStrip(window);
  options()->flags &= ~kAllClearFlags;
  gMrkShellHooks.markSelection();
  gMrkShellHooks.recordMoveUndo(move.x, move.y);
  // Needed after an escape, in mode 2, which overlaps on purpose, and after matching, which may
  // alter the move.
  if (recheck) checkSelectionOverlap();
  InitCursor();
  return true;
}

/* ---- Free distances ---- */

void freeDistanceDir(DPoint p, int dir, double *dist) {
  const double ax = alongX(dir) ? p.x : p.y, cx = alongX(dir) ? p.y : p.x;
  double best = -1.0;
  DPoint bestHit = {0, 0}, bestPos = {0, 0};
  BumpWalkRec walk;
  // The point becomes a box about two units wide, since the walk's strict comparisons would reject
  // an empty range.
  beginBumpWalk(&walk, dir, (int32_t)(cx - 1), (int32_t)(cx + 1), (int32_t)(ax - 1),
                (int32_t)(ax + 1), &best, nullptr);
  walkCandidates(&walk, [&](PatInstance **c) {
    PieceOutlineRec **o = (*c)->outline;
    if (!outlineHoldsData(o) || !(*o)->main) return;
    const PiecePolyRec *poly = (*o)->main;
    const uint32_t *flags = flagsOf((*o)->bumpInfo);
    const DPoint pos = (*c)->position;
    // Shifting the point into the piece's frame saves moving every vertex.
    const DPoint q = {p.x - pos.x, p.y - pos.y};
    DPoint hit;
    bool side;
    if (!flags || !rayAnyDir(dir, q, poly->count, polyPoints(poly), 0xFFFF, flags, &hit, &side))
      return;
    // Kept in tenths because best doubles as the walk's limit. Looking left from 80 with a hit at
    // 50 gives 3.
    const double d = (towardsLow(dir) ? alongOf(dir, q) - alongOf(dir, hit)
                                      : alongOf(dir, hit) - alongOf(dir, q)) / 10.0;
    if (best == -1.0 || d < best) {
      best = d;
      bestHit = hit;
      bestPos = pos;
    }
  });
  endBumpWalk(&walk);
  // With no piece in the way the border answers, always measured from the point in the direction
  // looked.
  if (best == -1.0) {
    switch (dir) {
      case 1: *dist = p.x; break;
      case 2: *dist = markerUsedLength() - p.x; break;
      case 4: *dist = p.y; break;
      default: *dist = options()->fabricRect.bottom - p.y; break;
    }
    return;
  }
  // Point minus hit, both in marker coordinates: to the right, from 100 to a hit at 130, gives
  // -30. Read the magnitude, not the sign.
  const DPoint d = {p.x - bestPos.x - bestHit.x, p.y - bestPos.y - bestHit.y};
  *dist = alongOf(dir, d);
}

void freeDistances4(DPoint p, double *up, double *down, double *right, double *left) {
  freeDistanceDir(p, 1, left);
  freeDistanceDir(p, 2, right);
  freeDistanceDir(p, 4, up);
  freeDistanceDir(p, 8, down);
}
