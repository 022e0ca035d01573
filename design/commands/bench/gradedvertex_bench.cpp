// The update of one vertex's graded copies after its rule changed (a grade handle drag) beside
// the rebuild of the whole pattern's graded outlines, on a 300-vertex pattern graded over 12
// sizes with absolute rules.
#include <benchmark/benchmark.h>

#include <math.h>

#include "design/commands/gradedrefresh.h"
#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizename.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"

namespace {

constexpr int kVertices = 300, kSizes = 12;

/* A circle of kVertices vertices, each graded outward by 0.2 cm a size (base size 5). */
PatRec **gradedCircle(void) {
  RgnHandle r = NewRgn();  /* the toolbox's default port, made on first use */
  DisposeRgn(r);
  gCurPatDoc = newPatDoc();
  PatRec **pat = newPat();
  Handle h = NewHandle((Size)(kVertices * sizeof(DPoint)));
  DPoint *pts = (DPoint *)*h;
  for (int i = 0; i < kVertices; i++) {
    const double a = 2 * M_PI * i / kVertices;
    pts[i] = DPoint{200 + 150 * cos(a), 200 + 150 * sin(a)};
  }
  VertexRec *ring = makeBoundFromPts(pat, kVertices, h);
  DisposeHandle(h);
  addPatWithBound(gCurPatDoc, pat, ring, 0);
  deselectPat(pat, 1);
  VertexRec *v = ring;
  int k = 0;
  do {
    const double a = 2 * M_PI * k++ / kVertices;
    GRuleRec **rule = newGRule(5, kSizes);
    for (int s = 0; s < kSizes; s++) {
      (*rule)->deltas[s] = DPoint{0.2 * (s - 5) * cos(a), 0.2 * (s - 5) * sin(a)};
      (*rule)->isExplicit[s] = 1;
      char name[8];
      snprintf(name, sizeof name, "%d", 34 + 2 * s);
      (*rule)->sizeNames[s] = dupSizeName(name, nullptr);
    }
    v->gRule = rule;
    v = v->next;
  } while (v != ring);
  buildGradedBounds(pat);
  return pat;
}

void done(void) {
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = nullptr;
}

/* range(0): the vertex's place on the circle, one inside the pattern's box (its graded copies
   leave the box as it is) or one at its right-hand edge (the box is measured again). */
void BM_UpdateGradedVertex(benchmark::State &state) {
  PatRec **pat = gradedCircle();
  VertexRec *v = (*pat)->outline;
  for (int64_t i = 0; i < state.range(0); i++) v = v->next;
  double step = 0.01;  /* back and forth, so that the copy stays where it was put */
  for (auto _ : state) {
    (*v->gRule)->deltas[kSizes - 1].x += step;
    step = -step;
    benchmark::DoNotOptimize(updateGradedVertex(v));
  }
  done();
}
BENCHMARK(BM_UpdateGradedVertex)->Arg(kVertices / 8)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_RebuildPatGradedBounds(benchmark::State &state) {
  PatRec **pat = gradedCircle();
  for (auto _ : state) benchmark::DoNotOptimize(rebuildPatGradedBounds(pat));
  done();
}
BENCHMARK(BM_RebuildPatGradedBounds)->Unit(benchmark::kMicrosecond);

}  // namespace
