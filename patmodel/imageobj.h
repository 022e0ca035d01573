/*
 * imageobj.h: images placed in a document.
 *
 * PROVISIONAL. The image record and its operations come with the image module of the output
 * subsystem; until then no image can be placed, so every list is empty, and disposing a
 * non-empty one is reported as an internal error rather than guessed at.
 *
 * Owns nothing yet.
 */
#ifndef VESTAMO_PATMODEL_IMAGEOBJ_H
#define VESTAMO_PATMODEL_IMAGEOBJ_H

struct ImageObjRec;
struct PatRec;

void disposeImageObjList(ImageObjRec *first);  /* nil does nothing */
void retransformPatImages(PatRec **pat);       /* no images can be attached yet: nothing */

#endif
