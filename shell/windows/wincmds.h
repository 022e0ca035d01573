/*
 * wincmds.h: the window, view and palette commands of the menus: arranging, the date-filter
 * and curve point dialogs and the grain-line edit. New and restacked windows, the Windows and
 * saved-state menus are docwindows.h, the drawing origin scrollbars.h, the zooms, the view
 * reset and the page-size dialog the views' (shell/views/zoom.h, rulers.h); all are included
 * here for the menus.
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing; the ones with a result answer 0 (nothing changed, not taken).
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
long arrangePatsCmd(void);
long dateFilterDialog(void);
long startGrainEdit(void);
long curvePointSettingsCmd(void);

/* Edit-mode routines of grain line editing (mode 79). The end records itself and clears the
   document's edit mode (no edit can be under way before its module exists); the click beeps
   as above and answers 0; the marks record themselves. */
long clickGrainHandle(Point where, DPoint pt, int16_t modifiers);
void endGrainEdit(void);
void drawGrainHandles(void);

#endif
