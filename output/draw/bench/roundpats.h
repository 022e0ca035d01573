// roundpats.h: the benchmark document of the drawing: rounded patterns of 300 vertices, each
// vertex graded outward over five sizes (base size 2), with their graded outlines built.
#ifndef VESTAMO_OUTPUT_DRAW_BENCH_ROUNDPATS_H
#define VESTAMO_OUTPUT_DRAW_BENCH_ROUNDPATS_H

#include <math.h>
#include <string.h>

#include <vector>

#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"

namespace {

constexpr int kPats = 200, kVertices = 300, kSizes = 5, kBase = 2;

inline PatRec **addRoundPat(double cx, double cy, double r) {
  std::vector<DPoint> pts;
  for (int i = 0; i < kVertices; i++) {
    double t = 2 * M_PI * i / kVertices;
    pts.push_back(makeDPt(cx + r * cos(t), cy + r * sin(t) * 0.8));
  }
  PatRec **pat = newPat();
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
  DisposeHandle(h);
  addPatWithBound(gCurPatDoc, pat, ring, 0);
  /* Each size moves every vertex outward by 0.6 cm per size step. */
  VertexRec *v = ring;
  for (int i = 0; i < kVertices; i++, v = v->next) {
    double t = 2 * M_PI * i / kVertices;
    GRuleRec **rule = newGRule(kBase, kSizes);
    for (int s = 0; s < kSizes; s++) {
      (*rule)->deltas[s] = makeDPt(0.6 * (s - kBase) * cos(t), 0.6 * (s - kBase) * sin(t));
      (*rule)->isExplicit[s] = 1;
    }
    v->gRule = rule;
  }
  buildGradedBounds(pat);
  return pat;
}

}  // namespace

#endif
