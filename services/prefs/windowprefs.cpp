/*
 * windowprefs.cpp: the window preference switches (see windowprefs.h).
 */
#include "shell/prefs/windowprefs.h"

unsigned char gBufferedDrawing = 1;
unsigned char gWindowBackOn = 0;
unsigned char gAutoScroll = 0;
