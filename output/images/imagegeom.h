/*
 * imagegeom.h: the labels of the anchors of a placed image, as the highlights and the output
 * show them. The corners and bounds themselves are the model's (patmodel/imageobj.h).
 *
 * Owns imageAnchorLabel.
 */
#ifndef VESTAMO_OUTPUT_IMAGES_IMAGEGEOM_H
#define VESTAMO_OUTPUT_IMAGES_IMAGEGEOM_H

#include "geometry/dpoint.h"
#include "patmodel/imageobj.h"
#include "platform/toolbox/types.h"

/* Anchor k (0 or 1) of the image: 1 with its image and outline points (model units), the
   midpoint of the two in window pixels and the distance between them in centimetres as text in
   the document's units; 0 when the anchor is not set. corners is not read (the callers' form
   keeps it). */
int imageAnchorLabel(const ImageObjRec *image, int k, const DPoint corners[4], DPoint *from,
                     DPoint *to, Point *labelPos, Str255 text);

#endif
