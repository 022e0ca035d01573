/*
 * tracking.h: keyboard-entry state of mouse tracking in pattern windows.
 *
 * PROVISIONAL. Only the reset and the reverse-side switch are here; the tracking itself comes
 * with the tools module.
 *
 * Owns resetTrackConstraints and gReverseDirSide.
 */
#ifndef VESTAMO_PATMODEL_TRACKING_H
#define VESTAMO_PATMODEL_TRACKING_H

#include <stdint.h>

enum { kEntryModeNone = 100, kEntryModeKept = 6 };

/* Clears the entry state of the current document: field inactive, mode back to none unless it
   is the kept mode. The typed constraint values live with the tools and have none yet. */
void resetTrackConstraints(void);

/* Set by the tool dispatcher while a click is made with the option modifier held: computed
   direction points then go to the other side of the outline. */
extern uint8_t gReverseDirSide;

#endif
