/*
 * drawglobals.cpp: provisional drawing globals (see drawglobals.h).
 */
#include "output/draw/drawglobals.h"

#include "platform/toolbox/drawtext.h"

short gLabelFont = applFont;
RGBColor gWindowBackColor = {0xFFFF, 0xFFFF, 0xFFFF};

void initDrawingGlobals(void) {
  gLabelFont = applFont;
  gWindowBackColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

void initStrokeFont(void) {}
