/*
 * startsteps.h: what start-up and the event loop ask of the pattern model.
 *
 * initSizeNameBuffers makes the program-wide size tables (sizelists.h: initSizeTables), which
 * installing a garment's sizes fills; a shortage there is told when the memory failure is
 * reported.
 *
 * PROVISIONAL. The pattern window's mouse-up handling comes with the module that uses it; no
 * pattern window takes a mouse-up yet, so doPatWindowMouseUp only counts what reached it.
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
