/*
 * newdocprefs.cpp: defaults of the new-document preferences (see newdocprefs.h).
 */
#include "shell/prefs/newdocprefs.h"

uint8_t gDefUnits = kUnitsMetric;
uint8_t gDefGrainDir = kGrainHorizontal;
double gDefPageWidth = 300.0;
double gDefPageHeight = 300.0;
uint8_t gDefExchangeLines = 0;
RGBColor gPatColor = {0, 0, 0};
