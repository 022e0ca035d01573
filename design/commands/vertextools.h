/*
 * vertextools.h: the vertex tool of the palette: inserting corners (tool 4) and curve points
 * (tool 401) on the edge under the click, several evenly spaced ones in snap mode 8, and
 * removing the vertex under a shift-click.
 *
 * Each change is one undoable command: code 15 inserts with tool 4 (and the even spacing of
 * either tool), 16 with tool 401, 18 removes. A refusal beeps with its explanation (string list
 * 1006) before anything changes. Points and edges are in the document's coordinates at the
 * tools' entries and in the pattern's own frame inside the command bodies.
 *
 * Owns these tools and their command bodies; the points along an edge are patmodel's
 * (patmodel/edgepoints.h), the ring edits geometry's (geometry/ringedit.h).
 */
#ifndef VESTAMO_DESIGN_COMMANDS_VERTEXTOOLS_H
#define VESTAMO_DESIGN_COMMANDS_VERTEXTOOLS_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct EdgeRec;
struct PatRec;
struct VertexRec;

enum { kCodeInsertCorner = 15, kCodeInsertNotch = 16, kCodeRemoveVertex = 18 };
/* Explanations of the vertex tool's refusals (string list 1006). */
enum {
  kBeepVtNoVertex = 3, kBeepVtNoEdge = 5, kBeepVtNoIntersection = 11, kBeepVtTooFewClosed = 13,
  kBeepVtBadFraction = 14, kBeepVtBadDistance = 15, kBeepVtAtEnd = 40, kBeepVtSplitLineEnd = 43,
  kBeepVtSplitEdge = 44, kBeepVtDart = 47, kBeepVtSpacing = 52, kBeepVtHidden = 55,
  kBeepVtTooFewOpen = 61, kBeepVtFreeEnd = 62
};

/* One vertex on the edge under p (document point) by the snap mode: command 15 for tool 4,
   16 otherwise. 1 when it was inserted. */
long doInsertVertexTool(DPoint p);
/* The body of 15 and 16: the vertex placed by the snap mode on edge (p in document
   coordinates, seg the edge's polyline segment near p), graded from its neighbours and
   selected; the pattern refreshed when the current tool is a vertex tool. The old edge is
   freed. Nil after a beep, or without one when memory ran short. */
VertexRec *insertVertexOnEdge(DPoint p, EdgeRec *edge, long seg);

/* Snap mode 8: the count typed in the value field, rounded, evenly spaced on the edge under p
   (command 15). 1 when done. */
long doInsertVerticesTool(DPoint p);
/* The body: count vertices at equal spacing from edge's start; 1, or 0 after a beep or a failed
   split (the vertices made so far stay). A count of 0 or less inserts nothing and gives 1. */
int insertEvenVertices(EdgeRec *edge, long seg, long count);

/* The vertex under p taken out, its neighbours joined by one edge (command 18); 1 when done. */
long doRemoveVertexTool(DPoint p);

/* v ends pat's visible split line: the split ring's first or last vertex, or the end vertex of
   the split's start or end edge. */
int isSplitRingEnd(const VertexRec *v, PatRec **pat);

#endif
