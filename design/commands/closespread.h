/*
 * closespread.h: taking a spread out again at the pattern's split line (menu 1008 items 11 and
 * 13, undoable commands 70 and 72).
 *
 * The split line runs across the opening a spread left: through the middle of its two short
 * edges for a parallel opening, from the pivot to the middle of the far edge for a pivoting
 * one. The pattern is cut there; when the two cut parts fit (their edges at the line match in
 * length), the vertices that bound the opening go, the cut-off part turns onto the kept part
 * and the two are joined along the edges that then face each other. A refusal leaves the
 * document as it was.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_CLOSESPREAD_H
#define VESTAMO_DESIGN_COMMANDS_CLOSESPREAD_H

#include <stdint.h>

#include "design/commands/undocmd.h"

struct PatRec;

enum { kCodeCloseParallel = 70, kCodeClosePivot = 72 };
enum { kCloseKindParallel = 2, kCloseKindPivot = 3 };
enum { kMsgCloseParallelMisfit = 29, kMsgClosePivotMisfit = 30, kMsgCloseNotCuttable = 48 };
enum { kBeepCloseStillSplit = 38 };

/* The menu items: command code 70 with kind 2, 72 with kind 3; the command result, 0 without a
   selected edge. */
long doCloseSpreadCmd(int32_t code, int32_t kind);
/* The body of both commands on the pattern of the first selected visible edge; 1 or 0. */
int closeSpreadAtSplit(int32_t kind);
int closeParallelSpread(PatRec **pat);
int closePivotSpread(PatRec **pat);
int32_t closeSpreadCallback(CmdArgsRec args);

#endif
