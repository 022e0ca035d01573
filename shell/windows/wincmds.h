/*
 * wincmds.h: the end of an unbuilt edit mode. The palette is drawn by furniture.h; arranging,
 * the date filter, the curve point dialog and the grain-line edit are design/editcmds'. New and
 * restacked windows, the Windows and saved-state menus are docwindows.h, the drawing origin
 * scrollbars.h, the zooms, the view reset and the page-size dialog the views'
 * (shell/views/zoom.h, rulers.h); all are included here for the menus.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_SHELL_WINDOWS_WINCMDS_H
#define VESTAMO_SHELL_WINDOWS_WINCMDS_H

#include <stdint.h>
#include "geometry/dpoint.h"
#include "platform/toolbox/windows.h"
#include "shell/views/rulers.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"
#include "shell/windows/scrollbars.h"

/* The end of an edit mode whose module is not built yet: records name, clears the current
   document's edit mode and redraws the palette (no state of the mode can exist to release). */
void endUnbuiltEditMode(const char *name);

#endif
