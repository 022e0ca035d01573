/*
 * dialogsInt.h: what the window manager asks of the dialog manager.
 */
#ifndef VESTAMO_TOOLBOX_DIALOGS_INT_H
#define VESTAMO_TOOLBOX_DIALOGS_INT_H

#include "platform/toolbox/windows.h"

void tbDisposeDialogData(WindowPtr window);  /* frees a dialog's items; nothing for others */

#endif
