/*
 * dbpicture.h: how the database exports get the image they store for a picture.
 *
 * The picture column holds a BMP file image (32 bits a pixel) made from a captured picture:
 * the picture drawn into an enhanced metafile (pictToEnhMetafile), rendered into a bitmap at its
 * own size (renderMetafileToDIB) and written as a BMP file in memory (dibToBMPMem, the image
 * library's dibToBMPFile). The REST exports upload a JPEG stream of quality 80 made the same
 * way (dibToJPEGMem, rows top first, red-green-blue). That capture lives with the image
 * library, above this layer, and installs both hooks at start; until then the defaults make no
 * image (the BMP one says so), and nothing is stored.
 *
 * Owns the hooks.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBPICTURE_H
#define VESTAMO_STORAGE_DATABASE_DBPICTURE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

/* The BMP file image of the picture as a new handle, nil when none can be made. */
extern Handle (*gDbPictureImage)(Handle picture);
/* The JPEG stream of the picture as a pointer block, its length through size; nil when none
   can be made (nothing shown). */
extern Ptr (*gDbPictureJPEG)(Handle picture, int32_t *size);

/* Called by the picture export after a picture was captured; does nothing. */
void dbPictureStub(Handle *picture);

#endif
