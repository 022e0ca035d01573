/*
 * cutlinedraw.h: drawing and erasing a pattern's cut line in its window.
 *
 * The cut line (the outline widened by the seam allowance, or drawn by hand) is drawn at the
 * pattern's position in its own colour: the seam-allowance colour or the other cut-line
 * colour, in the dark grey pen pattern unless it is the cutting outline, grey for a locked
 * pattern. Only its notches are marked. Callers leave the window origin at the window's own
 * origin; these routines move it to the pattern's position and back.
 *
 * Owns drawCutLine, eraseCutLine and installCutLineEraser.
 */
#ifndef VESTAMO_OUTPUT_DRAW_CUTLINEDRAW_H
#define VESTAMO_OUTPUT_DRAW_CUTLINEDRAW_H

struct PatRec;

void drawCutLine(PatRec **pat);
void eraseCutLine(PatRec **pat);   /* nothing in layered windows: they redraw by invalidation */
void installCutLineEraser(void);   /* once, at start-up: the seam module erases through it */

#endif
