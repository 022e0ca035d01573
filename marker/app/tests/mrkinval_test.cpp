// The redraw requests and exclusive-or figures of marker editing: the measure line and the
// working polyline drawn twice leave every pixel as it was, close ends share one square, and
// the selection's request reaches only what is selected.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "editfixture.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/offscreen.h"
#include "services/menubar/cmdtrace.h"

namespace {

/* A 32-bit world with something drawn in it, current while the test runs. */
struct World {
  World() {
    SetRect(&bounds, 0, 0, 160, 120);
    EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld((CGrafPtr)world, nullptr);
    Rect r;
    SetRect(&r, 20, 20, 90, 70);
    PaintRect(&r);  /* so that exclusive-or has both colours to turn */
  }
  ~World() {
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
  }
  std::vector<uint8_t> pixels() const {
    PixMapHandle pm = GetGWorldPixMap(world);
    const short rowBytes = GetPixRowBytes(pm);
    const uint8_t *base = (const uint8_t *)GetPixBaseAddr(pm);
    return std::vector<uint8_t>(base, base + (size_t)rowBytes * (size_t)(bounds.bottom - bounds.top));
  }
  uint32_t at(int h, int v) const {
    PixMapHandle pm = GetGWorldPixMap(world);
    const uint8_t *row = (const uint8_t *)GetPixBaseAddr(pm) + (size_t)GetPixRowBytes(pm) * v;
    uint32_t px;
    memcpy(&px, row + 4 * h, 4);
    return px;
  }
  Rect bounds;
  GWorldPtr world = nullptr;
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
};

class MrkInval : public ::testing::Test {
 protected:
  void SetUp() override {
    savedScale = gMarkerViewScale;
    gMarkerViewScale = 1;
  }
  void TearDown() override { gMarkerViewScale = savedScale; }
  void measure(DPoint from, DPoint to) {
    MrkOptionRec *o = m.options();
    o->showMatch = 1;
    o->matchPoint = from;
    o->matchTarget = to;
  }
  double savedScale = 1;
  EditServices services;
  BareMarker m;
};

TEST_F(MrkInval, FiguresDrawnTwiceLeaveThePixelsAsTheyWere) {
  World w;
  const std::vector<uint8_t> clean = w.pixels();
  measure(makeDPt(10, 15), makeDPt(120, 90));
  drawMeasureLine(m.doc);
  EXPECT_NE(w.pixels(), clean);
  drawMeasureLine(m.doc);
  EXPECT_EQ(w.pixels(), clean);

  /* Not shown: nothing drawn. */
  m.options()->showMatch = 0;
  drawMeasureLine(m.doc);
  EXPECT_EQ(w.pixels(), clean);

  const DPoint pts[4] = {makeDPt(5, 5), makeDPt(100, 30), makeDPt(40, 100), makeDPt(5, 5)};
  MrkStateRec **st = (*(*m.doc)->patDoc)->state;
  (*st)->workPoints = NewHandle((Size)sizeof pts);
  memcpy(*(*st)->workPoints, pts, sizeof pts);
  (*st)->workPointCount = 4;
  drawWorkingPolyline();
  EXPECT_NE(w.pixels(), clean);
  drawWorkingPolyline();
  EXPECT_EQ(w.pixels(), clean);
}

TEST_F(MrkInval, EndsWithinFourPixelsShareOneSquare) {
  World w;
  const uint32_t before = w.at(48, 48);
  /* (48, 48) lies in the squares of both ends and off the line between them. */
  measure(makeDPt(50, 50), makeDPt(52, 51));
  drawMeasureLine(m.doc);
  EXPECT_NE(w.at(48, 48), before);
  drawMeasureLine(m.doc);
  EXPECT_EQ(w.at(48, 48), before);
  /* Four pixels apart one way: two squares, whose common part turns back. */
  measure(makeDPt(50, 50), makeDPt(54, 51));
  drawMeasureLine(m.doc);
  EXPECT_EQ(w.at(51, 47), before);
  drawMeasureLine(m.doc);
}

int gnPalette = 0, gnLines = 0;

/* The hooks as the program starts with them (other tests put counters in). */
const MrkRedrawHooks kStartHooks = gMrkRedrawHooks;

/* A selected guide line is redrawn: the selection's request marks the line's strip, and so
   does the request for one line; without a marker window the strips go to the trace. */
TEST_F(MrkInval, TheSelectedGuideLinesStripsAreMarkedForRedraw) {
  const MrkRedrawHooks saved = gMrkRedrawHooks;
  gMrkRedrawHooks = kStartHooks;
  GuideLineRec **g = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
  (*g)->position = 40;
  addGuideLine(g, m.doc);
  clearAllSelection(1);
  (*g)->flags |= kGuideSelected;
  setSelectionKind(0, 1);
  auto strips = [] {
    int n = 0;
    for (long i = 0; i < cmdTraceCount(); i++)
      if (const CmdTraceRec *r = cmdTraceAt(i); r && strcmp(r->name, "invalGuideStrip") == 0) n++;
    return n;
  };
  clearCmdTrace();
  invalSelection();
  EXPECT_EQ(strips(), 1) << "the selected line";
  clearCmdTrace();
  invalGuideLine(g);
  EXPECT_EQ(strips(), 1) << "one line";
  gMrkRedrawHooks = saved;
}

TEST_F(MrkInval, TheSelectionsRequestReachesOnlyWhatIsSelected) {
  gMrkRedrawHooks.invalPaletteCounts = [] { gnPalette++; };
  gMrkRedrawHooks.invalSelectedGuideLines = [](int32_t, int32_t, int) { gnLines++; };
  PatInstance **p = m.add(0, 0);
  (*p)->flags &= (uint8_t)~kInstSelected;
  GuideLineRec **g = (GuideLineRec **)NewHandleClear((Size)sizeof(GuideLineRec));
  addGuideLine(g, m.doc);
  gnPalette = gnLines = 0;
  clearAllSelection(1);
  invalSelection();
  EXPECT_EQ(gnPalette, 1);
  EXPECT_EQ(gnLines, 0);
  selectPatInstance(p);
  setSelectionKind(1, 0);
  invalSelection();
  EXPECT_EQ(gnLines, 0);
  (*g)->flags |= kGuideSelected;
  setSelectionKind(1, 1);
  invalDocSelection(m.doc);
  EXPECT_EQ(gnPalette, 3);
  EXPECT_EQ(gnLines, 1);
}

}  // namespace
