/*
 * matchcheck.cpp: matching links on striped and plaid fabric (see matchcheck.h).
 */
#include "marker/model/matchcheck.h"

#include <math.h>

#include "marker/model/markerhooks.h"
#include "marker/model/matchlink.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/mrklist.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "platform/toolbox/sound.h"

namespace {

// The tolerance serves three measures: the smallest repeat that counts as stripes and the distance
// allowed from a fixed position, both in model units, and in isOnGrid a fraction of one step. With
// a repeat of 50 units the last allows 0.005 units.
constexpr double kGridTol = 0.0001;

MrkParamRec *params() { return gCurMarker ? *(*gCurMarker)->params : nullptr; }
MrkOptionRec *options() { return gCurMarker ? *(*gCurMarker)->options : nullptr; }

/* Parameter millimetres in model units. */
double toUnits(double mm) {
  // Without a marker, or when mmPerUnit is not positive, the divisor is 1 and the millimetres pass
  // unchanged; with mmPerUnit 2 a width of 1500 mm gives 750 units.
  const MrkParamRec *p = params();
  const int32_t per = p && p->mmPerUnit > 0 ? p->mmPerUnit : 1;
  return mm / per;
}

/* The stripe rule of one axis: its repeat (0 when there are no stripes or the rule is off), its
   start, and for y the fabric's far edge. */
struct AxisRule {
  double repeat, start;
};
AxisRule axisRule(bool y) {
  const MrkParamRec *p = params();
  if (!p) return {0, 0};
  const bool on = y ? p->matchY : p->matchX;
  const double repeat = toUnits(y ? p->stripeRepeatY : p->stripeRepeatX);
  // A repeat of 0 stands both for a rule switched off and for a repeat too small to divide by;
  // matchAxis then lets the repeat modes agree without fixing the axis. The start is returned in
  // either case.
  return {on && repeat >= kGridTol ? repeat : 0.0, toUnits(y ? p->stripeStartY : p->stripeStartX)};
}
double fabricFarEdge() {
  const MrkParamRec *p = params();
  return p ? toUnits(p->fabricWidth) : 0.0;
}

// The record's point is relative to the piece's position, so a TrialMove that changes the position
// carries the match point with it.
DPoint matchPos(PatInstance **inst, const MatchLinkRec *rec) {
  return makeDPt((*inst)->position.x + rec->point.x, (*inst)->position.y + rec->point.y);
}

bool visible(PatInstance **p) { return !((*p)->flags & kInstHidden); }
bool selectedVisible(PatInstance **p) { return ((*p)->flags & kInstSelected) && visible(p); }

/* Orientations that lay the piece reversed along the marker length (x) or across it (y). */
bool reversesX(int32_t code) { return code == 1 || code == 2 || code == 7 || code == 8; }
bool reversesY(int32_t code) { return code == 1 || code == 3 || code == 11 || code == 12; }

/* One axis of a record: where its point is (p), what it asks (mode), the offset it carries and
   the grid start of the repeat rule; fixed and off are the axis's state. Mode 3 aims at fixedAt,
   mode 4 at the grid mirrored about mirrorAxis (a piece match) or at fixedAt (the fabric's far
   edge less the offset). 1 when the axis agrees; target set when the record rules the axis. */
struct AxisAsk {
  double p;
  int32_t mode;
  double gridStart, repeat;  /* mode 2, and mode 4 of a piece match */
  double fixedAt;            /* mode 3, and mode 4 of a fabric match */
  bool mirrored;             /* mode 4 of a piece match: mirrored grid */
  double mirrorAxis;
};
// The first record that rules an axis fixes it and sets its offset; later records can only test
// the position which that offset gives. A mode that sets no rule returns 1 and leaves fixed and
// off as they were.
int matchAxis(const AxisAsk &a, int *fixed, double *off, bool *ruled, double *target) {
  *ruled = false;
  const double current = a.p + *off;
  switch (a.mode) {
    case 2:
      if (a.repeat < kGridTol) return 1;
      *ruled = true;
      if (*fixed) {
        *target = current;
        return isOnGrid(a.gridStart, current, a.repeat) ? 1 : 0;
      }
      *target = nearestGridPoint(a.gridStart, a.p, a.repeat);
      break;
    case 3:
      *ruled = true;
      if (*fixed) {
        *target = current;
        return fabs(current - a.fixedAt) <= kGridTol ? 1 : 0;
      }
      *target = a.fixedAt;
      break;
    case 4:
      if (a.mirrored) {
        if (a.repeat < kGridTol) return 1;
        *ruled = true;
        if (*fixed) {
          *target = current;
          return isOnMirroredGrid(a.gridStart, current, a.repeat, a.mirrorAxis) ? 1 : 0;
        }
        *target = nearestMirroredGridPoint(a.gridStart, a.p, a.repeat, a.mirrorAxis);
        break;
      }
      *ruled = true;
      /* Within the tolerance of a fixed position, as mode 3: the far edge is computed. */
      if (*fixed) {
        *target = current;
        return fabs(current - a.fixedAt) <= kGridTol ? 1 : 0;
      }
      *target = a.fixedAt;
      break;
    default:
      return 1;
  }
  *fixed = 1;
  *off = *target - a.p;
  return 1;
}

/* Both axes of a record; on success the option record shows the match. */
int matchBoth(const AxisAsk &x, const AxisAsk &y, const MatchLinkRec *rec, int *fixedX,
              int *fixedY, DPoint *offset) {
  bool rx = false, ry = false;
  double tx = 0, ty = 0;
  // x is settled before y, so a conflict on y can leave x already fixed and its offset changed.
  // After a 0 the offset must not be used.
  if (!matchAxis(x, fixedX, &offset->x, &rx, &tx)) return 0;
  if (!matchAxis(y, fixedY, &offset->y, &ry, &ty)) return 0;
  if (MrkOptionRec *o = options()) {
    // Both points start at the unmoved match point. Each ruled axis then replaces its part of
    // matchPoint with the target, while matchShown keeps the place before the move.
    o->matchPoint = o->matchShown = makeDPt(x.p, y.p);
    if (rx) {
      o->matchPoint.x = tx;
      // Taking the offset off again gives the place it was measured from: in mode 3 with a
      // partner's point at 100 and an offset of 5, the target is 105 and matchTarget 100.
      o->matchTarget.x = tx - rec->offsetX;
    }
    if (ry) {
      o->matchPoint.y = ty;
      // The far-edge rule subtracted the offset from the edge, so it is added back here: edge 1500
      // and offset 20 give target 1480 and matchTarget 1500. A mirrored piece match added its
      // offset and takes the other sign.
      o->matchTarget.y = y.mode == 4 && !y.mirrored ? ty + rec->offsetY : ty - rec->offsetY;
    }
    if (rx || ry) o->showMatch = 1;
  }
  return 1;
}

using Filter = bool (*)(const MatchLinkRec &);
// The filters accept a record when either axis qualifies, but applyRecord then applies both axes.
// A fabric record with mode 3 on x and 2 on y is thus applied in the first pass and again in the
// repeat pass, where it only tests the offset already found.
bool fabricFixed(const MatchLinkRec &r) {
  return r.kind == 2 && (r.modeX == 3 || r.modeX == 4 || r.modeY == 3 || r.modeY == 4);
}
bool pieceFixed(const MatchLinkRec &r) { return r.kind == 1 && (r.modeX == 3 || r.modeY == 3); }
bool fabricRepeat(const MatchLinkRec &r) { return r.kind == 2 && (r.modeX == 2 || r.modeY == 2); }
bool pieceRepeat(const MatchLinkRec &r) {
  return r.kind == 1 && (r.modeX == 2 || r.modeX == 4 || r.modeY == 2 || r.modeY == 4);
}

/* One record against the fabric or its partner; a piece match without a placed partner holds. */
int applyRecord(const MatchLinkRec &r, PatInstance **inst, int *fixedX, int *fixedY, DPoint *off) {
  if (r.kind == 2) return fabricMatch(&r, inst, fixedX, fixedY, off);
  if (r.kind != 1) return 1;
  MatchLinkRec partnerRec;
  PatInstance **partner = findMatchPartner(&r, inst, &partnerRec);
  if (!partner) return 1;
  return pieceMatch(&r, inst, &partnerRec, partner, fixedX, fixedY, off);
}

void redrawStatusStrip() {
  if (gMrkShellHooks.invalStatusStrip) gMrkShellHooks.invalStatusStrip(nullptr);
}

// Unlike axisRule this ignores matchX and matchY, so keepMatchOnFabric and matchOffsetForBump can
// shift by a repeat even along an axis whose rule is off.
double repeatOf(bool y) {
  const MrkParamRec *p = params();
  if (!p) return 0;
  const double r = toUnits(y ? p->stripeRepeatY : p->stripeRepeatX);
  return r >= kGridTol ? r : 0.0;
}

PatInstance **firstSelectedWithMatches() {
  for (MrkListNode **n = gCurMarker ? (*gCurMarker)->listByLeft : nullptr; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    int32_t count = 0;
    if (selectedVisible(p) && matchRecords(p, &count)) return p;
  }
  return nullptr;
}

}  // namespace

/* ---------------------------------------------------------------- grids */

double nearestGridPoint(double start, double v, double step) {
  // floor keeps lo at or below v for negative values too; step must be positive. With start 0 and
  // step 10, 14 gives 10, 15 gives 20 and -3 gives 0.
  const double k = floor((v - start) / step);
  const double lo = start + k * step, hi = start + (k + 1) * step;
  return v - lo < hi - v ? lo : hi;
}

bool isOnGrid(double start, double v, double step) {
  const double q = (v - start) / step;
  // trunc rounds towards zero, so a v just short of a grid line leaves a fraction near 1, or near
  // -1 below the start, hence the three tests. With start 0 and step 10, 19.9995 leaves 0.99995
  // and counts as on the grid.
  const double f = q - trunc(q);
  return fabs(f) <= kGridTol || fabs(f - 1.0) <= kGridTol || fabs(f + 1.0) <= kGridTol;
}

bool isOnMirroredGrid(double start, double v, double step, double off) {
  return isOnGrid(start, 2.0 * off - v, step);
}

double nearestMirroredGridPoint(double start, double v, double step, double off) {
  const double j = floor(v / step);
  const double m1 = j * step + off, m2 = (j + 1.0) * step + off;
  const double m = fabs(v - m1) <= fabs(m2 - v) ? m1 : m2;
  const double k = floor((v - start) / step);
  const double a = 2.0 * m - (start + k * step), b = 2.0 * m - (start + (k + 1.0) * step);
  return fabs(v - a) <= fabs(v - b) ? a : b;
}

/* ---------------------------------------------------------------- records and partners */

MatchLinkRec *matchRecords(PatInstance **inst, int32_t *count) {
  *count = 0;
  // The count stays 0 whenever nil is returned, so callers can loop up to it without testing the
  // pointer.
  if (!inst || !(*inst)->outline) return nullptr;
  PieceOutlineRec *o = *(*inst)->outline;
  if (o->matchCount < 1 || !o->matches) return nullptr;
  *count = o->matchCount;
  return o->matches;
}

PatInstance **findMatchPartner(const MatchLinkRec *rec, PatInstance **inst, MatchLinkRec *partnerRec) {
  if (!gCurMarker || !inst || !(*inst)->entry) return nullptr;
  const MrkParamRec *prm = params();
  const bool anyCopy = prm && prm->matchAnyCopy;
  MPieceRec **entry = (*inst)->entry;
  for (MrkListNode **n = (*gCurMarker)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    // Passing over selected pieces keeps pieces that move together from being matched against each
    // other; a partner is a piece that stays where it is.
    if (p == inst || !visible(p) || ((*p)->flags & kInstSelected) || !(*p)->entry) continue;
    MPieceRec **e = (*p)->entry;
    if ((*e)->garment != (*entry)->garment || (*e)->sizeIndex != (*entry)->sizeIndex) continue;
    if (!anyCopy && (*p)->bundle != (*inst)->bundle) continue;
    int32_t count = 0;
    MatchLinkRec *records = matchRecords(p, &count);
    for (int32_t i = 0; i < count; i++) {
      if (records[i].matchId != rec->matchId) continue;
      // The record is copied out, so the caller needs no pointer into the partner's outline.
      copyMatchLink(&records[i], partnerRec);
      return p;
    }
  }
  return nullptr;
}

// The result points into the outline's own array, so it lasts only as long as that array does.
MatchLinkRec *findFabricMatchAcross(PieceOutlineRec **outline) {
  if (!outline) return nullptr;
  PieceOutlineRec *o = *outline;
  for (int32_t i = 0; i < o->matchCount && o->matches; i++)
    if (o->matches[i].kind == 2 && (o->matches[i].modeY == 3 || o->matches[i].modeY == 4))
      return &o->matches[i];
  return nullptr;
}

/* ---------------------------------------------------------------- one record */

int fabricMatch(const MatchLinkRec *rec, PatInstance **inst, int *fixedX, int *fixedY,
                DPoint *offset) {
  // Mode 2 lays its grid from the stripe start plus the offset: start 10, offset 5 and repeat 40
  // give lines at 15, 55 and 95, and a point at 60 gets the move -5. Mode 3 leaves the start out
  // and aims at the offset itself, counted from coordinate 0.
  const DPoint p = matchPos(inst, rec);
  const AxisRule rx = axisRule(false), ry = axisRule(true);
  /* x has no far-edge rule: a mode 4 there rules nothing. */
  const AxisAsk x{p.x, rec->modeX == 4 ? 0 : rec->modeX, rx.start + rec->offsetX, rx.repeat,
                  rec->offsetX, false, 0};
  const AxisAsk y{p.y,
                  rec->modeY,
                  ry.start + rec->offsetY,
                  ry.repeat,
                  rec->modeY == 4 ? fabricFarEdge() - rec->offsetY : rec->offsetY,
                  false,
                  0};
  return matchBoth(x, y, rec, fixedX, fixedY, offset);
}

int pieceMatch(const MatchLinkRec *rec, PatInstance **inst, const MatchLinkRec *partnerRec,
               PatInstance **partner, int *fixedX, int *fixedY, DPoint *offset) {
  const DPoint p = matchPos(inst, rec), q = matchPos(partner, partnerRec);
  const AxisRule rx = axisRule(false), ry = axisRule(true);
  /* A piece laid reversed against its partner along an axis meets the partner's stripes
     mirrored: modes 2 and 4 change places on that axis. */
  auto exchange = [](int32_t mode, bool opposite) {
    if (!opposite) return mode;
    return mode == 2 ? 4 : mode == 4 ? 2 : mode;
  };
  const int32_t o1 = (*inst)->orientation, o2 = (*partner)->orientation;
  // Only a difference between the two pieces exchanges the modes; when both are reversed they keep
  // them. Orientations 1 and 3 differ in reversesX but agree in reversesY, so mode 2 becomes 4
  // along x and stays 2 across y.
  const int32_t mx = exchange(rec->modeX, reversesX(o1) != reversesX(o2));
  const int32_t my = exchange(rec->modeY, reversesY(o1) != reversesY(o2));
  // The partner's point plus the offset starts the grid, so a place any whole number of repeats
  // from it agrees. With the partner at 100, no offset, repeat 30 and the own point at 140, the
  // nearest line is 130 and the move -10. In mode 4 that grid is mirrored about the fabric's
  // stripe start.
  const AxisAsk x{p.x, mx, q.x + rec->offsetX, rx.repeat, q.x + rec->offsetX, mx == 4, rx.start};
  const AxisAsk y{p.y, my, q.y + rec->offsetY, ry.repeat, q.y + rec->offsetY, my == 4, ry.start};
  return matchBoth(x, y, rec, fixedX, fixedY, offset);
}

/* ---------------------------------------------------------------- a piece */

int checkPieceMatches(PatInstance **inst) {
  int32_t count = 0;
  MatchLinkRec *records = matchRecords(inst, &count);
  for (int32_t i = 0; i < count; i++) {
    // With both axes fixed at offset 0, matchAxis can only test the present position and proposes
    // no move. Records that agree still update the match display in the option record.
    int fx = 1, fy = 1;
    DPoint off = makeDPt(0, 0);
    if (!applyRecord(records[i], inst, &fx, &fy, &off)) return 0;
  }
  return 1;
}

int computeMatchOffset(PatInstance **inst, DPoint *offset, int *freeX, int *freeY) {
  int fx = offset->x != 0.0, fy = offset->y != 0.0;
  int32_t count = 0;
  MatchLinkRec *records = matchRecords(inst, &count);
  // Fixed positions come first because they leave one place only. If a repeat rule went first, it
  // would take the nearest stripe and fix the axis there, and a fixed position elsewhere would
  // then fail as a conflict.
  const Filter passes[4] = {fabricFixed, pieceFixed, fabricRepeat, pieceRepeat};
  for (Filter pass : passes)
    for (int32_t i = 0; i < count; i++)
      if (pass(records[i]) && !applyRecord(records[i], inst, &fx, &fy, offset)) return 0;
  *freeX = !fx;
  *freeY = !fy;
  return 1;
}

int matchCorrection(PatInstance **inst, double *dx, double *dy) {
  *dx = *dy = 0;
  DPoint off = makeDPt(0, 0);
  int fx = 0, fy = 0;
  // A piece without records also reaches keepMatchOnFabric with a zero offset, so one lying off
  // the fabric can still be given a shift by a repeat.
  if (!computeMatchOffset(inst, &off, &fx, &fy) || !keepMatchOnFabric(inst, &off, 1, 1)) return 0;
  if (off.x == 0.0 && off.y == 0.0) return 0;
  *dx = off.x;
  *dy = off.y;
  return 1;
}

int keepMatchOnFabric(PatInstance **inst, DPoint *offset, int allowX, int allowY) {
  const MrkOptionRec *o = options();
  // Without an option record there is no fabric rectangle to test against, so the offset is
  // accepted unchanged.
  if (!o) return 1;
  const MrkDRect &f = o->fabricRect;
  const double left = (*inst)->left + offset->x, top = (*inst)->top + offset->y;
  const double bottom = (*inst)->bottom + offset->y;
  // The shift is collected for both axes before the offset is touched, so a refusal on y does not
  // leave an x shift behind.
  DPoint shift = makeDPt(0, 0);
  if (left < f.left) {
    const double r = repeatOf(false);
    if (!allowX || r == 0.0) return 0;
    shift.x = r;
  }
  if (top < f.top || bottom > f.bottom) {
    const double r = repeatOf(true);
    if (!allowY || r == 0.0) return 0;
    shift.y = top < f.top ? r : -r;
  }
  offset->x += shift.x;
  offset->y += shift.y;
  if (MrkOptionRec *w = options()) {
    w->matchPoint.x += shift.x;
    w->matchPoint.y += shift.y;
  }
  return 1;
}

void matchOffsetForBump(int direction, DPoint *offset) {
  const bool alongX = direction == 1 || direction == 2;
  const double r = repeatOf(!alongX);
  if (r == 0.0) return;
  // With a repeat of 10, an offset of -12 on a forward bump gains two repeats and becomes 8; 12 on
  // a backward bump loses two and becomes -8. An offset that already points the right way is left
  // alone.
  double &v = alongX ? offset->x : offset->y;
  const bool forward = direction == 2 || direction == 8;
  /* A whole number of repeats at once: the offset keeps its place on the grid. */
  if (forward && v < 0) v += ceil(-v / r) * r;
  else if (!forward && v > 0) v -= ceil(v / r) * r;
}

/* ---------------------------------------------------------------- the selection */

namespace {

enum { kSnapX = 1, kSnapY = 2, kSnapBoth = kSnapX | kSnapY };

/* Every selected visible piece moved by its match offset along the axes asked; both axes only
   when the piece then stays on the fabric. */
void snapSelected(int axes) {
  if (!gCurMarker) return;
  for (MrkListNode **n = (*gCurMarker)->listByLeft; n; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    if (!selectedVisible(p)) continue;
    DPoint off = makeDPt(0, 0);
    int fx = 0, fy = 0;
    // A piece whose matches conflict stays where it is and the walk goes on with the next one.
    if (!computeMatchOffset(p, &off, &fx, &fy)) continue;
    if (axes == kSnapBoth && !keepMatchOnFabric(p, &off, 1, 1)) continue;
    movePatInstance(p, (axes & kSnapX) ? off.x : 0, (axes & kSnapY) ? off.y : 0);
  }
}

/* The piece laid by move for a computation, its box along, and put back when it goes. */
struct TrialMove {
  // The position takes the exact move, the box the move rounded to whole units. The destructor
  // takes the same rounded steps off the box and restores the position from the saved copy, so no
  // rounding error remains.
  TrialMove(PatInstance **piece, DPoint move)
      : p(piece), saved((*piece)->position), dx((int32_t)lround(move.x)), dy((int32_t)lround(move.y)) {
    (*p)->position.x += move.x;
    (*p)->position.y += move.y;
    (*p)->left += dx, (*p)->right += dx, (*p)->top += dy, (*p)->bottom += dy;
    noteMrkListEdit();
  }
  ~TrialMove() {
    (*p)->position = saved;
    (*p)->left -= dx, (*p)->right -= dx, (*p)->top -= dy, (*p)->bottom -= dy;
    noteMrkListEdit();
  }
  PatInstance **p;
  DPoint saved;
  int32_t dx, dy;
};

}  // namespace

void snapSelectedToMatches(void) { snapSelected(kSnapBoth); }

void snapSelectedToMatchesOneAxis(int onlyY) { snapSelected(onlyY ? kSnapY : kSnapX); }

int matchSelectionInDirection(int direction, DPoint *move, int enforce) {
  const MrkParamRec *prm = params();
  // With both rules off, or no selected piece that has records, the move is accepted untouched.
  if (!prm || (!prm->matchX && !prm->matchY)) return 1;
  PatInstance **p = firstSelectedWithMatches();
  if (!p) return 1;
  DPoint off = makeDPt(0, 0);
  int ok;
  {
    // The inner block ends the trial, so the piece is back in its place before the result is used
    // or the function returns.
    const TrialMove trial(p, *move);
    int fx = 0, fy = 0;
    ok = computeMatchOffset(p, &off, &fx, &fy);
    if (ok) {
      matchOffsetForBump(direction, &off);
      ok = keepMatchOnFabric(p, &off, 1, 1);
    }
  }
  if (ok) {
    // The offset was measured from the trial position, so it adds to the move. With stripes every
    // 10 from 0, a point at 100 bumped right by 12 lies at 112; the nearest stripe gives -2, the
    // direction makes that 8, and the whole move becomes 20.
    move->x += off.x;
    move->y += off.y;
    return 1;
  }
  if (!enforce) return 1;
  if (MrkOptionRec *o = options()) {
    o->showMatch = 0;
    o->flags |= kMrkOptMatchBroken;
  }
  SysBeep(1);
  *move = makeDPt(0, 0);
  redrawStatusStrip();
  return 0;
}

int matchSelectionForBump(DPoint *move) {
  if (!gCurMarker) return 0;
  bool refused = false;
  for (MrkListNode **n = (*gCurMarker)->listByLeft; n && !refused; n = (*n)->next) {
    PatInstance **p = (PatInstance **)(*n)->item;
    int32_t count = 0;
    if (!selectedVisible(p) || !matchRecords(p, &count)) continue;
    // The trial ends with each turn of the loop, so pieces are tested one at a time and all are
    // back in place before moveSelected moves them together.
    const TrialMove trial(p, *move);
    DPoint none = makeDPt(0, 0);
    // Allowing neither axis turns keepMatchOnFabric into a plain test: sticking out at the left,
    // top or bottom refuses the bump for the whole selection.
    refused = !checkPieceMatches(p) || !keepMatchOnFabric(p, &none, 0, 0);
  }
  if (refused) {
    SysBeep(1);
    if (gMrkShellHooks.invalSelection) gMrkShellHooks.invalSelection(gCurMarker);
    return 0;
  }
  moveSelected(move->x, move->y);
  return 1;
}
