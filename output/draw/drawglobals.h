/*
 * drawglobals.h: the drawing globals that start-up sets: the label font and the stroke font.
 *
 * PROVISIONAL. The drawing module's globals (pens, colours, fonts of labels and annotations)
 * and the stroke font of plotted text come with the drawing and output subsystem. Until then
 * initDrawingGlobals sets the label font to the toolbox's application font, which is what the
 * splash and the labels are drawn in, and initStrokeFont has no font to build (no plot is
 * drawn yet). The window background colour is white until the drawing module's colour table
 * exists. Nothing here says anything.
 *
 * Owns gLabelFont and gWindowBackColor.
 */
#ifndef VESTAMO_OUTPUT_DRAW_DRAWGLOBALS_H
#define VESTAMO_OUTPUT_DRAW_DRAWGLOBALS_H

#include "platform/toolbox/types.h"

extern short gLabelFont;   /* font family of labels and of the splash texts */
extern RGBColor gWindowBackColor;  /* background of pattern windows when the preference is on */

void initDrawingGlobals(void);
void initStrokeFont(void);

#endif
