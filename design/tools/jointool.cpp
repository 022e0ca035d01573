/*
 * jointool.cpp: the pattern join tools (see jointool.h). Waiting for the picks uses the
 * tracking loop's parts (rubberband.h).
 */
#include "design/tools/jointool.h"

#include <math.h>

#include "design/tools/rubberband.h"
#include "design/tools/toolentries.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/hittest.h"
#include "geometry/lines.h"
#include "geometry/ringedit.h"
#include "geometry/spline.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "output/draw/hilite.h"
#include "patmodel/altsets.h"
#include "patmodel/current.h"
#include "patmodel/darts.h"
#include "patmodel/grule.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patjoin.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/sizelists.h"
#include "patmodel/split.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/events.h"
#include "services/ui/beeps.h"
#include "services/ui/messages.h"

namespace {

constexpr double kUnitsPerCm = kModelUnitsPerCm;
constexpr double kJoinTolCm = 0.2;
constexpr double kTurnTol = 0.0001;

/* The vertex's place in the document (its pattern's pending translation added). */
DPoint docPt(const VertexRec *v) {
  const DPoint off = v->owner ? (*v->owner)->pendingOffset : makeDPt(0, 0);
  return makeDPt(v->pos.x + off.x, v->pos.y + off.y);
}

double distCm(DPoint a, DPoint b) { return hypot(a.x - b.x, a.y - b.y) / kUnitsPerCm; }

bool agreeCm(double a, double b) { return fabs(a - b) <= kJoinTolCm; }

/* p of the second pattern, turned about centre and moved. */
DPoint turned(DPoint p, DPoint centre, double c, double s, DPoint move) {
  double x, y;
  rotateDPtAbout(centre, p, c, s, &x, &y);
  return makeDPt(x + move.x, y + move.y);
}

bool samePlace(DPoint a, DPoint b) {
  // The axes are judged one by one, so two points 0.15 cm apart in x and 0.15 cm in y agree
  // although they lie about 0.21 cm from each other.
  return agreeCm(a.x / kUnitsPerCm, b.x / kUnitsPerCm) && agreeCm(a.y / kUnitsPerCm, b.y / kUnitsPerCm);
}

DPoint edgeDocPt(const EdgeRec *e, DPoint p) {
  const DPoint off = e->owner ? (*e->owner)->pendingOffset : makeDPt(0, 0);
  return makeDPt(p.x + off.x, p.y + off.y);
}

/* The picks so far, each highlighted. */
struct Picks {
  // There is room for four and add does not check the bound. joinPatsTool adds three: the fourth
  // pick ends the waiting and is not highlighted.
  VertexRec *v[4] = {};
  int n = 0;
  void add(VertexRec *x) {
    hiliteVertex(x);
    v[n++] = x;
  }
  void clear() {
    for (int i = 0; i < n; i++) hiliteVertex(v[i]);
    n = 0;
  }
};

long refuse(Picks *picks, short beep) {
  picks->clear();
  beepWithMessage(beep);
  return 0;
}
long refuseMsg(Picks *picks, short msg) {
  picks->clear();
  doMessage(msg);
  return 0;
}

bool isLocked(const VertexRec *v) { return v->owner && ((*v->owner)->attrs & kAttrLocked); }

/* The graded place of v in size s (base size: v's own place). */
DPoint gradedPt(const VertexRec *v, int32_t s) {
  // Rule deltas are in centimetres and are scaled to model units before they are added. A vertex
  // without a rule, or a size outside the rule's table, keeps its base place.
  DPoint p = docPt(v);
  if (v->gRule && s >= 0 && s < (*v->gRule)->sizeCount) {
    p.x += (*v->gRule)->deltas[s].x * kUnitsPerCm;
    p.y += (*v->gRule)->deltas[s].y * kUnitsPerCm;
  }
  return p;
}

}  // namespace

int matchEdgePair(const EdgeRec *e1, const EdgeRec *e2, DPoint centre, double cosA, double sinA,
                  DPoint move) {
  if (e1->curveType != e2->curveType) return 0;
  if (!samePlace(docPt(e1->start), turned(docPt(e2->end), centre, cosA, sinA, move))) return 0;
  if (!samePlace(docPt(e1->end), turned(docPt(e2->start), centre, cosA, sinA, move))) return 0;
  if (e1->curveType != kCurveSpline) return 1;
  if (!e1->spline || !e2->spline || !e1->spline->ctrlPts || !e2->spline->ctrlPts) return 0;
  if (e1->spline->count != e2->spline->count) return 0;
  // The second edge runs the other way, so its points are read backwards: with a count of 4, n is
  // 3 and c1[0] meets c2[2], c1[1] meets c2[1], c1[2] meets c2[0].
  const long n = e1->spline->count - 1;
  const DPoint *c1 = (const DPoint *)*e1->spline->ctrlPts;
  const DPoint *c2 = (const DPoint *)*e2->spline->ctrlPts;
  for (long i = 0; i < n; i++) {
    const DPoint q = turned(edgeDocPt(e2, c2[n - 1 - i]), centre, cosA, sinA, move);
    if (!samePlace(edgeDocPt(e1, c1[i]), q)) return 0;
  }
  return 1;
}

// The turn is worked out from the chords alone; an edge-by-edge walk, forward on the first ring
// and backward on the second, then checks the shape. cosA and sinA are written even when the
// result is 0, so a caller may use them only after a 1.
int matchSeamRotation(VertexRec *j1, VertexRec *j2, VertexRec *j3, VertexRec *j4, double *cosA,
                      double *sinA) {
  double a1, b1, a2, b2, c;
  *cosA = 1;
  *sinA = 0;
  if (!normLineFromPts(docPt(j1), docPt(j2), &a1, &b1, &c)) return 0;
  if (!normLineFromPts(docPt(j4), docPt(j3), &a2, &b2, &c)) return 0;
  // The cosine is the dot product of the two normals and the sine their cross product: normals (0,
  // 1) and (1, 0) give cosine 0 and sine 1, a quarter turn. Nearly equal normals keep the exact 1
  // and 0.
  if (!(fabs(a1 - a2) < kTurnTol && fabs(b1 - b2) < kTurnTol)) {
    *cosA = a1 * a2 + b1 * b2;
    *sinA = a2 * b1 - a1 * b2;
  }
  const DPoint centre = docPt(j4);
  const DPoint move = makeDPt(docPt(j1).x - centre.x, docPt(j1).y - centre.y);
  const EdgeRec *e1 = j1->outEdge, *e2 = j4->inEdge;
  for (;;) {
    if (!e1 || !e2 || !matchEdgePair(e1, e2, centre, *cosA, *sinA, move)) return 0;
    const VertexRec *v1 = e1->end, *v2 = e2->start;
    // Both seams must end on the same step, so seams divided into different numbers of edges do
    // not match even where their curves coincide.
    if (v1 == j2) return v2 == j3;
    if (v1 == j1 || v2 == j4 || v2 == j3) return 0;  /* round the ring, or the second seam ended */
    e1 = v1->outEdge;
    e2 = v2->inEdge;
  }
}

int checkJoinGrading(int32_t tool, VertexRec *j1, VertexRec *j2, VertexRec *j3, VertexRec *j4) {
  PatRec **p1 = j1->owner, **p2 = j4->owner;
  // This return comes before anything is changed. Once the grade mode and the rule sets are
  // switched to 0 below, the code must run on to the calls that restore them, which is why a
  // failure is kept in result instead of returned.
  if (((*p1)->upkeep & kUpkeepAltSets) != ((*p2)->upkeep & kUpkeepAltSets)) return kMsgJoinSizes;
  DocStateRec *st = *(*gCurPatDoc)->state;
  const int32_t mode = st->gradeMode;
  st->gradeMode = 0;
  swapPatGRuleSet(mode, 0, p1);
  if (p2 != p1) swapPatGRuleSet(mode, 0, p2);
  int result = 1;
  int32_t n1, base1, n2, base2, reason;
  char **names1, **names2;
  getPatSizes(p1, &n1, &base1, &names1);
  getPatSizes(p2, &n2, &base2, &names2);
  if (!sameSizeLists(n1, base1, names1, n2, base2, names2, false, &reason)) {
    result = kMsgJoinSizes;
  } else if (tool == kToolJoinShape) {
    for (int32_t s = n1 - 1; s >= 0 && result == 1; s--) {
      if (s == base1) continue;
      if (!agreeCm(distCm(gradedPt(j1, s), gradedPt(j2, s)), distCm(gradedPt(j3, s), gradedPt(j4, s))))
        result = kMsgJoinGraded;
    }
  }
  if (p2 != p1) swapPatGRuleSet(0, mode, p2);
  swapPatGRuleSet(0, mode, p1);
  st->gradeMode = mode;
  return result;
}

int joinPatsCmd(int32_t tool, VertexRec *j1, VertexRec *j2, VertexRec *j3, VertexRec *j4,
                double cosA, double sinA) {
  if (tool == kToolJoinShape) {
    // Both terms are needed: a half turn has sine 0 but cosine -1, so the second term is 2 and the
    // pattern is still rotated. The centre is j4's place within its pattern, without the pending
    // translation.
    if (!(fabs(sinA) < kTurnTol && fabs(1 - cosA) < kTurnTol)) rotatePat(j3->owner, j4->pos, cosA, sinA);
  } else {
    const DPoint o1 = makeDPt(docPt(j1).x - docPt(j4).x, docPt(j1).y - docPt(j4).y);
    const DPoint o2 = makeDPt(docPt(j2).x - docPt(j3).x, docPt(j2).y - docPt(j3).y);
    // o1 would carry j4 onto j1, and o2 would carry j3 onto j2. When they differ by 0.001 model
    // units or more, one move cannot close both pairs, and a new corner in the middle of j3's
    // outgoing edge takes over as j3. If the midpoint or the split fails, j3 stays as picked.
    if (distSqDPt(o1, o2) >= 0.000001) {
      EdgeRec *e = j3->outEdge;
      double x, y;
      if (edgeMidPt(e, &x, &y)) {
        if (VertexRec *nv = splitEdgeAtPt(makeDPt(x, y), e, kVertexCorner)) {
          disposeEdge(e);
          j3 = nv;
        }
      }
    }
  }
  if (patHasSplit(j1->owner) || patHasSplit(j4->owner)) {
    beepWithMessage(kBeepJoinSplit);
    return 0;
  }
  return joinPatsAtLine(tool == kToolJoinShape ? kJoinCarryGrading : kJoinKeepGrading, j1, j2, j3,
                        j4);
}

// Clicks are checked one at a time, so a bad pick is refused before the next is awaited. Tool 602
// takes a and b on the first pattern, c and d on the second; tool 603 takes a and d on the first,
// b and c on the second. The four are then put into the j1 to j4 order, checked as seams and
// handed to the command.
long joinPatsTool(int32_t tool, DPoint p) {
  const bool shape = tool == kToolJoinShape;
  Picks picks;
  /* A: the first vertex, and its pattern's eligibility. */
  VertexRec *a = findBoundVertexAtPt(p);
  if (!a) return refuse(&picks, kBeepJoinNoVertex);
  if (isDartVertex(a)) return refuse(&picks, kBeepJoinDart);
  PatRec **p1 = a->owner, **p2 = nullptr;
  if ((*p1)->attrs & kAttrLocked) return refuse(&picks, kBeepJoinLocked);
  if (patHasSplit(p1)) return refuse(&picks, kBeepJoinSplit);
  if ((*p1)->attrs & kAttrLinkedCopy) return refuse(&picks, kBeepJoinLinked);
  if ((*p1)->attrs & kAttrOpen) return refuse(&picks, kBeepJoinOpen);
  if (!((*p1)->seamMode & kSeamFollows)) return refuseMsg(&picks, kMsgJoinNotEligible);
  picks.add(a);

  DPoint q;
  /* B */
  if (!waitToolClick(&q, nullptr)) return refuse(&picks, shape ? kBeepJoinNoPick : kBeepJoinNoVertex);
  VertexRec *b = findBoundVertexAtPt(q);
  if (!b) return refuse(&picks, shape ? kBeepJoinNoPick : kBeepJoinNoVertex);
  if (isLocked(b)) return refuse(&picks, kBeepJoinLocked);
  if (b == a) return refuse(&picks, kBeepJoinSame);
  // Tool 603 learns its second pattern from this pick, tool 602 from the next one; most checks on
  // p2 therefore wait until c is known.
  if (!shape) {
    if (b->owner == p1) return refuse(&picks, kBeepJoinPairOnFirst);
    p2 = b->owner;
  } else if (b->owner != p1) {
    return refuse(&picks, kBeepJoinNotFirst);
  }
  if (isDartVertex(b)) return refuse(&picks, kBeepJoinDart);
  picks.add(b);

  /* C */
  if (!waitToolClick(&q, nullptr)) return refuse(&picks, kBeepJoinNoVertex);
  VertexRec *c = findBoundVertexAtPt(q);
  if (!c) return refuse(&picks, kBeepJoinNoVertex);
  if (isLocked(c)) return refuse(&picks, kBeepJoinLocked);
  if (!shape) {
    if (c->owner != p2) return refuse(&picks, kBeepJoinPairNotSecond);
    if (c == b) return refuse(&picks, kBeepJoinSame);
  } else {
    p2 = c->owner;
    if (p2 == p1) return refuse(&picks, kBeepJoinOnFirst);
  }
  if (patHasSplit(p2)) return refuse(&picks, kBeepJoinSplit);
  if (isDartVertex(c)) return refuse(&picks, kBeepJoinDart);
  if ((*p2)->attrs & kAttrLinkedCopy) return refuse(&picks, kBeepJoinLinked);
  if ((*p2)->attrs & kAttrOpen) return refuse(&picks, kBeepJoinOpen);
  const uint8_t flags = kSeamFollows | kSeamExchanged;
  // The first pattern was required to have kSeamFollows, so the second needs it too;
  // kSeamExchanged may be set or clear as long as both agree.
  if (((*p1)->seamMode & flags) != ((*p2)->seamMode & flags)) return refuse(&picks, kBeepJoinFlags);
  picks.add(c);

  /* D */
  if (!waitToolClick(&q, nullptr)) return refuse(&picks, shape ? kBeepJoinNoPick : kBeepJoinNoVertex);
  VertexRec *d = findBoundVertexAtPt(q);
  if (!d) return refuse(&picks, shape ? kBeepJoinNoPick : kBeepJoinNoVertex);
  if (isLocked(d)) return refuse(&picks, kBeepJoinLocked);
  if (!shape) {
    if (d->owner != p1) return refuse(&picks, kBeepJoinPairNotFirst);
    if (d == a) return refuse(&picks, kBeepJoinSame);
  } else {
    if (d->owner != p2) return refuse(&picks, kBeepJoinNotSecond);
    if (d == c) return refuse(&picks, kBeepJoinSame);
  }
  if (isDartVertex(d)) return refuse(&picks, kBeepJoinDart);
  FlushEvents(mUpMask, 0);
  picks.clear();

  VertexRec *j[4];
  double cosA = 1, sinA = 0;
  if (!shape) {
    // a meets b and d meets c, so the first seam runs from a to d and the second from b back to c.
    j[0] = a, j[1] = d, j[2] = c, j[3] = b;
  } else {
    if (!agreeCm(distCm(docPt(a), docPt(b)), distCm(docPt(c), docPt(d)))) {
      doMessage(kMsgJoinChords);
      return 0;
    }
    // matchSeamRotation walks forward from j1, so a, b and b, a name the two different arcs of the
    // first ring; c and d are tried both ways for the same reason. The first match wins and leaves
    // its turn in cosA and sinA.
    VertexRec *const orders[4][4] = {{a, b, c, d}, {a, b, d, c}, {b, a, d, c}, {b, a, c, d}};
    bool found = false;
    for (const auto &o : orders) {
      if (matchSeamRotation(o[0], o[1], o[2], o[3], &cosA, &sinA)) {
        for (int i = 0; i < 4; i++) j[i] = o[i];
        found = true;
        break;
      }
    }
    if (!found) {
      doMessage(kMsgJoinNoMatch);
      return 0;
    }
  }
  if (spanHasDartVertex(j[0], j[1]) || spanHasDartVertex(j[2], j[3])) {
    beepWithMessage(kBeepJoinSeamDart);
    return 0;
  }
  const int grading = checkJoinGrading(tool, j[0], j[1], j[2], j[3]);
  if (grading != 1) {
    doMessage((short)grading);
    return 0;
  }
  selectPat(p1, 1);
  selectPat(p2, 1);
  CmdArgsRec args = {};
  args.mode = tool;
  args.pt1 = p;
  // pt3 carries the cosine and sine, not a place; tool 603 passes 1 and 0.
  args.pt3 = makeDPt(cosA, sinA);
  args.ref1 = (intptr_t)j[0];
  args.ref2 = (intptr_t)j[1];
  args.ref3 = (intptr_t)j[2];
  args.ref4 = (intptr_t)j[3];
  return gToolEntries.doRegisteredCmd(kCodeJoinPats, 0, args);
}
