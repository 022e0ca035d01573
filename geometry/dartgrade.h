/*
 * dartgrade.h: grading darts: leg rules that keep the legs equal in every size, and the caps
 * and leg directions of a graded outline.
 *
 * Deltas are in grade units (model displacement / gPickRadius), as the grade rules store them.
 *
 * Owns these operations; the cap construction is in dartgeom.h.
 */
#ifndef VESTAMO_GEOMETRY_DARTGRADE_H
#define VESTAMO_GEOMETRY_DARTGRADE_H

#include <stdint.h>

struct DartRec;
struct VertexRec;

/* Writes the x (component 1) or y (other) delta of leg vertex v in every size so that the
   graded leg to v is as long as the graded other leg; v's other component is kept. A leg whose
   tip and other leg are ungraded loses its rule. 1 when any size was written (or the rule was
   removed), else 0. */
int gradeDartPoint(VertexRec *v, DartRec *dart, int component);

/* Places the caps and leg directions of every visible dart of a graded outline for size, and
   records the cap vertices' and direction points' deltas for that size on the base rules;
   1, or 0 when any dart failed. */
int gradeDartsForSize(VertexRec *outline, VertexRec *inner, VertexRec *gradedOutline,
                      VertexRec *gradedInner, int32_t size);

#endif
