/*
 * drawglobals.cpp: provisional drawing globals (see drawglobals.h).
 */
#include "output/draw/drawglobals.h"

#include "platform/toolbox/drawtext.h"

short gLabelFont = applFont;

void initDrawingGlobals(void) { gLabelFont = applFont; }

void initStrokeFont(void) {}
