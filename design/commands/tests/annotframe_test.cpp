// The frame handles of an annotation in a real (headless) pattern window: drawn twice they
// leave the raster as it was, the hit radius, resizing and turning by the drag procedures, a
// frame without width, and the whole drag as command 89 with posted mouse events.
#include "design/commands/tests/annotfixture.h"

#include <math.h>

#include "design/commands/annotframe.h"
#include "design/tools/rubberband.h"
#include "design/tools/selection.h"
#include "geometry/lines.h"
#include "services/menubar/cmdtrace.h"
#include "shell/views/zoom.h"

namespace {

class AnnotFrameTest : public AnnotTest {
 protected:
  /* An annotation, selected, with its frame handles on. */
  AnnotRec *framed(short x, short y) {
    AnnotRec *a = addText("Front", x, y);
    selectAnnot(a, 1);
    enterView();
    EXPECT_EQ(enterAnnotFrameEdit(), 1);
    return a;
  }
  Point *handles() { return (Point *)*state()->pointList; }
  Point windowOf(Point model) { return viewOf(makeDPt(model.h, model.v)); }
  /* The handle dragged by (dh, dv) window pixels through the procedure's three phases. */
  FrameDragRec *drag(int32_t index, int dh, int dv, bool rotate = false) {
    enterView();
    Point at = windowOf(handles()[index]), offset;
    FrameDragRec *d = rotate ? hitFrameRotate(&at, &offset) : hitFrameResize(&at, &offset);
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    const Point to = {(short)(at.v + dv), (short)(at.h + dh)};
    d->proc(d, at, 1);
    d->proc(d, to, 2);
    d->proc(d, to, 3);
    return d;
  }
  long traced(const char *zName) {
    long n = 0;
    for (long i = 0; i < cmdTraceCount(); i++)
      if (const CmdTraceRec *r = cmdTraceAt(i)) n += strcmp(r->name, zName) == 0;
    return n;
  }
};

TEST_F(AnnotFrameTest, HandlesGoRoundTheFrameAndDrawnTwiceLeaveTheRaster) {
  AnnotRec *a = addText("Front", 60, 40);
  selectAnnot(a, 1);
  updatePWindow(w, 0);
  settle();
  enterView();
  ASSERT_EQ(enterAnnotFrameEdit(), 1);
  ASSERT_EQ(state()->editMode, kModeFrameEdit);
  ASSERT_EQ(state()->pointCount, kFrameHandles);
  EXPECT_EQ(state()->tool, 0);
  EXPECT_EQ(state()->groupTool[kFrameRotateGroup], kFrameRotateTool);
  const Rect f = a->textRect;
  const Point *h = handles();
  const short midH = (short)((f.left + f.right) / 2), midV = (short)((f.top + f.bottom) / 2);
  const Point want[kFrameHandles] = {{f.top, f.left},    {f.top, midH},      {f.top, f.right},
                                     {midV, f.right},    {f.bottom, f.right}, {f.bottom, midH},
                                     {f.bottom, f.left}, {midV, f.left}};
  for (int k = 0; k < kFrameHandles; k++) {
    EXPECT_EQ(h[k].h, want[k].h) << k;
    EXPECT_EQ(h[k].v, want[k].v) << k;
  }
  const std::vector<uint32_t> shown = viewPixels();
  drawModeFrameHandles();
  const std::vector<uint32_t> plain = viewPixels();
  EXPECT_GT(differing(plain, shown), 40) << "eight squares and their outline";
  drawModeFrameHandles();
  EXPECT_EQ(differing(shown, viewPixels()), 0);
  EXPECT_EQ(exitAnnotFrameEdit(), 0);
  EXPECT_EQ(state()->editMode, 0);
  EXPECT_EQ(state()->pointCount, 0);
  EXPECT_EQ(state()->pointList, nullptr);
  EXPECT_EQ(differing(plain, viewPixels()), 0) << "ending the mode takes the handles off";
}

// Within 6 window pixels a handle is hit: 6 misses, 5.9 hits, at any zoom.
TEST_F(AnnotFrameTest, AHandleIsHitWithinSixPixels) {
  framed(60, 40);
  struct Case {
    double zoom;
    short h;    /* handle 0's model h (v 0) */
    short at;   /* the click's window h (v 0) */
    int hit;
  } const aCase[] = {{1.0, 10, 16, 0}, {1.0, 10, 15, 1}, {1.1, 1, 7, 1} /* 1.1 away: 5.9 */,
                     {1.1, 0, 6, 0}, {2.0, 10, 25, 1}, {2.0, 10, 26, 0}};
  for (const Case &c : aCase) {
    state()->zoom = c.zoom;
    for (int k = 0; k < kFrameHandles; k++) handles()[k] = Point{-1000, -1000};
    handles()[0] = Point{0, c.h};
    int32_t index = -1;
    EXPECT_EQ(findFrameHandle(Point{0, c.at}, &index), c.hit) << c.zoom << " " << c.at;
    if (c.hit) {
      EXPECT_EQ(index, 0);
    }
  }
  state()->zoom = 1.0;
}

// The right edge's handle changes only the width; the top-left one dragged past the
// bottom-right corner turns the frame over and becomes its bottom-right handle; at zoom 2 a
// drag of 20 pixels moves a handle 10 model units.
TEST_F(AnnotFrameTest, ResizingByTheHandles) {
  AnnotRec *a = framed(60, 40);
  const Rect f = a->textRect;
  const int width = f.right - f.left, height = f.bottom - f.top;
  FrameDragRec *d = drag(3, 20, 7);
  ASSERT_NE(d, nullptr);
  EXPECT_DOUBLE_EQ(d->sy, 1.0) << "the right edge changes no height";
  EXPECT_DOUBLE_EQ(d->sx, (width + 20.0) / width);
  EXPECT_DOUBLE_EQ(a->hScale, (width + 20.0) / width);
  EXPECT_DOUBLE_EQ(a->vScale, 1.0);

  exitAnnotFrameEdit();
  AnnotRec *b = framed(200, 150);
  const Rect g = b->textRect;
  const int gw = g.right - g.left, gh = g.bottom - g.top;
  d = drag(0, gw + 10, gh + 4);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->moveRight && d->moveBottom) << "the dragged corner is the bottom-right now";
  EXPECT_FALSE(d->moveLeft || d->moveTop);
  EXPECT_EQ(d->frame.left, g.right);
  EXPECT_EQ(d->frame.top, g.bottom);
  EXPECT_EQ(d->frame.right, g.right + 10);
  EXPECT_EQ(d->frame.bottom, g.bottom + 4);
  EXPECT_NEAR(d->sx, 10.0 / gw, 1e-12);
  EXPECT_NEAR(d->sy, 4.0 / gh, 1e-12);

  exitAnnotFrameEdit();
  setZoom(2.0, 0, Point{0, 0});
  AnnotRec *c = framed(100, 260);
  const Rect k = c->textRect;
  d = drag(4, 20, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->frame.right, k.right + 10);
  EXPECT_EQ(d->frame.bottom, k.bottom);
  (void)height;
}

// A frame without width or height keeps that factor at 1: no division by zero.
TEST_F(AnnotFrameTest, AFrameWithoutWidthResizesWithoutInfinity) {
  AnnotRec *a = framed(60, 40);
  exitAnnotFrameEdit();
  a->textRect.right = a->textRect.left;  /* as a damaged file may hold it */
  a->textRect.bottom = a->textRect.top;
  enterView();
  ASSERT_EQ(enterAnnotFrameEdit(), 1);
  FrameDragRec *d = drag(4, 20, 10);
  ASSERT_NE(d, nullptr);
  EXPECT_DOUBLE_EQ(d->sx, 1.0);
  EXPECT_DOUBLE_EQ(d->sy, 1.0);
  EXPECT_TRUE(std::isfinite(a->hScale) && std::isfinite(a->vScale));
  EXPECT_DOUBLE_EQ(a->hScale, 1.0);
}

// Turning with tool 1001: the text turns as its handles did; turned back to 0 it keeps its
// rotated flag.
TEST_F(AnnotFrameTest, TurningFollowsTheHandlesAndTurningBackKeepsTheFlag) {
  AnnotRec *a = framed(100, 100);
  state()->tool = kFrameRotateTool;
  const Point centre = {handles()[7].v, handles()[1].h};
  const Point top = handles()[1];
  const int r = centre.v - top.v;
  /* Handle 1 (above the centre) dragged to the right of the centre: a quarter turn. */
  FrameDragRec *d = drag(1, r, r, true);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(a->flags & kAnnotRotated);
  EXPECT_NEAR(a->rotCos, 0.0, 1e-9);
  double x = 0, y = 0;
  rotateDPtAbout(makeDPt(centre.h, centre.v), makeDPt(top.h, top.v), a->rotCos, a->rotSin, &x, &y);
  EXPECT_NEAR(x, centre.h + r, 1e-6) << "the text turned the way the handle went";
  EXPECT_NEAR(y, centre.v, 1e-6);
  exitAnnotFrameEdit();
  enterView();
  ASSERT_EQ(enterAnnotFrameEdit(), 1);
  state()->tool = kFrameRotateTool;
  /* The turn undone by dragging handle 1 of the turned frame's bounds back a quarter. */
  const Point c2 = {handles()[7].v, handles()[1].h};
  const Point right = handles()[3];
  const int r2 = right.h - c2.h;
  d = drag(3, -r2, -r2, true);
  ASSERT_NE(d, nullptr);
  EXPECT_NEAR(a->rotCos, 1.0, 1e-9);
  EXPECT_NEAR(a->rotSin, 0.0, 1e-9);
  EXPECT_TRUE(a->flags & kAnnotRotated) << "the flag stays";
}

// The whole drag as command 89 at zoom 2 from posted mouse events: the scales change, the
// mode comes back around the new frame, Undo gives the old frame back (with the mode), and a
// click that misses every handle records nothing and ends the mode.
TEST_F(AnnotFrameTest, ADragIsOneCommandAndAMissedClickEndsTheMode) {
  setZoom(2.0, 0, Point{0, 0});
  AnnotRec *a = framed(60, 40);
  const double h0 = a->hScale, v0 = a->vScale;
  const Point corner = handles()[4];
  const DPoint from = makeDPt(corner.h, corner.v);
  const DPoint to = besides(from, 20, 10);
  move(to);
  up(to);
  const Point at = viewOf(from);
  Point origin;
  GetOrigin(&origin);
  const Point local = {(short)(at.v - origin.v), (short)(at.h - origin.h)};
  SetOrigin(0, 0);  /* clicks come in the window's own coordinates */
  clearCmdTrace();
  EXPECT_EQ(clickInEditMode(local, kModeFrameEdit, 0), 1);
  EXPECT_EQ(undoCount(), 1);
  EXPECT_EQ(gDragKind, kDragFrameResize);
  ASSERT_EQ(annotCount(), 1);
  a = firstAnnot();
  EXPECT_GT(a->hScale, h0);
  EXPECT_GT(a->vScale, v0);
  EXPECT_EQ(state()->editMode, kModeFrameEdit) << "the handles show round the new frame";
  EXPECT_EQ(handles()[4].h, a->textRect.right);
  EXPECT_EQ(traced("exitAnnotFrameEdit"), 1);

  ASSERT_EQ(undoCmd(gCurPatDoc), 1);
  a = firstAnnot();
  EXPECT_DOUBLE_EQ(a->hScale, h0);
  EXPECT_DOUBLE_EQ(a->vScale, v0);
  EXPECT_EQ(state()->editMode, kModeFrameEdit) << "Undo enters the mode again";

  const long records = undoCount();
  enterView();
  const Point missAt = viewOf(makeDPt(400, 300));
  SetOrigin(0, 0);
  clearCmdTrace();
  EXPECT_EQ(clickInEditMode(Point{(short)(missAt.v - origin.v), (short)(missAt.h - origin.h)},
                            kModeFrameEdit, 0), 0);
  EXPECT_EQ(state()->editMode, 0);
  EXPECT_EQ(traced("exitAnnotFrameEdit"), 1);
  EXPECT_EQ(undoCount(), records) << "nothing recorded";
}

// Every way out of the mode runs its finishing routine once: a missed click (above), another
// tool, and an exit from outside; choosing an arrow or tool 1001 starts the mode again.
TEST_F(AnnotFrameTest, EveryWayOutFinishesOnce) {
  framed(60, 40);
  clearCmdTrace();
  restartAnnotFrameEdit();
  EXPECT_EQ(traced("exitAnnotFrameEdit"), 1);
  EXPECT_EQ(state()->editMode, kModeFrameEdit);
  clearCmdTrace();
  EXPECT_EQ(exitEditMode(), 1);
  EXPECT_EQ(traced("exitAnnotFrameEdit"), 1);
  EXPECT_EQ(exitAnnotFrameEdit(), 0) << "with the mode over it only answers";
  EXPECT_EQ(traced("exitAnnotFrameEdit"), 1);
  deselectAll(gCurPatDoc, 1);
  EXPECT_EQ(enterAnnotFrameEdit(), 0) << "nothing selected: no mode";
  EXPECT_EQ(state()->editMode, 0);
}

}  // namespace
