/*
 * constrline.h: construction lines of a pattern document, and freeing small blocks.
 *
 * A ConstrLineRec is an implicit line a*x + b*y + c = 0 in a singly linked list of the
 * document (DocObjLists.constrLines). The builders here are what the construction-line tool,
 * snapping, pasting and the file reader use to add lines. Owns the record; the document owns
 * the list.
 */
#ifndef VESTAMO_GEOMETRY_CONSTRLINE_H
#define VESTAMO_GEOMETRY_CONSTRLINE_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct ConstrLineRec {
  uint16_t flags;        /* 1 when new; selection and hidden marks as for other objects */
  double a, b, c;        /* the line a*x + b*y + c = 0, normalised by its creator */
  ConstrLineRec *next;   /* following line of the document's list, nil at the end */
};

ConstrLineRec *newConstrLine(double a, double b, double c);  /* nil on failure */

/* ---- Builders: each pushes one new, unselected line at the head of the document's list and
   answers 1, or 0 with nothing added when the record cannot be allocated (the shared
   out-of-memory flag is then set) or the geometry gives no line. ---- */
struct PatDoc;
struct EdgeRec;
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

/* Unlinks and disposes the successor of line (which must have one); answers line. */
ConstrLineRec *removeNextConstrLine(ConstrLineRec *line);
/* Disposes line and answers the line that followed it; the caller relinks. */
ConstrLineRec *disposeConstrLine(ConstrLineRec *line);
void disposeNodeChain(ConstrLineRec *first);   /* frees the whole list; nil does nothing */
void disposeNodeIfSet(Ptr block);              /* frees a pointer block unless nil */
void safeDisposePtr(Ptr block);                /* the same routine under its other name */

#endif
