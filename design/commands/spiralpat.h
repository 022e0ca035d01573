/*
 * spiralpat.h: spiral patterns placed at a clicked point (menu 1008 item 5, edit mode 75,
 * dialog 444, undoable command 3).
 *
 * A spiral is made of half circles about alternating centres. By turns: a closed band of a
 * given number of half turns, D wide, its neighbouring turns a gap apart. By length: an open
 * spiral line of the given length, whose turns lie D apart, with a closed pattern for the turn
 * beyond its end; the line becomes a linked copy of that pattern.
 *
 * The remembered values are centimetres (shown in inches in imperial documents); the builders
 * take model distances.
 *
 * Owns the spiral values, the mode-75 click and the two builders.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_SPIRALPAT_H
#define VESTAMO_DESIGN_COMMANDS_SPIRALPAT_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

enum { kSpiralDialogId = 444, kModeSpiral = 75, kCodeNewSpiral = 3 };
enum {
  kBeepSpiralTurns = 51,      /* half turns missing or not positive */
  kBeepSpiralTooShort = 102,  /* the length is below pi times the width */
  kBeepSpiralNotBuilt = 103,
  kBeepSpiralTooMany = 104,   /* more than kMaxSpiralHalfTurns */
  kBeepSpiralLength = 110     /* a length missing or not positive */
};
enum { kMaxSpiralHalfTurns = 10 };

/* The values the dialog shows and keeps (centimetres, half turns, by-length flag). */
extern double gSpiralWidth;      /* 5.0: band width and the innermost half circle's diameter */
extern double gSpiralLength;     /* 100.0 */
extern int32_t gSpiralHalfTurns; /* 5 */
extern double gSpiralGap;        /* 0.2 */
extern uint8_t gSpiralByLength;  /* 0 */

/* Menu 1008 item 5: the document drawn, selection 1 emptied, edit mode 75, the palette
   redrawn. */
void startSpiralPick(void);
/* The click of mode 75: dialog 444, the mode ended, and on OK command 3 at pt; the command's
   result, 0 when cancelled. */
long doSpiralDialog(Point where, DPoint pt, int16_t modifiers);
/* Runs dialog 444; 1 when confirmed (the values stored). */
int runSpiralDialog(void);

/* The band by turns (mode 0) or the line by length (mode 1) about centre, L and D model
   distances; 1 when the patterns were added to the current document, else 0 (after beep 103
   where the spiral cannot be built) with the document as it was. */
int makeSpiralByLength(DPoint centre, double L, double D, int32_t mode);
int makeSpiralByTurns(DPoint centre, double D);

/* The callback of command 3 from mode 75: pt1 the centre, mode the by-length flag, pt3 (L, D). */
int32_t spiralCmdCallback(CmdArgsRec args);

#endif
