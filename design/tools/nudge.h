/*
 * nudge.h: moving the selection with the arrow keys (command 19, like the drag).
 *
 * One press moves the selection by the arrow-key step (gArrowKeyStep, millimetres: 1 mm is 0.5
 * model units) in the key's direction; held, the key repeats the step on every auto-key event
 * after a first wait of kNudgeFirstRepeatTicks, and its release ends the one undo step. Windows
 * without offscreen layers erase the selection and draw it at each step in exclusive-or;
 * layered windows redraw their overlay layer where the selection was and is.
 *
 * Owns gNudgeKey and gNudgeRepeatWait.
 */
#ifndef VESTAMO_DESIGN_TOOLS_NUDGE_H
#define VESTAMO_DESIGN_TOOLS_NUDGE_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"

constexpr uint32_t kNudgeFirstRepeatTicks = 20;
enum { kNudgeEventMask = 56, kNudgeSleepTicks = 5 };  /* key-down, key-up and auto-key */

extern int16_t gNudgeKey;   /* the arrow key of the running nudge */
/* The wait before the first repeat: Delay until the ticks have passed or input is at its end.
   Tests install one that lets the time pass on the test clock. */
extern void (*gNudgeRepeatWait)(uint32_t ticks);

/* The offset of one press of arrow key k (123 left, 124 right, 125 down, 126 up); (0, 0) for
   other keys. */
DPoint nudgeOffsetOfKey(int16_t k);
/* The command for key code k; its result (1 when recorded). */
int32_t nudgeByKey(int16_t k);
/* The dispatcher's entry: the key code of the event. */
long nudgeByKeyEvent(const EventRecord *event);
int32_t nudgeCallback(CmdArgsRec args);   /* pt1 the offset; 1 */
int nudgeSelection(DPoint d);
int nudgeSelectionBuffered(DPoint d);
void nudgeStepBuffered(Point origin, DPoint d);

#endif
