/*
 * drawglobals.h: the drawing globals that start-up sets and the drawing-state flags that callers
 * set around a drawing call.
 *
 * The label font and its two sizes are what labels, names and numbers of patterns are drawn
 * in; gWindowBackColor is the background of pattern windows when the window-background
 * preference (gWindowBackOn) is on. The stroke font of plotted texts is output/plot's.
 *
 * Drawing-state flags are process-wide, main thread only, and clear at rest: each is set for
 * the duration of one call by the routine named beside it, and read by the routines below it.
 * The four tool flags are set by the tools around their drag feedback; the drawing only reads
 * them, so they live here, below the tools.
 *
 * Owns gLabelFont, gLabelSizeLarge, gLabelSizeSmall, gWindowBackColor, gShowPatIds and the
 * drawing-state flags.
 */
#ifndef VESTAMO_OUTPUT_DRAW_DRAWGLOBALS_H
#define VESTAMO_OUTPUT_DRAW_DRAWGLOBALS_H

#include <stdint.h>

#include "platform/toolbox/types.h"

extern short gLabelFont;         /* font family of labels and of the splash texts */
extern short gLabelSizeLarge;    /* label size of names and dates, pixels */
extern short gLabelSizeSmall;    /* label size of edge lengths and seam widths */
extern RGBColor gWindowBackColor;/* background of pattern windows when the preference is on */
extern uint8_t gShowPatIds;      /* pattern names are followed by " [id]" (its menu command) */

/* ---- Drawing-state flags ---- */
extern uint8_t gDrawingLocked;       /* drawPat: a locked pattern is drawn grey; marks stay black */
extern uint8_t gDrawingMirroredHalf; /* drawPatMirrorImage: no labels, no second mirror image */
extern uint8_t gErasingPat;          /* erasePat: darts keep the current pen pattern */
extern uint8_t gDrawingCutLine;      /* drawCutLine, eraseCutLine: cut-line variants of marks */
extern uint8_t gDrawingGraded;       /* drawGradedOutlines: no labels, numbers, copy colour */
extern uint8_t gHilitingEdge;        /* the edge highlight: no linked-copy colour */
extern uint8_t gDrawingPicture;      /* pattern pictures: no labels, numbers */
/* Set by the tools */
extern uint8_t gDragRedraw;          /* the window is redrawn during a drag of the selection */
extern uint8_t gSelectionDragging;   /* the selection is being dragged */
extern uint8_t gFeedbackDrawing;     /* the moved selection is drawn as plain feedback */
extern uint8_t gFeedbackXorDrawing;  /*   or as exclusive-or feedback */

void initDrawingGlobals(void);

#endif
