/*
 * imagedraw.cpp: drawing placed images and finding their corners (see imagedraw.h).
 */
#include "output/images/imagedraw.h"

#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "output/draw/hilite.h"
#include "output/images/imagewrap.h"
#include "patmodel/current.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/polygons.h"

namespace {

// One display bit governs linked copies and attached objects together. Without a current document
// the answer is false, so the document is never dereferenced through a null handle here.
bool attachedShown(void) {
  return gCurPatDoc && ((*(*gCurPatDoc)->state)->dispB & kDispBEditCopies) != 0;
}

/* The background dimming: the turned rectangle blended towards grey. */
void dimImage(const ImageObjRec *image) {
  DPoint c[4];
  imageObjCorners(image, c);
  Point p[4];
  // The corners are mapped one by one because a turned image is no longer an upright rectangle in
  // the window.
  for (int i = 0; i < 4; i++) modelToViewPt(c[i], &p[i]);
  PolyHandle poly = OpenPoly();
  if (!poly) return;
  // Starting at the last corner lets the loop draw all four sides: 3 to 0, 0 to 1, 1 to 2 and 2 to
  // 3.
  MoveTo(p[3].h, p[3].v);
  for (const Point &q : p) LineTo(q.h, q.v);
  ClosePoly();
  // The pen state is saved before the colour and blend mode change and put back after painting, so
  // later drawing does not inherit the blend.
  PenState ps;
  GetPenState(&ps);
  setPenColor(kPenLabelBox);
  const RGBColor blendGrey = {0x9999, 0x9999, 0x9999};
  OpColor(&blendGrey);
  PenMode(kModeBlend);
  PaintPoly(poly);
  SetPenState(&ps);
  restorePenColor();
  KillPoly(poly);
}

}  // namespace

void drawImageObj(ImageObjRec *image) {
  if (!image || !gCurPatDoc) return;
  const bool attached = (image->flags & kImageAttached) != 0;
  if (attached && !attachedShown()) return;
  // Both corners of the unturned bounds are mapped and the size is their difference in pixels. At
  // zoom 2 with the origin at 0, bounds (40, 50)-(60, 60) give left 80, top 100, width 40 and
  // height 20; the angle is handed on separately.
  int32_t x0, y0, x1, y1;
  modelToViewInts(image->bounds.x0, image->bounds.y0, &x0, &y0);
  modelToViewInts(image->bounds.x1, image->bounds.y1, &x1, &y1);
  imgDraw(image->image, x0, y0, x1 - x0, y1 - y0, image->angle);
  if (gDragRedraw && attached && isImageSelected(image, 1) && image->owner &&
      !isPatSelected(image->owner, 1))
    hiliteImage(image);
  // Dimming comes last because it blends with the pixels already in the port.
  if (image->flags & kImageLocked) dimImage(image);
}

// A miss leaves *corner unwritten, so callers must test the result before using it.
int findImageCornerAt(DPoint p, DPoint *corner) {
  if (!gCurPatDoc) return 0;
  const bool all = attachedShown();
  for (ImageObjRec *img = (*(*gCurPatDoc)->objLists)->images; img; img = img->next) {
    if (!all && (img->flags & kImageAttached)) continue;
    DPoint c[4];
    imageObjCorners(img, c);
    for (const DPoint &q : c) {
      const double dx = q.x - p.x, dy = q.y - p.y;
      // Squared distances avoid a root; the radius is about 2.45 in the units of the corners,
      // whatever the zoom. An offset of 2.4 gives 5.76 and hits, 2.5 gives 6.25 and misses.
      if (dx * dx + dy * dy < 6.0) {
        *corner = q;
        return 1;
      }
    }
  }
  return 0;
}
