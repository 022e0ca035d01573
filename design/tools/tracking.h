/*
 * tracking.h: keyboard-entry state of mouse tracking in pattern windows.
 *
 * PROVISIONAL. Only the reset is here; the tracking itself comes with the tools module.
 *
 * Owns resetTrackConstraints.
 */
#ifndef VESTAMO_DESIGN_TOOLS_TRACKING_H
#define VESTAMO_DESIGN_TOOLS_TRACKING_H

enum { kEntryModeNone = 100, kEntryModeKept = 6 };

/* Clears the entry state of the current document: field inactive, mode back to none unless it
   is the kept mode. The typed constraint values live with the tools and have none yet. */
void resetTrackConstraints(void);

#endif
