/*
 * unseldraw.cpp: provisional drawing before a command (see unseldraw.h).
 */
#include "output/draw/unseldraw.h"

/* Nothing is drawn yet: the callers invalidate the areas concerned, and the window's update
   draws them. */
void drawUnselectedPats(DPoint) {}
