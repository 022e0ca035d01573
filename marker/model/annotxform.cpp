/*
 * annotxform.cpp: turned and mirrored annotation copies (see annotxform.h).
 */
#include "marker/model/annotxform.h"

#include <math.h>

#include "marker/model/xformcontext.h"
#include "patmodel/annot.h"

namespace {

constexpr double kRotTol = 0.0001;

bool near(double a, double b) { return fabs(a - b) < kRotTol; }

// Returns a copy the caller must dispose, or null when the source is null or when allocation or
// copying fails; a half-filled copy is disposed here.
AnnotRec *plainCopy(const AnnotRec *src) {
  if (!src) return nullptr;
  AnnotRec *a = newAnnot();
  if (!a) return nullptr;
  if (!copyAnnotData(src, a)) {
    disposeAnnot(a);
    return nullptr;
  }
  return a;
}

DPoint rectCentre(const Rect &r) {
  return makeDPt(((double)r.left + (double)r.right) / 2.0, ((double)r.top + (double)r.bottom) / 2.0);
}

// The copy is moved unrotated, so that its text centre lands on the mapped centre, and then given
// its rotation.
AnnotRec *turnedCopy(const AnnotRec *src, DPoint (*map)(DPoint)) {
  AnnotRec *a = plainCopy(src);
  if (!a) return nullptr;
  const DPoint m = rectCentre(a->textRect);
  const DPoint t = map(m);
  offsetAnnot(a, makeDPt(t.x - m.x, t.y - m.y));
  const OutlineXformContext *c = outlineXformContext();
  double cs = c->cosA, sn = c->sinA;
  if (!(near(a->rotCos, 1.0) && near(a->rotSin, 0.0))) {
    // Angle addition: text already at a quarter turn (0, 1) under a quarter-turn context gives
    // (-1, 0), a half turn. rotateAnnot therefore gets the total rotation, not the increment.
    cs = a->rotCos * c->cosA - a->rotSin * c->sinA;
    sn = a->rotSin * c->cosA + a->rotCos * c->sinA;
  }
  if (!rotateAnnot(a, cs, sn, 0)) {
    disposeAnnot(a);
    return nullptr;
  }
  return a;
}

}  // namespace

AnnotRec *rotatedAnnotCopyShrunk(const AnnotRec *annot) {
  return turnedCopy(annot, xformRotateShrunkPt);
}

AnnotRec *rotatedAnnotCopy(const AnnotRec *annot) { return turnedCopy(annot, xformRotatePt); }

void flippedAnnotRotation(double cs, double sn, int vertical, double *outCos, double *outSin) {
  const bool quarter = near(cs, 1.0) || near(cs, -1.0) || near(sn, 1.0) || near(sn, -1.0);
  bool halfTurn;
  if (!quarter) {
    // Clamped because acos gives NaN outside -1 to 1. Measured before cs is overwritten below.
    const double d = acos(cs < -1.0 ? -1.0 : cs > 1.0 ? 1.0 : cs) * 180.0 / M_PI;
    // acos alone can't tell an angle from its negative, so q records the sine's sign: 1 above
    // zero, 2 otherwise.
    const int q = asin(sn < -1.0 ? -1.0 : sn > 1.0 ? 1.0 : sn) <= 0 ? 2 : 1;
    const double c0 = cs;
    cs = -sn;
    sn = c0;
    if (vertical) halfTurn = (q == 2 && d > 90) || (q == 1 && d < 90);
    else halfTurn = (q == 2 && d < 90) || (q == 1 && d > 90);
  } else if (vertical) {
    // Upright text is turned by half, (0, 1) becoming (0, -1), while level text keeps its
    // rotation.
    halfTurn = near(sn, 1.0) || near(sn, -1.0);
  } else {
    halfTurn = near(cs, 1.0) || near(cs, -1.0);
  }
  *outCos = halfTurn ? -cs : cs;
  *outSin = halfTurn ? -sn : sn;
}

AnnotRec *flippedAnnotCopy(const AnnotRec *annot, int vertical) {
  AnnotRec *a = plainCopy(annot);
  if (!a) return nullptr;
  const double axis = outlineXformContext()->flipAxis;
  const Rect r = a->textRect;
  if (vertical) {
    const double width = (double)r.right - (double)r.left;
    // Each x maps to axis - x: with axis 100, left 10 and right 30 the offset is 60, giving 70 to
    // 90. The mirror line thus lies at half of flipAxis.
    offsetAnnot(a, makeDPt(axis - width - (double)r.left - (double)r.left, 0));
  } else {
    const double height = (double)r.bottom - (double)r.top;
    offsetAnnot(a, makeDPt(0, axis - height - (double)r.top - (double)r.top));
  }
  double cs, sn;
  flippedAnnotRotation(a->rotCos, a->rotSin, vertical, &cs, &sn);
  /* The picture of the source's rotation goes; the rebuild makes the new one. */
  releaseAnnotPicture(a);
  // The new rotation and flag must be stored before setAnnotBounds, which rebuilds the picture
  // from them.
  a->rotCos = cs;
  a->rotSin = sn;
  if (!(near(cs, 1.0) && near(sn, 0.0))) a->flags |= kAnnotRotated;
  setAnnotBounds(a, 1);
  // A rotated copy left without its picture counts as a failure, so it is disposed and the caller
  // gets null.
  if ((a->flags & kAnnotRotated) && !a->rotPicture) {
    disposeAnnot(a);
    return nullptr;
  }
  return a;
}
