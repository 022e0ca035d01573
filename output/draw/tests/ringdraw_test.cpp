// Rings drawn as polylines against the same rings drawn mark by mark and edge by edge, whole or
// only the parts that stay while a selection is dragged: random outlines (edges from a
// fraction of a pixel to long ones, corners and notches, splines, hidden and gap edges, edit
// marks, labels and centre marks, selected runs of vertices), display bits, drawing states,
// pens, modes and zooms must give the same raster, the same pen location and, while a
// picture records, the same picture.
#include <math.h>

#include <random>

#include "drawtest.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "output/draw/edgedraw.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/patdraw.h"
#include "patmodel/notches.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pictures.h"

#include "geometry/pointinfo.h"

namespace {

class RingDraw : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    /* The records the marks point at: named "P7", of no kind (no picture). */
    infoDummy.name[0] = 2;
    infoDummy.name[1] = 'P';
    infoDummy.name[2] = '7';
  }
  void TearDown() override {
    gDrawingGraded = gDrawingCutLine = gDrawingLocked = gHilitingEdge = 0;
    gFeedbackDrawing = gDragRedraw = 0;
    DrawTest::TearDown();
  }

  /* The marks and edges one by one, as the rings were drawn before they were gathered. */
  static void drawOneByOne(VertexRec *first, int eMarks) {
    long n = 1;
    VertexRec *v = first;
    do {
      switch (eMarks) {
        case kRingNumberedMarks: drawNumberedVertexMark(v, n); break;
        case kRingGradedNotches: drawGradedNotch(v); break;
        case kRingCurveMarks:
          if (v->kind == kVertexCurve) drawVertexMark(v);
          break;
        default: drawVertexMark(v); break;
      }
      n++;
      if (!v->outEdge) break;
      drawEdge(v->outEdge);
      v = v->outEdge->end;
    } while (v && v != first);
  }

  /* The parts that stay while a selection is dragged, edge by edge as they were drawn before
     they went through the gathered ring drawing. */
  static void drawUnselectedOneByOne(VertexRec *first) {
    VertexRec *v = first;
    do {
      if (!(v->flags & kVFlagSel1)) {
        drawVertexMark(v);
        if (v->outEdge && !(v->outEdge->end->flags & kVFlagSel1)) drawEdge(v->outEdge);
      }
      if (!v->outEdge) break;
      v = v->outEdge->end;
    } while (v && v != first);
  }

  /* Selects vertices of the ring at random, in runs as a user selects them: none, some or
     all. */
  static void selectSome(std::mt19937 &rng, PatRec **pat) {
    const int inHundred = (int)(rng() % 5) * 25;
    VertexRec *first = (*pat)->outline, *v = first;
    bool sel = false;
    do {
      if ((int)(rng() % 100) < 30) sel = (int)(rng() % 100) < inHundred;
      if (sel) v->flags |= kVFlagSel1;
      else v->flags &= (uint16_t)~kVFlagSel1;
      v = v->next;
    } while (v != first);
  }

  static void drawRing(VertexRec *first, int eMarks, bool gathered) {
    if (eMarks == kRingUnselectedParts) {
      if (gathered) drawRingUnselectedParts(first);
      else drawUnselectedOneByOne(first);
    } else if (gathered) {
      drawRingEdges(first, eMarks);
    } else {
      drawOneByOne(first, eMarks);
    }
  }

  /* A ring of n vertices round an ellipse of radius r about (200, 200), jittered. */
  PatRec **randomRing(std::mt19937 &rng, int n, double r) {
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    std::vector<DPoint> pts;
    for (int i = 0; i < n; i++) {
      double t = 2 * M_PI * i / n;
      pts.push_back(makeDPt(200 + r * cos(t) + jitter(rng), 200 + 0.7 * r * sin(t) + jitter(rng)));
    }
    return addPat(pts);
  }

  /* Notches, splines, hidden and gap edges, edit marks, labels and marks, each now and then. */
  void decorate(std::mt19937 &rng, PatRec **pat) {
    auto chance = [&](int inHundred) { return (int)(rng() % 100) < inHundred; };
    VertexRec *first = (*pat)->outline, *v = first;
    do {
      EdgeRec *e = v->outEdge;
      if (chance(8)) {
        makeNotchVertex(v, 0);
        *v->dirPoint = makeDPt(v->pos.x + 6, v->pos.y - 4);
        v->curveKind = (int32_t)(rng() % 4);
        v->curveParam = 2.0;
      }
      if (chance(4)) v->flags2 |= kVFlag2EditMark;
      if (chance(3)) v->flags2 |= kVFlag2MarkedPoint;
      if (chance(3)) v->info = &infoDummy;
      if (chance(6) && e->end != first) {
        DPoint a = v->pos, b = e->end->pos;
        e->curveType = kCurveSpline;
        e->spline = fitNodes({a, makeDPt((a.x + b.x) / 2 + 7, (a.y + b.y) / 2 - 5), b});
      } else if (chance(3)) {
        e->curveType = kCurveArc;
      } else if (chance(2)) {
        e->curveType = kCurveNoLine;
      }
      if (chance(3)) e->flags |= kEFlagHidden;
      if (chance(2)) e->edgeFlags |= kEdgeGap;
      if (chance(3)) e->flags |= kEFlagCentreMark;
      if (chance(5)) e->edgeFlags |= kEdgeLengthShown;
      v = e->end;
    } while (v != first);
  }

  /* Point-information records are only pointed at; none may be left for the disposal. */
  static void dropInfo(PatRec **pat) {
    VertexRec *first = (*pat)->outline, *v = first;
    do {
      v->info = nullptr;
      v = v->next;
    } while (v != first);
  }

  /* Some content under the drawing, so that xor and blend have something to change. */
  void background(std::mt19937 &rng) {
    clear();
    for (int i = 0; i < 6; i++) {
      RGBColor c = {(uint16_t)rng(), (uint16_t)rng(), (uint16_t)rng()};
      RGBForeColor(&c);
      short x = (short)(rng() % 380), y = (short)(rng() % 380);
      Rect r = {y, x, (short)(y + 10 + rng() % 120), (short)(x + 10 + rng() % 120)};
      PaintRect(&r);
    }
  }

  PointInfoRec infoDummy{};
};

TEST_F(RingDraw, PolylineRingsEqualMarksAndEdgesDrawnOneByOne) {
  std::mt19937 rng(4059);
  const short aMode[] = {kModeCopy, kModeXor, kModeBlend, kModeBic};
  const double aZoom[] = {1.0, 2.5, 0.37};
  const double aRadius[] = {3, 12, 40, 150};
  int nBatched = 0;
  for (int trial = 0; trial < 120; trial++) {
    PatRec **pat = randomRing(rng, 3 + (int)(rng() % 300), aRadius[rng() % 4]);
    if (trial % 2) decorate(rng, pat);
    if (rng() % 6 == 0) (*pat)->attrs |= kAttrLinkedCopy;
    DocStateRec *st = state();
    st->zoom = aZoom[rng() % 3];
    st->dispA = (uint8_t)(rng() % 2 ? st->dispA | kDispACornerMarks : st->dispA & ~kDispACornerMarks);
    st->dispB = (uint8_t)(rng() % 2 ? kDispBEditCopies : 0);
    if (rng() % 4 == 0) st->dispB |= kDispBStartMarks;
    if (rng() % 4 == 0) st->dispB |= kDispBPointInfo;
    if (rng() % 6 == 0) st->dispB |= kDispBSeamWidths;
    st->dispC = (uint8_t)(rng() % 6 == 0 ? kDispCEdgeLengths : 0);
    const int eMarks = rng() % 2 ? kRingVertexMarks : (int)(rng() % 5);
    if (eMarks == kRingUnselectedParts) {
      selectSome(rng, pat);
      gDragRedraw = (uint8_t)(rng() % 2);
    }
    gDrawingGraded = (uint8_t)(eMarks == kRingGradedNotches || rng() % 8 == 0);
    gDrawingCutLine = (uint8_t)(eMarks == kRingCurveMarks || rng() % 8 == 0);
    gDrawingLocked = (uint8_t)(rng() % 6 == 0);
    gHilitingEdge = (uint8_t)(rng() % 8 == 0);
    gFeedbackDrawing = (uint8_t)(rng() % 8 == 0);
    const short mode = aMode[rng() % 4];
    const bool grey = gDrawingLocked || rng() % 5 == 0;   /* locked patterns draw grey */
    const short penSize = (short)(rng() % 6 == 0 ? 2 : 1);
    const bool clipped = rng() % 4 == 0;
    const uint32_t seed = (uint32_t)rng();

    std::vector<uint32_t> aRaster[2];
    Point aPen[2];
    for (int pass = 0; pass < 2; pass++) {
      std::mt19937 bg(seed);
      background(bg);
      PenNormal();
      ForeColor(blackColor);
      if (clipped) {
        Rect clip = {150, 120, 260, 330};
        ClipRect(&clip);
      }
      PenMode(mode);
      PenSize(penSize, penSize);
      if (grey) PenPat(&gPatGray);
      RGBColor op = {0x9000, 0x5000, 0xC000};
      OpColor(&op);
      drawRing((*pat)->outline, eMarks, pass == 0);
      aRaster[pass] = raster();
      GetPen(&aPen[pass]);
      Rect all = {-32767, -32767, 32767, 32767};
      ClipRect(&all);
    }
    nBatched += aRaster[0] != std::vector<uint32_t>(aRaster[0].size(), kWhite);
    ASSERT_EQ(aRaster[0], aRaster[1]) << "trial " << trial << " marks " << eMarks << " mode "
                                      << mode << " zoom " << state()->zoom;
    EXPECT_EQ(aPen[0].h, aPen[1].h) << "trial " << trial;
    EXPECT_EQ(aPen[0].v, aPen[1].v) << "trial " << trial;
    dropInfo(pat);
    gDrawingGraded = gDrawingCutLine = gDrawingLocked = gHilitingEdge = gFeedbackDrawing = 0;
    gDragRedraw = 0;
    deletePat(pat, 1);
  }
  EXPECT_GT(nBatched, 80);
}

// While a picture records, the ring reaches it call for call as it did one by one.
TEST_F(RingDraw, ARecordedRingIsTheSamePicture) {
  std::mt19937 rng(5059);
  for (int trial = 0; trial < 12; trial++) {
    PatRec **pat = randomRing(rng, 5 + (int)(rng() % 80), 20 + (double)(rng() % 100));
    decorate(rng, pat);
    state()->dispA |= kDispACornerMarks;
    const int eMarks = trial % 3 == 2 ? kRingUnselectedParts : kRingVertexMarks;
    if (eMarks == kRingUnselectedParts) selectSome(rng, pat);
    PicHandle aPic[2];
    for (int pass = 0; pass < 2; pass++) {
      Rect frame = {0, 0, kWorldSize, kWorldSize};
      aPic[pass] = OpenPicture(&frame);
      ASSERT_NE(aPic[pass], nullptr);
      drawRing((*pat)->outline, eMarks, pass == 0);
      ClosePicture();
    }
    Size n = GetHandleSize((Handle)aPic[0]);
    ASSERT_EQ(n, GetHandleSize((Handle)aPic[1])) << "trial " << trial;
    EXPECT_EQ(memcmp(*aPic[0], *aPic[1], (size_t)n), 0) << "trial " << trial;
    KillPicture(aPic[0]);
    KillPicture(aPic[1]);
    dropInfo(pat);
    deletePat(pat, 1);
  }
}

}  // namespace
