/*
 * wincmds.h: the window, view and palette commands of the menus: arranging, the date-filter
 * and curve point dialogs and the grain-line edit. New and restacked windows, the Windows and
 * saved-state menus are docwindows.h, the drawing origin scrollbars.h, the zooms, the view
 * reset and the page-size dialog the views' (shell/views/zoom.h, rulers.h); all are included
 * here for the menus.
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing; the ones with a result answer 0 (nothing changed, not taken). The
 * palette call only records itself: the palette is not built, so there is none to draw.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_SHELL_WINDOWS_WINCMDS_H
#define VESTAMO_SHELL_WINDOWS_WINCMDS_H

#include <stdint.h>
#include "platform/toolbox/windows.h"
#include "shell/views/rulers.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/scrollbars.h"

void drawToolPalette(void);
long arrangePatsCmd(void);
long dateFilterDialog(void);
long startGrainEdit(void);
long curvePointSettingsCmd(void);

#endif
