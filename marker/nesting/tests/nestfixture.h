/*
 * nestfixture.h: the nesting tests' marker: a current marker with one garment whose pieces
 * are rectangles (the marker model's placed-piece fixture), its nesting record, and a request
 * built from it the way a job builds one (polygons, surface width, constraints).
 */
#ifndef VESTAMO_MARKER_NESTING_TESTS_NESTFIXTURE_H
#define VESTAMO_MARKER_NESTING_TESTS_NESTFIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "marker/model/placed.h"
#include "marker/model/tests/placedfixture.h"
#include "marker/nesting/nestconstraints.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestpolygons.h"
#include "marker/nesting/nestrun.h"
#include "platform/display/display.h"

class NestTest : public ::testing::Test {
 protected:
  /* A run started by a test itself, outside the queue, is not held as if the queue were
     paused. */
  explicit NestTest(int32_t layout = kFabricOpen) : fx(layout) { gNestQueueRunning = 1; }
  void TearDown() override {
    freeNestRequestRecord(req);
    forgetNestRecords(fx.doc);
  }
  NestMarkerRec &nm() { return *nestMarkerRec(fx.doc); }
  NestGarmentRec &ng() { return *nestGarmentRec(fx.garment); }
  /* The polygons, the surface and the constraints of a new request: 1 when all were made. */
  int build(bool constraints = true) {
    freeNestRequestRecord(req);
    req = newNestRequestRecord(fx.doc);
    if (!buildNestPolygons(req)) return 0;
    const bool folded = nestFolded(fx.doc);
    req->surfaceWidth = nestFabricWidth(fx.doc) * (folded ? 2.0 : 1.0);
    req->layerType = folded ? 1 : 0;
    return constraints ? buildNestConstraints(req) : 1;
  }
  std::vector<int32_t> kinds() const {
    NestMarkerRec *m = nestMarkerRec(fx.doc);
    return std::vector<int32_t>(m->nestPieceKinds, m->nestPieceKinds + m->nestPieceRoom);
  }
  std::vector<double> rotations() const {
    return std::vector<double>(req->rotAngles, req->rotAngles + req->polyCount);
  }
  std::vector<int32_t> types() const {
    std::vector<int32_t> t;
    for (int32_t k = 0; k < req->constraintCount; k++) t.push_back(req->constraints[k].type);
    return t;
  }
  template <typename T>
  const T &data(int32_t k) const { return *(const T *)req->constraints[k].data; }
  PatInstance **piece(int32_t i) { return nm().nestPieceInsts[i]; }
  /* The pieces the last build made taken off again, every entry's stock as before. */
  void unplaceRun() {
    for (int32_t i = 0; i < nm().nestPieceRoom; i++)
      if ((*piece(i))->flipParity & kNestMade) removePatInstance(piece(i), fx.doc, 0);
    clearNestMarks(fx.doc);
    for (MPieceRec **e = (*fx.doc)->pieces; e; e = (*e)->next) (*e)->remaining = (*e)->total;
  }
  void setRotation(MPieceRec **e, int32_t degrees) {
    (*fx.garment)->rotationStep[(*e)->pieceIndex] = degrees;
  }

  MarkerFixture fx;
  NestRequest *req = nullptr;
};

class FoldedNestTest : public NestTest {
 protected:
  FoldedNestTest() : NestTest(kFabricFolded) {}
};

/* A new marker window of the headless display, in front, showing doc instead of its own new
   marker; nil when none could be made. */
inline WindowPtr showInMarkerWindow(MrkDoc **doc) {
  displayStart();
  installMarkerWindows();
  WindowPtr window = newMarkerWindow();
  if (!window) return nullptr;
  MrkDoc **own = windowMarker(window);
  setWindowMarker(window, doc);
  disposeMarkerDoc(own);
  ShowWindow(window);
  SelectWindow(window);
  return window;
}

#endif
