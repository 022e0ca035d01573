/*
 * toolsInt.h: small helpers shared by the selection files of this folder only.
 */
#ifndef VESTAMO_DESIGN_TOOLS_TOOLSINT_H
#define VESTAMO_DESIGN_TOOLS_TOOLSINT_H

#include "geometry/dpoint.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/types.h"

/* A model point in window pixels of the scrolled view. */
inline Point toolWindowPt(DPoint model) {
  Point p;
  modelToViewPt(model, &p);
  return p;
}

/* p inside r, the right and bottom edges excluded. */
inline bool toolPtIn(Point p, const Rect *r) {
  return p.h >= r->left && p.h < r->right && p.v >= r->top && p.v < r->bottom;
}

#endif
