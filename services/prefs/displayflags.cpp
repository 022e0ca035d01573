/*
 * displayflags.cpp: the Display menu's program-wide switches (see displayflags.h).
 */
#include "services/prefs/displayflags.h"

unsigned char gShowPathInTitles = 0;
unsigned char gPatNameAltMode = 0;
