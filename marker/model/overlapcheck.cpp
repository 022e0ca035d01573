/*
 * overlapcheck.cpp: the overlap, off-fabric and placement checks (see overlapcheck.h). The
 * clipping is clipoutline.h's over platform/polyclip; the candidates come from the band queries
 * of placedlists.h.
 */
#include "marker/model/overlapcheck.h"

#include <algorithm>
#include <cmath>

#include "marker/model/clipoutline.h"
#include "marker/model/matchcheck.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/windows.h"
#include "services/ui/alerts.h"
#include "services/ui/questions.h"
#include "services/util/hooktrace.h"

namespace {

// Stands in two slots of gOverlapHooks, invalSelection and invalStatusStrip, so its trace does not
// tell which of the two was called.
void noAction(void) {
  traceHookDefault("gOverlapHooks.noAction");
}
/* The shell installs these three at start-up. */
void noSelectionTaken(void) { traceHookDefault("gOverlapHooks.selectionChanged"); }
void noScroll(void) { traceHookDefault("gOverlapHooks.scrollToSelection"); }
void noRedraw(void) { traceHookDefault("gOverlapHooks.redrawMarker"); }

/* The overlap area test's tolerances: the narrowest sliver (model units) and the least area
   (square centimetres) that count. */
constexpr double kSliver = 0.05;
constexpr double kMinArea = 0.004;
/* How far the common box of two outlines is widened before both are cut down to it (model
   units); any margin keeps the overlap exact. */
constexpr double kBoxMargin = 1.0;
// An edge may pass the fabric's border by less than this before the piece counts as off the
// fabric.
constexpr double kFabricTol = 0.0025;
constexpr int kMessageAlertId = 502;

// Reads gCurMarker without a test, here and in params(), so a function must have checked the
// current marker before it calls either one.
MrkOptionRec *options() { return *(*gCurMarker)->options; }
MrkParamRec *params() { return *(*gCurMarker)->params; }

bool flagged(PatInstance **p, uint8_t bit) { return ((*p)->flags & bit) != 0; }

/* The polygon the piece is tested on: the plain one when it exists and the garment does not ask
   for the main one. */
const PiecePolyRec *testPolygon(PatInstance **p, int *plain) {
  *plain = 0;
  PieceOutlineRec **o = (*p)->outline;
  if (!o) return nullptr;
  // A piece without an entry gets no garment and index -1, so no garment flag is read and the
  // plain polygon is preferred.
  MPieceRec **e = (*p)->entry;
  MGarmentRec **g = e ? (*e)->garment : nullptr;
  const int32_t i = e ? (*e)->pieceIndex : -1;
  const bool wantsMain =
      g && i >= 0 && i < kMrkMaxPieces && ((*g)->pieceFlags[i] & kPieceTestMainOutline);
  if ((*o)->sew && !wantsMain) {
    *plain = 1;
    return (*o)->sew;
  }
  // This may be nil as well; polygonsOverlap then answers 0, so a piece without a polygon overlaps
  // nothing.
  return (*o)->main;
}

bool setAsideGrouped(PatInstance **p) {
  MPieceRec **e = (*p)->entry;
  MGarmentRec **g = e ? (*e)->garment : nullptr;
  return g && ((*g)->flags & kGarmentSetAside) && (*p)->groupNext;
}

/* A pair of a set-aside grouped piece with a member of its own group is not tested. */
bool pairSkipped(PatInstance **a, PatInstance **b) {
  // Membership of a common group is asked only when one of the two is set aside and grouped. Two
  // members of an ordinary group are tested against each other like strangers.
  if (!setAsideGrouped(a) && !setAsideGrouped(b)) return false;
  // Without the hook nothing is skipped and the pair is tested.
  return gPlacedHooks.inSameGroup && gPlacedHooks.inSameGroup(a, b);
}

/* Entry n of the message list shown in the message alert in the style, and recorded. */
void showListMessage(short n, short style) {
  Str255 text;
  GetIndString(text, kMessageStrList, n);
  const unsigned char empty[] = {0};
  // The message is recorded before the test below, so the record has it even when no alert can be
  // shown.
  alertLogRecordOwn(n, text, empty);
  if (!alertsCanShow()) return;
  ParamText(text, empty, empty, empty);
  showAlertKind(kMessageAlertId, style);
}

void setCursorTo(short id) {
  if (id == 0) {
    InitCursor();
    return;
  }
  // When the cursor resource cannot be loaded, the present cursor stays.
  if (CursHandle c = GetCursor(id)) SetCursor(*c);
}

/* Clears the selection of every placed piece. */
void clearPieceSelection(void) {
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c))
    (*p)->flags &= (uint8_t)~kInstSelected;
  gOverlapHooks.invalSelection();
}

/* Calls visit(b) for every visible piece whose box overlaps a's strictly, until it gives true. */
template <typename Visit>
void forEachBoxCandidate(PatInstance **a, Visit visit) {
  // The box is read once, before the walk. The piece a can come up as its own candidate, so each
  // visitor screens it out: the two checks that work with the selection by the selected bit, the
  // other two by comparing handles.
  const double l = (*a)->left, t = (*a)->top, r = (*a)->right, b = (*a)->bottom;
  int dir = 2;
  MrkCursor q;
  // The first call gets dir by address and may change it; the later calls must be given that same
  // value to continue the walk.
  for (PatInstance **p = firstPatInstanceInRect(gCurMarker, l, t, r, b, &dir, &q); p;
       p = nextPatInstanceInRect(gCurMarker, l, t, r, b, dir, &q))
    if (visit(p)) return;
}

bool matchingOn(void) { return params()->matchX || params()->matchY; }

void noSourcesCheck(MrkDoc **) {
  traceHookDefault("gOverlapHooks.noSourcesCheck");
}

}  // namespace

// The initialiser goes by position, so its order must follow the struct's fields. The checks call
// these slots without a nil test, which is why each holds a function from the start.
OverlapHooks gOverlapHooks = {noAction, noSelectionTaken, noScroll, noRedraw, noAction, noSourcesCheck};

PatInstance **setOverlapBit(PatInstance **inst) {
  if (inst) (*inst)->flags |= kInstOverlaps;
  return inst;
}

PatInstance **clearOverlapBit(PatInstance **inst) {
  if (inst) (*inst)->flags &= (uint8_t)~kInstOverlaps;
  return inst;
}

// Lays both polygons at their pieces' positions, cuts them down to their common box, intersects
// them and measures what is left. The plain flags and the outlines are accepted but not used; only
// the polygons and the positions decide.
int polygonsOverlap(const PiecePolyRec *polyA, const PiecePolyRec *polyB, int, int,
                    PieceOutlineRec **, PieceOutlineRec **, PatInstance **a, PatInstance **b) {
  if (!polyA || !polyB || !a || !b) return 0;
  // All three start out empty, because r is freed at the end even when the boxes lie apart and the
  // clipper never ran.
  ClipPolygon ca{}, cb{}, r{};
  polyToClipPolygon(polyA, (*a)->position, &ca);
  polyToClipPolygon(polyB, (*b)->position, &cb);
  /* The overlap lies inside both boxes: cut both outlines down to the common box (a little
     wider, so that an edge on its border is not cut at a rounding) before the clipper runs. */
  double boxA[4], boxB[4];
  int over = 0;
  if (clipPolygonBox(&ca, boxA) && clipPolygonBox(&cb, boxB)) {
    // Entries 0 and 1 are the low x and y, 2 and 3 the high ones. With A from x 0 to 10 and B from
    // 8 to 20, the common part 8 to 10 is widened to 7 to 11.
    const double box[4] = {std::max(boxA[0], boxB[0]) - kBoxMargin, std::max(boxA[1], boxB[1]) - kBoxMargin,
                           std::min(boxA[2], boxB[2]) + kBoxMargin, std::min(boxA[3], boxB[3]) + kBoxMargin};
    // Boxes far enough apart give an inverted common box and no overlap: with A ending at 10 and B
    // starting at 15, the low side is 14 and the high side 11. Boxes less than two margins apart
    // still pass and are left to the clipper.
    if (box[0] < box[2] && box[1] < box[3]) {
      cutClipPolygonToBox(&ca, box);
      cutClipPolygonToBox(&cb, box);
      clipPolygons(kClipIntersection, &ca, &cb, &r);
      // The intersection must exceed the tolerances, so pieces that merely touch, or share a
      // hair's breadth along an edge, do not count.
      over = overlapAreaExceeds(&r, kSliver, kMinArea) ? 1 : 0;
    }
  }
  freeClipPolygon(&ca);
  freeClipPolygon(&cb);
  freeClipPolygon(&r);
  return over;
}

// Both pieces must be non-nil, since they are read before polygonsOverlap makes its own test. A
// piece without an outline yields no polygon and so the answer 0.
int piecesOverlap(PatInstance **a, PatInstance **b) {
  int plainA = 0, plainB = 0;
  const PiecePolyRec *pa = testPolygon(a, &plainA), *pb = testPolygon(b, &plainB);
  return polygonsOverlap(pa, pb, plainA, plainB, (*a)->outline, (*b)->outline, a, b);
}

int piecesOverlapOneBuffer(PatInstance **a, PatInstance **b) {
  if (!(*a)->outline || !(*b)->outline) return 0;
  int plainA = 0, plainB = 0;
  const PiecePolyRec *ta = testPolygon(a, &plainA), *tb = testPolygon(b, &plainB);
  const PiecePolyRec *ma = (*(*a)->outline)->main, *mb = (*(*b)->outline)->main;
  // The two test polygons are never held against each other here; each is held against the other
  // piece's main polygon, and one hit is enough. When neither piece has a plain polygon, both
  // calls compare the same pair.
  if (polygonsOverlap(ta, mb, plainA, 0, (*a)->outline, (*b)->outline, a, b)) return 1;
  return polygonsOverlap(ma, tb, 0, plainB, (*a)->outline, (*b)->outline, a, b) ? 1 : 0;
}

void checkSelectionOverlap(void) {
  if (!gCurMarker) return;
  // A selected piece's bit tells about its present place: no earlier answer carries over.
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c))
    if (flagged(p, kInstSelected)) clearOverlapBit(p);
  // Ends both walks at the first overlap: the visitor's true stops the inner one, this flag the
  // outer one.
  bool found = false;
  for (PatInstance **a = getFirstPatInstance(kOrderLeft, gCurMarker, &c); a && !found;
       a = getNextPatInstance(&c)) {
    if (!flagged(a, kInstSelected) || flagged(a, kInstHidden)) continue;
    forEachBoxCandidate(a, [&](PatInstance **b) {
      // Only unselected neighbours count, since the selected pieces move together. This also drops
      // the piece itself.
      if (flagged(b, kInstSelected)) return false;
      if (!pairSkipped(a, b) && piecesOverlap(a, b)) {
        // One overlap marks the whole selection, including members that were tested before and
        // found clear. The unselected piece that was hit is not marked.
        forEachSelected([](PatInstance **p, MrkDoc **) { return setOverlapBit(p) ? 1 : 1; },
                        gCurMarker);
        options()->flags |= kMrkOptOverlap;
        found = true;
        return true;
      }
      clearOverlapBit(a);
      return false;
    });
  }
  if (!found) options()->flags &= ~(uint32_t)kMrkOptOverlap;
  // The broken-match flag is touched only while matching is on in at least one direction.
  if (!matchingOn()) return;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextVisPatInstance(&c)) {
    if (!flagged(p, kInstSelected)) continue;
    if (!checkPieceMatches(p)) {
      // One broken match settles the answer; the return keeps the flag from being cleared again
      // below.
      options()->flags |= kMrkOptMatchBroken;
      return;
    }
  }
  options()->flags &= ~(uint32_t)kMrkOptMatchBroken;
}

void checkAllOverlaps(void) {
  if (!gCurMarker) return;
  MrkCursor c;
  // All bits go first, because the walk below only sets bits and would otherwise keep answers from
  // earlier positions.
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c))
    clearOverlapBit(p);
  options()->flags &= ~(uint32_t)kMrkOptOverlap;
  // Each piece is selected when the walk reaches it, so every pair is tested once.
  clearPieceSelection();
  for (PatInstance **a = getFirstVisPatInstance(kOrderLeft, gCurMarker, &c); a;
       a = getNextVisPatInstance(&c)) {
    (*a)->flags |= kInstSelected;
    forEachBoxCandidate(a, [&](PatInstance **b) {
      // The selected bit serves as a mark for pieces already walked. With A, B and C, A is tested
      // against B and C, then B against C alone, because A is selected by then. The visitor
      // answers false even after a hit, so every overlapping piece gets its bit, unlike in
      // checkSelectionOverlap.
      if (flagged(b, kInstSelected) || pairSkipped(a, b) || !piecesOverlap(a, b)) return false;
      setOverlapBit(a);
      setOverlapBit(b);
      options()->flags |= kMrkOptOverlap;
      return false;
    });
  }
  // Takes the marks off again; the selection from before the check is not brought back, and the
  // shell is told so next.
  clearPieceSelection();
  gOverlapHooks.selectionChanged();
}

int anyPiecesOverlap(MrkDoc **doc) {
  if (!doc) return 0;
  // The candidate walk reads gCurMarker, so the given marker takes its place for the search. The
  // loop below has no early return, as the saved marker must be put back on every path.
  MrkDoc **saved = gCurMarker;
  gCurMarker = doc;
  bool found = false;
  MrkCursor c;
  for (PatInstance **a = getFirstVisPatInstance(kOrderLeft, doc, &c); a && !found;
       a = getNextVisPatInstance(&c))
    forEachBoxCandidate(a, [&](PatInstance **b) {
      // Nothing is marked as walked here, so a pair that does not overlap may be tested once from
      // each side; that is the price of leaving the pieces unchanged.
      found = b != a && !pairSkipped(a, b) && piecesOverlap(a, b);
      return found;
    });
  gCurMarker = saved;
  return found ? 1 : 0;
}

PatInstance **nearestOverlapping(PatInstance **inst, DPoint *vector) {
  *vector = {0, 0};
  // The vector is already zero at this point, so a caller gets a defined value along with nil.
  if (!gCurMarker || !inst || !(*inst)->outline) return nullptr;
  auto centre = [](PatInstance **p) {
    // The box is relative to the piece, hence the added position: a box from (0, 0) to (10, 4) on
    // a piece at (100, 50) has its centre at (105, 52).
    const double *b = (*(*p)->outline)->box;
    return DPoint{(b[0] + b[2]) / 2 + (*p)->position.x, (b[1] + b[3]) / 2 + (*p)->position.y};
  };
  const DPoint from = centre(inst);
  PatInstance **best = nullptr;
  double bestDist = 0;
  forEachBoxCandidate(inst, [&](PatInstance **b) {
    if (b == inst || flagged(b, kInstSingleOfPair) || !(*b)->outline) return false;
    if (!piecesOverlap(inst, b)) return false;
    const DPoint to = centre(b);
    const double d = std::hypot(to.x - from.x, to.y - from.y);
    // The comparison is strict, so of two pieces equally far away the one met first is kept.
    if (!best || d < bestDist) {
      best = b;
      bestDist = d;
      *vector = {to.x - from.x, to.y - from.y};
    }
    return false;
  });
  return best;
}

int outsideFabric(PatInstance **inst) {
  // Without a marker, a piece or an outline the answer is 0, the same as for a piece on the
  // fabric.
  if (!gCurMarker || !inst || !(*inst)->outline) return 0;
  const MrkDRect &f = options()->fabricRect;
  const double *b = (*(*inst)->outline)->box;
  const double left = b[0] + (*inst)->position.x, top = b[1] + (*inst)->position.y;
  const double bottom = b[3] + (*inst)->position.y;
  // Each difference is how far an edge sticks out, with y growing downwards. With the fabric's
  // bottom at 100, a piece ending at 100.002 still passes and one ending at 100.01 does not. The
  // right edge is not tested.
  return (f.top - top >= kFabricTol || f.left - left >= kFabricTol ||
          bottom - f.bottom >= kFabricTol)
             ? 1
             : 0;
}

int confirmAllPlaced(void) {
  if (!gCurMarker) return 1;
  for (MGarmentRec **g = (*gCurMarker)->garments; g; g = (*g)->next)
    for (int32_t i = 0; i < (*g)->pieceCount && i < kMrkMaxPieces; ++i)
      for (int32_t s = 0; s < kMrkMaxSizes; ++s) {
        // The first entry with pieces left asks the question and ends the search, so the user is
        // asked at most once. A count of zero or below does not ask.
        MPieceRec **e = (*g)->entries[i][s];
        if (e && (*e)->remaining > 0) return askByIndex(kAskNotAllPlaced, 4) ? 1 : 0;
      }
  return 1;
}

// Runs the full overlap check, then judges each visible piece on overlap, position and matching.
// The interactive form selects the bad pieces, shows one message and answers 1 whatever it found;
// the quiet form asks the user and can answer 0.
int checkMarkerPlacement(int quiet) {
  if (!gCurMarker) return 1;
  if (!quiet) gOverlapHooks.warnSourcesChanged(gCurMarker);
  setCursorTo(watchCursor);
  gOverlapHooks.invalSelection();
  clearPieceSelection();
  gOverlapHooks.invalStatusStrip();
  // Must come before the loop, which reads the overlap bits it sets. It also leaves nothing
  // selected, so that the loop can select just the bad pieces.
  checkAllOverlaps();
  options()->flags &= ~(uint32_t)kMrkOptMatchBroken;
  bool overlapGood = true, positionGood = true, matchingGood = true;
  MrkCursor c;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextVisPatInstance(&c)) {
    const bool badOverlap = flagged(p, kInstOverlaps);
    const bool badPosition = outsideFabric(p) != 0;
    const bool badMatch = matchingOn() && !checkPieceMatches(p);
    overlapGood = overlapGood && !badOverlap;
    positionGood = positionGood && !badPosition;
    matchingGood = matchingGood && !badMatch;
    // A piece may already be selected because an earlier bad member selected its group; it is then
    // passed over.
    if (!quiet && (badOverlap || badPosition || badMatch) && !flagged(p, kInstSelected)) {
      (*p)->flags |= kInstSelected;
      if ((*p)->groupNext && gPlacedHooks.selectGroup) gPlacedHooks.selectGroup(p);
    }
  }
  if (!matchingGood) options()->flags |= kMrkOptMatchBroken;
  if (!quiet) {
    options()->showMatch = 0;
    gOverlapHooks.selectionChanged();
  }
  setCursorTo(0);
  if (!quiet) {
    gOverlapHooks.redrawMarker();
    if (overlapGood && positionGood && matchingGood) {
      // Only one message appears. Overlap and position go before matching, so a marker bad in all
      // three respects shows the placement message.
      showListMessage(kMsgPlacementGood, 3);
    } else if (!overlapGood || !positionGood) {
      showListMessage(kMsgPlacementBad, 4);
      gOverlapHooks.scrollToSelection();
    } else {
      showListMessage(kMsgMatchingBad, 4);
      gOverlapHooks.scrollToSelection();
    }
    return 1;
  }
  if (overlapGood && positionGood && matchingGood) return 1;
  // In quiet mode a refusal here ends the check before the fabric question. A marker whose only
  // trouble is matching gets no question and passes with 1, the document flag having recorded it.
  if (!overlapGood && !askByIndex(kAskOverlapGoOn, 4)) return 0;
  if (positionGood) return 1;
  return askByIndex(kAskOffFabricGoOn, 4) ? 1 : 0;
}
