/*
 * offsetline.h: a line inside a pattern parallel to a run of its outline edges, at the distance
 * of the offset dialog, ending on the outline and made the pattern's split line.
 *
 * The line is built by the seam builder on a duplicate of the pattern: while a line-offset mode
 * is set the builder moves the edges that carry the offset mark (geometry/seamwidth.h) by
 * gOffsetDist and leaves the others, so the duplicate's offset outline is the outline with
 * the marked run moved inward and joined to its neighbours. The moved run is cut out of it and
 * its ends fitted onto the pattern's outline: snapped to a vertex within 0.5 model units, put on
 * the nearest point of the edge it ends on, or, where the run meets no neighbour (collinear
 * neighbours), extended along its tangent until it meets the outline.
 *
 * On a graded pattern the line is built in every size and its grade rules derived from the
 * per-size lines; when that fails the line stays ungraded and gOffsetGradeFailed is set.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_OFFSETLINE_H
#define VESTAMO_DESIGN_COMMANDS_OFFSETLINE_H

struct EdgeRec;
struct PatRec;
struct VertexRec;

/* The slide option of the spread: set by the spread while it builds its line, so that the
   line's start slides along its edge by the difference of the two distances. */
extern unsigned char gSpreadSlideStart;

/* Mode 0 of the offset dialog: the split line parallel to the selected edge run. 1 or 0. */
int makeOffsetSplitLine(void);
/* The first run of selected outline edges of edge's pattern, from the outline's first vertex
   on: first is the run's first start vertex, last its last end vertex. 0 without one, or when
   the whole ring is selected. */
int findSelEdgeRun(EdgeRec *edge, VertexRec **first, VertexRec **last);
/* The line parallel to the marked run first..last of pat, as pat's split line (any split pat
   had is freed). extend: ends that meet no neighbour are extended to the outline; else they
   run back to the run's ends. 1, or 0 with pat as it was. */
int buildOffsetSplit(PatRec **pat, VertexRec *first, VertexRec *last, int extend);
int extractOffsetLine(VertexRec *outline, VertexRec *offsetOutline, VertexRec *first,
                      VertexRec *last, int extend, VertexRec **line, EdgeRec **startEdge,
                      EdgeRec **endEdge);
/* Cuts the first marked run out of the offset ring and closes it: *first its first vertex, the
   result its last one; the rest of the ring is freed. Nil without a marked edge (the ring
   unchanged) or when every edge is marked. */
VertexRec *cutMarkedRun(VertexRec *offsetOutline, VertexRec **first);
int fitOffsetEnd(VertexRec *outline, VertexRec *runEnd, VertexRec **line, EdgeRec **edge,
                 int start, int extend);
void slideOffsetEnd(VertexRec *v, EdgeRec *e);
int gradeOffsetLine(PatRec **pat, VertexRec *first, VertexRec *last, VertexRec *line,
                    EdgeRec *startEdge, EdgeRec *endEdge);
void setOffsetEndNotch(VertexRec *line, int start);
void addOutlineNotches(VertexRec *line, EdgeRec **startEdge, EdgeRec **endEdge);

/* Error 48 with pat's quoted name: its offset line could not be graded. */
void reportOffsetGradeFailure(PatRec **pat);

/* Deletes the document's first pattern with what it owns (a duplicate a command made). */
void deleteDocFirstPat(void);

#endif
