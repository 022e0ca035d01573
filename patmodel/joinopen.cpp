/*
 * joinopen.cpp: joining open outlines, closing them, and tidying imported pieces (see
 * joinopen.h).
 *
 * An open outline is a ring whose first vertex is the one after its gap: the gap edge runs from
 * the last vertex (first->prev) back to the first and carries kEdgeGap. Joining A's last vertex
 * a to B's first vertex b therefore splices two rings at their gaps:
 *
 *     A:  A0 ... a  --gap-->  A0          B:  b  -->  b1 ... BL  --gap-->  b
 *     A:  A0 ... a  -->  b1 ... BL  --gap-->  A0
 *
 * a takes over b's outgoing edge, B's gap edge becomes the gap edge of the joined ring, and A's
 * own gap edge and the vertex b are freed.
 */
#include "patmodel/joinopen.h"

#include <math.h>
#include <stdint.h>

#include <unordered_map>
#include <vector>

#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/spline.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/darts.h"
#include "patmodel/dims.h"
#include "patmodel/geommove.h"
#include "patmodel/gradedbound.h"
#include "patmodel/gradeops.h"
#include "patmodel/grainline.h"
#include "patmodel/innerpts.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/patwalk.h"
#include "patmodel/ringcopy.h"
#include "patmodel/ringutil.h"
#include "patmodel/seam.h"
#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

/* ================================ Joining ================================ */

static double distSq(DPoint p, DPoint q) {
  double dx = p.x - q.x, dy = p.y - q.y;
  return dx * dx + dy * dy;
}

/* An open pattern the pass can work on: an outline of two vertices at least (a single vertex
   has no edge besides its gap, so there is nothing to splice). */
static bool isJoinCandidate(PatRec **pat, int onlySelected) {
  if (!((*pat)->attrs & kAttrOpen)) return false;
  VertexRec *first = (*pat)->outline;
  if (first == nullptr || first->next == first) return false;
  return !onlySelected || patHasSelectedVertex(pat, 1);
}

/* Replaces pat's open outline by its reverse, which again starts after its gap. false when the
   reversed ring cannot be made (pat unchanged). */
static bool reverseOpenOutline(PatRec **pat) {
  VertexRec *old = (*pat)->outline;
  VertexRec *rev = revBound(old, pat, 1, 1);
  if (rev == nullptr) return false;
  /* Dimensions name vertices of the old ring; the pattern is joined at once, and the joined
     pattern frees all dimensions, so none may point into the freed ring meanwhile. */
  clearPatDims(pat);
  disposeBound(old);
  (*pat)->outline = rev;
  return true;
}

/* While a pass runs, the patterns joined into others wait here, emptied, and go in one walk of
   the list when it ends. */
static std::vector<PatRec **> *sJoinedAway = nullptr;

namespace {

/* The ends of the pass's candidates in square cells as wide as the join tolerance: every end
   within the tolerance of a point lies in the point's cell or one of its eight neighbours. */
class EndCells {
 public:
  explicit EndCells(double tolSq) : tolSq_(tolSq), cell_(tolSq > 0 ? sqrt(tolSq) : 0) {}
  bool usable() const { return cell_ > 0 && isfinite(cell_); }
  void add(long j, DPoint p) { cells_[key(cellOf(p.x), cellOf(p.y))].push_back(j); }
  /* The smallest unused candidate from `from` on whose first or last vertex lies within the
     tolerance of p; -1 when there is none. */
  long firstNear(DPoint p, long from, VertexRec *const *first, const uint8_t *used) const {
    long best = -1;
    const int64_t cx = cellOf(p.x), cy = cellOf(p.y);
    for (int64_t dy = -1; dy <= 1; dy++)
      for (int64_t dx = -1; dx <= 1; dx++) {
        auto it = cells_.find(key(cx + dx, cy + dy));
        if (it == cells_.end()) continue;
        for (long j : it->second)
          if (j >= from && (best < 0 || j < best) && !used[j] &&
              (distSq(p, first[j]->pos) < tolSq_ || distSq(p, first[j]->prev->pos) < tolSq_))
            best = j;
      }
    return best;
  }

 private:
  int64_t cellOf(double v) const {
    const double c = floor(v / cell_);
    return (int64_t)fmax(-1e15, fmin(1e15, c));
  }
  static uint64_t key(int64_t x, int64_t y) {
    return (uint64_t)x * 0x9E3779B97F4A7C15ull ^ ((uint64_t)y + 0x632BE59BD9B4E019ull);
  }
  double tolSq_, cell_;
  std::unordered_map<uint64_t, std::vector<long>> cells_;
};

}  // namespace

int joinOpenPass(double tolSq, int onlySelected, int *changed) {
  if (gCurPatDoc == nullptr || (*gCurPatDoc)->firstPat == nullptr) return 0;
  long count = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isJoinCandidate(p, onlySelected)) count++;
  if (count < 2) return 0;

  /* aFirst[i] the first vertex of each candidate's outline, aUsed[i] set once it was joined
     into another or closed. Filled from the last index down, as the list is walked. */
  VertexRec **aFirst = (VertexRec **)NewPtrClear((Size)(count * (long)sizeof(VertexRec *)));
  if (allocFailed(aFirst)) return 0;
  uint8_t *aUsed = (uint8_t *)NewPtrClear((Size)count);
  if (allocFailed(aUsed)) {
    DisposePtr((Ptr)aFirst);
    return 0;
  }
  long iFill = count - 1;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p && iFill >= 0; p = (*p)->next) {
    if (!isJoinCandidate(p, onlySelected)) continue;
    applyPatOffset(p);
    aFirst[iFill--] = (*p)->outline;
  }

  int joined = 0;
  bool failed = false;
  /* Over all candidates the later ones are found through their ends' cells, so that a plot of
     thousands of strokes joins in linear time; the later candidates are untouched until they
     are joined, so the cells stay true. The selection's pass keeps the plain search. */
  std::vector<PatRec **> joinedAway;
  sJoinedAway = &joinedAway;
  EndCells ends(tolSq);
  if (!onlySelected && ends.usable())
    for (long j = 0; j < count; j++) {
      ends.add(j, aFirst[j]->pos);
      ends.add(j, aFirst[j]->prev->pos);
    }
  for (long i = 0; i < count && !failed; i++) {
    if (aUsed[i]) continue;
    VertexRec *a = aFirst[i]->prev;
    for (long j = onlySelected ? 0 : i + 1; j < count; j++) {
      if (!onlySelected && ends.usable()) {
        j = ends.firstNear(a->pos, j, aFirst, aUsed);
        if (j < 0) break;
      }
      if (j == i || aUsed[j]) continue;
      VertexRec *b = aFirst[j];
      if (distSq(a->pos, b->pos) >= tolSq) {
        if (distSq(a->pos, b->prev->pos) >= tolSq) continue;
        /* The end meets the other's end: that one is turned round first. */
        PatRec **other = b->owner;
        if (!reverseOpenOutline(other)) {
          failed = true;
          break;
        }
        b = aFirst[j] = (*other)->outline;
      }
      PatRec **owner = a->owner;
      if (!joinOpenRings(a, b)) {
        failed = true;
        break;
      }
      if (changed) *changed = 1;
      aUsed[j] = 1;
      joined = 1;
      a = aFirst[i]->prev;
      if (closeIfEndsMeet(owner, tolSq)) {
        aUsed[i] = 1;
        break;
      }
    }
  }
  sJoinedAway = nullptr;
  deletePatsOfList(joinedAway.data(), (long)joinedAway.size());
  DisposePtr((Ptr)aFirst);
  DisposePtr((Ptr)aUsed);
  return failed ? 0 : joined;
}

int joinOpenPats(double tolSq, int onlySelected, int *changed) {
  int any = 0;
  while (joinOpenPass(tolSq, onlySelected, changed)) any = 1;
  if (any) {
    if (changed) *changed = 1;
    assureAllCcwise(gCurPatDoc);
  }
  return any;
}

/* Moves every vertex (with its direction point), spline and inner point of pat by (dx, dy). */
static void moveJoinedGeometry(PatRec **pat, double dx, double dy) {
  VertexRec *first = (*pat)->outline;
  VertexRec *v = first;
  do {
    moveVertexPosition(v, dx, dy);
    if (v->outEdge != nullptr && v->outEdge->curveType == kCurveSpline)
      offsetSpline(v->outEdge, dx, dy);
    v = v->next;
  } while (v != first);
  for (VertexRec *p = (*pat)->innerPoints; p != nullptr; p = nextPatPoint(p, pat))
    moveVertexPosition(p, dx, dy);
}

/* The splice of the file's opening picture: a takes b's place in B's ring, and B's ring goes
   into A's at A's gap. */
static void spliceOpenRings(VertexRec *a, VertexRec *b) {
  VertexRec *aStart = a->next;       /* A's first vertex */
  VertexRec *bLast = b->prev;        /* B's last vertex */
  EdgeRec *aGap = a->outEdge;        /* a -> aStart */
  EdgeRec *bGap = bLast->outEdge;    /* bLast -> b, the gap of the joined ring */
  EdgeRec *bOut = b->outEdge;        /* b -> b's next */
  disposeEdge(aGap);
  joinByEdge(a, b->next, bOut);
  joinByEdge(bLast, aStart, bGap);
  bOut->prev = a->inEdge;
  if (a->inEdge) a->inEdge->next = bOut;
  bGap->next = aStart->outEdge;
  if (aStart->outEdge) aStart->outEdge->prev = bGap;
  if (bOut->curveType == kCurveSpline) setSplineEnd(bOut, a->pos, 1);
  disposeVertex(b);
}

int joinOpenRings(VertexRec *a, VertexRec *b) {
  PatRec **patA = a->owner, **patB = b->owner;
  if (NEVER(patA == nullptr || patB == nullptr || patA == patB)) return 0;
  /* A point of A that keeps A's grading at the joint through the re-referencing below. */
  VertexRec *keep = addPatPoint(0, 0, patA);
  if (keep == nullptr) return 0;

  double dx = a->pos.x - b->pos.x, dy = a->pos.y - b->pos.y;
  moveJoinedGeometry(patB, dx, dy);
  DPoint offA = (*patA)->pendingOffset, offB = (*patB)->pendingOffset;
  moveCopiesWithPat(patB, dx - offB.x + offA.x, dy - offB.y + offA.y);
  if ((*patB)->attrs & kAttrLinkedCopy) unlinkCopy(patB, (*patB)->parent);

  /* Both halves graded relative to the joint: a's rules go into every point of A (keep then
     holds minus a's rules), b's out of every point of B. */
  makeVertexGradeOrigin(patA, a);
  makeVertexGradeOrigin(patB, b);
  bool bGraded = (*patB)->gradedBounds != nullptr;

  spliceOpenRings(a, b);
  (*patB)->outline = nullptr;
  /* B's darts are not carried over: their marks leave the vertices that are A's now. */
  removeDartList((*patB)->darts);
  (*patB)->darts = nullptr;
  fixPatOwnerLinks(patA);
  /* keep's rules, minus a's old ones, carry a's old grading back into the whole outline. */
  makeVertexGradeOrigin(patA, keep);
  zeroRefPointGRules(patA);
  removePatPoint(keep, patA);

  disposeCutLine(patA, 1);
  updatePatAfterEdit(patA);
  updateCopiesAfterEdit(patA);
  calcPatGrainLine(gCurPatDoc, patA);
  selectPat(patA, 1);
  if ((*patA)->gradedBounds == nullptr && bGraded) {
    buildGradedBounds(patA);
    rebuildCopyGradedBounds(patA);
  }

  /* B's inner points go with it (they are not carried over); its dependants stay as free
     objects. */
  detachAllAttachments(patB);
  if (sJoinedAway) sJoinedAway->push_back(patB);
  else deletePat(patB, 0);
  clearPatDims(patA);
  return 1;
}

int closeIfEndsMeet(PatRec **pat, double tolSq) {
  if (!((*pat)->attrs & kAttrOpen)) return 1;
  VertexRec *first = (*pat)->outline;
  if (first == nullptr || distSq(first->pos, first->prev->pos) >= tolSq) return 0;
  (*pat)->attrs &= (uint8_t)~kAttrOpen;
  if (first->inEdge) first->inEdge->edgeFlags &= (uint8_t)~kEdgeGap;
  /* An open outline's region is only its box; the closed one needs its real shape. */
  makePatRgn(pat);
  return 1;
}

/* ================================ Tidying ================================ */

int attachAnnotsToPats(PatDoc **doc) {
  if (doc == nullptr) return 0;
  int any = 0;
  for (AnnotRec *an = (*(*doc)->objLists)->annots; an != nullptr; an = an->next) {
    /* A second link would break the one-link rule of attached annotations. */
    if (an->flags & kAnnotAttached) continue;
    for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
      if (((*p)->attrs & (kAttrOpen | kAttrLinkedCopy)) || getPatFrameFlag(p) != 0) continue;
      if (!annotCentreInPat(an, p)) continue;
      if (attachAnnotToPat(an, p, kLinkOwned)) any = 1;
      break;
    }
  }
  return any;
}

PatRec **findLargestPatAt(PatRec **skip, DPoint p) {
  PatRec **best = nullptr;
  double bestArea = 0;
  for (PatRec **q = (*gCurPatDoc)->firstPat; q; q = (*q)->next) {
    if (q == skip || !hitTestPat(p.x, p.y, q)) continue;
    double area = calcPatArea(q);
    if (best == nullptr || area > bestArea) {
      best = q;
      bestArea = area;
    }
  }
  return best;
}

/* Width and height of pat in centimetres, and its centre with its pending translation. */
static bool smallPieceAt(PatRec **pat, double threshold, DPoint *centre) {
  double w, h;
  if (!patSizeScaled(pat, &w, &h, centre)) return false;
  return w <= threshold && h <= threshold;
}

int convertSmallPiecesToPoints(double threshold) {
  if (gCurPatDoc == nullptr) return 0;
  long count = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) count++;
  if (count == 0) return 0;
  /* The pieces turned into points; only they are deleted, so that patterns the user had
     selected before stay. */
  PatRec ***aGone = (PatRec ***)NewPtrClear((Size)(count * (long)sizeof(PatRec **)));
  if (allocFailed(aGone)) return 0;
  long nGone = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (((*p)->attrs & kAttrOpen) || (*p)->copyLinks || (*p)->annotLinks || isPatSelected(p, 1))
      continue;
    DPoint c;
    if (!smallPieceAt(p, threshold, &c)) continue;
    PatRec **q = findLargestPatAt(p, c);
    if (q == nullptr || isPatSelected(q, 1)) continue;
    double qw, qh;
    DPoint qc;
    if (!patSizeScaled(q, &qw, &qh, &qc) || qw <= threshold || qh <= threshold) continue;
    if (addPatPoint(c.x - (*q)->pendingOffset.x, c.y - (*q)->pendingOffset.y, q) == nullptr)
      continue;
    selectPat(p, 1);
    aGone[nGone++] = p;
  }
  for (long i = 0; i < nGone; i++) deletePat(aGone[i], 1);
  DisposePtr((Ptr)aGone);
  return nGone > 0 ? 1 : 0;
}
