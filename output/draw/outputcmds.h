/*
 * outputcmds.h: the document drawing calls of the menu commands and the output commands of the File
 * and image menus.
 *
 * The plot, print, page set-up and output-settings commands and the plot-area mode are
 * output/plot's (plotcmds.h, outputdlg.h, printerdrv.h); the SVG export is output/svg's
 * (svgexport.h), the image commands and image placement design/commands' (imagecmds.h).
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing; the ones with a result answer 0 (nothing changed, not taken).
 * redrawSelectedObjects only records itself (nothing is drawn yet), and no document can be
 * placed on its page before the placement command exists, so isPagePlaced answers 0.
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
long resetPagePlacement(void);
int isPagePlaced(PatDoc **doc);

#endif
