/*
 * patxform_test.cpp: flips, rotations and mirrors of whole patterns with their grade rules,
 * direction points, splines, splits, cut lines and linked copies.
 */
#include "docfixture.h"
#include "annotfixture.h"

#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/tests/splinetest.h"
#include "geometry/vertex.h"
#include "patmodel/darts.h"
#include "patmodel/gradedbound.h"
#include "patmodel/outlinerun.h"
#include "patmodel/innerpts.h"
#include "patmodel/patlinks.h"
#include "patmodel/patwalk.h"
#include "patmodel/objkinds.h"
#include "patmodel/patxform.h"
#include "patmodel/ringcopy.h"
#include "patmodel/ringutil.h"
#include "patmodel/split.h"
#include "platform/base/tests/alloc_sweep.h"
#include "services/prefs/shapeprefs.h"
#include "services/util/program.h"

namespace {

/* Everything a transformation moves, in a form two states can be compared by: positions in
   document coordinates, walked from each ring's first vertex. */
struct PatShot {
  std::vector<DPoint> outline, dirPoints, cutLine, innerPts, splitPts, splinePts;
  std::vector<double> deltas;     /* every rule's deltas, flattened, in walk order */
  long splitStart = -1, splitEnd = -1;
  double splitStartParam = 0, splitEndParam = 0;
  DPoint grain[3];
  double rotCos = 0, rotSin = 0;
  int mirrored = 0;
};

void addRule(std::vector<double> &out, GRuleRec **r) {
  if (!r) return;
  for (int i = 0; i < (*r)->sizeCount; i++) {
    out.push_back((*r)->deltas[i].x);
    out.push_back((*r)->deltas[i].y);
  }
}

void shootNode(PatShot &s, VertexRec *v, std::vector<DPoint> &into, DPoint off) {
  into.push_back(makeDPt(v->pos.x + off.x, v->pos.y + off.y));
  if (v->kind == kVertexCurve && v->dirPoint)
    s.dirPoints.push_back(makeDPt(v->dirPoint->x + off.x, v->dirPoint->y + off.y));
  addRule(s.deltas, v->gRule);
  if (v->gRuleAlt1 != v->gRule) addRule(s.deltas, v->gRuleAlt1);
  addRule(s.deltas, v->dirGRule);
}

PatShot shoot(PatRec **p) {
  PatShot s;
  DPoint off = (*p)->pendingOffset;
  VertexRec *o = (*p)->outline;
  VertexRec *v = o;
  do {
    shootNode(s, v, s.outline, off);
    if (v->outEdge->curveType == kCurveSpline) {
      SplineRec *r = v->outEdge->spline;
      DPoint *pts = (DPoint *)*r->pts;
      for (long i = 0; i < splinePtCount(r); i++)
        s.splinePts.push_back(makeDPt(pts[i].x + off.x, pts[i].y + off.y));
    }
    v = v->next;
  } while (v != o);
  if ((*p)->cutLine) {
    v = (*p)->cutLine;
    do {
      shootNode(s, v, s.cutLine, off);
      v = v->next;
    } while (v != (*p)->cutLine);
  }
  for (VertexRec *q = (*p)->innerPoints; q; q = nextPatPoint(q, p)) shootNode(s, q, s.innerPts, off);
  if ((*p)->split) {
    for (VertexRec *q = (*p)->split->ring;;) {
      shootNode(s, q, s.splitPts, off);
      if ((q = q->next) == (*p)->split->ring) break;
    }
    s.splitStart = getNodeIndex((*p)->split->startEdge->start, o);
    s.splitEnd = getNodeIndex((*p)->split->endEdge->start, o);
    s.splitStartParam = (*p)->split->startParam;
    s.splitEndParam = (*p)->split->endParam;
  }
  s.grain[0] = (*p)->grainStart;
  s.grain[1] = (*p)->grainEnd;
  s.grain[2] = (*p)->grainArrow;
  for (DPoint &g : s.grain) g = makeDPt(g.x + off.x, g.y + off.y);
  s.rotCos = (*p)->rotCos;
  s.rotSin = (*p)->rotSin;
  s.mirrored = ((*p)->upkeep & kUpkeepMirrored) != 0;
  return s;
}

void expectSamePts(const std::vector<DPoint> &a, const std::vector<DPoint> &b, double tol,
                   const char *what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); i++) {
    if (tol == 0) {
      EXPECT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y)
          << what << " " << i << ": (" << a[i].x << ", " << a[i].y << ") vs (" << b[i].x << ", "
          << b[i].y << ")";
    } else {
      EXPECT_NEAR(a[i].x, b[i].x, tol) << what << " " << i;
      EXPECT_NEAR(a[i].y, b[i].y, tol) << what << " " << i;
    }
  }
}

void expectSameShot(const PatShot &a, const PatShot &b, double tol) {
  expectSamePts(a.outline, b.outline, tol, "outline");
  expectSamePts(a.dirPoints, b.dirPoints, tol, "direction point");
  expectSamePts(a.cutLine, b.cutLine, tol, "cut line");
  expectSamePts(a.innerPts, b.innerPts, tol, "inner point");
  expectSamePts(a.splitPts, b.splitPts, tol, "split line");
  expectSamePts(a.splinePts, b.splinePts, tol == 0 ? 1e-9 : tol, "spline point");
  ASSERT_EQ(a.deltas.size(), b.deltas.size());
  for (size_t i = 0; i < a.deltas.size(); i++) EXPECT_NEAR(a.deltas[i], b.deltas[i], tol) << i;
  EXPECT_EQ(a.splitStart, b.splitStart);
  EXPECT_EQ(a.splitEnd, b.splitEnd);
  EXPECT_NEAR(a.splitStartParam, b.splitStartParam, 1e-12);
  EXPECT_NEAR(a.splitEndParam, b.splitEndParam, 1e-12);
  expectSamePts({a.grain[0], a.grain[1], a.grain[2]}, {b.grain[0], b.grain[1], b.grain[2]}, tol,
                "grain line");
  EXPECT_NEAR(a.rotCos, b.rotCos, tol);
  EXPECT_NEAR(a.rotSin, b.rotSin, tol);
  EXPECT_EQ(a.mirrored, b.mirrored);
}

}  // namespace

class PatXformTest : public DocTest {
 protected:
  void TearDown() override {
    gTrackFlips = 0;
    DocTest::TearDown();
  }
  /* A piece with everything a flip carries: 0:(0,0) 1:(20,0) 2:(40,0) 3:(40,30) 4:(20,30)
     5:(0,30); a spline edge 2 -> 3 bulging out, a curve point 3 with its direction point, rules
     on vertices (one shared by the current and set-1 slots) and on the direction point, two
     inner points (one graded), a split from vertex 1 to vertex 4, a grain line and a cut line
     one unit outside. Every coordinate is a small binary fraction, so mirrored values are
     exact. */
  PatRec **richPat() {
    PatRec **p = addPat({{0, 0}, {20, 0}, {40, 0}, {40, 30}, {20, 30}, {0, 30}});
    VertexRec *v[6];
    v[0] = (*p)->outline;
    for (int i = 1; i < 6; i++) v[i] = v[i - 1]->next;
    v[0]->gRule = threeSizeRule(-1, -0.5);
    v[2]->gRule = v[2]->gRuleAlt1 = threeSizeRule(1, -0.25);
    v[3]->kind = kVertexCurve;
    v[3]->dirPoint = (DPoint *)NewPtrClear(sizeof(DPoint));
    *v[3]->dirPoint = makeDPt(40, 35);
    v[3]->gRule = threeSizeRule(1.5, 1);
    v[3]->dirGRule = threeSizeRule(0.5, 0.75);
    EdgeRec *e = v[2]->outEdge;
    e->curveType = kCurveSpline;
    e->spline = fitNodes({makeDPt(40, 0), makeDPt(44, 15), makeDPt(40, 30)});
    addPatPoint(10, 10, p);
    VertexRec *q = addPatPoint(30, 20.5, p);
    q->gRule = threeSizeRule(0.75, 0.5);
    Handle h = newPtsHandle({{20, 0}, {20, 15}, {20, 30}});
    VertexRec *ring = makeBoundFromPts(p, 3, h);
    DisposeHandle(h);
    EXPECT_EQ(attachPatSplit(ring, v[1]->outEdge, v[4]->outEdge, 0.25, 0.5), 1);
    (*p)->cutLine = copyBoundToPat((*p)->outline, p);
    VertexRec *c = (*p)->cutLine;
    const double out[6][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 1}, {0, 1}, {-1, 1}};
    for (int i = 0; i < 6; i++, c = c->next) {
      c->pos.x += out[i][0];
      c->pos.y += out[i][1];
    }
    (*p)->grainStart = makeDPt(10, 15);
    (*p)->grainEnd = makeDPt(30, 15);
    (*p)->grainArrow = makeDPt(28, 16);
    makePatRgn(p);
    return p;
  }
  /* A linked copy of pat's outline, standing apart by its own pending translation. */
  PatRec **copyOf(PatRec **pat, double dx, double dy) {
    PatRec **c = addPat({{0, 0}, {20, 0}, {40, 0}, {40, 30}, {20, 30}, {0, 30}});
    EXPECT_EQ(linkChildPat(c, pat, 0, 0), 1);
    (*c)->pendingOffset = makeDPt(dx, dy);
    makePatRgn(c);
    return c;
  }
};

/* Flipping twice restores every position, rule, split reference and the rotation exactly; with
   tracked flips the flipped bit comes back too. The shared rule is negated once per flip. */
TEST_F(PatXformTest, FlippingTwiceIsTheIdentity) {
  for (int mode : {1, 2}) {
    for (int track : {0, 1}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " tracked " + std::to_string(track));
      gTrackFlips = (unsigned char)track;
      PatRec **p = richPat();
      PatRec **c = copyOf(p, 100, 50);
      (*p)->rotCos = 0.6;
      (*p)->rotSin = 0.8;
      PatShot before = shoot(p), copyBefore = shoot(c);
      VertexRec *v2 = (*p)->outline->next->next;
      double dx = (*v2->gRule)->deltas[2].x, dy = (*v2->gRule)->deltas[2].y;
      /* The flip is about the centre of the region, which holds the spline's bulge to x = 44. */
      ASSERT_EQ(makePatRgn(p), 1);
      Rect box;
      GetRegionBounds((*p)->region, &box);
      ASSERT_EQ(box.right, 44);
      const double far = mode == 1 ? box.left + box.right : box.top + box.bottom;
      ASSERT_EQ(flipPat(p, mode), 1);
      EXPECT_TRUE(checkPatDoc(gCurPatDoc));
      /* The outline keeps its first vertex's image first and now runs the other way. */
      VertexRec *o = (*p)->outline;
      EXPECT_EQ(mode == 1 ? o->pos.x : o->pos.y, far);
      EXPECT_EQ(o->next->pos.x, mode == 1 ? far : 0.0);
      v2 = o->prev->prev;  /* the image of vertex 2 */
      EXPECT_EQ((*v2->gRule)->deltas[2].x, mode == 1 ? -dx : dx);
      EXPECT_EQ((*v2->gRule)->deltas[2].y, mode == 1 ? dy : -dy);
      EXPECT_EQ(v2->gRuleAlt1, v2->gRule);
      bool halfTurn = track && (*gCurPatDoc)->grainDir == mode;
      EXPECT_EQ((*p)->rotCos, halfTurn ? -0.6 : 0.6);
      EXPECT_EQ((*p)->rotSin, halfTurn ? 0.8 : -0.8);
      EXPECT_EQ(((*p)->upkeep & kUpkeepMirrored) != 0, track == 1);
      ASSERT_EQ(flipPat(p, mode), 1);
      EXPECT_TRUE(checkPatDoc(gCurPatDoc));
      PatShot after = shoot(p), copyAfter = shoot(c);
      if (track && (*gCurPatDoc)->grainDir == mode) {
        /* Two half turns: the rotation is back up to its sign-free rounding. */
        EXPECT_NEAR(after.rotCos, before.rotCos, 1e-15);
        after.rotCos = before.rotCos;
        after.rotSin = before.rotSin;
      }
      expectSameShot(before, after, 0);
      expectSameShot(copyBefore, copyAfter, 0);
    }
  }
}

/* A flip mirrors the copies about the parent's line in document coordinates. */
TEST_F(PatXformTest, CopiesFlipAboutTheParentsLine) {
  PatRec **p = richPat();
  (*p)->pendingOffset = makeDPt(7, 3);
  PatRec **c = copyOf(p, 100, 50);
  DPoint centre;
  ASSERT_EQ(getPatCenter(p, &centre), 1);
  double axisX = centre.x + 7;  /* in document coordinates */
  PatShot before = shoot(c);
  ASSERT_EQ(flipPat(p, 1), 1);
  PatShot after = shoot(c);
  ASSERT_EQ(after.outline.size(), before.outline.size());
  /* The image of vertex i is vertex (n - i) mod n of the reversed ring. */
  size_t n = before.outline.size();
  for (size_t i = 0; i < n; i++) {
    DPoint b = before.outline[i], a = after.outline[(n - i) % n];
    EXPECT_EQ(a.x, 2 * axisX - b.x) << i;
    EXPECT_EQ(a.y, b.y) << i;
  }
}

/* Identity and invalid cosines change nothing; a turn and its inverse restore every point. */
TEST_F(PatXformTest, RotationAndItsInverse) {
  PatRec **p = richPat();
  PatRec **c = copyOf(p, 60, -20);
  PatShot before = shoot(p), copyBefore = shoot(c);
  for (double cosA : {1.0, 1.5, -1.0000001}) {
    rotatePat(p, makeDPt(3, 4), cosA, 0.0);
    expectSameShot(before, shoot(p), 0);
    EXPECT_EQ((*p)->status & kStatusRgnStale, 0);
  }
  const double angles[] = {0.3, 2.0, -1.1, M_PI};
  for (double t : angles) {
    SCOPED_TRACE(t);
    rotatePat(p, makeDPt(13, -7), cos(t), sin(t));
    EXPECT_NE((*p)->status & kStatusRgnStale, 0);
    /* A turned vertex keeps its distance from the centre. */
    DPoint v0 = (*p)->outline->pos;
    EXPECT_NEAR(hypot(v0.x - 13, v0.y + 7), hypot(13, 7), 1e-9);
    rotatePat(p, makeDPt(13, -7), cos(-t), sin(-t));
    expectSameShot(before, shoot(p), 1e-9);
    expectSameShot(copyBefore, shoot(c), 1e-9);
  }
  /* The rules turn with the geometry: a rule's delta turns as a vector. */
  VertexRec *v0 = (*p)->outline;
  DPoint d = (*v0->gRule)->deltas[2];
  rotatePat(p, makeDPt(0, 0), 0.0, 1.0);
  EXPECT_NEAR((*v0->gRule)->deltas[2].x, -d.y, 1e-12);
  EXPECT_NEAR((*v0->gRule)->deltas[2].y, d.x, 1e-12);
  EXPECT_EQ((*v0->gRule)->deltas[1].x, 0.0);  /* the base stays (0, 0) */
}

/* A text whose frame has an odd width and height, turned a quarter about a centre on a half
   unit, cannot land in whole units; a quarter turn and the turn back leave it where it was,
   whichever way round, and so do four quarter turns. */
TEST_F(PatXformTest, AnAttachedTextTurnedAQuarterAndBackIsWhereItWas) {
  PatRec **p = addPat({{0, 0}, {201, 0}, {201, 100}, {0, 100}});
  AnnotRec *a = addTestAnnot("CUT 2", 20, 10);
  deselectAnnot(a, 1);
  a->textRect = Rect{10, 20, 39, 105};  /* 85 wide, 29 high */
  a->rotRect = a->textRect;
  ASSERT_EQ(attachAnnotToPat(a, p, 0), 1);
  const Rect was = a->textRect;
  const DPoint centre = makeDPt(100.5, 50);
  for (double s : {1.0, -1.0}) {
    SCOPED_TRACE(s);
    ASSERT_EQ(rotatePat(p, centre, 0.0, s), 1);
    ASSERT_EQ(rotatePat(p, centre, 0.0, -s), 1);
    EXPECT_EQ(a->textRect.left, was.left);
    EXPECT_EQ(a->textRect.top, was.top);
    EXPECT_EQ(a->textRect.right, was.right);
    EXPECT_EQ(a->textRect.bottom, was.bottom);
  }
  for (int i = 0; i < 4; i++) ASSERT_EQ(rotatePat(p, centre, 0.0, 1.0), 1);
  EXPECT_EQ(a->textRect.left, was.left);
  EXPECT_EQ(a->textRect.top, was.top);
}

/* Composing rotations: an identity one is replaced, others multiply without renormalising;
   the family's copies take the same turn. */
TEST_F(PatXformTest, AccumulatedRotation) {
  PatRec **p = square();
  PatRec **c = copyOf(p, 0, 0);
  (*p)->rotCos = 1.0;
  (*p)->rotSin = 0.00005;
  addPatRotation(p, 0.6, 0.8);
  EXPECT_EQ((*p)->rotCos, 0.6);
  EXPECT_EQ((*p)->rotSin, 0.8);
  addPatFamilyRotation(p, 0.6, 0.8, 1);
  EXPECT_NEAR((*p)->rotCos, 0.36 - 0.64, 1e-15);
  EXPECT_NEAR((*p)->rotSin, 0.96, 1e-15);
  EXPECT_EQ((*c)->rotCos, 0.6);
  EXPECT_EQ((*c)->rotSin, 0.8);
}

/* mirrorPatAbout then movePatToMirrorLine with (0.6, 0.8, -10): (0, 0) goes to (12, 16) and a
   point on the line stays, whatever the pattern's region; every point lands on its mirror
   image. An axis normal gives the plain flip. */
TEST_F(PatXformTest, MirrorAndMoveAboutALine) {
  struct Case {
    double a, b, d;
    std::vector<DPoint> ring;
  } cases[] = {
      {0.6, 0.8, -10, {{0, 0}, {10, 5}, {3, 20}}},
      {0.6, 0.8, -10, {{0, 0}, {40, 0}, {40, 9}, {10, 5}, {-8, 30}}},
      {1, 0, -15, {{0, 0}, {10, 5}, {3, 20}}},
      {0, 1, 4, {{0, 0}, {10, 5}, {3, 20}}},
      {-0.8, 0.6, 2.5, {{0, 0}, {10, 5}, {3, 20}, {-6, 11}}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.a);
    PatRec **p = addPat(k.ring);
    (*p)->pendingOffset = makeDPt(0, 0);
    makePatRgn(p);
    std::vector<DPoint> before = shoot(p).outline;
    ASSERT_EQ(mirrorPatAbout(p, k.a, k.b, 0.0), 1);
    movePatToMirrorLine(p, k.a, k.b, k.d);
    std::vector<DPoint> after = shoot(p).outline;
    size_t n = before.size();
    for (size_t i = 0; i < n; i++) {
      DPoint q = before[i];
      double dist = k.a * q.x + k.b * q.y + k.d;
      DPoint want = makeDPt(q.x - 2 * dist * k.a, q.y - 2 * dist * k.b);
      DPoint got = after[(n - i) % n];
      EXPECT_NEAR(got.x, want.x, 1e-9) << i;
      EXPECT_NEAR(got.y, want.y, 1e-9) << i;
    }
    if (k.a == 0.6) {
      EXPECT_NEAR(after[0].x, 12, 1e-9);
      EXPECT_NEAR(after[0].y, 16, 1e-9);
    }
  }
  /* The axis normals are the two flips exactly. */
  for (int mode : {1, 2}) {
    PatRec **p = richPat(), **q = richPat();
    ASSERT_EQ(mirrorPatAbout(p, mode == 1 ? 1 : 0, mode == 1 ? 0 : 1, 0), 1);
    ASSERT_EQ(flipPat(q, mode), 1);
    expectSameShot(shoot(p), shoot(q), 0);
  }
}

/* A hidden pattern is left alone by every operation. */
TEST_F(PatXformTest, HiddenPatternsAreSkipped) {
  PatRec **p = richPat();
  (*p)->status |= kStatusHidden;
  PatShot before = shoot(p);
  EXPECT_EQ(flipPat(p, 1), 1);
  rotatePat(p, makeDPt(0, 0), 0, 1);
  EXPECT_EQ(mirrorPatAbout(p, 0.6, 0.8, 0), 1);
  movePatToMirrorLine(p, 0.6, 0.8, 3);
  expectSameShot(before, shoot(p), 0);
  EXPECT_EQ((*p)->pendingOffset.x, 0.0);
  (*p)->status &= (uint8_t)~kStatusHidden;
}

/* The angle rules of annotations and images. */
TEST_F(PatXformTest, AnnotationAndImageAngleRules) {
  struct ImageCase {
    double angle, turnDeg, want;
  } images[] = {{350, 20, 10}, {-10, -20, -30}, {0, 90, 90}, {340, 20, 360}, {10, -180, -170}};
  for (const ImageCase &k : images) {
    double t = k.turnDeg * M_PI / 180;
    EXPECT_NEAR(turnImageAngle(k.angle, cos(t), sin(t)), k.want, 1e-9) << k.angle << " " << k.turnDeg;
  }
  struct FlipCase {
    int mode;
    double c, s, wantC, wantS;
  } flips[] = {
      {1, 0, 1, 0, -1},      /* 90 -> 270 */
      {1, 0, -1, 0, 1},      /* 270 -> 90 */
      {1, 1, 0, 1, 0},       /* 0 stays */
      {1, -1, 0.00005, -1, 0.00005},  /* 180 stays, its tiny sine kept */
      {2, 1, 0, -1, 0},      /* 0 -> 180 */
      {2, 0, 1, 0, 1},       /* 90 stays */
      {1, 0.6, 0.8, 0.6, -0.8},
      {2, 0.6, 0.8, -0.6, 0.8},
  };
  for (const FlipCase &k : flips) {
    double c = k.c, s = k.s;
    flipAnnotRotation(k.mode, &c, &s);
    EXPECT_EQ(c, k.wantC + 0.0) << k.mode << " " << k.c << " " << k.s;
    EXPECT_EQ(s, k.wantS) << k.mode << " " << k.c << " " << k.s;
  }
  double ca = 1, sa = 0;
  turnAnnotRotation(0.6, 0.8, &ca, &sa);
  EXPECT_EQ(ca, 0.6);
  EXPECT_EQ(sa, 0.8);
  turnAnnotRotation(0.6, 0.8, &ca, &sa);
  EXPECT_NEAR(ca, -0.28, 1e-15);
  EXPECT_NEAR(sa, 0.96, 1e-15);
}

/* With the n-th allocation failing, a flip of a family with a split, a cut line, graded
   vertices and linked copies either completes or leaves every member as it was, and the
   document stays consistent. */
TEST_F(PatXformTest, FlipUnderAllocationFailures) {
  PatRec **p = richPat();
  PatRec **c1 = copyOf(p, 100, 0);
  PatRec **c2 = copyOf(p, 0, 100);
  for (int mode : {1, 2}) {
    sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
      PatShot b0 = shoot(p), b1 = shoot(c1), b2 = shoot(c2);
      long live = tbMemLiveBlocks();
      int ok = sweep.run([&] { return flipPat(p, mode); });
      EXPECT_TRUE(checkPatDoc(gCurPatDoc));
      if (!sweep.fired()) {
        EXPECT_EQ(ok, 1);
        return;
      }
      EXPECT_EQ(ok, 0);
      expectSameShot(b0, shoot(p), 0);
      expectSameShot(b1, shoot(c1), 0);
      expectSameShot(b2, shoot(c2), 0);
      EXPECT_EQ(tbMemLiveBlocks(), live);
      gMemFailed = 0;
    });
  }
}

/* In marker a flip neither tracks the flip nor turns the rotation, whatever the preference. */
TEST_F(PatXformTest, MarkerFlipsAreNotTracked) {
  gTrackFlips = 1;
  gProgram = kProgramMarker;
  PatRec **p = richPat();
  (*p)->rotCos = 0.6;
  (*p)->rotSin = 0.8;
  ASSERT_EQ(flipPat(p, (*gCurPatDoc)->grainDir), 1);
  gProgram = kProgramDesign;
  EXPECT_EQ((*p)->upkeep & kUpkeepMirrored, 0);
  EXPECT_EQ((*p)->rotCos, 0.6);
  EXPECT_EQ((*p)->rotSin, -0.8);
}

/* A mirror about a slanted line under allocation failures completes, or leaves the family
   where it was (the first turn undone by the second, to rounding). */
TEST_F(PatXformTest, MirrorUnderAllocationFailures) {
  PatRec **p = richPat();
  PatRec **c = copyOf(p, 100, 0);
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    PatShot b0 = shoot(p), b1 = shoot(c);
    long live = tbMemLiveBlocks();
    int ok = sweep.run([&] { return mirrorPatAbout(p, 0.6, 0.8, 0); });
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
    if (!sweep.fired()) {
      EXPECT_EQ(ok, 1);
      return;
    }
    EXPECT_EQ(ok, 0);
    expectSameShot(b0, shoot(p), 1e-9);
    expectSameShot(b1, shoot(c), 1e-9);
    EXPECT_EQ(tbMemLiveBlocks(), live);
    gMemFailed = 0;
  });
}

/* Every transformation keeps the document consistent on a family with linked copies, a split,
   a cut line and graded outlines. */
TEST_F(PatXformTest, DocumentStaysConsistentThroughEveryOperation) {
  PatRec **p = richPat();
  copyOf(p, 100, 0);
  copyOf(p, 0, 100);
  ASSERT_EQ(buildGradedBounds(p), 1);
  ASSERT_TRUE(checkPatDoc(gCurPatDoc));
  struct Step {
    const char *what;
    std::function<int()> op;
  } steps[] = {
      {"flip 1", [&] { return flipPat(p, 1); }},
      {"flip 2", [&] { return flipPat(p, 2); }},
      {"rotate", [&] { rotatePat(p, makeDPt(5, 5), 0.6, 0.8); return 1; }},
      {"add rotation", [&] { addPatFamilyRotation(p, 0.6, 0.8, 1); return 1; }},
      {"mirror and move", [&] {
         int ok = mirrorPatAbout(p, 0.6, 0.8, 0);
         movePatToMirrorLine(p, 0.6, 0.8, -10);
         return ok;
       }},
      {"mirror a run", [&] {
         VertexRec *o = (*p)->outline;
         return mirrorOutlineRun(o->next, o->next->next->next, 0.6, 0.8, -3);
       }},
      {"rotate a run", [&] {
         VertexRec *o = (*p)->outline;
         return rotateOutlineRun(o->next, o->next->next, nullptr, o->next->pos, 0.8, 0.6, 1);
       }},
      {"refresh", [&] { return updatePatAfterEdit(p); }},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.op(), 1);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  }
}

/* An open outline keeps its gap as the closing edge: after a flip the outline starts after the
   gap again, and two flips give back the same ring from the same start. */
TEST_F(PatXformTest, OpenOutlinesKeepTheirGap) {
  PatRec **p = addPat({{0, 0}, {10, 0}, {15, 5}, {10, 10}}, true);
  (*p)->outline->prev->outEdge->edgeFlags |= kEdgeGap;
  makePatRgn(p);
  PatShot before = shoot(p);
  for (int mode : {1, 2}) {
    ASSERT_EQ(flipPat(p, mode), 1);
    EXPECT_NE((*p)->outline->prev->outEdge->edgeFlags & kEdgeGap, 0);
    EXPECT_EQ((*p)->outline->outEdge->edgeFlags & kEdgeGap, 0);
    ASSERT_EQ(flipPat(p, mode), 1);
    expectSameShot(before, shoot(p), 0);
    EXPECT_TRUE(checkPatDoc(gCurPatDoc));
  }
}
