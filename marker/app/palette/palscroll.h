/*
 * palscroll.h: the piece palette's own scroll record, beside the marker pane's: a horizontal
 * bar 200 pixels wide at the left of the strip under the band moves the cells sideways, and in
 * table mode a vertical bar along the band's right edge moves the size rows.
 *
 * Bars are scroll-bar controls whose reference value is the step, 1 pixel per unit (negative
 * for the horizontal bar); a click on an arrow moves one cell width (16 pixels vertically), a
 * page a whole number of those within the view. Values are pixels of palette coordinates.
 *
 *   value      horizontal                               vertical (table mode)
 *   insets     0, 140                                   0, 120
 *   view       (top, left + 140, top + H - 21, right - 20) (top + cellHeight + 24, left + 120,
 *                                                         status strip top - 1, right - 20)
 *   extent     last entry's right edge + 10             16 x the most size rows
 *   bar        (H - 21, -1, H, 199)                     (-1, right - 20, H - 20, right + 1)
 *
 * Owns these routines; the record is kept in the window's MrkWindowRec.paletteScroll.
 */
#ifndef VESTAMO_MARKER_APP_PALETTE_PALSCROLL_H
#define VESTAMO_MARKER_APP_PALETTE_PALSCROLL_H

#include <stdint.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct ScrollInfoRec;

/* The window's palette scroll record, nil when it has none. */
ScrollInfoRec *paletteScrollOf(WindowPtr window);
/* Makes (or makes again, for the marker's mode) the window's palette scroll record and makes it
   current; nil when memory ran out. */
ScrollInfoRec *newPaletteScrollInfo(WindowPtr window);
void disposePaletteScrollInfo(WindowPtr window);
void setPaletteHView(ScrollInfoRec *scroll, WindowPtr window, int32_t step);
void calcPaletteRowView(ScrollInfoRec *scroll, WindowPtr window, int32_t step);
void layoutPaletteScrollBars(WindowPtr window);
void setPaletteExtent(WindowPtr window, int32_t width);
void updatePaletteRows(WindowPtr window);
/* In the current port (the window's, or a layer drawn for it): origin at the scroll position
   and the clip the palette view; the caller puts origin (0, 0) and the port's clip back. */
void focusPieceBar(WindowPtr window);
void getPaletteOffset(WindowPtr window, short *dh, short *dv);
/* The horizontal scroll position in pixels (0 without a record). */
int32_t paletteHScroll(WindowPtr window);
void invalPaletteScrollBars(WindowPtr window);
/* A click (window point) on one of the palette's bars tracked; true when it was on one. */
Boolean clickPaletteScrollBars(WindowPtr window, const EventRecord *event, Point windowPt);
/* The bars drawn into the current port. */
void drawPaletteScrollBars(WindowPtr window);

#endif
