// Fixture of the drawing tests: a current document (from the pattern-model tests) drawn into a
// 32-bit offscreen world at zoom 1, with helpers that read pixels and build the small pieces
// the drawing tests look at.
#ifndef VESTAMO_OUTPUT_DRAW_TESTS_DRAWTEST_H
#define VESTAMO_OUTPUT_DRAW_TESTS_DRAWTEST_H

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "geometry/dirpoint.h"
#include "geometry/tests/splinetest.h"
#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "patmodel/grule.h"
#include "patmodel/ringutil.h"
#include "patmodel/tests/docfixture.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/offscreen.h"
#include "platform/toolbox/pngout.h"
#include "services/prefs/windowprefs.h"
#include "services/util/environment.h"

constexpr short kWorldSize = 400;
constexpr uint32_t kWhite = 0x00FFFFFF;

class DrawTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    gColorOn = 1;
    gBufferedDrawing = 0;
    gWindowBackOn = 0;
    initDrawColors();
    Rect r = {0, 0, kWorldSize, kWorldSize};
    ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), 0);
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld((CGrafPtr)world, nullptr);
    (*(*gCurPatDoc)->state)->dispA &= (uint8_t)~kDispACornerMarks;
    clear();
  }
  void TearDown() override {
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    gBufferedDrawing = 1;
    DocTest::TearDown();
  }
  void clear() {
    PenNormal();
    ForeColor(blackColor);
    RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    Rect r = {0, 0, kWorldSize, kWorldSize};
    EraseRect(&r);
  }
  /* Writes the world to a PNG (for looking at a failing test). */
  void dump(const char *path) const { tbWritePortPNG(tbWorldPort(world), path); }
  uint32_t pixel(int h, int v) const {
    PixMapHandle pm = GetGWorldPixMap(world);
    const uint8_t *base = (const uint8_t *)GetPixBaseAddr(pm);
    return ((const uint32_t *)(base + (long)v * GetPixRowBytes(pm)))[h];
  }
  bool ink(int h, int v) const { return pixel(h, v) != kWhite; }
  std::vector<uint32_t> raster() const {
    std::vector<uint32_t> out;
    for (int v = 0; v < kWorldSize; v++)
      for (int h = 0; h < kWorldSize; h++) out.push_back(pixel(h, v));
    return out;
  }
  long inkCount() const {
    long n = 0;
    for (uint32_t p : raster()) n += p != kWhite;
    return n;
  }
  /* Ink pixels of a horizontal run from h0 to h1 (inclusive) on row v. */
  long inkOnRow(int v, int h0, int h1) const {
    long n = 0;
    for (int h = h0; h <= h1; h++) n += ink(h, v);
    return n;
  }
  static uint32_t rgb(RGBColor c) {
    return ((uint32_t)(c.red >> 8) << 16) | ((uint32_t)(c.green >> 8) << 8) | (c.blue >> 8);
  }
  /* Whether the pixel shows colour c, each component within 1 of its 8-bit value. */
  bool shows(int h, int v, RGBColor c) const {
    uint32_t p = pixel(h, v), q = rgb(c);
    for (int s = 0; s <= 16; s += 8)
      if (abs((int)((p >> s) & 0xFF) - (int)((q >> s) & 0xFF)) > 1) return false;
    return true;
  }
  DocStateRec *state() { return *(*gCurPatDoc)->state; }
  /* A square from (x, y) with side s, nothing selected. */
  PatRec **squareAt(double x, double y, double s) {
    return addPat({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}});
  }
  /* The notch of vertex i of pat, pointing at dir, in the given style. */
  VertexRec *notchAt(PatRec **pat, long i, DPoint dir, int32_t style, double width = 2.0) {
    VertexRec *v = getNthNode((*pat)->outline, i);
    makeNotchVertex(v, 0);
    *v->dirPoint = dir;
    v->curveKind = style;
    v->curveParam = width;
    return v;
  }
  GWorldPtr world = nullptr;
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
};

#endif
