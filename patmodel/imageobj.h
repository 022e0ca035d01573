/*
 * imageobj.h: raster images placed in a document: the record, its list, its geometry (corners
 * and bounds with rotation, mirrored angles) and its anchors to the outline of the pattern an
 * attached image belongs to.
 *
 * An image lies free on the drawing or is attached to a pattern (kImageAttached, owner): an
 * attached image moves with its pattern, and two anchors record its distances to the owner's
 * outline, anchor 0 in the vertical direction and anchor 1 in the horizontal one. The pixels
 * are the image library's (platform/imagelib): the record holds the library's handle and kind.
 * An image read from a file whose picture could not be loaded is a placeholder (image nil,
 * kImageMissing set) that keeps its stored fields and is written back unchanged.
 *
 * One model unit is 2 mm: an image of p pixels at r dots per inch spans 5 x p / r x 2.54 units.
 * The document's image list is drawn from its last image to its first, so the head lies on top.
 *
 * In marker the anchors are left as they were read (gImageAnchoringOff).
 *
 * Owns ImageObjRec, ImageAnchorRec and the routines below. addImageObjToDoc is the list's
 * addImageObj; the image library's copy and dispose are called directly (the wrappers of
 * output/images sit above the model).
 */
#ifndef VESTAMO_PATMODEL_IMAGEOBJ_H
#define VESTAMO_PATMODEL_IMAGEOBJ_H

#include <stdint.h>

#include "geometry/dpoint.h"

struct PatRec;
struct PatDoc;
struct EdgeRec;
struct VertexRec;

enum {
  kImageSel1 = 0x01,
  kImageSel2 = 0x02,
  kImageHidden = 0x04,    /* deleted or hidden: never written to a file */
  kImageLocked = 0x10,    /* background: drawn behind the patterns, dimmed, never selected */
  kImageAttached = 0x40,  /* anchored to owner */
  kImageMark = 0x200,
  kImageMissing = 0x1000  /* the picture file could not be loaded: a placeholder (not stored) */
};

/* Sides of an anchor: which side (or extreme corner, for a turned image) it measures from. */
enum { kAnchorSideTop = 0, kAnchorSideRight = 1, kAnchorSideBottom = 2, kAnchorSideLeft = 3 };

struct ImageAnchorRec {
  int32_t set;          /* 1 when the anchor exists */
  DPoint imagePt;       /* with the owner's pending translation added */
  int32_t kind;         /* 1 the hit came with a vertex, 2 not */
  DPoint outlinePt;     /* where the measuring line meets the owner's outline */
  EdgeRec *edge;        /* the outline edge hit */
  VertexRec *vertex;    /* its end vertex nearest to the hit, or nil */
  int32_t side;         /* kAnchorSide... */
};

struct ImageObjRec {
  uint16_t flags;
  int32_t id;             /* from the document's nextImageId */
  char *fileName;         /* stored name of the picture file (pointer block, never nil) */
  DRect bounds;           /* first corner (x0, y0) and second corner (x1, y1), before rotation */
  double angle;           /* degrees about the rectangle's centre */
  double naturalWidth;    /* x1 - x0 when placed (100 %) */
  double naturalHeight;
  char *text1;            /* the two free texts (never nil) */
  char *text2;
  ImageAnchorRec anchors[2];
  void *image;            /* the image library's image; nil for a placeholder */
  int32_t kind;           /* the kind the library returned with it */
  PatRec **owner;         /* valid while kImageAttached is set */
  ImageObjRec *next;
};

/* Set by marker: anchoring does nothing and answers 1, so anchors stay as read. */
extern uint8_t gImageAnchoringOff;

/* ---- Records and the list ---- */
/* A zero-filled image with the current document's next id (the counter then grows) and empty
   names; nil (gMemFailed set) when memory is short. */
ImageObjRec *newImageObj(void);
/* A new image over the library's image: the first corner at (x, y), the second at
   x + 5 width / dpi x 2.54, y + 5 height / dpi x 2.54; angle 0; natural size from the corners;
   a copy of name. nil when memory is short or dpi is not positive. */
ImageObjRec *newImageObjFromFile(void *image, const char *name, double x, double y,
                                 uint32_t height, uint32_t width, double dpi, int32_t kind);
/* At the head of the document's image list, selected in selection 1. */
void addImageObjToDoc(PatDoc **doc, ImageObjRec *image);
void disposeImageObj(ImageObjRec *image);      /* nil does nothing; does not unlink */
void disposeImageObjList(ImageObjRec *first);  /* nil does nothing */
/* Replaces one of the image's names by a copy of text; 0 (the name unchanged) when memory is
   short. */
int setImageObjName(char **name, const char *text);
/* Copies flags, names, corners, angle, natural size, both texts, the anchors' set, points and
   kind (not edge, vertex, side) and a copy of the picture into dst, whose own names and
   picture are freed; 1, or 0 with dst unchanged when memory is short. */
int copyImageObjFields(const ImageObjRec *src, ImageObjRec *dst);
/* Takes the image out of the current document's image list and disposes it; an image that is
   not in the list is left alone. It must be detached from its owner first. */
void removeImageObj(ImageObjRec *image);
/* The image moved to the head of doc's list (on top); 0 when the list is empty, has one image,
   or the image is the head already. */
int bringImageToFront(PatDoc **doc, ImageObjRec *image);
/* The image moved behind the other foreground images: re-inserted just before the first
   background image that follows its old place, or at the end; 0 when the list has fewer than
   two images, the image is the last, or the second image of the list is a background one. */
int sendImageToBack(PatDoc **doc, ImageObjRec *image);

/* ---- Geometry ---- */
/* (x0, y0), (x1, y0), (x1, y1), (x0, y1), each turned about the centre by the angle when it is
   at least 0.0001 degrees. */
void imageObjCorners(const ImageObjRec *image, DPoint corners[4]);
/* The rectangle, or for a turned image the extent of its corners. */
void imageObjBounds(const ImageObjRec *image, DRect *out);
/* The angle the image has after a mirror about a line of direction dir. */
void mirroredImageAngle(const ImageObjRec *image, DPoint dir, double *out);
/* Moves both corners; an attached image is anchored again. */
void offsetImageObj(ImageObjRec *image, double dx, double dy);
/* The image turned with its pattern by (c, s) about the document point centre: its centre
   goes round, its angle grows (wrapped once above 360). */
void rotateImageObjAbout(ImageObjRec *image, DPoint centre, double c, double s);
/* The image flipped about the document line x = axis (mode 1) or y = axis (mode 2). */
void flipImageObj(ImageObjRec *image, double axis, int mode);

/* ---- Anchors ---- */
/* Both anchors measured to owner's outline; 1, or 0 when owner is nil. */
int anchorImageToPat(ImageObjRec *image, PatRec **owner);
void retransformPatImages(PatRec **pat);  /* anchorImageToPat for every attached image */
/* Anchor k: 0 when not set; else its image point and its outline point moved by the owner's
   pending translation; 1. */
int getImageAnchor(const ImageObjRec *image, int k, DPoint *imagePt, DPoint *outlinePt);

#endif
