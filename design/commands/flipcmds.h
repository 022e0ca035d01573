/*
 * flipcmds.h: the palette tools that mirror patterns: 11 flips the pattern under the click (or
 * its whole group) left to right, 1101 top to bottom, 1102 mirrors it across the line of the
 * clicked edge, 12 unfolds a half pattern about the clicked straight edge into the whole
 * pattern.
 *
 * Flip and mirror are command 9 (the axis in args.mode, 0 for the mirror across an edge), the
 * unfold command 14; each is one undoable step. A grouped pattern is flipped or mirrored with
 * its whole group: about the centre of the members' common bounds, or across the same line, so
 * that their placement is mirrored too. The unfold keeps the pattern in its group and rebuilds
 * graded outlines only when the half had them.
 *
 * Refusals (string list 1006): 5 no edge under the click, 6 the edge is not straight or its
 * ends are too close for a line, 8 no pattern under the click, 18 the pattern has a split
 * line, 47 the edge ends at a dart, 55 the pattern is hidden (locked), 70 linked copy, 71 open
 * outline; message 48 (list 1001) when the pattern may not be unfolded.
 *
 * Owns these routines. The flips and mirrors are patmodel/patxform.h's and groups.h's, the
 * unfold's join patmodel/patjoin.h's.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_FLIPCMDS_H
#define VESTAMO_DESIGN_COMMANDS_FLIPCMDS_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"

struct EdgeRec;
struct PatRec;

enum { kCodeFlip = 9, kCodeUnfold = 14 };
enum { kFlipAcrossEdge = 0, kFlipLeftRight = 1, kFlipTopBottom = 2 };
enum {
  kBeepFlipNoEdge = 5, kBeepFlipBadEdge = 6, kBeepFlipNoPat = 8, kBeepFlipHasSplit = 18,
  kBeepFlipDart = 47, kBeepFlipHidden = 55, kBeepFlipLinkedCopy = 70, kBeepFlipOpen = 71
};
enum { kMsgUnfoldNotAllowed = 48 };

/* Tools 11 (axis 1) and 1101 (axis 2), 1102 and 12: the click's model point; the command's
   result, or 0 after a refusal. */
long doFlipTool(DPoint p, int32_t axis);
long doMirrorTool(DPoint p);
long doUnfoldTool(DPoint p);

/* The bodies: pat (or its group) flipped about its centre (axis 1 a vertical line, 2 a
   horizontal one); pat (or its group) mirrored across the line of edge, which lies on it; the
   half pat unfolded about its straight edge into a new pattern, first in the document, that
   replaces it. 1, or 0 when memory is short or the edge gives no line. */
int flipPatOrGroup(PatRec **pat, int32_t axis);
int mirrorPatAtEdge(EdgeRec *edge);
int unfoldPatAtEdge(PatRec **pat, EdgeRec *edge);

/* The callbacks of commands 9 (args.mode the axis with the pattern in ref1, or 0 with the edge
   in ref1) and 14 (the pattern in ref1, the edge in ref2). */
int32_t flipCmdCallback(CmdArgsRec args);
int32_t unfoldCmdCallback(CmdArgsRec args);

#endif
