/*
 * garmentfixture.h: a marker filled from a garment read back from its .GAR and .PAT streams:
 * FRONT (150 x 90, its top right corner graded by one grade unit a size) with an optional
 * mirrored partner, and BACK (120 x 80) twice per garment, over sizes XS, S and M (base S).
 */
#ifndef VESTAMO_MARKER_MODEL_TESTS_GARMENTFIXTURE_H
#define VESTAMO_MARKER_MODEL_TESTS_GARMENTFIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/files/tests/memfile.h"
#include "storage/patfile/tests/docfile_fixture.h"
#include "markertest.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/refresh.h"
#include "marker/model/refreshhooks.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/patattrs.h"
#include "patmodel/sizelists.h"
#include "services/ui/alerts.h"
#include "storage/garfile/garfile.h"

/* FRONT: 150 x 90 with its top right corner graded by (1, 1) grade units a size; BACK 120 x 80
   ungraded. Sizes XS, S, M with base S. */
inline const std::vector<DPoint> kFront = {{0, 0}, {150, 0}, {150, 90}, {0, 90}};
inline const std::vector<DPoint> kBack = {{0, 0}, {120, 0}, {120, 80}, {0, 80}};

class GarmentMarkerTest : public DocFileTest {
 protected:
  static void SetUpTestSuite() {
    DocFileTest::SetUpTestSuite();
    initSizeTables();
  }
  void SetUp() override {
    DocFileTest::SetUp();
    savedHooks = gRefreshHooks;
    savedMarker = gCurMarker;
    savedGarment = gCurGarment;
    doc = newMarkerDoc();
    gCurMarker = doc;
  }
  void TearDown() override {
    gRefreshHooks = savedHooks;
    gCurMarker = savedMarker;
    disposeMarkerDoc(doc);
    gCurGarment = savedGarment;
    gPieceBuildCount = 0;
    DocFileTest::TearDown();
  }

  PatRec **addPattern(const std::vector<DPoint> &pts, const char *name, bool graded) {
    VertexRec *ring = makeRing(pts);
    PatRec **pat = newPat();
    EXPECT_EQ(addPatWithBound(gCurPatDoc, pat, ring, 0), 1);
    EXPECT_EQ(setPatName(pat, name), 1);
    if (graded) {
      GRuleRec **r = newGRule(1, 3);
      (*r)->deltas[0] = makeDPt(-1, -1);
      (*r)->deltas[2] = makeDPt(1, 1);
      nthVertex((*pat)->outline, 2)->gRule = r;
    }
    return pat;
  }

  /* The garment of FRONT (quantity 1, mirrored quantity mirrored, the angle and flag word) and
     BACK (quantity 2), written to a .GAR stream and read back; the patterns written to a .PAT
     stream and read back. The marker garment gets pieces FRONT, FRONT's partner, BACK. */
  MGarmentRec **readFixture(int32_t mirrored = 1, int32_t angle = 0, int32_t flagWord = 0,
                            std::vector<int32_t> qty = {1, 4, 2}) {
    addPattern(kBack, "BACK", false);
    addPattern(kFront, "FRONT", true);
    PatDoc **read = nullptr;
    EXPECT_EQ(readInto(writeDoc(), &read), 1);
    PatRec **front = findPatByName("FRONT", read), **back = findPatByName("BACK", read);
    EXPECT_TRUE(front && back);

    GarmentRec **g = newGarment(1);
    char *names[3] = {(char *)"XS", (char *)"S", (char *)"M"};
    gCurGarment = g;
    EXPECT_EQ(setGarmentSizes(3, 1, names, g), 1);
    EXPECT_EQ(addArticle(g, read, front), 1);
    (*g)->articleCount = 1;
    EXPECT_EQ(addArticle(g, read, back), 1);
    (*g)->articleCount = 2;
    ArticleRec **a = (*g)->articles;
    (*a)->quantity = 1;
    (*a)->quantity2 = mirrored;
    (*a)->value3 = angle;
    (*a)->value1 = flagWord;
    (*(*a)->next)->quantity = 2;
    MemFile out;
    EXPECT_EQ(writeGarment(out.ref), 1);
    disposeGarment(g);
    gCurGarment = newGarment(1);
    MemFile in(out.bytes());
    int converted = 0;
    EXPECT_EQ(readGarment(in.ref, &converted), 1);

    appendMGarment(read, doc);
    MGarmentRec **mg = (*doc)->garments;
    while ((*mg)->next) mg = (*mg)->next;
    (*mg)->garmentRec = gCurGarment;
    gCurGarment = nullptr;
    /* Without a mirrored quantity there is no partner piece. */
    PatRec **pats[3] = {front, front, back};
    if (!mirrored) pats[1] = back;
    backIndex = mirrored ? 2 : 1;
    for (int i = 0; i <= backIndex; i++) (*mg)->piecePats[i] = pats[i];
    (*mg)->pieceCount = backIndex + 1;
    for (int s = 0; s < 3; s++) (*mg)->sizeQty[s] = qty[s];
    return mg;
  }

  /* One piece of every entry taken from stock and placed in a row along the top, 10 units
     apart; the x after the last one. */
  double placeRow(std::vector<PatInstance **> *placed) {
    double x = 0;
    for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
      int32_t code = 0;
      takePieceFromStock(e, &code);
      PieceOutlineRec **o = (*e)->outline;
      PatInstance **p = newPatInstance(e, x - (*o)->box[0], -(*o)->box[1], code, 1, doc);
      EXPECT_NE(p, nullptr);
      if (!p) break;
      x += (*o)->box[2] - (*o)->box[0] + 10;
      placed->push_back(p);
    }
    return x;
  }

  int backIndex = 2;
  MrkDoc **doc = nullptr, **savedMarker = nullptr;
  GarmentRec **savedGarment = nullptr;
  RefreshHooks savedHooks{};
};

#endif
