/*
 * groupcmds.cpp: groups and pairs of placed pieces (see groupcmds.h).
 */
#include "marker/app/edit/groupcmds.h"

#include <math.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "geometry/lines.h"
#include "marker/app/commands/mrkselect.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/mrkundo.h"
#include "marker/app/edit/placecmds.h"
#include "marker/model/alignchoice.h"
#include "marker/model/bundles.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/overlapcheck.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/queries.h"
#include "platform/toolbox/sound.h"
#include "services/ui/messages.h"

namespace {

/* Messages of string list 1001 the pairing shows. */
enum { kMsgAlreadyPaired = 9, kMsgPairFolded = 10, kMsgPairSplitHalf = 47 };

/* A ring longer than this is broken (the marker has at most this many pieces in practice). */
constexpr int32_t kRingLimit = 1 << 20;

MrkStateRec *stateOf(void) {
  MrkDoc **d = gCurMarker;
  return d && (*d)->patDoc && (*(*d)->patDoc)->state ? *(*(*d)->patDoc)->state : nullptr;
}

void countPieces(int delta) {
  if (MrkStateRec *st = stateOf()) st->selectedPieces += delta;
  invalMrkSelSummary();
}

bool selectedVisible(PatInstance **p) {
  return ((*p)->flags & (kInstSelected | kInstHidden)) == kInstSelected;
}

bool setAsideGarment(PatInstance **p) {
  MPieceRec **e = (*p)->entry;
  return e && (*e)->garment && ((*(*e)->garment)->flags & kGarmentSetAside);
}

/* The ring's members from the piece on (the piece alone without a link); empty when the ring
   does not come back to the piece. */
std::vector<PatInstance **> ringOf(PatInstance **piece) {
  std::vector<PatInstance **> v{piece};
  for (PatInstance **m = (*piece)->groupNext; m && m != piece; m = (*m)->groupNext) {
    v.push_back(m);
    if ((int32_t)v.size() > kRingLimit) return {};
  }
  if ((*piece)->groupNext && !v.empty()) {
    /* The walk ended on nil: not a ring. */
    PatInstance **last = v.back();
    if ((*last)->groupNext != piece) return {};
  }
  return v;
}

void linkRing(const std::vector<PatInstance **> &members) {
  if (members.size() < 2) {
    for (PatInstance **p : members) (*p)->groupNext = nullptr;
    return;
  }
  for (size_t i = 0; i < members.size(); i++)
    (*members[i])->groupNext = members[(i + 1) % members.size()];
}

void memberCentre(PatInstance **p, double *x, double *y) {
  const double *b = (*(*p)->outline)->box;
  *x = (*p)->position.x + (b[0] + b[2]) / 2;
  *y = (*p)->position.y + (b[1] + b[3]) / 2;
}

void markMovedOf(PatInstance **p) {
  (*p)->flags |= kInstMoved;
  if (gCurMarker && (*gCurMarker)->options) (*(*gCurMarker)->options)->flags |= kMrkOptMoved;
}

/* The smaller of a pair: by entry area, the moved piece on equal areas. */
PatInstance **smallerOf(PatInstance **moved, PatInstance **onto) {
  const double am = (*moved)->entry ? (*(*moved)->entry)->area : 0;
  const double ao = (*onto)->entry ? (*(*onto)->entry)->area : 0;
  return ao < am ? onto : moved;
}

MrkParamRec *params(void) {
  return gCurMarker && (*gCurMarker)->params ? *(*gCurMarker)->params : nullptr;
}

/* The piece's bundle taken again for its code, and its code set again. */
void retakeFor(PatInstance **p) {
  MrkDoc **doc = gCurMarker;
  if (!(*doc)->busy) retakeBundle(p, doc);
  if ((*p)->orientation != kOrientFree) SetpatINstancePolyData(p, (*p)->orientation, nullptr);
}

void redrawEntry(PatInstance **p) {
  if ((*p)->entry) gMrkShellHooks.redrawPaletteEntry((*p)->entry);
}

/* What the last ungroup dissolved, by running id: the rings and the pairs (moved, onto), so
   that undoing it gives back exactly those. */
struct Dissolved {
  std::vector<std::vector<int32_t>> rings;
  std::vector<std::pair<int32_t, int32_t>> pairs;
};
Dissolved gDissolved;

PatInstance **byId(int32_t id) {
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c))
    if ((*p)->id == id) return p;
  return nullptr;
}

/* Undo of an ungroup: the dissolved rings and pairs back when all their pieces are selected and
   visible; true when that was done. */
bool regroupDissolved(void) {
  if (gDissolved.rings.empty()) return false;
  std::vector<std::vector<PatInstance **>> rings;
  for (const auto &ids : gDissolved.rings) {
    std::vector<PatInstance **> r;
    for (int32_t id : ids) {
      PatInstance **p = byId(id);
      if (!p || !selectedVisible(p)) return false;
      r.push_back(p);
    }
    rings.push_back(r);
  }
  for (auto &r : rings) {
    for (PatInstance **p : r) leaveGroupRing(p);
    linkRing(r);
  }
  for (const auto &pr : gDissolved.pairs) {
    PatInstance **moved = byId(pr.first), **onto = byId(pr.second);
    if (moved && onto) {
      /* The ring is back already; only the pairing's stock and area effect. */
      leaveGroupRing(moved);
      pairPatInstances(moved, onto);
    }
  }
  gDissolved = Dissolved{};
  return true;
}

}  // namespace

/* ---------------------------------------------------------------- the ring */

void leaveGroupRing(PatInstance **piece) {
  if (!piece || !(*piece)->groupNext) return;
  std::vector<PatInstance **> r = ringOf(piece);
  if (r.empty()) {
    /* A broken chain: the piece only lets go of it. */
    (*piece)->groupNext = nullptr;
    return;
  }
  r.erase(r.begin());
  (*piece)->groupNext = nullptr;
  linkRing(r);
}

int32_t groupRingSize(PatInstance **piece) {
  if (!piece) return 0;
  const std::vector<PatInstance **> r = ringOf(piece);
  return r.empty() ? 1 : (int32_t)r.size();
}

/* ---------------------------------------------------------------- grouping */

int groupSelectedPieces(void) {
  if (gUndoRunning && regroupDissolved()) return 1;
  std::vector<PatInstance **> members;
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c))
    if (selectedVisible(p)) members.push_back(p);
  if (members.size() < 2) return 1;
  /* Each leaves its old ring first, so that a ring only partly selected still closes. */
  for (PatInstance **p : members) leaveGroupRing(p);
  linkRing(members);
  return 1;
}

int ungroupSelectedPieces(void) {
  Dissolved saved;
  bool stock = false;
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c)) {
    if (!selectedVisible(p) || !(*p)->groupNext) continue;
    std::vector<PatInstance **> r = ringOf(p);
    bool first = true;
    for (PatInstance **m : r)
      if ((*m)->id < (*p)->id) first = false;
    if (!first || r.empty()) continue;  /* each ring once, from its lowest id */
    std::vector<int32_t> ids;
    for (PatInstance **m : r) ids.push_back((*m)->id);
    if (r.size() == 2 && ((*r[0])->flags & kInstSingleOfPair) &&
        ((*r[1])->flags & kInstSingleOfPair)) {
      /* A selected pair: undone exactly. The smaller piece carries the set-aside bit; on
         equal areas that is the moved one. */
      PatInstance **moved = r[0], **onto = r[1];
      if (((*r[1])->flags & kInstSetAside) && !((*r[0])->flags & kInstSetAside))
        std::swap(moved, onto);
      saved.pairs.push_back({(*moved)->id, (*onto)->id});
      unpairPatInstances(moved, onto);
      stock = true;
    }
    saved.rings.push_back(ids);
  }
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c))
    if (selectedVisible(p)) leaveGroupRing(p);
  gDissolved = saved;
  if (stock) gMrkRedrawHooks.invalStatusStrip();
  return 1;
}

void selectGroupMates(PatInstance **piece) {
  const std::vector<PatInstance **> r = ringOf(piece);
  for (size_t i = 1; i < r.size(); i++) {
    PatInstance **m = r[i];
    if ((*m)->flags & (kInstSelected | kInstHidden)) continue;
    (*m)->flags |= kInstSelected;
    countPieces(1);
    if (gSelectSiblings) {
      const uint8_t mode = params() ? params()->napMode : 0;
      if (mode == 3) selectSameGarmentCopy(m);
      else if (mode == 2) selectSameSize(m);
    }
  }
}

void deselectGroupMates(PatInstance **piece) {
  const std::vector<PatInstance **> r = ringOf(piece);
  for (size_t i = 1; i < r.size(); i++) {
    PatInstance **m = r[i];
    if (!((*m)->flags & kInstSelected)) continue;
    invalPatInstance(m);
    (*m)->flags &= (uint8_t)~kInstSelected;
    countPieces(-1);
  }
}

int selectGroupHook(PatInstance **piece) {
  if (!piece) return 0;
  selectGroupMates(piece);
  return 1;
}

/* ---------------------------------------------------------------- transformations */

void getGroupCenter(PatInstance **piece, double *x, double *y) {
  double l = 0, t = 0, r = 0, b = 0;
  bool any = false;
  std::vector<PatInstance **> ring = ringOf(piece);
  if (ring.empty()) ring = {piece};
  for (PatInstance **m : ring) {
    const double *bx = (*(*m)->outline)->box;
    const DPoint p = (*m)->position;
    if (!any || bx[0] + p.x < l) l = bx[0] + p.x;
    if (!any || bx[1] + p.y < t) t = bx[1] + p.y;
    if (!any || bx[2] + p.x > r) r = bx[2] + p.x;
    if (!any || bx[3] + p.y > b) b = bx[3] + p.y;
    any = true;
  }
  *x = (l + r) / 2;
  *y = (t + b) / 2;
}

bool canRotateGroup(PatInstance **piece) {
  if (gSelectSiblings || gUndoRunning) return true;
  const MrkParamRec *prm = params();
  if (!prm || prm->napMode <= 1) return true;
  /* On one-way fabric every member must be the first of its bundle to turn. */
  for (PatInstance **m : ringOf(piece))
    if (!isFirstOfBundle(m, (*m)->orientation)) {
      SysBeep(1);
      return false;
    }
  return true;
}

namespace {

/* The start of a group-wide turn or flip: false (the piece's done bit cleared) when the piece
   was turned with its group already; else the members from the piece on and the centre. */
bool startGroupOp(PatInstance **piece, std::vector<PatInstance **> *ring, double *gx, double *gy) {
  if ((*piece)->flags & kInstGroupDone) {
    (*piece)->flags &= (uint8_t)~kInstGroupDone;
    return false;
  }
  *ring = ringOf(piece);
  if (ring->empty()) *ring = {piece};
  getGroupCenter(piece, gx, gy);
  return true;
}

/* Each member but leftOut, from the piece on, changed (change gives false when it could not
   be) and moved so that its centre lies where target puts its old centre; the other members
   get the done bit. Whether any member changed. */
template <class Change, class Target>
int transformGroup(PatInstance **piece, PatInstance **leftOut, Change change, Target target) {
  std::vector<PatInstance **> ring;
  double gx, gy;
  if (!startGroupOp(piece, &ring, &gx, &gy)) return 1;
  const DPoint centre = makeDPt(gx, gy);
  int any = 0;
  for (PatInstance **m : ring) {
    if (m == leftOut) continue;
    if (m != piece) (*m)->flags |= kInstGroupDone;
    double bx, by;
    memberCentre(m, &bx, &by);
    if (!change(m)) continue;
    any = 1;
    double ax, ay;
    memberCentre(m, &ax, &ay);
    const DPoint to = target(centre, makeDPt(bx, by));
    (*m)->position.x += to.x - ax;
    (*m)->position.y += to.y - ay;
    markMovedOf(m);
    updatePatInstanceBox(m);
  }
  if (gCurMarker && (*gCurMarker)->options) (*(*gCurMarker)->options)->flags |= kMrkOptMoved;
  return any;
}

int rotateMembers(PatInstance **piece, PatInstance **leftOut, double cosA, double sinA) {
  return transformGroup(
      piece, leftOut, [&](PatInstance **m) { return rotatePatInstance(m, cosA, sinA) != 0; },
      [&](DPoint c, DPoint old) {
        double x, y;
        rotateDPtAbout(c, old, cosA, sinA, &x, &y);
        return makeDPt(x, y);
      });
}

}  // namespace

int rotateGroup(PatInstance **piece, double cosA, double sinA) {
  if (!piece) return 0;
  if (!((*piece)->flags & kInstGroupDone) && !canRotateGroup(piece)) return 0;
  return rotateMembers(piece, nullptr, cosA, sinA);
}

int rotateGroupExcept(PatInstance **piece, PatInstance **leftOut, double cosA, double sinA) {
  return piece ? rotateMembers(piece, leftOut, cosA, sinA) : 0;
}

int flipGroupExcept(PatInstance **piece, PatInstance **leftOut, int axis, int flag) {
  if (!piece) return 0;
  /* Each member's centre mirrored about the group's centre. */
  return transformGroup(
      piece, leftOut, [&](PatInstance **m) { return flipPatInstance(m, axis, flag) != 0; },
      [&](DPoint c, DPoint old) {
        return axis == 1 ? makeDPt(2 * c.x - old.x, old.y) : makeDPt(old.x, 2 * c.y - old.y);
      });
}

int flipGroup(PatInstance **piece, int axis) { return flipGroupExcept(piece, nullptr, axis, 1); }

namespace {

/* One more piece like p at its position moved by (dx, dy), taken from stock; nil (stock as it
   was) when it cannot be made. */
PatInstance **copyOfPiece(PatInstance **p, double dx, double dy) {
  MrkDoc **doc = gCurMarker;
  MPieceRec **e = (*p)->entry;
  if (!e || (*p)->link) return nullptr;
  int32_t code = (*p)->orientation;
  const DPoint at = makeDPt((*p)->position.x + dx, (*p)->position.y + dy);
  takePieceFromStock(e, &code);
  const bool free = code == kOrientFree;
  PatInstance **q = newPatInstance(e, at.x, at.y, free ? kOrientNormal : code, 1, doc);
  if (!q) {
    returnPieceToStock(e, code, 1);
    return nullptr;
  }
  if (free) {
    /* A free-angle piece gets a copy of its own outline. */
    PieceOutlineRec **own = copyPieceOutline((*p)->outline);
    if (!own || !SetpatINstancePolyData(q, kOrientFree, own)) {
      /* Taken off again (its unit back); it stays hidden until the next purge. */
      (*q)->flags &= (uint8_t)~kInstSelected;
      removePatInstance(q, doc, 1);
      return nullptr;
    }
  }
  (*q)->flipParity = (*p)->flipParity;
  updatePatInstanceBox(q);
  return q;
}

}  // namespace

int duplicateGroup(PatInstance **piece, double dx, double dy) {
  if (!piece) return 0;
  std::vector<PatInstance **> ring = ringOf(piece);
  if (ring.empty()) ring = {piece};
  std::vector<PatInstance **> copies;
  for (PatInstance **m : ring)
    if (PatInstance **q = copyOfPiece(m, dx, dy)) copies.push_back(q);
  linkRing(copies);
  for (PatInstance **q : copies) {
    (*q)->flags |= kInstSelected;
    countPieces(1);
    invalPatInstance(q);
  }
  return copies.empty() ? 0 : 1;
}

bool setAsideMateBit1Clear(PatInstance **piece) {
  const std::vector<PatInstance **> r = ringOf(piece);
  for (size_t i = 1; i < r.size(); i++)
    if (setAsideGarment(r[i])) return !((*(*(*r[i])->entry)->garment)->flags & 0x2);
  return false;
}

bool inSameGroup(PatInstance **a, PatInstance **b) {
  if (!a || !b || !(*a)->groupNext || !(*b)->groupNext) return false;
  for (PatInstance **m : ringOf(a))
    if (m == b) return true;
  return false;
}

int inSameGroupHook(PatInstance **a, PatInstance **b) { return inSameGroup(a, b) ? 1 : 0; }

void moveWithGroup(PatInstance **piece, double dx, double dy) {
  std::vector<PatInstance **> r = ringOf(piece);
  if (r.empty()) r = {piece};
  if (setAsideGarment(piece)) {
    for (PatInstance **m : r) movePatInstance(m, dx, dy);
    return;
  }
  for (size_t i = 1; i < r.size(); i++)
    if (setAsideGarment(r[i])) return;
  movePatInstance(piece, dx, dy);
}

/* ---------------------------------------------------------------- pairs */

int pairPatInstances(PatInstance **moved, PatInstance **onto) {
  if (!moved || !onto || moved == onto) return 0;
  if (inSameGroup(moved, onto)) {
    SysBeep(1);
    return 0;
  }
  MrkDoc **doc = gCurMarker;
  /* The moved piece leaves any ring it is in, then goes in right after the other. */
  leaveGroupRing(moved);
  (*moved)->groupNext = (*onto)->groupNext ? (*onto)->groupNext : onto;
  (*onto)->groupNext = moved;
  for (PatInstance **p : {moved, onto}) {
    if ((*p)->entry) (*(*p)->entry)->remaining++;
    if (!(*doc)->busy) releaseBundle(p, doc);
    (*p)->flags |= kInstSingleOfPair;
  }
  for (PatInstance **p : {moved, onto}) retakeFor(p);
  PatInstance **small = smallerOf(moved, onto);
  if (!((*small)->flags & kInstSetAside)) {
    (*small)->flags |= kInstSetAside;
    if (MrkParamRec *prm = params()) prm->usedArea -= patInstanceArea(small, 1);
  }
  redrawEntry(moved);
  redrawEntry(onto);
  return 1;
}

void unpairPatInstances(PatInstance **moved, PatInstance **onto) {
  if (!moved || !onto) return;
  MrkDoc **doc = gCurMarker;
  leaveGroupRing(moved);
  for (PatInstance **p : {moved, onto}) {
    if ((*p)->entry) (*(*p)->entry)->remaining--;
    if (!(*doc)->busy) releaseBundle(p, doc);
    (*p)->flags &= (uint8_t)~kInstSingleOfPair;
  }
  for (PatInstance **p : {moved, onto}) retakeFor(p);
  PatInstance **small = smallerOf(moved, onto);
  /* A piece of a set-aside garment stays out of the used area. */
  if (((*small)->flags & kInstSetAside) && !setAsideGarment(small)) {
    (*small)->flags &= (uint8_t)~kInstSetAside;
    if (MrkParamRec *prm = params()) prm->usedArea += patInstanceArea(small, 1);
  }
  redrawEntry(moved);
  redrawEntry(onto);
}

int pairSelectedPieces(double *dx, double *dy, PatInstance ***ontoOut, PatInstance ***movedOut) {
  *dx = *dy = 0;
  *ontoOut = *movedOut = nullptr;
  PatInstance **onto = nullptr, **moved = nullptr;
  MrkCursor c;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, gCurMarker, &c); p && !moved;
       p = getNextVisPatInstance(&c)) {
    if (!((*p)->flags & kInstSelected)) continue;
    if (!onto) onto = p;
    else moved = p;
  }
  if (!moved) return 0;
  for (PatInstance **p : {onto, moved}) {
    if ((*p)->flags & kInstSingleOfPair) {
      doMessage(kMsgAlreadyPaired);
      return 0;
    }
  }
  for (PatInstance **p : {onto, moved}) {
    if ((*p)->link) {
      doMessage(kMsgPairSplitHalf);
      return 0;
    }
  }
  for (PatInstance **p : {onto, moved}) {
    if ((*p)->orientation >= kOrientFoldFirst) {
      doMessage(kMsgPairFolded);
      return 0;
    }
  }
  if (inSameGroup(onto, moved)) {
    SysBeep(1);
    return 0;
  }
  if (!runAlignChoiceDialog()) return 0;
  auto point = [](PatInstance **p, int32_t align) {
    const double *b = (*(*p)->outline)->box;
    const double cx = (b[0] + b[2]) / 2, cy = (b[1] + b[3]) / 2;
    DPoint pt;
    switch (align) {
      case kAlignLeft: pt = makeDPt(b[0], cy); break;
      case kAlignRight: pt = makeDPt(b[2], cy); break;
      case kAlignTop: pt = makeDPt(cx, b[1]); break;
      case kAlignBottom: pt = makeDPt(cx, b[3]); break;
      default: pt = makeDPt(cx, cy); break;
    }
    return makeDPt(pt.x + (*p)->position.x, pt.y + (*p)->position.y);
  };
  if (gAlignChoice != kAlignNoShift) {
    const DPoint a = point(onto, gAlignChoice), b = point(moved, gAlignChoice);
    *dx = a.x - b.x;
    *dy = a.y - b.y;
  }
  movePieceRedraw(moved, *dx, *dy);
  if (!pairPatInstances(moved, onto)) {
    movePieceRedraw(moved, -*dx, -*dy);
    *dx = *dy = 0;
    return 0;
  }
  gMrkRedrawHooks.invalStatusStrip();
  checkSelectionOverlap();
  *ontoOut = onto;
  *movedOut = moved;
  return 1;
}
