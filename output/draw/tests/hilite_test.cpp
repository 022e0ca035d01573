// Selection highlights, construction lines, annotations and the window overlays, on the
// offscreen raster.
#include "drawtest.h"

#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "output/draw/hilite.h"
#include "output/draw/overlays.h"
#include "output/draw/patdraw.h"
#include "patmodel/annot.h"
#include "patmodel/imageobj.h"
#include "patmodel/innerpts.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "platform/toolbox/regions.h"

namespace {

// Draws highlights, construction lines, annotations and overlays into the fixture's raster and
// checks them by counting ink in chosen rows and boxes. The helpers build objects and link them
// into the current document, where hiliteSelection finds them; some tests call one drawing routine
// directly to keep other ink out. Highlights are drawn in a way that cancels itself, so several
// tests draw twice and expect the earlier raster back. At zoom 1 pattern points match pixels,
// while the ruler and plot frame sizes are scaled by 5.
class HiliteTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    Rect r = {0, 0, kWorldSize, kWorldSize};
    ClipRect(&r);
  }
  // The line is a*x + b*y + c = 0, so (0, 1, -200) is y = 200. It goes to the head of the list,
  // which makes the last line created the first one drawn.
  ConstrLineRec *line(double a, double b, double c, bool selected) {
    ConstrLineRec *l = newConstrLine(a, b, c);
    DocObjLists *lists = *(*gCurPatDoc)->objLists;
    l->next = lists->constrLines;
    lists->constrLines = l;
    if (!selected) l->flags &= (uint16_t)~kObjSel1;
    return l;
  }
  AnnotRec *annot(short left, short top, short right, short bottom, const char *text) {
    AnnotRec *a = newAnnot();
    SetRect(&a->textRect, left, top, right, bottom);
    // The length leaves out the terminating zero, but the buffer and the copy include it.
    a->textLen = (int32_t)strlen(text);
    a->text = (char *)NewPtr(a->textLen + 1);
    memcpy(a->text, text, (size_t)a->textLen + 1);
    addAnnotToDoc(gCurPatDoc, a);
    return a;
  }
  ImageObjRec *image(double x0, double y0, double x1, double y1) {
    ImageObjRec *img = newImageObj();
    img->bounds = DRect{x0, y0, x1, y1};
    addImageObjToDoc(gCurPatDoc, img);
    return img;
  }
  // Both ends are inclusive, so equal values give a box one pixel wide or high.
  long inkInBox(int h0, int v0, int h1, int v1) const {
    long n = 0;
    for (int v = v0; v <= v1; v++) n += inkOnRow(v, h0, h1);
    return n;
  }
};

}  // namespace

TEST_F(HiliteTest, TwiceRestoresTheRasterWithEveryHighlightKind) {
  state()->dispA |= kDispACornerMarks | kDispAConstrLines | 0x02;
  PatRec **p = squareAt(20, 20, 100);
  VertexRec *o = (*p)->outline;
  selectVertex(o, 1);                              /* corner: ring and disc */
  selectMarkVertex(getNthNode(o, 1), 1);           /* marked: slash */
  VertexRec *n = notchAt(p, 2, makeDPt(120, 140), 1);
  selectVertex(n, 1);                              /* notch: disc */
  selectVertex(addPatPoint(70, 70, p), 1);         /* inner point: ring */
  line(0, 1, -200, true);                          /* construction line: squares */
  annot(200, 40, 300, 80, "label");                /* annotation: box handles */
  image(200, 250, 300, 350);                       /* image: corner discs */
  // The pattern is drawn before the snapshot, so the highlights have ink beneath them to restore
  // as well as blank ground.
  drawPat(p);
  const std::vector<uint32_t> before = raster();
  hiliteSelection(gCurPatDoc);
  const std::vector<uint32_t> lit = raster();
  EXPECT_NE(lit, before);
  /* Something of each kind is lit. */
  EXPECT_NE(pixel(20, 20), before[20 * kWorldSize + 20]);      /* disc at the corner */
  // The boxes are a few pixels wide so that they test where a handle is, not its exact shape.
  EXPECT_GT(inkInBox(195, 35, 205, 45), 0);                     /* annotation handle */
  EXPECT_GT(inkInBox(196, 246, 204, 254), 0);                   /* image corner disc */
  EXPECT_GT(inkInBox(8, 196, 14, 204), 0);                      /* line square 10 in */
  // The line's other square sits 10 in from the right edge, at 400 - 10 = 390.
  EXPECT_GT(inkInBox(385, 196, 392, 204), 0);
  hiliteSelection(gCurPatDoc);
  EXPECT_EQ(raster(), before);
}

TEST_F(HiliteTest, HandlesOnlyWithinReachOfTheOrigin) {
  for (double offset : {30990.0, 31000.0}) {
    SCOPED_TRACE(offset);
    clear();
    // The pending offset cancels the shift, 50 - 30990 + 30990 = 50, so in both rounds the corner
    // falls on pixel 50. Only the size of the offset differs, and at 31000 the handle is left out.
    PatRec **p = addPat({{50 - offset, 50}, {80 - offset, 50}, {80 - offset, 80}});
    (*p)->pendingOffset = makeDPt(offset, 0);
    selectVertex((*p)->outline, 1);
    hiliteSelection(gCurPatDoc);
    EXPECT_EQ(inkInBox(40, 40, 60, 60) > 0, offset < 31000.0);
    hiliteSelection(gCurPatDoc);
    EXPECT_EQ(inkCount(), 0);
    // Deleted so that the next round's highlighting meets only its own pattern.
    deletePat(p, 1);
  }
}

TEST_F(HiliteTest, InnerPointRingAndReferencePoint) {
  state()->zoom = 2;  /* 10 pixels to the centimetre: ring radius 4 */
  PatRec **p = squareAt(0, 0, 150);
  VertexRec *pt = addPatPoint(50, 50, p);
  selectVertex(pt, 1);
  VertexRec *ref = addPatRefPoint(p);
  selectVertex(ref, 1);
  // Called directly, so no corner highlights add ink. The point at 50 is drawn at 50 x 2 = 100,
  // and a radius of 4 puts the ring's right side at 104.
  hiliteSelInnerPoints((*p)->innerPoints);
  EXPECT_GT(inkOnRow(100, 103, 106), 0);  /* the ring's right side at 100 + 4 */
  EXPECT_EQ(inkOnRow(100, 100, 101), 0);  /* open in the middle */
  EXPECT_EQ(inkInBox(0, 0, 20, 20), 0);   /* nothing for the reference point */
}

TEST_F(HiliteTest, FreeImagesKeepHighlightsBesideAnAttachedFirstImage) {
  PatRec **p = squareAt(0, 0, 50);
  ImageObjRec *freeImg = image(200, 200, 300, 300);
  ImageObjRec *attached = image(100, 100, 150, 150);  /* now the list's first */
  attached->flags |= kImageAttached;
  attached->owner = p;
  ASSERT_EQ((*(*gCurPatDoc)->objLists)->images, attached);
  ASSERT_TRUE(isImageSelected(freeImg, 1) && isImageSelected(attached, 1));
  // With this option off an attached image gets no highlight. As it is first in the list, the loop
  // must step over it and still reach the free one.
  state()->dispB &= (uint8_t)~kDispBEditCopies;
  hiliteSelImages(attached);
  EXPECT_GT(inkInBox(196, 196, 204, 204), 0);
  // The box reaches 5 pixels beyond the image, so it would also catch its corner discs.
  EXPECT_EQ(inkInBox(95, 95, 155, 155), 0);
}

TEST_F(HiliteTest, ConstructionLinesCurrentLastAndNoSlant) {
  state()->dispA |= kDispAConstrLines;
  line(0, 1, -100, false);                     /* y = 100 */
  ConstrLineRec *v = line(1, 0, -100, false);  /* x = 100, first in the list */
  v->flags |= 0x08;                            /* marked: colour 7 */
  /* In list order the horizontal line is drawn after the vertical one and lies on top. */
  drawConstrLines(v, 1, 1);
  EXPECT_TRUE(shows(100, 100, gPenColors[5]));
  EXPECT_EQ(inkOnRow(100, 0, kWorldSize - 1), kWorldSize);
  // The rows above and below are checked only up to 90, because the vertical line at 100 crosses
  // them. A line tilted by one pixel would leave ink there.
  EXPECT_EQ(inkOnRow(99, 0, 90) + inkOnRow(101, 0, 90), 0);  /* no slant */
  /* The current line is drawn last, over every other. */
  state()->curConstrLine = v;
  clear();
  drawConstrLines(v, 1, 1);
  // The same crossing pixel now shows the vertical line's colour, although that line is still
  // first in the list.
  EXPECT_TRUE(shows(100, 100, gPenColors[7]));
  EXPECT_EQ(inkOnRow(100, 0, kWorldSize - 1), kWorldSize);
  state()->curConstrLine = nullptr;
  clear();
  ConstrLineRec *away = line(0, 1, 1000, false);  /* y = -1000: misses */
  drawConstrLine(away);
  EXPECT_EQ(inkCount(), 0);
}

TEST_F(HiliteTest, AnnotationsHiddenDimmedAttachedColouredOrAbsent) {
  state()->dispB |= kDispBEditCopies;
  AnnotRec *a = annot(50, 50, 250, 110, "WWWWWW");
  deselectAnnot(a, 1);
  drawAnnotInView(a);
  const long plain = inkCount();
  ASSERT_GT(plain, 0);
  clear();
  a->flags |= kObjHideCmd;
  drawAnnotInView(a);
  // Hiding by command dims the text instead of removing it, so some ink must remain, but less than
  // before.
  EXPECT_LT(inkCount(), plain);
  EXPECT_GT(inkCount(), 0);
  a->flags &= (uint16_t)~kObjHideCmd;
  clear();
  PatRec **p = squareAt(0, 0, 10);
  a->flags |= kAnnotAttached;
  a->owner = p;
  drawAnnotInView(a);
  // Glyph shapes depend on the font, so the whole text box is searched for one pixel in the copy
  // colour.
  bool coloured = false;
  for (int v = 50; v < 110 && !coloured; v++)
    for (int x = 50; x < 250 && !coloured; x++) coloured = shows(x, v, gPenColors[kPenCopy]);
  EXPECT_TRUE(coloured);
  clear();
  // Attached annotations are shown only while this option is on.
  state()->dispB &= (uint8_t)~kDispBEditCopies;
  drawAnnotInView(a);
  EXPECT_EQ(inkCount(), 0);
  a->flags &= (uint16_t)~kAnnotAttached;
  a->owner = nullptr;
}

TEST_F(HiliteTest, RulerOriginCross) {
  drawRulerOriginCross(makeDPt(0, 0));
  EXPECT_EQ(inkCount(), 0);
  drawRulerOriginCross(makeDPt(10, 20));  /* 50, 100 pixels at zoom 1 */
  // A third of the side, 133 pixels, is enough to prove a line right across and also accepts a
  // broken one.
  EXPECT_GT(inkOnRow(100, 0, kWorldSize - 1), kWorldSize / 3);
  EXPECT_GT(inkInBox(50, 0, 50, kWorldSize - 1), kWorldSize / 3);
  EXPECT_EQ(inkOnRow(120, 0, 40), 0);
}

TEST_F(HiliteTest, PlotFrameDivisionsFollowBothSteps) {
  // At 5 pixels a unit, width 10 gives a line every 50 pixels and length 20 one every 100. A width
  // of 0 suppresses both kinds, while a length of 0 drops only the page lines.
  struct Case {
    double width, length;
    bool widthLines, lengthLines;
  } cases[] = {{10, 20, true, true}, {0, 20, false, false}, {10, 0, true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.length);
    clear();
    /* Along x: paper-width lines across every 50 pixels (the last on the bottom side), page
       lines down every 100. */
    PlotFrameSpec spec = {makeDPt(0, 0), makeDPt(300, 200), 1, c.width, c.length};
    drawPlotAreaFrameFor(&spec);
    EXPECT_GT(inkOnRow(0, 20, 120), 0);  /* the frame */
    // The run stops at 90, short of the page line at 100, so only a width line can put ink here.
    // Row 75 and column 60 lie between divisions and must stay blank.
    EXPECT_EQ(inkOnRow(50, 20, 90) > 0, c.widthLines);
    EXPECT_EQ(inkOnRow(75, 20, 90), 0);
    EXPECT_EQ(inkInBox(100, 20, 101, 40) > 0, c.lengthLines);
    EXPECT_EQ(inkInBox(60, 20, 61, 40), 0);
  }
  clear();
  // Equal corners make an empty area, for which not even the frame is drawn.
  PlotFrameSpec none = {makeDPt(10, 10), makeDPt(10, 10), 1, 10, 20};
  drawPlotAreaFrameFor(&none);
  EXPECT_EQ(inkCount(), 0);
}

TEST_F(HiliteTest, TracePolylineTogglesOff) {
  DocStateRec *st = state();
  st->pointList = NewHandle(3 * sizeof(DPoint));
  ((DPoint *)*st->pointList)[0] = makeDPt(10, 10);
  ((DPoint *)*st->pointList)[1] = makeDPt(100, 10);
  ((DPoint *)*st->pointList)[2] = makeDPt(100, 100);
  // The count must match the three points the handle was sized for.
  st->pointCount = 3;
  drawTracePolyline();
  // The first segment covers the whole run of 71 pixels; asking for more than 60 leaves room for
  // small gaps.
  EXPECT_GT(inkOnRow(10, 20, 90), 60);
  drawTracePolyline();
  EXPECT_EQ(inkCount(), 0);
}
