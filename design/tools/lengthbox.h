/*
 * lengthbox.h: the small length read-outs below the tool palette: the edge-length box of
 * spline point editing and of a double-clicked straight edge, and the two boxes of pattern
 * walking.
 *
 * Box 0 lies 3 pixels below the lower of the bottoms of the tool column and the snap column
 * (gPWinRects[5] and [6]), from 3 pixels inside the palette's left edge to 3 pixels inside the
 * snap column's right edge, 20 pixels high; box 1 lies 3 pixels below box 0. A length is
 * shown in the document's units (inchesToText), centred, its base line 3 pixels above the
 * bottom, in the screen font at the large label size, on the palettes' pale grey.
 *
 * Owns these boxes' layout and drawing; the lengths are the callers'.
 */
#ifndef VESTAMO_DESIGN_TOOLS_LENGTHBOX_H
#define VESTAMO_DESIGN_TOOLS_LENGTHBOX_H

#include "platform/toolbox/types.h"

enum { kLengthBoxHeight = 20, kLengthBoxGap = 3 };

/* Box index (0 or 1) in window coordinates. */
void lengthBoxRect(int index, Rect *out);
/* Draws the box framed with the length (centimetres), the window origin at (0, 0) meanwhile
   and put back afterwards. */
void drawLengthBox(int index, double lengthCm);
/* Fills the box and its frame with the pale grey. */
void eraseLengthBox(int index);

#endif
