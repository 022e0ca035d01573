/*
 * placeadjust.h: the placed pieces follow a change of the marker's fabric width, piece angle or
 * offsets: the width-change dialog (406) that asks how, fitPlacementToWidth that moves the
 * pieces, and applyAngleOffsetChange that turns the garments' patterns, rebuilds their outlines
 * and keeps the pieces inside the fabric.
 *
 * Widths and shifts are millimetres; the placed pieces' boxes are model units (a length L in mm
 * is L / 10 x 5 units). Directions of flushToEdgeDelta: 1 left, 2 right, 4 top, 8 bottom edge.
 */
#ifndef VESTAMO_MARKER_APP_DIALOGS_PLACEADJUST_H
#define VESTAMO_MARKER_APP_DIALOGS_PLACEADJUST_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/dialogs.h"

struct MrkDoc;
struct PatInstance;

enum {
  kWidthChangeDialog = 406,
  kAskTurnPatterns = 86,     /* question: turn the garments' pieces to the new angle */
  kAskApplyOffsets = 81,     /* question: rebuild the pieces with the new offsets */
  kFlushLeft = 1, kFlushRight = 2, kFlushTop = 4, kFlushBottom = 8
};

/* The angle and offsets as they were when the settings dialog's OK began, and which of them
   changed; the settings dialog fills it, applyAngleOffsetChange reads it and puts the old values
   back when the user declines. */
struct MrkAngleOffsetChange {
  double oldAngle, oldOffsetX, oldOffsetY;
  int angleChanged, offsetsChanged;
};
extern MrkAngleOffsetChange gMrkAngleOffsetChange;

/* Dialog 406 for a width change of change mm: 1 for OK with the edge-keeping choice and the
   shift (mm, signed like the change and at most its size), 0 for Cancel. */
int askWidthChangeOptions(double change, uint8_t *keepEdge, double *shift);
void initWidthChangeItems(DialogPtr dialog, double change);
/* The shift the dialog's items give for the change: 0 while the shift box is off. */
double widthChangeShift(DialogPtr dialog, double change);

/* The placed pieces of gCurMarker after its width changed from oldWidth to fabricWidth (the
   fabric edges already recomputed), keeping the bottom edge (keepEdge) and shifting by shift. */
void fitPlacementToWidth(double oldWidth, uint8_t keepEdge, double shift);

/* The translation that lays the piece's outline against the fabric's edge in direction; 1 when
   it is 0.0001 or more long. */
int flushToEdgeDelta(int direction, PatInstance **piece, double *distance, DPoint *delta);

/* 0 when it stopped (no garment, or the user declined), 1 when it ran. */
int applyAngleOffsetChange(void);
/* The marker's placed area: the areas of the placed pieces of active garments, halved for
   folded orientations. */
void sumPlacedArea(MrkDoc **doc);
/* Lays folded pieces against their fold edge and pulls pieces lying over an edge back in. */
void keepPiecesInsideFabric(MrkDoc **doc);

#endif
