/*
 * imagegeom.cpp: anchor labels (see imagegeom.h).
 */
#include "output/images/imagegeom.h"

#include "patmodel/viewmap.h"
#include "services/util/numbertext.h"

int imageAnchorLabel(const ImageObjRec *image, int k, const DPoint *, DPoint *from, DPoint *to,
                     Point *labelPos, Str255 text) {
  // Emptied first, so an anchor that is not set leaves an empty string; labelPos is then not
  // written.
  text[0] = 0;
  if (!getImageAnchor(image, k, from, to)) return 0;
  DPoint mid;
  midDPt(*from, *to, &mid.x, &mid.y);
  modelToViewPt(mid, labelPos);
  double dist = 0;
  calcPtDistance(*from, *to, &dist);
  // Five model units make one centimetre: a distance of 50 is passed on as 10.
  inchesToText(dist / 5.0, text, 52);
  return 1;
}
