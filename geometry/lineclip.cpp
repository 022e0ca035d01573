/*
 * lineclip.cpp: clipping an implicit line to a rectangle (see lineclip.h).
 *
 * The line is taken in parametric form from the point nearest the origin along its direction
 * and cut against the four sides (Liang-Barsky with an unbounded parameter).
 */
#include "geometry/lineclip.h"

#include <math.h>

namespace {

/* Narrows [*t0, *t1] to where p + t*d stays on the inner side of one boundary (d*t <= q). */
bool clipSide(double d, double q, double *t0, double *t1) {
  if (d == 0) return q >= 0;
  double t = q / d;
  if (d < 0) {
    if (t > *t0) *t0 = t;
  } else {
    if (t < *t1) *t1 = t;
  }
  return *t0 <= *t1;
}

}  // namespace

int clipLineToRect(double a, double b, double c, const DRect *box, DPoint *p1, DPoint *p2) {
  double n2 = a * a + b * b;
  if (!(n2 > 0) || box == nullptr) return 0;
  double px = -a * c / n2, py = -b * c / n2;
  double dx = b / sqrt(n2), dy = -a / sqrt(n2);
  double t0 = -INFINITY, t1 = INFINITY;
  if (!clipSide(-dx, px - box->x0, &t0, &t1) || !clipSide(dx, box->x1 - px, &t0, &t1) ||
      !clipSide(-dy, py - box->y0, &t0, &t1) || !clipSide(dy, box->y1 - py, &t0, &t1))
    return 0;
  if (!isfinite(t0) || !isfinite(t1)) return 0;
  p1->x = px + t0 * dx;
  p1->y = py + t0 * dy;
  p2->x = px + t1 * dx;
  p2->y = py + t1 * dy;
  return 1;
}
