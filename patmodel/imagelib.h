/*
 * imagelib.h: starting and ending the image library.
 *
 * PROVISIONAL. The image library (platform/imagelib) keeps no state that needs starting yet;
 * the two calls record whether it is running, so quit can be seen to end it. Nothing here
 * says anything.
 *
 * Owns gImageLibraryRunning.
 */
#ifndef VESTAMO_OUTPUT_IMAGES_IMAGELIB_H
#define VESTAMO_OUTPUT_IMAGES_IMAGELIB_H

extern unsigned char gImageLibraryRunning;  /* between startImageLibrary and endImageLibrary */

void startImageLibrary(void);
void endImageLibrary(void);

#endif
