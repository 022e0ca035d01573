/*
 * overlapcheck.h: the overlap check of the marker's placed pieces. Only the selection check is
 * declared so far, for the operations that move many pieces at once: until the check is built
 * over the polygon clipper it records itself in the command trace and marks nothing.
 *
 * Owns the overlap check.
 */
#ifndef VESTAMO_MARKER_MODEL_OVERLAPCHECK_H
#define VESTAMO_MARKER_MODEL_OVERLAPCHECK_H

/* Checks the selected pieces of the current marker against the unselected ones. */
void checkSelectionOverlap(void);

#endif
