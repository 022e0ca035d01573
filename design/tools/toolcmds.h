/*
 * toolcmds.h: the dart tools and the other selection commands that the menus
 * run.
 *
 * The dart commands are dartplace.h's and dartcmds.h's, spline point editing pointhandles.h's,
 * all included here for the menus. The hiding commands are whole and live in hiding.h, and Cut, Copy and Paste in scrap.h, both
 * included here for the menus;
 * constrLineDialogCmd is the parallel construction lines of parallines.h.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_TOOLS_TOOLCMDS_H
#define VESTAMO_DESIGN_TOOLS_TOOLCMDS_H

#include <stdint.h>

#include "design/tools/dartcmds.h"
#include "design/tools/dartplace.h"
#include "design/tools/hiding.h"
#include "design/tools/pointhandles.h"
#include "design/tools/scrap.h"
#include "design/tools/selection.h"

struct PatDoc;

/* Pattern walking (walktool.h): edit mode 67 from the Arrange menu. */
long startRectPickCmd(void);
long constrLineDialogCmd(void);

#endif
