/*
 * outlinexform_test.cpp: turning, mirroring, moving and folding piece polygons and outline
 * records: involution and area properties over random notched outlines, the worked examples of
 * label spots, folds, annotations and matching records, the fold's refusals, and allocation
 * failures in every transform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "geometry/lines.h"
#include "marker/model/annotxform.h"
#include "marker/model/matchlink.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/outlinespots.h"
#include "marker/model/outlinexform.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/pointxform.h"
#include "marker/model/polyfold.h"
#include "marker/model/polyxform.h"
#include "marker/model/xformcontext.h"
#include "markertest.h"
#include "patmodel/annot.h"
#include "patmodel/patlinks.h"
#include "platform/base/tests/alloc_sweep.h"

namespace {

using OutlineXformTest = MarkerTest;

constexpr double kTol = 1e-9;
/* Notch tips lie this far from their points in the fixtures. */
const DPoint kTipOffset = {0.5, 0.25};

/* A polygon of the points (closing point added), every point a kept vertex numbered by its
   position; the points named in notches carry a notch whose tip lies kTipOffset away, with
   kind and width from the index. */
PiecePolyRec *polyOf(const std::vector<DPoint> &pts, const std::vector<int> &notches = {},
                     const std::vector<int> &edges = {}) {
  // n leaves out the closing point, so the arrays are used from 0 to n and slot n repeats point 0.
  const int32_t n = (int32_t)pts.size();
  PiecePolyRec *p = newPiecePoly(n);
  p->vertexCount = (uint16_t)n;
  for (int32_t i = 0; i < n; i++) {
    polyPoints(p)[i] = pts[(size_t)i];
    polyMarks(p)[i] = kPolyMarkVertex;
    polyVertexNumbers(p)[i] = (int16_t)i;
  }
  for (int e : edges) polyMarks(p)[e] |= kPolyMarkEdge;
  for (int k : notches) polyMarks(p)[k] |= kPolyMarkNotch;
  polyPoints(p)[n] = pts[0];
  // The closing point takes its marks after the edge and notch marks are set, so a notch at point
  // 0 is marked at both ends.
  polyMarks(p)[n] = polyMarks(p)[0];
  polyVertexNumbers(p)[n] = 0;
  for (int32_t i = 1; i <= n; i++) polyAngles(p)[i] = pointDirAngle(p, i);
  // Point 0 and the closing point are the same place, so they share one direction angle.
  polyAngles(p)[0] = polyAngles(p)[n];
  int32_t k = 0;
  // The count includes the closing point: notches at 0 and 3 make three entries, not two.
  for (int32_t i = 0; i <= n; i++) k += (polyMarks(p)[i] & kPolyMarkNotch) ? 1 : 0;
  if (k > 0) {
    p->notchTips = NewHandleClear((Size)k * (Size)sizeof(DPoint));
    p->notchKinds = (int32_t *)NewPtrClear((Size)k * (Size)sizeof(int32_t));
    p->notchWidths = (double *)NewPtrClear((Size)k * (Size)sizeof(double));
    p->notchCount = k;
    for (int32_t i = 0, e = 0; i <= n; i++) {
      if (!(polyMarks(p)[i] & kPolyMarkNotch)) continue;
      // The closing point takes kind and width from index 0, so both entries of a notch at point 0
      // are alike. Elsewhere the values tell the points apart: point 5 gives kind 1 and width 5.5.
      const int32_t v = i == n ? 0 : i;
      polyNotchTips(p)[e] = makeDPt(polyPoints(p)[i].x + kTipOffset.x,
                                    polyPoints(p)[i].y + kTipOffset.y);
      p->notchKinds[e] = v % 4;
      p->notchWidths[e] = 0.5 + v;
      e++;
    }
  }
  // Concavity is worked out from the points, so this comes after they are all in place.
  updateIsConcave(p);
  return p;
}

/* A star-shaped outline about (cx, cy), counter-clockwise, with a notch at point 0 and others
   at random, random edge marks. */
PiecePolyRec *randomStar(std::mt19937 &rng, DPoint c, int n) {
  std::uniform_real_distribution<double> radius(20, 60), jitter(-0.3, 0.3);
  std::bernoulli_distribution coin(0.3);
  std::vector<DPoint> pts;
  // Point 0 always has a notch, so each star also tests the repeated entry at the closing point.
  std::vector<int> notches{0}, edges;
  for (int i = 0; i < n; i++) {
    // The jitter of 0.3 of a sector to either side leaves at least 0.4 between neighbouring
    // angles. They rise strictly round the circle, so the outline can't cross itself and runs
    // counter-clockwise.
    const double a = (i + 0.5 + jitter(rng)) * 2 * M_PI / n, r = radius(rng);
    pts.push_back({c.x + r * cos(a), c.y + r * sin(a)});
    if (i > 0 && coin(rng)) notches.push_back(i);
    if (coin(rng)) edges.push_back(i);
  }
  return polyOf(pts, notches, edges);
}

/* Every notch entry belongs, in order, to the points marked as notches, its tip beside its
   point. */
void expectNotchesFollowMarks(const PiecePolyRec *p, const char *what) {
  int32_t e = 0;
  for (int32_t i = 0; i <= p->count; i++) {
    if (!(polyMarks(p)[i] & kPolyMarkNotch)) continue;
    // This has to be an ASSERT, since the next check would read past the end of the entries.
    ASSERT_LT(e, p->notchCount) << what << ": more notch marks than entries";
    // A tip lies sqrt(0.25 + 0.0625), about 0.56, from its point, and turning, mirroring and
    // folding keep that length. Within 0.6 therefore means the tip belongs to this point and not
    // to a neighbour.
    EXPECT_LT(sqrt(distSqDPt(polyNotchTips(p)[e], polyPoints(p)[i])), 0.6)
        << what << ": entry " << e << " is not at point " << i;
    e++;
  }
  // Fewer marks than entries is an error too: an entry without a mark would shift the ones after
  // it.
  EXPECT_EQ(e, p->notchCount) << what;
}

void expectSamePoly(const PiecePolyRec *a, const PiecePolyRec *b, const char *what) {
  // Equal counts are asserted first because the loops below use the counts of a to index b.
  ASSERT_EQ(a->count, b->count) << what;
  ASSERT_EQ(a->notchCount, b->notchCount) << what;
  EXPECT_EQ(a->vertexCount, b->vertexCount) << what;
  for (int32_t i = 0; i <= a->count; i++) {
    EXPECT_NEAR(polyPoints(a)[i].x, polyPoints(b)[i].x, kTol) << what << " point " << i;
    EXPECT_NEAR(polyPoints(a)[i].y, polyPoints(b)[i].y, kTol) << what << " point " << i;
    EXPECT_EQ(polyMarks(a)[i], polyMarks(b)[i]) << what << " mark " << i;
    EXPECT_EQ(polyVertexNumbers(a)[i], polyVertexNumbers(b)[i]) << what << " number " << i;
    // Angles are compared round the circle, so 0 and 2 pi count as equal; two half turns may bring
    // a direction back a full turn away from where it began.
    const double d = fmod(fabs(polyAngles(a)[i] - polyAngles(b)[i]), 2 * M_PI);
    EXPECT_LT(std::min(d, 2 * M_PI - d), 1e-9) << what << " angle " << i;
  }
  for (int32_t k = 0; k < a->notchCount; k++) {
    EXPECT_NEAR(polyNotchTips(a)[k].x, polyNotchTips(b)[k].x, kTol) << what << " tip " << k;
    EXPECT_NEAR(polyNotchTips(a)[k].y, polyNotchTips(b)[k].y, kTol) << what << " tip " << k;
    EXPECT_EQ(a->notchKinds[k], b->notchKinds[k]) << what << " kind " << k;
    EXPECT_EQ(a->notchWidths[k], b->notchWidths[k]) << what << " width " << k;
  }
}

// Twice the signed area: positive for a counter-clockwise outline, so it checks direction as well
// as size.
double area2(const PiecePolyRec *p) { return shoelace2(polyPoints(p), p->count); }

InnerPointRec innerAt(double x, double y) { return {1, {x, y}, {0, 0}}; }

/* A record owning main (and sew), with the inner points, matching records and links given. */
PieceOutlineRec **recordWith(PiecePolyRec *main, PiecePolyRec *sew,
                             const std::vector<InnerPointRec> &inner,
                             const std::vector<MatchLinkRec> &matches = {},
                             AttachLinkRec *innerLinks = nullptr,
                             AttachLinkRec *annotLinks = nullptr) {
  double box[4];
  polyBounds(main, &box[0], &box[1], &box[2], &box[3]);
  Handle pts = nullptr;
  if (!inner.empty()) {
    // The points are copied into a handle of the record's own; an empty list leaves the handle nil
    // with a count of 0.
    pts = NewHandle((Size)(inner.size() * sizeof(InnerPointRec)));
    memcpy(*pts, inner.data(), inner.size() * sizeof(InnerPointRec));
  }
  MatchLinkRec *m = nullptr;
  if (!matches.empty()) {
    m = (MatchLinkRec *)NewPtr((Size)(matches.size() * sizeof(MatchLinkRec)));
    for (size_t i = 0; i < matches.size(); i++) m[i] = matches[i];
  }
  // The bump information and the region are derived from the polygons here, so main and sew must
  // be finished before they are passed in. The record then owns them, together with the links.
  Handle bump = makeVertexBumpInfo(main);
  Handle sewBump = sew ? makeVertexBumpInfo(sew) : nullptr;
  const DPoint mid = {(box[0] + box[2]) / 2, (box[1] + box[3]) / 2};
  // The label counts as 10 wide and 5 high and its spot is 5 left of and 2.5 above its centre, so
  // this spot centres it in the box. For a box of 20 by 10 the spot is (5, 7.5) and the grain
  // points are (3, 5), (17, 5) and (17, 0).
  return newPieceOutline(box, main, sew, (int32_t)inner.size(), pts, polyToRegion(main),
                         {mid.x - 5, mid.y + 2.5}, {box[0], box[1]}, {box[0] + 3, mid.y},
                         {box[2] - 3, mid.y}, {box[2] - 3, mid.y - 5}, bump, sewBump, innerLinks,
                         annotLinks, (int32_t)matches.size(), m, 1, 0);
}

void disposeRecord(PieceOutlineRec **rec) {
  if (!rec) return;
  // This frees what the record holds; the handle itself is a separate block and goes next.
  freeOutlineData(rec);
  DisposeHandle((Handle)rec);
}

void expectSameRecord(PieceOutlineRec **a, PieceOutlineRec **b, const char *what) {
  const PieceOutlineRec &x = **a, &y = **b;
  expectSamePoly(x.main, y.main, what);
  // Both records must have a seam polygon or both lack one before the two can be compared.
  ASSERT_EQ(x.sew != nullptr, y.sew != nullptr) << what;
  if (x.sew) expectSamePoly(x.sew, y.sew, what);
  for (int i = 0; i < 4; i++) EXPECT_NEAR(x.box[i], y.box[i], kTol) << what << " box " << i;
  const DPoint px[5] = {x.labelSpot, x.origin, x.grain[0], x.grain[1], x.grain[2]};
  const DPoint py[5] = {y.labelSpot, y.origin, y.grain[0], y.grain[1], y.grain[2]};
  for (int i = 0; i < 5; i++) {
    EXPECT_NEAR(px[i].x, py[i].x, kTol) << what << " spot " << i;
    EXPECT_NEAR(px[i].y, py[i].y, kTol) << what << " spot " << i;
  }
  ASSERT_EQ(x.innerCount, y.innerCount) << what;
  for (int32_t i = 0; i < x.innerCount; i++) {
    const InnerPointRec &p = ((InnerPointRec *)*x.innerPoints)[i];
    const InnerPointRec &q = ((InnerPointRec *)*y.innerPoints)[i];
    EXPECT_NEAR(p.pos.x, q.pos.x, kTol) << what << " inner " << i;
    EXPECT_NEAR(p.pos.y, q.pos.y, kTol) << what << " inner " << i;
  }
  ASSERT_EQ(x.matchCount, y.matchCount) << what;
  for (int32_t i = 0; i < x.matchCount; i++) {
    EXPECT_NEAR(x.matches[i].point.x, y.matches[i].point.x, kTol) << what;
    EXPECT_NEAR(x.matches[i].point.y, y.matches[i].point.y, kTol) << what;
    EXPECT_NEAR(x.matches[i].offsetX, y.matches[i].offsetX, kTol) << what;
    EXPECT_NEAR(x.matches[i].offsetY, y.matches[i].offsetY, kTol) << what;
    EXPECT_EQ(x.matches[i].modeY, y.matches[i].modeY) << what;
  }
  // Just these two flag bits are compared; the others may differ between a record and its
  // transformed copy without failing the test.
  EXPECT_EQ(x.flags & (kOutlineCutLineLinks | kOutlineOwnGrain),
            y.flags & (kOutlineCutLineLinks | kOutlineOwnGrain)) << what;
}

MatchLinkRec matchAt(DPoint p, int32_t kind, double dx, double dy, int32_t mode, int32_t side) {
  MatchLinkRec m{};
  m.point = p;
  m.kind = kind;
  m.offsetX = dx;
  m.offsetY = dy;
  // The argument mode goes to modeX and side to modeY. The fabric cases use side and the piece
  // cases use mode.
  m.modeX = mode;
  m.modeY = side;
  return m;
}

double outlineArea(PieceOutlineRec **rec) {
  // The other two measures are required by the call but not used here.
  double a, p, t;
  outlineMeasures(rec, &a, &p, &t);
  return a;
}

/* ------------------------------------------------------------------ properties */

TEST_F(OutlineXformTest, HalfTurnsAndMirrorsTwiceGiveBackTheRecordAndKeepItsArea) {
  // A fixed seed gives the same outlines on every run, so a failing round can be repeated.
  std::mt19937 rng(102);
  std::uniform_int_distribution<int> count(5, 24);
  for (int round = 0; round < 40; round++) {
    // The centre moves with the round, so a transform that took a fixed point instead of the
    // outline's own box would show.
    const DPoint c = {100.0 + round, 80.0 - round};
    PiecePolyRec *main = randomStar(rng, c, count(rng));
    // Odd rounds have a seam polygon with a shape and point count of its own, even rounds have
    // none.
    PiecePolyRec *sew = round % 2 ? randomStar(rng, c, count(rng)) : nullptr;
    PieceOutlineRec **rec = recordWith(
        main, sew, {innerAt(c.x + 3, c.y - 2), innerAt(c.x - 10, c.y + 7)},
        {matchAt({c.x + 5, c.y}, 1, 2, 3, 2, 0), matchAt({c.x, c.y + 5}, 2, -1, 4, 3, 4)});
    ASSERT_NE(rec, nullptr);
    const double area = outlineArea(rec);
    // With the busy flag set a mirrored outline keeps its start, without it the numbering moves
    // one place. Two mirrors must give back the record either way.
    for (uint8_t busy : {0, 1}) {
      setOutlineBuildBusy(busy);
      struct Op {
        const char *what;
        PieceOutlineRec **(*once)(PieceOutlineRec **);
      } ops[] = {
          {"half turn", [](PieceOutlineRec **r) { return rotatePieceOutline(r, -1, 0); }},
          {"mirror x", [](PieceOutlineRec **r) { return mirrorPieceOutline(r, 1); }},
          {"mirror y", [](PieceOutlineRec **r) { return mirrorPieceOutline(r, 0); }},
      };
      for (const Op &op : ops) {
        const std::string what = std::string(op.what) + (busy ? ", order kept" : "") +
                                 ", round " + std::to_string(round);
        SCOPED_TRACE(what);
        PieceOutlineRec **once = op.once(rec);
        ASSERT_NE(once, nullptr);
        // The margin is relative to the area, with a small fixed part for an area close to 0.
        EXPECT_NEAR(outlineArea(once), area, 1e-9 * fabs(area) + 1e-9) << "area kept";
        expectNotchesFollowMarks((*once)->main, "once");
        // A half turn about the box's middle and a mirror across it both map the box onto itself.
        for (int i = 0; i < 4; i++) EXPECT_NEAR((*once)->box[i], (*rec)->box[i], kTol);
        PieceOutlineRec **twice = op.once(once);
        ASSERT_NE(twice, nullptr);
        expectSameRecord(twice, rec, what.c_str());
        disposeRecord(once);
        disposeRecord(twice);
      }
    }
    // The flag is global and would change the numbering in the tests that follow.
    setOutlineBuildBusy(0);
    disposeRecord(rec);
  }
}

TEST_F(OutlineXformTest, TurningByAnAngleAndBackGivesBackThePolygonAndItsArea) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> angle(-3, 3);
  for (int round = 0; round < 40; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    PiecePolyRec *p = randomStar(rng, {50, 60}, 7 + round % 13);
    const double t = angle(rng);
    const InnerPointRec in[2] = {innerAt(51, 62), innerAt(30, 70)};
    Handle inner = NewHandle((Size)sizeof(in));
    memcpy(*inner, in, sizeof(in));
    const MatchLinkRec m = matchAt({55, 61}, 1, 3, -2, 0, 0);
    // The three rotate functions take no centre or angle; they read them from this shared
    // transform, which must be set before they run.
    setRotateTransform(40, 50, t, cos(t), sin(t));
    PiecePolyRec *q = rotatePoly(p);
    Handle innerQ = rotateInnerPts(2, inner);
    MatchLinkRec *mq = rotateMatchLinks(1, &m);
    ASSERT_NE(q, nullptr);
    EXPECT_NEAR(area2(q), area2(p), 1e-9 * fabs(area2(p)));
    expectNotchesFollowMarks(q, "turned");
    // The way back uses the same centre (40, 50) with the angle negated. Another centre would
    // leave the outline moved.
    setRotateTransform(40, 50, -t, cos(-t), sin(-t));
    PiecePolyRec *r = rotatePoly(q);
    Handle innerR = rotateInnerPts(2, innerQ);
    MatchLinkRec *mr = rotateMatchLinks(1, mq);
    expectSamePoly(r, p, "back");
    for (int i = 0; i < 2; i++) {
      EXPECT_NEAR(((InnerPointRec *)*innerR)[i].pos.x, in[i].pos.x, kTol);
      EXPECT_NEAR(((InnerPointRec *)*innerR)[i].pos.y, in[i].pos.y, kTol);
    }
    EXPECT_NEAR(mr->point.x, 55, kTol);
    EXPECT_NEAR(mr->offsetX, 3, kTol);
    EXPECT_NEAR(mr->offsetY, -2, kTol);
    // Each rotate function returned a new block and left its input alone, so the sources and both
    // results are freed separately.
    for (Handle h : {inner, innerQ, innerR}) DisposeHandle(h);
    DisposePtr((Ptr)mq);
    DisposePtr((Ptr)mr);
    freePiecePoly(p);
    freePiecePoly(q);
    freePiecePoly(r);
  }
}

TEST_F(OutlineXformTest, FoldedHalvesAddUpToTheWholeOnTheirSides) {
  std::mt19937 rng(11);
  for (int round = 0; round < 40; round++) {
    const DPoint c = {90, 70};
    PiecePolyRec *main = randomStar(rng, c, 6 + round % 17);
    PieceOutlineRec **rec = recordWith(main, nullptr,
                                       {innerAt(c.x - 5, c.y - 3), innerAt(c.x + 4, c.y + 6)},
                                       {matchAt({c.x - 2, c.y - 2}, 1, 0, 0, 0, 0)});
    // Kept as a number for both axes, since each fold makes new halves and leaves the record
    // itself as it was.
    const double area = outlineArea(rec);
    for (int axis : {0, 1}) {
      SCOPED_TRACE("axis " + std::to_string(axis) + ", round " + std::to_string(round));
      /* Through the star's centre, which every line crosses twice. */
      const double offset = axis == 0 ? c.y - (*rec)->box[1] : c.x - (*rec)->box[0];
      PieceOutlineRec **a = nullptr;
      // Half B is the result and half A comes back through the pointer. The last argument places
      // the fold as a distance from the low side of the box, not as a coordinate.
      PieceOutlineRec **b = makeFoldedPoly(rec, &a, axis, 1, 5, 0, offset);
      ASSERT_NE(b, nullptr);
      ASSERT_NE(a, nullptr);
      // The cut adds crossing points on the line but no area, so the halves must add up to the
      // whole.
      EXPECT_NEAR(outlineArea(a) + outlineArea(b), area, 1e-9 * fabs(area));
      EXPECT_GT(outlineArea(a), 0);
      EXPECT_GT(outlineArea(b), 0);
      // The box is low x, low y, high x, high y. For a fold along y, k is 1: half A ends at its
      // high y, box[3], where half B starts with its low y, box[1].
      const int k = axis == 0 ? 1 : 0;
      EXPECT_NEAR((*a)->box[k + 2], axis == 0 ? c.y : c.x, 1e-9) << "half A below the fold";
      EXPECT_NEAR((*b)->box[k], axis == 0 ? c.y : c.x, 1e-9) << "half B above it";
      expectNotchesFollowMarks((*a)->main, "half A");
      expectNotchesFollowMarks((*b)->main, "half B");
      // One inner point lies below the centre and one above it on both axes, so each half gets
      // one. The matching record lies at -2 on both, so it goes to half A.
      EXPECT_EQ((*a)->innerCount + (*b)->innerCount, 2);
      EXPECT_EQ((*a)->matchCount, 1);
      EXPECT_EQ((*b)->matchCount, 0);
      disposeRecord(a);
      disposeRecord(b);
    }
    disposeRecord(rec);
  }
}

/* ------------------------------------------------------------------ examples */

TEST_F(OutlineXformTest, HalfTurnOfADirectionOfExactlyPiGivesTwoPi) {
  PiecePolyRec *p = polyOf({{0, 0}, {10, 0}, {10, 10}});
  // These directions are written in by hand and don't fit the triangle; the test is about the
  // angle arithmetic alone.
  polyAngles(p)[1] = M_PI;
  polyAngles(p)[2] = 2 * M_PI - 0.5;
  setRotateTransform(5, 5, M_PI, -1, 0);
  PiecePolyRec *q = halfTurnPoly(p);
  // Pi plus pi is kept as 2 pi and is not brought back to 0, whereas 2 pi - 0.5 plus pi goes past
  // a full turn and comes back as pi - 0.5.
  EXPECT_EQ(polyAngles(q)[1], 2 * M_PI);
  EXPECT_NEAR(polyAngles(q)[2], M_PI - 0.5, 1e-12);
  freePiecePoly(p);
  freePiecePoly(q);
}

TEST_F(OutlineXformTest, LabelSpotsFollowTheirLabelRectangle) {
  /* Turned by a quarter about the box middle (10, 5): the label centre (5, 7.5) goes to
     (7.5, 0), so the spot (0, 10) goes to (2.5, 2.5). */
  PieceOutlineRec **rec = recordWith(polyOf({{0, 0}, {20, 0}, {20, 10}, {0, 10}}), nullptr, {});
  (*rec)->labelSpot = {0, 10};
  // The two numbers are the cosine and sine, so (0, 1) is a quarter turn.
  PieceOutlineRec **turned = rotatePieceOutline(rec, 0, 1);
  ASSERT_NE(turned, nullptr);
  EXPECT_NEAR((*turned)->labelSpot.x, 2.5, kTol);
  EXPECT_NEAR((*turned)->labelSpot.y, 2.5, kTol);
  // The 20 by 10 box turned about (10, 5) reaches from 5 to 15 in x and from -5 to 15 in y.
  EXPECT_NEAR((*turned)->box[0], 5, kTol) << "the box of the turned outline";
  EXPECT_NEAR((*turned)->box[3], 15, kTol);
  /* Mirrored about x over 0..20: the 10-wide label at x 2 ends at 18, so it starts at 8. */
  (*rec)->labelSpot = {2, 4};
  PieceOutlineRec **mirrored = mirrorPieceOutline(rec, 1);
  ASSERT_NE(mirrored, nullptr);
  EXPECT_NEAR((*mirrored)->labelSpot.x, 8, kTol);
  EXPECT_NEAR((*mirrored)->labelSpot.y, 4, kTol);
  PieceOutlineRec **flipped = mirrorPieceOutline(rec, 0);
  // The label reaches 5 down from its spot, from 4 to -1. Mirrored in 0 to 10 that is 6 to 11, and
  // the spot is again the upper end.
  EXPECT_NEAR((*flipped)->labelSpot.y, 11, kTol) << "10 - 4 + 5";
  EXPECT_EQ(mirrorPieceOutline(rec, 2), nullptr) << "callers map axis 2 to 0";
  for (auto r : {rec, turned, mirrored, flipped}) disposeRecord(r);
}

TEST_F(OutlineXformTest, AMirrorReversesTheOrderAndItsStartShiftUnlessBusy) {
  /* The mirror of a closed outline runs the same way round; unless the busy flag is set its
     numbering moves one place, so it starts at the image of the old point 1. */
  PiecePolyRec *p = polyOf({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, {0, 3}, {1});
  // The value is the sum of a coordinate and its image, not the place of the mirror line: x goes
  // to 20 - x, so the line itself is at 10.
  setFlipAxis(20);
  for (uint8_t busy : {0, 1}) {
    SCOPED_TRACE(busy ? "busy" : "not busy");
    setOutlineBuildBusy(busy);
    PiecePolyRec *q = flipPolyV(p, 0);
    // A mirror alone would turn the outline clockwise; the points are stored in reverse to make up
    // for it.
    EXPECT_GT(area2(q), 0) << "still counter-clockwise";
    // Old point 0 at (0, 0) has its image at (20, 0) and old point 1 at (20, 0) has it at (0, 0).
    // Busy starts at the first image, otherwise at the second.
    const DPoint start = busy ? DPoint{20, 0} : DPoint{0, 0};
    EXPECT_NEAR(polyPoints(q)[0].x, start.x, kTol);
    EXPECT_NEAR(polyPoints(q)[0].y, start.y, kTol);
    EXPECT_NEAR(polyPoints(q)[4].x, start.x, kTol) << "closed";
    // Point 0 carries a notch and counts twice through the closing point. When the start moves to
    // the image of point 1, which has none, that repeat goes away, and entries and marks must
    // still agree.
    expectNotchesFollowMarks(q, "mirrored");
    /* The marked edge (20,0)-(20,10) is now (0,0)-(0,10), which runs from (0,10). */
    for (int32_t i = 0; i < 4; i++) {
      const bool marked = polyMarks(q)[i] & kPolyMarkEdge;
      EXPECT_EQ(marked, polyPoints(q)[i].x == 0 && polyPoints(q)[i].y == 10) << i;
    }
    freePiecePoly(q);
  }
  setOutlineBuildBusy(0);
  /* An open line keeps its order, numbers and edge marks. */
  PiecePolyRec *line = polyOf({{0, 0}, {5, 5}, {10, 0}}, {}, {0});
  // The second argument 1 says the polygon is an open line, which has no inside and so is not
  // reversed.
  PiecePolyRec *q = flipPolyH(line, 1);
  for (int32_t i = 0; i <= 3; i++) {
    EXPECT_NEAR(polyPoints(q)[i].x, polyPoints(line)[i].x, kTol);
    EXPECT_NEAR(polyPoints(q)[i].y, 20 - polyPoints(line)[i].y, kTol);
    EXPECT_EQ(polyMarks(q)[i], polyMarks(line)[i]);
    EXPECT_EQ(polyVertexNumbers(q)[i], polyVertexNumbers(line)[i]);
  }
  freePiecePoly(q);
  freePiecePoly(line);
  freePiecePoly(p);
}

TEST_F(OutlineXformTest, AFoldThroughVerticesSharesTheirNotches) {
  /* A square folded through two edges gives two halves of four points; a diamond folded
     through two vertices halves of three, and the notches on those vertices go to both. */
  struct Case {
    // A count of -1 for the notches means that the single notch is off the fold and belongs to one
    // half, so just the sum over both halves is checked.
    const char *what;
    std::vector<DPoint> pts;
    std::vector<int> notches;
    int32_t count;
    int32_t notchesEach;
  } cases[] = {
      {"square through edges", {{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {}, 4, 0},
      {"diamond through vertices", {{10, 0}, {20, 10}, {10, 20}, {0, 10}}, {0, 2}, 3, 3},
      {"diamond, one notch off the fold", {{10, 0}, {20, 10}, {10, 20}, {0, 10}}, {1}, 3, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PiecePolyRec *p = polyOf(c.pts, c.notches);
    PiecePolyRec *second = nullptr;
    // The fold is the vertical line x 10, with end points at y -10 and y 30 well outside the
    // shapes. The first half is the result and the second comes back through the pointer.
    PiecePolyRec *first = foldPoly(p, 10, -10, 30, 1, &second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A cut through two edges gives each half two old corners and two crossing points, so 4. A cut
    // through two corners gives both of them to each half along with one more, so 3.
    EXPECT_EQ(first->count, c.count);
    EXPECT_EQ(second->count, c.count);
    EXPECT_NEAR(area2(first) + area2(second), area2(p), 1e-9);
    expectNotchesFollowMarks(first, "first");
    expectNotchesFollowMarks(second, "second");
    if (c.notchesEach >= 0) {
      /* Point 0, point 1 and the closing point: both fold vertices in both halves. */
      EXPECT_EQ(first->notchCount, c.notchesEach);
      EXPECT_EQ(second->notchCount, c.notchesEach);
    } else {
      EXPECT_EQ(first->notchCount + second->notchCount, 1);
    }
    for (PiecePolyRec *h : {first, second})
      for (int32_t i : {0, 1, h->count}) EXPECT_TRUE(polyMarks(h)[i] & kPolyMarkVertex);
    freePiecePoly(first);
    freePiecePoly(second);
    freePiecePoly(p);
  }
}

TEST_F(OutlineXformTest, AFoldWithoutTwoCrossingsIsRefusedWithItsMessage) {
  PiecePolyRec *p = polyOf({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
  struct Case {
    const char *what;
    // The first line, x 40, lies outside the 20 wide rectangle. In the second case the low end, y
    // 5, is inside it: looking up from 5 and down from 12 both meet the edge at y 10, so there is
    // no second crossing.
    double f, low, high;
  } cases[] = {
      {"the line misses the outline", 40, -10, 20},
      {"both rays meet one edge", 10, 5, 12},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The log is cleared for each case, so the single alert counted below comes from this fold.
    alertLogClear();
    // The pointer starts out with a value that is not nil, to show that a refused fold clears it.
    PiecePolyRec *second = (PiecePolyRec *)1;
    EXPECT_EQ(foldPoly(p, c.f, c.low, c.high, 1, &second), nullptr);
    EXPECT_EQ(second, nullptr);
    AlertLogRec log;
    ASSERT_EQ(alertLogCount(), 1);
    ASSERT_TRUE(alertLogGet(0, &log));
    // The alert text is a Pascal string: the first byte is the length and the characters follow.
    EXPECT_EQ(std::string((const char *)log.text + 1, log.text[0]),
              "Geometry problem - cannot fold");
  }
  freePiecePoly(p);
}

TEST_F(OutlineXformTest, FoldingARecordSharesItsPartsByTheirSide) {
  /* A 40 by 20 rectangle folded along y 10: boxes meet at the middle height; an annotation with
     its corners below the fold and the inner points go by side; a closed inner polygon across
     the fold is folded, an open line goes whole to the side with more of its points. */
  PiecePolyRec *closed = polyOf({{5, 2}, {15, 2}, {15, 18}, {5, 18}});
  PiecePolyRec *open = polyOf({{20, 12}, {25, 4}, {30, 12}});
  // In an open line the slot after the counted points is a real last point and not a copy of the
  // first. The line therefore has four points, at y 12, 4, 12 and 19, and three of them lie beyond
  // y 10.
  polyPoints(open)[3] = {32, 19};
  auto *closedLink = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  auto *openLink = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  closedLink->object = closed;
  closedLink->linkFlags = 0x01;
  openLink->object = open;
  // Bit 0x02 marks the open line; the fold passes such a line on whole where it would cut a closed
  // polygon.
  openLink->linkFlags = 0x02;
  closedLink->next = openLink;
  AnnotRec *annot = newAnnot();
  // All corners lie at y 0 or 8, so the annotation goes to half A.
  SetRect(&annot->textRect, 20, 0, 30, 8); /* left, top, right, bottom */
  AnnotRec *across = newAnnot();
  SetRect(&across->textRect, 20, 6, 30, 14); /* two corners on each side: not more below */
  auto *annotLink = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  auto *acrossLink = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  annotLink->object = annot;
  acrossLink->object = across;
  annotLink->next = acrossLink;
  PieceOutlineRec **rec =
      recordWith(polyOf({{0, 0}, {40, 0}, {40, 20}, {0, 20}}), nullptr,
                 {innerAt(3, 3), innerAt(3, 17), innerAt(30, 15)},
                 {matchAt({1, 19}, 1, 0, 0, 0, 0)}, closedLink, annotLink);
  PieceOutlineRec **a = nullptr;
  // No offset is in use here, so the fold lies at the middle of the box, y 10.
  PieceOutlineRec **b = makeFoldedPoly(rec, &a, 0, 0, 7, 0, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_NEAR((*a)->box[1], 0, kTol);
  EXPECT_NEAR((*a)->box[3], 10, kTol);
  EXPECT_NEAR((*b)->box[1], 10, kTol);
  EXPECT_NEAR((*b)->box[3], 20, kTol);
  // Of the inner points at y 3, 17 and 15 just the first is under 10. The matching record at y 19
  // goes to half B.
  EXPECT_EQ((*a)->innerCount, 1);
  EXPECT_EQ((*b)->innerCount, 2);
  EXPECT_EQ((*a)->matchCount, 0);
  EXPECT_EQ((*b)->matchCount, 1);
  ASSERT_NE((*a)->annotLinks, nullptr);
  EXPECT_EQ((*a)->annotLinks->next, nullptr);
  // Each half has annotation records of its own, so they are told apart by their rectangles:
  // bottom 8 in half A, bottom 14 in half B.
  EXPECT_EQ(((AnnotRec *)(*a)->annotLinks->object)->textRect.bottom, 8);
  ASSERT_NE((*b)->annotLinks, nullptr);
  EXPECT_EQ(((AnnotRec *)(*b)->annotLinks->object)->textRect.bottom, 14);
  EXPECT_EQ((*a)->flags & kOutlineCutLineLinks, kOutlineCutLineLinks);
  EXPECT_EQ((*a)->flags & kOutlineOwnGrain, 0);
  /* The grain of code 7 runs the other way: its first point is right of its second. */
  EXPECT_GT((*a)->grain[0].x, (*a)->grain[1].x);
  int linksA = 0, linksB = 0;
  bool openInB = false;
  for (AttachLinkRec *l = (*a)->innerLinks; l; l = l->next) linksA++;
  for (AttachLinkRec *l = (*b)->innerLinks; l; l = l->next) {
    linksB++;
    if (l->linkFlags & 0x02) {
      openInB = true;
      EXPECT_EQ(((PiecePolyRec *)l->object)->count, 3) << "the open line whole";
    }
  }
  EXPECT_EQ(linksA, 1) << "the upper half of the closed polygon";
  EXPECT_EQ(linksB, 2) << "its lower half and the open line (three of its points lower)";
  EXPECT_TRUE(openInB);
  // The links, polygons and annotations were handed to the record, so disposing the records frees
  // them too.
  for (auto r : {rec, a, b}) disposeRecord(r);
}

TEST_F(OutlineXformTest, AnnotationRotationsCompose) {
  AnnotRec *plain = newAnnot();
  SetRect(&plain->textRect, 0, 0, 40, 20);
  const double t = 0.3;
  // This transform stays in force for both copies below.
  setRotateTransform(100, 100, t, cos(t), sin(t));
  AnnotRec *once = rotatedAnnotCopy(plain);
  ASSERT_NE(once, nullptr);
  EXPECT_NEAR(once->rotCos, cos(t), 1e-12) << "an unrotated annotation takes the turn";
  EXPECT_NEAR(once->rotSin, sin(t), 1e-12);
  EXPECT_TRUE(once->flags & kAnnotRotated);
  /* Its rectangle's centre (20, 10) turned about (100, 100). */
  DPoint m;
  rotateDPtAbout({100, 100}, {20, 10}, cos(t), sin(t), &m.x, &m.y);
  // The rectangle has whole coordinates, so the turned centre can be met to within a unit at best.
  EXPECT_NEAR((once->textRect.left + once->textRect.right) / 2.0, m.x, 1.0);
  EXPECT_NEAR((once->textRect.top + once->textRect.bottom) / 2.0, m.y, 1.0);
  AnnotRec *twice = rotatedAnnotCopy(once);
  ASSERT_NE(twice, nullptr);
  // The second copy starts from 0.3 and turns by 0.3 again, which gives 0.6; an annotation whose
  // rotation was replaced instead would still show 0.3.
  EXPECT_NEAR(twice->rotCos, cos(2 * t), 1e-12) << "a rotated one adds the turn";
  EXPECT_NEAR(twice->rotSin, sin(2 * t), 1e-12);
  EXPECT_EQ(plain->rotCos, 1.0) << "the source stays";
  for (AnnotRec *a : {plain, once, twice}) disposeAnnot(a);
}

TEST_F(OutlineXformTest, MirroredAnnotationRotations) {
  const double c30 = cos(M_PI / 6), s30 = 0.5;
  // In every pair of cases the horizontal result is the vertical one with both signs changed, a
  // half turn apart. Off the quarter turns sine and cosine also change places: 30 degrees gives
  // (0.5, -cos 30) vertically and (-0.5, cos 30) horizontally.
  struct Case {
    double cs, sn;
    int vertical;
    double outCos, outSin;
  } cases[] = {
      {1, 0, 1, 1, 0},        {1, 0, 0, -1, 0},      {-1, 0, 1, -1, 0},   {-1, 0, 0, 1, 0},
      {0, 1, 1, 0, -1},       {0, 1, 0, 0, 1},       {0, -1, 1, 0, 1},    {0, -1, 0, 0, -1},
      /* off the quarter turns: (-sin, cos), half turned by the quadrant rule */
      {c30, s30, 1, s30, -c30},  {c30, s30, 0, -s30, c30},
      {-c30, s30, 1, -s30, -c30}, {-c30, s30, 0, s30, c30},
      {c30, -s30, 1, s30, c30},   {c30, -s30, 0, -s30, -c30},
      {-c30, -s30, 1, -s30, c30}, {-c30, -s30, 0, s30, -c30},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("(" + std::to_string(c.cs) + ", " + std::to_string(c.sn) + ") " +
                 (c.vertical ? "vertical" : "horizontal"));
    double cs, sn;
    flippedAnnotRotation(c.cs, c.sn, c.vertical, &cs, &sn);
    EXPECT_NEAR(cs, c.outCos, 1e-12);
    EXPECT_NEAR(sn, c.outSin, 1e-12);
  }
  /* The copy takes the rotation and sits mirrored in its rectangle's place. */
  AnnotRec *a = newAnnot();
  SetRect(&a->textRect, 10, 0, 50, 20);
  setFlipAxis(100);
  AnnotRec *v = flippedAnnotCopy(a, 1);
  ASSERT_NE(v, nullptr);
  // The right side at 50 is mirrored to 100 - 50 = 50 and becomes the new left side, so the
  // rectangle keeps its width of 40.
  EXPECT_EQ(v->textRect.left, 100 - 40 - 10);
  EXPECT_EQ(v->rotCos, 1.0);
  EXPECT_FALSE(v->flags & kAnnotRotated);
  AnnotRec *h = flippedAnnotCopy(a, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->textRect.top, 100 - 20 - 0);
  // The horizontal mirror of an upright annotation is a half turn, so the copy is flagged as
  // rotated and has a rotated picture. The vertical mirror leaves it upright and needs neither.
  EXPECT_EQ(h->rotCos, -1.0);
  EXPECT_TRUE(h->flags & kAnnotRotated);
  EXPECT_NE(h->rotPicture, nullptr);
  for (AnnotRec *x : {a, v, h}) disposeAnnot(x);
}

TEST_F(OutlineXformTest, MatchingRecordsTurnAndMirrorByKindAndMode) {
  // Kind 1 is a match to a piece and kind 2 one to the fabric. Where the level direction is
  // reversed, a piece match changes the sign of its x offset unless its mode is 3. Where up and
  // down are exchanged, a fabric match swaps sides 3 and 4, and with other sides changes the sign
  // of its y offset.
  struct Case {
    const char *what;
    MatchLinkRec in;
    int op; /* 0 half turn, 1 vertical mirror, 2 horizontal mirror */
    double dx, dy;
    int32_t side;
  } cases[] = {
      {"half turn: fabric side 3", matchAt({1, 2}, 2, 5, 6, 0, 3), 0, 5, 6, 4},
      {"half turn: fabric side 4", matchAt({1, 2}, 2, 5, 6, 0, 4), 0, 5, 6, 3},
      {"half turn: fabric other side", matchAt({1, 2}, 2, 5, 6, 0, 1), 0, 5, -6, 1},
      {"half turn: piece match", matchAt({1, 2}, 1, 5, 6, 2, 0), 0, -5, 6, 0},
      {"half turn: piece match mode 3", matchAt({1, 2}, 1, 5, 6, 3, 0), 0, 5, 6, 0},
      {"vertical: piece match", matchAt({1, 2}, 1, 5, 6, 2, 0), 1, -5, 6, 0},
      {"vertical: mode 3", matchAt({1, 2}, 1, 5, 6, 3, 0), 1, 5, 6, 0},
      {"vertical: fabric", matchAt({1, 2}, 2, 5, 6, 0, 3), 1, 5, 6, 3},
      {"horizontal: fabric side 3", matchAt({1, 2}, 2, 5, 6, 0, 3), 2, 5, 6, 4},
      {"horizontal: fabric other", matchAt({1, 2}, 2, 5, 6, 0, 0), 2, 5, -6, 0},
      {"horizontal: piece match", matchAt({1, 2}, 1, 5, 6, 2, 3), 2, 5, 6, 3},
  };
  // Both settings can stand side by side, as the half turn reads the rotation and the two mirrors
  // read the flip axis.
  setRotateTransform(10, 10, M_PI, -1, 0);
  setFlipAxis(30);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MatchLinkRec *m = c.op == 0   ? halfTurnMatchLinks(1, &c.in)
                      : c.op == 1 ? flipMatchLinksV(1, &c.in)
                                  : flipMatchLinksH(1, &c.in);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->offsetX, c.dx);
    EXPECT_EQ(m->offsetY, c.dy);
    EXPECT_EQ(m->modeY, c.side);
    // From (1, 2): the half turn about (10, 10) gives (20 - 1, 20 - 2), the vertical mirror 30 - 1
    // in x and the horizontal one 30 - 2 in y.
    const DPoint at = c.op == 0 ? DPoint{19, 18} : c.op == 1 ? DPoint{29, 2} : DPoint{1, 28};
    EXPECT_EQ(m->point.x, at.x);
    EXPECT_EQ(m->point.y, at.y);
    DisposePtr((Ptr)m);
  }
}

TEST_F(OutlineXformTest, MovingARecordMovesEveryPart) {
  AnnotRec *annot = newAnnot();
  SetRect(&annot->textRect, 2, 2, 12, 8);
  auto *annotLink = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  annotLink->object = annot;
  auto *innerLink = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  innerLink->object = polyOf({{1, 1}, {3, 1}, {3, 3}}, {0});
  PieceOutlineRec **rec =
      recordWith(polyOf({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, {2}), nullptr, {innerAt(4, 5)},
                 {matchAt({1, 1}, 1, 0, 0, 0, 0)}, innerLink, annotLink);
  // This copies the struct alone. The spots and grain points keep their old values, but whatever
  // hangs on a pointer or handle is shared and moves along, which is why the region's box is saved
  // by itself and the rest is compared with plain numbers.
  const PieceOutlineRec before = **rec;
  Rect r0 = (*(*rec)->region)->rgnBBox;
  translatePieceOutline(rec, 10.4, -3.6);
  const PieceOutlineRec &r = **rec;
  EXPECT_NEAR(polyPoints(r.main)[2].x, 30.4, kTol);
  EXPECT_NEAR(polyNotchTips(r.main)[0].y, 10 - 3.6 + kTipOffset.y, kTol);
  EXPECT_NEAR(r.box[0], 10.4, kTol);
  EXPECT_NEAR(r.box[3], 6.4, kTol);
  // Regions and annotation rectangles have whole coordinates, so they move by the rounded shift:
  // 10.4 becomes 10 and -3.6 becomes -4. The polygons move by the exact amount.
  EXPECT_EQ((*r.region)->rgnBBox.left, r0.left + 10);
  EXPECT_EQ((*r.region)->rgnBBox.top, r0.top - 4);
  EXPECT_NEAR(r.labelSpot.x, before.labelSpot.x + 10.4, kTol);
  EXPECT_NEAR(r.grain[2].y, before.grain[2].y - 3.6, kTol);
  EXPECT_NEAR(((InnerPointRec *)*r.innerPoints)[0].pos.x, 14.4, kTol);
  EXPECT_NEAR(r.matches[0].point.y, 1 - 3.6, kTol);
  EXPECT_NEAR(polyPoints((PiecePolyRec *)r.innerLinks->object)[1].x, 13.4, kTol);
  // The annotation is looked at through the pointer it was made with, so the move has to happen in
  // place and not on a copy.
  EXPECT_EQ(annot->textRect.left, 12);
  EXPECT_EQ(annot->textRect.top, -2);
  disposeRecord(rec);
}

TEST_F(OutlineXformTest, WithShrinkageATurnWorksInTheUnshrunkFrameAndAHalfTurnDoesNot) {
  // The transforms take the shrinkage from the current marker, so this object must exist while
  // they run. Offsets of 10 and 20 give the factors 0.9 and 0.8.
  CurrentMarker m;
  m.params()->offsetX = 10;
  m.params()->offsetY = 20;
  (*(*m.doc)->options)->flags |= offsetFlag;
  PieceOutlineRec **rec = recordWith(polyOf({{0, 0}, {40, 0}, {40, 20}, {0, 20}}), nullptr, {});
  /* A half turn keeps the box whatever the shrinkage. */
  PieceOutlineRec **half = rotatePieceOutline(rec, -1, 0);
  ASSERT_NE(half, nullptr);
  // Corner (40, 0) turned by half about (20, 10) lands on (0, 20), with no shrinkage in the
  // result.
  EXPECT_NEAR(polyPoints((*half)->main)[1].x, 0, kTol);
  EXPECT_NEAR(polyPoints((*half)->main)[1].y, 20, kTol);
  for (int i = 0; i < 4; i++) EXPECT_EQ((*half)->box[i], (*rec)->box[i]);
  /* A quarter turn: unshrunk (0.9, 0.8), turned about the centre (20, 10), shrunk again; the
     centre stays where it is. */
  PieceOutlineRec **quarter = rotatePieceOutline(rec, 0, 1);
  ASSERT_NE(quarter, nullptr);
  double ux, uy, sx, sy;
  unshrinkFactors(&ux, &uy);
  shrinkFactors(&sx, &sy);
  // The expected point is worked out by itself: unshrink, turn about (20, 10), shrink again, then
  // take off what the same steps did to the centre. The centre unshrinks to (18, 8) and turns to
  // (22, 8), and without the correction the whole outline would drift by that.
  auto T = [&](DPoint p) {
    DPoint u = {p.x * ux, p.y * uy}, r;
    rotateDPtAbout({20, 10}, u, 0, 1, &r.x, &r.y);
    DPoint c = {20 * ux, 10 * uy}, rc;
    rotateDPtAbout({20, 10}, c, 0, 1, &rc.x, &rc.y);
    return DPoint{r.x * sx - (rc.x * sx - 20), r.y * sy - (rc.y * sy - 10)};
  };
  // The helper is checked first: it must leave the centre where it is, or the comparisons below
  // would mean nothing.
  EXPECT_NEAR(T({20, 10}).x, 20, kTol);
  for (int32_t i = 0; i <= 4; i++) {
    const DPoint want = T(polyPoints((*rec)->main)[i]);
    EXPECT_NEAR(polyPoints((*quarter)->main)[i].x, want.x, kTol) << i;
    EXPECT_NEAR(polyPoints((*quarter)->main)[i].y, want.y, kTol) << i;
  }
  for (auto r : {rec, half, quarter}) disposeRecord(r);
}

/* ------------------------------------------------------------------ failures */

TEST_F(OutlineXformTest, EveryAllocationFailureGivesNilLeavesTheSourceAndLeaksNothing) {
  // The source has a part of every sort, with notches, seam polygon, inner points, matches, closed
  // and open links and a turned annotation, so the sweep reaches the allocations made for each.
  PiecePolyRec *closed = polyOf({{5, 2}, {15, 2}, {15, 18}, {5, 18}}, {1});
  PiecePolyRec *open = polyOf({{20, 12}, {25, 4}, {30, 12}});
  auto *closedLink = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  auto *openLink = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  closedLink->object = closed;
  openLink->object = open;
  openLink->linkFlags = 0x02;
  closedLink->next = openLink;
  AnnotRec *annot = newAnnot();
  SetRect(&annot->textRect, 20, 0, 30, 12);
  annot->rotCos = 0;
  annot->rotSin = 1;
  auto *annotLink = (AttachLinkRec *)NewPtrClear((Size)sizeof(AttachLinkRec));
  annotLink->object = annot;
  PieceOutlineRec **rec = recordWith(
      polyOf({{0, 0}, {40, 0}, {40, 20}, {0, 20}}, {0, 2}),
      polyOf({{2, 2}, {38, 2}, {38, 18}, {2, 18}}, {1}), {innerAt(3, 3), innerAt(30, 15)},
      {matchAt({1, 19}, 1, 0, 0, 0, 0), matchAt({30, 1}, 2, 0, 0, 0, 3)}, closedLink, annotLink);
  // The copy is made before the first sweep, as the reference for the source after each operation.
  PieceOutlineRec **snapshot = copyPieceOutline(rec);
  struct Op {
    const char *what;
    const char *message;
    std::function<PieceOutlineRec **()> run;
  } ops[] = {
      {"turn", "rot inter pts - mem error", [&] { return rotatePieceOutline(rec, 0.6, 0.8); }},
      {"half turn", "rot inter pts - mem error", [&] { return rotatePieceOutline(rec, -1, 0); }},
      {"mirror x", "flipV inter pts - mem error", [&] { return mirrorPieceOutline(rec, 1); }},
      {"mirror y", "flipH inter pts - mem error", [&] { return mirrorPieceOutline(rec, 0); }},
      {"fold y", nullptr,
       [&]() -> PieceOutlineRec ** {
         PieceOutlineRec **a = nullptr;
         PieceOutlineRec **b = makeFoldedPoly(rec, &a, 0, 0, 5, 0, 0);
         // A fold gives both halves or neither; one half alone would be lost by a caller that
         // looks at the other.
         EXPECT_EQ(a == nullptr, b == nullptr);
         // The operation can return one record, so half A is freed here and half B goes to the
         // caller.
         if (a) disposeRecord(a);
         return b;
       }},
      {"fold x", nullptr,
       [&]() -> PieceOutlineRec ** {
         PieceOutlineRec **a = nullptr;
         PieceOutlineRec **b = makeFoldedPoly(rec, &a, 1, 1, 11, 1, 12);
         EXPECT_EQ(a == nullptr, b == nullptr);
         if (a) disposeRecord(a);
         return b;
       }},
  };
  for (const Op &op : ops) {
    SCOPED_TRACE(op.what);
    // Each pass fails at another allocation and just some of them reach the copying of the inner
    // points, so the message is looked for over the whole sweep.
    bool messageSeen = false;
    sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
      alertLogClear();
      // The live blocks are counted after the log is cleared and right before the call, so a
      // difference afterwards comes from the operation.
      const long live = tbMemLiveBlocks();
      PieceOutlineRec **out = sweep.run(op.run);
      if (!sweep.fired()) {
        ASSERT_NE(out, nullptr);
        disposeRecord(out);
        return;
      }
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(tbMemLiveBlocks(), live) << "nothing left behind";
      AlertLogRec log;
      // The folds have no message to look for, and the nil pointer ends this loop before it could
      // be used in the comparison.
      for (long i = 0; op.message && i < alertLogCount(); i++)
        if (alertLogGet(i, &log) &&
            std::string((const char *)log.text + 1, log.text[0]) == op.message)
          messageSeen = true;
    });
    if (op.message) {
      EXPECT_TRUE(messageSeen) << "the inner point copy's message";
    }
    // Compared after the whole sweep, so damage done by a pass that failed halfway would still be
    // seen.
    expectSameRecord(rec, snapshot, "the source is unchanged");
  }
  // The failures were provoked, so the global shortage flag and the alert log are cleared for the
  // tests that follow.
  gMemFailed = 0;
  alertLogClear();
  disposeRecord(snapshot);
  disposeRecord(rec);
}

}  // namespace
