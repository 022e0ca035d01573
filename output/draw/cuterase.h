/*
 * cuterase.h: erasing a pattern's drawn cut line before the ring is replaced or freed.
 *
 * PROVISIONAL. Cut lines are not drawn in windows yet, so there is nothing on screen to erase:
 * eraseCutLine does nothing. installCutLineEraser hands it to the seam module, which asks for
 * the erase through its hook whenever a shown cut line goes away.
 *
 * Owns eraseCutLine.
 */
#ifndef VESTAMO_OUTPUT_DRAW_CUTERASE_H
#define VESTAMO_OUTPUT_DRAW_CUTERASE_H

struct PatRec;

void eraseCutLine(PatRec **pat);
void installCutLineEraser(void);  /* once, at start-up */

#endif
