/*
 * patxform.h: rigid transformations of whole patterns.
 *
 * PROVISIONAL. The transformations come with their own module; until then turning a pattern's
 * geometry is declared here with a body that reports it is not built and changes nothing.
 */
#ifndef VESTAMO_PATMODEL_PATXFORM_H
#define VESTAMO_PATMODEL_PATXFORM_H

#include "geometry/dpoint.h"

struct PatRec;

/* One pattern's vertices, inner points, spline edges, grain line, grade rules and cut line
   turned about centre by (cosA, sinA); marks the region stale. */
void rotatePatGeometry(PatRec **pat, DPoint centre, double cosA, double sinA);

#endif
