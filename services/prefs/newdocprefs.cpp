/*
 * newdocprefs.cpp: defaults of the new-document preferences (see newdocprefs.h).
 */
#include "services/prefs/newdocprefs.h"

uint8_t gDefUnits = kUnitsMetric;
uint8_t gNewDocMode = kGrainHorizontal;
double gDefPageDim1 = 300.0;
double gDefPageDim2 = 300.0;
uint8_t gNewPatOption = 1;
RGBColor gPatColor = {0, 0, 0};
