/*
 * generalprefs.h: the general preferences (dialog 414): units of new documents, the two
 * tolerances, the arrow-key step, the autosave interval, the default text style and article
 * text, and the options the grading, tool and file code read.
 *
 * Lengths are shown in the unit system the record holds and read back in the one chosen when
 * OK is pressed: tolerances in centimetres or inches, the arrow-key step in millimetres or
 * inches, the autosave interval in minutes. A value out of its range beeps and keeps the dialog
 * open with nothing stored.
 *
 * Owns the font pop-up table of the dialog while it runs.
 */
#ifndef VESTAMO_SHELL_PREFSDIALOGS_GENERALPREFS_H
#define VESTAMO_SHELL_PREFSDIALOGS_GENERALPREFS_H

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"

enum { kGeneralPrefsDialogId = 414, kUnitTextMm = 10 };

void doGeneralPrefsDialog(void);
void generalPrefsItems(DialogPtr dialog);
Boolean generalPrefsFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
/* 0 when the font menu cannot be made: the dialog then closes at once. */
int setupGeneralPrefs(DialogPtr dialog);
int buildFontMenu(DialogPtr dialog);
/* 1 when everything was stored, 0 after a beep. */
int applyGeneralPrefs(DialogPtr dialog);

#endif
