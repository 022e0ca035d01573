/*
 * markertest.h: fixtures of the marker model's tests: rings made from corner lists with chosen
 * spline edges, a fixture that checks no block is left behind, and an independent signed-area
 * oracle.
 */
#ifndef VESTAMO_MARKER_MODEL_TESTS_MARKERTEST_H
#define VESTAMO_MARKER_MODEL_TESTS_MARKERTEST_H

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/piecepoly.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"

/* A closed ring of corners at the points, every vertex numbered by its ring position; the
   edges named in curves (by start index) become splines through the given inner nodes. */
inline VertexRec *makeRing(const std::vector<DPoint> &pts,
                           const std::map<int, std::vector<DPoint>> &curves = {}) {
  Handle h = NewHandle((Size)(pts.size() * sizeof(DPoint)));
  memcpy(*h, pts.data(), pts.size() * sizeof(DPoint));
  VertexRec *ring = makeBoundFromPts(nullptr, (long)pts.size(), h);
  DisposeHandle(h);
  if (!ring) return nullptr;
  VertexRec *v = ring;
  for (size_t i = 0; i < pts.size(); i++, v = v->next) {
    v->auxShort = (int16_t)i;
    auto c = curves.find((int)i);
    if (c == curves.end()) continue;
    std::vector<DPoint> nodes{v->pos};
    nodes.insert(nodes.end(), c->second.begin(), c->second.end());
    nodes.push_back(v->next->pos);
    SplineRec *rec = newSpline((int32_t)nodes.size() + 1);
    rec->nodes = NewHandle((Size)(nodes.size() * sizeof(DPoint)));
    memcpy(*rec->nodes, nodes.data(), nodes.size() * sizeof(DPoint));
    EXPECT_TRUE(fitSpline(rec, 1));
    v->outEdge->curveType = kCurveSpline;
    v->outEdge->spline = rec;
  }
  return ring;
}

inline VertexRec *nthVertex(VertexRec *ring, int n) {
  while (n-- > 0) ring = ring->next;
  return ring;
}

/* Twice the signed area of the closed point list (y up: counter-clockwise positive). */
inline double shoelace2(const DPoint *p, long count) {
  double s = 0;
  for (long i = 0; i < count; i++) {
    const DPoint a = p[i], b = p[(i + 1) % count];
    s += a.x * b.y - b.x * a.y;
  }
  return s;
}

/* The internal messages recorded so far that contain the text. */
inline int countInternal(const char *text) {
  int n = 0;
  for (long i = 0; i < alertLogCount(); i++) {
    AlertLogRec rec;
    if (alertLogGet(i, &rec) && rec.kind == kAlertLogInternal &&
        std::string((const char *)rec.text + 1, rec.text[0]).find(text) != std::string::npos)
      n++;
  }
  return n;
}

/* Makes a new marker the current one for the scope. */
struct CurrentMarker {
  CurrentMarker() {
    saved = gCurMarker;
    doc = newMarkerDoc();
    gCurMarker = doc;
  }
  ~CurrentMarker() {
    gCurMarker = saved;
    disposeMarkerDoc(doc);
  }
  MrkParamRec *params() { return *(*doc)->params; }
  MrkDoc **doc, **saved;
};

/* Checks that every test leaves as many blocks as it found. */
class MarkerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    /* Blocks the toolbox makes once and keeps for the program: the message lists and the
       default port. */
    static const unsigned char kEmpty[] = {0};
    errorMessage(10, kEmpty);
    internalMessageC("");
    alertLogClear();
    RgnHandle r = NewRgn();
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
  }
  void SetUp() override {
    gMemFailed = 0;
    alertLogClear();
    live = tbMemLiveBlocks();
  }
  void TearDown() override {
    alertLogClear();
    EXPECT_EQ(tbMemLiveBlocks(), live) << "no block left behind";
  }
  long live = 0;
};

#endif
