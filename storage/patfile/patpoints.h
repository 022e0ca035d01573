/*
 * patpoints.h: the point list of a ring in the pattern record (the outline, the cut line):
 * L n, then the n vertex positions from the ring's first vertex on.
 */
#ifndef VESTAMO_STORAGE_PATFILE_PATPOINTS_H
#define VESTAMO_STORAGE_PATFILE_PATPOINTS_H

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct VertexRec;

/* The largest coordinate a stored point may have: far beyond any cutting table (the reference
   point of a pattern lies at -1e7), small enough that areas and lengths of rings stay finite.
   A point outside, or one that is not a number, is a damaged record. */
constexpr double kMaxStoredCoord = 1e9;

/* 1 when every coordinate of the n points is a finite number within kMaxStoredCoord; else 0
   after saying the record is damaged. */
int checkStoredPoints(const DPoint *pts, long n);
/* The same for n plain values (knots, parameters of the geometry). */
int checkStoredValues(const double *values, long n);

/* 1, or 0 after the failure was shown (memory short, or the write failed). */
int writeBoundPts(const VertexRec *first, short ref);

/* A new handle of *count DPoints read from the record; nil (nothing allocated) when the
   count is below 1 or needs more bytes than the record has left, when memory is short, when
   the read fails or a point is not sound (checkStoredPoints). */
Handle readBoundPts(short ref, long *count);

#endif
