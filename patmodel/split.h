/*
 * split.h: the split line of a pattern: an open line across the piece from one outline edge to
 * another, along which the pattern can be shown as two parts.
 *
 * The seam treatment of split lines is the seam module's.
 *
 * The split line is stored as a ring of its own (the ring's closing edge is not part of the
 * line). Every vertex and every outgoing edge of that ring carries kVFlagSplitLine /
 * kEFlagSplitLine. A split whose first vertex is hidden counts as absent (patHasSplit).
 *
 * Owns SplitRec. The pattern's split field holds it (pattern.h).
 */
#ifndef VESTAMO_PATMODEL_SPLIT_H
#define VESTAMO_PATMODEL_SPLIT_H

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct VertexRec;
struct EdgeRec;
struct PatRec;

/* A nonrelocatable block, zero-filled. An edge parameter runs from 0 to 1 along a straight edge
   and from 0 to n - 1 over the n evaluated points of a spline edge. */
struct SplitRec {
  VertexRec *ring;       /* first vertex of the split line's own ring */
  EdgeRec *startEdge;    /* outline edge on which the line starts */
  EdgeRec *endEdge;      /* outline edge on which it ends */
  double startParam;     /* position of the start on startEdge */
  double endParam;       /* position of the end on endEdge */
};

/* ---- Making and disposing ---- */
/* A split of the existing ring between the two outline edges, stored in the split field of the
   pattern that owns startEdge (any split it had is the caller's to dispose first), the ring
   marked and owned by that pattern; 1, or 0 when the record cannot be allocated (nothing
   changes). */
int attachPatSplit(VertexRec *ring, EdgeRec *startEdge, EdgeRec *endEdge, double startParam,
                   double endParam);
/* A split whose ring is built from the count points (a DPoint handle), stored in the split
   field of the pattern that owns startEdge; the program ends when the record cannot be
   allocated. When the ring cannot be built nothing changes. */
void newPatSplit(long count, Handle points, EdgeRec *startEdge, EdgeRec *endEdge,
                 double startParam, double endParam);
void disposePatSplit(SplitRec *split);      /* its ring and the record; nil does nothing */

/* ---- Marks and queries ---- */
VertexRec *markSplitRing(VertexRec *ring);  /* sets the split-line bit on vertices and edges */
void unmarkSplitRing(VertexRec *ring);      /* clears it */
int patHasSplit(PatRec **pat);              /* a split whose first vertex is not hidden */
/* A visible split of exactly two vertices joined by a straight edge. */
int isSplitOneSegment(PatRec **pat);
int isSplitEnd(const EdgeRec *edge, PatRec **pat);  /* startEdge or endEdge of a visible split */
/* a: the vertex of startEdge (its start, else its end) within 0.25 of the split ring's first
   vertex; b: the vertex of endEdge within 0.25 of the ring's last vertex. 1 when both were
   found; an end that is near neither vertex of its edge gives that edge's end vertex and 0. */
int findSplitEnds(PatRec **pat, VertexRec **a, VertexRec **b);
/* The first and the last vertex of pat's split ring take the mirror-line mark
   (kVFlag2MirrorEnd) where the outline carries it: an end on an outline vertex when that vertex
   has it, an end inside an outline edge when both of the edge's vertices have it (the mirror
   line runs along the edge). 1 when an end was marked. */
int markSplitEnds(PatRec **pat);

/* ---- Reversing the outline ---- */
/* What a reversal must know of the split's ends: the ring indexes of the outline vertices whose
   outgoing edges are startEdge and endEdge (-1 and -1 without a split), the point count of
   each edge's polyline (0 for a straight edge) and the points the two parameters name. */
struct SplitEdgesNote {
  long i, j;
  long startPts, endPts;
  DPoint startAt, endAt;
};
/* Before the outline is replaced by its reversed copy. A hidden split is noted too, so that its
   references never outlive the old ring. */
void noteSplitEdges(PatRec **pat, SplitEdgesNote *note);
/* After the reversal (the outline's first vertex now being the image of the old last one):
   points startEdge and endEdge at the images of the noted edges, re-expresses the two
   parameters for the reversed direction and marks the split ring again. A reversed spline
   may be drawn through other points than the old one; a parameter then names the point of
   the new polyline nearest to the noted one. */
void restoreSplitEdges(PatRec **pat, const SplitEdgesNote *note);

/* ---- Copies ---- */
/* dst, a copy of src's outline, gets a copy of src's visible split on the corresponding edges;
   1 (also without a split), or 0 with nothing left when the edges are not found or memory is
   short. */
int copySplitToPat(PatRec **src, PatRec **dst);

#endif
