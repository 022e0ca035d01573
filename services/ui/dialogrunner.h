/*
 * dialogrunner.h: the two runners of modal dialogs, the placement of templates, the standard
 * key filters, the default-button outline, the decorative user items and the text dialogs.
 *
 * runModalDialog places a 'DLOG' template (where the user last moved that dialog, else by
 * positionDialogRes), creates it in front, hands it to the dialog's item procedure, which runs
 * the item loop, notes where the user moved it, disposes of it, discards stray mouse events and
 * redraws the front pattern window when the dialog changed the document. runPlainDialog only
 * places, creates, calls and disposes. A missing template is fatal (fatalIfNil).
 *
 * positionDialogRes edits the bounds of the loaded template before the dialog or alert is made:
 * centred across the screen, one fifth of the free height below the 30-pixel menu band.
 *
 * Saved positions live while the program runs (at most kMaxSavedDialogPos, never removed, never
 * stored); with the table full, further dialogs are placed by the rule each time.
 *
 * Owns gCurDialogId, gRedrawAfterDialog, gUnderlyingDialog, the saved positions, the text
 * dialogs' buffers with gTextConfirmed, and the two window hooks below.
 */
#ifndef VESTAMO_SERVICES_UI_DIALOGRUNNER_H
#define VESTAMO_SERVICES_UI_DIALOGRUNNER_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"

enum {
  kMaxSavedDialogPos = 66,
  kMenuBandHeight = 30,     /* the screen's top band that dialogs keep clear of */
  kTextDialogId = 700,      /* askForText: 1 OK, 2 Cancel, 3 prompt, 4 text */
  kTwoTextsDialogId = 701   /* askForTwoTexts: 1 OK, 2 Cancel, 3 and 5 prompts, 4 and 6 texts */
};

extern short gCurDialogId;         /* template of the dialog being run, 0 when none */
extern uint8_t gRedrawAfterDialog; /* a command's dialog changed the document */
extern DialogPtr gUnderlyingDialog;/* a garment dialog open under alerts, nil when none */
extern uint8_t gTextConfirmed;     /* the user confirmed the last text dialog */

/* Redraws the current pattern window after a dialog that changed the document, without erasing
   it first. The window layer installs it; the default does nothing (no pattern window). */
extern void (*gRedrawPatWindowAfterDialog)(void);
/* Redraws one of the program's own windows (not a dialog) on its update event while an alert
   is up. The window layer installs it; the default marks the window as drawn, so that the
   update does not come back at once. */
extern void (*gUpdateOwnWindow)(WindowPtr window);
/* Draws a window behind a modal dialog on its update: a dialog of ours under it (an open
   dialog behind the page set-up or a file dialog) its items, any other window through
   gUpdateOwnWindow. The file and printing dialogs take their windows behind here. */
void updateWindowUnderModal(WindowPtr window);

typedef void (*DialogItemProcPtr)(DialogPtr dialog);

void runModalDialog(short dialogId, DialogItemProcPtr itemProc);
void runPlainDialog(short dialogId, DialogItemProcPtr itemProc);
/* Places the template (dialogs 421 and 422 where the user last moved them, else, like every
   other id, by positionDialogRes), creates it (fatal when missing), runs the handler with
   gCurDialogId set, disposes, clears gCurDialogId and returns the handler's result; 0 when the
   dialog could not be made. */
typedef short (*DialogHandlerProcPtr)(DialogPtr dialog);
short runDialogWithProc(short dialogId, DialogHandlerProcPtr handler);

/* type: 'DLOG' or 'ALRT'. A missing template: nothing. */
void positionDialogRes(ResType type, short templateId);

Boolean findSavedDialogPos(short dialogId, long *h, long *v);
void addSavedDialogPos(short dialogId, long h, long v);     /* nothing when the table is full */
void updateSavedDialogPos(short dialogId, long h, long v);  /* an existing entry only */

void showDialogWindow(DialogPtr dialog);   /* shows it and sets the arrow cursor */
void outlineDefaultButton(DialogPtr dialog);

/* Filters of the modal loop: Return or Enter choose item 1, Escape or Command-period item 2,
   the button flashing; true when they chose. Both redraw the windows under the dialog on their
   update events, so a window uncovered while a dialog is up is drawn at once. */
Boolean dialogKeyFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
/* The help key in a dialog run with dialogKeyFilter or alertFilter: true when it was the help
   key and the dialog's help was shown. Help lives above and installs it; the default takes no
   key. */
extern Boolean (*gDialogHelpKeyHook)(DialogPtr dialog, const EventRecord *event);
Boolean alertFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
/* alertFilter for dialogs that let other threads run while they are up: it first yields to
   any ready thread, unless gAlertNoYield (alerts.h) is set. */
Boolean yieldingAlertFilter(DialogPtr dialog, EventRecord *event, short *itemHit);

Boolean isF5Key(const EventRecord *event);  /* key-down of F5 (key code 0x60), not auto-key */

/* The item procedure of dialog 400: shows it and ends with the first enabled item chosen. */
void messageItemProc(DialogPtr dialog);

/* Decorative user items: pen 1 by 1, the gray ones with the gray pattern. */
void frameItemProc(DialogPtr dialog, short item);
void outsetFrameItemProc(DialogPtr dialog, short item);
void grayFrameItemProc(DialogPtr dialog, short item);      /* framed in light grey */
void bottomLineItemProc(DialogPtr dialog, short item);
void grayBottomLineItemProc(DialogPtr dialog, short item);
void grayLeftLineItemProc(DialogPtr dialog, short item);
void grayTopBottomItemProc(DialogPtr dialog, short item);

/* Entry n of string list 1005 as the prompt; 1 and the new text when confirmed, else 0 with the
   text unchanged. text holds 256 bytes. */
int askForText(short promptN, StringPtr text);
int askForTwoTexts(short promptN1, short promptN2, StringPtr text1, StringPtr text2);

#endif
