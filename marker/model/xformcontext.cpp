/*
 * xformcontext.cpp: the shared transform parameters and their point maps (see xformcontext.h).
 */
#include "marker/model/xformcontext.h"

#include "geometry/lines.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinespots.h"

namespace {

// The start values make both turns the identity: cosine 1, sine 0, factors 1 and no correction.
OutlineXformContext gContext = {{0, 0}, 0, 1, 0, 1, 1, 1, 1, {0, 0}, 0, 0};

DPoint plainTurn(const OutlineXformContext &c, DPoint p) {
  DPoint r;
  rotateDPtAbout(c.centre, p, c.cosA, c.sinA, &r.x, &r.y);
  return r;
}

// The order matters because the factors differ by axis. With unshrinkX 2, shrinkX 0.5 and both y
// factors 1, a length of 1 along x becomes 2, and after a quarter turn lies along y and stays 2.
DPoint shrunkTurnUncorrected(const OutlineXformContext &c, DPoint p) {
  DPoint u = makeDPt(p.x * c.unshrinkX, p.y * c.unshrinkY);
  DPoint r = plainTurn(c, u);
  return makeDPt(r.x * c.shrinkX, r.y * c.shrinkY);
}

}  // namespace

OutlineXformContext *outlineXformContext(void) { return &gContext; }

bool outlineShrinkageOn(void) {
  return gCurMarker && (*gCurMarker)->options &&
         ((*(*gCurMarker)->options)->flags & offsetFlag);
}

void setRotateTransform(double cx, double cy, double angle, double cosA, double sinA) {
  OutlineXformContext &c = gContext;
  c.centre = makeDPt(cx, cy);
  c.angle = angle;
  c.cosA = cosA;
  c.sinA = sinA;
  // Reset before the option is tested, so factors of an earlier batch don't survive.
  c.unshrinkX = c.unshrinkY = c.shrinkX = c.shrinkY = 1.0;
  c.correction = makeDPt(0, 0);
  if (!outlineShrinkageOn()) return;
  unshrinkFactors(&c.unshrinkX, &c.unshrinkY);
  shrinkFactors(&c.shrinkX, &c.shrinkY);
  // Needs the centre, cosine, sine and factors stored above. With centre (10, 0), x factors 2 and
  // 0.5 and a half turn, 10 goes to 20, 0 and 0; the correction is -10, and subtracting it returns
  // 10.
  DPoint moved = shrunkTurnUncorrected(c, c.centre);
  c.correction = makeDPt(moved.x - cx, moved.y - cy);
}

void setFlipAxis(double a) { gContext.flipAxis = a; }
void setOutlineBuildBusy(uint8_t busy) { gContext.outlineBuildBusy = busy; }
uint8_t outlineBuildBusy(void) { return gContext.outlineBuildBusy; }

DPoint xformRotatePt(DPoint p) { return plainTurn(gContext, p); }

DPoint xformRotateShrunkPt(DPoint p) {
  DPoint r = shrunkTurnUncorrected(gContext, p);
  return makeDPt(r.x - gContext.correction.x, r.y - gContext.correction.y);
}

DPoint xformHalfTurnPt(DPoint p) {
  return makeDPt(2.0 * gContext.centre.x - p.x, 2.0 * gContext.centre.y - p.y);
}

DPoint xformRotateVector(DPoint v) {
  return makeDPt(v.x * gContext.cosA - v.y * gContext.sinA, v.y * gContext.cosA + v.x * gContext.sinA);
}
