/*
 * cutpathprop_test.cpp: a property test of outline cuts over random simple polygons (fixed
 * seeds): random slit, V, box and default notches, segments that are not cut, a meeting point
 * or none, point 0 on a corner or in the middle of an edge, and random cut settings. Replayed
 * from the file at a fine scale, the knife must cover the outline minus its uncut segments and
 * minus the notch shapes exactly once (within 1e-6 marker units), cut every shape's strokes
 * and every slit once, and make no other cut.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cutreplay.h"
#include "marker/files/cutcmds.h"
#include "marker/files/cutpathInt.h"
#include "marker/files/cutprefs.h"
#include "marker/model/notchkind.h"
#include "marker/model/piecepoly.h"
#include "patmodel/notches.h"

using namespace cuttest;

namespace {

/* 2,000,000 file units per marker unit: rounding stays below 3e-7 marker units. */
constexpr double kFineScale = 2e6;
constexpr double kFineTol = 1e-6;

struct RandomPiece {
  std::vector<DPoint> pts;
  std::vector<uint8_t> flags;
  std::vector<NotchSpec> notches;
};

/* A star-shaped polygon around (100, 100): simple by construction. */
RandomPiece randomPiece(std::mt19937 &rng) {
  std::uniform_int_distribution<int> count(5, 12);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int m = count(rng);
  std::vector<double> angles;
  for (int i = 0; i < m; i++) angles.push_back((i + 0.15 + 0.7 * unit(rng)) * 2 * M_PI / m);
  RandomPiece p;
  for (double a : angles) {
    const double r = 25 + 35 * unit(rng);
    p.pts.push_back({100 + r * std::cos(a), 100 + r * std::sin(a)});
  }
  if (unit(rng) < 0.3) {
    /* Point 0 in the middle of the edge into the first corner. */
    const DPoint a = p.pts.back(), b = p.pts.front();
    p.pts.insert(p.pts.begin(), DPoint{(a.x + b.x) / 2, (a.y + b.y) / 2});
  }
  p.pts.push_back(p.pts.front());
  const int32_t n = (int32_t)p.pts.size() - 1;
  p.flags.assign((size_t)n + 1, 0);

  /* Notches a notch width's reach apart, none at the ends of an uncut segment. */
  std::vector<double> arc((size_t)n + 1, 0.0);
  for (int32_t i = 1; i <= n; i++) arc[(size_t)i] = arc[(size_t)i - 1] + dist(p.pts[i - 1], p.pts[i]);
  std::vector<int32_t> notched;
  for (int32_t i = 0; i < n; i++) {
    if (unit(rng) > 0.35) continue;
    bool apart = true;
    for (int32_t k : notched) {
      const double gap = std::fabs(arc[(size_t)i] - arc[(size_t)k]);
      if (std::min(gap, arc[(size_t)n] - gap) < 4.0) apart = false;
    }
    if (!apart) continue;
    /* The walks to a shape's ends do not pass point 0 or point n. */
    if (i > 0 && (arc[(size_t)i] < 2.0 || arc[(size_t)n] - arc[(size_t)i] < 2.0)) continue;
    notched.push_back(i);
    const DPoint at = p.pts[(size_t)i], prev = p.pts[(size_t)(i == 0 ? n - 1 : i - 1)],
                 next = p.pts[(size_t)i + 1];
    /* Towards the inside: along the bisector of the neighbours' directions. */
    double dx = (prev.x - at.x) / dist(prev, at) + (next.x - at.x) / dist(next, at);
    double dy = (prev.y - at.y) / dist(prev, at) + (next.y - at.y) / dist(next, at);
    const double len = std::hypot(dx, dy);
    if (len < 1e-6) {
      dx = -(next.y - at.y) / dist(next, at);
      dy = (next.x - at.x) / dist(next, at);
    } else {
      dx /= len;
      dy /= len;
    }
    const double depth = 5.0 * (0.3 + 1.2 * unit(rng));
    const int32_t kind = (int32_t)(unit(rng) * 4);
    p.notches.push_back({i, {at.x + dx * depth, at.y + dy * depth}, kind, 0.5});
  }
  for (int32_t s = 0; s < n; s++) {
    bool free = true;
    for (int32_t k : notched)
      if (s == k || s + 1 == k || (k == 0 && s + 1 == n)) free = false;
    /* Keep clear of the shapes' reach along the ring. */
    for (int32_t k : notched) {
      const double ka = arc[(size_t)k];
      if (ka > arc[(size_t)s] - 1.5 && ka < arc[(size_t)s + 1] + 1.5) free = false;
      if (k == 0 && arc[(size_t)s + 1] > arc[(size_t)n] - 1.5) free = false;
    }
    if (free && unit(rng) < 0.2) p.flags[(size_t)s] |= kCutFlagNoCut;
  }
  if (unit(rng) < 0.3 && n > 3) {
    std::uniform_int_distribution<int32_t> pick(1, n - 2);
    p.flags[(size_t)pick(rng)] |= kCutFlagMeeting;
  }
  return p;
}

/* Cuts the piece's ring as the writer does for an unfolded piece, replays it and checks it. */
std::string cutAndCheck(const RandomPiece &p) {
  std::string text;
  bool shapeWarning;
  {
    CutCapture cap(kFineScale);
    PiecePolyRec *poly = makeCutTestPoly(p.pts, p.flags, p.notches);
    PiecePolyRec *cutPoly = buildNotchedCutPoly(poly);
    shapeWarning = gCutWriter.warnNotchShape != 0;
    const PiecePolyRec *use = cutPoly ? cutPoly : poly;
    CutRing ring;
    cutRingOf(use, &ring);
    const int32_t m = findMarkedPolyVertex(use);
    const int ok =
        m <= 0 ? cutClosedOutline(&ring, -1, {0, 0}, 1, ring.n)
               : cutRunForward(&ring, -1, {0, 0}, 1, m, true, true, true, true) &&
                     cutRunBackwardTo(&ring, -1, {0, 0}, ring.n, m, true, false, true, true);
    text = cap.text();
    freePiecePoly(cutPoly);
    freePiecePoly(poly);
    if (!ok) return "a write failed";
  }
  const Replay r = replayCut(text, kFineScale, 450.0, {0, 0});
  if (!r.ok) return "replay: " + r.error;
  if (shapeWarning) return "a notch shape was not built";

  /* The oracle: the shapes' windows and strokes, the slits. */
  Expectation e;
  for (const NotchSpec &nt : p.notches) {
    const bool allV = gCutDefaultNotchesAsV && gCutAllNotchesAsV;
    const bool isShape = allV || nt.kind == kNotchV || nt.kind == kNotchBox ||
                         (nt.kind == kNotchDefault && gCutDefaultNotchesAsV);
    const int32_t shape = allV || nt.kind == kNotchDefault ? kNotchV : nt.kind;
    const DPoint at = p.pts[(size_t)nt.at];
    if (!isShape) {
      e.slits.push_back({at, stretchedTip(at, nt.tip)});
      continue;
    }
    const double width =
        nt.kind == kNotchDefault || gCutAllNotchesAsV ? gDefaultNotchWidth : nt.width;
    expectShape(e, p.pts, nt.at, nt.tip, shape, width / 2 * 5);
  }
  return checkCut(r, p.pts, p.flags, e, kFineTol);
}

TEST(CutPathProperty, RandomOutlinesAreCutOnceWithEveryNotch) {
  for (unsigned seed = 1; seed <= 300; seed++) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> bit(0, 1);
    resetCutPrefs();
    gCutWriter = CutWriterState{};
    gCutNotchesFirst = (uint8_t)bit(rng);
    gCutReplunge = (uint8_t)(gCutNotchesFirst || bit(rng));
    gCutFromFirstVertex = (uint8_t)bit(rng);
    gStretchShortSlits = (uint8_t)bit(rng);
    gCutDefaultNotchesAsV = (uint8_t)bit(rng);
    gCutAllNotchesAsV = (uint8_t)(bit(rng) & bit(rng));
    const RandomPiece p = randomPiece(rng);
    EXPECT_EQ(cutAndCheck(p), "");
  }
  resetCutPrefs();
  gCutDefaultNotchesAsV = gCutAllNotchesAsV = 0;
  gCutWriter = CutWriterState{};
}

}  // namespace
