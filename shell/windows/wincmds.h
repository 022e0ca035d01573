/*
 * wincmds.h: the window, view and palette commands of the menus: new and restacked windows, the
 * Windows menu, zooms and the view reset, arranging, the page-size, date-filter and curve
 * point dialogs, the grain-line edit and the drawing origin of a pattern window.
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing; the ones with a result answer 0 (nothing changed, not taken). The
 * origin and palette calls only record themselves: scrolling and the palette are not built, so
 * the origin stays (0, 0) and there is no palette to draw.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_SHELL_WINDOWS_WINCMDS_H
#define VESTAMO_SHELL_WINDOWS_WINCMDS_H

#include <stdint.h>
#include "platform/toolbox/windows.h"

long newUntitledPWindow(void);
long restackPWindows(void);
long doWindowsMenu(int32_t item);
long rebuildSavedStateMenus(void);
void setOriginFromScroll(WindowPtr window);
void drawToolPalette(void);
long zoomToFit(int32_t selectedOnly);
long resetViewCmd(void);
long zoomStepCentred(int32_t in);
long arrangePatsCmd(void);
long doPageSizeDialog(void);
long dateFilterDialog(void);
long startGrainEdit(void);
long curvePointSettingsCmd(void);

#endif
