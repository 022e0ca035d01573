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

extern const DisplayBackend kHeadlessBackend;
extern const DisplayBackend kSdlBackend;

#endif
