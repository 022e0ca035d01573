/*
 * shapeprefs.h: preference settings of the shapes the kernel draws on outlines.
 *
 * PROVISIONAL. The preferences file and its dialog come with the preferences module; until
 * then these globals hold the program's defaults, which is what a first start without a
 * preferences file gives.
 *
 * Owns these globals.
 */
#ifndef VESTAMO_SHELL_PREFS_SHAPEPREFS_H
#define VESTAMO_SHELL_PREFS_SHAPEPREFS_H

/* Length of a computed direction point, in units of the pick radius (1.0: five model units). */
extern double gDirPointLen;

/* Seam width a new split line gets, in centimetres; 0: none. */
extern double gSplitSeamDefault;

#endif
