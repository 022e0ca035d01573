/*
 * mirrorext.cpp: mirror extension, folding out at a split line, extracting a split part (see
 * mirrorext.h).
 */
#include "design/commands/mirrorext.h"

#include "design/commands/cmdregister.h"
#include <math.h>

#include "design/commands/curvecopy.h"
#include "design/commands/offsetdlg.h"
#include "design/commands/offsetline.h"
#include "design/commands/seamwidthcmd.h"
#include "design/commands/splitpat.h"
#include "design/tools/selection.h"
#include "geometry/bound.h"
#include "geometry/dirpoint.h"
#include "geometry/dpoint.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/lines.h"
#include "geometry/pickradius.h"
#include "geometry/ringedit.h"
#include "geometry/seamwidth.h"
#include "geometry/vertex.h"
#include "output/draw/outputcmds.h"
#include "patmodel/current.h"
#include "patmodel/dims.h"
#include "patmodel/darts.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/innerpts.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patjoin.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/modelhooks.h"
#include "patmodel/ringutil.h"
#include "patmodel/seam.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/split.h"
#include "services/prefs/shapeprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/messages.h"
#include "services/util/pstrconcat.h"

namespace {

// This is a squared distance, matched against distSqDPt results, so two points count as the same
// when they lie within 0.001 of each other.
constexpr double kSameTolSq = 0.000001;

bool onMirror(const VertexRec *v) { return (v->flags2 & kVFlag2MirrorEnd) != 0; }
bool seamOn(PatRec **pat) { return ((*pat)->seamMode & kSeamFollows) != 0; }
bool seamWanted(PatRec **pat) { return ((*pat)->status & kStatusSeamShown) != 0; }

/* Convex corner of a counter-clockwise outline: a strict left turn. */
bool isConvexCorner(const VertexRec *v) {
  // The value is the cross product of the incoming and outgoing directions. From (0,0) through
  // (1,0) to (1,1) it is 1, a left turn; on to (1,-1) it is -1. A straight run gives 0 and is not
  // convex. Only vertex positions count, so the bulge of a curved edge is ignored.
  const DPoint a = v->prev->pos, b = v->pos, c = v->next->pos;
  return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) > 0.0001;
}

/* Makes v a notch whose direction point lies toward p at the notch length. */
void notchToward(VertexRec *v, DPoint p) {
  // A vertex that is a notch already is not converted again; only its direction point is turned.
  if (v->kind != kVertexCurve) makeNotchVertex(v, 0);
  if (v->dirPoint) setNotchDirToward(v, v->pos, p, gPickRadius * gNotchLength);
}

void untagRing(VertexRec *ring) {
  if (!ring) return;
  VertexRec *v = ring;
  // The ring is circular, so the test comes after the step; a ring of one vertex is handled too.
  do {
    v->flags &= (uint16_t)~kVFlagRunMark;
    v = v->next;
  } while (v != ring);
}

/* The rebuild of a cut line that was taken off for the command; 1 sets it shown again. */
void rebuildCutLine(PatRec **pat) {
  // The shown bit is set only when refreshCutLine returns exactly 1, while the region is refreshed
  // in either case.
  dropCutLine(pat);
  if (refreshCutLine(pat) == 1) (*pat)->status |= kStatusSeamShown;
  refreshPatRgn(pat);
}

}  // namespace

/* ---------------------------------------------------------------- points on the sides */

namespace {

/* The strip's inner corners a and b (tagged while the strip was cut) and, on the pattern's own
   sides, a point as far from the edge's ends as the corners are: a notch pointing along the
   strip's far side, graded like the corner. */
/* The first vertex from from on, before the walk comes back to first, that carries the run
   tag; nil when none does. */
VertexRec *findRunTag(VertexRec *from, VertexRec *first) {
  // Because the test against first follows the step, passing the same vertex for both arguments
  // searches one full lap instead of ending at once.
  VertexRec *v = from;
  do {
    if (v->flags & kVFlagRunMark) return v;
    v = v->next;
  } while (v != first);
  return nullptr;
}

// Works on the joined outline, where the strip's inner corners still carry the run tag. The path
// length from an edge end to its corner is measured and set off again from that same end, which
// gives the matching point on the pattern's side. It does nothing unless two tagged vertices are
// found.
void addStripSidePoints(PatRec **pat, VertexRec *es, VertexRec *ee) {
  VertexRec *first = (*pat)->outline;
  VertexRec *a = findRunTag(first, first);
  // If a is the last vertex of the lap, a->next is first again, and a second search from there
  // would go all the way round and return a itself as b.
  VertexRec *b = a && a->next != first ? findRunTag(a->next, first) : nullptr;
  if (!a || !b) return;
  // An entry stays null when its corner is a mirror end or the split fails, so every later use has
  // to test it.
  VertexRec *made[2] = {nullptr, nullptr};
  const DPoint none = makeDPt(0, 0);
  if (!onMirror(a)) {
    const double d = pathLengthBetween(es, a);
    made[0] = splitBoundAtDist(es, kVertexCorner, none, d, 0, 1, 0, 0.5);
    if (made[0]) {
      makeNotchVertex(made[0], 0);
      if (made[0]->dirPoint)
        setNotchDirToward(made[0], a->pos, b->pos, gPickRadius * gNotchLength);
    }
  }
  if (!onMirror(b)) {
    const double d = pathLengthBetween(b, ee);
    made[1] = splitBoundAtDist(ee, kVertexCorner, none, d, 1, 1, 0, 0.5);
    if (made[1]) {
      makeNotchVertex(made[1], 0);
      if (made[1]->dirPoint)
        setNotchDirToward(made[1], b->pos, a->pos, gPickRadius * gNotchLength);
    }
  }
  if (!patHasGRules(pat)) return;
  bool graded = false;
  VertexRec *corner[2] = {a, b};
  // The copy is tried only where both the new point and a rule on its corner exist; graded records
  // that at least one rule was copied.
  for (int i = 0; i < 2; i++)
    if (made[i] && corner[i]->gRule && copyVertexGradeRules(corner[i], made[i])) graded = true;
  if (!graded) return;
  // Each notch direction is graded towards the other point, so both points are needed.
  if (made[0] && made[1]) {
    gradeNotchDirs(made[0], made[1], 1);
    gradeNotchDirs(made[0], made[1], 2);
  }
  rebuildGradedBounds(pat);
}

}  // namespace

/* ---------------------------------------------------------------- grading notches */

int gradeNotchDirs(VertexRec *v, VertexRec *w, int which) {
  // The parameter which swaps the roles, so the same body turns v's notch towards w or w's notch
  // towards v.
  VertexRec *n = which == 1 ? v : w;
  VertexRec *o = which == 1 ? w : v;
  if (n->kind != kVertexCurve || !n->dirPoint || !n->owner) return 0;
  PatRec **pat = n->owner;
  int32_t count = 0, base = 0;
  char **names = nullptr;
  getPatSizes(pat, &count, &base, &names);
  if (count < 1) return 0;
  // The length is taken once from the ungraded positions and used for each size, so grading turns
  // the notch without stretching it.
  const double len = sqrt(distSqDPt(*n->dirPoint, n->pos));
  // A missing direction rule is created here and stays with the vertex, even if the loop then
  // skips sizes.
  if (!n->dirGRule) {
    n->dirGRule = newGRuleForPat(pat);
    if (!n->dirGRule) return 0;
  }
  GRuleRec *r = *n->dirGRule;
  // The second bound keeps the writes inside the rule when it holds fewer sizes than the pattern
  // reports.
  for (int32_t s = 0; s < count && s < r->sizeCount; s++) {
    const DPoint ns = gradedVertexPos(n, s), os = gradedVertexPos(o, s);
    const double dx = os.x - ns.x, dy = os.y - ns.y, d = sqrt(dx * dx + dy * dy);
    // Where the two graded points coincide there is no direction to take, so that size keeps the
    // delta it had.
    if (d < 0.0001) continue;
    const DPoint want = makeDPt(ns.x + dx / d * len, ns.y + dy / d * len);
    // The direction point already follows its vertex, so the delta holds only what remains. With n
    // at (0,0), its direction point at (0,1), and a size where n is at (2,0) and o at (6,0), want
    // is (3,0) and moved is (2,1), which leaves (1,-1) before division by kGradeUnit.
    const DPoint moved = makeDPt(n->dirPoint->x + ns.x - n->pos.x, n->dirPoint->y + ns.y - n->pos.y);
    r->deltas[s] = makeDPt((want.x - moved.x) / kGradeUnit, (want.y - moved.y) / kGradeUnit);
    r->isExplicit[s] = 1;
  }
  return 1;
}

/* ---------------------------------------------------------------- the strip */

int mirrorDupAboutEdge(PatRec **pat, EdgeRec *edge, long k, PatRec **dup, EdgeRec **mirrored) {
  (void)pat;
  double a, b, c;
  // Only a and b go on to the mirroring, not c: the axis takes the edge's direction but not its
  // position. *mirrored is written only on success.
  if (!normLineFromPts(edge->start->pos, edge->end->pos, &a, &b, &c)) return 0;
  if (!mirrorPatAbout(dup, a, b, 0)) return 0;
  /* The image runs the other way round: k edges back from the head's incoming edge. */
  EdgeRec *e = (*dup)->outline->inEdge;
  // The head's outgoing edge, k = 0, has its image in the head's incoming edge; for k = 2 the
  // image lies two edges before that.
  for (long i = 0; i < k; i++) e = e->prev;
  *mirrored = e;
  return 1;
}

int mirrorDupAboutCurve(PatRec **pat, EdgeRec *edge, long k, PatRec **dup, EdgeRec **mirrored) {
  // The straight version finds the image first; the curve is then copied onto it with the ends
  // swapped, because the image runs the other way.
  if (!mirrorDupAboutEdge(pat, edge, k, dup, mirrored)) return 0;
  EdgeRec *m = *mirrored;
  copyCurveToEdge(edge, m, m->end, m->start, 3);
  return 1;
}

// Builds the strip in a duplicate at the head of the document's list and joins it to the pattern
// only as the last big step. Each failure between the duplication and the join therefore deletes
// the head pattern before returning 0. Callers must clear the run tags afterwards, as
// mirrorExtendPatEdge does.
int mirrorExtendEdge(EdgeRec *edge) {
  PatRec **pat = edge->owner;
  long k = 0;
  // Finds the edge's position k in the outline, by which its image is found in the mirrored
  // duplicate. A full lap without meeting the edge returns 0 before anything has been made.
  for (EdgeRec *e = (*pat)->outline->outEdge; e != edge; e = e->next) {
    k++;
    if (e->next == (*pat)->outline->outEdge) return 0;
  }
  if (!dupPatFamily(pat)) return 0;
  PatRec **dup = (*gCurPatDoc)->firstPat;
  deselectPat(dup, 1);
  deleteAllAttachments(dup);
  clearPatDims(dup);
  resetPatPoints(dup);
  // The copy gives up its mirror ends, so the strip brings none of its own into the pattern and
  // the onMirror tests after the join concern the pattern's mirror line.
  for (VertexRec *v = (*dup)->outline;;) {
    v->flags2 &= (uint16_t)~kVFlag2MirrorEnd;
    v = v->next;
    if (v == (*dup)->outline) break;
  }
  // The duplicate goes on being used, so both list pointers are set to null once their darts are
  // freed.
  disposeDartList((*dup)->darts);
  disposeDartList((*dup)->cutDarts);
  (*dup)->darts = (*dup)->cutDarts = nullptr;
  const bool spline = edge->curveType == kCurveSpline;
  EdgeRec *m = nullptr;
  const int mirroredOk = spline ? mirrorDupAboutCurve(pat, edge, k, dup, &m)
                                : mirrorDupAboutEdge(pat, edge, k, dup, &m);
  if (!mirroredOk) {
    deleteDocFirstPat();
    return 0;
  }
  // Extension is asked for only at a straight edge whose two ends are both convex; a spline edge
  // or a reflex or straight corner turns it off.
  const int extend = !spline && isConvexCorner(edge->start) && isConvexCorner(edge->end);
  markEdge(m);
  if (!buildOffsetSplit(dup, m->start, m->end, extend)) {
    deleteDocFirstPat();
    return 0;
  }
  unmarkEdge(m);
  deselectRingEdges((*dup)->outline, 1);
  // The mark is set again after the selection is cleared because it is how the edge is recognised
  // in the strip once the cut is made; the pointer m is not used after that.
  markEdge(m);
  // Each vertex of the split line is tagged before the cut, which is how addStripSidePoints later
  // tells the strip's inner corners from the other vertices.
  for (VertexRec *v = (*dup)->split->ring;;) {
    v->flags |= kVFlagRunMark;
    v = v->next;
    if (v == (*dup)->split->ring) break;
  }
  const DPoint sep = (*(*gCurPatDoc)->state)->splitSeparation;
  (*(*gCurPatDoc)->state)->splitSeparation = makeDPt(0, 0);
  // The document's split separation is zero during the cut, so the pieces are not moved apart, and
  // it is put back before the result is tested so that a failed cut restores it too.
  const int cut = splitPatAtSplit(dup, 0);
  (*(*gCurPatDoc)->state)->splitSeparation = sep;
  if (!cut) {
    deleteDocFirstPat();
    return 0;
  }
  // The cut leaves the strip at the head with the rest of the duplicate right behind it, and only
  // the strip is kept. From here one deletion of the head clears up after a failure.
  PatRec **strip = (*gCurPatDoc)->firstPat;
  deleteNextPat(strip, 1);
  EdgeRec *tagged = nullptr;
  for (VertexRec *v = (*strip)->outline;;) {
    if (isEdgeMarked(v->outEdge)) {
      tagged = v->outEdge;
      break;
    }
    v = v->next;
    if (v == (*strip)->outline) break;
  }
  if (!tagged) {
    deleteDocFirstPat();
    return 0;
  }
  unmarkEdge(tagged);
  // This must come before the join, while edge still has its own two ends. Each end's notch points
  // along the edge at the other end, and with grade rules it does so in each size.
  if (gOffsetOptB9 || !gLineOffsetMode1) {
    notchToward(edge->start, edge->end->pos);
    notchToward(edge->end, edge->start->pos);
    if (patHasGRules(pat)) {
      gradeNotchDirs(edge->start, edge->end, 1);
      gradeNotchDirs(edge->start, edge->end, 2);
    }
  }
  // The strip's vertices just outside the joined edge become plain corners if they are notches.
  if (tagged->start->prev->kind == kVertexCurve) makeCornerVertex(tagged->start->prev);
  if (tagged->end->next->kind == kVertexCurve) makeCornerVertex(tagged->end->next);
  // The ends are held separately because edge itself is not consulted again once the join has been
  // made.
  VertexRec *es = edge->start, *ee = edge->end;
  if (!joinPatsAtLine(kJoinKeepGrading, es, ee, tagged->start, tagged->end)) {
    deleteDocFirstPat();
    return 0;
  }
  // A mirror end that now lies in the middle of a straight side is no longer a corner. Its flag
  // passes to the previous vertex or, when that one already has it as the line's other end, to the
  // next. If both ends are flagged, es is the one treated.
  if (gLineOffsetMode1 && (onMirror(es) || onMirror(ee))) {
    VertexRec *w = onMirror(es) ? es : ee;
    if (isCollinearVertices(w->prev, w, w->next)) {
      if (!onMirror(w->prev)) w->prev->flags2 |= kVFlag2MirrorEnd;
      else w->next->flags2 |= kVFlag2MirrorEnd;
      // The outline head has to move on first, or it would point at the deleted vertex.
      if ((*pat)->outline == w) (*pat)->outline = w->next;
      deleteVertex(w);
    }
  }
  if (gLineOffsetMode1 && gOffsetOptB15) addStripSidePoints(pat, es, ee);
  deselectAttachmentsOfSel();
  return 1;
}

// Requires exactly two selected vertices in the pattern. A shown cut line is taken off before the
// outline changes and rebuilt afterwards, whether or not the extension worked; the run tags are
// likewise cleared in both cases.
int mirrorExtendPatEdge(EdgeRec *edge) {
  PatRec **pat = edge->owner;
  if (countSelVertices(pat) != 2) return 0;
  const bool wanted = seamWanted(pat);
  if (wanted && !dropCutLine(pat)) return 0;
  const int ok = mirrorExtendEdge(edge);
  untagRing((*pat)->outline);
  if (wanted) {
    // The mode flag is down while the cut line is rebuilt and goes up again afterwards, because
    // mirrorExtendSelEdges may continue with another pattern whose extension reads it.
    gLineOffsetMode1 = 0;
    rebuildCutLine(pat);
    gLineOffsetMode1 = 1;
  }
  if (ok && gOffsetGradeFailed) reportOffsetGradeFailure(pat);
  updatePatAfterEdit(pat);
  return ok;
}

int mirrorExtendSelEdges(void) {
  int any = 0;
  if (gOffsetOptB10) {
    any = setSelEdgeEndCorners();
  } else {
    // Working duplicates are put at the head of the list, in front of p, so going on through next
    // does not run into them. One edge per pattern is extended, the first selected one.
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
      EdgeRec *e = firstSelEdgeOfPat(p);
      if (e && mirrorExtendPatEdge(e)) any = 1;
    }
  }
  gLineOffsetMode1 = 0;
  return any;
}

/* ---------------------------------------------------------------- seam corners instead */

int setEdgeEndCorners(EdgeRec *edge) {
  const bool spline = edge->curveType == kCurveSpline;
  VertexRec *s = edge->start, *e = edge->end;
  // An end on the mirror line keeps its corner type, though it still receives the mirrored corner
  // settings below when the option is on.
  if (!onMirror(s)) s->cornerType = spline ? kCornerTypeCurve : kCornerTypeStart;
  if (!onMirror(e)) e->cornerType = spline ? kCornerTypeCurve : kCornerTypeEnd;
  if (gOffsetOptB9) {
    s->cornerMode = 2;
    s->cornerSide = 1;
    s->cornerLength = gNotchLength;
    e->cornerMode = 2;
    e->cornerSide = 2;
    e->cornerLength = gNotchLength;
  }
  return 1;
}

namespace {
int endCornersProc(void *obj) { return setEdgeEndCorners((EdgeRec *)obj); }
}  // namespace

int32_t setSelEdgeEndCorners(void) {
  forEachSelObj(kKindEdge, endCornersProc);
  gLineOffsetMode1 = 0;
  /* The seam width of the strip on every selected edge, even where an edge has it already.
     The inside option stays off: the width is the strip's, outside the outline. */
  gEdgeSeamWidth = -gOffsetDist;
  gMirrorCornerSeam = 1;
  const uint8_t inside = gEdgeSeamInside;
  gEdgeSeamInside = 0;
  const int32_t r = applyEdgeSeamWidth();
  gEdgeSeamInside = inside;
  gMirrorCornerSeam = 0;
  return r;
}

/* ---------------------------------------------------------------- folding out */

int foldOutSplitPart(EdgeRec *edge) {
  // Cuts the pattern at its split line, unfolds the piece holding edge with a mirrored duplicate
  // of itself, and then joins the other piece back on. The order matters: the duplicate is made
  // after the cut, so that it copies only the piece to be mirrored.
  PatRec **pat = edge->owner;
  SplitRec *split = (*pat)->split;
  VertexRec *r = split->ring;
  EdgeRec *es = split->startEdge, *ee = split->endEdge;
  // o1 and o2 are the outline edges that bound one side of the split. When a split end falls on
  // the start of its edge, the neighbour is chosen so that the edge touched only at its tip is
  // counted on the proper side.
  EdgeRec *o1 = distSqDPt(r->pos, es->start->pos) <= kSameTolSq ? es->prev : es;
  EdgeRec *o2 = distSqDPt(r->prev->pos, ee->start->pos) <= kSameTolSq ? ee : ee->next;
  bool reachesO1 = false;
  // Walks from o2 towards edge. Meeting o1 first means edge lies on the other side, and the split
  // is reversed. With six edges, o2 = 3 and o1 = 1, edge 0 is reached directly, but on the way to
  // edge 2 the walk passes o1.
  for (EdgeRec *e = o2; e != edge; e = e->next) {
    if (e == o1) {
      reachesO1 = true;
      break;
    }
    if (e->next == o2) break;
  }
  if (reachesO1) {
    if (!reverseOrDeletePatSplit(pat, 1)) return 0;
    // Reversing may replace the split record, so both pointers are read again.
    split = (*pat)->split;
    r = split->ring;
  }
  setRingSeamWidth(r, 0.0);
  // Counted while the ring still belongs to the split; the number later sets how far the joined
  // ranges reach.
  const long n = countVertices(r);
  const DPoint sep = (*(*gCurPatDoc)->state)->splitSeparation;
  (*(*gCurPatDoc)->state)->splitSeparation = makeDPt(0, 0);
  const int cut = splitPatAtSplit(pat, (*pat)->gradedBounds != nullptr);
  (*(*gCurPatDoc)->state)->splitSeparation = sep;
  if (!cut) return 0;
  PatRec **part = (*gCurPatDoc)->firstPat;
  double a, b, c;
  if (!normLineFromPts(edge->start->pos, edge->end->pos, &a, &b, &c)) return 0;
  long k = 0;
  // The edge must belong to the piece that pat kept; its index then finds the same edge in the
  // duplicate.
  for (EdgeRec *e = (*pat)->outline->outEdge; e != edge; e = e->next) {
    k++;
    if (e->next == (*pat)->outline->outEdge) return 0;
  }
  if (!dupPat(pat)) return 0;
  PatRec **dup = (*gCurPatDoc)->firstPat;
  deleteAllAttachments(dup);
  clearPatDims(dup);
  resetPatPoints(dup);
  EdgeRec *de = getNthNode((*dup)->outline, k)->outEdge;
  if (!unfoldPatAtLine(pat, dup, de, a, b, c, 0)) {
    deleteDocFirstPat();
    return 0;
  }
  // Both ranges begin at the end of their outline head's outgoing edge and advance n - 2 steps
  // together, so they hold equal numbers of vertices.
  VertexRec *p1 = (*pat)->outline->outEdge->end, *q1 = (*part)->outline->outEdge->end;
  VertexRec *p2 = p1, *q2 = q1;
  for (long i = 0; i < n - 2; i++) {
    p2 = p2->next;
    q2 = q2->next;
  }
  if (!joinPatsAtLine(kJoinKeepGrading, p1, p2, q1, q2)) return 0;
  // The join can change which edges have a seam width, so the upkeep bits are worked out again,
  // and a remaining seam marks the cut line stale.
  if (!patHasSeamWidth(pat)) {
    (*pat)->upkeep &= (uint8_t)~(kUpkeepHasSeam | kUpkeepNegSeam);
  } else {
    (*pat)->upkeep |= kUpkeepHasSeam;
    (*pat)->status |= kStatusSeamStale;
    if (patHasNegSeamWidth(pat)) (*pat)->upkeep |= kUpkeepNegSeam;
  }
  return 1;
}

int32_t doFoldOutSplitCallback(CmdArgsRec) {
  EdgeRec *e = (EdgeRec *)getFirstSelVisObj(kKindEdge);
  if (!e) return 0;
  PatRec **pat = e->owner;
  if (!seamOn(pat) || !(*pat)->split) {
    doMessage(kMsgCannotChange);
    return 0;
  }
  SplitRec *split = (*pat)->split;
  // The ring is circular, so the vertex before its head is the split line's last point.
  const DPoint first = split->ring->pos, last = split->ring->prev->pos;
  auto coincides = [](DPoint p, const EdgeRec *x) {
    return distSqDPt(p, x->start->pos) <= kSameTolSq || distSqDPt(p, x->end->pos) <= kSameTolSq;
  };
  // When the chosen edge is one the split ends on, the split must meet it at one of its end
  // points. A split that ends partway along it is refused, since the edge would be divided by the
  // cut.
  if ((e == split->startEdge && !coincides(first, e)) || (e == split->endEdge && !coincides(last, e))) {
    beepWithMessage(kBeepSplitEndApart);
    return 0;
  }
  const bool wanted = seamWanted(pat);
  if (wanted && !dropCutLine(pat)) return 0;
  const int ok = foldOutSplitPart(e);
  if (wanted && ok) {
    rebuildCutLine(pat);
    rebuildCutLine((*gCurPatDoc)->firstPat);
  }
  updatePatAfterEdit(pat);
  gEraseOnUpdateHook();
  return ok;
}

long doFoldOutSplitCmd(void) {
  if (!gCurPatDoc) return 0;
  return doRegisteredCmdMode(kCodeMirrorExtend, kFormFoldOut, 0);
}

/* ---------------------------------------------------------------- extracting */

int extractSplitPart(PatRec **pat) {
  // The cut is made on a duplicate, so the pattern's own outline stays whole. The new piece comes
  // out at the head, and the duplicate's remainder behind it is deleted.
  if (!dupPat(pat)) return 0;
  PatRec **dup = (*gCurPatDoc)->firstPat;
  deleteAllAttachments(dup);
  clearPatDims(dup);
  const DPoint sep = (*(*gCurPatDoc)->state)->splitSeparation;
  (*(*gCurPatDoc)->state)->splitSeparation = makeDPt(0, 0);
  const int cut = splitPatAtSplit(dup, (*pat)->gradedBounds != nullptr);
  (*(*gCurPatDoc)->state)->splitSeparation = sep;
  if (!cut) {
    /* Whatever the cut left at the head is the duplicate's. */
    if ((*gCurPatDoc)->firstPat != dup) deleteNextPat((*gCurPatDoc)->firstPat, 1);
    deleteDocFirstPat();
    return 0;
  }
  PatRec **part = (*gCurPatDoc)->firstPat;
  deleteNextPat(part, 1);
  disposePatSplit((*pat)->split);
  (*pat)->split = nullptr;
  updatePatAfterEdit(pat);
  // The new piece ends up as the sole selection.
  deselectAll(gCurPatDoc, 1);
  selectPat(part, 1);
  return 1;
}

int32_t extractSplitPartCallback(CmdArgsRec args) { return extractSplitPart((PatRec **)args.ref1); }

long doExtractSplitPartCmd(void) {
  if (!gCurPatDoc) return 0;
  drawPatDoc();
  deselectAllAnnots(gCurPatDoc, 1);
  deselectAllConstrLines(gCurPatDoc, 1);
  deselectVertsOfUnselPats(gCurPatDoc, 1);
  PatRec **pat = nullptr;
  // The first pattern in list order whose split line is selected is taken; further ones are left
  // for another call.
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (patHasSplit(p) && isRingSelected((*p)->split, 1)) {
      pat = p;
      break;
    }
  if (!pat) return 0;
  if (!seamOn(pat)) {
    doMessage(kMsgCannotChange);
    return 0;
  }
  CmdArgsRec args = cmdArgs(0);
  // The pattern handle travels as an integer in ref1, and extractSplitPartCallback casts it back.
  args.ref1 = (intptr_t)pat;
  return doRegisteredCmd(kCodeExtractSplit, kFormUsual, args);
}
