/*
 * arrange.h: laying the patterns of the current document out in rows, and the change-date
 * filter of the pattern labels.
 *
 * Arranging walks the patterns in document order and puts each to the right of the last one,
 * 100 model units (20 x gPickRadius) apart, starting a new row 100 units below the lowest
 * bottom so far when the next one would pass the page's right edge; the first row starts at
 * (100, 100) and a pattern wider than the page takes a row of its own. Linked copies are not
 * placed (they follow their originals), nor, for a DXF import, the hidden twins of an import
 * (kAttrLocked), which follow the pattern of their import name. When the rows need more
 * height than the page has, the page grows to the next whole 100 cm, at most 3000 cm; the
 * comparison and the growth are in centimetres and the height is stored in the document's
 * unit (an imperial page in whole inches, rounded up).
 *
 * The filter date is what the pattern labels compare each pattern's change date with
 * (gChangedSince, output/draw/pattexts.h); the dialog edits it and the document's
 * recent-only display bit.
 *
 * Owns these routines and gDateFilterRedraw.
 */
#ifndef VESTAMO_DESIGN_EDITCMDS_ARRANGE_H
#define VESTAMO_DESIGN_EDITCMDS_ARRANGE_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/dialogs.h"
#include "shell/views/rulers.h"  /* kMaxPageSideCm */

struct PatRec;

enum { kArrangeCmdCode = 105, kDateFilterDialogId = 446 };

/* Lays out the current document's patterns. rebase first moves each placed pattern's geometry
   so that its outline starts at its own origin; withTwins leaves the hidden twins out and
   moves them with their visible pattern. */
void arrangePats(uint8_t rebase, uint8_t withTwins);
/* Places one pattern after the last (row, the last corner, the lowest bottom and the last
   width, all model units, are carried from pattern to pattern). */
void placePatInRow(PatRec **pat, DPoint *row, DPoint *lastCorner, double *lowestBottom,
                   double *lastWidth, uint8_t withTwins);
/* The page height, in the document's unit, that holds a layout reaching lowestBottom (model
   units); the present height when it already does. */
int32_t grownPageHeight(uint8_t units, int32_t pageHeight, double lowestBottom);
/* The View menu's command: every pattern selected, arranged as undoable command 105, the
   window redrawn and fitted. 1 when the document changed. */
long arrangePatsCmd(void);
/* The callback of command 105: arrangePats (1, 0); 1. */
int32_t arrangePatsCallback(CmdArgsRec args);

/* The change-date filter dialog (446), from the View menu; 1 when the window needs drawing
   again. */
long dateFilterDialog(void);
void doDateFilterDialog(DialogPtr dialog);
void setupDateFilterDialog(DialogPtr dialog);
/* 1 when both texts were read and stored, else 0 with the item to select. */
int readDateFilterDialog(DialogPtr dialog, short *badItem);

extern uint8_t gDateFilterRedraw;  /* the last dialog changed what the labels show */

#endif
