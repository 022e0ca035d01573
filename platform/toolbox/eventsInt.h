/*
 * eventsInt.h: what the display backends need of the event manager: appending an event they
 * observed to the queue. Events are stamped with TickCount() of the time manager.
 *
 * Programs use events.h; only platform/display includes this header.
 */
#ifndef VESTAMO_TOOLBOX_EVENTS_INT_H
#define VESTAMO_TOOLBOX_EVENTS_INT_H

#include "platform/toolbox/events.h"

/* Appends a copy of *pEvent; drops the oldest event when the queue is full. paramErr (and nothing
 * queued) for a kind that no mask can take out again. */
OSErr tbQueueEvent(const EventRecord *pEvent);

/* Nothing waits to be handled: no queued, activate or update event. A script of input feeds
 * its next line only then, so that each line meets a program that has caught up. */
bool tbInputIdle(void);

#endif
