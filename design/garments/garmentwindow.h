/*
 * garmentwindow.h: the garment window as the menus see it.
 *
 * PROVISIONAL. The garment window and its article list come with the garment module; until
 * then no garment window is made, gGarmentWindow stays nil unless a caller sets it, and no
 * row of a list can be selected, so hasSelGarmentRow answers 0.
 *
 * Owns gGarmentWindow.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_GARMENTWINDOW_H
#define VESTAMO_DESIGN_GARMENTS_GARMENTWINDOW_H

#include "platform/toolbox/windows.h"

extern WindowPtr gGarmentWindow;   /* the garment window, nil when no garment is open */

int hasSelGarmentRow(void);

#endif
