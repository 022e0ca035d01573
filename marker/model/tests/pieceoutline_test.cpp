/*
 * pieceoutline_test.cpp: outline records: their measures in centimetres, their making from a
 * pattern's rings with and without a spacing buffer, the grain scan-line rule, the label search
 * and refit, and allocation failures while making one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "markertest.h"
#include "geometry/pointinfo.h"
#include "marker/model/matchlink.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/outlinespots.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/pictureframes.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/seam.h"
#include "geometry/seamwidth.h"
#include "services/menubar/cmdtrace.h"
#include "patmodel/darts.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

using PieceOutlineTest = MarkerTest;

/* A record holding a polygon of the given points (closing point added) as main, and another as
   sew when given. */
PieceOutlineRec **recordOf(const std::vector<DPoint> &mainPts, const std::vector<DPoint> &sewPts) {
  // An empty list gives no polygon, which is how a record without a sew polygon is made. The point
  // array has room for one more than the count, and the first point is repeated there to close the
  // ring.
  auto polyOf = [](const std::vector<DPoint> &pts) -> PiecePolyRec * {
    if (pts.empty()) return nullptr;
    PiecePolyRec *p = newPiecePoly((int32_t)pts.size());
    for (size_t i = 0; i < pts.size(); i++) polyPoints(p)[i] = pts[i];
    polyPoints(p)[pts.size()] = pts[0];
    return p;
  };
  PieceOutlineRec **rec = newEmptyPieceOutline();
  (*rec)->main = polyOf(mainPts);
  (*rec)->sew = polyOf(sewPts);
  return rec;
}

// Five units make a centimetre, so the 50 unit square measures 10 by 10: area 100, perimeter 40.
// The area carries the sign of the ring's direction, the perimeter does not.
TEST_F(PieceOutlineTest, MeasuresInCentimetresFromTheSewPolygonWhenThereIsOne) {
  /* 50 units = 10 cm. */
  const std::vector<DPoint> square = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
  const std::vector<DPoint> far = {{1e6, 1e6}, {1e6 + 50, 1e6}, {1e6 + 50, 1e6 + 50},
                                   {1e6, 1e6 + 50}};
  const std::vector<DPoint> clockwise = {{0, 0}, {0, 50}, {50, 50}, {50, 0}};
  // The buffered square is 60 units wide and alone would measure 144 square centimetres. The
  // expected 100 can come only from the sew polygon.
  const std::vector<DPoint> buffered = {{-5, -5}, {55, -5}, {55, 55}, {-5, 55}};
  // Legs of 30 and 40 units are 6 and 8 cm, and the long side is 10 cm. That gives an area of 24
  // and a perimeter of 24 as well.
  const std::vector<DPoint> triangle = {{10, 10}, {40, 10}, {10, 50}}; /* 3-4-5 times 10 units */
  struct Case {
    const char *what;
    std::vector<DPoint> main, sew;
    double area, perimeter;
  } cases[] = {
      {"10 cm square", square, {}, 100, 40},
      {"far from the origin", far, {}, 100, 40},
      {"clockwise gives a negative area", clockwise, {}, -100, 40},
      {"buffered: the sew polygon counts", buffered, square, 100, 40},
      {"right triangle off the origin", triangle, {}, 24, 24},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PieceOutlineRec **rec = recordOf(c.main, c.sew);
    // Preset to -1, a value no row expects, so an output that was left unwritten is noticed.
    double area = -1, perimeter = -1, third = -1;
    EXPECT_EQ(outlineMeasures(rec, &area, &perimeter, &third), 1);
    EXPECT_NEAR(area, c.area, 1e-9);
    EXPECT_NEAR(perimeter, c.perimeter, 1e-9);
    EXPECT_EQ(third, 0);
    // Releasing takes two steps throughout: freeOutlineData() frees what the record holds, and the
    // record's own handle is disposed separately.
    freeOutlineData(rec);
    DisposeHandle((Handle)rec);
  }
  /* Nil and emptied records have no measures. */
  PieceOutlineRec **rec = recordOf(square, {});
  freeOutlineData(rec);
  // The emptied record still has a valid handle but no polygons. Both it and nil must return 0 and
  // also set area and perimeter to 0, so a caller that ignores the result does not go on with old
  // numbers.
  for (PieceOutlineRec **r : {(PieceOutlineRec **)nullptr, rec}) {
    double area = -1, perimeter = -1, third = -1;
    EXPECT_EQ(outlineMeasures(r, &area, &perimeter, &third), 0);
    EXPECT_EQ(area, 0);
    EXPECT_EQ(perimeter, 0);
  }
  DisposeHandle((Handle)rec);
}

/* A current marker whose parameters the test sets; the previous one comes back after. */
/* A bare pattern record: makePieceOutline reads only its flags, links and darts. */
struct PatFixture {
  // Zeroed memory means no options, links or darts until a test sets them. The destructor disposes
  // the handle alone, so rings, darts and annotations hung on the record remain the test's to
  // free.
  PatFixture() { pat = (PatRec **)NewHandleClear((Size)sizeof(PatRec)); }
  ~PatFixture() { DisposeHandle((Handle)pat); }
  PatRec **pat;
};

void expectPt(DPoint p, double x, double y, const char *what) {
  EXPECT_NEAR(p.x, x, 1e-9) << what;
  EXPECT_NEAR(p.y, y, 1e-9) << what;
}

// The first corner, (100, 200), serves as the reference point, so the made outline runs from 0 to
// 50 on both axes. The buffered ring lies 5 units further out on each side and runs from -5 to 55.
const std::vector<DPoint> kSquare = {{100, 200}, {150, 200}, {150, 250}, {100, 250}};
const std::vector<DPoint> kSquareBuffered = {{95, 195}, {155, 195}, {155, 255}, {95, 255}};

// With a buffer the buffered ring becomes the main polygon and the piece itself the sew polygon;
// without one the piece is the main polygon and there is no sew polygon. Grain, label and measures
// must come out the same either way.
TEST_F(PieceOutlineTest, SewPolygonOnlyWithABufferAndSpotsFromThePieceItself) {
  PatFixture f;
  VertexRec *ring = makeRing(kSquare);
  VertexRec *buffered = makeRing(kSquareBuffered);
  for (bool withBuffer : {false, true}) {
    SCOPED_TRACE(withBuffer ? "buffered" : "plain");
    PieceOutlineRec **rec = makePieceOutline(f.pat, ring, withBuffer ? buffered : nullptr,
                                             nullptr, 0);
    ASSERT_NE(rec, nullptr);
    PieceOutlineRec *r = *rec;
    EXPECT_EQ(r->flags, kOutlineDrawStale);
    EXPECT_EQ(r->index, -1);
    ASSERT_NE(r->main, nullptr);
    ASSERT_NE(r->bumpInfo, nullptr);
    ASSERT_NE(r->region, nullptr);
    ASSERT_NE(r->main->isconcave, nullptr);
    // The buffered ring is also taken relative to the first corner of the piece, not to its own:
    // 95 - 100 = -5 and 155 - 100 = 55.
    const double lo = withBuffer ? -5 : 0, hi = withBuffer ? 55 : 50;
    EXPECT_DOUBLE_EQ(r->box[0], lo);
    EXPECT_DOUBLE_EQ(r->box[1], lo);
    EXPECT_DOUBLE_EQ(r->box[2], hi);
    EXPECT_DOUBLE_EQ(r->box[3], hi);
    if (withBuffer) {
      ASSERT_NE(r->sew, nullptr);
      EXPECT_NE(r->sewBumpInfo, nullptr);
      EXPECT_DOUBLE_EQ(polyPoints(r->sew)[1].x, 50) << "the sew polygon is the unbuffered ring";
    } else {
      EXPECT_EQ(r->sew, nullptr);
      EXPECT_EQ(r->sewBumpInfo, nullptr);
    }
    /* Origin, grain and label from the unbuffered square in both cases. */
    expectPt(r->origin, 0, 0, "origin");
    // The middle line runs from 0 to 50 at height 25. An eighth of its length, 6.25, is left off
    // at each end, which gives 6.25 and 43.75.
    expectPt(r->grain[0], 6.25, 25, "grain 1: the middle line less an eighth");
    expectPt(r->grain[1], 43.75, 25, "grain 2");
    expectPt(r->grain[2], 43.75, 20, "arrow point 5 below point 2");
    expectPt(r->labelSpot, 20, 28, "label (left, bottom) around the centre");
    double area, perimeter, third;
    EXPECT_EQ(outlineMeasures(rec, &area, &perimeter, &third), 1);
    EXPECT_DOUBLE_EQ(area, 100);
    EXPECT_DOUBLE_EQ(perimeter, 40);
    EXPECT_EQ(freeOutlineData(rec), 1);
    DisposeHandle((Handle)rec);
  }
  /* An own grain line is taken as stored, less the reference point. */
  (*f.pat)->options |= 0x40;
  (*f.pat)->grainStart = {110, 210};
  (*f.pat)->grainEnd = {110, 240};
  (*f.pat)->grainArrow = {112, 238};
  PieceOutlineRec **rec = makePieceOutline(f.pat, ring, nullptr, nullptr, 0);
  ASSERT_NE(rec, nullptr);
  // Setting the 0x40 option replaces the computed line by the stored points. Only the reference
  // point is taken off, so (112, 238) less (100, 200) becomes (12, 38), and the record is marked
  // as having a grain line of its own.
  EXPECT_EQ((*rec)->flags, kOutlineDrawStale | kOutlineOwnGrain);
  expectPt((*rec)->grain[0], 10, 10, "own grain 1");
  expectPt((*rec)->grain[2], 12, 38, "own grain 3");
  freeOutlineData(rec);
  DisposeHandle((Handle)rec);
  disposeBound(ring);
  disposeBound(buffered);
}

// The shapes are 60 high, so the candidate lines lie at y 20, 30 and 40. The middle one is
// preferred, and a line at a third has to be much longer to replace it: the wide base offers 100
// against 10 and wins. In the row with 70 against 50, 4900 stays just under twice 2500.
TEST_F(PieceOutlineTest, GrainScanLineTakesAThirdOnlyWhenItIsMoreThanTwiceAsLong) {
  struct Case {
    const char *what;
    std::vector<DPoint> pts;
    DPoint p1, p2;
  } cases[] = {
      {"square: the middle line", {{0, 0}, {60, 0}, {60, 60}, {0, 60}}, {0, 30}, {60, 30}},
      {"wide base: the lower third",
       {{0, 0}, {100, 0}, {100, 25}, {55, 25}, {55, 60}, {45, 60}, {45, 25}, {0, 25}},
       {0, 20}, {100, 20}},
      {"lower third 70 against 50: under twice the square, the middle",
       {{0, 0}, {70, 0}, {70, 25}, {60, 25}, {60, 60}, {10, 60}, {10, 25}, {0, 25}},
       {10, 30}, {60, 30}},
      {"wide top: the upper third",
       {{45, 0}, {55, 0}, {55, 35}, {100, 35}, {100, 60}, {0, 60}, {0, 35}, {45, 35}},
       {0, 40}, {100, 40}},
      {"both thirds wide, equal: the upper one",
       {{0, 0}, {100, 0}, {100, 25}, {55, 25}, {55, 35}, {100, 35}, {100, 60}, {0, 60},
        {0, 35}, {45, 35}, {45, 25}, {0, 25}},
       {0, 40}, {100, 40}},
      {"clockwise: no entry anywhere, the box's middle line",
       {{0, 0}, {0, 60}, {60, 60}, {60, 0}}, {0, 30}, {60, 30}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    VertexRec *ring = makeRing(c.pts);
    // A zero reference point keeps the polygon in the coordinates of the table, so the expected
    // points can be read directly from each shape.
    PiecePolyRec *p = patternToPoly(ring, 0, 0, 0);
    double box[4];
    polyBounds(p, &box[0], &box[1], &box[2], &box[3]);
    DPoint a, b;
    findGrainScanline(p, box, &a, &b);
    expectPt(a, c.p1.x, c.p1.y, "point 1");
    expectPt(b, c.p2.x, c.p2.y, "point 2");
    freePiecePoly(p);
    disposeBound(ring);
  }
}

/* With a grain angle the line is found on the polygon turned back and then turned forward. */
TEST_F(PieceOutlineTest, GrainAngleTurnsTheDefaultLine) {
  VertexRec *ring = makeRing({{0, 0}, {20, 0}, {20, 100}, {0, 100}});
  PiecePolyRec *p = patternToPoly(ring, 0, 0, 0);
  const double box[4] = {0, 0, 20, 100};
  DPoint g[3];
  ASSERT_EQ(makeDefaultGrainLine(nullptr, {0, 0}, 0, 0, 1, p, box, g), 1);
  // Without a current marker there is no grain angle. The line crosses the 20 unit width and loses
  // 2.5 at each end, leaving 15.
  EXPECT_NEAR(g[1].x - g[0].x, 15, 1e-9) << "no marker: across the narrow side";
  {
    // The marker is current only inside this block. At 90 degrees the line follows the 100 unit
    // side at the middle of the width, x 10, and loses 12.5 at each end, leaving 75. The length is
    // compared without its sign, so either direction along that side passes.
    CurrentMarker m;
    m.params()->grainAngle = 90;
    ASSERT_EQ(makeDefaultGrainLine(nullptr, {0, 0}, 0, 0, 1, p, box, g), 1);
  }
  EXPECT_NEAR(g[0].x, 10, 1e-9);
  EXPECT_NEAR(g[1].x, 10, 1e-9);
  EXPECT_NEAR(std::fabs(g[1].y - g[0].y), 75, 1e-9) << "along the long side, less two eighths";
  EXPECT_NEAR(std::hypot(g[2].x - g[1].x, g[2].y - g[1].y), 5, 1e-9) << "arrow point beside";
  freePiecePoly(p);
  disposeBound(ring);
}

TEST_F(PieceOutlineTest, LabelSearchAndRefit) {
  struct Case {
    const char *what;
    std::vector<DPoint> pts;
    double h, w;
    bool found, turned;
    DPoint spot;
  } search[] = {
      {"fits upright", kSquare, 5, 10, true, false, {20, 28}},
      {"fits only turned: (right, bottom)", {{0, 0}, {8, 0}, {8, 40}, {0, 40}}, 5, 10, true, true,
       {7, 25}},
      {"tiny: the box centre", {{0, 0}, {2, 0}, {0, 2}}, 5, 10, false, false, {1, 1}},
  };
  for (const Case &c : search) {
    SCOPED_TRACE(c.what);
    VertexRec *ring = makeRing(c.pts);
    PiecePolyRec *p = patternToPoly(ring, ring->pos.x, ring->pos.y, 0);
    double box[4];
    polyBounds(p, &box[0], &box[1], &box[2], &box[3]);
    // Each output starts as the opposite of what is expected, so the search has to write all
    // three. For the square, a label 10 wide around the centre 25 starts at 20. In the strip 8
    // wide it does not fit upright, and the spot then names its right and bottom sides.
    bool found = !c.found, turned = !c.turned, memShort = true;
    expectPt(findLabelSpot(p, box, c.h, c.w, &found, &turned, &memShort), c.spot.x, c.spot.y,
             "spot");
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(turned, c.turned);
    EXPECT_FALSE(memShort);
    /* Without memory for the first grid the search stops at the box centre and says so. */
    tbMemFailAfter(1, 0);
    // With the first allocation failing, the same shapes give the box centre even where a place
    // was found before. The found flag alone cannot tell a piece that is too small from a search
    // that ran short of memory; memShort can.
    expectPt(findLabelSpot(p, box, c.h, c.w, &found, &turned, &memShort), (box[0] + box[2]) / 2,
             (box[1] + box[3]) / 2, "centre");
    tbMemFailAfter(0, 0);
    EXPECT_TRUE(memShort);
    EXPECT_FALSE(found);
    // The forced failure leaves this global set, so it is cleared before the next shape is tried.
    gMemFailed = 0;
    freePiecePoly(p);
    disposeBound(ring);
  }
  // For the refit, a label of 10 by 20 halves to 5 by 10 and fits the 15 unit square. One of 20 by
  // 40 is still 10 by 20 at half size, too wide, and needs a quarter. In the 8 unit square a
  // quarter of 12 by 40 would be only 3 high, so the half mark is expected.
  const std::vector<DPoint> sq15 = {{0, 0}, {15, 0}, {15, 15}, {0, 15}};
  const std::vector<DPoint> sq8 = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
  struct Refit {
    const char *what;
    std::vector<DPoint> pts;
    double h, w;
    uint8_t flags;
  } refits[] = {
      {"full size", kSquare, 5, 10, 0},
      {"half size", sq15, 10, 20, kOutlineLabelHalf},
      {"quarter size", sq15, 20, 40, kOutlineLabelQuarter},
      {"a quarter under 4 high: marked half", sq8, 12, 40, kOutlineLabelHalf},
      {"turned", {{0, 0}, {8, 0}, {8, 40}, {0, 40}}, 5, 10, kOutlineLabelTurned},
  };
  PatFixture f;
  for (const Refit &c : refits) {
    SCOPED_TRACE(c.what);
    VertexRec *ring = makeRing(c.pts);
    PieceOutlineRec **rec = makePieceOutline(f.pat, ring, nullptr, nullptr, 0);
    ASSERT_NE(rec, nullptr);
    (*rec)->flags |= kOutlineLabelHalf | kOutlineLabelQuarter | kOutlineLabelTurned;
    // All three label bits are set beforehand, so the refit must clear the old ones as well as set
    // the right one. The full-size row expects none of them to remain.
    refitOutlineLabel(rec, c.h, c.w);
    EXPECT_EQ((*rec)->flags & (kOutlineLabelHalf | kOutlineLabelQuarter | kOutlineLabelTurned),
              c.flags);
    EXPECT_EQ((*rec)->flags & kOutlineDrawStale, kOutlineDrawStale) << "other bits kept";
    freeOutlineData(rec);
    DisposeHandle((Handle)rec);
    disposeBound(ring);
  }
}

// The pattern is given a buffer, inner points, a numbered vertex and an annotation, so the
// optional parts of the record are allocated too and can fail in turn. A failure at any of them
// must give nil and raise gMemFailed.
TEST_F(PieceOutlineTest, EveryAllocationFailureWhileMakingGivesNilAndLeaksNothing) {
  PatFixture f;
  VertexRec *ring = makeRing(kSquare);
  VertexRec *buffered = makeRing(kSquareBuffered);
  VertexRec *inner = makeRing({{120, 220}, {130, 230}});
  ring->next->info = (PointInfoRec *)NewPtrClear((Size)sizeof(PointInfoRec));
  ring->next->info->number = 7;
  AnnotRec *annot = newAnnot();
  auto *link = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  link->object = annot;
  (*f.pat)->annotLinks = link;
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    gMemFailed = 0;
    PieceOutlineRec **rec =
        sweep.run([&] { return makePieceOutline(f.pat, ring, buffered, inner, 0); });
    if (sweep.fired()) {
      EXPECT_EQ(rec, nullptr);
      EXPECT_EQ(gMemFailed, 1);
      // Leaves only this pass of the sweep; the next one tries another allocation.
      return;
    }
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ((*rec)->innerCount, 2);
    EXPECT_EQ((*rec)->matchCount, 1);
    EXPECT_NE((*rec)->annotLinks, nullptr);
    freeOutlineData(rec);
    DisposeHandle((Handle)rec);
  });
  // The annotation and its link belong to the test, even after records made from them were freed:
  // an outline holds copies of its own.
  disposeAnnot(annot);
  DisposePtr((Ptr)link);
  gMemFailed = 0;
  disposeBound(ring);
  disposeBound(buffered);
  disposeBound(inner);
}

// The offsets are percentages by which the material shrinks. A piece is enlarged by 100 / (100 -
// 2) along x to make up for 2 percent, and the inverse factor 0.98 takes it back.
TEST_F(PieceOutlineTest, ShrinkFactorsAndTheirInverses) {
  double sx, sy;
  shrinkFactors(&sx, &sy);
  EXPECT_EQ(sx, 1.0) << "no marker: no shrinkage";
  CurrentMarker m;
  m.params()->offsetX = 2;
  m.params()->offsetY = 4;
  shrinkFactors(&sx, &sy);
  EXPECT_DOUBLE_EQ(sx, 100.0 / 98);
  EXPECT_DOUBLE_EQ(sy, 100.0 / 96);
  unshrinkFactors(&sx, &sy);
  EXPECT_DOUBLE_EQ(sx, 0.98);
  EXPECT_DOUBLE_EQ(sy, 0.96);
}

// The dart point lies at (25, 25) in the piece's frame. For each visible dart it is repeated,
// moved towards that dart's corner by the marker's offset: 1 cm is 5 units, or about 3.54 on each
// axis along a diagonal. The second inner point has no dart and comes through unmoved.
TEST_F(PieceOutlineTest, DartPointGivesOneRecordPerVisibleDartMovedTowardsItsVertex) {
  CurrentMarker m;
  PatFixture f;
  VertexRec *ring = makeRing(kSquare);
  VertexRec *inner = makeRing({{125, 225}, {110, 240}});
  inner->flags |= 0xC0;
  inner->next->flags |= 0x20;
  (*f.pat)->outline = ring;
  (*f.pat)->innerPoints = inner;
  DartRec *toRight = newDart(inner, nthVertex(ring, 1), ring, nthVertex(ring, 2));
  DartRec *toTop = newDart(inner, nthVertex(ring, 2), nthVertex(ring, 1), nthVertex(ring, 3));
  DartRec *hidden = newDart(inner, nthVertex(ring, 3), nthVertex(ring, 2), ring);
  // A hidden dart gives no record of its own. If no visible dart is left, the point must still
  // appear once, at its own position, as the second case shows.
  hidden->flags |= kDartHidden;
  const double d = 5 / std::sqrt(2.0);
  struct Case {
    const char *what;
    double offset;
    std::vector<DartRec *> darts;
    std::vector<DPoint> want;
  } cases[] = {
      {"two visible darts", 1, {toRight, toTop, hidden},
       {{25 + d, 25 - d}, {25 + d, 25 + d}, {10, 40}}},
      {"only a hidden dart: its own position", 1, {hidden}, {{25, 25}, {10, 40}}},
      {"no offset: its own position", 0, {toRight, toTop}, {{25, 25}, {10, 40}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    m.params()->dartPointOffset = c.offset;
    // The same darts serve several cases, so the chain is rebuilt for each. Ending it with nil
    // keeps a dart of an earlier case from being followed.
    for (size_t i = 0; i < c.darts.size(); i++)
      c.darts[i]->next = i + 1 < c.darts.size() ? c.darts[i + 1] : nullptr;
    (*f.pat)->darts = c.darts[0];
    int32_t count = -1;
    Handle h = makeInnerPointList(f.pat, ring, inner, &count);
    ASSERT_EQ(count, (int32_t)c.want.size());
    for (int32_t i = 0; i < count; i++) {
      const InnerPointRec &r = ((InnerPointRec *)*h)[i];
      expectPt(r.pos, c.want[i].x, c.want[i].y, "position");
      // The copies of the dart point come first and share kind 1. The last record is the ordinary
      // inner point with kind 3.
      EXPECT_EQ(r.kind, i + 1 < count ? 1 : 3) << "the dart point's kind on each record";
    }
    DisposeHandle(h);
  }
  (*f.pat)->darts = nullptr;
  // Each dart is cut from the chain before it is disposed, so it is handed over on its own. The
  // pattern's pointer was cleared above and no longer leads to any of them.
  for (DartRec *dart : {toRight, toTop, hidden}) dart->next = nullptr, disposeDart(dart);
  disposeBound(ring);
  disposeBound(inner);
}

/* A made record with an inner polygon, an annotation and a matching record. */
PieceOutlineRec **fullRecord(PatRec **pat, VertexRec *ring, VertexRec *buffered,
                             VertexRec *inner) {
  // The inner polygon and the annotation are attached by hand, without linked patterns. From then
  // on they belong to the record, and the tests release them only through freeOutlineData().
  PieceOutlineRec **rec = makePieceOutline(pat, ring, buffered, inner, 0);
  if (!rec) return nullptr;
  auto *l = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  l->object = patternToPoly(inner, ring->pos.x, ring->pos.y, 0);
  l->linkFlags = 0x01;
  l->linkFlags2 = 0x01;
  (*rec)->innerLinks = l;
  (*rec)->flags |= kOutlineCutLineLinks;
  auto *a = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  a->object = newAnnot();
  (*rec)->annotLinks = a;
  return rec;
}

TEST_F(PieceOutlineTest, CopyIsIndependentAndBothFreeCleanly) {
  PatFixture f;
  VertexRec *ring = makeRing(kSquare);
  VertexRec *buffered = makeRing(kSquareBuffered);
  VertexRec *inner = makeRing({{120, 220}, {130, 220}, {130, 230}});
  ring->next->info = (PointInfoRec *)NewPtrClear((Size)sizeof(PointInfoRec));
  ring->next->info->number = 7;
  ring->next->info->value1 = 1.5;
  ring->next->info->choice2 = 3;
  PieceOutlineRec **rec = fullRecord(f.pat, ring, buffered, inner);
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ((*rec)->matchCount, 1);
  const MatchLinkRec &mr = (*rec)->matches[0];
  EXPECT_EQ(mr.matchId, 7);
  // Lengths in the point information are in centimetres and become model units in the match
  // record: 1.5 times 5 is 7.5.
  EXPECT_EQ(mr.offsetX, 7.5) << "1.5 cm in model units";
  EXPECT_EQ(mr.modeY, 3);
  // The numbered vertex is the second corner, (150, 200), which is (50, 0) once the first corner
  // is taken off.
  expectPt(mr.point, 50, 0, "match point relative to the reference");
  PieceOutlineRec **copy = copyPieceOutline(rec);
  ASSERT_NE(copy, nullptr);
  PieceOutlineRec *c = *copy;
  EXPECT_EQ(c->flags, kOutlineDrawStale | kOutlineCutLineLinks);
  // Different pointers show that the parts were duplicated, not shared. Sharing would make the
  // second of the two releases below free the same memory again.
  EXPECT_NE(c->main, (*rec)->main);
  EXPECT_NE(c->sew, nullptr);
  EXPECT_EQ(c->innerCount, 3);
  EXPECT_NE(c->innerPoints, (*rec)->innerPoints);
  EXPECT_EQ(c->matchCount, 1);
  EXPECT_EQ(c->matches[0].matchId, 7);
  expectPt(c->matches[0].point, 50, 0, "copied match point");
  ASSERT_NE(c->innerLinks, nullptr);
  EXPECT_NE(c->innerLinks->object, (*rec)->innerLinks->object);
  EXPECT_EQ(c->innerLinks->linkFlags2, 0x01);
  ASSERT_NE(c->annotLinks, nullptr);
  EXPECT_NE(c->annotLinks->object, (*rec)->annotLinks->object);
  expectPt(c->labelSpot, (*rec)->labelSpot.x, (*rec)->labelSpot.y, "label spot");
  /* Measures, the larger of two and the inside test work on either. */
  EXPECT_TRUE(isPointInOutline({25, 25}, copy));
  // The point (-3, -3) lies outside the piece but inside the buffer, which reaches from -5 to 55.
  // The next point, at x 60, is beyond both.
  EXPECT_TRUE(isPointInOutline({-3, -3}, copy)) << "the main polygon is the buffered one";
  EXPECT_FALSE(isPointInOutline({60, 25}, copy));
  // The original is emptied first and the copy is used after that, which works only if the copy
  // does not lean on the original's memory.
  EXPECT_EQ(freeOutlineData(rec), 1);
  EXPECT_EQ(largerOutline(rec, copy), copy) << "an emptied record has no area";
  EXPECT_EQ(freeOutlineData(copy), 1);
  // A second call finds nothing to free and says so with 0, so emptying a record twice does no
  // harm.
  EXPECT_EQ(freeOutlineData(copy), 0);
  DisposeHandle((Handle)rec);
  DisposeHandle((Handle)copy);

  /* Every allocation of the copy failing in turn leaves nothing behind. */
  rec = fullRecord(f.pat, ring, buffered, inner);
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    gMemFailed = 0;
    PieceOutlineRec **cp = sweep.run([&] { return copyPieceOutline(rec); });
    if (sweep.fired()) {
      EXPECT_EQ(cp, nullptr);
      return;
    }
    ASSERT_NE(cp, nullptr);
    freeOutlineData(cp);
    DisposeHandle((Handle)cp);
  });
  gMemFailed = 0;
  alertLogClear();
  freeOutlineData(rec);
  DisposeHandle((Handle)rec);
  disposeBound(ring);
  disposeBound(buffered);
  disposeBound(inner);
}

// The first request builds the drawing polygons, for the sew polygon too, and clears the stale
// bit. Later requests return the same handle until the bit is set. Code that changes an outline's
// shape must therefore set it, or the old drawing would go on being used.
TEST_F(PieceOutlineTest, DrawingPolygonIsCachedUntilMarkedStale) {
  PatFixture f;
  VertexRec *ring = makeRing(kSquare);
  VertexRec *buffered = makeRing(kSquareBuffered);
  PieceOutlineRec **rec = makePieceOutline(f.pat, ring, buffered, nullptr, 0);
  ASSERT_NE(rec, nullptr);
  PolyHandle first = getOutlineDrawPoly(rec);
  ASSERT_NE(first, nullptr);
  EXPECT_NE((*rec)->sewDraw, nullptr);
  EXPECT_EQ((*rec)->flags & kOutlineDrawStale, 0);
  EXPECT_EQ(getOutlineDrawPoly(rec), first) << "cached";
  (*rec)->flags |= kOutlineDrawStale;
  // Only a non-nil result and the cleared bit are checked after the rebuild. The handle itself is
  // not compared, since a new one may have the same address as the old.
  EXPECT_NE(getOutlineDrawPoly(rec), nullptr);
  EXPECT_EQ((*rec)->flags & kOutlineDrawStale, 0);
  freeOutlineData(rec);
  DisposeHandle((Handle)rec);
  disposeBound(ring);
  disposeBound(buffered);
}

// The text stands at (130, 240). Taking off the pattern's position (10, 20) and the reference
// point (100, 200) leaves (20, 20).
TEST_F(PieceOutlineTest, AnnotationCopiesArePlacedRelativeToTheReferencePoint) {
  PatFixture f;
  VertexRec *ring = makeRing(kSquare);
  AnnotRec *annot = newAnnot();
  SetRect(&annot->textRect, 130, 240, 170, 250);
  auto *link = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  link->object = annot;
  link->linkFlags = 0x20;
  (*f.pat)->annotLinks = link;
  (*f.pat)->pendingOffset = {10, 20};
  struct Case {
    const char *what;
    bool shrink;
    short left, top;
  } cases[] = {
      {"plain: anchor less position and reference", false, 20, 20},
      /* x doubled, y by 1.25, the position with them */
      {"shrinkage 50 % / 20 %", true, 260 - 120, 300 - 225},
  };
  // Both percentages are set before the loop, but they take effect only once the option bit is on.
  // The plain case has to come first, because the bit then stays set until it is cleared after the
  // loop.
  CurrentMarker m;
  m.params()->offsetX = 50;
  m.params()->offsetY = 20;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.shrink) (*(*m.doc)->options)->flags |= offsetFlag;
    PieceOutlineRec **rec = makePieceOutline(f.pat, ring, nullptr, nullptr, 0);
    ASSERT_NE(rec, nullptr);
    ASSERT_NE((*rec)->annotLinks, nullptr);
    const AnnotRec *copy = (const AnnotRec *)(*rec)->annotLinks->object;
    EXPECT_NE(copy, annot);
    EXPECT_EQ((*rec)->annotLinks->linkFlags, 0x20);
    // With shrinkage, x is doubled, since 100 / (100 - 50) is 2: the text goes to 260 and the
    // position to 20. The reference point is not scaled, so 260 - 20 - 100 = 140. For y the factor
    // is 1.25, and 300 - 25 - 200 = 75.
    EXPECT_EQ(copy->textRect.left, c.left);
    EXPECT_EQ(copy->textRect.top, c.top);
    EXPECT_EQ(annot->textRect.left, 130) << "the pattern's own is not moved";
    freeOutlineData(rec);
    DisposeHandle((Handle)rec);
  }
  /* The size's cut line becomes the inner polygon of the cut-line kind (made unshrunk, like
     the ring given here). */
  (*(*m.doc)->options)->flags &= ~offsetFlag;
  (*f.pat)->cutLine = ring;
  PieceOutlineRec **rec = makePieceOutline(f.pat, ring, nullptr, nullptr, 0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ((*rec)->flags & kOutlineCutLineLinks, kOutlineCutLineLinks);
  ASSERT_NE((*rec)->innerLinks, nullptr);
  EXPECT_EQ((*rec)->innerLinks->linkFlags, kInnerLinkCutLine);
  EXPECT_EQ((*rec)->innerLinks->next, nullptr);
  expectPt(polyPoints((const PiecePolyRec *)(*rec)->innerLinks->object)[2], 50, 50, "corner");
  // The cut line takes the outline's place while its polygon is made. The pattern must have its
  // own line back afterwards. The pointer is then cleared, as the ring is the test's and is
  // disposed once, below.
  EXPECT_EQ((*f.pat)->cutLine, ring) << "the lines are exchanged back";
  (*f.pat)->cutLine = nullptr;
  freeOutlineData(rec);
  DisposeHandle((Handle)rec);
  disposeAnnot(annot);
  DisposePtr((Ptr)link);
  disposeBound(ring);
}

// Uses a real pattern document, with a seam width for the cut line and two linked patterns with
// different flags. Their outlines run from 110 to 140 and from 210 to 240, which becomes 10 to 40
// on both axes in the frame of the piece.
TEST_F(PieceOutlineTest, CutLineAndLinkedPatternsBecomeInnerPolygonsInThePiecesFrame) {
  PatDoc **doc = newPatDoc();
  ASSERT_NE(doc, nullptr);
  gCurPatDoc = doc;
  PatRec **parent = newPat();
  ASSERT_EQ(addPatWithBound(doc, parent, makeRing(kSquare), 0), 1);
  setPatOffset(parent, 10, 20);
  setRingSeamWidth((*parent)->outline, 5);
  ASSERT_EQ(buildCutLine(parent, parent, 0, 0, 0), 1);
  PatRec **kids[2];
  for (int k = 0; k < 2; k++) {
    kids[k] = addLinkedCopy(parent, makeRing({{110, 210}, {140, 210}, {140, 240}, {110, 240}}),
                            1, 0, 0);
    ASSERT_NE(kids[k], nullptr);
  }
  (*kids[0])->seamMode |= 0x40;
  (*kids[1])->seamMode |= 0x20 | 0x10;
  (*kids[1])->options |= kOptPictureFrame | 0x01;
  (*kids[1])->attrs |= kAttrOpen;
  VertexRec *marked = (*kids[0])->outline->next;
  marked->info = (PointInfoRec *)NewPtrClear((Size)sizeof(PointInfoRec));
  marked->info->number = 3;
  // A separate copy of the outline is passed in. The test disposes it, while the parent's own
  // outline goes with the document.
  VertexRec *ring = copyBound((*parent)->outline, parent);
  // Used for the plain call and again for the pass in which no allocation failed, so both must
  // give the same record. A failed ASSERT leaves only this function, not the test.
  auto check = [&](PieceOutlineRec **rec) {
    ASSERT_NE(rec, nullptr);
    /* Pushed in chain order: the last linked pattern comes first. */
    AttachLinkRec *l = (*rec)->innerLinks;
    // New links go to the head of the list. The cut line is made first, then the two linked
    // patterns, so reading from the head gives the second pattern, the first pattern and the cut
    // line.
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->next, nullptr);
    ASSERT_NE(l->next->next, nullptr);
    EXPECT_EQ(l->next->next->linkFlags, kInnerLinkCutLine) << "the cut line last";
    EXPECT_EQ(l->next->next->next, nullptr);
    EXPECT_EQ(l->linkFlags, kInnerLinkOpen | kInnerLinkCutOut | kInnerLinkKindA | kInnerLinkMarked);
    EXPECT_EQ(l->linkFlags2, kInnerLink2Frame);
    // The count is the number of segments: four corners make 3 when the outline is open and 4 when
    // it is closed.
    EXPECT_EQ(((const PiecePolyRec *)l->object)->count, 3) << "open: no closing point";
    EXPECT_EQ(l->next->linkFlags, kInnerLinkKindB);
    EXPECT_EQ(l->next->linkFlags2, 0);
    const PiecePolyRec *p = (const PiecePolyRec *)l->next->object;
    ASSERT_EQ(p->count, 4);
    expectPt(polyPoints(p)[0], 10, 10, "first corner in the piece's frame");
    expectPt(polyPoints(p)[2], 40, 40, "third");
    EXPECT_EQ((*rec)->flags & kOutlineCutLineLinks, kOutlineCutLineLinks);
    ASSERT_EQ((*rec)->matchCount, 1);
    // The number sits on the second corner of the first linked pattern, at (140, 210). Its match
    // record joins the piece's own list, in the piece's frame: (40, 10).
    expectPt((*rec)->matches[0].point, 40, 10, "the linked vertex's match record");
  };
  PieceOutlineRec **rec = makePieceOutline(parent, ring, nullptr, nullptr, 0);
  check(rec);
  freeOutlineData(rec);
  DisposeHandle((Handle)rec);
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    gMemFailed = 0;
    // Taken inside each pass, directly before the run, so a block left behind is noticed in the
    // pass that lost it.
    const long before = tbMemLiveBlocks();
    PieceOutlineRec **r = sweep.run([&] { return makePieceOutline(parent, ring, nullptr, nullptr, 0); });
    if (sweep.fired()) {
      EXPECT_EQ(r, nullptr);
      EXPECT_EQ(tbMemLiveBlocks(), before) << "nothing left behind";
      return;
    }
    check(r);
    freeOutlineData(r);
    DisposeHandle((Handle)r);
  });
  gMemFailed = 0;
  alertLogClear();
  disposeBound(ring);
  // The current document is cleared before it is disposed, so the global does not point to a
  // document that is gone.
  gCurPatDoc = nullptr;
  disposePatDoc(doc);
}

TEST_F(PieceOutlineTest, AppendedInnerPointsAndMatchRecordsAreMovedByTheOffset) {
  const InnerPointRec add[2] = {{2, {10, 20}, {1, 1}}, {3, {30, 40}, {0, 0}}};
  int32_t count = 0;
  // Starts a list from nil; the second call extends it and raises the count from 1 to 3. The
  // returned handle takes the place of the old one after each success.
  Handle list = appendInnerPoints(&count, nullptr, 1, add, {5, 5});
  ASSERT_NE(list, nullptr);
  list = appendInnerPoints(&count, list, 2, add, {10, 0});
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(count, 3);
  const InnerPointRec *r = (const InnerPointRec *)*list;
  EXPECT_EQ(r[0].kind, 2);
  expectPt(r[0].pos, 5, 15, "first, less (5, 5)");
  // The offset is taken off both points of a record: (1, 1) less (5, 5) is (-4, -4). Records
  // appended earlier are not moved by a later call's offset.
  expectPt(r[0].second, -4, -4, "its second point likewise");
  expectPt(r[2].pos, 20, 40, "third, less (10, 0)");
  EXPECT_EQ(r[2].kind, 3);
  DisposeHandle(list);

  MatchLinkRec recs[2] = {};
  recs[0].matchId = 4;
  recs[0].point = {10, 10};
  recs[1].matchId = 5;
  recs[1].point = {20, 30};
  int32_t n = 0;
  MatchLinkRec *all = appendMatchRecords(&n, nullptr, 1, recs, {0, 0});
  all = appendMatchRecords(&n, all, 2, recs, {10, 10});
  ASSERT_EQ(n, 3);
  EXPECT_EQ(all[0].matchId, 4);
  expectPt(all[0].point, 10, 10, "old record kept");
  EXPECT_EQ(all[2].matchId, 5);
  expectPt(all[2].point, 10, 20, "new record less the offset");
  /* A failed append keeps the old block and the count. */
  tbMemFailAfter(1, 0);
  // The result goes into a variable of its own, because after a failure the old block is still
  // valid and still has to be freed. Assigning nil over its pointer would lose the three records
  // it holds.
  MatchLinkRec *none = appendMatchRecords(&n, all, 1, recs, {0, 0});
  tbMemFailAfter(0, 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(all[1].matchId, 4);
  gMemFailed = 0;
  DisposePtr((Ptr)all);
}

}  // namespace
