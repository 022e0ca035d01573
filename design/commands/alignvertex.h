/*
 * alignvertex.h: palette tools 9, 901 and 902: one vertex (or inner point) moved into line
 * with others, which may lie in other patterns: to the height of a reference vertex (mode 1,
 * tool 9), under or over it (mode 2, tool 901), or onto the line through two reference
 * vertices along the perpendicular (mode 3, tool 902). The move is command 7 and takes every
 * selected node of the moving pattern along.
 *
 * Owns these tools, their command body and moveSelNodes.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_ALIGNVERTEX_H
#define VESTAMO_DESIGN_COMMANDS_ALIGNVERTEX_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PatRec;
struct VertexRec;

enum { kCodeAlignVertex = 7 };
enum { kBeepAlNoVertex = 3, kBeepAlSameVertex = 4, kBeepAlSplitEnd = 44, kBeepAlDart = 47,
       kBeepAlHidden = 55 };

/* Tools 9 (mode 1) and 901 (mode 2): the reference under p, then the moving point at the next
   click. The command's result, 0 after a refusal or when no second click came. */
long doAlignVertexTool(DPoint p, int32_t mode);
/* Tool 902: two references (p and the next click) and the moving point at the third click. */
long doAlignToLineTool(DPoint p);
/* The move of command 7: moving is v2 for modes 1 and 2, v3 for mode 3; positions are taken in
   document coordinates. 1. */
int alignVertex(VertexRec *v1, VertexRec *v2, VertexRec *v3, int32_t mode);

/* Moves every selected outline vertex and inner point of pat by (dx, dy) in the pattern's
   frame, with the splines at them: a spline edge whose two ends move goes along whole, one
   with one moving end has that end dragged. Nothing happens for a move within half a model
   unit. 1 when anything moved. */
int moveSelNodes(PatRec **pat, double dx, double dy);

#endif
