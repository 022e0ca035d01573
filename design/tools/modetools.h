/*
 * modetools.h: the tool services that the edit modes and the edit commands call: the clicks,
 * ends and marks of the spline point, handle and dart modes, the measure marks and waiting for
 * a click (choosing a tool and returning to the arrow are the palette's, toolpalette.h).
 *
 * The dart modes' click goes to the tool of the mode (dartplace.h); the notch direction
 * mode's click, end and handle are pointhandles.h's direction editing. drawMeasureMarks draws
 * the measure marks of measuretools.h.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_TOOLS_MODETOOLS_H
#define VESTAMO_DESIGN_TOOLS_MODETOOLS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"

long clickEditHandle(Point where, DPoint pt, int16_t modifiers);  /* mode 52 */
long clickDartMode(Point where, DPoint pt, int16_t modifiers);    /* modes 57 and 64 */
void endHandleEdit(void);                                         /* mode 52 */
void drawNotchHandle(void);                                       /* mode 52 */
void drawMeasureMarks(void);                                      /* modes 61 and 62 */

/* Waits for the next mouse-down of an interactive tool (menu clicks, help and command keys are
   handled meanwhile); 1 with its point in the current pattern window's drawing coordinates
   (origin from the scroll bars), 0 when Escape was typed or no more input can come. */
int getToolClick(Point *where);
/* The same wait with the whole mouse-down event (its point global): 1 with it, 0 after Escape or
   at the end of the input. */
int nextToolMouseDown(EventRecord *event);

#endif
