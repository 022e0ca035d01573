/*
 * newdocprefs.h: the preferences that new documents and new patterns start from.
 *
 * PROVISIONAL. The preferences file and its dialog come with the preferences module; until
 * then these globals hold the program's defaults, which is what a first start without a
 * preferences file gives.
 *
 * Owns these globals.
 */
#ifndef VESTAMO_SHELL_PREFS_NEWDOCPREFS_H
#define VESTAMO_SHELL_PREFS_NEWDOCPREFS_H

#include <stdint.h>

#include "platform/toolbox/drawing.h"

enum { kUnitsMetric = 1, kUnitsImperial = 2 };
enum { kGrainHorizontal = 1, kGrainVertical = 2 };

extern uint8_t gDefUnits;          /* unit system of new documents (kUnits...) */
extern uint8_t gDefGrainDir;       /* grain direction of new documents (kGrain...) */
extern double gDefPageWidth;       /* page width of new documents, centimetres */
extern double gDefPageHeight;      /* page height, centimetres */
extern uint8_t gDefExchangeLines;  /* new patterns get outline and cut line exchanged */
extern RGBColor gPatColor;         /* colour of new patterns */

#endif
