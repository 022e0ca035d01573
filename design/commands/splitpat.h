/*
 * splitpat.h: cutting a pattern in two along its split line, and the commands around the split
 * line: cutting from menu 1004 (code 39) and reversing or deleting the line (codes 102, 103).
 *
 * The pattern keeps the ring that runs along the split line and on along the outline from the
 * line's end back to its start; a new pattern, put first in the document's list and moved
 * apart by the document's split separation, gets the rest of the outline closed by a reversed
 * copy of the line. Inner points go by region, the reference point is in both, darts stay
 * with the piece that holds all four of their vertices, and seams, size flags, colours and
 * graded outlines are carried or rebuilt.
 *
 * Owns these routines. Drawing the split line (the cutting tool's interactive line) is the
 * tools' module; the undo recorder is undocmd.h.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_SPLITPAT_H
#define VESTAMO_DESIGN_COMMANDS_SPLITPAT_H

#include <stdint.h>

#include "design/commands/undocmd.h"

struct PatRec;
struct VertexRec;

enum {
  kCodeSplitPat = 39,          /* cut the selected pattern along its split line */
  kCodeReverseSplit = 102,     /* reverse the selected pattern's split line */
  kCodeDeleteSplit = 103       /* delete it */
};
enum {
  kMsgDartCut = 35,            /* entry of string list 1001: a dart across the line is removed */
  kBeepSplitFailed = 112
};

/* Cuts pat along its visible split line: 1 done, 0 failed (message 48 when pat's cut line does
   not follow its outline). graded rebuilds the graded outlines of both pieces. A failure before
   the outline is spliced leaves pat as it was; one after it (memory for the reference point,
   the seam or the graded outlines) answers 0 with both pieces in the document, for the undo
   recorder to put back. */
int splitPatAtSplit(PatRec **pat, int graded);
/* Distributes pat's darts between pat and newPat (which hold the two pieces' outlines); 1. */
int splitDarts(PatRec **pat, PatRec **newPat);
/* Inner points outside pat's (new) region go to newPat, in their order. */
void distributeInnerPoints(PatRec **pat, PatRec **newPat);
/* newPat takes pat's reference point, pat gets a copy of it; 0 when the copy cannot be made. */
int duplicateRefPoint(PatRec **pat, PatRec **newPat);
/* 1 when some vertex of the ring from first is its own next vertex. */
int ringHasSelfLoop(const VertexRec *first);
/* Notches between the first and the last vertex of the ring point the other way. */
void reverseNotchDirections(VertexRec *first);

/* Menu 1004 item 27. */
long doSplitPatCmd(void);
/* Items 26 (reverse 1) and 25 (reverse 0: delete). */
long doSplitLineCmd(int32_t reverse);
/* The body of codes 102 and 103: 1 done, 0 when pat has no visible split or is folded. */
int reverseOrDeletePatSplit(PatRec **pat, int reverse);

/* 1 when v is an end of pat's visible split line, or the outline vertex it ends on (either
   vertex of the end's edge when the end lies inside that edge). */
int isSplitEndVertex(const VertexRec *v, PatRec **pat);

/* The callbacks registered for codes 39, 102 and 103. */
int32_t splitPatCallback(CmdArgsRec args);
int32_t splitLineCallback(CmdArgsRec args);

#endif
