// Erasing the moved selection in a window without offscreen layers: erased at an offset and
// drawn again the raster equals a fresh drawing; with names shown the region box grown by
// 5 pixels is cleared instead; layered windows are left alone; and every erase routine leaves
// the document exactly as it was.
#include <math.h>

#include "drawtest.h"
#include "geometry/bound.h"
#include "geometry/constrline.h"
#include "geometry/tests/splinetest.h"
#include "output/draw/cutlinedraw.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/movedraw.h"
#include "output/draw/overlays.h"
#include "output/draw/patdraw.h"
#include "patmodel/annot.h"
#include "patmodel/objkinds.h"
#include "patmodel/patlinks.h"
#include "patmodel/selmove.h"
#include "patmodel/tests/patsnapshot.h"
#include "platform/toolbox/regions.h"

namespace {

class MoveDraw : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    state()->zoom = 2.0;
  }
  void drawAll() {
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
      drawPat(p);
      drawCutLine(p);
      drawGradedOutlines(p);
    }
  }
  std::vector<double> numbers() {
    std::vector<double> n = snapDoc(gCurPatDoc).nums;
    for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = a->next)
      n.insert(n.end(), {(double)a->textRect.left, (double)a->textRect.top, a->rotCentre.x,
                         a->rotCentre.y});
    for (ConstrLineRec *c = (*(*gCurPatDoc)->objLists)->constrLines; c; c = c->next) n.push_back(c->c);
    return n;
  }
  void bulge(EdgeRec *e, double amount) {
    DPoint s = e->start->pos, t = e->end->pos;
    e->spline = fitNodes({s, makeDPt((s.x + t.x) / 2, (s.y + t.y) / 2 - amount), t});
    e->curveType = kCurveSpline;
  }
  /* The selection moved as the tools move it (whole patterns by their translation). */
  void moveSel(DPoint d) {
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
      if (isPatSelected(p, 1)) {
        (*p)->pendingOffset.x += d.x;
        (*p)->pendingOffset.y += d.y;
      } else {
        moveSelNodesOfPat(p, d);
      }
    }
  }
  /* A whole selected square, a partly selected one (a spline edge at the selected vertex) and
     an unselected one, apart from each other. */
  void build() {
    whole = squareAt(10, 10, 30);
    part = squareAt(80, 10, 40);
    still = squareAt(10, 100, 30);
    bulge(getNthNode((*part)->outline, 0)->outEdge, 6);
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) makePatRgn(p);
    selectPat(whole, 1);
    selectVertex(getNthNode((*part)->outline, 1), 1);
  }
  PatRec **whole = nullptr, **part = nullptr, **still = nullptr;
};

/* The screen shows the selection drawn at d from its place; erased at d and drawn again where
   it stands, the raster equals a fresh drawing, and the document is exactly as before. */
TEST_F(MoveDraw, ErasedAtAnOffsetAndRedrawnEqualsAFreshDrawing) {
  build();
  drawAll();
  const std::vector<uint32_t> fresh = raster();
  const DPoint d = makeDPt(7.5, -3.5);
  const std::vector<double> before = numbers();
  for (int inPlace = 0; inPlace < 2; inPlace++) {
    SCOPED_TRACE(inPlace);
    clear();
    const DPoint off = inPlace ? makeDPt(0, 0) : d;
    moveSel(off);
    drawAll();
    moveSel(makeDPt(-off.x, -off.y));
    eraseSelectionAt(off.x, off.y);
    drawAll();
    EXPECT_EQ(raster(), fresh) << "differing pixels";
  }
  /* Exactly, not merely within rounding: the erase moved nothing for good. */
  clear();
  drawAll();
  const std::vector<double> mid = numbers();
  eraseSelectionAt(d.x, d.y);
  EXPECT_EQ(numbers(), mid);
  (void)before;
}

/* With names shown the selected pattern's region box at the moved place, grown by 5 pixels,
   is cleared; a pixel just outside keeps its ink; only the drawn lines otherwise. */
TEST_F(MoveDraw, WithNamesShownTheGrownRegionBoxIsCleared) {
  build();
  state()->dispA |= kDispAPatNames;
  Rect all = {0, 0, kWorldSize, kWorldSize};
  ForeColor(blackColor);
  PaintRect(&all);
  const DPoint d = makeDPt(5, 5);
  eraseSelectionAt(d.x, d.y);
  Rect b;
  GetRegionBounds((*whole)->region, &b);
  const int left = (int)lround((b.left + d.x) * 2) - 5, top = (int)lround((b.top + d.y) * 2) - 5;
  const int right = (int)lround((b.right + d.x) * 2) + 5, bottom = (int)lround((b.bottom + d.y) * 2) + 5;
  EXPECT_FALSE(ink(left, top));
  EXPECT_FALSE(ink(right - 1, bottom - 1));
  EXPECT_FALSE(ink((left + right) / 2, (top + bottom) / 2));
  EXPECT_TRUE(ink(left - 1, top - 1));
  EXPECT_TRUE(ink(right, (top + bottom) / 2));

  state()->dispA &= (uint8_t)~kDispAPatNames;
  PaintRect(&all);
  eraseSelectionAt(d.x, d.y);
  EXPECT_TRUE(ink((left + right) / 2, (top + bottom) / 2));   /* inside: not a line */
}

/* A layered window redraws its layers: eraseSelectionAt leaves the raster untouched. */
TEST_F(MoveDraw, LayeredWindowsAreLeftAlone) {
  build();
  drawAll();
  const std::vector<uint32_t> before = raster();
  gBufferedDrawing = 1;
  eraseSelectionAt(4, 4);
  gBufferedDrawing = 0;
  EXPECT_EQ(raster(), before);
}

/* Every erase routine leaves positions, vertices, splines, annotations and construction lines
   exactly as they were, also with followers, a rotated annotation and odd offsets. */
TEST_F(MoveDraw, EveryEraseRoutineLeavesTheDocumentAsItWas) {
  build();
  PatRec **copy = addLinkedCopy(whole, copyBound((*whole)->outline, nullptr), 1, 0, 0);
  ASSERT_NE(copy, nullptr);
  deselectPat(copy, 1);
  AnnotRec *a = newAnnot();
  SetRect(&a->textRect, 20, 20, 40, 30);
  addAnnotToDoc(gCurPatDoc, a);
  deselectAnnot(a, 1);
  ASSERT_EQ(attachAnnotToPat(a, whole, 0), 1);
  a->rotCentre = makeDPt(30.3, 25.7);
  AnnotRec *sel = newAnnot();
  SetRect(&sel->textRect, 150, 150, 170, 160);
  addAnnotToDoc(gCurPatDoc, sel);
  ConstrLineRec *l = newConstrLine(0.6, 0.8, -50.123);
  (*(*gCurPatDoc)->objLists)->constrLines = l;
  l->flags |= kObjSel1;
  (*part)->attrs |= kAttrLocked;
  const std::vector<double> before = numbers();
  const double offsets[][2] = {{0.1, 0.3}, {-3.7, 2.25}, {0.00005, 0}, {1e-3, -1e-3}};
  for (const auto &o : offsets) {
    eraseSelectionAt(o[0], o[1]);
    eraseFollowersAt(whole, o[0], o[1]);
    eraseMovedPartsAt(part, o[0], o[1]);
    eraseSelAnnotsAt((*(*gCurPatDoc)->objLists)->annots, makeDPt(o[0], o[1]));
    eraseSelConstrLinesAt(l, makeDPt(o[0], o[1]));
    EXPECT_EQ(numbers(), before) << o[0] << " " << o[1];
  }
  eraseLockedPats();
  EXPECT_EQ(numbers(), before);
  EXPECT_EQ(gErasingPat, 0);
  EXPECT_EQ(gNoColorChange, 0);
}

/* The moving parts drawn twice in exclusive-or leave the raster as it was. */
TEST_F(MoveDraw, MovingFeedbackTwiceIsTheIdentity) {
  build();
  drawAll();
  const std::vector<uint32_t> before = raster();
  xorMovingFeedback();
  EXPECT_NE(raster(), before);
  xorMovingFeedback();
  EXPECT_EQ(raster(), before);
}

}  // namespace
