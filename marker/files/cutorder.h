/*
 * cutorder.h: the user's control over what the cut output takes: the fold-cutting bit of
 * piece palette entries, the no-cut bit of placed pieces, filling an empty cut order, and the
 * link tool with which the user makes one piece follow another in the cut order.
 *
 * The cut order is the marker's list 16 (marker/app/edit/mrklists.h); when it is not empty
 * the cut writer takes the pieces in its order and it must hold every placed piece. Its undo
 * record and the menu items that rebuild it are the marker shell's.
 *
 * Owns these commands and installCutCommands, which puts the cut commands into the menus'
 * command hooks and the cut-order tool's hooks.
 */
#ifndef VESTAMO_MARKER_FILES_CUTORDER_H
#define VESTAMO_MARKER_FILES_CUTORDER_H

#include "platform/toolbox/types.h"

struct PatInstance;

enum {
  kPieceFoldCut = 0x01,        /* bit of MGarmentRec.pieceByte1: cut as the two halves */
  kPieceFoldAsks = 0x02,       /* bit of pieceByte1: switching fold cutting on asks first */
  kCutLinkLastHitKey = 0x30,   /* held: the link tool takes the last piece under the point */
  kCutLinkCancelKey = 0x35     /* ends the link tool without a change */
};

/* Output > fold cutting on the selected palette entries: 1. */
long toggleFoldCutCmd(void);
/* Asks the fold-cut question when a selected entry needs it: 1 when asked and answered yes. */
int askFoldCutChange(void);
Boolean hasFoldPromptPieces(void);
/* Output > no-cut bit of the selected visible placed pieces: 1 when one was toggled. */
long toggleNoCutCmd(void);
int toggleNoCutFlag(PatInstance **piece);
/* Fills an empty cut order as a copy of the left-edge order. */
void initCutOrder(void);
/* The link tool from the window point start: 1 when the cut order changed. */
int trackCutOrderLink(Point start);

/* The cut commands into gMrkCmdHooks (Output menu), the link tool and the cut-order display
   into the tool hooks. Called once at start-up. */
void installCutCommands(void);

#endif
