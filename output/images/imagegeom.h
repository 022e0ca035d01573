/*
 * imagegeom.h: the corners of a placed image and the labels of its anchors, as the highlights
 * and the output ask for them.
 *
 * PROVISIONAL, partly. The image record (patmodel/imageobj.h) holds the placement rectangle
 * and no rotation and no anchors yet; the corners are those of the rectangle, and no anchor is
 * ever set, so imageAnchorLabel answers 0. Both become whole with the image objects.
 *
 * Owns imageObjCorners and imageAnchorLabel.
 */
#ifndef VESTAMO_OUTPUT_IMAGES_IMAGEGEOM_H
#define VESTAMO_OUTPUT_IMAGES_IMAGEGEOM_H

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct ImageObjRec;

/* The four corners in model units, clockwise on screen from the top-left. */
void imageObjCorners(const ImageObjRec *image, DPoint corners[4]);

/* Anchor k (0 or 1) of the image: 1 with its two points (model units), the label position
   (window pixels) and the distance text; 0 when the anchor is not set. */
int imageAnchorLabel(const ImageObjRec *image, int k, const DPoint corners[4], DPoint *from,
                     DPoint *to, Point *labelPos, Str255 text);

#endif
