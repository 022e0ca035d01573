/*
 * dialogitems.h: helpers for single dialog items.
 *
 * Provisional: only the button flash that the key filters need so far; the readers and writers
 * of item values join it with the rest of the dialog item helpers.
 */
#ifndef VESTAMO_SHELL_UI_DIALOGITEMS_H
#define VESTAMO_SHELL_UI_DIALOGITEMS_H

#include "platform/toolbox/dialogs.h"

/* Shows the button item as pressed and then as it was, so that a key choice is seen. */
void flashButton(DialogPtr dialog, short item);

#endif
