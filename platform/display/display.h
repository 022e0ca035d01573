/*
 * display.h: choosing where the toolbox's frame meets the screen.
 *
 * The backend is chosen once, when the program starts (displayStart): VESTAMO_DISPLAY names it ("headless" forces the
 * headless backend, which tests and CI use); without the setting, or with a name we do not have,
 * the best one available is taken: SDL when a display is there, else headless.
 *
 * This file owns the choice, reading the screen back and the dropped files; each backend lives
 * in a file of its own (headless.cpp, sdl.cpp), and the toolbox reaches it through backend.h.
 */
#ifndef VESTAMO_DISPLAY_DISPLAY_H
#define VESTAMO_DISPLAY_DISPLAY_H

#include <stddef.h>

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Chooses the backend and installs it in the toolbox (platform/toolbox/backend.h). Each program
   calls it once at start; a later call installs the same choice again. */
void displayStart(void);

const char *displayBackendName(void);  /* "headless", "sdl"; "none" before displayStart */

/* The screen */
void displayPresent(void);             /* shows the frame surface now */
long displayReadScreen(uint32_t *aPixel, long nCap, short *pWidth, short *pHeight);
                                       /* copies what the screen shows (0x00RRGGBB, rows top down,
                                          at most nCap pixels) and gives its size; returns the
                                          number of pixels it holds */

/* Files dropped on the frame. Each drop queues a high-level event with message 'odoc'; the
   paths wait here in the order they came. */
Boolean displayNextDroppedFile(char *zPath, size_t nCap); /* false when none is waiting; cut
                                          paths still end in a zero byte */

#ifdef __cplusplus
}
#endif

#endif
