/*
 * constrbuild.h: adding construction lines to a pattern document, the builders that the
 * construction-line tool, snapping and parallel lines use.
 *
 * Owns nothing: the lines are ConstrLineRec records (geometry/constrline.h) in the document's
 * list.
 */
#ifndef VESTAMO_PATMODEL_CONSTRBUILD_H
#define VESTAMO_PATMODEL_CONSTRBUILD_H

#include "geometry/constrline.h"
#include "geometry/dpoint.h"

struct PatDoc;
struct EdgeRec;

/* ---- Builders: each pushes one new, unselected line at the head of the document's list and
   answers 1, or 0 with nothing added when the record cannot be allocated (the shared
   out-of-memory flag is then set) or the geometry gives no line. ---- */
int addConstrLine(PatDoc **doc, double a, double b, double c);
/* Through both points, normalised; no line when they lie closer than 0.01. */
int addConstrLineThroughPts(PatDoc **doc, DPoint p0, DPoint p1);
int addHorizConstrLine(PatDoc **doc, DPoint p);     /* (0, 1, -y) */
int addVertConstrLine(PatDoc **doc, DPoint p);      /* (1, 0, -x) */
/* Through p, perpendicular to line (p runs along the line's normal). */
int addPerpToConstrLine(PatDoc **doc, DPoint p, const ConstrLineRec *line);
/* Through p, perpendicular to the edge there. */
int addPerpToEdgeLine(PatDoc **doc, DPoint p, const EdgeRec *edge);
/* Along the edge through the foot of p on it: the chord's direction for a straight edge, the
   tangent for a spline. p is in model coordinates; the pattern's pending translation is
   taken into account. */
int addEdgeTangentLine(PatDoc **doc, DPoint p, const EdgeRec *edge);

#endif
