// The shape tools from posted clicks: rectangles and circles checked against their geometry
// (corners, points on the circle), the degenerate drags that add nothing, and the second
// point on an outline with its beeps.
#include "tooltest.h"

#include <math.h>

#include "design/tools/drawtoolcmds.h"
#include "design/tools/shapetools.h"
#include "design/tools/snapping.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "patmodel/patview.h"

namespace {

// Each test posts the second click first and then calls the tool, which takes that point from the
// event queue, while the first point is passed in directly. The shape tests read the result back
// from the head of the document's pattern list and compare it with positions worked out from the
// click's own view pixel, converted to model units. The outline tests call the tracking routine
// itself and check the edge it returns, the snap mode it reports or the last beep.
class ShapeToolTest : public ToolTest {};

// One pixel in each direction is enough: {60, 0} makes nothing, {60, 1} makes a pattern. The
// negative case drags backwards and must still give a counterclockwise outline.
TEST_F(ShapeToolTest, RectangleNeedsWidthAndHeightAndHasTheDraggedCorners) {
  struct Case {
    int dh, dv, made;
  } cases[] = {{60, 0, 0}, {0, 40, 0}, {0, 0, 0}, {60, 1, 1}, {-50, -30, 1}, {1, 70, 1}};
  for (const Case &k : cases) {
    // Folds both offsets into one number for the failure output, so {60, 1} shows as 60001.
    SCOPED_TRACE(k.dh * 1000 + k.dv);
    const long before = patCount();
    const DPoint a = makeDPt(120, 110);
    const DPoint b = besides(a, k.dh, k.dv);
    click(b);
    CmdArgsRec args = {};
    args.mode = 1;
    args.pt1 = a;
    EXPECT_EQ(patToolCmd(args), k.made);
    ASSERT_EQ(patCount(), before + k.made);
    if (!k.made) continue;
    PatRec **p = (*gCurPatDoc)->firstPat;
    ASSERT_EQ(vertexCount(p), 4);
    DPoint bm;
    viewPtToModel(viewOf(b), &bm);
    const double x0 = fmin(a.x, bm.x), x1 = fmax(a.x, bm.x), y0 = fmin(a.y, bm.y), y1 = fmax(a.y, bm.y);
    int corners = 0;
    for (VertexRec *v = (*p)->outline;;) {
      // Exact comparison works because the tool's corner and bm come from the same pixel.
      const bool onX = v->pos.x == x0 || v->pos.x == x1, onY = v->pos.y == y0 || v->pos.y == y1;
      corners += onX && onY;
      if ((v = v->next) == (*p)->outline) break;
    }
    EXPECT_EQ(corners, 4);
    EXPECT_TRUE(isPatCcw(p));
  }
}

TEST_F(ShapeToolTest, CircleOnePixelFromTheCentreIsMadeAndLiesOnTheCircle) {
  struct Case {
    int dh, dv, made;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, -1, 1}, {-1, 1, 1}, {40, 25, 1}};
  double left = 60;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.dh * 1000 + k.dv);
    const long before = patCount();
    /* Each circle away from the last: with snapping off a click near a vertex lands on it. */
    const DPoint c = makeDPt(left += 60, 180);
    const DPoint e = besides(c, k.dh, k.dv);
    click(e);
    CmdArgsRec args = {};
    args.mode = 2;
    args.pt1 = c;
    EXPECT_EQ(patToolCmd(args), k.made);
    ASSERT_EQ(patCount(), before + k.made);
    if (!k.made) continue;
    DPoint em;
    viewPtToModel(viewOf(e), &em);
    const double r = sqrt(distSqDPt(c, em));
    PatRec **p = (*gCurPatDoc)->firstPat;
    ASSERT_EQ(vertexCount(p), 4);
    VertexRec *v = (*p)->outline;
    // The outline must start at the smallest y and go on through the largest x, so a circle that
    // begins at another quarter fails even if its shape is right.
    const DPoint expect[4] = {{c.x, c.y - r}, {c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}};
    for (int i = 0; i < 4; i++, v = v->next) {
      EXPECT_NEAR(v->pos.x, expect[i].x, 1e-9 + r * 1e-9);
      EXPECT_NEAR(v->pos.y, expect[i].y, 1e-9 + r * 1e-9);
      EdgeRec *edge = v->outEdge;
      ASSERT_EQ(edge->curveType, kCurveSpline);
      const SplineRec *s = edge->spline;
      const long n = GetHandleSize(s->pts) / (long)sizeof(DPoint);
      // With only its two ends an arc would pass the radius check below without being curved at
      // all.
      ASSERT_GT(n, 2);
      for (long j = 0; j < n; j++) {
        const DPoint q = ((const DPoint *)*s->pts)[j];
        // The slack grows with the circle: 0.002 for a radius of 1, about 0.094 for the radius of
        // 47.2 that {40, 25} gives at one unit to the pixel.
        EXPECT_NEAR(sqrt(distSqDPt(c, q)), r, r * 0.002) << "edge " << i << " point " << j;
      }
    }
  }
}

TEST_F(ShapeToolTest, OutlinePointSnapsToTheVertexExactlyWithSnappingOff) {
  PatRec **a = addPat({{100, 100}, {220, 100}, {220, 200}, {100, 200}});
  setPatOffset(a, 7, 3);
  makePatRgn(a);
  const DPoint vertex = makeDPt(220 + 7, 100 + 3);
  // About 3.6 pixels from the corner, so the exact equality below can only come from capturing the
  // vertex, not from the click itself.
  const DPoint near = besides(vertex, -3, 2);
  click(near);
  DPoint out;
  long seg = -1;
  int32_t mode = -1;
  EdgeRec *edge = trackOutlinePoint(makeDPt(150 + 7, 100 + 3), nullptr, &out, &seg, &mode, 0);
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->owner, a);
  EXPECT_EQ(out.x, vertex.x);
  EXPECT_EQ(out.y, vertex.y);
  EXPECT_EQ(mode, 5);
  /* Off the ends, the point is projected onto the edge. */
  const DPoint mid = besides(makeDPt(220 + 7, 150 + 3), 2, 0);
  click(mid);
  edge = trackOutlinePoint(makeDPt(150 + 7, 100 + 3), nullptr, &out, &seg, &mode, 0);
  ASSERT_NE(edge, nullptr);
  // The right edge stands at 220 + 7 = 227, so the click two pixels beside it has to lose its
  // offset.
  EXPECT_NEAR(out.x, 227.0, 1e-9);
  EXPECT_EQ(mode, kSnapOff);
}

TEST_F(ShapeToolTest, OutlinePointOnAnotherPatternBeepsAndEndsWithSnappingOff) {
  PatRec **a = addPat({{100, 100}, {200, 100}, {200, 200}, {100, 200}});
  PatRec **b = addPat({{300, 100}, {400, 100}, {400, 200}, {300, 200}});
  makePatRgn(a);
  makePatRgn(b);
  // Passing an edge of a restricts the second point to a's outline; the test above passes null and
  // accepts the edge it finds.
  EdgeRec *required = (*a)->outline->outEdge;
  click(makeDPt(300, 150));  /* b's left edge */
  DPoint out;
  long seg;
  int32_t mode;
  EXPECT_EQ(trackOutlinePoint(makeDPt(150, 100), required, &out, &seg, &mode, 0), nullptr);
  EXPECT_EQ(gLastBeepMessage, kBeepOtherPattern);
  /* Nowhere near an outline: beep 5. */
  clearBeepLog();
  click(makeDPt(250, 300));
  EXPECT_EQ(trackOutlinePoint(makeDPt(150, 100), required, &out, &seg, &mode, 0), nullptr);
  EXPECT_EQ(gLastBeepMessage, kBeepNoEdge);
}

}  // namespace
