/*
 * modegarments.h: the edit-mode routines of measurement picking (mode 56) and digitizing
 * (mode 50).
 *
 * The measurement pick routines are built in dimpick.cpp. Digitizing's finishing routine
 * (which keeps the mode when the user keeps unfinished data) and its area frame are in
 * digitmode.cpp, its marks in digitwork.cpp.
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
