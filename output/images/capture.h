/*
 * capture.h: recorded pictures turned into bitmaps, and bitmaps into JPEG streams and BMP file
 * images in memory: the pictures of the document files and of the database.
 *
 * A DIB here is a packed device-independent bitmap in one pointer block: the 40-byte bitmap
 * information header (little-endian: size, width, height, planes, bit count, compression,
 * image size, two resolutions, colours used, colours important), the colour table (none for
 * 24 and 32 bits), then the rows bottom-up, each padded to a multiple of 4 bytes, pixels in
 * blue-green-red order. Every routine reads a DIB as untrusted: one whose header does not fit
 * its block is refused.
 *
 * The toolbox's recorded picture stands for the host's enhanced metafile: pictToEnhMetafile
 * gives a copy of the picture, renderMetafileToDIB plays it into a 32-bit offscreen world of
 * the picture's frame in pixels (fitted into 550 x 550 keeping the aspect, or scaled).
 * Compression goes through the image library's libjpeg coder, whose errors come back as
 * failures (0), never as an exit.
 *
 * Every routine returns 0 (nil) on failure and frees what it made; none shows a message. The
 * caller frees results with DisposePtr (KillPicture for a metafile).
 *
 * Owns these routines.
 */
#ifndef VESTAMO_OUTPUT_IMAGES_CAPTURE_H
#define VESTAMO_OUTPUT_IMAGES_CAPTURE_H

#include <stdint.h>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/types.h"

typedef struct GWorld GWorld;

constexpr int kDibHeaderSize = 40;
constexpr double kPictureFitSide = 550.0;

/* A zeroed DIB of width x height at 24 or 32 bits (other counts make a header with the pixels
   a 32-bit one would take, for tests of refusals); nil when memory is short or a side is not
   positive. */
Ptr newDIB(int32_t width, int32_t height, int bitCount);
/* The header's fields; 0 for a damaged DIB. */
int32_t dibWidth(Ptr dib);
int32_t dibHeight(Ptr dib);
int dibBitCount(Ptr dib);
/* Row r (0 the bottom row as stored) of the pixels; nil for a damaged DIB. */
uint8_t *dibRow(Ptr dib, int32_t r);

/* The world's pixels as a 32-bit DIB; compression 3 (bit fields) is refused, the palette is not
   used (the toolbox's worlds are direct colour or a fixed table). */
Ptr bitmapToDIB(GWorld *bitmap, int compression, void *palette);
/* Fills the port's clip box with white; 1. */
int clearDCToWhite(GrafPtr port);
/* A copy of the recorded picture, which the capture plays back; nil when memory is short. */
PicHandle pictToEnhMetafile(PicHandle pic, int reserved);
/* Plays the picture into a new 32-bit bitmap of its frame's size in pixels: with fit, fitted
   into 550 x 550 keeping its aspect; with scale, multiplied by sx and sy. The picture is left
   to the caller. */
Ptr renderMetafileToDIB(PicHandle metafile, int fit, int scale, double sx, double sy);
/* A complete JPEG stream of a 24- or 32-bit DIB at the quality, its length through size; with
   flip the rows come out top first, with swap blue-green-red becomes red-green-blue. nil for
   any other DIB or when libjpeg refuses it. */
Ptr dibToJPEGMem(Ptr dib, int quality, int32_t *size, int flip, int swap);
/* A BMP file image of a 32-bit DIB: the 14-byte file header, the information header as it is,
   the pixels with every fourth byte 255; its length through size. This is dibToBMPMem. */
Ptr dibToBMPFile(Ptr dib, int32_t *size);

#endif
