/*
 * pngout.h: writing a port's or a pixel map's pixels to a PNG file (libpng), for tests and for
 * looking at what was drawn.
 *
 * This file owns only the writing; the pixel formats are the drawing layer's (drawing.h).
 */
#ifndef VESTAMO_TOOLBOX_PNGOUT_H
#define VESTAMO_TOOLBOX_PNGOUT_H

#include "platform/toolbox/drawing.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 8-bit RGB of every pixel of the map (1-bit: ink black, the rest white); 0, paramErr for a map
   without pixels, ioErr when the file cannot be written. path is a zero-terminated POSIX path. */
OSErr tbWritePixMapPNG(const BitMap *bits, const char *path);
OSErr tbWritePortPNG(GrafPtr port, const char *path);

#ifdef __cplusplus
}
#endif

#endif
