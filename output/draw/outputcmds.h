/*
 * outputcmds.h: the document drawing calls of the menu commands and the output commands of the File
 * and image menus.
 *
 * The plot, print, page set-up and output-settings commands and the plot-area mode are
 * output/plot's (plotcmds.h, outputdlg.h, printerdrv.h); the SVG export is output/svg's
 * (svgexport.h), the image commands and image placement design/commands' (imagecmds.h).
 *
 * The page placement of File > Place on Page (isPagePlaced, resetPagePlacement) is
 * output/plot's (plotcmds.h).
 *
 * redrawSelectedObjects: with a selected construction line, annotation or image the window is
 * drawn anew at its next update (gDocRedrawHook), so that those objects lose their old marks.
 *
 * drawPatDoc is built: it toggles the current document's selection marks (hiliteSelection), so
 * the menus call it once before and once after a command changes what is selected or shown, the
 * second call taking away what the first drew.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_OUTPUT_DRAW_OUTPUTCMDS_H
#define VESTAMO_OUTPUT_DRAW_OUTPUTCMDS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PatDoc;

void drawPatDoc(void);  /* the selection marks of gCurPatDoc toggled; recorded in the trace */
void redrawSelectedObjects(void);

#endif
