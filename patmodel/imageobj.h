/*
 * imageobj.h: images placed in a document.
 *
 * PROVISIONAL, partly. The record holds what pattern documents store of a placed picture and
 * the list operations the documents and their files need. The picture itself comes with the
 * image library: until then no picture can be loaded, so every image read from a file is a
 * placeholder (picData nil, kImageMissing set) that keeps its stored fields and is written
 * back unchanged, and the image operations of the output subsystem (drawing, placing,
 * re-anchoring) are not here.
 *
 * The flags word is the first field, as in every selectable object (objkinds.h).
 *
 * Owns ImageObjRec, newImageObj, addImageObjToDoc and the disposal of images.
 */
#ifndef VESTAMO_PATMODEL_IMAGEOBJ_H
#define VESTAMO_PATMODEL_IMAGEOBJ_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PatRec;
struct PatDoc;

enum {
  kImageHidden = 0x04,    /* deleted or hidden: never written to a file */
  kImageLocked = 0x10,    /* locked, drawn under the patterns */
  kImageAttached = 0x40,  /* anchored to owner */
  kImageMissing = 0x1000  /* the picture file could not be loaded: a placeholder (not stored) */
};

struct ImageObjRec {
  uint16_t flags;
  int32_t id;             /* from the document's nextImageId */
  char *fileName;         /* picture file name (pointer block, zero-terminated, never nil) */
  DRect bounds;           /* placement in model units */
  double value;           /* the value stored after the bounds */
  double naturalWidth;    /* the picture's own size */
  double naturalHeight;
  char *folder;           /* folder of the picture file (never nil) */
  char *sourceName;       /* name of the picture's source (never nil) */
  void *picData;          /* picture of the image library; nil for a placeholder */
  int32_t picRef;         /* the library's second value */
  PatRec **owner;         /* valid while kImageAttached is set */
  ImageObjRec *next;
};

/* A zero-filled image with the current document's next id and empty names; nil (gMemFailed
   set) when memory is short. */
ImageObjRec *newImageObj(void);
/* At the head of the document's image list (the own or shown one), selected in selection 1. */
void addImageObjToDoc(PatDoc **doc, ImageObjRec *image);
void disposeImageObj(ImageObjRec *image);      /* nil does nothing; does not unlink */
void disposeImageObjList(ImageObjRec *first);  /* nil does nothing */
/* Replaces one of the image's names by a copy of text; 0 (the name unchanged) when memory is
   short. */
int setImageObjName(char **name, const char *text);
void retransformPatImages(PatRec **pat);       /* images are not re-anchored yet: nothing */
/* Moves both corners of the placement by (dx, dy) (re-anchoring comes with the anchors). */
void offsetImageObj(ImageObjRec *image, double dx, double dy);
/* The image moved to the end of doc's image list (drawn last, in front) or to its head (drawn
   first, behind the others); 1 when it moved, 0 when it was there already or is not in the
   list. */
int bringImageToFront(PatDoc **doc, ImageObjRec *image);
int sendImageToBack(PatDoc **doc, ImageObjRec *image);
/* Takes the image out of the current document's image list and disposes it; an image that is
   not in the list is left alone. It must be detached from its owner first. */
void removeImageObj(ImageObjRec *image);

#endif
