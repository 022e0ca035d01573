/*
 * constraints.cpp: building and applying the track constraint (see constraints.h).
 */
#include "design/tools/constraints.h"

#include <math.h>

#include "design/tools/entryfields.h"
#include "geometry/constrline.h"
#include "geometry/lines.h"
#include "patmodel/patdoc.h"
#include "patmodel/tracking.h"
#include "services/ui/beeps.h"

// Rewritten when a build is given an origin and has a valid pending field, even a value field that
// leaves the constraint alone.
DPoint gTrackOrigin = {0, 0};
DPoint gDragGrabOffset = {0, 0};

namespace {

// It is compared with r * r - h * h, so its unit is square pixels: for a radius of 10 the line
// counts as tangent when its distance from the centre is within about 0.000005 of 10.
constexpr double kCutTol = 0.0001;     /* a line touching a circle within this counts once */
constexpr double kCentreTol = 0.0001;  /* the mouse this near the centre has no direction */
// Twice kCentreTol, so a mouse inside the tolerance ends up between 0.0001 and 0.0003 from the
// moved centre on both axes and the distance cannot be zero.
constexpr double kCentreNudge = 0.0002;
constexpr short kBeepNoRefLine = 16;
constexpr int32_t kSnapOff = 64;

// The line a * x + b * y + c = 0, so {1, 0, -5} is the vertical x = 5. cutLine needs (a, b) of
// unit length.
struct EqLine {
  double a, b, c;
};

// Null without a document or without its state record, so callers test the result before using it.
DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}

bool committed(int field) { return gEntryStates[field] == kEntryStateCommitted; }

// The d fields change meaning with kind: a point is x, y; a line a, b, c; a circle centre x,
// centre y, radius; two points x1, y1, x2, y2. Unused ones are set to zero.
void setPoint(DPoint p) {
  gTrackConstraint = {kTrackPoint, p.x, p.y, 0, 0};
}
void setLine(int32_t kind, EqLine l) { gTrackConstraint = {kind, l.a, l.b, l.c, 0}; }
void setCircle(DPoint c, double r) { gTrackConstraint = {kTrackCircle, c.x, c.y, r, 0}; }
void setTwoPoints(DPoint p1, DPoint p2) { gTrackConstraint = {kTrackTwoPoints, p1.x, p1.y, p2.x, p2.y}; }

EqLine storedLine(void) { return EqLine{gTrackConstraint.d1, gTrackConstraint.d2, gTrackConstraint.d3}; }

bool meet(EqLine l, EqLine m, DPoint *p) { return intsctLineEqs(l.a, l.b, l.c, m.a, m.b, m.c, &p->x, &p->y) != 0; }

/* The line through p along the unit direction d against the circle: 0, 1 or 2 points. */
int cutPtDir(DPoint p, DPoint d, DPoint centre, double r, DPoint *p1, DPoint *p2) {
  // h is the signed distance of the centre from the line, t the position of its foot along d, and
  // s half the chord squared. For p (0, 0), d (1, 0), centre (5, 3) and r 5: h = 3, s = 16, t = 5,
  // q = 4, giving (1, 0) and (9, 0).
  double vx = centre.x - p.x, vy = centre.y - p.y;
  double h = d.x * vy - d.y * vx;
  double s = r * r - h * h;
  double t = d.x * vx + d.y * vy;
  if (s < -kCutTol) return 0;
  // A tangent yields one point, the foot itself, and leaves p2 unwritten.
  if (fabs(s) < kCutTol) {
    *p1 = makeDPt(p.x + t * d.x, p.y + t * d.y);
    return 1;
  }
  double q = sqrt(s);
  *p1 = makeDPt(p.x + (t - q) * d.x, p.y + (t - q) * d.y);
  *p2 = makeDPt(p.x + (t + q) * d.x, p.y + (t + q) * d.y);
  return 2;
}

/* A line (a, b, c) with (a, b) of unit length against the circle. */
int cutLine(EqLine l, DPoint centre, double r, DPoint *p1, DPoint *p2) {
  // (-a * c, -b * c) satisfies the equation because a * a + b * b is 1; with another length the
  // start point would lie off the line. For {1, 0, -5} it is (5, 0), with direction (0, -1).
  return cutPtDir(makeDPt(-l.a * l.c, -l.b * l.c), makeDPt(l.b, -l.a), centre, r, p1, p2);
}

/* The combined constraint of a cut: none, one point or two. Returns the count. */
int setFromCut(int n, DPoint p1, DPoint p2) {
  // With n = 0 the old constraint stays as it is, so callers choose their own fallback before
  // coming here.
  if (n == 1) setPoint(p1);
  else if (n == 2) setTwoPoints(p1, p2);
  return n;
}

DPoint onRay(DPoint o, double r, double theta) {
  return makeDPt(o.x + r * cos(theta), o.y + r * sin(theta));
}

// The sign turns because window y grows downward: 90 degrees becomes -pi / 2, and onRay then lands
// r pixels above its origin.
double angleOf(double degrees) { return -degrees * M_PI / 180.0; }

/* The line through o at angle theta (radians, window y down). */
EqLine angleLine(DPoint o, double theta) {
  // (-s, c) is the unit normal, and the last term makes o satisfy the equation: theta 0 through
  // (3, 4) gives y - 4 = 0.
  double s = sin(theta), c = cos(theta);
  return EqLine{-s, c, o.x * s - o.y * c};
}

// Passes straight to showFieldValue and sets no entry state; callers store the new gEntryValues
// entry first.
void showAndCommit(int field) { showFieldValue(field); }

}  // namespace

void keepOnlyCommittedField(void) {
  // Relies on gCommittedField still naming the field being built, which is why
  // buildTrackConstraint clears it last.
  DocStateRec *st = curState();
  if (!st) return;
  // Toggling the mode that is on turns it off; without the test a snap mode already off would be
  // toggled too.
  if (st->snapMode != kSnapOff) gSnapSwitch.toggleSnapMode(st->snapMode);
  int shown = st->readoutMode > kEntryFieldMax ? kEntryFieldMax : st->readoutMode;
  for (int i = 0; i < shown; i++)
    if (i != gCommittedField) gEntryStates[i] = kEntryStateEmpty;
  // Must follow the loop, which has just emptied the partner's state along with the others.
  switch (gCommittedField) {
    case kEntryX: gEntryStates[kEntryDX] = kEntryStateTyped; break;
    case kEntryDX: gEntryStates[kEntryX] = kEntryStateTyped; break;
    case kEntryY: gEntryStates[kEntryDY] = kEntryStateTyped; break;
    case kEntryDY: gEntryStates[kEntryY] = kEntryStateTyped; break;
    default: break;
  }
}

int buildTrackConstraint(const DPoint *origin) {
  if (gCommittedField == kEntryModeNone) return 0;
  DocStateRec *st = curState();
  const int f = gCommittedField;
  // A field out of range, or no document state, uses up the pending field, so the next mouse step
  // does not try it again.
  if (!st || f < 0 || f >= kEntryFieldMax) {
    gCommittedField = kEntryModeNone;
    return 0;
  }
  if (origin) gTrackOrigin = *origin;
  const DPoint o = origin ? *origin : makeDPt(0, 0);
  if (f == kEntryValue) {
    gCommittedField = kEntryModeNone;
    return 1;
  }
  const double z = st->pixelsPerCm;
  // The anchor Q in centimetres; it is added to the absolute fields and taken off when one is
  // derived from a relative field.
  const DPoint q = makeDPt(st->readoutOrigin.x - gDragGrabOffset.x,
                           st->readoutOrigin.y - gDragGrabOffset.y);
  // Outside a drag there is no origin to measure from, so X and Y then leave DX and DY alone.
  const bool outside = gKeysOutsideDrag != 0;

  /* First the field's own primitive, and the partner field it determines. */
  EqLine l = {0, 0, 0};
  // Worked out whichever field is pending, since a new length or position may have to be combined
  // with an angle entered earlier.
  double theta = angleOf(gEntryValues[kEntryAngle]);
  switch (f) {
    case kEntryX:
      // With z = 40, q.x = 1 and X = 2 the line is x = 120; for o.x = 80 the partner DX becomes 3
      // - 80 / 40 = 1.
      l = EqLine{1, 0, -z * (gEntryValues[kEntryX] + q.x)};
      if (!outside) {
        gEntryValues[kEntryDX] = (gEntryValues[kEntryX] + q.x) - o.x / z;
        showAndCommit(kEntryDX);
      }
      break;
    case kEntryY:
      l = EqLine{0, 1, -z * (gEntryValues[kEntryY] + q.y)};
      if (!outside) {
        gEntryValues[kEntryDY] = (gEntryValues[kEntryY] + q.y) - o.y / z;
        showAndCommit(kEntryDY);
      }
      break;
    case kEntryDX:
      // The inverse of the X case: with the same z, q.x and o.x, DX = 1 gives the line x = 120
      // again and X = (1 - 1) + 2 = 2.
      l = EqLine{1, 0, -z * gEntryValues[kEntryDX] - o.x};
      gEntryValues[kEntryX] = (gEntryValues[kEntryDX] - q.x) + o.x / z;
      showAndCommit(kEntryX);
      break;
    case kEntryDY:
      l = EqLine{0, 1, -z * gEntryValues[kEntryDY] - o.y};
      gEntryValues[kEntryY] = (gEntryValues[kEntryDY] - q.y) + o.y / z;
      showAndCommit(kEntryY);
      break;
    case kEntryAngle: l = angleLine(o, theta); break;
    default: break;
  }
  const double r = z * gEntryValues[kEntryLength];  /* the circle C about o */
  // Depends on the numbering of the fields: the four position fields must come no later than
  // kEntryDY, with length and angle after it.
  const bool lineField = f <= kEntryDY;
  // Built after the switch above, so a DX or DY just committed is already contained in the X or Y
  // value used here.
  const EqLine lx = {1, 0, -z * (gEntryValues[kEntryX] + q.x)};
  const EqLine ly = {0, 1, -z * (gEntryValues[kEntryY] + q.y)};
  DPoint p1 = {0, 0}, p2 = {0, 0};

  /* Then that primitive combined with the constraint already there. */
  switch (gTrackConstraint.kind) {
    case kTrackFree:
      if (lineField) setLine(kTrackLine, l);
      else if (f == kEntryLength) setCircle(o, r);
      else setLine(kTrackAngleLine, l);
      break;

    // The record does not say how the point arose, so the committed states tell which fields hold
    // it and which of them the new one can join.
    case kTrackPoint: {
      const bool lenC = committed(kEntryLength), angC = committed(kEntryAngle);
      const bool xC = committed(kEntryX), yC = committed(kEntryY);
      if (lineField) {
        // Length and angle already fix a point, and a position field would be a third condition,
        // so the new line replaces both.
        if (lenC && angC) {
          keepOnlyCommittedField();
          setLine(kTrackLine, l);
        } else if (lenC) {
          int n = cutLine(l, o, r, &p1, &p2);
          keepOnlyCommittedField();
          if (n == 0) {
            setLine(kTrackLine, l);
          } else {
            // keepOnlyCommittedField has just emptied the length, but the circle still takes part
            // in the result, so its state is put back.
            gEntryStates[kEntryLength] = kEntryStateCommitted;
            setFromCut(n, p1, p2);
          }
        } else if (angC) {
          if (meet(l, angleLine(o, theta), &p1)) {
            setPoint(p1);
          } else {
            keepOnlyCommittedField();
            setLine(kTrackLine, l);
          }
        } else if ((yC && (f == kEntryX || f == kEntryDX)) || st->snapMode == 0) {
          // Here two coordinates hold the point, so one is overwritten and the other stays: x in
          // this branch, y in the next.
          gTrackConstraint.d1 = z * (gEntryValues[kEntryX] + q.x);
        } else {
          gTrackConstraint.d2 = z * (gEntryValues[kEntryY] + q.y);
        }
      } else if (f == kEntryLength) {
        // True while at most one other condition holds the point. X with Y, or the angle with X or
        // Y, would leave the new length as a third condition, and then the circle starts afresh.
        if (!(xC && yC) && (!angC || (!xC && !yC))) {
          if (!angC) {
            // Y serves as the partner whenever X is not committed.
            EqLine m = xC ? lx : ly;
            int n = cutLine(m, o, r, &p1, &p2);
            if (n == 0) {
              keepOnlyCommittedField();
              setLine(kTrackLine, m);
            } else {
              setFromCut(n, p1, p2);
            }
          } else {
            setPoint(onRay(o, r, theta));
          }
        } else {
          keepOnlyCommittedField();
          setCircle(o, r);
        }
      } else {
        // The mirror of the length case: the angle joins a single coordinate or the length, and
        // replaces any pair that already fixes the point.
        if (!(xC && yC) && (!lenC || (!xC && !yC))) {
          if (!lenC) {
            if (meet(l, xC ? lx : ly, &p1)) {
              setPoint(p1);
            } else {
              keepOnlyCommittedField();
              setLine(kTrackLine, l);
            }
          } else {
            setPoint(onRay(o, r, theta));
          }
        } else {
          keepOnlyCommittedField();
          setLine(kTrackAngleLine, l);
        }
      }
      break;
    }

    case kTrackLine: {
      EqLine m = storedLine();
      if (f == kEntryLength) {
        int n = cutLine(m, o, r, &p1, &p2);
        if (n == 0) {
          keepOnlyCommittedField();
          setCircle(o, r);
        } else {
          setFromCut(n, p1, p2);
        }
      } else if (meet(l, m, &p1)) {
        setPoint(p1);
      } else {
        keepOnlyCommittedField();
        // The kind is kept apart although both store a, b, c, because a later length is combined
        // differently with an angle line.
        setLine(lineField ? kTrackLine : kTrackAngleLine, l);
      }
      break;
    }

    case kTrackAngleLine: {
      EqLine m = storedLine();
      if (lineField) {
        if (meet(l, m, &p1)) {
          setPoint(p1);
        } else {
          gEntryStates[kEntryAngle] = kEntryStateEmpty;
          setLine(kTrackLine, l);
        }
      } else if (f == kEntryLength) {
        // Taken along the typed direction instead of cutting the line with the circle, which would
        // also give the point on the opposite side of o.
        setPoint(onRay(o, r, theta));
      } else {
        setLine(kTrackAngleLine, l);
      }
      break;
    }

    case kTrackCircle: {
      const DPoint c = makeDPt(gTrackConstraint.d1, gTrackConstraint.d2);
      const double rr = gTrackConstraint.d3;
      if (lineField) {
        int n = cutLine(l, c, rr, &p1, &p2);
        if (n == 0) {
          gEntryStates[kEntryLength] = kEntryStateEmpty;
          setLine(kTrackLine, l);
        } else {
          setFromCut(n, p1, p2);
        }
      } else if (f == kEntryLength) {
        // A new length changes the radius and keeps the stored centre.
        gTrackConstraint.d3 = r;
      } else {
        setPoint(onRay(o, rr, theta));
      }
      break;
    }

    case kTrackTwoPoints: {
      const DPoint a = makeDPt(gTrackConstraint.d1, gTrackConstraint.d2);
      const DPoint b = makeDPt(gTrackConstraint.d3, gTrackConstraint.d4);
      if (lineField) {
        // The pair stands for a circle cut by an older line; that line is dropped and the circle
        // is cut again by the new one.
        int n = cutLine(l, o, r, &p1, &p2);
        keepOnlyCommittedField();
        if (n == 0) {
          setLine(kTrackLine, l);
        } else {
          gEntryStates[kEntryLength] = kEntryStateCommitted;
          setFromCut(n, p1, p2);
        }
      } else if (f == kEntryLength) {
        // The older line is recovered from its two points. With a (1, 0), b (9, 0), o (5, 3) and a
        // new r of 3, s is 0 and the single point (5, 0) results.
        double dx = b.x - a.x, dy = b.y - a.y, d = sqrt(dx * dx + dy * dy);
        // Coinciding points give no direction; the test avoids dividing by zero and lets the
        // circle win.
        int n = d > 0 ? cutPtDir(a, makeDPt(dx / d, dy / d), o, r, &p1, &p2) : 0;
        if (n == 0) {
          keepOnlyCommittedField();
          setCircle(o, r);
        } else {
          setFromCut(n, p1, p2);
        }
      } else {
        keepOnlyCommittedField();
        setLine(kTrackAngleLine, l);
      }
      break;
    }

    default: break;
  }
  // Marks the field as used, so later mouse steps apply the finished constraint without combining
  // it again.
  gCommittedField = kEntryModeNone;
  return 1;
}

int applyTrackConstraint(DPoint origin, Point mouse, Point *out, double *x, double *y) {
  // Must come before the mapping, so that a value just committed already governs this mouse
  // position.
  if (gCommittedField != kEntryModeNone) buildTrackConstraint(&origin);
  const double mx = mouse.h, my = mouse.v;
  const TrackConstraintRec &k = gTrackConstraint;
  double px = mx, py = my;
  switch (k.kind) {
    case kTrackPoint:
      *x = k.d1;
      *y = k.d2;
      dPtToPt(makeDPt(k.d1, k.d2), out);
      return 1;
    case kTrackLine:
    case kTrackAngleLine:
      // When no foot can be computed the mouse position itself is passed on, still with result 1.
      if (!footOnLineEq(makeDPt(mx, my), k.d1, k.d2, k.d3, &px, &py)) {
        px = mx;
        py = my;
      }
      break;
    case kTrackCircle: {
      double cx = k.d1, cy = k.d2;
      // The shift affects the local centre for this step; the stored circle does not move.
      if (fabs(mx - cx) < kCentreTol && fabs(my - cy) < kCentreTol) {
        cx += kCentreNudge;
        cy += kCentreNudge;
      }
      double dx = mx - cx, dy = my - cy, d = sqrt(dx * dx + dy * dy);
      // Scales the direction from the centre to the radius: centre (0, 0), radius 5 and mouse (6,
      // 8) give d = 10 and the point (3, 4).
      px = cx + k.d3 * dx / d;
      py = cy + k.d3 * dy / d;
      break;
    }
    case kTrackTwoPoints: {
      double d1 = (mx - k.d1) * (mx - k.d1) + (my - k.d2) * (my - k.d2);
      double d2 = (mx - k.d3) * (mx - k.d3) + (my - k.d4) * (my - k.d4);
      // Squared distances suffice for the comparison; a tie goes to the second point.
      if (d1 < d2) {
        px = k.d1;
        py = k.d2;
      } else {
        px = k.d3;
        py = k.d4;
      }
      break;
    }
    default:
      *out = mouse;
      *x = mx;
      *y = my;
      return 0;
  }
  *x = px;
  *y = py;
  dPtToPt(makeDPt(px, py), out);
  return 1;
}

int snapLineEquation(int32_t mode, double *a, double *b) {
  switch (mode) {
    case 0: *a = 0; *b = 1; return 1;
    case 1: *a = 1; *b = 0; return 1;
    case 2:
    case 3: {
      ConstrLineRec *ref = docRefLine(gCurPatDoc);
      if (!ref) {
        beepWithMessage(kBeepNoRefLine);
        gSnapSwitch.toggleSnapMode(mode);
        return 0;
      }
      // (b, -a) is at right angles to (a, b), so mode 3 runs perpendicular to the reference line.
      if (mode == 2) {
        *a = ref->a;
        *b = ref->b;
      } else {
        *a = ref->b;
        *b = -ref->a;
      }
      return 1;
    }
    default: return 0;
  }
}

void constrainToSnapEdge(DPoint anchor) {
  DocStateRec *st = curState();
  if (!st || st->snapMode < 0 || st->snapMode > 3) return;
  double a = 0, b = 0;
  if (!snapLineEquation(st->snapMode, &a, &b)) return;
  // c is chosen so that the anchor lies on the line: mode 0 at (10, 20) gives {0, 1, -20}, that is
  // y = 20. Whatever constraint was there is replaced.
  setLine(kTrackLine, EqLine{a, b, -a * anchor.x - b * anchor.y});
}

int getSnapLineConstraint(double *a, double *b, double *c) {
  // An angle line is refused as well, although it stores the same three coefficients.
  if (gTrackConstraint.kind != kTrackLine) return 0;
  *a = gTrackConstraint.d1;
  *b = gTrackConstraint.d2;
  *c = gTrackConstraint.d3;
  return 1;
}
