/*
 * nestsettingsdlg.h: the automatic-nesting settings dialog (423): the current marker's time
 * limit, yields, version limit, product (menu 131), combination, save-when-done, section gap
 * and marks, improvement passes, the two further lengths and the server folder; OK stores them
 * into the marker, item 3 saves them as the defaults (the settings file), item 25 loads the
 * defaults back into the dialog.
 *
 * Every value is checked before it is stored or saved: a length that is not a number, or a
 * value out of its range (the ranges of the settings file), keeps the dialog open after a
 * beep and changes nothing. The server folder chosen in the dialog is a working copy until
 * OK or item 3 takes it.
 *
 * Owns these routines and the working copy of the server folder.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTSETTINGSDLG_H
#define VESTAMO_MARKER_NESTING_NESTSETTINGSDLG_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"

enum { kNestSettingsDialogId = 423, kNestProductMenuId = 131 };

/* Each gives 1, or 0 when it refused. */
int32_t loadNestSettingsDialog(DialogPtr dialog);
int32_t storeNestSettingsDialog(DialogPtr dialog);
int32_t saveNestDefaultsFromDialog(DialogPtr dialog);
int32_t loadNestDefaultsToDialog(DialogPtr dialog);
Boolean nestSettingsFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
/* The handler runDialogWithProc calls: 1 after OK, 2 after Cancel, 0 when menu 131 is missing. */
short nestSettingsDialog(DialogPtr dialog);
/* Menu item 2: the dialog for the current marker. */
void nestSettingsCmd(void);

#endif
