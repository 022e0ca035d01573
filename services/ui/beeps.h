/*
 * beeps.h: the beep with an explanation the user can ask for later.
 *
 * beepWithMessage sounds the alert beep and remembers which entry of string list 1006 explains
 * it (gBeepErrNum); the user asks for the explanation afterwards (the help menu's beep item, the
 * help key in a dialog, the frame's command 129), which runs doBeepMessage with that number. The
 * digitizer may have a message of its own pending; it goes first.
 *
 * Beeps are also counted in a small log that tests read (gBeepCount, gLastBeepMessage); clearing
 * the log leaves gBeepErrNum alone, since asking for the explanation must still work.
 *
 * Owns gBeepErrNum, the beep log and the digitizer-message hook.
 */
#ifndef VESTAMO_SERVICES_UI_BEEPS_H
#define VESTAMO_SERVICES_UI_BEEPS_H

#include <stdint.h>

extern int32_t gBeepErrNum;     /* explanation of the last beep, entry of list 1006; first 1 */

/* Shows the digitizer's pending message, if it has one, and answers 1; 0 when there is none.
   The digitizer installs it; the default has none. */
extern int (*gDigitMessage)(void);

void beepWithMessage(short n);
/* The explanation n, after the digitizer's own pending message if there is one. */
void doBeepMessage(short n);

/* The log */
extern short gLastBeepMessage;  /* explanation of the last beep since the log was cleared */
extern long gBeepCount;         /* beeps since start or the last clear */
void clearBeepLog(void);

#endif
