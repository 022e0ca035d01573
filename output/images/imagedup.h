/*
 * imagedup.h: duplicating a placed image.
 *
 * The duplicate keeps its source's id, fields, names and flags (neither attached nor with an
 * owner: attaching is the caller's) and goes to the head of the current document's image
 * list. PROVISIONAL for the picture itself: no image library is built, so every image is a
 * placeholder without picture data; an image that does carry picture data is refused with an
 * internal message rather than shared between two records.
 *
 * Owns duplicateImageObj.
 */
#ifndef VESTAMO_OUTPUT_IMAGES_IMAGEDUP_H
#define VESTAMO_OUTPUT_IMAGES_IMAGEDUP_H

struct ImageObjRec;

/* 1, or 0 with nothing added (gMemFailed set when memory was short). */
int duplicateImageObj(ImageObjRec *image);

#endif
