/*
 * imagelib.h: starting and ending the image library (platform/imagelib) for a program: its
 * imgStart and imgEnd. Starting keeps the library's start value in gImageLibHandle and turns
 * the library's own messages off (the programs say what failed themselves).
 *
 * Owns gImageLibHandle and gImageLibraryRunning.
 */
#ifndef VESTAMO_OUTPUT_IMAGES_IMAGELIB_H
#define VESTAMO_OUTPUT_IMAGES_IMAGELIB_H

#include <stdint.h>

extern uint32_t gImageLibHandle;            /* what the library's start returned */
extern unsigned char gImageLibraryRunning;  /* between startImageLibrary and endImageLibrary */

void startImageLibrary(void);   /* imgStart */
void endImageLibrary(void);     /* imgEnd */

#endif
