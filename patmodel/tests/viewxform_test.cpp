/*
 * viewxform_test.cpp: the model-to-window conversion with the zoom read once, against the
 * conversion as modelToViewPt made it before (an independent copy of that code): random points
 * round far and near origins at many zooms, exact halves, the identity rule's edges, the clamp to
 * +-32767 and values beyond every range.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "patmodel/patdoc.h"
#include "patmodel/tests/docfixture.h"
#include "patmodel/viewmap.h"
#include "services/util/program.h"

namespace {

/* The conversion as it was: the zoom applied unless within 0.0001 of 1, clamped to +-32767,
   then half away from zero and saturated into 16 bits (NaN gives 0). */
short refCoord(double v, double zoom) {
  if (!(fabs(zoom - 1.0) < 0.0001)) v *= zoom;
  if (v > 32767.0) v = 32767.0;
  if (v < -32767.0) v = -32767.0;
  double h = v > 0 ? v + 0.5 : v - 0.5;
  if (h >= -32768.0 && h <= 32767.0) return (short)(int32_t)h;
  if (h < -32768.0) return -32768;
  if (h > 32767.0) return 32767;
  return 0;
}

class ViewXformTest : public DocTest {
 protected:
  void setZoom(double z) { (*(*gCurPatDoc)->state)->zoom = z; }

  /* Every point through both routines at the document's zoom; the failures are counted so that
     a broken conversion reports a few cases rather than thousands. */
  void expectSame(const std::vector<DPoint> &pts, double zoom) {
    setZoom(zoom);
    const ViewXform xf = curViewXform();
    int nBad = 0;
    for (DPoint p : pts) {
      Point a = viewXformPt(&xf, p), b;
      modelToViewPt(p, &b);
      short h = refCoord(p.x, zoom), v = refCoord(p.y, zoom);
      bool ok = a.h == h && a.v == v && b.h == h && b.v == v;
      if (!ok && nBad++ < 5)
        ADD_FAILURE() << "zoom " << zoom << " point (" << p.x << ", " << p.y << "): expected ("
                      << h << ", " << v << "), ring conversion (" << a.h << ", " << a.v
                      << "), modelToViewPt (" << b.h << ", " << b.v << ")";
    }
    EXPECT_EQ(nBad, 0) << "zoom " << zoom;
  }
};

TEST_F(ViewXformTest, RandomPointsRoundOriginsAtManyZooms) {
  std::mt19937_64 rng(59059);
  std::uniform_real_distribution<double> origin(-45000.0, 45000.0), offset(-600.0, 600.0);
  std::uniform_real_distribution<double> anyZoom(0.01, 24.0);
  std::vector<double> zooms = {1.0,       1.0 + 9.9e-5, 1.0 - 9.9e-5, 1.0 + 1.0001e-4,
                               1.0 - 1e-4, 0.37,        2.5,          0.125,
                               8.0,        1.0 / 3.0,   16.0,         0.01};
  for (int i = 0; i < 20; i++) zooms.push_back(anyZoom(rng));
  for (double z : zooms) {
    std::vector<DPoint> pts;
    for (int o = 0; o < 40; o++) {
      /* near the model origin, where patterns usually lie, and anywhere in a large document */
      DPoint c = o < 10 ? makeDPt(offset(rng) / 4, offset(rng) / 4) : makeDPt(origin(rng), origin(rng));
      for (int k = 0; k < 100; k++) pts.push_back(makeDPt(c.x + offset(rng), c.y + offset(rng)));
    }
    expectSame(pts, z);
  }
}

TEST_F(ViewXformTest, HalvesRoundAwayFromZero) {
  /* At zooms that are powers of two, (k + 0.5) / zoom scales back to k + 0.5 exactly; each half
     is also tried one step either side. */
  for (double z : {1.0, 2.0, 0.5, 0.25, 4.0, 0.0625}) {
    std::vector<DPoint> pts;
    for (int k = -40; k <= 40; k++) {
      for (double base : {(double)k, 1000.0 * k, 32766.0 * (k < 0 ? -1 : 1)}) {
        double half = (base + (base < 0 ? -0.5 : 0.5)) / z;
        double alt = (base + (base < 0 ? 0.5 : -0.5)) / z;
        for (double v : {half, alt, nextafter(half, INFINITY), nextafter(half, -INFINITY),
                         0.49999999999999994 / z, -0.49999999999999994 / z})
          pts.push_back(makeDPt(v, -v));
      }
    }
    pts.push_back(makeDPt(0.0, -0.0));
    expectSame(pts, z);
  }
}

TEST_F(ViewXformTest, ClampsAndOddValues) {
  for (double z : {1.0, 1.00005, 3.0, 0.4, 1e-300, 1e300}) {
    std::vector<DPoint> pts;
    for (double w : {32766.4, 32766.5, 32766.6, 32767.0, 32767.4999, 32767.5, 32767.6, 32768.0,
                     32768.5, 40000.0, 65535.5, 1e9, 1e300}) {
      for (double s : {1.0, -1.0}) {
        double v = s * w / z;
        pts.push_back(makeDPt(v, -v));
        pts.push_back(makeDPt(nextafter(v, INFINITY), nextafter(v, -INFINITY)));
      }
    }
    pts.push_back(makeDPt(INFINITY, -INFINITY));
    pts.push_back(makeDPt(NAN, 12.5));
    pts.push_back(makeDPt(-7.5, NAN));
    pts.push_back(makeDPt(5e-324, -5e-324));
    expectSame(pts, z);
  }
  /* zooms that are no number or no size at all */
  for (double z : {0.0, -2.0, (double)NAN, (double)INFINITY})
    expectSame({makeDPt(10.5, -3.25), makeDPt(0, 0), makeDPt(-40000, 1e-3)}, z);
}

TEST(ViewXformNoDoc, WithoutADocumentTheZoomIsOne) {
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = nullptr;
  const ViewXform xf = curViewXform();
  Point p = viewXformPt(&xf, makeDPt(12.5, -40000.0));
  gCurPatDoc = saved;
  EXPECT_EQ(p.h, 13);
  EXPECT_EQ(p.v, -32767);
}

}  // namespace

namespace {

/* In marker the conversions divide by the marker's view scale, not the pattern document's zoom,
   and the window point is taken with the marker pane's origin added. */
TEST_F(ViewXformTest, MarkerFormUsesTheMarkerScaleAndTheOrigin) {
  setZoom(4.0);
  const ProgramKind program = gProgram;
  gProgram = kProgramMarker;
  struct {
    double scale;
    short h, v, oh, ov;
    double x, y;
  } cases[] = {{2.0, 10, 20, 30, -4, 20, 8},
               {0.5, 3, 1, 0, 0, 6, 2},
               {1.00005, 7, 9, 1, 1, 8, 10} /* within 0.0001 of 1: no division */};
  for (auto c : cases) {
    gMarkerViewScale = c.scale;
    DPoint out;
    viewPtToModel(Point{c.v, c.h}, &out, c.oh, c.ov);
    EXPECT_DOUBLE_EQ(out.x, c.x) << c.scale;
    EXPECT_DOUBLE_EQ(out.y, c.y) << c.scale;
  }
  gMarkerViewScale = 2.0;
  Point p;
  modelToViewPt(makeDPt(10, 7), &p);
  EXPECT_EQ(p.h, 20);
  EXPECT_EQ(p.v, 14);
  gProgram = program;
  gMarkerViewScale = 1.0;
  DPoint out;
  viewPtToModel(Point{8, 12}, &out);
  EXPECT_DOUBLE_EQ(out.x, 3) << "design: the document's zoom";
  EXPECT_DOUBLE_EQ(out.y, 2);
}

}  // namespace
