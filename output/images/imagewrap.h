/*
 * imagewrap.h: the programs' calls of the image library (platform/imagelib) for placed
 * images, and the loading of the images a document file names.
 *
 * The wrappers pass their arguments through and return what the library returns; none shows a
 * message. Paths are the host's. imgStart and imgEnd are startImageLibrary and
 * endImageLibrary (patmodel/imagelib.h); getDocPathCStr is curDocWinPath
 * (storage/files/fileinfo.h).
 *
 * Owns these wrappers and loadDocImagePicture.
 */
#ifndef VESTAMO_OUTPUT_IMAGES_IMAGEWRAP_H
#define VESTAMO_OUTPUT_IMAGES_IMAGEWRAP_H

#include <stddef.h>
#include <stdint.h>

struct ImageObjRec;
struct PatDoc;

/* Reads the image file and links it to the document docPath: the stored name goes to
   storedName (size bytes). nil when the image cannot be read or linked. */
void *imgReadAndLink(const char *imagePath, const char *docPath, char *storedName, size_t size,
                     uint32_t *height, uint32_t *width, double *dpi, int32_t *kind);
/* *found is 0 before the call and 1 when a handle comes back. */
void *imgReadInPatFolder(const char *docPath, const char *storedName, uint32_t *height,
                         uint32_t *width, double *dpi, int32_t *kind, int32_t *found);
void *imgCopy(void *image, int32_t *newKind);
/* Into the current port: left, top, width and height in its pixels, angle in degrees. Nothing
   for a nil handle or without a current port. */
void imgDraw(void *image, int32_t left, int32_t top, int32_t width, int32_t height, double angle);
void imgDispose(void *image, int32_t kind);
int imgSetMessaging(int32_t on);

/* The document file's loader of image pictures (gLoadImagePictureHook of
   storage/patfile/patdocfile.h): the picture of image read from its stored name beside the
   file of doc; 1 when loaded. Only a plain file name that stays in the document's folder is
   read. */
int loadDocImagePicture(ImageObjRec *image, PatDoc **doc);

#endif
