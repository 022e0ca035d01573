/*
 * tracking.h: the keyboard-entry state of mouse tracking in pattern windows: the seven typed
 * values of a drag, their states, and the track constraint they build.
 *
 * The values are those of the read-out bar's seven fields: 0 X and 1 Y (relative to the rulers'
 * zero), 2 DX and 3 DY (offsets from the drag origin), 4 the distance from the drag origin, 5 the
 * angle from it (degrees, counter-clockwise on screen), 6 the value field that snap modes 8 to 10
 * and some tools show. Lengths are in centimetres. The current field is DocStateRec.entryMode
 * (kEntryModeNone when none); how many fields the bar shows is DocStateRec.readoutMode (6, or 7
 * while the value field is shown).
 *
 * The constraint is kept in window pixels (model units times the zoom) as doubles; what its four
 * numbers mean depends on its kind (see TrackConstraintRec). It is built and applied by the
 * tools (design/tools/constraints.h); the reset is here because the model's documents call it.
 *
 * Owns the entry values and states, gEntryTyping, gCommittedField, gKeysOutsideDrag,
 * gTrackConstraint, resetTrackConstraints and gFlipNotchDir.
 */
#ifndef VESTAMO_PATMODEL_TRACKING_H
#define VESTAMO_PATMODEL_TRACKING_H

#include <stdint.h>

enum { kEntryModeNone = 100, kEntryModeKept = 6 };

/* The fields, their count and their states. */
enum {
  kEntryX = 0, kEntryY = 1, kEntryDX = 2, kEntryDY = 3, kEntryLength = 4, kEntryAngle = 5,
  kEntryValue = 6, kEntryFieldMax = 7
};
enum {
  kEntryStateEmpty = 0,      /* nothing typed */
  kEntryStateTyped = 1,      /* being typed, or shown as the partner of a committed field */
  kEntryStateCommitted = 2
};

extern double gEntryValues[kEntryFieldMax];   /* centimetres for lengths */
extern int32_t gEntryStates[kEntryFieldMax];
extern uint8_t gEntryTyping;       /* the current field holds typed text not yet committed */
extern int32_t gCommittedField;    /* committed last, not yet combined; kEntryModeNone if none */
extern uint8_t gKeysOutsideDrag;   /* the keys come from the window's key handler, no drag runs */

/* Constraint kinds and what d1 to d4 hold. */
enum {
  kTrackFree = 0,       /* no constraint */
  kTrackPoint = 1,      /* the point (d1, d2) */
  kTrackLine = 2,       /* the line d1*x + d2*y + d3 = 0, (d1, d2) of unit length */
  kTrackAngleLine = 3,  /* the same, from a typed angle */
  kTrackCircle = 4,     /* centre (d1, d2), radius d3 */
  kTrackTwoPoints = 5   /* (d1, d2) and (d3, d4): the dragged point goes to the nearer */
};

struct TrackConstraintRec {
  int32_t kind;
  double d1, d2, d3, d4;
};

extern TrackConstraintRec gTrackConstraint;

/* Clears the typing, the current field unless it is the value field, the values and states of
   fields 0 to 5, and the constraint. Whenever a tool starts or is chosen, and before most
   tracking loops. */
void resetTrackConstraints(void);
/* The same without clearing the constraint. */
void clearTypedValues(void);
void clearTrackConstraint(void);

/* Set by the tool dispatcher while a click is made with the option modifier held: computed
   direction points then go to the other side of the outline. */
extern uint8_t gFlipNotchDir;  /* the vertex tools' gVertexInsertPref */

#endif
