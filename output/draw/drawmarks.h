/*
 * drawmarks.h: the small marks of pattern windows (crosses, discs, circles, squares, handle
 * boxes, the axes symbol) and boxed text labels.
 *
 * Each mark takes a window point p = (h, v) and draws with the current pen mode, pattern and
 * colour; where a mark sets a pen size it restores the pen state. Shared by design and marker.
 *
 * Owns the marks, the labels and gYAxisUp; colours are in drawcolors.h.
 */
#ifndef VESTAMO_OUTPUT_DRAW_DRAWMARKS_H
#define VESTAMO_OUTPUT_DRAW_DRAWMARKS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

extern uint8_t gYAxisUp;   /* the axes symbol's Y axis points up (the grading dialog sets it) */

/* ---- Marks at a window point ---- */
void drawXMark(Point p);          /* a 2-pixel cross with an open centre */
void drawPointXMark(Point p);     /* the same in the current pen, or drawXMark in layered or
                                     coloured windows */
void drawXMarkAt(DPoint model);   /* drawXMark in exclusive-or at a model point */
void drawSmallXMark(Point p);
void drawHandleSlash(Point p);
void drawCornerMark(Point p);     /* a small triangle below and left of p */
void drawSquareMark(Point p);     /* a filled 5 x 5 square */
void drawCircleMark(Point p);     /* a 7-pixel circle */
void drawDiscMark(Point p);       /* a filled 9-pixel disc */
void drawVMark(Point p);
void drawTargetMark(Point p);     /* a circle with a cross through it */
void drawBoxHandles(const Rect *r);  /* eight 5 x 5 handles: corners and side middles */
void drawAxesSymbol(Point p);     /* X and Y arrows; in erase style only invalidates its area */

/* ---- Labels ---- */
/* The rectangle of text drawn with its baseline from p, grown by 2 on every side, in the label
   font (large or small size). The font stays set unless restoreText. */
void labelBoxRect(ConstStringPtr text, Point p, int large, Rect *out, int restoreText);
/* The text from p, optionally in textColour and on a box erased in boxColour. */
void drawBoxedLabel(ConstStringPtr text, Point p, int large, int coloured, RGBColor textColour,
                    int boxed, RGBColor boxColour);

#endif
