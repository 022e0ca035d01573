/*
 * imagedup.h: duplicating a placed image.
 *
 * The duplicate keeps its source's id (the document's image id counter is put back), fields,
 * names, flags and selections and gets its own copy of the picture; it is neither attached nor
 * given an owner (attaching is the caller's) and goes to the head of the current document's
 * image list.
 *
 * Owns duplicateImageObj.
 */
#ifndef VESTAMO_OUTPUT_IMAGES_IMAGEDUP_H
#define VESTAMO_OUTPUT_IMAGES_IMAGEDUP_H

struct ImageObjRec;

/* 1, or 0 with nothing added (gMemFailed set when memory was short). */
int duplicateImageObj(ImageObjRec *image);

#endif
