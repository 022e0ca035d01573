/*
 * modegarments.h: the edit-mode routines of measurement picking (mode 56) and digitizing
 * (mode 50).
 *
 * The measurement pick routines are built in dimpick.cpp.
 * PROVISIONAL. Digitizing is not built yet. Until they are, the click
 * records itself, beeps with the explanation "not available yet" and answers 0; the two ends
 * record themselves and clear the document's edit mode (no data can be waiting); the marks
 * record themselves and draw nothing.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_MODEGARMENTS_H
#define VESTAMO_DESIGN_GARMENTS_MODEGARMENTS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

long pickDimVertices(Point where, DPoint pt, int16_t modifiers);
void endDimPickMode(void);
void exitDigitizing(void);
void drawDigitArea(void);
void drawDigitMarks(void);

#endif
