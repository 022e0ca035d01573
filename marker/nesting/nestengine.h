/*
 * nestengine.h: marker's set-up of the nesting engine (libquarlex2.so) at start-up.
 *
 * Owns installNestEngine; the engine's interface is nestengine/placement/nesting_api.h.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTENGINE_H
#define VESTAMO_MARKER_NESTING_NESTENGINE_H

/* Switches the engine to run mode 1 (validate, prepare and run the placement), the mode every
   nesting request of marker needs. */
void installNestEngine(void);

#endif
