/*
 * imagelib.cpp: start and end of the image library (see imagelib.h).
 */
#include "patmodel/imagelib.h"

#include "platform/imagelib/imagelib.h"

uint32_t gImageLibHandle = 0;
unsigned char gImageLibraryRunning = 0;

void startImageLibrary(void) {
  gImageLibHandle = myImageLib::Functions::myimage_start();
  myImageLib::Functions::myimage_SetMessaging(0);
  gImageLibraryRunning = 1;
}

void endImageLibrary(void) {
  myImageLib::Functions::myimage_end(gImageLibHandle);
  gImageLibraryRunning = 0;
}
