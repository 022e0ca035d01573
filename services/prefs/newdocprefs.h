/*
 * newdocprefs.h: the preferences that new documents and new patterns start from.
 *
 * The preferences file (shell/prefsfile) reads and writes them; the values here are what a
 * first start without a preferences file gives.
 *
 * Owns these globals.
 */
#ifndef VESTAMO_SERVICES_PREFS_NEWDOCPREFS_H
#define VESTAMO_SERVICES_PREFS_NEWDOCPREFS_H

#include <stdint.h>

#include "platform/toolbox/drawing.h"

enum { kUnitsMetric = 1, kUnitsImperial = 2 };
enum { kGrainHorizontal = 1, kGrainVertical = 2 };

extern uint8_t gDefUnits;      /* unit system of new documents (kUnits...) */
extern uint8_t gNewDocMode;    /* copied into every new document's grainDir (kGrain...) */
extern double gDefPageDim1;    /* page width of new documents, centimetres */
extern double gDefPageDim2;    /* page height, centimetres */
extern uint8_t gNewPatOption;  /* new patterns get outline and cut line exchanged */
extern RGBColor gPatColor;     /* colour of new patterns */

#endif
