/*
 * unseldraw.h: the drawing a command does before it changes the selected objects: the
 * patterns that are not selected drawn again. (The patterns hidden by the hide command are
 * erased by eraseLockedPats, movedraw.h.)
 *
 * PROVISIONAL. It draws nothing until the pattern window draws through these modules; the
 * callers invalidate the areas concerned, so the next update shows the right picture either
 * way.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_OUTPUT_DRAW_UNSELDRAW_H
#define VESTAMO_OUTPUT_DRAW_UNSELDRAW_H

#include "geometry/dpoint.h"

void drawUnselectedPats(DPoint offset);

#endif
