/*
 * piecegroups.cpp: duplication and the group fill (see piecegroups.h).
 */
#include "marker/model/piecegroups.h"

#include <math.h>

#include <vector>

#include "geometry/units.h"
#include "geometry/vertex.h"
#include "marker/model/bump.h"
#include "marker/model/bundles.h"
#include "marker/model/draghooks.h"
#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/matchcheck.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/placedhooks.h"
#include "marker/model/placedlists.h"
#include "marker/model/queries.h"
#include "patmodel/grule.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/cursors.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"
#include "services/ui/alerts.h"

// Keeps the user's answer about going beyond the stock, so that one run of duplicateSelection asks
// at most once; that function resets it before each run.
uint8_t gStockAnswer = 0;

namespace {

enum { kAnswerNone = 0, kAnswerRefused = 1, kAnswerAllowed = 2 };
/* The bump keys of the fill: towards smaller x and towards smaller y. */
constexpr short kBumpLeftKey = '{', kBumpUpKey = '~';
/* Walks of a ring stop after this many steps: a broken ring is never followed for ever. */
constexpr int32_t kRingGuard = 100000;

/* The base point the members of one size are laid against (firstMemberPosition sets it). */
DPoint gMemberBase = {0, 0};

// Nil when there is no current marker or it has no pattern document.
MrkStateRec **stateRec(void) {
  return gCurMarker && (*gCurMarker)->patDoc ? (*(*gCurMarker)->patDoc)->state : nullptr;
}
MrkOptionRec *options(void) { return *(*gCurMarker)->options; }
MrkParamRec *params(void) { return *(*gCurMarker)->params; }

bool selectedVisible(PatInstance **p) {
  // One comparison tests both bits: selected must be set and hidden clear.
  return ((*p)->flags & (kInstSelected | kInstHidden)) == kInstSelected;
}
void setSelected(PatInstance **p, bool on) {
  const bool was = ((*p)->flags & kInstSelected) != 0;
  // Returning when nothing changes keeps the document's count right; selecting a piece twice would
  // otherwise count it twice.
  if (was == on) return;
  if (on) (*p)->flags |= kInstSelected;
  else (*p)->flags &= (uint8_t)~kInstSelected;
  if (MrkStateRec **st = stateRec()) (*st)->selectedPieces += on ? 1 : -1;
}
void clearPieces(void) {
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p; p = getNextPatInstance(&c))
    setSelected(p, false);
  // The shell is told once, after the whole walk, when the count is final.
  if (MrkStateRec **st = stateRec()) gMrkShellHooks.setSelectionKind((*st)->selectedPieces, (*st)->selectedGuides);
}

bool twoLayers(void) { return params()->fabricLayout != kFabricOpen; }

bool activeGarment(PatInstance **p) {
  MPieceRec **e = (*p)->entry;
  MGarmentRec **g = e ? (*e)->garment : nullptr;
  // True also guarantees that the piece has an entry and a garment, which the fill relies on when
  // it reads them without a test.
  return g && !((*g)->flags & kGarmentSetAside);
}

/* Calls fn on every member of the piece's ring from the piece on (the piece alone when it is
   not grouped); fn answers false to stop. */
template <typename Fn>
void forRing(PatInstance **piece, Fn fn) {
  // The body runs before the test, so the piece itself is visited even when it is ungrouped and
  // its groupNext is nil.
  PatInstance **m = piece;
  int32_t guard = 0;
  do {
    if (!fn(m)) return;
    m = (*m)->groupNext;
  } while (m && m != piece && ++guard < kRingGuard);
}

bool inRing(PatInstance **first, PatInstance **p) {
  bool found = false;
  forRing(first, [&](PatInstance **m) {
    found = m == p;
    return !found;
  });
  return found;
}

/* The polygon a member is matched on: the plain one when there is one. */
const PiecePolyRec *testPoly(PatInstance **p) {
  PieceOutlineRec **o = (*p)->outline;
  // An outline without data counts as none, so callers need to check only for nil.
  if (!o || !outlineHoldsData(o)) return nullptr;
  return (*o)->sew ? (*o)->sew : (*o)->main;
}

PatRec **patternOf(PatInstance **p) {
  MPieceRec **e = (*p)->entry;
  MGarmentRec **g = e ? (*e)->garment : nullptr;
  const int32_t i = e ? (*e)->pieceIndex : -1;
  return g && i >= 0 && i < kMrkMaxPieces ? (*g)->piecePats[i] : nullptr;
}

/* The vertex at ring position k of the pattern's outline, or nil past its end. */
VertexRec *patternVertex(PatRec **pat, int32_t k) {
  if (!pat || !(*pat)->outline || k < 0) return nullptr;
  VertexRec *v = (*pat)->outline;
  for (int32_t i = 0; i < k; i++) {
    v = v->next;
    // Coming back to the start means that k lies past the end: in a ring of four vertices, 3 gives
    // the last one and 4 gives nil.
    if (!v || v == (*pat)->outline) return nullptr;
  }
  return v;
}

/* The per-size offset of a rule turned for an orientation (grade units). */
DPoint turnedDelta(DPoint d, int32_t orientation, double c, double s) {
  // The offset (2, 1) becomes (-2, -1) for a half turn and (-2, 1) for a mirror in x. A free turn
  // with c 0 and s 1 makes it (-1, 2); c and s matter in that case alone.
  switch (orientation) {
    case kOrientHalfTurn: return DPoint{-d.x, -d.y};
    case kOrientMirrorX: case kOrientFoldFirstX: case kOrientFoldSecondX: return DPoint{-d.x, d.y};
    case kOrientMirrorY: case kOrientPairY: case kOrientPairSecondY: return DPoint{d.x, -d.y};
    case kOrientFree: return DPoint{d.x * c - d.y * s, d.x * s + d.y * c};
    default: return d;
  }
}

/* Which axis memberOffset adds the box difference on: 'x', 'y', or 0; halfTurnBox when the
   present box is the entry's 180-degree outline's. */
char offsetAxis(uint8_t pieceByte2, bool swapped, int32_t o, bool *halfTurnBox) {
  *halfTurnBox = false;
  const bool upsideDown = o == 1 || o == 3 || o == 11 || o == 12;
  const bool mirrored = o == 2 || o == 7 || o == 8;
  // With a zero byte, the first set of orientations moves on y and the second on x, and swapped
  // axes exchange the two. The remaining orientations need no box difference.
  if (pieceByte2 == 0) {
    if (upsideDown) return swapped ? 'x' : 'y';
    if (mirrored) return swapped ? 'y' : 'x';
    return 0;
  }
  // With a nonzero byte, orientation 0 moves on y and 1 on x, again exchanged by swapped axes. The
  // mirrored set counts only when the axes are not swapped, and 3, 11 and 12 only when they are.
  if (o == 0) return swapped ? 'x' : 'y';
  if (o == 1) {
    *halfTurnBox = true;
    return swapped ? 'y' : 'x';
  }
  if (!swapped && mirrored) return 'x';
  if (swapped && (o == 3 || o == 11 || o == 12)) return 'y';
  return 0;
}

// Each anchor rule is a duplicate owned by its piece, made in setGroupAnchor. Clearing the link
// after disposal keeps a later setGroupAnchor from disposing of it again.
void freeAnchors(const std::vector<PatInstance **> &members) {
  for (PatInstance **m : members) {
    disposeGRule((*m)->anchorLink);
    (*m)->anchorLink = nullptr;
  }
}

} // namespace

/* ---- Duplication ---- */

bool mayExceedStock(void) {
  // The hook is called only while no answer is stored; both answers then hold until the variable
  // is reset.
  if (gStockAnswer == kAnswerNone)
    gStockAnswer = gMrkDragHooks.askPlaceBeyondStock() ? kAnswerAllowed : kAnswerRefused;
  return gStockAnswer == kAnswerAllowed;
}

// Takes one piece from the stock and lays a copy at the given distance. Each failure gives nil,
// and the source stays deselected in that case too. With ask at 0 the stock may be exceeded
// without a question.
PatInstance **duplicatePatInstance(PatInstance **src, double dx, double dy, int ask) {
  if (!src || !gCurMarker || !(*src)->entry) return nullptr;
  setSelected(src, false);
  const DPoint at = {(*src)->position.x + dx, (*src)->position.y + dy};
  MPieceRec **entry = (*src)->entry;
  const int32_t srcOrientation = (*src)->orientation;
  if ((*entry)->remaining < 1 && ask && !mayExceedStock()) return nullptr;
  int32_t o = srcOrientation;
  // The orientation goes in by address because the stock may answer with another one; the test
  // below looks for just that change.
  takePieceFromStock(entry, &o);
  if (o != srcOrientation) {
    /* Only one piece was left for the two layers: it would go on the fold. */
    if (ask && !mayExceedStock()) {
      // The piece goes back under the orientation the stock gave it, before o is set back to the
      // source's.
      returnPieceToStock(entry, o, 1);
      return nullptr;
    }
    // The second layer's piece is charged to the partner entry, or to the entry itself when it has
    // none. The count may fall below zero here, which the user has allowed.
    MPieceRec **from = (*entry)->partner ? (*entry)->partner : entry;
    (*from)->remaining--;
    if ((*entry)->partner) gMrkShellHooks.redrawPaletteEntry(from);
    o = srcOrientation;
  }
  // A freely turned source cannot be laid directly: the copy is first made in a fixed orientation,
  // then given its own outline and the source's turn further down.
  const bool copyTurn = o == kOrientFree;
  if (copyTurn) {
    if (params()->napMode >= 2) applyFlipFlag(src, &o);
    /* Without a bundle direction the rule leaves the code as it was: laid as digitised. */
    if (o == kOrientFree || params()->napMode < 2) o = kOrientNormal;
  }
  PatInstance **copy = newPatInstance(entry, at.x, at.y, o, 1, gCurMarker);
  if (!copy) {
    returnPieceToStock(entry, o, 1);
    return nullptr;
  }
  // The count is raised by hand because the copy does not pass through setSelected, which
  // otherwise keeps it.
  if (MrkStateRec **st = stateRec()) (*st)->selectedPieces++;
  if (copyTurn) {
    /* An outline copy that cannot be listed is freed by SetpatINstancePolyData. Without its
       turn the piece is no copy: it is taken off again (its stock back), hidden until the next
       purge. */
    PieceOutlineRec **own = copyPieceOutline((*src)->outline);
    if (!own || !SetpatINstancePolyData(copy, kOrientFree, own)) {
      setSelected(copy, false);
      removePatInstance(copy, gCurMarker, 1);
      return nullptr;
    }
    (*copy)->rotCos = (*src)->rotCos;
    (*copy)->rotSin = (*src)->rotSin;
    // The box must be computed after the turn is set, and the lists sorted after the box, since
    // they are ordered and searched by it.
    updatePatInstanceBox(copy);
    gPlacedHooks.resortInstanceLists(gCurMarker);
  }
  (*copy)->flipParity = (*src)->flipParity;
  return copy;
}

int offsetToEndLine(DPoint *offset) {
  *offset = DPoint{0, 0};
  PatInstance **p = getFirstSelPatInstance();
  if (!p) return 1;
  // With a used length of 500 and the first selected piece's left edge at 120, the offset is 380,
  // which brings that edge to the end line. The same offset serves every copy, so the pieces keep
  // their arrangement; y stays 0.
  offset->x = markerUsedLength() - ((*(*p)->outline)->box[0] + (*p)->position.x);
  return 1;
}

bool duplicateSelection(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return false;
  if (CursHandle watch = GetCursor(watchCursor)) SetCursor(*watch);
  // Invalidated once here for the old selection and again at the end for the copies.
  gMrkShellHooks.invalSelection(doc);
  DPoint offset;
  offsetToEndLine(&offset);
  gStockAnswer = kAnswerNone;
  /* The pieces to copy are taken first: the copies join the lists being walked. */
  std::vector<PatInstance **> pieces;
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderRight, doc, &c); p; p = getNextPatInstance(&c))
    if (selectedVisible(p)) pieces.push_back(p);
  bool any = false;
  std::vector<PatInstance **> groupsDone;
  for (PatInstance **p : pieces) {
    if ((*p)->groupNext) {
      bool done = false;
      // A group is copied as a whole when its first selected member comes up; further members are
      // found in its ring and skipped. Three selected members thus make one new group, not three.
      for (PatInstance **g : groupsDone) done = done || inRing(g, p);
      if (done) continue;
      groupsDone.push_back(p);
      // The whole ring is deselected, selected members or not, so the originals do not stay
      // selected beside the new group.
      forRing(p, [](PatInstance **m) {
        setSelected(m, false);
        return true;
      });
      if (gMrkDragHooks.duplicateGroup(p, offset.x, offset.y)) any = true;
    } else if (duplicatePatInstance(p, offset.x, offset.y, 1)) {
      any = true;
    }
    // After a refusal the remaining pieces are not tried; copies already made stay.
    if (gStockAnswer == kAnswerRefused) break;
  }
  if (any) {
    if (options()->matchMode != 3) {
      options()->flags &= ~(uint32_t)(kMrkOptOverlap | kMrkOptMatchBroken);
    } else {
      DPoint move = {0, 0};
      // The copies are moved only when a match was found and it differs from where they lie. The
      // lists are sorted again after the move because the positions have changed.
      if (matchSelectionInDirection(2, &move, 0) && (move.x != 0 || move.y != 0)) {
        moveSelected(move.x, move.y);
        gPlacedHooks.resortInstanceLists(doc);
      }
    }
  }
  if (MrkStateRec **st = stateRec()) gMrkShellHooks.setSelectionKind((*st)->selectedPieces, (*st)->selectedGuides);
  gMrkShellHooks.invalSelection(doc);
  gMrkShellHooks.invalStatusStrip(gMrkShellHooks.findMarkerWindow(doc));
  InitCursor();
  return any;
}

/* ---- Counting and collecting members ---- */

int32_t countRingEntry(MPieceRec **entry, PatInstance **member) {
  int32_t n = 0;
  if (!member) return 0;
  forRing(member, [&](PatInstance **m) {
    // Entries are compared by handle, so the same piece in another size is not counted.
    if ((*m)->entry == entry) n++;
    return true;
  });
  return n;
}

int32_t countGroupEntries(PatInstance **member) {
  MPieceRec **e = (*member)->entry;
  int32_t n = countRingEntry(e, member);
  // On two layers the partner's members count too: two members of an entry and one of its partner
  // give 3 there, but 2 on open fabric.
  if (twoLayers() && e && (*e)->partner) n += countRingEntry((*e)->partner, member);
  return n;
}

// Gives the lowest size index in which the garment still has stock for every active member of the
// ring, or -1. The fill calls it before each round, so it also decides when the fill ends.
int32_t findSizeForGroup(PatInstance **member, MGarmentRec **garment) {
  if (!member || !garment) return -1;
  for (int32_t s = 0; s < kMrkMaxSizes; s++) {
    bool usable = true;
    forRing(member, [&](PatInstance **m) {
      // A set-aside member takes nothing from the stock and cannot rule a size out.
      if (!activeGarment(m)) return true;
      const int32_t i = (*(*m)->entry)->pieceIndex;
      MPieceRec **e = i >= 0 && i < kMrkMaxPieces ? (*garment)->entries[i][s] : nullptr;
      const int32_t k = countGroupEntries(m);
      // On open fabric the stock must cover the k pieces needed. On two layers an entry and its
      // partner must each cover k; without a partner the entry must supply both layers, so k of 2
      // needs at least 4 pieces.
      if (!e || (*e)->remaining <= 0) usable = false;
      else if (!twoLayers()) usable = k <= (*e)->remaining;
      else if (MPieceRec **partner = (*e)->partner)
        usable = k <= (*e)->remaining && k <= (*partner)->remaining;
      else usable = (*e)->remaining >= 2 * k;
      return usable;
    });
    if (usable) return s;
  }
  return -1;
}

int collectGroupPieces(PatInstance **first, int32_t expected, PatInstance ***out, int alongX) {
  MrkDoc **doc = gCurMarker;
  double x1, y1, x2, y2;
  // The search area comes from the selection, so this must run while the group is still selected.
  // A member outside that area is not found and makes the count fall short.
  selectedPiecesBounds(&x1, &y1, &x2, &y2);
  // The walk's order becomes the order of the members, and so the order in which the fill lays
  // them.
  int dir = alongX ? kOrderTop : kOrderRight;
  MrkCursor c = nullptr;
  int32_t n = 0;
  bool overflow = false;
  for (PatInstance **p = firstPatInstanceInRect(doc, x1, y1, x2, y2, &dir, &c); p;
       p = nextPatInstanceInRect(doc, x1, y1, x2, y2, dir, &c)) {
    if (!activeGarment(p) || (p != first && !inRing(first, p))) continue;
    // Nothing is written past the expected count, which is the size of the caller's array; the
    // counting goes on so that a surplus is noticed.
    if (n < expected) out[n] = p;
    else overflow = true;
    n++;
  }
  if (n != expected || overflow) {
    internalMessageC("cannot duplicate group, missing pieces.");
    return 0;
  }
  return 1;
}

int checkGroupable(PatInstance ***members, int32_t n) {
  static const unsigned char kNoParam[] = {0};
  for (int32_t i = 0; i < n; i++) {
    PatInstance **m = members[i];
    // Only orientations from 0 to kOrientMirrorY are accepted, and only unlinked pieces. One
    // unsuitable member refuses the whole group.
    if ((*m)->orientation < 0 || (*m)->orientation > kOrientMirrorY || (*m)->link) {
      errorMessage(kErrGroupNotGroupable, kNoParam);
      return 0;
    }
  }
  for (int32_t i = 0; i < n; i++) {
    const PiecePolyRec *poly = testPoly(members[i]);
    const int16_t *nums = poly ? polyVertexNumbers(poly) : nullptr;
    bool vertex = false;
    // One numbered point is enough. The loop includes index count, as the one in setGroupAnchor
    // does; a missing polygon leaves nums nil and counts as unnumbered.
    for (int32_t k = 0; nums && k <= poly->count && !vertex; k++) vertex = nums[k] >= 0;
    if (!vertex) {
      errorMessage(kErrGroupNoVertexNumbers, kNoParam);
      return 0;
    }
  }
  return 1;
}

int setGroupAnchor(PatInstance **member, double coordinate, int alongX) {
  const PiecePolyRec *poly = testPoly(member);
  const int16_t *nums = poly ? polyVertexNumbers(poly) : nullptr;
  const DPoint *pts = poly ? polyPoints(poly) : nullptr;
  PatRec **pat = patternOf(member);
  // A rule left from an earlier call is released first, so that calling this again does not leak
  // it.
  disposeGRule((*member)->anchorLink);
  (*member)->anchorLink = nullptr;
  if (!nums || !pts) return 1;
  const DPoint at = (*member)->position;
  int32_t best = -1;
  double bestDist = 0;
  VertexRec *bestVertex = nullptr;
  for (int32_t k = 0; k <= poly->count; k++) {
    // A negative number means that the point has no pattern vertex, so it has no grading to
    // follow.
    if (nums[k] < 0) continue;
    VertexRec *v = patternVertex(pat, nums[k]);
    // Vertices with a rule of another kind are passed over; those without any rule stay eligible.
    if (v && v->gRule && (*v->gRule)->kind != kGRuleAbsolute) continue;
    const double c = alongX ? pts[k].x + at.x : pts[k].y + at.y;
    const double dist = fabs(c - coordinate);
    // With the line at 100 and points at 96 and 103, the distances are 4 and 3, so the second wins
    // and anchorDelta becomes 3. The delta keeps its sign; on equal distances the first point
    // stays.
    if (best < 0 || dist < bestDist) {
      best = k;
      bestDist = dist;
      bestVertex = v;
    }
  }
  if (best < 0) return 1;
  (*member)->anchor = pts[best];
  (*member)->anchorDelta = (alongX ? pts[best].x + at.x : pts[best].y + at.y) - coordinate;
  /* The vertex's own per-size offsets; the pattern keeps no rule of its own that adds to them. */
  if (bestVertex && bestVertex->gRule) (*member)->anchorLink = dupGRule(bestVertex->gRule, nullptr, kGRuleAxisBoth);
  return 1;
}

/* ---- Where members go in another size ---- */

void memberOffset(DPoint *out, PatInstance **member, MPieceRec **newEntry, int32_t newSize,
                  int32_t orientation) {
  *out = DPoint{0, 0};
  MPieceRec **present = (*member)->entry;
  if (GRuleRec **rule = (*member)->anchorLink) {
    const int32_t s0 = (*present)->sizeIndex;
    if (newSize >= 0 && newSize < kMaxSizes && s0 >= 0 && s0 < kMaxSizes) {
      // Only the difference between the two sizes counts: a turned offset of 1.5 in the new size
      // and 0.5 in the present one moves the anchor by 1 times kModelUnitsPerCm. Without an anchor
      // rule this part is zero.
      const DPoint a = turnedDelta((*rule)->deltas[newSize], orientation, (*member)->rotCos, (*member)->rotSin);
      const DPoint b = turnedDelta((*rule)->deltas[s0], orientation, (*member)->rotCos, (*member)->rotSin);
      out->x = (a.x - b.x) * kModelUnitsPerCm;
      out->y = (a.y - b.y) * kModelUnitsPerCm;
    }
  }
  MGarmentRec **g = (*present)->garment;
  const int32_t i = (*present)->pieceIndex;
  // Without usable box data the result is the grading part alone.
  if (!g || i < 0 || i >= kMrkMaxPieces || !newEntry || !(*newEntry)->outline) return;
  bool halfTurnBox = false;
  const char axis = offsetAxis((*g)->pieceByte2[i], (*newEntry)->axesSwapped != 0, orientation, &halfTurnBox);
  if (!axis) return;
  PieceOutlineRec **o = halfTurnBox ? orientSlot(present, kOrientHalfTurnSlot) : (*member)->outline;
  // Falls back to the member's own outline when the half-turn one is absent or holds no data.
  if (!o || !outlineHoldsData(o)) o = (*member)->outline;
  const double *ob = (*o)->box, *nb = (*(*newEntry)->outline)->box;
  // Adds the difference between the sums of opposite edges: a box from 0 to 10 replaced by one
  // from 0 to 12 gives 2.
  if (axis == 'y') out->y += (nb[1] + nb[3]) - (ob[1] + ob[3]);
  else out->x += (nb[0] + nb[2]) - (ob[0] + ob[2]);
}

void memberPosition(PatInstance **member, MPieceRec **newEntry, int32_t newSize,
                    int32_t orientation, int alongX, DPoint *position) {
  DPoint off;
  memberOffset(&off, member, newEntry, newSize, orientation);
  // Solved so that the graded anchor lands on the base, then shifted by the anchor's old distance
  // from the guide line. With base 2000, anchor 30, offset 5 and delta 3, x is 1968, and the
  // anchor comes to 2003, again 3 past the line.
  position->x = gMemberBase.x - ((*member)->anchor.x + off.x);
  position->y = gMemberBase.y - ((*member)->anchor.y + off.y);
  if (alongX) position->x += (*member)->anchorDelta;
  else position->y += (*member)->anchorDelta;
}

void firstMemberPosition(PatInstance **member, MPieceRec **newEntry, int32_t newSize,
                         int32_t orientation, int alongX, DPoint *position) {
  const MrkDRect f = options()->fabricRect;
  // Must be set before nextMemberPosition is used in the same round, since all members share it.
  // It lies 1000 units past the fabric's right edge, halfway down.
  gMemberBase = DPoint{f.right + 1000.0, (f.top + f.bottom) / 2.0};
  memberPosition(member, newEntry, newSize, orientation, alongX, position);
}

void nextMemberPosition(PatInstance **member, MPieceRec **newEntry, int32_t newSize,
                        int32_t orientation, int alongX, DPoint *position) {
  memberPosition(member, newEntry, newSize, orientation, alongX, position);
  // The computed coordinate is kept on the aligned axis only; the other is replaced by a distant
  // one, so that the member starts clear of the block and is bumped towards it. A fabricWidth of
  // 1500 gives 750 times kModelUnitsPerCm.
  const double far = params()->fabricWidth / 10.0 * kModelUnitsPerCm * 5.0;
  if (!alongX) position->x = options()->markerLength + far;
  else position->y = far;
}

/* ---- The group fill ---- */

int fillWithGroup(void) {
  // Repeats the selected group in further sizes while the stock lasts. Each round finds a size,
  // lays the members aligned by their anchors, bumps them together one by one, then bumps the
  // finished block into the marker.
  MrkDoc **doc = gCurMarker;
  PatInstance **first = doc ? getFirstSelPatInstance() : nullptr;
  GuideLineRec **line = doc ? firstSelectedGuideLine() : nullptr;
  if (!first || !line) {
    SysBeep(1);
    return 0;
  }
  const int alongX = ((*line)->flags & kGuideAlong) == 0;
  const double coordinate = (*line)->position;

  // n counts the members to be repeated, k those of set-aside garments; at most one of the latter
  // is accepted.
  int32_t n = 0, k = 0;
  PatInstance **setAside = nullptr;
  forRing(first, [&](PatInstance **m) {
    if (activeGarment(m)) n++;
    else {
      k++;
      setAside = m;
    }
    return true;
  });
  static const unsigned char kNoParam[] = {0};
  if (k > 1) {
    errorMessage(kErrGroupTwoSetAside, kNoParam);
    return 0;
  }
  std::vector<PatInstance **> members((size_t)n, nullptr);
  // All refusals come before the settings are saved and the anchors set, so returning here leaves
  // nothing to undo.
  if (n == 0 || !collectGroupPieces(first, n, members.data(), alongX) ||
      !checkGroupable(members.data(), n))
    return 0;

  FillSettingsRec saved;
  gMrkDragHooks.saveFillSettings(&saved);
  // Needs the selection, so it runs before clearPieces below.
  if (k == 0) gMrkDragHooks.buildSelectionUnion(0, 0);
  for (PatInstance **m : members) setGroupAnchor(m, coordinate, alongX);

  clearPieces();
  // The starting member must belong to an active garment. If the selected one is set aside, the
  // next in the ring is active, because only one may be set aside and n is not zero.
  PatInstance **start = first == setAside ? (*first)->groupNext : first;
  MGarmentRec **garment = (*(*start)->entry)->garment;
  GuideLineRec **savedLines = (*doc)->guides;
  GuideLineRec **temporary = nullptr;
  // Each round takes pieces from the stock, so the sizes run out in the end and the search gives
  // -1.
  for (int32_t s; (s = findSizeForGroup(start, garment)) >= 0;) {
    std::vector<PatInstance **> laid;
    bool failed = false;
    for (int32_t i = 0; i < n && !failed; i++) {
      PatInstance **m = members[(size_t)i];
      // The entry exists: findSizeForGroup accepted this size only after finding one with stock
      // for each active member.
      MPieceRec **e = (*garment)->entries[(*(*m)->entry)->pieceIndex][s];
      int32_t o = (*m)->orientation;
      takePieceFromStock(e, &o);
      DPoint at;
      if (i == 0) firstMemberPosition(m, e, s, o, alongX, &at);
      else nextMemberPosition(m, e, s, o, alongX, &at);
      if (i == 0 && !alongX) {
        if (!temporary) temporary = newGuideLine(DPoint{options()->markerLength + 50.0, 10.0}, 0);
        // The temporary line replaces the whole guide list, so the bumps of this round meet no
        // guide line of the user's. It is set anew each round from the marker length at that time.
        if (temporary) {
          (*temporary)->flags &= (uint8_t)~kGuideSelected;
          (*temporary)->next = nullptr;
          (*temporary)->position = options()->markerLength + 50.0;
          (*doc)->guides = temporary;
        }
      }
      PatInstance **p = gMrkDragHooks.placePieceWithUndo(e, o, at, doc);
      // The pieces laid so far are still bumped in as a block; then the fill stops.
      if (!p) {
        failed = true;
        break;
      }
      laid.push_back(p);
      // The new member must be the only selected piece, so that the bump moves it alone.
      clearPieces();
      setSelected(p, true);
      /* Across the marker the first member keeps its place and the others come up to it;
         along the marker every member comes in to the temporary line (the first too: left
         where it was laid, beyond the fabric, the block could never bring it back). */
      if (!(i == 0 && alongX)) doBumpKey(alongX ? kBumpUpKey : kBumpLeftKey, false);
      setSelected(p, false);
    }
    if (laid.empty()) break;
    // Now the whole round is selected, and the two bumps below move it as one block, first up and
    // then left.
    for (PatInstance **p : laid) setSelected(p, true);
    gMrkShellHooks.setSelectionKind((*stateRec())->selectedPieces, (*stateRec())->selectedGuides);
    gMrkDragHooks.buildSelectionUnion(1, 1);
    // Set only around the two block bumps, not for the single ones above.
    gGroupFillBumping = 1;
    doBumpKey(kBumpUpKey, false);
    doBumpKey(kBumpLeftKey, false);
    gGroupFillBumping = 0;
    clearPieces();
    if (failed) break;
  }
  (*doc)->guides = savedLines;
  // The user's guide list is back in place by now, so the document no longer points at the line
  // being freed.
  freeGuideLine(temporary);
  freeAnchors(members);
  gMrkDragHooks.restoreFillSettings(&saved);
  return 1;
}
