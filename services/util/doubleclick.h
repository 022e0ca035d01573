/*
 * doubleclick.h: double-click detection from the event stream.
 *
 * A mouse-up records its time and place; a later click counts as the second of a double click
 * when it comes within the platform's double-click time and within 3 pixels, both ways, of the
 * recorded mouse-up.
 *
 * Owns the last mouse-up.
 */
#ifndef VESTAMO_SERVICES_UTIL_DOUBLECLICK_H
#define VESTAMO_SERVICES_UTIL_DOUBLECLICK_H

#include "platform/toolbox/events.h"

/* A mouse-up (kind 2) is recorded and gives false; any other event gives whether it is the
   second click of a double click. */
Boolean isDoubleClick(const EventRecord *event);

#endif
