/*
 * grainline.cpp: the grain line of a pattern and the line-against-outline intersections (see
 * grainline.h).
 */
#include "patmodel/grainline.h"

#include "geometry/lines.h"
#include "patmodel/pattern.h"

void calcGrainArrow(PatRec **pat) {
  PatRec *p = *pat;
  double a, b, c;
  /* The perpendicular through grainEnd; a line without length has none. */
  if (!perpLineEqAtPt(p->grainEnd, p->grainStart, p->grainEnd, &a, &b, &c)) {
    p->grainArrow = p->grainEnd;
    return;
  }
  double t = (p->upkeep & kUpkeepMirrored) ? 5.0 : -5.0;
  ptAlongLineEq(p->grainEnd, a, b, t, &p->grainArrow.x, &p->grainArrow.y);
}

void moveGrainLine(PatRec **pat, double dx, double dy) {
  PatRec *p = *pat;
  DPoint *grain[3] = {&p->grainStart, &p->grainEnd, &p->grainArrow};
  for (DPoint *g : grain) {
    g->x += dx;
    g->y += dy;
  }
}

void copyGrainLine(PatRec **src, PatRec **dst) {
  (*dst)->grainStart = (*src)->grainStart;
  (*dst)->grainEnd = (*src)->grainEnd;
  (*dst)->grainArrow = (*src)->grainArrow;
}

void calcPatGrainLine(PatDoc **, PatRec **) {}
