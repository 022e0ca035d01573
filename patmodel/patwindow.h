/*
 * patwindow.h: the window information record of a pattern window together with its document,
 * and the mouse-up of a pattern window's palette and layout areas.
 *
 * The record itself is windowinfo.h, kept with the documents that make and hold it; what is made
 * here is the document that a new pattern window shows, so both live and die together.
 *
 * Owns newWindowInfo, disposeWindowInfo and notePaletteMouseUp.
 */
#ifndef VESTAMO_PATMODEL_PATWINDOW_H
#define VESTAMO_PATMODEL_PATWINDOW_H

#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"

struct WindowInfoRec;

/* A record of type pattern window with a new empty document, which also becomes gCurPatDoc;
   no scroll record, no layers. Nil when either cannot be made (gCurPatDoc is then nil and
   nothing is left). */
WindowInfoRec **newWindowInfo(void);
/* Disposes the document, the scroll record, the layers and the record; nil does nothing. */
void disposeWindowInfo(WindowInfoRec **info);
/* With the window as the drawing port, converts the event's mouse position in place to the
   window's local coordinates and, when one of the layout rectangles (tested in order, first
   match wins) holds it, hands the event to the double-click detector. The caller's drawing
   port is kept. */
void notePaletteMouseUp(WindowPtr window, EventRecord *event);

#endif
