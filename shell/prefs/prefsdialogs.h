/*
 * prefsdialogs.h: the dispatcher of the preference dialogs (the Preferences submenu).
 *
 * PROVISIONAL. The preference dialogs come with their own module. Until then doPrefsDialog
 * beeps, records the item it was asked for and changes no setting.
 *
 * Owns the record.
 */
#ifndef VESTAMO_SHELL_PREFS_PREFSDIALOGS_H
#define VESTAMO_SHELL_PREFS_PREFSDIALOGS_H

void doPrefsDialog(short item);

extern short gPrefsDialogAsked;   /* the item of the last call, 0 before the first */

#endif
