/*
 * proprules.h: proportional mapping of points between segments, as the proportional and
 * relative grade rules use it.
 *
 * PROVISIONAL. Only the mapping that re-shaping a graded spline calls is declared; it comes
 * with the module of proportional and relative grade rules. Until then it reports that it is
 * not available and gives no point.
 *
 * Owns nothing yet.
 */
#ifndef VESTAMO_PATMODEL_PROPRULES_H
#define VESTAMO_PATMODEL_PROPRULES_H

#include "geometry/dpoint.h"

/* The point W that stands to the segment Pg-Ng as V stands to P-N. 1 with W, or 0 (reported)
   while the mapping is not built. */
int mapPtToSegment(DPoint p, DPoint pg, DPoint n, DPoint ng, DPoint v, DPoint *w);

#endif
