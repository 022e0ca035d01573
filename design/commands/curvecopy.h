/*
 * curvecopy.h: copying one edge's curve onto other edges (commands 33, 34 and 35 of the
 * curve-copy tools 13, 1302 and 1301; variants 1, 2 and 3).
 *
 * Variant 1 copies the source's curve as it is from the target's start to its end; variants 2
 * and 3 copy it reversed from the target's end to its start, variant 2 also mirrored about the
 * horizontal line through its start. The copy is moved to start at the first of the two
 * target vertices and turned so that its chord lies along the target's; when the chords
 * differ in length the far end is fitted onto the target's far vertex.
 *
 * The chords of source and target may differ by at most kCurveCopyChordTol model units (a
 * fifth of the pick radius): one click refuses more with message 9, several picked edges ask
 * question 9 of the message list.
 *
 * Owns the curve-copy commands; the picking is edgepick.h's.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_CURVECOPY_H
#define VESTAMO_DESIGN_COMMANDS_CURVECOPY_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct EdgeRec;
struct VertexRec;

constexpr double kCurveCopyChordTol = 1.0;
enum { kMsgChordsDiffer = 9 };

/* T takes S's curve placed from a to b (T's two end vertices, in either order) by the
   variant; fitByShift fits the far end by turning and scaling the inner control points,
   otherwise by replacing the end control point. 1, or 0 when a spline could not be copied
   (T is then left straight). */
int copyEdgeShape(const EdgeRec *S, EdgeRec *T, const VertexRec *a, const VertexRec *b,
                  int32_t variant, int fitByShift);
/* The body of a single-click copy: 0 when both edges are straight (nothing to change). */
int copyCurveToEdge(EdgeRec *S, EdgeRec *T, VertexRec *a, VertexRec *b, int32_t variant);
/* 1 go on, 0 stop: the picked targets' chords against the template's. */
int checkCurveCopyChords(void);
/* Every picked edge after the first takes the first's curve; 1 when any changed. */
int copyCurveToPickedEdges(int32_t variant);
/* The click of edit modes 44 to 46: the selected edge takes the clicked edge's curve. */
long copyCurveToClickedEdge(Point where, DPoint pt, int16_t modifiers, int32_t variant);

#endif
