/*
 * edgepick.h: picking a series of outline edges, possibly in several patterns, before a
 * command runs: the curve-copy tools 13, 1301 and 1302 (edit modes 44, 46 and 45; the first
 * edge is the template, the others the targets) and the edge-chain tools 14 and 1401 (edit
 * mode 73; the chain becomes the outline of a new pattern, command 66).
 *
 * While picking, the current document's DocStateRec keeps the picked edges in pick order
 * (auxList: room for kMaxEdgePicks edge pointers, auxCount the count) and one mark byte per
 * edge (pointList). In mode 73 a mark 1 makes the edge a gap of the new outline; in the
 * curve-copy modes the template has mark 1, which only chooses its highlight.
 *
 * Join kinds of a chain (element i: how picked edge i joins the edge before it; element 0 how
 * the first joins the last once the chain is closed):
 *   1 its start is the previous edge's end vertex      (the new vertex: its start)
 *   2 its end is the previous edge's start vertex      (its end)
 *   3 the two edges cross at (x, y)                     (the crossing)
 *   5 its end lies within 0.5 of an end of the previous (its end)
 *   6 its start lies within 0.5 of an end of the previous (its start)
 *
 * Owns the pick state's layout, the pick loop and the chain's join rules; the curve copy
 * itself is curvecopy.h's, the new pattern edgechainpat.h's.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_EDGEPICK_H
#define VESTAMO_DESIGN_COMMANDS_EDGEPICK_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"

struct EdgeRec;

enum { kMaxEdgePicks = 100 };
enum { kModeCurveCopy1 = 44, kModeCurveCopy2 = 45, kModeCurveCopy3 = 46, kModeEdgeChain = 73 };
enum { kJoinStartOnEnd = 1, kJoinEndOnStart = 2, kJoinCross = 3, kJoinEndNear = 5,
       kJoinStartNear = 6 };
enum { kCodeEdgeChainPat = 66 };

/* The three work blocks of a chain pick, kMaxEdgePicks elements each. */
struct ChainWork {
  double *x;
  double *y;
  int32_t *kind;
};

/* The chain-wide values of mode 73. */
struct ChainFlags {
  int32_t seamSide;  /* -1 undecided, 1 (third flag byte bit 0x02 set) or 2 (clear) */
  int32_t gapFlag;   /* 1 when some edge has a gap mark */
  int32_t altGrading;/* 1 when an edge comes from a pattern with alternate grade sets */
};

/* ---- The pick state ---- */
int32_t pickedEdgeCount(void);
EdgeRec *pickedEdge(int32_t i);     /* nil outside 0 .. count - 1 */
uint8_t pickedEdgeMark(int32_t i);
/* Makes the list and the marks of the current document (count 0); 0 when an allocation
   failed (nothing kept). */
int allocEdgePicks(void);

/* ---- Entering and leaving ---- */
/* Tools 13, 1301, 1302: edit mode 44, 46 or 45, the palette redrawn. */
void startCurveCopyTool(int32_t tool);
void endCurveCopyMode(void);
/* Tools 14, 1401: the document drawn, selection 1 emptied, edit mode 73, the palette redrawn;
   1. */
void startEdgeChainPick(void);
/* Edit mode 0; every picked edge's pattern invalidated; list and marks freed; count 0; the
   palette redrawn. */
void endEdgePick(void);
/* endEdgePick, then the pattern window updated with its origin set from the scroll bars. */
void endEdgePickAndUpdate(void);
/* Every picked edge highlighted with its mark (after a window update). */
void hiliteEdgePicks(void);

/* ---- The pick loop ---- */
/* The first click at the model point p, then further clicks until the chain closes (mode 73),
   a click beside all edges (modes 44 to 46) or Escape. 1 when a command ran and succeeded. */
long doEdgePickTool(DPoint p, short modifiers);
/* The same as the click of edit mode 73 (and 44 to 46) after picking was left. */
long doEdgePickTool(Point where, DPoint p, int16_t modifiers);

/* ---- The parts of one pick ---- */
int isEdgePicked(const EdgeRec *e);
/* 1 when nothing is picked, e's pattern already owns a picked edge, or it has the size lists
   of the first picked edge's pattern. */
int isChainPatCompatible(const EdgeRec *e);
/* Appends e (with its join values when work is given); mark 1 in mode 73 with the option key,
   else 1 for the first edge, else 0; highlights it. */
void pushEdgePick(short modifiers, EdgeRec *e, double x, double y, int32_t kind,
                  const ChainWork *work);
/* 1 when e may follow the last picked edge: its join kind and point; seam conflict set when
   the seam side refused it. */
int getChainJoin(const EdgeRec *e, double *x, double *y, int32_t *kind, int32_t *seamSide,
                 int *seamConflict);
/* 1 unless the gap marks form more than one run or mark every edge; gapFlag set when any mark
   is 1. */
int checkChainGaps(int32_t *gapFlag);
/* A curve-copy pick: 1 when added. */
int addEdgeShapePick(short modifiers, EdgeRec *e);
/* A chain pick (shift runs included): 1 when the chain is now closed and complete. Beeps 89,
   95, 96 or 98 when refused. */
int addChainEdgePick(short modifiers, EdgeRec *e, const ChainWork *work, ChainFlags *flags);

/* The edge whose end is 0.5 model units from a point counts as touching it. */
constexpr double kChainNearSq = 0.25;

#endif
