/*
 * shapeprefs.cpp: defaults of the shape preferences (see shapeprefs.h).
 */
#include "services/prefs/shapeprefs.h"

double gNotchLength = 1.0;
unsigned char gTrackFlips = 0;
double gSplitSeamDefault = 0.0;
double gDefaultSeamWidth = 1.0;
unsigned char gNotchStyle = 0;
