/*
 * hpglinterp.cpp: the interpreter state and every command (see hpglinterp.h); the lexical
 * routines and PE's decoding are plotreader.cpp's.
 */
#include "exchange/hpgl/hpglinterp.h"

#include <math.h>
#include <string.h>

#include "exchange/hpgl/hpglInt.h"
#include "exchange/hpgl/plotrec.h"

namespace {

constexpr float kDegToRad = 0.017453292522222223f;  /* 3.141592654 / 180 */
constexpr float kFullTurn = 6.283185308f;
constexpr float kDefaultChord = 5.0f, kMinChord = 0.5f, kMaxChord = 180.0f;
constexpr int kEtx = 3;

// Packs two letters into one value, first letter high, so that mnemonics can serve as case labels:
// 'P','A' gives 0x5041.
constexpr int cmd(char a, char b) { return (a << 8) | b; }

struct FPt {
  float x, y;
};

/* ---- The state ---- */
FPt sP1, sP2;
// The user-unit rectangle laid over P1 and P2. A user x becomes (x - sXmin) * sSx + sP1.x in
// plotter units, and y likewise.
float sXmin, sYmin, sXmax, sYmax;
float sSx, sSy;
int sScaled;
// The current point before rotation, in user units while sScaled is set and in plotter units
// otherwise. A change of sScaled, P1, P2 or the scales must therefore convert it too.
FPt sCur;
// The last emitted point in plotter units, taken before rotation is applied.
FPt sPen;
int sPenDown;
int sRelative;
int16_t sCurPen;
int16_t sHighestPen = 8;
int sLabelTerm;
int sSymbol;
// Tick lengths as fractions of the P1 to P2 distance: 0.005 is half a percent.
float sTickP, sTickN;
double sRotAngle;
float sRotCos = 1, sRotSin = 0;
int sRotated;
/* polygon mode */
int sPolyMode, sPolyPenUpNext, sPolyDrawn;
// Vertices in pairs: entries 0 and 1 are the ends of the first segment, 2 and 3 of the second, so
// sPolyCount stays even.
FPt sPoly[kHpglPolygonMax];
int32_t sPolyCount;
/* input window */
int sWindowSeen;
// Window corners in plotter units; the first is taken as the low corner and the second as the high
// one.
float sWx1, sWy1, sWx2, sWy2;
/* plot size */
int sPlotSizeSeen;
float sPsLength, sPsWidth;
/* text state */
struct TextState {
  float width, height;   /* character size, plotter units */
  float direction;       /* radians */
  float slant;
  float extraSpace, extraLine;
  int origin;
  int altFont, stdFont, fontSel;
  int vertical;
  FPt ref;               /* the reference point, plotter units */
} sText;

/* ---- Conversions ---- */

FPt toPlotter(FPt p) { return {(p.x - sXmin) * sSx + sP1.x, (p.y - sYmin) * sSy + sP1.y}; }

// The inverse of toPlotter. The subtraction runs in double, but the result is rounded to float, so
// a round trip can differ from its input in the last digits.
FPt fromPlotter(FPt p) {
  return {(float)(((double)p.x - sP1.x) / sSx + sXmin), (float)(((double)p.y - sP1.y) / sSy + sYmin)};
}

// Exact comparison is intended: a segment starts from the same stored sCur at which the one before
// it ended, so joined segments match without a tolerance.
bool samePt(FPt a, FPt b) { return a.x == b.x && a.y == b.y; }

// Emits a point given in the units of sCur; points already in plotter units go to emitHpglPoint
// with userUnits 0 instead.
void emit(int action, FPt p) { emitHpglPoint(action, p.x, p.y, sScaled); }

// Anchors the next label at the pen. Commands that move the pen call this at their end, since
// recordPlotLabel reads the stored reference and not sPen.
void setTextRefToPen(void) { sText.ref = sPen; }

/* A drawn segment of a polygon into the buffer, in plotter units as it stands now (a later
   scale change does not move it). The buffer keeps its first 2048 vertices, one segment being
   two; later segments are dropped. */
void appendPolygon(FPt a, FPt b) {
  // Both ends must fit, so a segment is stored whole or not at all.
  if (sPolyCount + 2 > kHpglPolygonMax) return;
  sPoly[sPolyCount++] = sScaled ? toPlotter(a) : a;
  sPoly[sPolyCount++] = sScaled ? toPlotter(b) : b;
}

/* The polygon buffer as outlines, once however often EP and FP ask: every run of segments that
   join end to start is one sub-polygon and becomes one closed outline; a pen-up move between
   sub-polygons breaks the run. */
void drawPolygonBuffer(void) {
  // PM 0 clears this flag, so a newly started polygon can be drawn again.
  if (sPolyDrawn) return;
  sPolyDrawn = 1;
  int32_t i = 0;
  while (i + 1 < sPolyCount) {
    const FPt start = sPoly[i];
    FPt end = start;
    emitHpglPoint(kHpglMove, start.x, start.y, 0);
    // The run goes on while a segment starts where the last one ended. Segments (0,0)-(10,0) and
    // (10,0)-(10,10) give a move to (0,0) and two draws; zero-length segments add no point.
    for (; i + 1 < sPolyCount && samePt(sPoly[i], end); i += 2) {
      if (!samePt(sPoly[i + 1], end)) emitHpglPoint(kHpglDraw, sPoly[i + 1].x, sPoly[i + 1].y, 0);
      end = sPoly[i + 1];
    }
    // Closes the outline unless the run already came back to its start; in the example above this
    // adds the draw from (10,10) to (0,0).
    if (!samePt(end, start)) emitHpglPoint(kHpglDraw, start.x, start.y, 0);
  }
}

// Clears the state that DF and BP leave alone. Rotation is not part of it: the callers, IN and
// initHpglReader, clear that themselves.
void resetPersistentState(void) {
  sPolyMode = 0;
  sPolyPenUpNext = 0;
  sPolyDrawn = 0;
  sPolyCount = 0;
  sWindowSeen = 0;
  sWx1 = sWy1 = sWx2 = sWy2 = 0;
  sPlotSizeSeen = 0;
  sPsLength = sPsWidth = 0;
  sText = TextState{};
}

/* ---- Parameters ---- */

/* 1 with *v when a number was read; 0 for any other result. */
bool num(HpglStream *s, float *v) { return readHpglNumber(s, v) == 0; }

/* The optional chord angle in radians: 1 with *chord, 0 after a fatal error (malformed) or at
   end of file (the command then does nothing). */
int readChord(HpglStream *s, int name, float *chord) {
  float v = kDefaultChord;
  // Result 11 is a malformed number and -1 the end of the file; both cancel the command. Other
  // results without a number fall back to the default chord.
  const int r = readHpglNumber(s, &v);
  if (r == 11) {
    hpglParamError(s, name, 99);
    return 0;
  }
  if (r == -1) return 0;
  if (r != 0 || isnan(v)) v = kDefaultChord;
  // The sign carries no meaning here, so -10 counts as 10 degrees. The lower bound matters most:
  // the arc loops advance by this value, and a chord of 0 would never reach the end.
  v = fabsf(v);
  if (v < kMinChord) v = kMinChord;
  if (v > kMaxChord) v = kMaxChord;
  *chord = v * kDegToRad;
  return 1;
}

/* A sweep bounded to one full turn either way, in radians. */
float boundedSweep(float degrees) {
  // A sweep that is not a number becomes 0, which plotArcCentre treats as no arc.
  if (isnan(degrees)) return 0;
  if (degrees > 360) degrees = 360;
  if (degrees < -360) degrees = -360;
  return degrees * kDegToRad;
}

/* ---- Arcs ---- */

bool outsideWindow(FPt p) {
  // The window is held in plotter units, so the point is converted first. Right after a reset the
  // conversion changes nothing: (700 - 603) * 1 + 603 is 700.
  if (!sWindowSeen) return false;
  const FPt q = toPlotter(p);
  return q.x > sWx2 || q.y > sWy2 || q.x < sWx1 || q.y < sWy1;
}

// One step of an arc. A point outside the window is reached with the pen up; in polygon mode steps
// are buffered and not emitted, and the first step after PM 1 is skipped so that it starts a new
// sub-polygon. The current point moves in each case.
void arcStepTo(FPt p) {
  const bool outside = outsideWindow(p);
  const bool up = !sPenDown || outside;
  if (!sPolyMode) {
    if (up) {
      if (!samePt(p, sCur)) emit(kHpglMove, p);
    } else {
      emit(kHpglDraw, p);
    }
  } else if (!sPolyPenUpNext) {
    if (!up) appendPolygon(sCur, p);
  } else {
    sPolyPenUpNext = 0;
  }
  sCur = p;
}

FPt arcPoint(FPt c, float r, float a) {
  return {(float)(c.x + r * cos((double)a)), (float)(c.y + r * sin((double)a))};
}

void plotArcPoint(FPt c, float r, float a) { arcStepTo(arcPoint(c, r, a)); }

/* The steps of an arc about c from angle a0 by sweep s (radians, bounded) in chord steps; the
   last step at a0 + s (or at *end when given). */
void stepArc(FPt c, float r, float a0, float s, float chord, const FPt *end) {
  // The first step is the smaller of chord and sweep, so a wide chord cannot overshoot. The loop
  // stops before the end angle, which is plotted separately: a sweep of 90 degrees with chord 40
  // gives points at 40, 80 and 90.
  if (s > 0) {
    for (float a = a0 + (chord < s ? chord : s); a < a0 + s; a += chord) plotArcPoint(c, r, a);
  } else {
    for (float a = a0 - (chord < -s ? chord : -s); a > a0 + s; a -= chord) plotArcPoint(c, r, a);
  }
  // A given end point is used as it stands, so rounding in the angles cannot leave sCur beside it.
  if (end)
    arcStepTo(*end);
  else
    plotArcPoint(c, r, a0 + s);
}

// The arc starts at the current point, which with the centre fixes radius and start angle. From
// (10,0) about (0,0), a sweep of 90 gives radius 10, start angle 0 and an end near (0,10); a
// positive sweep turns counter-clockwise.
void plotArcCentre(HpglStream *s, int relative) {
  const int name = cmd('A', 'A');
  float cx, cy, sweep, chord;
  if (!num(s, &cx)) return;
  if (!num(s, &cy)) return hpglParamError(s, name, 2);
  if (!num(s, &sweep)) return hpglParamError(s, name, 3);
  if (!readChord(s, name, &chord)) return;
  FPt c = {cx, cy};
  if (relative) c = {sCur.x + cx, sCur.y + cy};
  const double dx = (double)sCur.x - c.x, dy = (double)sCur.y - c.y;
  const float r = (float)sqrt(dx * dx + dy * dy);
  const float sw = boundedSweep(sweep);
  // With the current point on the centre there is no start angle, so nothing is drawn.
  if (r != 0 && sw != 0) {
    const float a0 = (float)atan2(dy, dx);
    stepArc(c, r, a0, sw, chord, nullptr);
  }
  setTextRefToPen();
}

void plotArc3Pt(HpglStream *s, int relative) {
  const int name = cmd('A', 'T');
  float ix, iy, ex, ey, chord;
  if (!num(s, &ix)) return;
  if (!num(s, &iy)) return hpglParamError(s, name, 2);
  if (!num(s, &ex)) return hpglParamError(s, name, 3);
  if (!num(s, &ey)) return hpglParamError(s, name, 3);
  if (!readChord(s, name, &chord)) return;
  FPt m = {ix, iy}, e = {ex, ey};
  // Both pairs are offsets from the current point; the end point is not measured from the middle
  // one.
  if (relative) {
    m = {sCur.x + ix, sCur.y + iy};
    e = {sCur.x + ex, sCur.y + ey};
  }
  /* The circle through the current point, m and e. */
  const double ax = sCur.x, ay = sCur.y, bx = m.x, by = m.y, qx = e.x, qy = e.y;
  // Four times the signed area of the triangle of the three points, and the divisor for the centre
  // below; it is zero when they lie on one line.
  const double d = 2 * (ax * (by - qy) + bx * (qy - ay) + qx * (ay - by));
  // The area grows with the square of the size, so the limit does too. The added 1 keeps it above
  // zero when all three points coincide. For (0,0), (5,5), (10,10) d is 0 and a line is drawn.
  const double span = fabs(bx - ax) + fabs(by - ay) + fabs(qx - ax) + fabs(qy - ay) + 1;
  if (!isfinite(d) || fabs(d) <= 1e-9 * span * span) {
    /* On one line or coinciding: the line to the end point. */
    arcStepTo(e);
    return;
  }
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, q2 = qx * qx + qy * qy;
  // The centre is the point equally far from all three. For (1,0), (0,1), (-1,0) d is 4 and both
  // coordinates come out as 0, so the radius is 1.
  const double ux = (a2 * (by - qy) + b2 * (qy - ay) + q2 * (ay - by)) / d;
  const double uy = (a2 * (qx - bx) + b2 * (ax - qx) + q2 * (bx - ax)) / d;
  const FPt c = {(float)ux, (float)uy};
  const float r = (float)sqrt((ax - ux) * (ax - ux) + (ay - uy) * (ay - uy));
  const double t0 = atan2(ay - uy, ax - ux), t1 = atan2(by - uy, bx - ux), t2 = atan2(qy - uy, qx - ux);
  // The counter-clockwise turn between two angles, above 0 and up to one full turn.
  auto ccw = [](double from, double to) {
    double a = fmod(to - from, 2 * M_PI);
    if (a <= 0) a += 2 * M_PI;
    return a;
  };
  const double toEnd = ccw(t0, t2), toMid = ccw(t0, t1);
  // The arc must pass through the middle point. From 0 to 180 degrees with the middle at 90 the
  // sweep is +180; with the middle at 270 it is 180 - 360 = -180, the other way round.
  const double sweep = toMid < toEnd ? toEnd : toEnd - 2 * M_PI;
  stepArc(c, r, (float)t0, (float)sweep, chord, &e);
}

// The circle is drawn about the current point whether the pen is up or down, and leaves the
// current point at the centre.
void plotCircle(HpglStream *s) {
  const int name = cmd('C', 'I');
  float r, chord;
  if (!num(s, &r)) return;
  if (!readChord(s, name, &chord)) return;
  if (r == 0) return;
  const FPt c = sCur;
  const FPt start = {c.x + r, c.y};
  emit(kHpglMove, start);
  FPt prev = start;
  // Starts one chord on, as the start point is already set, and ends short of the full turn. A
  // chord of 90 degrees gives points at 90, 180 and 270; the stroke back to the exact start then
  // closes the square.
  for (float a = chord; a < kFullTurn; a += chord) {
    const FPt p = arcPoint(c, r, a);
    if (outsideWindow(p))
      emit(kHpglMove, p);
    else if (sPolyMode)
      appendPolygon(prev, p);
    else
      emit(kHpglDraw, p);
    prev = p;
  }
  if (sPolyMode)
    appendPolygon(prev, start);
  else
    emit(kHpglDraw, start);
  // Takes the pen back to the centre, so that sPen and sCur agree again.
  emit(kHpglMove, c);
  sCur = c;
}

// WG comes here with fill set: its parameters are read to keep the stream in step, but nothing is
// recorded.
void edgeWedge(HpglStream *s, int fill) {
  const int name = cmd('E', 'W');
  float r, start, sweep, chord;
  if (!num(s, &r) || !num(s, &start) || !num(s, &sweep)) return;
  if (!readChord(s, name, &chord)) return;
  if (fill || r == 0) return;
  const FPt c = sCur;
  // Whole turns are dropped from the start angle: 450 degrees counts as 90.
  const float a0 = isnan(start) ? 0 : fmodf(start, 360.0f) * kDegToRad;
  const float sw = boundedSweep(sweep);
  emit(kHpglDraw, arcPoint(c, r, a0));
  for (float a = chord; a <= sw; a += chord) {
    const FPt p = arcPoint(c, r, a0 + a);
    emit(outsideWindow(p) ? kHpglMove : kHpglDraw, p);
  }
  // The outline begins and ends at the centre, so the current point is unchanged.
  emit(kHpglDraw, c);
  sCur = c;
}

/* ---- Lines and rectangles ---- */

void readPlotPairs(HpglStream *s) {
  int n = 0;
  float x, y;
  while (num(s, &x)) {
    if (!num(s, &y)) return hpglParamError(s, cmd('P', 'A'), 2);
    // PD and PU do not set sRelative, so their pairs follow the mode left by an earlier command
    // such as PA or PR.
    plotLineTo(sRelative, x, y);
    n++;
  }
  // Without pairs and with the pen down, a move and a draw to the same point record a dot.
  if (n == 0 && sPenDown) {
    emit(kHpglMove, sCur);
    emit(kHpglDraw, sCur);
  }
  setTextRefToPen();
}

// EA and ER record the outline; RA and RR read their corners but record no fill, just the move
// back to the current point. sCur is not changed, so further pairs start from the same corner.
void plotRectangles(HpglStream *s, int code) {
  const bool relative = code == cmd('E', 'R') || code == cmd('R', 'R');
  const bool edge = code == cmd('E', 'A') || code == cmd('E', 'R');
  // The mode set here outlives the command and applies to later PD and PU pairs.
  if (code == cmd('E', 'A') || code == cmd('R', 'A')) sRelative = 0;
  if (code == cmd('R', 'R')) sRelative = 1;
  float x, y;
  while (num(s, &x)) {
    if (!num(s, &y)) return hpglParamError(s, cmd('E', 'A'), 2);
    const FPt p = sCur;
    if (relative) {
      x += p.x;
      y += p.y;
    }
    if (edge) {
      // From (0,0) to the corner (10,5) the strokes go to (0,5), (10,5), (10,0) and back to (0,0).
      emit(kHpglDraw, {p.x, y});
      emit(kHpglDraw, {x, y});
      emit(kHpglDraw, {x, p.y});
      emit(kHpglDraw, p);
    }
    emit(kHpglMove, p);
  }
  setTextRefToPen();
}

void plotTick(int along) {
  const FPt p = sCur;
  if (along == 'X') {
    // The tick is a share of the P1 to P2 distance in plotter units; dividing by the scale brings
    // it to the units of sCur. With the reset values, 7200 * 0.005 is 36 units to either side.
    const float k = sScaled ? sSy : 1, h = sP2.y - sP1.y;
    emit(kHpglMove, {p.x, p.y - sTickN * h / k});
    emit(kHpglDraw, {p.x, p.y + sTickP * h / k});
  } else {
    const float k = sScaled ? sSx : 1, w = sP2.x - sP1.x;
    emit(kHpglMove, {p.x - sTickN * w / k, p.y});
    emit(kHpglDraw, {p.x + sTickP * w / k, p.y});
  }
  emit(kHpglMove, p);
}

/* ---- Scaling ---- */

void inputPoints(HpglStream *s) {
  const int name = cmd('I', 'P');
  const float w0 = sP2.x - sP1.x, h0 = sP2.y - sP1.y;
  /* The pen stays where it is: with user units its position is taken again in the new ones. */
  const FPt pen = sScaled ? toPlotter(sCur) : sCur;
  // Character size is turned into a share of the old P1 to P2 distance here and multiplied by the
  // new one below, so text grows and shrinks with the frame.
  sText.width /= w0;
  sText.height /= h0;
  float x1, y1, x2, y2;
  if (!num(s, &x1)) {
    sP1 = {603, 521};
    sP2 = {10603, 7721};
  } else {
    if (!num(s, &y1)) return hpglParamError(s, name, 2);
    if (!num(s, &x2)) {
      // With P1 alone, P2 shifts by the same offset and the frame keeps its size: P1 (0,0) and P2
      // (1000,500) with IP 100,50 give P2 (1100,550). P2 must be computed first, while sP1 still
      // holds the old point.
      sP2 = {sP2.x + (x1 - sP1.x), sP2.y + (y1 - sP1.y)};
      sP1 = {x1, y1};
    } else {
      if (!num(s, &y2)) return hpglParamError(s, name, 4);
      sP1 = {x1, y1};
      sP2 = {x2, y2};
    }
  }
  // The user rectangle keeps its limits and is stretched over the new frame: 0 to 100 over 1000
  // plotter units is a scale of 10, over 2000 it is 20.
  sSx = (sP2.x - sP1.x) / (sXmax - sXmin);
  sSy = (sP2.y - sP1.y) / (sYmax - sYmin);
  sText.width *= sP2.x - sP1.x;
  sText.height *= sP2.y - sP1.y;
  if (sScaled) sCur = fromPlotter(pen);
}

void scaleCmd(HpglStream *s) {
  const int name = cmd('S', 'C');
  // The old scaling must come off before the limits change; the last line converts the point into
  // the new units, so the pen keeps its place on the paper.
  if (sScaled) sCur = toPlotter(sCur);
  float xmin, xmax, ymin, ymax;
  if (!num(s, &xmin)) {
    sXmin = 603;  /* the reset window */
    sYmin = 521;
    sXmax = 10603;
    sYmax = 7721;
    sScaled = 0;
    sSx = sSy = 1;
    return;
  }
  if (!num(s, &xmax)) return hpglParamError(s, name, 2);
  if (!num(s, &ymin)) return hpglParamError(s, name, 3);
  if (!num(s, &ymax)) return hpglParamError(s, name, 4);
  float type = 0;
  if (!num(s, &type)) type = 0;
  const float w = sP2.x - sP1.x, h = sP2.y - sP1.y;
  const int32_t t = hpglTruncInt(type);
  if (t == 0 || t == 1) {
    sSx = w / (xmax - xmin);
    sSy = h / (ymax - ymin);
    // Type 1 uses the smaller scale for both axes and shares out the spare room by percentage. On
    // a frame of 1000 by 500 with limits 0 to 10 both ways the scales are 100 and 50; both become
    // 50, and with left at 50 percent x runs from -5 to 15.
    if (t == 1) {
      float left = 50, bottom = 50;
      if (!num(s, &left)) left = 50;
      if (sSx < sSy) {
        if (!num(s, &bottom)) bottom = 50;
        ymin = ymin + (h / sSy - h / sSx) * bottom / 100;
        sSy = sSx;
        ymax = h / sSy + ymin;
      } else {
        xmin = xmin + (w / sSx - w / sSy) * left / 100;
        float unused;
        // The bottom share has no effect when the spare room is sideways, but it is still read to
        // keep the stream in step.
        num(s, &unused);
        sSx = sSy;
        xmax = w / sSx + xmin;
      }
    }
  } else if (t == 2) {
    // For type 2 the second and fourth numbers are plotter units per user unit, not limits. A
    // factor of 10 on a frame 1000 wide with xmin 0 gives an xmax of 100.
    sSx = xmax;
    sSy = ymax;
    xmax = w / sSx + xmin;
    ymax = h / sSy + ymin;
  } else {
    return hpglParamError(s, name, 0);
  }
  sXmin = xmin;
  sXmax = xmax;
  sYmin = ymin;
  sYmax = ymax;
  sScaled = 1;
  sCur = fromPlotter(sCur);
}

void inputWindow(HpglStream *s) {
  const int name = cmd('I', 'W');
  sWindowSeen = 1;
  float x1, y1, x2, y2;
  if (num(s, &x1)) {
    if (!num(s, &y1)) return hpglParamError(s, name, 2);
    if (!num(s, &x2)) return hpglParamError(s, name, 3);
    if (!num(s, &y2)) return hpglParamError(s, name, 4);
  } else if (sScaled) {
    x1 = sXmin;
    y1 = sYmin;
    x2 = sXmax;
    y2 = sYmax;
    if (sRotated) {
      float t = x1;
      x1 = y1;
      y1 = t;
      t = x2;
      x2 = y2;
      y2 = t;
    }
  } else {
    x1 = sP1.x;
    y1 = sP1.y;
    x2 = sP2.x;
    y2 = sP2.y;
    /* The window back at P1 and P2 is the plot's own: nothing to tell the user (a note of its
       limits here reached standard error on every such plot). */
  }
  // Stored in plotter units, the window stays put when a later SC changes the user units.
  if (sScaled) {
    const FPt a = toPlotter({x1, y1}), b = toPlotter({x2, y2});
    x1 = a.x;
    y1 = a.y;
    x2 = b.x;
    y2 = b.y;
  }
  sWx1 = x1;
  sWy1 = y1;
  sWx2 = x2;
  sWy2 = y2;
}

/* RO sets the rotation from the plotter's own orientation (RO without a number turns it back),
   for the points that follow; the points before it stay where they were drawn. */
void rotateCmd(HpglStream *s) {
  float a = 0;
  if (!num(s, &a)) a = 0;
  if (isnan(a)) return;
  // The old angle has to be read before it is overwritten, as the side swap below compares the
  // two.
  const int32_t before = hpglTruncInt(sRotAngle);
  // Brings the angle into 0 up to 360: -90 becomes 270 and 450 becomes 90.
  sRotAngle = fmod((double)a, 360.0);
  if (sRotAngle < 0) sRotAngle += 360.0;
  sRotated = sRotAngle != 0;
  const double rad = sRotAngle * 3.141592654 / 180;
  sRotCos = (float)cos(rad);
  sRotSin = (float)sin(rad);
  const int32_t t = hpglTruncInt(sRotAngle);
  /* The plot size's sides change places when the turn changes between upright and across. */
  if (((before / 90) & 1) != ((t / 90) & 1)) {
    // An odd count of quarter turns means across. Going from 0 to 90 swaps the sides; going from
    // 90 to 270 does not, as 1 and 3 are both odd.
    const float l = sPsLength;
    sPsLength = sPsWidth;
    sPsWidth = l;
  }
  if (sPlotSizeSeen) {
    FPt p = {sPsLength, sPsWidth};
    sPen = sScaled ? toPlotter(p) : p;
  }
}

void plotSize(HpglStream *s) {
  float a, b;
  if (!num(s, &a)) return;
  sP1 = {0, 0};
  if (num(s, &b)) {
    // P2 takes the longer side as x, while sPsLength and sPsWidth keep the order given: PS 500,800
    // gives P2 (800,500).
    sP2 = {a > b ? a : b, a > b ? b : a};
  } else {
    b = 0;
    sP2 = {a, 0};
  }
  sPsLength = a;
  sPsWidth = b;
  sPlotSizeSeen = 1;
  sXmin = sP1.x;
  sYmin = sP1.y;
  sXmax = sP2.x;
  sYmax = sP2.y;
}

/* ---- Pens, labels ---- */

void selectPen(HpglStream *s) {
  // SP without a number selects pen 0.
  float v = 0;
  if (!num(s, &v)) v = 0;
  sCurPen = (int16_t)hpglCheckPen(hpglTruncInt(v));
}

void textSize(HpglStream *s, int relative) {
  const int name = relative ? cmd('S', 'R') : cmd('S', 'I');
  float w, h;
  if (!num(s, &w)) {
    w = relative ? 0.75f : 0.187f;
    h = relative ? 1.5f : 0.269f;
  } else {
    if (!num(s, &h)) return hpglParamError(s, name, 2);
    // A zero size is reported and the previous size stays in force.
    if (w == 0 || h == 0) return hpglParamError(s, name, 0);
  }
  if (relative) {
    // SR sizes are percentages of the P1 to P2 distance: 0.75 of 10000 is 75 units. SI sizes are
    // centimetres at 400 plotter units each, so 0.187 gives 74.8.
    sText.width = w * (sP2.x - sP1.x) / 100;
    sText.height = h * (sP2.y - sP1.y) / 100;
  } else {
    sText.width = w * 400;
    sText.height = h * 400;
  }
}

void direction(HpglStream *s, int relative) {
  const int name = relative ? cmd('D', 'R') : cmd('D', 'I');
  float run, rise;
  if (!num(s, &run)) {
    sText.direction = 0;
  } else {
    if (!num(s, &rise)) return hpglParamError(s, name, 2);
    // Two zeros name no direction, so the old one is kept. DR first weighs run and rise by the
    // frame: 1,1 on 10000 by 7200 gives about 36 degrees, where DI gives 45.
    if (run == 0 && rise == 0) return hpglParamError(s, name, 0);
    if (relative)
      sText.direction = (float)atan2((double)rise * (sP2.y - sP1.y), (double)run * (sP2.x - sP1.x));
    else
      sText.direction = (float)atan2((double)rise, (double)run);
  }
  setTextRefToPen();
}

/* Reads every number that follows and keeps none. */
void skipNumbers(HpglStream *s) {
  float v;
  while (num(s, &v)) {
  }
}

void lineType(HpglStream *s) {
  float t, p, m;
  if (!num(s, &t)) return;
  const int32_t ti = hpglTruncInt(t);
  // The checks just report; no line type or pattern length is stored. The negated test on the
  // length also catches a value that is not a number.
  if (ti < -8 || ti > 8) hpglDiag("Illegal line type:\t%d\n", (int)ti);
  if (!num(s, &p)) return;
  if (!(p > 0)) hpglDiag("Illegal pattern length:\t%g\n", (double)p);
  num(s, &m);
}

void tickLength(HpglStream *s) {
  float tp, tn;
  if (!num(s, &tp)) {
    sTickP = sTickN = 0.005f;
  } else if (!num(s, &tn)) {
    // A single number sets the positive part and leaves no negative part: TL 1 gives 0.01 and 0.
    sTickP = tp / 100;
    sTickN = 0;
  } else {
    sTickP = tp / 100;
    sTickN = tn / 100;
  }
}

void labelOrigin(HpglStream *s) {
  float v = 1;
  if (!num(s, &v)) v = 1;
  const int32_t o = hpglTruncInt(v);
  // Valid origins are 1 to 9 and 11 to 19; anything else falls back to 1.
  sText.origin = (o >= 1 && o <= 19 && o != 10) ? o : 1;
}

// A number that is absent leaves the old value in place; b is null for a command with one value.
void readIntoText(HpglStream *s, float *a, float *b) {
  float v;
  if (num(s, &v)) {
    *a = v;
    if (b && num(s, &v)) *b = v;
  }
}

void readIntInto(HpglStream *s, int *a) {
  float v;
  if (num(s, &v)) *a = hpglTruncInt(v);
}

}  // namespace

/* ---- Shared with the reader ---- */

int32_t hpglTruncInt(double v) {
  // Converting a value outside the integer's range is undefined in C++, so not-a-number becomes 0
  // and large values stop at the limits before the cast.
  if (isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return (int32_t)v;
}

int hpglCheckPen(int32_t n) {
  // The highest pen itself is valid. A larger number wraps by remainder: with 8 as the highest,
  // pen 11 becomes 3 and pen 16 becomes 0.
  if (n >= 0 && n <= sHighestPen) return n;
  /* With no valid pen above 0 there is nothing to divide by: pen 0 stands in. */
  const int32_t r = sHighestPen > 0 ? n % sHighestPen : 0;
  hpglDiag("\nIllegal pen number %d: replaced by %d\n", (int)n, (int)r);
  return r;
}

void hpglPeSelectPen(float value) { sCurPen = (int16_t)hpglCheckPen(hpglTruncInt(value)); }

// One decoded PE pair. The pen state set here remains after the command, while sRelative is left
// alone because the mode comes with each pair.
void hpglPePair(int penUp, int absolute, float x, float y) {
  sPenDown = penUp ? 0 : 1;
  plotLineTo(absolute ? 0 : 1, x, y);
  setTextRefToPen();
}

/* ---- The interface ---- */

void emitHpglPoint(int action, float x, float y, int userUnits) {
  FPt p = {x, y};
  if (userUnits) p = toPlotter(p);
  // Kept before rotation, so that sPen can be turned back into sCur without undoing the turn.
  sPen = p;
  // Turns about the plotter origin: at 90 degrees (100,0) becomes (0,100). Coordinates are then
  // cut towards zero, 12.9 to 12 and -12.9 to -12.
  if (sRotated) p = {sRotCos * p.x - sRotSin * p.y, sRotSin * p.x + sRotCos * p.y};
  addPlotPoint(hpglTruncInt(p.x), hpglTruncInt(p.y), action == kHpglMove ? 1 : 0);
}

void plotLineTo(int relative, float x, float y) {
  FPt t = {x, y};
  if (relative) t = {sCur.x + x, sCur.y + y};
  FPt drawT = t;
  // With a window set, points take the trip through plotter units and back, and the drawn end
  // carries its rounding. A current point that this changes gets a move first, so the stroke
  // starts from the rounded place.
  if (sWindowSeen) {
    const FPt cc = fromPlotter(toPlotter(sCur));
    drawT = fromPlotter(toPlotter(t));
    if (!samePt(cc, sCur)) emit(kHpglMove, cc);
  }
  bool up = !sPenDown;
  if (sPolyMode && sPolyPenUpNext) up = true;
  /* In polygon mode a drawn step goes into the buffer only; a pen-up step starts the next
     sub-polygon. */
  if (up)
    emit(kHpglMove, t);
  else if (!sPolyMode)
    emit(kHpglDraw, drawT);
  else
    appendPolygon(sCur, t);
  // The first step after PM 1 just places the start of the next sub-polygon; the pen then goes
  // down so that the following steps are buffered. Pairs 0,0 10,0 10,10 thus give one move and two
  // segments.
  if (sPolyMode && sPolyPenUpNext) {
    sPolyPenUpNext = 0;
    sPenDown = 1;
  }
  // In symbol mode a move to the same point follows each step, which breaks the stroke there.
  if (sSymbol) emit(kHpglMove, t);
  sCur = t;
}

void recordPlotLabel(const char *text) {
  addPlotLabel(sText.ref.x, sText.ref.y, sText.direction, sText.height, sText.width, text);
}

// The part of the reset that DF and BP share with IN. Rotation, the highest pen, and the polygon,
// window, plot size and text state are left as they are.
void resetHpglState(void) {
  sP1 = {603, 521};
  sP2 = {10603, 7721};
  sXmin = 603;
  sYmin = 521;
  sXmax = 10603;
  sYmax = 7721;
  sSx = sSy = 1;
  sScaled = 0;
  sCur = {3.1415927f, 3.1415927f};
  sPen = {0, 0};
  sPenDown = 0;
  sRelative = 0;
  sCurPen = -1;
  sLabelTerm = kEtx;
  resetHpglLabelBuffer();
  sSymbol = 0;
  sTickP = sTickN = 0.005f;
}

// Must run before the first command of a file. It does what IN does and also puts the highest pen
// back to 8, which IN leaves alone.
void initHpglReader(void) {
  sRotAngle = 0;
  sRotCos = 1;
  sRotSin = 0;
  sRotated = 0;
  sHighestPen = 8;
  /* A new file starts from a plotter as it is switched on: nothing of an earlier file's
     polygon, window, plot size or text state carries over. */
  resetPersistentState();
  resetHpglState();
}

HpglStateView hpglStateView(void) {
  HpglStateView v;
  v.curX = sCur.x;
  v.curY = sCur.y;
  v.penX = sPen.x;
  v.penY = sPen.y;
  v.penDown = sPenDown;
  v.pen = sCurPen;
  v.highestPen = sHighestPen;
  v.labelTerminator = sLabelTerm;
  v.polygonMode = sPolyMode;
  v.polygonCount = sPolyCount;
  v.windowSeen = sWindowSeen;
  v.plotSizeSeen = sPlotSizeSeen;
  v.charWidth = sText.width;
  v.charHeight = sText.height;
  return v;
}

void execHpglCommand(int mnemonic, HpglStream *s) {
  int a = (mnemonic >> 8) & 0xFF, b = mnemonic & 0xFF;
  // Folds lower case to upper, so "pa" and "PA" reach the same case.
  if (a >= 'a' && a <= 'z') a -= 'a' - 'A';
  if (b >= 'a' && b <= 'z') b -= 'a' - 'A';
  const int code = (a << 8) | b;
  float v;
  switch (code) {
    case cmd('P', 'A'): sRelative = 0; readPlotPairs(s); break;
    case cmd('P', 'R'): sRelative = 1; readPlotPairs(s); break;
    case cmd('P', 'D'): sPenDown = 1; readPlotPairs(s); break;
    case cmd('P', 'U'): sPenDown = 0; readPlotPairs(s); break;
    case cmd('P', 'E'): readPeCommand(s); break;
    case cmd('A', 'A'): plotArcCentre(s, 0); break;
    case cmd('A', 'R'): plotArcCentre(s, 1); break;
    case cmd('A', 'T'): plotArc3Pt(s, 0); break;
    case cmd('R', 'T'): plotArc3Pt(s, 1); break;
    case cmd('C', 'I'): plotCircle(s); break;
    case cmd('E', 'W'): edgeWedge(s, 0); break;
    case cmd('W', 'G'): edgeWedge(s, 1); break;
    case cmd('E', 'A'):
    case cmd('E', 'R'):
    case cmd('R', 'A'):
    case cmd('R', 'R'): plotRectangles(s, code); break;
    case cmd('F', 'P'):
    case cmd('E', 'P'):
      // Parameters are read first to keep the stream in step. The outlines move the pen away, so a
      // move back to the current point follows.
      skipNumbers(s);
      drawPolygonBuffer();
      emit(kHpglMove, sCur);
      break;
    case cmd('P', 'M'):
      // PM without a number counts as PM 0, which empties the buffer and starts a new polygon.
      if (!num(s, &v)) v = 0;
      if (v == 0) {
        sPolyMode = 1;
        sPolyPenUpNext = 0;
        sPolyDrawn = 0;
        sPolyCount = 0;
      } else if (v == 1) {
        sPolyPenUpNext = 1;
        sPenDown = 0;
      } else if (v == 2) {
        // Leaving polygon mode keeps the buffer, since EP and FP usually come afterwards.
        sPolyMode = 0;
      }
      break;
    case cmd('X', 'T'): plotTick('X'); break;
    case cmd('Y', 'T'): plotTick('Y'); break;
    case cmd('T', 'L'): tickLength(s); break;
    case cmd('I', 'P'): inputPoints(s); break;
    case cmd('S', 'C'): scaleCmd(s); break;
    case cmd('I', 'W'): inputWindow(s); break;
    case cmd('R', 'O'): rotateCmd(s); break;
    case cmd('P', 'S'): plotSize(s); break;
    case cmd('S', 'P'): selectPen(s); break;
    case cmd('N', 'P'):
      // Numbers above 256 are ignored, and very low ones stop at -32768 so that the value fits 16
      // bits.
      if (num(s, &v) && v <= 256) sHighestPen = (int16_t)hpglTruncInt(v < -32768 ? -32768 : v);
      break;
    case cmd('L', 'T'): lineType(s); break;
    case cmd('P', 'C'):
    case cmd('P', 'W'):
    case cmd('W', 'U'):
    case cmd('P', 'T'):
    case cmd('F', 'T'): skipNumbers(s); break;
    case cmd('L', 'B'):
      if (!readHpglString(s, sLabelTerm, 1)) break;
      recordPlotLabel(hpglLabelText());
      // The current point is taken from the pen again, converted back to user units when scaling
      // is on.
      sCur = sScaled ? fromPlotter(sPen) : sPen;
      break;
    // Records the text still in the label buffer, without reading a new string.
    case cmd('P', 'B'): recordPlotLabel(hpglLabelText()); break;
    // These strings must be read up to the label terminator, or their text would be taken for
    // commands; no label is recorded.
    case cmd('B', 'L'):
    case cmd('M', 'G'):
    case cmd('W', 'D'): readHpglString(s, sLabelTerm, 1); break;
    case cmd('D', 'T'): {
      // The next character is taken raw, whatever it is, as the new terminator.
      const int c = hpglGetc(s);
      sLabelTerm = c == kHpglEOF ? 255 : c;
      break;
    }
    case cmd('S', 'I'): textSize(s, 0); break;
    case cmd('S', 'R'): textSize(s, 1); break;
    case cmd('D', 'I'): direction(s, 0); break;
    case cmd('D', 'R'): direction(s, 1); break;
    case cmd('C', 'P'):
      if (num(s, &v)) {
        // Both numbers are read but not applied: the move goes to where the pen already is.
        if (!num(s, &v)) return hpglParamError(s, cmd('C', 'P'), 2);
        emitHpglPoint(kHpglMove, sPen.x, sPen.y, 0);
      }
      break;
    case cmd('E', 'S'): readIntoText(s, &sText.extraSpace, &sText.extraLine); break;
    case cmd('S', 'L'): readIntoText(s, &sText.slant, nullptr); break;
    case cmd('L', 'O'): labelOrigin(s); break;
    case cmd('D', 'V'): readIntInto(s, &sText.vertical); break;
    case cmd('C', 'A'): readIntInto(s, &sText.altFont); break;
    case cmd('C', 'S'): readIntInto(s, &sText.stdFont); break;
    case cmd('S', 'A'): sText.fontSel = 1; break;
    case cmd('S', 'S'): sText.fontSel = 0; break;
    case cmd('S', 'M'): sSymbol = readSymbolChar(s); break;
    case cmd('I', 'N'):
      /* IN is the plotter as switched on, upright again. */
      sRotAngle = 0;
      sRotCos = 1;
      sRotSin = 0;
      sRotated = 0;
      resetPersistentState();
      resetHpglState();
      setTextRefToPen();
      break;
    case cmd('D', 'F'):
    case cmd('B', 'P'):
      resetHpglState();
      setTextRefToPen();
      break;
    // A comment ends at a semicolon, not at the label terminator that DT can change.
    case cmd('C', 'O'): readHpglString(s, ';', 0); break;
    case cmd('N', 'R'): num(s, &v); break;
    default: break;  /* OP, AF, AH, PG, EC, UC, UL and unknown mnemonics */
  }
}
