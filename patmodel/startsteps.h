/*
 * startsteps.h: what start-up and the event loop ask of the pattern model.
 *
 * PROVISIONAL. The program-wide size-name buffers and the pattern window's mouse-up handling
 * come with the modules that use them; until then initSizeNameBuffers has nothing to allocate
 * (size names are copied by sizename.h into their holders) and no pattern window exists to
 * take a mouse-up, so doPatWindowMouseUp only counts what reached it. Nothing here says
 * anything.
 *
 * Owns the count.
 */
#ifndef VESTAMO_PATMODEL_STARTSTEPS_H
#define VESTAMO_PATMODEL_STARTSTEPS_H

#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"

void initSizeNameBuffers(void);
void doPatWindowMouseUp(WindowPtr window, const struct EventRecord *event);

extern long gPatMouseUpCount;

#endif
