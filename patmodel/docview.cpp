/*
 * docview.cpp: view set-up of pattern documents and pattern bounds (see docview.h).
 */
#include "patmodel/docview.h"

#include <cmath>

#include "patmodel/imageobj.h"

#include "geometry/bound.h"
#include "geometry/lines.h"
#include "geometry/units.h"
#include "patmodel/annot.h"
#include "patmodel/gradedbound.h"
#include "patmodel/mirrorline.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/regions.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"

/* At the largest zoom the page still fits within the 16-bit window coordinates, with 5% left
   over for the marks drawn around it. */
void calcMaxZoom(PatDoc **doc) {
  double side = (*doc)->pageWidth > (*doc)->pageHeight ? (*doc)->pageWidth : (*doc)->pageHeight;
  if ((*doc)->units == kUnitsImperial) side *= 2.54;
  if (side < 1.0) side = 1.0;
  (*(*doc)->state)->maxZoom = 30000.0 / (kModelUnitsPerCm * side) * 0.95;
}

namespace {

void setBit(uint8_t *byte, uint8_t bit, uint8_t flag) {
  if (flag) *byte = (uint8_t)(*byte | bit);
  else *byte = (uint8_t)(*byte & ~bit);
}

} // namespace

void initDocDisplayBits(PatDoc **doc) {
  DocStateRec *st = *(*doc)->state;
  setBit(&st->dispA, kDispAConstrLines, gViewFlag17);
  setBit(&st->dispA, kDispACornerMarks, gViewFlag19);
  setBit(&st->dispA, kDispAPatNames, gViewFlag20);
  setBit(&st->dispA, kDispAPlotFrame, gViewFlag18);
  setBit(&st->dispB, kDispBPointInfo, gViewFlag23);
  setBit(&st->dispB, kDispBStartMarks, gViewFlag22);
  setBit(&st->dispB, kDispBNumbered, gViewFlag24);
  setBit(&st->dispB, kDispBDates, gViewFlag25);
  setBit(&st->dispB, kDispBBaseSize, gViewFlag26);
  setBit(&st->dispC, kDispCSnapVertex, gViewFlag29);
  setBit(&st->dispC, kDispCValuePair, gViewFlag28);
  setBit(&st->dispC, kDispCGrainLines, gViewFlag21);
}

void unionNonEmpty(Rect *r, const Rect *add) {
  if (EmptyRect(add)) return;
  if (EmptyRect(r)) *r = *add;
  else UnionRect(r, add, r);
}

namespace {

/* The region's bounding box; the outline's while no region is built. */
Rect regionBox(PatRec **pat) {
  Rect r = {0, 0, 0, 0};
  if ((*pat)->region) GetRegionBounds((*pat)->region, &r);
  else if ((*pat)->outline) boundToRect((*pat)->outline, &r);
  return r;
}

short clampShort(int64_t v) { return (short)(v > 32767 ? 32767 : v < -32767 ? -32767 : v); }

/* The offset is rounded to whole units first; an offset as far as a damaged file can put a
   pattern saturates there, and the sums are taken wide enough not to overflow. */
void offsetClamped(Rect *r, double dx, double dy) {
  const int64_t dh = nint(dx), dv = nint(dy);
  r->left = clampShort(r->left + dh);
  r->right = clampShort(r->right + dh);
  r->top = clampShort(r->top + dv);
  r->bottom = clampShort(r->bottom + dv);
}

} // namespace

void calcPatOutlineBounds(PatRec **pat, Rect *out) {
  Rect r = regionBox(pat);
  double a, b, c;
  int mirrored = getPatMirrorLineEq(pat, &a, &b, &c, 0);
  if (mirrored) {
    Rect m;
    mirrorRectInLineEq(&r, a, b, c, &m);
    unionNonEmpty(&r, &m);
  }
  for (GradedBoundRec **g = (*pat)->gradedBounds; g != nullptr; g = (*g)->next) {
    if (!(*g)->outline) continue;
    Rect gr;
    boundToRect((*g)->outline, &gr);
    unionNonEmpty(&r, &gr);
    if (mirrored) {
      Rect m;
      mirrorRectInLineEq(&gr, a, b, c, &m);
      unionNonEmpty(&r, &m);
    }
  }
  *out = r;
}

void calcPatAttachBounds(PatRec **pat, Rect *out) {
  Rect r = regionBox(pat);
  DPoint pos = (*pat)->pendingOffset;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) {
    PatRec **copy = (PatRec **)l->object;
    if (!copy) continue;
    Rect cr;
    calcPatOutlineBounds(copy, &cr);
    offsetClamped(&cr, (*copy)->pendingOffset.x - pos.x, (*copy)->pendingOffset.y - pos.y);
    unionNonEmpty(&r, &cr);
  }
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next) {
    Rect ar;
    annotBounds((const AnnotRec *)l->object, &ar);
    if (EmptyRect(&ar)) continue;
    offsetClamped(&ar, -pos.x, -pos.y);
    unionNonEmpty(&r, &ar);
  }
  for (AttachLinkRec *l = (*pat)->imageLinks; l; l = l->next) {
    Rect ir;
    imageBounds((const ImageObjRec *)l->object, &ir);
    if (EmptyRect(&ir)) continue;
    offsetClamped(&ir, -pos.x, -pos.y);
    unionNonEmpty(&r, &ir);
  }
  *out = r;
}

void calcPatBounds(PatRec **pat, Rect *out) {
  Rect r;
  calcPatOutlineBounds(pat, &r);
  if ((*pat)->copyLinks || (*pat)->annotLinks || (*pat)->imageLinks) {
    Rect a;
    calcPatAttachBounds(pat, &a);
    unionNonEmpty(&r, &a);
  }
  (*pat)->bounds = r;
  *out = r;
}

void setPatBBox(PatRec **pat) {
  if (!(*pat)->gradedBounds) {
    (*pat)->bounds = regionBox(pat);
    return;
  }
  Rect r;
  calcPatBounds(pat, &r);
}

void annotBounds(const AnnotRec *annot, Rect *out) {
  /* In int, clamped to the 16-bit range, so that a rectangle near the edge of the plane
     cannot wrap round. */
  Rect r = (annot->flags & kAnnotRotated) ? annot->rotRect : annot->textRect;
  auto clamp = [](int v) { return (short)(v > 32767 ? 32767 : v < -32767 ? -32767 : v); };
  *out = Rect{clamp(r.top - 3), clamp(r.left - 3), clamp(r.bottom + 23), clamp(r.right + 23)};
}

void imageBounds(const ImageObjRec *image, Rect *out) {
  /* Widened as an annotation's is, so that the screen rectangles treat both alike. */
  DRect b;
  imageObjBounds(image, &b);
  auto clamp = [](double v) { return (short)(v > 32767 ? 32767 : v < -32767 ? -32767 : v); };
  *out = Rect{clamp(std::floor(b.y0) - 3), clamp(std::floor(b.x0) - 3), clamp(std::ceil(b.y1) + 23),
              clamp(std::ceil(b.x1) + 23)};
}
