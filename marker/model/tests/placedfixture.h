/*
 * placedfixture.h: a current marker with one garment whose pieces are plain rectangles, placed
 * as the shell places them: the fixture of the tests of placed pieces and of their checks.
 */
#ifndef VESTAMO_MARKER_MODEL_TESTS_PLACEDFIXTURE_H
#define VESTAMO_MARKER_MODEL_TESTS_PLACEDFIXTURE_H

#include <gtest/gtest.h>

#include "markertest.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"

/* A current marker with one garment whose pieces are rectangles w by h at (0, 0). */
struct MarkerFixture {
  explicit MarkerFixture(int32_t layout = kFabricOpen, uint8_t napMode = 0) {
    saved = gCurMarker;
    doc = newMarkerDoc();
    gCurMarker = doc;
    (*(*doc)->params)->fabricLayout = layout;
    (*(*doc)->params)->napMode = napMode;
    appendMGarment(nullptr, doc);
    garment = (*doc)->garments;
    pat = (PatRec **)NewHandleClear((Size)sizeof(PatRec));
  }
  ~MarkerFixture() {
    gCurMarker = saved;
    disposeMarkerDoc(doc);
    DisposeHandle((Handle)pat);
  }
  /* The entry of piece p, size 0, with qty garments of perGarment pieces. */
  MPieceRec **entry(int32_t p, double w, double h, int32_t qty = 2, int32_t perGarment = 1) {
    (*garment)->sizeQty[0] = qty;
    if ((*garment)->pieceCount <= p) (*garment)->pieceCount = p + 1;
    VertexRec *ring = makeRing({{0, 0}, {w, 0}, {w, h}, {0, h}});
    PieceOutlineRec **rec = makePieceOutline(pat, ring, nullptr, nullptr, 0);
    disposeBound(ring);
    EXPECT_EQ(makePieceEntry(rec, garment, perGarment, 0, 0, 0, p, 0, doc), 1);
    (*garment)->bundleCount = qty;
    if (!(*garment)->bundleReversed[0]) {
      (*garment)->bundleReversed[0] = (int32_t *)NewPtrClear((Size)(qty * sizeof(int32_t)));
    }
    return (*garment)->entries[p][0];
  }
  /* Takes it from stock and places it, as the shell does. */
  PatInstance **place(MPieceRec **e, double x, double y, int32_t orientation) {
    takePieceFromStock(e, &orientation);
    return newPatInstance(e, x, y, orientation, 1, doc);
  }
  double used() const { return (*(*doc)->params)->usedArea; }
  MrkDoc **doc, **saved;
  MGarmentRec **garment;
  PatRec **pat;
};

#endif
