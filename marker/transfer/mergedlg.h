/*
 * mergedlg.h: dialog 411, the pairing of a merge. Page 1 lists the other marker's garments
 * against the current marker's, then each paired and switched-on garment has a page of its
 * sizes and a page of its pieces against those of its partner. A two-column list shows the
 * source entries on the left and their partners on the right; the check strip at the left of
 * the right column switches a row on or off, and dragging a right-hand entry onto another row
 * exchanges the two partners (their switches go with them). The dialog edits the merge maps
 * (merge.h) in place; gMergeConfirmed tells whether it ended with OK.
 *
 * Pages are numbered 1 for the garments, then 2r + 2 and 2r + 3 for the sizes and pieces of
 * the r-th paired garment walked (from 0), so no number exceeds the count shown,
 * 2 x paired garments + 1.
 *
 * Owns the dialog's page state, its list and these routines.
 */
#ifndef VESTAMO_MARKER_TRANSFER_MERGEDLG_H
#define VESTAMO_MARKER_TRANSFER_MERGEDLG_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/lists.h"

enum {
  kMergeDialogId = 411,
  kMergeOK = 1, kMergeCancel = 2, kMergeTitle = 3, kMergeFrame = 4, kMergeListArea = 5,
  kMergeBack = 9, kMergeNext = 10, kMergePageCount = 12,
  kMergeCheckOn = 504, kMergeCheckOff = 505,   /* pictures of the check strip */
  kMergeRowHeight = 16, kMergeCheckWidth = 24,
  kMergeTitleList = 1007, kStrGarmentsPage = 3, kStrSizesPage = 4, kStrPiecesPage = 5
};

/* Page kinds */
enum { kMergeGarmentsPage = 1, kMergePiecesPage = 2, kMergeSizesPage = 3 };

struct MergeDialogState {
  int page;                 /* kMerge...Page */
  int32_t garment;          /* position of the garment whose sizes or pieces are shown */
  int32_t paired;           /* countMappedGarments as last computed */
  uint8_t backOn, nextOn;   /* Back and Next are active */
  ListHandle list;
  Rect listRect, leftColumn, rightColumn, scrollStrip, checkStrip;
  DialogPtr dialog;
};
extern MergeDialogState gMergeDlg;

/* The handler dialog 411 runs with; the result is left in gMergeConfirmed. */
short mergeDialogProc(DialogPtr dialog);
Boolean mergeDialogFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
/* A mouse-down at the dialog point: 1 when it was in one of the list's areas. */
int clickMergeList(Point pt, EventModifiers modifiers);

void calcMergeListRects(DialogPtr dialog);
/* Builds the page's list and texts: 1, or 0 when memory is short. */
int showMergePage(DialogPtr dialog);
/* Back or Next: 1 when the dialog goes on, 0 when it must end unconfirmed. */
int turnMergePage(DialogPtr dialog, short item);
int fillGarmentPage(void);
int fillSizePage(int32_t k);
int fillPiecePage(int32_t k);
void updateMergePageCount(DialogPtr dialog);
/* The page number of the page shown. */
int32_t mergePageNumber(void);

/* The switch array of the page shown, and its length. */
uint8_t *mergeSwitches(int32_t *count);
/* The row of the list under a vertical dialog position (the last row below all rows). */
int32_t mergeRowAtPt(Point pt);
int32_t mergeFirstVisibleRow(void);
void toggleMergeCheck(DialogPtr dialog, Point pt);
void dragMergeEntry(DialogPtr dialog, Point pt, int32_t *from, int32_t *to);
void swapMergeEntries(DialogPtr dialog, int32_t from, int32_t to);
void hiliteMergeRow(int32_t row);
void drawMergeDialog(DialogPtr dialog);
void drawMergeChecks(void);
void drawMergeCheck(int32_t row, int32_t switchRow, int32_t firstVisible);
void drawCheckStripLines(void);

/* The text of a list cell (row, column 0 or 1) as shown, for the tests. */
void mergeCellText(int32_t row, int column, char *out, int room);

#endif
