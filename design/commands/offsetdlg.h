/*
 * offsetdlg.h: the offset dialog (dialog 418) and the five commands it serves, each building
 * geometry at a distance from the selected edges of a pattern:
 *
 *   mode 0  a split line parallel to the selected edge run, inside the pattern (command 56)
 *   mode 4  the selected edges moved by a signed distance (command 56)
 *   mode 1  a mirrored strip along the selected edge (command 58, mirrorext.h)
 *   mode 2  a spread at the split line by one or two amounts (command 69)
 *   mode 3  a spread at the split line about one end (command 71)
 *
 * Each mode sets line-offset mode flags of the seam builder (geometry/seamwidth.h: modes 0 and
 * 4 set gLineOffsetMode0, mode 4 also gLineOffsetMode4, mode 1 gLineOffsetMode1, modes 2 and
 * 3 gLineOffsetMode2 and 3) for the command's duration, so that the builder moves the marked
 * edges by gOffsetDist instead of building a seam allowance. Every flag is cleared when the
 * command ends or is cancelled.
 *
 * The spreads (modes 2 and 3) run through gSpreadAtSplitHook, the slash-and-spread routines
 * (slashspread.h) unless a caller puts others in; set to nil, the two modes beep "not
 * available yet" and record nothing.
 *
 * Owns the dialog state below.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_OFFSETDLG_H
#define VESTAMO_DESIGN_COMMANDS_OFFSETDLG_H

#include <stdint.h>

#include "design/commands/slashspread.h"

#include "design/commands/undocmd.h"
#include "platform/toolbox/dialogs.h"

struct PatRec;

enum {
  kOffsetDialogId = 418,
  kCodeOffsetLine = 56,
  kCodeExtractSplit = 57,
  kCodeMirrorExtend = 58,
  kCodeSpread = 69,
  kCodeSpreadPivot = 71,
  /* items */
  kOdOK = 1, kOdCancel = 2, kOdTitle = 3, kOdDist = 4, kOdUnit = 5, kOdLabel2 = 6, kOdDist2 = 7,
  kOdUnit2 = 8, kOdCheck9 = 9, kOdCheck10 = 10, kOdPict1 = 11, kOdPict2 = 12, kOdRadio13 = 13,
  kOdRadio14 = 14, kOdCheck15 = 15, kOdMoveNote = 16,
  /* texts */
  kBeepBadDistance = 110,        /* string list 1006 */
  kBeepCmdFailed = 111,
  kBeepDistTooSmall = 113,
  kBeepFirstAmountLarger = 114,
  kErrOffsetNotGraded = 48,      /* error string list */
  kMsgCannotChange = 48,         /* string list 1001 */
  kPictSpreadStart = 3004, kPictSpreadEnd = 3005, kPictSpreadBothEnd = 3006,
  kPictSpreadBothStart = 3007
};

/* The mode of the dialog's current use, 0 to 4; -1 while none runs. */
extern int32_t gOffsetMode;
extern int32_t gDialogHelpVariant;   /* mode less one; -1 initially */
/* The typed amounts of mode 2 (gSpreadAmount1, gSpreadAmount2) and the side of modes 2 and 3
   (gSpreadSide) are the slash-and-spread settings (slashspread.h). */
extern uint8_t gOffsetOptA9;   /* mode 0: notches at the offset line's ends */
extern uint8_t gOffsetOptB9;   /* mode 1: notches at the ends of the selected edge */
extern uint8_t gOffsetOptB10;  /* mode 1: seam corners instead of a strip */
extern uint8_t gOffsetOptB15;  /* mode 1: points on the sides at the strip's corners */
extern uint8_t gOffsetOptC9;   /* modes 2 and 3: spread on both sides */
extern uint8_t gOffsetOptC15;  /* modes 2 and 3: the spread's own option */
extern uint8_t gOffsetGradeFailed;  /* set by the offset line's grading when it fails */

/* The spread of modes 2 and 3 on pat (mode 2 by gOffsetDist and gOffsetDist2 on one
   side or, with both, on both sides starting with side; mode 3 about one end): 1 or 0. By
   default the slash-and-spread module's opening; while it is nil the two modes beep "not
   available yet" before the dialog opens and record nothing. */
extern int (*gSpreadAtSplitHook)(PatRec **pat, int32_t mode, int bothSides, int32_t side);

/* Clears every line-offset mode flag and both distances. */
void clearOffsetModes(void);

long doOffsetDlgCmd(int32_t code, int32_t mode);
void offsetDlgProc(DialogPtr dialog);
void initOffsetDlg(DialogPtr dialog);
void showSpreadPictures(DialogPtr dialog);
void updateOffsetChecks(DialogPtr dialog);
/* 1 accepted (the distances and options set, a mode 2 with a first amount of 0 turned into
   mode 3), 0 refused after the beep. */
int readOffsetDlg(DialogPtr dialog);
int moveSelEdgesByOffset(void);
int applyOffsetCmd(void);
int32_t offsetCmdCallback(CmdArgsRec args);

#endif
