/*
 * nestsweep_test.cpp: every allocation that fails while a request's polygons and constraints
 * are built gives 0, and freeing the request and the marker leaves no block behind.
 */
#include <gtest/gtest.h>

#include "marker/model/matchlink.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/pointxform.h"
#include "marker/model/tests/placedfixture.h"
#include "marker/nesting/nestconstraints.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestpolygons.h"
#include "platform/base/tests/alloc_sweep.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

/* A marker that asks for every group: kept piece, simultaneous rotation, keep-out band,
   stripe link, zones with dividing lines. */
void dressMarker(MarkerFixture &fx) {
  MPieceRec **e = fx.entry(0, 50, 100, 3);
  MPieceRec **f = fx.entry(1, 40, 60, 2);
  (*fx.garment)->rotationStep[0] = 180;
  (*fx.garment)->rotationStep[1] = 180;
  fx.place(e, 100, 40, kOrientNormal);
  PieceOutlineRec **o = (*f)->outline;
  (*o)->matches = (MatchLinkRec *)NewPtrClear((Size)sizeof(MatchLinkRec));
  (*o)->matchCount = 1;
  (*o)->matches[0].kind = 2;
  (*o)->matches[0].modeY = kMatchSideFar;
  (*o)->matches[0].point = DPoint{5, 20};
  NestMarkerRec *m = nestMarkerRec(fx.doc);
  m->nestKeepPlaced = 1;
  m->rotationMode = 2;
  m->keepOutWidth = 20;
  m->keepOutCentre = 450;
  m->stripeLinks = 1;
  m->sectionDefCount = 2;
  m->zoneBoundary[1] = 45;
  m->dividingLineCount = 1;
  m->linePosition[0] = 60;
  m->lineWidth[0] = 1;
  NestGarmentRec *g = nestGarmentRec(fx.garment);
  g->sizeZones[0] = 1u << 1;
  g->pieceLineAllowance[0] = g->pieceLineAllowance[1] = 0.5;
}

}  // namespace

TEST(NestSweep, EveryAllocationFailureOfABuildFailsCleanly) {
  {
    /* A first marker makes the blocks the program keeps for its life. */
    MarkerFixture warm;
    dressMarker(warm);
    forgetNestRecords(warm.doc);
  }
  const long live = tbMemLiveBlocks();
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    {
      MarkerFixture fx;
      dressMarker(fx);
      NestRequest *req = newNestRequestRecord(fx.doc);
      ASSERT_NE(req, nullptr);
      req->surfaceWidth = nestFabricWidth(fx.doc);
      const int ok = sweep.run([&] { return buildNestPolygons(req) && buildNestConstraints(req); });
      if (!sweep.fired()) {
        EXPECT_EQ(ok, 1);
        EXPECT_GT(req->constraintCount, 6);
      } else {
        EXPECT_EQ(ok, 0);
      }
      gMemFailed = 0;
      freeNestRequestRecord(req);
      forgetNestRecords(fx.doc);
    }
    EXPECT_EQ(tbMemLiveBlocks(), live) << "run " << sweep.n();
  });
}
