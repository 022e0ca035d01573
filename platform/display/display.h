/*
 * display.h: choosing where the toolbox's frame meets the screen.
 *
 * The backend is chosen once, on first use: VESTAMO_DISPLAY names it ("headless" forces the
 * headless backend, which tests and CI use); without the setting, or with a name we do not have,
 * the best one available is taken. Until the SDL backend exists that is always headless.
 *
 * This file owns the choice; each backend lives in a file of its own (headless.cpp), and the
 * toolbox reaches it through backend.h.
 */
#ifndef VESTAMO_DISPLAY_DISPLAY_H
#define VESTAMO_DISPLAY_DISPLAY_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

const char *displayBackendName(void);  /* "headless", ... */

#ifdef __cplusplus
}
#endif

#endif
