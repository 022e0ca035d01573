/*
 * aboutbox.h: the about box of the application menu (dialog 401).
 *
 * Item 1 is the OK button, item 2 the help button, item 3 the splash picture (picture 6001),
 * item 4 the version text drawn over it as on the splash, item 5 hidden. Return or Enter
 * choose OK; Escape or Command-period choose the help button, which closes the box and shows
 * the dialog's help topic.
 */
#ifndef VESTAMO_SHELL_APP_ABOUTBOX_H
#define VESTAMO_SHELL_APP_ABOUTBOX_H

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"

enum { kAboutDialogId = 401, kAboutPictureId = 6001 };

void doAboutBox(void);
/* User item 4: the version text relative to the picture's box (item 3). */
void drawAboutVersion(DialogPtr dialog, short item);
Boolean aboutFilter(DialogPtr dialog, EventRecord *event, short *itemHit);

#endif
