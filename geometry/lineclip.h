/*
 * lineclip.h: the part of an infinite implicit line that lies inside a rectangle.
 *
 * Owns clipLineToRect.
 */
#ifndef VESTAMO_GEOMETRY_LINECLIP_H
#define VESTAMO_GEOMETRY_LINECLIP_H

#include "geometry/dpoint.h"

/* The line a*x + b*y + c = 0 clipped to box (edges included): 1 with its two ends, p1 the one
   at the lower end of the line's own direction (b, -a); 0 when it misses the box or (a, b) is
   the zero vector. (a, b) need not be normalised. */
int clipLineToRect(double a, double b, double c, const DRect *box, DPoint *p1, DPoint *p2);

#endif
