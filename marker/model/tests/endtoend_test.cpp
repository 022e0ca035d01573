/*
 * endtoend_test.cpp: every pattern of a pattern document file, written and read back, becomes a
 * piece polygon whose area is the pattern's own, and an outline record from which the outlines
 * of every orientation of a placed piece are made.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "storage/patfile/tests/docfile_fixture.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinexform.h"
#include "marker/model/placed.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "markertest.h"
#include "geometry/pointinfo.h"
#include "geometry/seamwidth.h"
#include "patmodel/annot.h"
#include "patmodel/darts.h"
#include "patmodel/innerpts.h"
#include "patmodel/patlinks.h"
#include "patmodel/ringutil.h"
#include "patmodel/seam.h"

namespace {

const std::vector<std::vector<DPoint>> kOutlines = {
    {{0, 0}, {150, 0}, {150, 90}, {0, 90}},
    {{200, 0}, {320, 10}, {330, 120}, {260, 160}, {210, 100}},
    {{0, 200}, {60, 200}, {60, 230}, {25, 230}, {25, 300}, {0, 300}},
};
const std::vector<std::map<int, std::vector<DPoint>>> kCurves = {
    {}, {{1, {{345, 60}}}, {3, {{230, 140}, {215, 120}}}}, {{4, {{12, 270}}}}};

/* The document of the three patterns, written and read back. */
class PatFileOutlineTest : public DocFileTest {
 protected:
  PatDoc **readBack() {
    for (size_t k = 0; k < kOutlines.size(); k++) {
      VertexRec *ring = makeRing(kOutlines[k], kCurves[k]);
      PatRec **pat = newPat();
      if (!ring || !pat || addPatWithBound(gCurPatDoc, pat, ring, 0) != 1) return nullptr;
    }
    PatDoc **doc = nullptr;
    return readInto(writeDoc(), &doc) == 1 ? doc : nullptr;
  }
};

TEST_F(PatFileOutlineTest, EveryPatternOfAFileBecomesAPolygonOfItsArea) {
  PatDoc **read = readBack();
  ASSERT_NE(read, nullptr);
  int seen = 0;
  for (PatRec **pat = (*read)->firstPat; pat; pat = (*pat)->next, seen++) {
    VertexRec *ring = (*pat)->outline;
    ASSERT_NE(ring, nullptr);
    PiecePolyRec *p = patternToPoly(ring, ring->pos.x, ring->pos.y, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(polyPoints(p)[0].x, 0);
    EXPECT_EQ(polyPoints(p)[0].y, 0);
    const double polyCm2 = shoelace2(polyPoints(p), p->count) / 2 / 25;
    /* The file keeps the ring's polylines, which the polygon re-evaluates at the standard
       flattening: they agree within what that flattening moves. */
    EXPECT_NEAR(polyCm2, calcPatArea(pat), 0.002 * fabs(calcPatArea(pat)) + 0.01)
        << "pattern " << seen;
    freePiecePoly(p);
  }
  EXPECT_EQ(seen, 3);
  disposePatDoc(read);
}

double areaOf(PieceOutlineRec **rec) {
  double a, p, t;
  outlineMeasures(rec, &a, &p, &t);
  return a;
}

TEST_F(PatFileOutlineTest, EveryPatternOfAFileGivesTheOutlinesOfEveryOrientation) {
  PatDoc **read = readBack();
  ASSERT_NE(read, nullptr);
  int seen = 0;
  for (PatRec **pat = (*read)->firstPat; pat; pat = (*pat)->next, seen++) {
    SCOPED_TRACE("pattern " + std::to_string(seen));
    PieceOutlineRec **base = makePieceOutline(pat, (*pat)->outline, nullptr, nullptr, 0);
    ASSERT_NE(base, nullptr);
    const double area = areaOf(base);
    const int32_t n = (*base)->main->count;
    const double width = (*base)->box[2] - (*base)->box[0];
    /* The cached outlines of the orientation codes, by slot: 3 the half turn, 2 and 1 the
       mirrors; 4, 5 the halves laid on the fold and 6, 7 their mirrors; 8, 9 the pair halves,
       10 and 13 their mirrors moved beside them; 11, 14, 15, 12 those mirrored top to bottom. */
    PieceOutlineRec **slot[16] = {};
    slot[3] = rotatePieceOutline(base, -1, 0);
    slot[2] = mirrorPieceOutline(base, 1);
    slot[1] = mirrorPieceOutline(base, 0);
    slot[5] = makeFoldedPoly(base, &slot[4], 0, 0, 5, 0, 0);
    ASSERT_NE(slot[4], nullptr);
    slot[6] = mirrorPieceOutline(slot[4], 1);
    slot[7] = mirrorPieceOutline(slot[5], 1);
    slot[8] = makeFoldedPoly(base, &slot[9], 1, 0, 9, 0, 0);
    ASSERT_NE(slot[9], nullptr);
    slot[13] = mirrorPieceOutline(slot[9], 1);
    translatePieceOutline(slot[13], (*slot[9])->box[2] - (*slot[9])->box[0], 0);
    slot[10] = mirrorPieceOutline(slot[8], 1);
    translatePieceOutline(slot[10], -((*slot[8])->box[2] - (*slot[8])->box[0]), 0);
    slot[11] = mirrorPieceOutline(slot[8], 0);
    slot[14] = mirrorPieceOutline(slot[9], 0);
    slot[15] = mirrorPieceOutline(slot[13], 0);
    slot[12] = mirrorPieceOutline(slot[10], 0);
    for (int k = 1; k <= 15; k++) ASSERT_NE(slot[k], nullptr) << "slot " << k;
    for (int k : {1, 2, 3}) {
      EXPECT_NEAR(areaOf(slot[k]), area, 1e-9 * area) << "slot " << k;
      EXPECT_EQ((*slot[k])->main->count, n) << "slot " << k;
    }
    /* A generic fold crosses two edges: two fold points on each half. */
    for (auto [a, b] : {std::pair{4, 5}, std::pair{9, 8}}) {
      EXPECT_NEAR(areaOf(slot[a]) + areaOf(slot[b]), area, 1e-9 * area) << a << " + " << b;
      EXPECT_EQ((*slot[a])->main->count + (*slot[b])->main->count, n + 4) << a << " + " << b;
    }
    /* The first half lies before the fold, the second after it. */
    EXPECT_LE((*slot[4])->box[3], (*slot[5])->box[1] + 1e-9);
    EXPECT_LE((*slot[9])->box[2], (*slot[8])->box[0] + 1e-9);
    for (auto [m, of] : {std::pair{6, 4}, std::pair{7, 5}, std::pair{13, 9}, std::pair{10, 8},
                         std::pair{11, 8}, std::pair{14, 9}, std::pair{15, 13},
                         std::pair{12, 10}}) {
      EXPECT_NEAR(areaOf(slot[m]), areaOf(slot[of]), 1e-9 * area) << m << " from " << of;
      EXPECT_EQ((*slot[m])->main->count, (*slot[of])->main->count) << m << " from " << of;
    }
    /* The pair's mirrors sit beside their halves: slot 13 right of slot 9 by its width. */
    EXPECT_NEAR((*slot[13])->box[0], (*slot[9])->box[2], 1e-9);
    EXPECT_NEAR((*slot[10])->box[2], (*slot[8])->box[0], 1e-9);
    EXPECT_NEAR((*slot[9])->box[2] - (*slot[9])->box[0] + (*slot[8])->box[2] - (*slot[8])->box[0],
                width, 1e-9);
    for (auto *r : slot)
      if (r) {
        freeOutlineData(r);
        DisposeHandle((Handle)r);
      }
    freeOutlineData(base);
    DisposeHandle((Handle)base);
  }
  EXPECT_EQ(seen, 3);
  disposePatDoc(read);
}

TEST_F(PatFileOutlineTest, EveryPatternOfAFileIsPlacedInEveryOrientationAndMirroredBack) {
  PatDoc **read = readBack();
  ASSERT_NE(read, nullptr);
  MrkDoc **saved = gCurMarker;
  MrkDoc **doc = newMarkerDoc();
  gCurMarker = doc;
  (*(*doc)->options)->markerLength = 1234.5;
  appendMGarment(nullptr, doc);
  MGarmentRec **g = (*doc)->garments;
  (*g)->sizeQty[0] = 20;
  int32_t piece = 0;
  std::vector<PatInstance **> placed;
  for (PatRec **pat = (*read)->firstPat; pat; pat = (*pat)->next, piece++) {
    SCOPED_TRACE("pattern " + std::to_string(piece));
    (*g)->pieceCount = piece + 1;
    PieceOutlineRec **rec = makePieceOutline(pat, (*pat)->outline, nullptr, nullptr, 0);
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(makePieceEntry(rec, g, 1, 0, 0, 0, piece, 0, doc), 1);
    MPieceRec **e = (*g)->entries[piece][0];
    for (int32_t o = 0; o <= 12; o++) {
      SCOPED_TRACE("code " + std::to_string(o));
      int32_t code = o == 4 ? 0 : o;
      takePieceFromStock(e, &code);
      PatInstance **p = newPatInstance(e, 400.0 * piece + 7.25 * o, 31.5 * o, code, 1, doc);
      ASSERT_NE(p, nullptr);
      if (o == 4) {
        ASSERT_EQ(rotatePatInstance(p, cos(0.7), sin(0.7)), 1);
      }
      EXPECT_EQ((*p)->orientation, o);
      const double *b = (*(*p)->outline)->box;
      const DPoint at = (*p)->position;
      EXPECT_LE((*p)->left, b[0] + at.x);
      EXPECT_GE((*p)->right, b[2] + at.x);
      EXPECT_LE((*p)->top, b[1] + at.y);
      EXPECT_GE((*p)->bottom, b[3] + at.y);
      EXPECT_GT(areaOf((*p)->outline), 0);
      placed.push_back(p);
    }
  }
  std::vector<DPoint> at;
  for (PatInstance **p : placed) at.push_back((*p)->position);
  for (int axis : {0, 1}) {
    mirrorMarker(doc, axis, 1);
    mirrorMarker(doc, axis, 1);
    for (size_t k = 0; k < placed.size(); k++) {
      EXPECT_NEAR((*placed[k])->position.x, at[k].x, 1e-9) << k;
      EXPECT_NEAR((*placed[k])->position.y, at[k].y, 1e-9) << k;
    }
  }
  EXPECT_EQ(piece, 3);
  gCurMarker = saved;
  disposeMarkerDoc(doc);
  disposePatDoc(read);
}

/* A file whose patterns carry a seam allowance, a dart, a linked copy, an annotation and point
   information: every pattern's outline record, made after the file was read back, has the
   pattern's own area and the parts those carry. */
TEST_F(PatFileOutlineTest, EveryPatternOfARichFileGivesARecordOfItsAreaWithItsParts) {
  PatRec **seamed = newPat();
  ASSERT_EQ(addPatWithBound(gCurPatDoc, seamed, makeRing(kOutlines[0]), 0), 1);
  setRingSeamWidth((*seamed)->outline, 5);
  ASSERT_EQ(buildCutLine(seamed, seamed, 0, 0, 0), 1);
  (*seamed)->outline->next->info = (PointInfoRec *)NewPtrClear((Size)sizeof(PointInfoRec));
  (*seamed)->outline->next->info->number = 3;
  (*seamed)->outline->next->info->type = 1;
  AnnotRec *annot = newAnnot();
  ASSERT_NE(annot, nullptr);
  SetRect(&annot->textRect, 20, 20, 60, 30);
  addAnnotToDoc(gCurPatDoc, annot);
  ASSERT_EQ(attachAnnotToPat(annot, seamed, 0), 1);

  PatRec **darted = newPat();
  ASSERT_EQ(addPatWithBound(gCurPatDoc, darted,
                            makeRing({{0, 200}, {40, 200}, {50, 230}, {60, 200}, {100, 200},
                                      {100, 300}, {0, 300}}),
                            0),
            1);
  VertexRec *tip = addPatPoint(50, 260, darted);
  ASSERT_NE(tip, nullptr);
  VertexRec *o = (*darted)->outline;
  ASSERT_EQ(addDart(tip, o->next->next, o->next, o->next->next->next, darted), 1);
  markDartVertices((*darted)->darts);
  PatRec **copy = addLinkedCopy(darted, makeRing({{20, 250}, {40, 250}, {40, 280}, {20, 280}}),
                                1, 0, 0);
  ASSERT_NE(copy, nullptr);

  PatDoc **read = nullptr;
  ASSERT_EQ(readInto(writeDoc(), &read), 1);
  int records = 0;
  for (PatRec **pat = (*read)->firstPat; pat; pat = (*pat)->next) {
    if ((*pat)->attrs & kAttrLinkedCopy) continue;
    SCOPED_TRACE("pattern " + std::to_string(records));
    PieceOutlineRec **rec = makePieceOutline(pat, (*pat)->outline, nullptr,
                                             (*pat)->innerPoints, 0);
    ASSERT_NE(rec, nullptr);
    EXPECT_NEAR(areaOf(rec), calcPatArea(pat), 1e-6 * fabs(calcPatArea(pat)) + 1e-6);
    int links = 0;
    for (AttachLinkRec *l = (*rec)->innerLinks; l; l = l->next) links++;
    if ((*pat)->cutLine) {
      EXPECT_EQ((*rec)->flags & kOutlineCutLineLinks, kOutlineCutLineLinks);
      EXPECT_EQ(links, 1);
      EXPECT_EQ((*rec)->matchCount, 1);
      EXPECT_NE((*rec)->annotLinks, nullptr);
      /* The measures are those of the sew line, not of the cut line 5 units outside it. */
      double a, p, t;
      outlineMeasures(rec, &a, &p, &t);
      EXPECT_NEAR(p, 2 * (150 + 90) / 5.0, 1e-9);
    } else {
      EXPECT_EQ(links, 1) << "the linked copy";
      EXPECT_GE((*rec)->innerCount, 1) << "the dart's tip";
      EXPECT_EQ((*rec)->annotLinks, nullptr);
    }
    freeOutlineData(rec);
    DisposeHandle((Handle)rec);
    records++;
  }
  EXPECT_EQ(records, 2);
  disposePatDoc(read);
}

}  // namespace
