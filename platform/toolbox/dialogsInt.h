/*
 * dialogsInt.h: the dialog record, which the window manager frees with its window and the
 * drawing of dialogs reads.
 */
#ifndef VESTAMO_TOOLBOX_DIALOGS_INT_H
#define VESTAMO_TOOLBOX_DIALOGS_INT_H

#include <string>
#include <vector>

#include "platform/toolbox/dialogs.h"

struct DialogItem {
  short kind = 0;            /* template kind, itemDisable included */
  Rect rBox{};               /* local */
  std::string text;          /* buttons, boxes, static and edit text */
  short resID = 0;           /* pop-up menu, picture, list row height */
  short value = 0;           /* check box and radio 0/1; pop-up: chosen item */
  short max = 0;             /* pop-up: the control maximum of value, 0 none */
  short hilite = 0;          /* 255: dimmed */
  bool bVisible = true;
  bool bReadOnly = false;    /* edit text: no frame, no caret, keys ignored, still copyable */
  short selStart = 0, selEnd = 0;  /* edit text selection */
  UserItemProcPtr xDraw = nullptr;
};

struct DialogData {
  std::vector<DialogItem> aItem;
  short iFocus = 0;          /* edit text item with the keyboard focus, 0 none */
  short alertKind = 0;       /* kAlert..., 0 for a dialog */
  short unattendedItem = 0;  /* what answers when nobody can (SetDialogUnattendedItem), 0 none */
};

void tbDisposeDialogData(WindowPtr window);

/* Where an edit text's text lies: its box, or for a read-only item without its frame the box
   grown by the frame. */
Rect tbEditTextArea(const DialogItem &item);  /* frees a dialog's items; nothing for others */

/* dialogdraw.cpp: one item (not a user item) in the dialog's port, with the text to show, and
   the icon of an alert kind (nothing for 0). */
void tbDrawDialogItem(DialogPtr theDialog, const DialogItem &item, const std::string &text,
                      bool bFocus);
void tbDrawAlertIcon(DialogPtr theDialog, short alertKind);
/* The frame of an editable edit text once more. A frame reaches beyond its box into the row
   below, where the next field paints its ground: the dialog draws the frames after every item
   so that none is lost. */
void tbDrawEditFrame(DialogPtr theDialog, const DialogItem &item);

#endif
