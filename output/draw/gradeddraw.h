/*
 * gradeddraw.h: drawing of a pattern's graded outlines in its window.
 *
 * PROVISIONAL. Graded outlines are not drawn yet, so there is nothing on screen to erase:
 * eraseGradedOutlines does nothing, which is exact until the drawing of graded outlines lands
 * here.
 *
 * Owns nothing yet.
 */
#ifndef VESTAMO_OUTPUT_DRAW_GRADEDDRAW_H
#define VESTAMO_OUTPUT_DRAW_GRADEDDRAW_H

struct PatRec;

/* Erases pat's graded outlines from the current pattern window. */
void eraseGradedOutlines(PatRec **pat);

#endif
