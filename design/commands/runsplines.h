/*
 * runsplines.h: menu 1004 item 10: a run of selected straight outline edges becomes one spline
 * edge through the run's vertices (command 30), and a single selected spline edge becomes
 * straight edges through the points the spline passes through (command 31). The two are
 * inverses for the vertex positions.
 *
 * Owns these commands; the ring conversions are patmodel's (patmodel/splineruns.h).
 */
#ifndef VESTAMO_DESIGN_COMMANDS_RUNSPLINES_H
#define VESTAMO_DESIGN_COMMANDS_RUNSPLINES_H

#include <stdint.h>

struct EdgeRec;
struct VertexRec;

enum { kCodeLinesToSpline = 30, kCodeSplineToLines = 31 };
enum { kBeepRunSplitEdge = 44, kBeepRunDart = 47 };

/* The run of selected straight edges through the first selected visible straight edge: grown
   forward and backward over straight edges to selected vertices. A run that closes on itself
   covers every edge but the closing one of an open outline or a split ring; a whole closed
   outline gives 0 without a beep. 0 after beep 44 (a split end edge) or 47 (a dart). */
int selLinesToSplines(VertexRec **first, VertexRec **last);
/* Command 30's body: the run first..last becomes one spline edge with the mean seam widths and
   the pattern is refreshed; 1, or 0 with the pattern invalidated. */
int makeRunSpline(VertexRec *first, VertexRec *last);
/* Straightens every spline edge from first up to last, then makeRunSpline. */
int convertRunToSpline(VertexRec *first, VertexRec *last);
/* Command 31's body: the spline edge becomes straight edges through its interior nodes. */
int splineEdgeToLines(EdgeRec *edge);

/* The menu entries: command 30 on the selected run (the menu's selLinesToSplinesCmd), command 31
   on the selected spline edge (selSplineToLinesCmd). */
long doLinesToSplineCmd(void);
long doSplineToLinesCmd(void);

#endif
