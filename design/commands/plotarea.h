/*
 * plotarea.h: the click of edit mode 55, which picks the region of the document that plot and
 * print output covers.
 *
 * The user drags a rectangle (the grey output rectangle of the shape tools); its corners become
 * the configuration's plot area in model units, the area's frame is shown, and the mode ends.
 * Starting, ending and clearing the area are output/plot/plotcmds.h's.
 *
 * Owns setPlotArea and the mode's finishing routine.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_PLOTAREA_H
#define VESTAMO_DESIGN_COMMANDS_PLOTAREA_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

/* The click in mode 55 (drawing coordinates, its model point, the modifiers): 1 when an area
   was stored, 0 when the drag gave no rectangle. */
long setPlotArea(Point where, DPoint pt, int16_t modifiers);
/* The mode's finishing routine: the mode ends, the palette is redrawn. */
void finishPlotAreaMode(void);

#endif
