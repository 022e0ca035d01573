/*
 * backend.h: the table of functions through which the toolbox reaches the display backend that
 * is in use (headless.cpp; an SDL backend joins later). Each backend fills one DisplayBackend; the
 * toolbox never asks which one it has.
 *
 * Only the toolbox layer includes this header; programs see display.h.
 */
#ifndef VESTAMO_DISPLAY_BACKEND_H
#define VESTAMO_DISPLAY_BACKEND_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct DisplayBackend {
  const char *zName;                      /* the VESTAMO_DISPLAY value that selects it */
  bool bLiveInput;                        /* a person can add input; false for headless, where
                                             only what was posted ever arrives */
  void (*xPumpInput)(void);               /* moves pending input into the event queue */
  void (*xWaitForInput)(uint32_t nTicks); /* blocks at most nTicks until input is pending; may
                                             return early, and at once when none can come */
  Point (*xMouseLocation)(void);          /* mouse position, global pixels */
  bool (*xButtonIsDown)(void);            /* mouse button state now */
  uint16_t (*xModifiers)(void);           /* modifier keys held now, as event modifiers */
};

/* The backend in use, chosen on the first call (display.h). Never nil. */
const DisplayBackend *displayBackend(void);

extern const DisplayBackend kHeadlessBackend;

#endif
