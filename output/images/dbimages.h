/*
 * dbimages.h: the pictures the database exports store: one pattern drawn for its piece record,
 * and a picture turned into the BMP file image of the ODBC export or the JPEG stream of the
 * REST export.
 *
 * The pattern is drawn in the current document at zoom 1.25 (the actual-size zoom 1 times
 * 1.25) into an 8-bit offscreen world framed by its region's bounds at that zoom, grown by 10
 * pixels on every side, without its pending translation and without corner marks; the
 * document's zoom, display options and the pattern's translation are as before afterwards.
 *
 * Owns these routines; the database client reaches them through its hooks (dbexporthooks.h,
 * dbpicture.h), which the program installs.
 */
#ifndef VESTAMO_OUTPUT_IMAGES_DBIMAGES_H
#define VESTAMO_OUTPUT_IMAGES_DBIMAGES_H

#include <stdint.h>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/types.h"

struct PatRec;

constexpr double kDbPictureZoom = 1.25;   /* the picture's zoom over actual size */
constexpr int kDbPictureMargin = 10;      /* pixels around the pattern */

/* The recorded picture of the pattern; nil when it has no region or no world could be made. */
PicHandle recordPatternPicture(PatRec **pat);
/* The BMP file image (32 bits a pixel) of the picture at its own size, as a new handle. */
Handle pictureToBMPHandle(Handle picture);
/* The JPEG stream (quality 80) of the picture fitted into 550 x 550, its length through size. */
Ptr pictureToJPEGPtr(Handle picture, int32_t *size);

#endif
