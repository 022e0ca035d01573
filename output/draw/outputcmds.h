/*
 * outputcmds.h: the document drawing calls of the menu commands and the output commands of the File
 * and image menus.
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing; the ones with a result answer 0 (nothing changed, not taken). The two
 * drawing calls only record themselves (nothing is drawn yet), and no document can be placed
 * on its page before the placement command exists, so isPagePlaced answers 0.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_OUTPUT_DRAW_OUTPUTCMDS_H
#define VESTAMO_OUTPUT_DRAW_OUTPUTCMDS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PatDoc;

void drawPatDoc(void);
void redrawSelectedObjects(void);
long doOutputSettingsCmd(void);
long doPageSetup(void);
long cutPatDocCmd(void);
long plotPatDocCmd(void);
long exportSvgCmd(PatDoc **doc);
long resetPagePlacement(void);
long insertImageCmd(void);
long imageDialogCmd(void);
long imageSpecReportCmd(int32_t flag);
int isPagePlaced(PatDoc **doc);

/* Edit-mode routines of plot-area picking (mode 55) and image placement (mode 80): the clicks
   beep as above and answer 0; the ends record themselves and clear the document's edit mode
   (nothing can be under way before their modules exist). */
long clickPlotArea(Point where, DPoint pt, int16_t modifiers);
void endPlotAreaPick(void);
long endImagePlacementClick(Point where, DPoint pt, int16_t modifiers);
void endImagePlacement(void);

#endif
