/*
 * refreshbench.h: the fixtures of the marker model's benchmarks that other folders' benchmarks
 * share: a large splined outline, and filling a marker from a garment of 20 such pieces in 12
 * sizes with spacing buffers (by whatever buffer builder the refresh hooks hold).
 */
#ifndef VESTAMO_MARKER_MODEL_BENCH_REFRESHBENCH_H
#define VESTAMO_MARKER_MODEL_BENCH_REFRESHBENCH_H

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/refresh.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"
#include "storage/files/progress.h"

/* A 300-vertex outline round an ellipse (radii grown by grow), every tenth edge a spline of 40
   nodes unless splines is false. */
inline VertexRec *bigRing(double grow = 0, bool splines = true) {
  const int n = 300;
  std::vector<DPoint> pts;
  for (int k = 0; k < n; k++) {
    const double a = 2 * M_PI * k / n;
    pts.push_back(makeDPt(1000 + (800 + grow) * cos(a), 1000 + (600 + grow) * sin(a)));
  }
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  VertexRec *ring = makeBoundFromPts(nullptr, n, h);
  DisposeHandle(h);
  VertexRec *v = ring;
  for (int k = 0; k < n; k++, v = v->next) {
    v->auxShort = (int16_t)k;
    if (!splines || k % 10) continue;
    std::vector<DPoint> nodes;
    const DPoint a = v->pos, b = v->next->pos;
    for (int i = 0; i < 40; i++) {
      const double u = i / 39.0;
      const double bulge = 6 * sin(u * M_PI * 3);  /* a wave across the chord */
      nodes.push_back(makeDPt(a.x + u * (b.x - a.x) - bulge * (b.y - a.y) / 20,
                              a.y + u * (b.y - a.y) + bulge * (b.x - a.x) / 20));
    }
    nodes.front() = a;
    nodes.back() = b;
    SplineRec *rec = newSpline((int32_t)nodes.size() + 1);
    rec->nodes = NewHandle((Size)(nodes.size() * sizeof(DPoint)));
    memcpy(*rec->nodes, nodes.data(), nodes.size() * sizeof(DPoint));
    if (!fitSpline(rec, 1)) return nullptr;
    v->outEdge->curveType = kCurveSpline;
    v->outEdge->spline = rec;
  }
  return ring;
}

/* 20 patterns of 300 vertices (argument 1: every tenth edge a wavy spline, whose offsets
   dominate), every tenth vertex graded, over 12 sizes; each piece with a 5-unit buffer all
   round. Each run fills a new marker (240 outlines, progress one step each) and disposes it. */
inline void runRefreshBench(benchmark::State &state) {
  initSizeTables();
  const int32_t sizes = 12, pieces = 20;
  PatDoc **patDoc = newPatDoc();
  gCurPatDoc = patDoc;
  GarmentRec **garment = newGarment(1);
  gCurGarment = garment;
  std::vector<std::string> names;
  std::vector<char *> namePtrs;
  /* Names are appended to, not prefixed: GCC 12's -Wrestrict misfires on "S" + std::string in
     an optimised build. */
  for (int32_t s = 0; s < sizes; s++) names.push_back(std::string("S").append(std::to_string(s)));
  for (std::string &n : names) namePtrs.push_back(n.data());
  if (!patDoc || !garment || !setGarmentSizes(sizes, 5, namePtrs.data(), garment)) {
    state.SkipWithError("fixture");
    return;
  }
  std::vector<PatRec **> pats;
  for (int32_t i = 0; i < pieces; i++) {
    PatRec **pat = newPat();
    VertexRec *ring = bigRing(5.0 * i, state.range(0) != 0);
    if (!pat || !ring || addPatWithBound(patDoc, pat, ring, 0) != 1 ||
        !setPatName(pat, std::string("P").append(std::to_string(i)).c_str())) {
      state.SkipWithError("pattern");
      return;
    }
    VertexRec *v = (*pat)->outline;
    for (int k = 0; k < 300; k++, v = v->next) {
      if (k % 10) continue;
      GRuleRec **r = newGRule(5, sizes);
      for (int32_t s = 0; s < sizes; s++) (*r)->deltas[s] = makeDPt(s - 5, 0.5 * (s - 5));
      v->gRule = r;
    }
    addArticle(garment, patDoc, pat);
    (*garment)->articleCount++;
    pats.push_back(pat);
  }
  long steps = 0;
  for (auto _ : state) {
    MrkDoc **doc = newMarkerDoc();
    gCurMarker = doc;
    appendMGarment(nullptr, doc);
    MGarmentRec **g = (*doc)->garments;
    (*g)->garmentRec = garment;
    (*g)->pieceCount = pieces;
    for (int32_t i = 0; i < pieces; i++) {
      (*g)->piecePats[i] = pats[i];
      (*g)->pieceFlags[i] = kBufferAlways;
      (*g)->bufferLeft[i] = 5;
    }
    for (int32_t s = 0; s < sizes; s++) (*g)->sizeQty[s] = 1;
    gPieceBuildCount = sizes * pieces;
    if (refreshMarkerPieces() != 1) state.SkipWithError("refresh");
    steps = gProgressDone;
    (*g)->garmentRec = nullptr;
    gCurMarker = nullptr;
    disposeMarkerDoc(doc);
  }
  gPieceBuildCount = 0;
  state.counters["outlines"] = (double)(sizes * pieces);
  state.counters["progress"] = (double)steps;
  gCurGarment = nullptr;
  disposeGarment(garment);
  gCurPatDoc = nullptr;
  disposePatDoc(patDoc);
}
#endif
