/*
 * gradeddraw.h: drawing and erasing a pattern's graded outlines in its window.
 *
 * One graded outline per size but the base, nested around the base outline, each in its size
 * colour: walking the sizes from the highest index down, the colour counter starts at
 * count - 2 and goes down by one for every size but the base, shown or not. A size is shown
 * when the grading display mode's size range has it on (or it lies beyond that range) and the
 * pattern's own size list does not switch it off. Only notches are repeated on graded rings.
 * Callers leave the window origin at the window's own origin.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_OUTPUT_DRAW_GRADEDDRAW_H
#define VESTAMO_OUTPUT_DRAW_GRADEDDRAW_H

#include <stdint.h>

struct PatRec;
struct VertexRec;

void drawGradedOutlines(PatRec **pat);
/* Erases pat's graded outlines; in layered windows invalidates the pattern's area instead. */
void eraseGradedOutlines(PatRec **pat);
void drawGradedRing(VertexRec *first);
void drawGradedNotch(VertexRec *v);
/* Whether size index i of pat is drawn (see above). */
int isGradedSizeShown(PatRec **pat, int32_t i);

#endif
