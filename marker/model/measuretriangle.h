/*
 * measuretriangle.h: the marker's measuring tool. Pressing and holding the button on the marker
 * pane shows the free fabric round the point (a cross to the nearest piece outline or border in
 * the four directions, with the horizontal and vertical span in the status strip); a short click
 * starts a triangle that follows the mouse and shows the horizontal and vertical offset and the
 * straight distance from the clicked point until the next click.
 *
 * Points are window points of the current port, the marker pane's. Distances are shown in
 * centimetres, or inches when the marker's units are inches (2). The cross and the triangle are
 * drawn in exclusive-or, so that drawing them again erases them; nothing in the marker changes.
 *
 * Owns these routines; the distances are bump.h's (freeDistances4), the status read-outs and the
 * pane are shell services (bumphooks.h).
 */
#ifndef VESTAMO_MARKER_MODEL_MEASURETRIANGLE_H
#define VESTAMO_MARKER_MODEL_MEASURETRIANGLE_H

#include "platform/toolbox/types.h"

/* The ticks a press must last to show the free space rather than start the triangle. */
enum { kMeasureHoldTicks = 20 };

/* The tool's mouse-down: free space when the button is still down after the hold time, else the
   triangle. */
void doMeasureClick(Point point);
/* The cross and spans at the point until the button is released; on or beyond the used length
   only the alert beep. */
void showFreeSpaceAt(Point point);
/* The triangle from the point until the next mouse-down (or the end of input). */
void trackMeasureLine(Point point);

#endif
