/*
 * docwindows.h: the document windows by type: making the furniture, telling the program's own
 * windows from others, and updating, activating, dragging, growing and zooming them; and the
 * idle refresh of a pattern window's read-outs and view field.
 *
 * PROVISIONAL, partly. Pattern, garment, help and table windows come with the windows module.
 * What is here now:
 *   - isPWindow: a window is the program's own when its reference value holds its window
 *     information record (setWindowInfo), as every window the program makes does;
 *   - updateWindowByType: takes the update over and ends it, so the window is valid again; the
 *     contents of each type are drawn by the module that owns the type (the splash is drawn by
 *     start-up);
 *   - dragWindowByType, growWindowByType, zoomWindowByType: the toolbox's own tracking, within
 *     the document area;
 *   - activateWindowByType and deactivateWindowByType: the active byte of the record;
 *   - initDocWindows, drawCoordReadout, zoomEntryIdle: nothing yet to make or refresh.
 * Nothing here says anything.
 *
 * Owns gResumeRedraw.
 */
#ifndef VESTAMO_SHELL_WINDOWS_DOCWINDOWS_H
#define VESTAMO_SHELL_WINDOWS_DOCWINDOWS_H

#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"
#include "patmodel/windowinfo.h"

extern unsigned char gResumeRedraw;  /* the next activation redraws the whole front window */

void initDocWindows(void);
void setWindowInfo(WindowPtr window, WindowInfoRec **info);  /* nil: not the program's own */
WindowInfoRec **getWindowInfo(WindowPtr window);              /* nil for others */
Boolean isPWindow(WindowPtr window);

void updateWindowByType(WindowPtr window);
void activateWindowByType(WindowPtr window);
void deactivateWindowByType(WindowPtr window);
void dragWindowByType(WindowPtr window, const struct EventRecord *event);
void growWindowByType(WindowPtr window, const struct EventRecord *event);
void zoomWindowByType(WindowPtr window, short part, const struct EventRecord *event);

void drawCoordReadout(double a, double b, double c, double d);
void zoomEntryIdle(WindowPtr window);

#endif
