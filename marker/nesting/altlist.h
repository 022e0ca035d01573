/*
 * altlist.h: the results of alternative-width markers (altwidth.h) and the master's list of
 * them. When an alternative's run ends, its length, efficiency, count factor and report figure
 * are written into its master's table, provided the master is open (the job start opens it).
 * The list dialog shows the table sorted by efficiency, best first (equal efficiencies keep
 * their table order), opens the chosen alternatives, makes one of them the master, or copies
 * the table to the clipboard as tab-separated text (F5).
 *
 * Making an alternative the master never loses the old master's work: a master with unsaved
 * changes is saved first (after a question), the new master's file is written before the old
 * window closes, and when writing fails the old master stays open with its table.
 *
 * Dialog 436: 1 Open, 2 Cancel, 3 Make Master, 4 the list (several rows selectable; its scroll
 * bar stands 16 pixels to its right), 5 frames the column titles 6 to 10 and 12.
 *
 * Owns the list dialog's state (valid while showAltListCmd runs) and these routines.
 */
#ifndef VESTAMO_MARKER_NESTING_ALTLIST_H
#define VESTAMO_MARKER_NESTING_ALTLIST_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/lists.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/types.h"

struct MrkDoc;

enum {
  kAltListDialogId = 436,
  kAltListOpen = 1, kAltListCancel = 2, kAltListMakeMaster = 3, kAltListItem = 4,
  kAltListFrame = 5, kAltListWidthTitle = 6, kAltListLengthTitle = 7, kAltListEffTitle = 8,
  kAltListReportTitle = 9, kAltListNameTitle = 10, kAltListCountTitle = 12,
  kAltListF5KeyCode = 96,
  kAltListRows = 200,
  kAltListTextRoom = 20480
};

/* The dialog's state. */
extern ListHandle gAltList;
extern int32_t gAltRowCount;
extern int32_t gAltOrder[kAltListRows];
extern uint8_t gAltOpenRows[kAltListRows], gAltMasterRows[kAltListRows];
extern int32_t gAltSelCount;
extern uint8_t gAltOpenChosen, gAltMasterChosen;
extern Rect gAltListRect, gAltScrollRect;

/* The result of the alternative's run into its master's table (worker thread, inside the
   critical region): 1 when written, 0 when the master is not open or has no entry for it. */
int32_t recordAltWidthResult(MrkDoc **doc);
/* The alternative's master opened (hidden behind the windows in front) when no window shows
   it: 1 when it is open afterwards. */
int32_t ensureMasterMarkerOpen(MrkDoc **doc);

/* Automatic-marker menu item 5: the dialog and the action chosen in it. */
void showAltListCmd(void);
short runAltListDialog(DialogPtr dialog);
void fillAltList(DialogPtr dialog);
int32_t collectAltSelection(void);
Boolean altListFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
/* The table as tab-separated text on the clipboard. */
void copyAltListText(DialogPtr dialog);
/* text (length-prefixed) followed by a tab and/or a return into h at *offset, which moves on:
   1, or 0 without moving when h cannot grow. */
int32_t appendTextField(ConstStringPtr text, uint8_t tab, uint8_t ret, Handle h, long *offset);
/* One row's text of entry e of the current marker's table into line (length-prefixed). */
void altListRowText(int32_t e, StringPtr line);

#endif
