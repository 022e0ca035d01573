// The ring elements of an exported block against the file they were imported from: a piece
// read by our import, turned back into file orientation and scale as the export's copy is,
// gives the file's notch, its turn points and a closed boundary again.
#include <cmath>

#include "dxftranslatetest.h"
#include "design/exchange/dxfexport.h"
#include "design/exchange/dxfmessages.h"
#include "design/exchange/rulfile.h"
#include "geometry/edge.h"
#include "patmodel/garment.h"
#include "patmodel/patlinks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/strutils.h"
#include "geometry/spline.h"

namespace {

class DxfExportRing : public DxfTranslateTest {};

TEST_F(DxfExportRing, ImportedNotchesAndTurnPointsComeBackAsTheFileHadThem) {
  ASSERT_EQ(import(readFixture("aama_piece.dxf")), 1);
  PatRec **front = pat("FRONT");
  ASSERT_NE(front, nullptr);
  // What the export's copy is: y up again (the mirror); positions and notch lengths are both
  // still in file units here, as the export's copy has them after its scale by k.
  VertexRec *copy = (*front)->outline;
  for (VertexRec *v : ring(copy)) {
    if (v->dirPoint) {
      DPoint d = {v->dirPoint->x - v->pos.x, v->dirPoint->y - v->pos.y};
      *v->dirPoint = DPoint{v->pos.x + d.x, -(v->pos.y + d.y)};
    }
    v->pos.y = -v->pos.y;
  }
  for (VertexRec *v : ring(copy)) {
    EdgeRec *e = v->outEdge;
    if (e && e->curveType == kCurveSpline && e->spline && e->spline->pts)
      for (long i = 0; i < splinePtCount(e->spline); i++) ((DPoint *)*e->spline->pts)[i].y *= -1;
  }
  DxfBlock *b = newDxfBlock();
  ASSERT_EQ(addRingPoints(b, copy, 1), 1);
  DxfLayerSet *notches = b->layers[kDxfExportSlotNotch];
  ASSERT_EQ(notches->points.count, 2);
  bool sawGiven = false;
  for (int32_t i = 0; i < notches->points.count; i++) {
    DxfPoint *p = dxfAt<DxfPoint>(notches->points, i);
    if (p->x == 50 && p->y == 0) {
      sawGiven = true;
      EXPECT_NEAR(p->angle, 90, 1e-9);
      EXPECT_NEAR(p->z, 5, 1e-9) << "the file's length, converted once";
      EXPECT_EQ(p->thickness, 0);
    } else {
      EXPECT_EQ(p->x, 100);
      EXPECT_EQ(p->y, 60);
    }
  }
  EXPECT_TRUE(sawGiven);
  EXPECT_EQ(b->layers[kDxfExportSlotTurn]->points.count, (int32_t)ring(copy).size());
  EXPECT_GT(b->layers[kDxfExportSlotCurve]->points.count, 0) << "the curve from D to G";

  ASSERT_EQ(addRingPolyline(b->layers[0], copy, 0), 1);
  DxfPolyline *pl = dxfAt<DxfPolyline>(b->layers[0]->polylines, 0);
  ASSERT_GE(pl->vertices.count, 2);
  DxfVertex *first = dxfAt<DxfVertex>(pl->vertices, 0);
  DxfVertex *last = dxfAt<DxfVertex>(pl->vertices, pl->vertices.count - 1);
  EXPECT_EQ(first->x, last->x);
  EXPECT_EQ(first->y, last->y);
  EXPECT_EQ(pl->verticesFollow, 1);
  EXPECT_EQ(pl->flags, 0);
  ASSERT_EQ(addRingPolyline(b->layers[7], copy, 1), 1);
  EXPECT_EQ(dxfAt<DxfPolyline>(b->layers[7]->polylines, 0)->vertices.count, pl->vertices.count - 1)
      << "an open outline does not repeat its first point";
  disposeDxfBlock(b);

  // The n-th allocation failing at each step: 0 with the memory flag, nothing leaked (the
  // fixture counts the live blocks at its end).
  for (long nth = 1;; nth++) {
    DxfBlock *c = newDxfBlock();
    ASSERT_NE(c, nullptr);
    gDxfMemFailed = 0;
    tbMemFailAfter(nth, 0);
    int ok = addRingPoints(c, copy, 1) && addRingPolyline(c->layers[0], copy, 0);
    const bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    disposeDxfBlock(c);
    if (!fired) {
      EXPECT_EQ(ok, 1);
      break;
    }
    EXPECT_EQ(ok, 0) << nth;
    EXPECT_EQ(gDxfMemFailed, 1) << nth;
  }
  gDxfMemFailed = 0;
}

}  // namespace

namespace {

TEST_F(DxfExportRing, APatternBlockCarriesItsElementsTextsInsertAndLabels) {
  ASSERT_EQ(import(readFixture("aama_piece.dxf")), 1);
  PatRec **front = pat("FRONT");
  ASSERT_NE(front, nullptr);
  GarmentRec **g = newGarment(1);
  ASSERT_EQ(addArticle(g, gCurPatDoc, front), 1);
  (*g)->articleCount++;
  ArticleRec **a = (*g)->articles;
  (*a)->quantity = 2;
  (*a)->quantity2 = 1;
  DisposePtr((*a)->text2);
  (*a)->text2 = newCStrCopy("wool");
  (*front)->pendingOffset = DPoint{0, 0};
  const Rect frame = {-100, -10, 10, 200};  /* top, left, bottom, right */
  DxfModel *m = newDxfModel();
  ASSERT_EQ(openRulTable(), 1);
  resetDxfWarnings();
  ASSERT_EQ(buildPatBlock(m, front, frame, "FRONT_M", "M", g, 1, 1, 1), 1);
  ASSERT_EQ(m->blocks.count, 1);
  ASSERT_EQ(m->inserts.count, 1);
  DxfBlock *b = dxfAt<DxfBlock>(m->blocks, 0);
  EXPECT_STREQ(b->name, "FRONT_M_M");
  EXPECT_STREQ(dxfAt<DxfInsert>(m->inserts, 0)->blockName, "FRONT_M_M");
  std::vector<std::string> texts;
  for (int32_t i = 0; i < b->layers[0]->texts.count; i++) {
    DxfText *t = dxfAt<DxfText>(b->layers[0]->texts, i);
    texts.push_back(t->string);
    if (texts.back() == "Cut on fold") continue;  /* the file's own text, at its own place */
    EXPECT_EQ(t->x, 95);
    EXPECT_EQ(t->y, -45);
  }
  // The piece's information at the frame's centre, and the free text the file had on the
  // boundary's layer back on it (not on the annotations' layer 15).
  EXPECT_EQ(texts, (std::vector<std::string>{"Piece Name: FRONT_M", "Size: M", "Quantity: 2,1",
                                             "Material: wool", "Cut on fold"}));
  for (int32_t i = 0; i < b->layers[14]->texts.count; i++)
    EXPECT_STRNE(dxfAt<DxfText>(b->layers[14]->texts, i)->string, "Cut on fold");
  // Every vertex of the outline and of the linked internals is labelled on layer 2, the
  // internals' also on their own layer 8.
  const long vertices = (long)ring((*front)->outline).size();
  long linked = 0;
  for (AttachLinkRec *l = (*front)->copyLinks; l; l = l->next)
    linked += (long)ring((*(PatRec **)l->object)->outline).size();
  EXPECT_GT(linked, 0);
  EXPECT_EQ(b->layers[1]->gradeLabels.count, vertices + linked) << "every vertex on layer 2";
  EXPECT_EQ(b->layers[7]->gradeLabels.count, linked);
  EXPECT_EQ(b->layers[7]->polylines.count, 3) << "the three internals";
  EXPECT_EQ(b->layers[3]->gradeLabels.count, b->layers[3]->points.count) << "notches on layer 4 too";
  for (int32_t i = 0; i < b->layers[1]->gradeLabels.count; i++)
    EXPECT_STREQ(dxfAt<DxfText>(b->layers[1]->gradeLabels, i)->string, "# 1") << "no rules: rule 1";
  EXPECT_EQ(b->layers[6]->lines.count, 1) << "grain line";
  // No name at all: warning 14, nothing added.
  EXPECT_EQ(buildPatBlock(m, front, frame, "", nullptr, g, 1, 0, 0), 0);
  EXPECT_EQ(m->blocks.count, 1);
  EXPECT_EQ(m->inserts.count, 1);
  EXPECT_GE(count(14), 1);
  // Out of memory at each allocation: 0, the model as it was, nothing leaked.
  for (long nth = 1;; nth++) {
    gDxfMemFailed = 0;
    tbMemFailAfter(nth, 0);
    int ok = buildPatBlock(m, front, frame, "FRONT", "M", g, 1, 0, 1);
    const bool fired = tbMemFaultFired();
    tbMemFailAfter(0, 0);
    if (!fired) {
      EXPECT_EQ(ok, 1);
      break;
    }
    EXPECT_EQ(ok, 0) << nth;
    EXPECT_EQ(m->blocks.count, 1) << nth;
    EXPECT_EQ(m->inserts.count, 1) << nth;
  }
  gDxfMemFailed = 0;
  closeRulTable();
  disposeDxfModel(m);
  disposeGarment(g);
}

}  // namespace
