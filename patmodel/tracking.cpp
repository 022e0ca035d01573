/*
 * tracking.cpp: the keyboard-entry state of tracking and its reset (see tracking.h).
 */
#include "patmodel/tracking.h"

#include "patmodel/patdoc.h"

uint8_t gFlipNotchDir = 0;
double gEntryValues[kEntryFieldMax];
int32_t gEntryStates[kEntryFieldMax];
uint8_t gEntryTyping = 0;
int32_t gCommittedField = kEntryModeNone;
uint8_t gKeysOutsideDrag = 0;
TrackConstraintRec gTrackConstraint = {kTrackFree, 0, 0, 0, 0};

// Only the kind is reset. The four numbers keep their old values, which mean nothing while the
// kind is free.
void clearTrackConstraint(void) { gTrackConstraint.kind = kTrackFree; }

void clearTypedValues(void) {
  gEntryTyping = 0;
  if (gCurPatDoc && (*gCurPatDoc)->state) {
    DocStateRec *st = *(*gCurPatDoc)->state;
    st->entryFlag = 0;
    if (st->entryMode != kEntryModeKept) st->entryMode = kEntryModeNone;
  }
  // The loop stops at the angle, so the value field keeps its number and state, just as its entry
  // mode is kept above. It runs even without a document.
  for (int i = kEntryX; i <= kEntryAngle; i++) {
    gEntryStates[i] = kEntryStateEmpty;
    gEntryValues[i] = 0.0;
  }
}

void resetTrackConstraints(void) {
  clearTypedValues();
  clearTrackConstraint();
}
