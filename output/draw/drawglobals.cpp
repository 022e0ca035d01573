/*
 * drawglobals.cpp: the drawing globals (see drawglobals.h).
 */
#include "output/draw/drawglobals.h"

#include "output/draw/drawcolors.h"
#include "platform/toolbox/drawtext.h"

short gLabelFont = applFont;
short gLabelSizeLarge = 12;
short gLabelSizeSmall = 9;
RGBColor gWindowBackColor = {0xFFFF, 0xFFFF, 0xFFFF};
uint8_t gShowPatIds = 0;

// A routine that sets one of these must put it back before returning, or later drawing would take
// the wrong variant.
uint8_t gDrawingLocked = 0;
uint8_t gDrawingMirroredHalf = 0;
uint8_t gErasingPat = 0;
uint8_t gDrawingCutLine = 0;
uint8_t gDrawingGraded = 0;
uint8_t gHilitingEdge = 0;
uint8_t gDrawingPicture = 0;
uint8_t gDragRedraw = 0;
uint8_t gSelectionDragging = 0;
uint8_t gFeedbackDrawing = 0;
uint8_t gFeedbackXorDrawing = 0;

// gWindowBackColor is set too, through initDrawColors, which replaces the white above with
// gColorTable[6].
void initDrawingGlobals(void) {
  gLabelFont = applFont;
  gLabelSizeLarge = 12;
  gLabelSizeSmall = 9;
  initDrawColors();
}
