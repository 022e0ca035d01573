/*
 * dbpicture.h: how the database exports get the image they store for a picture.
 *
 * The picture column holds a BMP file image (32 bits a pixel) made from a captured picture:
 * the picture drawn into an enhanced metafile (pictToEnhMetafile), rendered into a bitmap at its
 * own size (renderMetafileToDIB) and written as a BMP file in memory (dibToBMPMem, the image
 * library's dibToBMPFile). That capture lives with the image library, above this layer, and
 * installs gDbPictureImage at start; until then the default makes no image and says so, and
 * dbUpdatePicture is not reached.
 *
 * Owns the hook.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBPICTURE_H
#define VESTAMO_STORAGE_DATABASE_DBPICTURE_H

#include "platform/toolbox/types.h"

/* The BMP file image of the picture as a new handle, nil when none can be made. */
extern Handle (*gDbPictureImage)(Handle picture);

/* Called by the picture export after a picture was captured; does nothing. */
void dbPictureStub(Handle *picture);

#endif
