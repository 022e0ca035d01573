/*
 * dialogs.h: the dialog manager: dialogs from templates ('DLOG' with its 'DITL'), their items,
 * the modal loop with its filter, parameter texts and alerts ('ALRT').
 *
 * Items count from 1 in template order. In the modal loop the dialog manager itself keeps
 * check boxes and radio buttons right: a click on a check box turns it over, a click on a radio
 * button chooses it and clears the other radio buttons of its group (the run of radio buttons
 * it stands in, in item order); then the item is reported. Keys go to the edit text item that
 * has the focus (Tab moves it to the next one); a click in an edit text puts the caret under
 * the mouse, a drag or a Shift-click selects, a double click the word and a triple click the
 * whole line; Command-A selects the whole text, and Command-X, -C and -V cut, copy and paste
 * through the scrap. Static texts show ^0 to ^3 replaced by the
 * parameter texts.
 *
 * This file owns dialog records, items, the loop and alerts; drawing items belongs to
 * dialogdraw.cpp.
 */
#ifndef VESTAMO_TOOLBOX_DIALOGS_H
#define VESTAMO_TOOLBOX_DIALOGS_H

#include "platform/toolbox/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef WindowPtr DialogPtr;
typedef Boolean (*ModalFilterProcPtr)(DialogPtr theDialog, struct EventRecord *theEvent,
                                      short *itemHit); /* true: itemHit is the answer */
typedef void (*UserItemProcPtr)(DialogPtr theDialog, short itemNo);

/* Item kinds (the template's kind byte) */
enum {
  userItem = 0,
  btnCtrl = 4,
  chkCtrl = 5,
  radCtrl = 6,
  popUpItem = 7,   /* value: the chosen item of its menu (from the template's menu number) */
  statText = 8,
  listItem = 9,
  editText = 16,
  picItem = 64,
  itemDisable = 128
};

/* Alert kinds */
enum {
  kAlertPlain = 1,
  kAlertStop = 2,
  kAlertNote = 3,
  kAlertCaution = 4
};

void InitDialogs(void *resumeProc);
DialogPtr GetNewDialog(short dialogID, void *dStorage, WindowPtr behind); /* nil and ResError
                                      (mapReadErr with tbTemplateError()) for a bad template */
void DisposeDialog(DialogPtr theDialog);
Boolean IsDialog(WindowPtr window);

/* The modal loop */
void ModalDialog(ModalFilterProcPtr filterProc, short *itemHit); /* nil filter: the standard one.
                                      When no more input can come (headless), and when the frame's
                                      close (its close box, a termination request) ends the dialog,
                                      answers the dialog's unattended item: the one set below, else
                                      item 2 when it is a button, else 1 */
void SetDialogUnattendedItem(DialogPtr theDialog, short itemNo);
                                   /* the item that changes nothing, for a dialog whose item 2 is a
                                      button that does something (keys are not affected) */
Boolean StdFilterProc(DialogPtr theDialog, struct EventRecord *theEvent, short *itemHit);
                                   /* Return/Enter: 1; Escape and Command-period: 2 */

/* Items */
short CountDITL(DialogPtr theDialog);
void GetDialogItem(DialogPtr theDialog, short itemNo, short *itemType, Handle *item,
                   struct Rect *box);  /* item handle: nil (items are reached by number) */
void SetDialogItemBox(DialogPtr theDialog, short itemNo, const struct Rect *box);
void SetDialogItemProc(DialogPtr theDialog, short itemNo, UserItemProcPtr proc); /* the item,
                                      of any kind, is then drawn by proc alone */
void GetDialogItemText(DialogPtr theDialog, short itemNo, StringPtr text); /* static texts with
                                      parameters replaced */
void SetDialogItemText(DialogPtr theDialog, short itemNo, ConstStringPtr text);
void SelectDialogItemText(DialogPtr theDialog, short itemNo, short strtSel, short endSel);
                                   /* also gives it the focus; 0, 32767 selects all */
void GetDialogItemSelection(DialogPtr theDialog, short itemNo, short *pStart, short *pEnd);
short GetDialogKeyboardFocusItem(DialogPtr theDialog);
/* Edit text: a read-only item shows no frame and no caret and takes no keys, but its text can
   still be selected (click and drag) and copied. An editable item's text lies in its box with
   the frame (a border and an edge) around it; a read-only one has no frame, so its text
   starts at the frame's place, moved left and up by the border and edge widths, unless its
   box is moved by them the other way. */
enum { kEditBorderWidth = 1, kEditEdgeWidth = 2 };
void SetDialogItemReadOnly(DialogPtr theDialog, short itemNo, Boolean readOnly);
Boolean IsDialogItemReadOnly(DialogPtr theDialog, short itemNo);
/* The scrap commands on the selection of the edit text that has the focus ('TEXT' in the
   scrap); in the modal loop Command-X, -C and -V do the same. Cut and Paste do nothing to a
   read-only item. */
void DialogCut(DialogPtr theDialog);
void DialogCopy(DialogPtr theDialog);
void DialogPaste(DialogPtr theDialog);
void HideDialogItem(DialogPtr theDialog, short itemNo);
void ShowDialogItem(DialogPtr theDialog, short itemNo);
Boolean IsDialogItemVisible(DialogPtr theDialog, short itemNo);
short GetDialogItemValue(DialogPtr theDialog, short itemNo); /* check box, radio, pop-up */
/* The menu of a pop-up item (its template's menu number, in the menu bar or the submenu
   list); nil for other items or when that menu is not there. */
struct MenuRecord *GetDialogItemPopupMenu(DialogPtr theDialog, short itemNo);
/* A pop-up item's value set above its control maximum is lowered to it. */
void SetDialogItemValue(DialogPtr theDialog, short itemNo, short value);
/* The control maximum of a pop-up item: the item count of its menu when the dialog was made
   and the menu was there, else 0 (no maximum) until one is set. Setting it lowers a value
   above it. 0 for other items, which have none. */
short GetDialogItemMaximum(DialogPtr theDialog, short itemNo);
void SetDialogItemMaximum(DialogPtr theDialog, short itemNo, short max);
void HiliteDialogItem(DialogPtr theDialog, short itemNo, short hiliteState); /* 255: dimmed */
void DrawDialog(DialogPtr theDialog);
void UpdateDialog(DialogPtr theDialog);

/* Parameter texts */
void ParamText(ConstStringPtr param0, ConstStringPtr param1, ConstStringPtr param2,
               ConstStringPtr param3);  /* nil leaves that one as it was */

/* Alerts: the item chosen, or -1 (ResError set) when the template is missing or damaged */
short Alert(short alertID, ModalFilterProcPtr filterProc);
short StopAlert(short alertID, ModalFilterProcPtr filterProc);
short NoteAlert(short alertID, ModalFilterProcPtr filterProc);
short CautionAlert(short alertID, ModalFilterProcPtr filterProc);
short GetAlertKind(DialogPtr theDialog);  /* for drawing its icon; 0 for other dialogs */

#ifdef __cplusplus
}
#endif

#endif
