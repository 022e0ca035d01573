/*
 * beeps.h: the beep with an explanation the user can ask for later.
 *
 * PROVISIONAL. The sound and the explanation window come with the shell's alerts; until then
 * beepWithMessage remembers the explanation number (gLastBeepMessage) and counts the beeps, so
 * that nothing a caller reports is lost and tests can read it.
 *
 * Owns the remembered explanation.
 */
#ifndef VESTAMO_SHELL_UI_BEEPS_H
#define VESTAMO_SHELL_UI_BEEPS_H

extern short gLastBeepMessage;  /* explanation of the last beep, entry of string list 1006 */
extern long gBeepCount;         /* beeps since start or the last clear */

void beepWithMessage(short n);
void clearBeepLog(void);

#endif
