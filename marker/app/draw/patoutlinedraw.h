/*
 * patoutlinedraw.h: pattern outlines drawn in the marker program straight from their vertex
 * rings, at the current marker's display scale and without a piece position: the piece
 * palette's outlines, the work piece of the outline tool with numbered vertices, the vertex
 * marks, an outline in red, and the hatched mirror line of a pattern. Callers also run them
 * while a polygon or region is recorded, so the same pen moves define the shape; while a region
 * is traced (gRegionTrace, patmodel/ringtrace.h) circles and handle lines are left out.
 *
 * Owns these routines; the shared path of a spline edge is ringtrace.h's traceEdge.
 */
#ifndef VESTAMO_MARKER_APP_DRAW_PATOUTLINEDRAW_H
#define VESTAMO_MARKER_APP_DRAW_PATOUTLINEDRAW_H

#include <stdint.h>

#include "platform/toolbox/polygons.h"
#include "platform/toolbox/types.h"

struct VertexRec;
struct EdgeRec;
struct PatRec;

/* Bit 3 of the marker state's flag byte: vertex marks are shown. */
enum { kMrkStateVertexMarks = 0x08 };

/* The size of vertex marks in pixels. Default 6, until the marker's state keeps one. */
extern float (*gMrkVertexMarkSize)(void);
/* The hatch side of mirror lines (1 or another value). Default 1, until the marker header
   keeps one. */
extern uint8_t (*gMrkHatchSide)(void);

void drawPatRingOutline(VertexRec *first);
void drawPatRingEdge(EdgeRec *edge);
void lineToEdgeEnd(EdgeRec *edge);
void tracePatOutline(VertexRec *first);
void drawPatEdge(EdgeRec *edge);
void drawPatLineEdge(EdgeRec *edge);
void drawPatCurveEdge(EdgeRec *edge);
void drawPatVertexMark(VertexRec *v);
void drawPatVertexMarks(VertexRec *first);
void drawPatOutlineRed(VertexRec *v);
void drawWorkPiece(VertexRec *outline, PolyHandle mainPoly, PolyHandle secondPoly);
void drawWorkVertex(VertexRec *v, long number);
/* The mirror line of a pattern that has one, hatched, clipped to the pattern's region. */
void drawPatMirrorHatch(PatRec **pat);

#endif
