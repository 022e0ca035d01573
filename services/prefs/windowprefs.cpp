/*
 * windowprefs.cpp: the window preference switches (see windowprefs.h).
 */
#include "services/prefs/windowprefs.h"

unsigned char gBufferedDrawing = 1;
unsigned char gWindowBackOn = 0;
unsigned char gAutoScroll = 0;
