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

extern const DisplayBackend kHeadlessBackend;
extern const DisplayBackend kSdlBackend;

#endif
