/*
 * foldcmds.h: folding a symmetric pattern at its split line (menu 1008 item 1) and making the
 * fold line from two picks (items 2 and 3, edit modes 76 and 77).
 *
 * A fold mirrors the run of the outline from the split line's first end vertex forward to its
 * last end vertex across the line through those two vertices, so that half of the outline lies
 * on top of the other half; the inner points inside the mirrored half go along and are marked
 * (kVFlag2FoldMirrored), and the pattern is flagged folded (kAttrSplitApplied). Folding a
 * folded pattern mirrors the same run back, and with it exactly the marked inner points. Every
 * fold is command 64, so Undo restores the state before it.
 *
 * Mode 76 runs the fold line through two picked outline vertices; mode 77 runs it midway
 * between two picked points, square to the line that joins them, from the outline crossing
 * farthest back along it to the one farthest ahead (vertices are added there where the outline
 * has none).
 *
 * Refusals (string list 1006): 2 the split line's ends are not outline vertices, 3 nothing
 * picked (or an inner point second in mode 76), 4 the second pick missing or the first one
 * again, 18 the pattern already has a split line, 70 linked copy, 71 open outline, 90 an inner
 * point first in mode 76, 108 points of two patterns; message 48 (list 1001) when the pattern
 * may not be cut or folded.
 *
 * Owns these routines. The mirror of the outline run is patmodel/outlinerun.h's, the outline
 * crossings geometry/boundcross.h's, the edit-mode table editmodes.cpp's.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_FOLDCMDS_H
#define VESTAMO_DESIGN_COMMANDS_FOLDCMDS_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PatRec;
struct VertexRec;

enum { kCodeFold = 64 };
enum { kModeFoldThroughVertices = 76, kModeFoldBisector = 77 };
enum {
  kBeepFoldNoEnds = 2, kBeepFoldNothing = 3, kBeepFoldSamePoint = 4, kBeepFoldHasSplit = 18,
  kBeepFoldLinkedCopy = 70, kBeepFoldOpen = 71, kBeepFoldInnerFirst = 90,
  kBeepFoldOtherPattern = 108
};
enum { kMsgFoldNotAllowed = 48 };

/* Menu 1008 item 1: the first selected visible pattern folded (or unfolded) at its split line.
   0 without such a pattern or split (nothing said), after message 48, or when the fold failed;
   else the command's result. */
long doFoldAtSplit(void);
/* Items 2 (mode 76) and 3 (mode 77): the edit mode set, the document drawn, nothing selected. */
void startFoldLinePick(int32_t mode);
/* The finishing routine of both modes: the mode ends. */
void clearPickMode(void);
/* The click of modes 76 and 77 (pt the model point): the first pick, a wait for the second,
   then command 64 making the fold line and folding. Its result, or 0 after a refusal. */
long pickFoldLineVertices(Point where, DPoint pt, int16_t modifiers, int32_t mode);

/* The body of command 64 from the picks: a split line from v1 to v2 (mode 76) or between the
   crossings of their bisector with the outline (mode 77), then the fold. 1 or 0. */
int makeFoldSplitLine(int32_t mode, VertexRec *v1, VertexRec *v2);
/* The outline vertices where the line midway between v1 and v2, square to the line through
   them, leaves the outline farthest back and farthest ahead along its direction (added on
   the edges where there is none within 0.000001); 1, or 0 when the points coincide, the line
   meets the outline fewer than twice or a vertex cannot be added. */
int addBisectorEnds(VertexRec *v1, VertexRec *v2, VertexRec **a, VertexRec **b);
/* Folds pat at its split line, or unfolds it when it is folded; 1, or 0 after beep 2 when the
   line's ends are not both outline vertices (or coincide), or when memory is short (nothing
   changed). */
int foldPatAtSplit(PatRec **pat);

/* The callback of command 64: args.mode 76 or 77 with the picks in ref1 and ref2, else the
   pattern in ref1. */
int32_t foldCmdCallback(CmdArgsRec args);

#endif
