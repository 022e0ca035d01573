/*
 * gradedbound.h: graded outlines, the copies of a pattern's outline and inner points moved into
 * each size but the base size.
 *
 * A pattern keeps one GradedBoundRec (a relocatable block) for every size index except the base,
 * chained from PatRec.gradedBounds. buildGradedBounds pushes the records at the front in
 * increasing size order, so the chain runs from the highest size index down to the lowest.
 *
 * Invariants:
 *   1. Every record holds an outline ring with the same vertex count as the pattern's outline
 *      once relative vertices are placed back (a failed insertion leaves one missing).
 *   2. The rings of a record are owned by the record and carry the pattern as owner; they hold
 *      no grade rules of their own (except the duplicated relative rules asked for by callers
 *      of gradeBoundForSize with the duplicate-rules flag).
 *   3. kStatusGradedStale is clear right after a build and is set by every change of rules.
 *
 * Owns GradedBoundRec, the grading of rings for one size and the placement of relative
 * vertices. How proportional and relative rules are resolved is in proprules.h; the graded cut
 * lines are built by the seam allowance.
 */
#ifndef VESTAMO_PATMODEL_GRADEDBOUND_H
#define VESTAMO_PATMODEL_GRADEDBOUND_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PatRec;
struct PatDoc;
struct VertexRec;
struct EdgeRec;

struct GradedBoundRec {
  VertexRec *outline;         /* the outline moved into the size (its start vertex) */
  VertexRec *cutLine;         /* the graded cut line, nil until the seam builder makes it */
  VertexRec *innerPoints;     /* the inner points moved into the size, nil when none */
  GradedBoundRec **next;      /* the record of the next lower size index, nil at the end */
};

/* Set to 1 when a build met relative rules whose reference vertex is relative too, and to 2
   when grading the darts of a graded outline failed; the command recorder reads and resets it. */
extern int32_t gGradeWarning;

/* Bit of VertexRec.flags2 on a vertex that relative placement inserted into a graded outline. */
enum { kVFlag2RelInserted = 0x0004 };

/* ---- Making and freeing records ---- */

/* A record whose outline is a copy of pat's outline (copyBound) and whose inner points are a
   copy of its inner-point ring; cutLine and next nil. nil when an allocation fails (what was
   copied is freed again). */
GradedBoundRec **newGradedBound(PatRec **pat);
/* Frees one record with its rings; nil does nothing. */
void disposeGradedBound(GradedBoundRec **rec);
/* Frees a chain of records from first on; nil does nothing. */
void disposeGradedBoundList(GradedBoundRec **first);

/* ---- Building the chain of a pattern ---- */

/* Rebuilds pat's whole chain: 1, or 0 when an allocation failed (the chain is then nil). */
int buildGradedBounds(PatRec **pat);
/* Erases the graded outlines on screen, frees the chain and sets it to nil. */
void clearGradedBounds(PatRec **pat);
/* 1 when pat has no chain; else frees it and returns buildGradedBounds. */
int rebuildGradedBounds(PatRec **pat);
/* Build the chain of every pattern of doc that has none (and, for the relative form, has
   relative rules; for the shown form, has options 0x02); 1 when any was built. */
int buildMissingGradedBounds(PatDoc **doc);
int buildRelGradedBounds(PatDoc **doc);
int buildShownGradedBounds(PatDoc **doc);

/* ---- Grading for one size ---- */

/* Grades the copy `outline` (and `inner`, when both exist) of pat for size. With first set the
   relative flag and the failed flag are computed and the derived rules recomputed; dup gives
   re-inserted relative vertices copies of their rules. error is set when dart grading failed.
   Returns the graded outline's start vertex (relative placement may replace it). */
VertexRec *gradeBoundForSize(PatRec **pat, VertexRec *outline, VertexRec *inner, int32_t size,
                             int first, int dup, GradedBoundRec **rec, int *relative,
                             int *failed, int *error);
/* Grades every vertex of graded from its source, walking both rings in step. */
void gradeRingForSize(VertexRec *source, VertexRec *graded, int32_t size);
/* Moves g to s's position in size, with its flags, direction point and kind; clears the
   inserted mark of both. */
void gradeVertexForSize(VertexRec *s, VertexRec *g, int32_t size);
/* The position part of gradeVertexForSize alone. */
void gradePointPosition(const VertexRec *s, VertexRec *g, int32_t size);
/* v's position moved by G times its current rule's delta for size (the rule's last size when
   size lies beyond it); its own position without a rule. */
DPoint gradedVertexPos(const VertexRec *v, int32_t size);
/* Re-shapes the spline edges of graded to its graded end points. */
void gradeSplineEdges(const VertexRec *source, VertexRec *graded, int32_t size);
/* Re-inserts the relative vertices of graded at their distances for size; returns graded's
   start vertex. */
VertexRec *placeRelativeVertices(PatRec **pat, VertexRec *graded, int32_t size, int dup);
/* Adds nodes to a spline edge (about one every 2.5 cm) before a neighbouring vertex goes. */
void refineSplineEdge(EdgeRec *edge);
/* Re-derives the refOffset of v's relative rule from its distance for size. */
void recountRefOffset(VertexRec *v, int32_t size);

/* ---- Finding a vertex again ---- */

/* The vertex of the graded ring h that stands for v (in the ring starting at r) in size. */
VertexRec *findGradedVertex(VertexRec *v, VertexRec *r, int32_t size, VertexRec *h);
/* The vertex of h within 0.0001 (squared) of v's position moved by its current rule for size;
   nil when none. */
VertexRec *findGradedRulePoint(VertexRec *v, int32_t size, VertexRec *h);

#endif
