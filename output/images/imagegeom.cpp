/*
 * imagegeom.cpp: image corners and anchor labels (see imagegeom.h).
 */
#include "output/images/imagegeom.h"

#include "patmodel/imageobj.h"

void imageObjCorners(const ImageObjRec *image, DPoint corners[4]) {
  const DRect &b = image->bounds;
  corners[0] = makeDPt(b.x0, b.y0);
  corners[1] = makeDPt(b.x1, b.y0);
  corners[2] = makeDPt(b.x1, b.y1);
  corners[3] = makeDPt(b.x0, b.y1);
}

int imageAnchorLabel(const ImageObjRec *, int, const DPoint *, DPoint *, DPoint *, Point *,
                     Str255 text) {
  text[0] = 0;
  return 0;
}
