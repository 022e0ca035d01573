/*
 * outlinerun.h: turning a run of an outline about a centre.
 *
 * PROVISIONAL. The run's vertices (with their direction points) and the spline edges between
 * them turn, and the splines at the run's two ends follow its end vertices. What a run carries
 * along besides comes with the pattern-transformation module: the grade rules of the run's
 * vertices, the inner points and the linked copies that lie inside the run's area. Until then
 * a run that holds any of these is refused with an internal message and left as it is.
 *
 * Owns nothing; the routine moves to the pattern-transformation module.
 */
#ifndef VESTAMO_PATMODEL_OUTLINERUN_H
#define VESTAMO_PATMODEL_OUTLINERUN_H

#include "geometry/dpoint.h"

struct VertexRec;

/* Turns the run first..last (along next) about centre by (cosA, sinA); excluded is an inner
   point that never moves (a dart's tip). mode is the run region's mode. 1 when turned, 0 when
   nothing changed. */
int rotateOutlineRun(VertexRec *first, VertexRec *last, const VertexRec *excluded, DPoint centre,
                     double cosA, double sinA, int mode);

#endif
