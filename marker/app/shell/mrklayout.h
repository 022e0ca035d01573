/*
 * mrklayout.h: the ten pane rectangles of a marker window and the arithmetic of its display
 * scale: the scale limits, the zoom steps and the scroll change that keeps the model point under
 * an anchor where it was.
 *
 * Panes (window coordinates): 0 marker pane, 1 piece palette band, 2 state indicator, 3 value
 * box, 4 tool bar, 5 palette divider handle, 6 and 7 the status strip's right and left parts,
 * 8 the strip right of the band, 9 the bottom read-out. The marker pane reaches 50 pixels below
 * the port, under the horizontal scroll bar. A window without a marker has a band of 175 pixels.
 *
 * What is drawn in the panes, and the scroll records themselves, belong to other files.
 * Owns gMrkPanes and gMrkValueBoxCentre.
 */
#ifndef VESTAMO_MARKER_APP_SHELL_MRKLAYOUT_H
#define VESTAMO_MARKER_APP_SHELL_MRKLAYOUT_H

#include <stdint.h>

#include "platform/toolbox/types.h"

enum { kMrkPaneCount = 10, kMrkNoMarkerBand = 175, kMrkMinWindowWidth = 770 };

extern Rect gMrkPanes[kMrkPaneCount];
extern short gMrkValueBoxCentre;  /* horizontal centre of the value box */

/* Fills the panes for a port rectangle, band height B and tool bar width T and height H, and
   sets the least grow height to B + 70 and the least width to 770. */
void layoutMarkerPanes(const Rect *port, short band, short toolWidth, short toolHeight);
/* The first pane that holds the point, -1 when none does. */
int markerPaneAt(Point pt);

/* The largest scale the view offsets and the fabric rectangle allow. */
double maxMarkerScale(double fabricWidth, double fabricHeight, double offsetH, double offsetV);
/* 0.02 while the used length is below 10, else 100 / (5 × used length). */
double minMarkerScale(double usedLength);
/* Strictly between the smallest and the largest scale; never clamped. */
bool checkZoomScale(double scale, double minScale, double maxScale);
/* One step in (direction 1) or out (otherwise). */
double zoomStepScale(double scale, int direction);

/* The scroll change (dh, dv) that keeps the model point under the anchor when the scale is
   multiplied by factor; origin is the drawing origin before the change. */
void anchorScrollDelta(Point anchor, int32_t originH, int32_t originV, double factor,
                       int32_t *dh, int32_t *dv);

#endif
