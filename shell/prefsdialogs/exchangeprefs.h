/*
 * exchangeprefs.h: the exchange options (dialog 445) that the readers and writers of the
 * exchange formats take from the settings: the four-way import choice, eight on/off options,
 * two either/or options, three short texts and what the DXF import makes of sew lines beside
 * the cut line (gImportSewLines: not read, internal lines, or the outline).
 *
 * Nothing is checked. OK marks the preferences changed only for fields whose value really
 * changed, so that OK without a change does not rewrite the preferences file.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_SHELL_PREFSDIALOGS_EXCHANGEPREFS_H
#define VESTAMO_SHELL_PREFSDIALOGS_EXCHANGEPREFS_H

#include "platform/toolbox/dialogs.h"

enum { kExchangePrefsDialogId = 445 };

void doExchangePrefsDialog(void);
void exchangePrefsItems(DialogPtr dialog);
void setupExchangePrefs(DialogPtr dialog);
int applyExchangePrefs(DialogPtr dialog);   /* 1; a text without memory for its copy stays */

#endif
