/*
 * imagelib.cpp: provisional start and end of the image library (see imagelib.h).
 */
#include "patmodel/imagelib.h"

unsigned char gImageLibraryRunning = 0;

void startImageLibrary(void) { gImageLibraryRunning = 1; }

void endImageLibrary(void) { gImageLibraryRunning = 0; }
