/*
 * backends.h: what the display backends share (display.cpp): their tables, copying rows of
 * 32-bit pixels out for xReadScreen, and keeping a dropped file's path for
 * displayNextDroppedFile. The interface they fill is the toolbox's (platform/toolbox/backend.h).
 */
#ifndef VESTAMO_DISPLAY_BACKENDS_H
#define VESTAMO_DISPLAY_BACKENDS_H

#include <stdint.h>

#include "platform/toolbox/backend.h"

long displayCopyRows(const void *pBase, long rowBytes, int width, int height, uint32_t *aPixel,
                     long nCap, short *pWidth, short *pHeight);
void displayQueueDroppedFile(const char *zPath);

/* Called by every backend's xPumpInput: the frame's close asked for by a signal, and the next
   line of the event script when the program has caught up with the input before it. */
void displayPumpCommon(void);
/* An event script is running: more input will come although no person may give it (every
   backend's xScriptedInputLeft). */
bool displayScriptActive(void);

/* The pointer as posted input (the event script, headlessPostEvent) left it: false when no
   mouse event was posted since the last reset or the last real pointer event. A backend with a
   real pointer answers with it while it holds, so a scripted press holds the button and a
   scripted move moves the pointer for every reader of the mouse state (headless.cpp). */
bool displayPostedPointer(Point *pWhere, bool *pbDown);
void displayForgetPostedPointer(void);  /* a real pointer event came: it speaks again */

/* Every backend's xWaitForInput with a time to wait calls it: the program, having nothing to
   do, waits instead of asking again at once (the script's "wait asleep"). With live input a
   wait before the program started its script (a question asked during start-up) starts it. */
void displayNoteInputWait(void);

extern const DisplayBackend kHeadlessBackend;
extern const DisplayBackend kSdlBackend;

#endif
