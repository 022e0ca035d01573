/*
 * patlabeltest.h: a document of polygon patterns with their regions, for the label placement's
 * tests and benchmark.
 */
#ifndef VESTAMO_OUTPUT_PLOT_TESTS_PATLABELTEST_H
#define VESTAMO_OUTPUT_PLOT_TESTS_PATLABELTEST_H

#include <string.h>

#include <vector>

#include "geometry/bound.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"

struct LabelDoc {
  PatDoc **doc = nullptr;
  PatDoc **saved = nullptr;
  LabelDoc() {
    saved = gCurPatDoc;
    doc = newPatDoc();
    gCurPatDoc = doc;
  }
  ~LabelDoc() {
    disposePatDoc(doc);
    gCurPatDoc = saved;
  }
  /* A closed pattern through the points, with its region at zoom 1. */
  PatRec **add(const std::vector<DPoint> &pts) {
    PatRec **pat = newPat();
    if (!pat) return nullptr;
    Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
    memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
    VertexRec *ring = makeBoundFromPts(pat, (long)pts.size(), h);
    DisposeHandle(h);
    if (addPatWithBound(doc, pat, ring, 0) != 1) return nullptr;
    makePatRgn(pat);
    return pat;
  }
  PatRec **box(double l, double t, double r, double b) {
    return add({{l, t}, {r, t}, {r, b}, {l, b}});
  }
};

#endif
