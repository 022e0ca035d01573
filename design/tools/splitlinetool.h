/*
 * splitlinetool.h: the cutting tools (6, 601 and 1201): the user draws a split line across a
 * pattern, from a vertex of its outline (or a point of an outline edge, where a vertex is
 * inserted) through any number of inner points to the outline again. Tool 6 keeps the line
 * on the pattern with the default seam width, 601 also cuts the pattern in two along it (the
 * new piece joining the cut one's group), 1201 cuts and throws the new piece away.
 *
 * Each use is one undoable command (codes 10, 11, 13, with the recorder's restore-on-failure
 * flag): when the tool is refused or cancelled the document is put back as it was, including
 * a vertex inserted for the start.
 *
 * While the line is drawn its points (DPoints in the pattern's own coordinates, that is model
 * coordinates less the pattern's pending translation) are the document state's point list.
 *
 * Refusals (string list 1006): 5 no outline under the first click, 9 a point outside the
 * pattern or a vertex of another pattern, 25 the pattern already has a visible split line,
 * 26 the line would end on the start vertex's own edge with no point between, 55 locked,
 * 70 linked copy, 71 open outline; message 48 (list 1001) when the pattern's cut line does not
 * follow its outline.
 *
 * The vertex insertion on an edge and the cut along the split line belong to the edit
 * commands, which sit beside this folder; they are reached through gSplitToolHooks, which the
 * program fills at start-up.
 *
 * Owns these routines and gSplitToolHooks.
 */
#ifndef VESTAMO_DESIGN_TOOLS_SPLITLINETOOL_H
#define VESTAMO_DESIGN_TOOLS_SPLITLINETOOL_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct EdgeRec;
struct PatRec;
struct RubberBandRec;
struct VertexRec;

enum { kCodeSplitLine = 10, kCodeSplitAndCut = 11, kCodeSplitCutAway = 13 };
enum {
  kBeepSplitNoEdge = 5, kBeepSplitOutside = 9, kBeepSplitExists = 25, kBeepSplitOwnEdge = 26,
  kBeepSplitLocked = 55, kBeepSplitLinkedCopy = 70, kBeepSplitOpen = 71
};
enum { kMsgSplitNotEligible = 48 };

struct SplitToolHooks {
  /* A vertex on the outline edge under the document point p (seg its polyline segment), placed
     by the snap mode, selected, the old edge freed; nil after the insertion's own beep. The
     default inserts nothing and reports that it is not available. */
  VertexRec *(*insertVertexAtClick)(DPoint p, EdgeRec *edge, long seg);
  /* Cuts pat in two along its split line (graded: rebuild both pieces' graded outlines), the
     new piece first in the document's list; 0 on failure. The default cuts nothing (0). */
  int (*splitPatAlongSplit)(PatRec **pat, int graded);
};
extern SplitToolHooks gSplitToolHooks;
void resetSplitToolHooks(void);  /* the defaults back (tests) */

/* The pattern the cutting tools would work on under the model point p, or nil after the beep
   or message of its refusal. A hidden split line of the pattern is disposed. */
PatRec **findPatForSplit(DPoint p);
/* The dispatcher's entry for tools 6 (variant 1, code 10), 601 (2, 11) and 1201 (3, 13): the
   pattern found and selected, then the command run; its result, or 0 when refused. */
long splitToolClick(DPoint p, int32_t variant, int32_t code);
/* The work of codes 10, 11 and 13 (args.pt1 the click, args.mode the variant). */
int32_t splitCmdWork(CmdArgsRec args);

/* Draws the split line from the click; the pattern that received it, or nil when refused or
   cancelled (Escape). */
PatRec **splitLineTool(DPoint p);
/* One click of the line at the window point p (or the mouse position when a key finished a
   typed value): the end edge when this click finished the line, else nil. count and points
   are the point list, startEdge the start vertex's incoming edge, (dx, dy) the pattern's
   pending translation. */
EdgeRec *HandleCuttingClick(Point p, RubberBandRec *band, long *count, Handle points,
                            EdgeRec *startEdge, double dx, double dy);

#endif
