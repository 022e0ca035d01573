/*
 * bumpfixture.h: a current marker of placed pieces of any outline, with or without a spacing
 * buffer, on a fabric and used length the test chooses: the fixture of the bump and measuring
 * tests. Also the overlap area of two placed polygons through the polygon clipper, the oracle of
 * the contact tests.
 */
#ifndef VESTAMO_MARKER_MODEL_TESTS_BUMPFIXTURE_H
#define VESTAMO_MARKER_MODEL_TESTS_BUMPFIXTURE_H

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "placedfixture.h"
#include "marker/model/bumphooks.h"
#include "marker/model/clipoutline.h"
#include "marker/model/markerhooks.h"
#include "marker/model/placedhooks.h"
#include "platform/polyclip/polyclip.h"
#include "platform/toolbox/sound.h"

struct BumpMarker : MarkerFixture {
  BumpMarker() { fabric(0, 0, 1000, 400, 1000); }
  MrkOptionRec *opts() { return *(*doc)->options; }
  void fabric(double l, double t, double r, double b, double length) {
    opts()->fabricRect = {l, t, r, b};
    opts()->markerLength = length;
  }
  /* The entry of piece p with the outline (first point the reference) and, when given, the
     buffered outline. */
  MPieceRec **shape(int32_t p, const std::vector<DPoint> &pts,
                    const std::vector<DPoint> &buffer = {}, int32_t qty = 8) {
    (*garment)->sizeQty[0] = qty;
    if ((*garment)->pieceCount <= p) (*garment)->pieceCount = p + 1;
    VertexRec *ring = makeRing(pts);
    VertexRec *buf = buffer.empty() ? nullptr : makeRing(buffer);
    PieceOutlineRec **rec = makePieceOutline(pat, ring, buf, nullptr, 0);
    disposeBound(ring);
    if (buf) disposeBound(buf);
    EXPECT_NE(rec, nullptr);
    EXPECT_EQ(makePieceEntry(rec, garment, 1, 0, 0, 0, p, 0, doc), 1);
    (*garment)->bundleCount = qty;
    if (!(*garment)->bundleReversed[0])
      (*garment)->bundleReversed[0] = (int32_t *)NewPtrClear((Size)(qty * sizeof(int32_t)));
    return (*garment)->entries[p][0];
  }
  MPieceRec **rect(int32_t p, double w, double h, int32_t qty = 8) {
    return shape(p, {{0, 0}, {w, 0}, {w, h}, {0, h}}, {}, qty);
  }
  /* Placed at (x, y), selected or not; the marker keeps its fabric and length. */
  PatInstance **put(MPieceRec **e, double x, double y, bool selected = false) {
    const MrkOptionRec keep = *opts();
    PatInstance **p = place(e, x, y, 0);
    EXPECT_NE(p, nullptr);
    opts()->fabricRect = keep.fabricRect;
    opts()->markerLength = keep.markerLength;
    select(p, selected);
    return p;
  }
  /* A 50 x 40 neighbour at (100, 100) and the selected piece of the same entry at (x, 110). */
  PatInstance **besideNeighbour(double x, PatInstance ***neighbour = nullptr) {
    MPieceRec **e = rect(0, 50, 40);
    PatInstance **n = put(e, 100, 100);
    if (neighbour) *neighbour = n;
    return put(e, x, 110, true);
  }
  static void select(PatInstance **p, bool on) {
    if (on) (*p)->flags |= kInstSelected;
    else (*p)->flags &= (uint8_t)~kInstSelected;
  }
};

/* Saves the hook records and the marker program's view for a test. */
class BumpTest : public MarkerTest {
 protected:
  void SetUp() override {
    MarkerTest::SetUp();
    shellHooks = gMrkShellHooks;
    bumpHooks = gBumpHooks;
    placedHooks = gPlacedHooks;
    gBumpReadouts = {};
  }
  void TearDown() override {
    gMrkShellHooks = shellHooks;
    gBumpHooks = bumpHooks;
    gPlacedHooks = placedHooks;
    tbMemFailAfter(0, false);
    gMemFailed = 0;
    MarkerTest::TearDown();
  }
  MrkShellHooks shellHooks{};
  BumpHooks bumpHooks{};
  PlacedHooks placedHooks{};
};

/* The area (model units squared) the two polygons, each at its piece's position moved by its
   shift, have in common. */
inline double overlapArea(const PiecePolyRec *a, DPoint posA, const PiecePolyRec *b, DPoint posB) {
  ClipPolygon ca{}, cb{}, r{};
  polyToClipPolygon(a, posA, &ca);
  polyToClipPolygon(b, posB, &cb);
  clipPolygons(kClipIntersection, &ca, &cb, &r);
  double area = 0;
  for (int32_t k = 0; k < r.numContours; k++) {
    const ClipVertexList &c = r.contour[k];
    double s = 0;
    for (int32_t i = 0; i < c.numVertices; i++) {
      const ClipVertex &p = c.vertex[i], &q = c.vertex[(i + 1) % c.numVertices];
      s += p.x * q.y - q.x * p.y;
    }
    area += (r.hole && r.hole[k] ? -1 : 1) * std::fabs(s) / 2;
  }
  freeClipPolygon(&ca);
  freeClipPolygon(&cb);
  freeClipPolygon(&r);
  return area;
}

#endif
