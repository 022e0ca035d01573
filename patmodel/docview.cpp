/*
 * docview.cpp: provisional view set-up of pattern documents (see docview.h).
 */
#include "patmodel/docview.h"

#include "geometry/bound.h"
#include "geometry/units.h"
#include "patmodel/gradedbound.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "shell/prefs/newdocprefs.h"

/* At the largest zoom the page still fits within the 16-bit window coordinates, with 5% left
   over for the marks drawn around it. */
void calcMaxZoom(PatDoc **doc) {
  double side = (*doc)->pageWidth > (*doc)->pageHeight ? (*doc)->pageWidth : (*doc)->pageHeight;
  if ((*doc)->units == kUnitsImperial) side *= 2.54;
  if (side < 1.0) side = 1.0;
  (*(*doc)->state)->maxZoom = 30000.0 / (kModelUnitsPerCm * side) * 0.95;
}

void initDocViewFlags(PatDoc **) {}

void calcPatBounds(PatRec **pat, Rect *out) {
  Rect r = {0, 0, 0, 0};
  if ((*pat)->outline) boundToRect((*pat)->outline, &r);
  (*pat)->bounds = r;
  *out = r;
}

void setPatBBox(PatRec **pat) {
  Rect r = {0, 0, 0, 0};
  if ((*pat)->outline) boundToRect((*pat)->outline, &r);
  for (GradedBoundRec **g = (*pat)->gradedBounds; g != nullptr; g = (*g)->next) {
    Rect gr;
    boundToRect((*g)->outline, &gr);
    UnionRect(&r, &gr, &r);
  }
  (*pat)->bounds = r;
}
