/*
 * joinopen.h: tidying the pieces an import leaves behind: open outlines whose ends meet are
 * joined into longer ones and closed once their own ends meet, small closed pieces that lie
 * inside a larger piece become inner points of it, and loose annotations are attached to the
 * pieces they lie on.
 *
 * Everything works on the current document (gCurPatDoc). Squared tolerances compare squared
 * distances in model units; the importers and the join command pass 0.25 (half a model unit).
 *
 * Owns these operations. Rings are spliced here; the grade-origin steps are gradeops.h's, the
 * links patlinks.h's, the inner points innerpts.h's.
 */
#ifndef VESTAMO_PATMODEL_JOINOPEN_H
#define VESTAMO_PATMODEL_JOINOPEN_H

#include "geometry/dpoint.h"

struct PatDoc;
struct PatRec;
struct VertexRec;

/* The squared tolerance the importers and the join command use. */
constexpr double kJoinOpenTolSq = 0.25;

/* ---- Joining open outlines ---- */
/* Runs joinOpenPass until a pass joins nothing. When anything was joined, *changed is set and
   every pattern marked for an orientation test is made counter-clockwise. 1 when anything was
   joined, else 0. */
int joinOpenPats(double tolSq, int onlySelected, int *changed);
/* One pass over the open patterns (with onlySelected, only those with a selected vertex): the
   end of each is joined to the start, or (its outline reversed) the end, of another; without
   onlySelected only patterns later in the pass's order are tried. 1 when it joined any pair;
   0 otherwise, and when a ring could not be reversed or memory ran short (the joins already
   made stay). */
int joinOpenPass(double tolSq, int onlySelected, int *changed);
/* Appends B's outline (b its first vertex) to A's at a (A's last vertex): B is moved so that b
   lies on a, the rings are spliced with a in b's place, A keeps its grading at the joint and
   B's grading follows it, and B is deleted (its inner points and darts with it; its copies,
   annotations and images stay as free objects). A's dimensions are freed. 1; 0 with nothing
   changed when the temporary grade point cannot be allocated. */
int joinOpenRings(VertexRec *a, VertexRec *b);
/* 1 for a closed pattern; for an open one whose first and last vertex are within tolSq:
   clears the open flag and the gap mark of the closing edge, rebuilds the region of the now
   closed outline and gives 1; else 0. */
int closeIfEndsMeet(PatRec **pat, double tolSq);

/* ---- Tidying imported pieces ---- */
/* Attaches every free annotation of doc, with the owned flag, to the first closed pattern in
   list order that is no linked copy and no frame piece and holds the centre of the
   annotation's box. 1 when it attached any. */
int attachAnnotsToPats(PatDoc **doc);
/* Every closed pattern no larger than threshold (centimetres) in width and height, without
   linked copies or annotations and not fully selected, whose centre lies in a larger piece
   (findLargestPatAt) that is itself bigger than threshold both ways and not fully selected,
   becomes an inner point of that piece and is deleted. Patterns selected before the call stay:
   only the pieces turned into points are deleted. 1 when any piece became a point. */
int convertSmallPiecesToPoints(double threshold);
/* Among the patterns other than skip whose region holds the point p (document coordinates,
   pending translations included), the one with the largest signed area; nil when none. */
PatRec **findLargestPatAt(PatRec **skip, DPoint p);

#endif
