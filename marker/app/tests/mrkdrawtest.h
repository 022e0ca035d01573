// Fixture of the marker pane drawing tests: a current marker (the placed-piece fixture of the
// model) drawn into a 32-bit offscreen world in the marker program, with the shell services
// replaced by fixed answers, and helpers that read pixels.
#ifndef VESTAMO_MARKER_APP_TESTS_MRKDRAWTEST_H
#define VESTAMO_MARKER_APP_TESTS_MRKDRAWTEST_H

#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "marker/app/draw/fabricdraw.h"
#include "marker/app/draw/mrkcolors.h"
#include "marker/app/draw/mrkdraw.h"
#include "marker/app/draw/piecedraw.h"
#include "marker/model/mgarment.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/tests/placedfixture.h"
#include "output/draw/drawglobals.h"
#include "output/draw/drawcolors.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/pngout.h"
#include "services/util/environment.h"
#include "services/util/program.h"

constexpr short kWorldW = 640, kWorldH = 400;

inline int32_t gTestTool = 0;
inline int32_t testTool(void) { return gTestTool; }
inline short gTestOriginShift = 0;  /* model (0, 0) at this pixel in both directions */
inline void testOrigin(void) {
  SetOrigin((short)-gTestOriginShift, (short)-gTestOriginShift);
  Rect r;
  GetPortBounds(tbCurrentPort(), &r);
  ClipRect(&r);
}

class MrkDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedProgram = gProgram;
    gProgram = kProgramMarker;
    gColorOn = 1;
    /* The label font and sizes the program starts with: a case before may have read or reset
       the preferences, which set them too. */
    initDrawingGlobals();
    initMarkerColors();
    savedHooks = gMrkDrawHooks;
    gMrkDrawHooks.currentTool = testTool;
    gMrkDrawHooks.setOriginFromScroll = testOrigin;
    gTestTool = 0;
    gTestOriginShift = 0;
    m = new MarkerFixture();
    MrkOptionRec *o = *(*doc())->options;
    o->fabricRect = {0, 0, 500, 150};
    o->paneRect = {0, 0, kWorldW, kWorldH};
    o->markerLength = 400;
    o->flags = kMrkShowFilled;
    (*(*doc())->params)->fabricWidth = 300;  /* 150 model units at 2 mm each */
    (*(*doc())->params)->mmPerUnit = 2;
    setScale(1.0);
    Rect r = {0, 0, kWorldH, kWorldW};
    ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), 0);
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld((CGrafPtr)world, nullptr);
    clear();
    gMrkPiecesDrawn = 0;
  }
  void TearDown() override {
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    delete m;
    gMrkDrawHooks = savedHooks;
    gMarkerViewScale = 1.0;
    gProgram = savedProgram;
  }
  MrkDoc **doc() { return m->doc; }
  uint32_t &options() { return (*(*doc())->options)->flags; }
  void setScale(double s) {
    (*(*(*doc())->patDoc)->state)->scale = s;
    gMarkerViewScale = s;
    markAllOutlines(doc());
  }
  void clear() {
    SetOrigin(0, 0);
    Rect all = {0, 0, kWorldH, kWorldW};
    ClipRect(&all);
    PenNormal();
    ForeColor(blackColor);
    RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    Rect r = {0, 0, kWorldH, kWorldW};
    EraseRect(&r);
  }
  /* An unselected rectangle piece of size index 0 placed at (x, y). */
  PatInstance **piece(double x, double y, double w = 40, double h = 30, int32_t p = -1) {
    if (p < 0) p = nextPiece++;
    MPieceRec **e = m->entry(p, w, h, 4);
    PatInstance **inst = m->place(e, x, y, 0);
    EXPECT_NE(inst, nullptr);
    (*inst)->flags &= (uint8_t)~kInstSelected;
    return inst;
  }
  /* Gives the piece's outline an inner polyline inset by d. */
  void addInner(PatInstance **inst, double d) {
    PieceOutlineRec **o = (*inst)->outline;
    const double *b = (*o)->box;
    VertexRec *ring = makeRing({{b[0] + d, b[1] + d}, {b[2] - d, b[1] + d}, {b[2] - d, b[3] - d},
                                {b[0] + d, b[3] - d}});
    (*o)->sew = patternToPoly(ring, 0, 0, 0);
    disposeBound(ring);
    (*o)->flags |= kOutlineDrawStale;
  }
  void dump(const char *path) const { tbWritePortPNG(tbWorldPort(world), path); }
  uint32_t pixel(int h, int v) const {
    PixMapHandle pm = GetGWorldPixMap(world);
    const uint8_t *base = (const uint8_t *)GetPixBaseAddr(pm);
    return ((const uint32_t *)(base + (long)v * GetPixRowBytes(pm)))[h] & 0xFFFFFF;
  }
  std::vector<uint32_t> raster() const {
    std::vector<uint32_t> out;
    for (int v = 0; v < kWorldH; v++)
      for (int h = 0; h < kWorldW; h++) out.push_back(pixel(h, v));
    return out;
  }
  static uint32_t rgb(RGBColor c) {
    return ((uint32_t)(c.red >> 8) << 16) | ((uint32_t)(c.green >> 8) << 8) | (c.blue >> 8);
  }
  bool shows(int h, int v, int32_t entry) const { return showsRGB(h, v, gMrkColorTable[entry]); }
  bool showsRGB(int h, int v, RGBColor c) const {
    uint32_t p = pixel(h, v), q = rgb(c);
    for (int s = 0; s <= 16; s += 8)
      if (abs((int)((p >> s) & 0xFF) - (int)((q >> s) & 0xFF)) > 1) return false;
    return true;
  }
  /* FNV-1a of the raster: the golden figure of a scene. */
  uint64_t rasterHash() const {
    uint64_t hsh = 1469598103934665603ull;
    for (uint32_t p : raster()) {
      hsh ^= p;
      hsh *= 1099511628211ull;
    }
    return hsh;
  }
  MarkerFixture *m = nullptr;
  int32_t nextPiece = 0;
  ProgramKind savedProgram = kProgramDesign;
  MrkDrawHooks savedHooks{};
  GWorldPtr world = nullptr;
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
};

#endif
