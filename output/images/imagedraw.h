/*
 * imagedraw.h: placed images in the current pattern window: drawing and the corner hit test.
 *
 * drawImageObj draws in the current port, whose origin the window drawing has set from the
 * scroll bars and rulers: the image's corners go to window pixels at the document's zoom and
 * the image library draws the picture there, turned by the image's angle. An attached image
 * shows only while linked copies and attached objects are shown; during a drag redraw an
 * attached, selected image of an unselected owner shows its highlight with its anchors; a
 * background image is dimmed by a grey blend over its four corners. A placeholder (no picture)
 * draws nothing of its own.
 *
 * Owns drawImageObj and findImageCornerAt (invalImageObj is with the window's invalidation,
 * shell/views/screenbounds.h).
 */
#ifndef VESTAMO_OUTPUT_IMAGES_IMAGEDRAW_H
#define VESTAMO_OUTPUT_IMAGES_IMAGEDRAW_H

#include "geometry/dpoint.h"

struct ImageObjRec;

void drawImageObj(ImageObjRec *image);
/* The first corner, over the current document's images in list order, whose squared distance
   to p is below 6.0 (free images only, unless attached objects are shown); 1 with it. */
int findImageCornerAt(DPoint p, DPoint *corner);

#endif
