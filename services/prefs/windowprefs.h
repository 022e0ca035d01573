/*
 * windowprefs.h: the preference switches that document windows read.
 *
 * PROVISIONAL. The preferences record and file fill these; until that module reads them they
 * keep the values a new installation starts with.
 *
 * Owns gBufferedDrawing, gWindowBackOn and gAutoScroll.
 */
#ifndef VESTAMO_SERVICES_PREFS_WINDOWPREFS_H
#define VESTAMO_SERVICES_PREFS_WINDOWPREFS_H

extern unsigned char gBufferedDrawing;  /* pattern windows draw through offscreen layers */
extern unsigned char gWindowBackOn;     /* pattern windows use the window background colour
                                           (the drawing's gUseWindowBackColor) */
extern unsigned char gAutoScroll;       /* autoscroll steps without waiting */

#endif
