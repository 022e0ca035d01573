/*
 * outlinefold.cpp: an outline record folded into the two halves of a piece cut on the fold,
 * with its inner points, inner polygons, annotations and matching records shared out (see
 * outlinexform.h). The polygon fold itself is polyfold.cpp's.
 */
#include "marker/model/outlinexform.h"

#include <math.h>

#include "geometry/dpoint.h"
#include "marker/model/markerhooks.h"
#include "marker/model/matchlink.h"
#include "marker/model/outlinebuild.h"
#include "marker/model/outlinespots.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/polyfold.h"
#include "patmodel/annot.h"
#include "patmodel/patlinks.h"
#include "platform/toolbox/memory.h"
#include "services/ui/memfail.h"

namespace {

/* The fold line runs this far beyond the outline at both ends. */
constexpr double kFoldLineMargin = 10.0;
/* An inner polygon reaching less than this beyond the fold on a side is not folded. */
constexpr double kStraddle = 5.0;
// The square of 0.01: an inner polygon whose ends lie closer together than that counts as closed.
constexpr double kClosedSq = 0.0001;

// The coordinate that is compared with the fold position: axis 0 folds at the line y = f, axis 1
// at x = f.
double alongFold(DPoint p, int axis) { return axis == 0 ? p.y : p.x; }

// The two kinds of chain go into different arguments of releaseOutlineParts, so the flag must
// match what the chain holds. The chain is set to nil afterwards, leaving no pointer to released
// links.
void freeChain(AttachLinkRec **chain, bool annots) {
  if (annots)
    releaseOutlineParts(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        *chain);
  else
    releaseOutlineParts(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, *chain,
                        nullptr);
  *chain = nullptr;
}

/* The polygon folded at f along the axis, its halves ordered so that *lowHalf is the one of
   smaller coordinates along the fold axis: the fold's own order depends on the outline's
   direction, the halves' meaning does not. */
bool foldOrdered(const PiecePolyRec *poly, double f, int axis, PiecePolyRec **lowHalf,
                 PiecePolyRec **highHalf) {
  *lowHalf = *highHalf = nullptr;
  double b[4];
  polyBounds(poly, &b[0], &b[1], &b[2], &b[3]);
  const bool vertical = axis == 1;
  // These are the ends of the fold line, so they come from the other coordinate than f: for a
  // vertical fold at x = f they are the smallest and largest y, widened by the margin.
  const double low = (vertical ? b[1] : b[0]) - kFoldLineMargin;
  const double high = (vertical ? b[3] : b[2]) + kFoldLineMargin;
  PiecePolyRec *second = nullptr;
  PiecePolyRec *first = foldPoly(poly, f, low, high, vertical, &second);
  if (!first) return false;
  double fa[4], fb[4];
  polyBounds(first, &fa[0], &fa[1], &fa[2], &fa[3]);
  polyBounds(second, &fb[0], &fb[1], &fb[2], &fb[3]);
  const int k = vertical ? 0 : 1;
  // Comparing the sums of the box edges compares the box centres. Halves covering 0 to 40 and 40
  // to 80 give 40 and 120, so the first is the low one; on a tie the first counts as low.
  const bool firstLow = fa[k] + fa[k + 2] <= fb[k] + fb[k + 2];
  *lowHalf = firstLow ? first : second;
  *highHalf = firstLow ? second : first;
  return true;
}

/* A working copy of an inner polygon, cut to its first four edges when its link says so. */
PiecePolyRec *innerWorkPoly(const AttachLinkRec *l) {
  PiecePolyRec *p = copyPiecePoly((const PiecePolyRec *)l->object);
  // Without the frame bit, or with at most four edges, the copy goes back whole. It belongs to the
  // caller in each case.
  if (!p || !(l->linkFlags2 & 0x01) || p->count <= 4) return p;
  p->count = 4;
  int32_t k = 0;
  const uint8_t *mk = polyMarks(p);
  // Index 4 is included because a polygon stores a closing point behind its count, so four edges
  // use points 0 to 4.
  for (int32_t i = 0; mk && i <= 4; i++)
    if (mk[i] & kPolyMarkNotch) k++;
  // The notch count follows the marks that are left: with 7 notches of which 3 lie on points 0 to
  // 4, it drops to 3. It is never raised.
  if (k < p->notchCount) p->notchCount = k;
  return p;
}

/* One half's record from its polygons; nil (the parts released) when anything fails. */
PieceOutlineRec **halfRecord(PiecePolyRec *main, PiecePolyRec *sew, int32_t innerCount,
                             Handle inner, int swap, AttachLinkRec *innerLinks,
                             AttachLinkRec *annotLinks, int32_t matchCount, MatchLinkRec *matches,
                             int cutLine) {
  // Takes ownership of each part passed in, whatever the outcome: they end up in the record or are
  // released here. The caller must drop its pointers after the call and not free them again.
  Handle bump = nullptr, sewBump = nullptr;
  RgnHandle region = nullptr;
  double box[4], sewBox[4];
  DPoint grain[3], spot;
  bool found, turned, memShort;
  const PiecePolyRec *shape = sew ? sew : main;
  PieceOutlineRec **rec = nullptr;
  if (!(region = polyToRegion(main))) goto failed;
  polyBounds(main, &box[0], &box[1], &box[2], &box[3]);
  if (sew) polyBounds(sew, &sewBox[0], &sewBox[1], &sewBox[2], &sewBox[3]);
  else for (int i = 0; i < 4; i++) sewBox[i] = box[i];
  // No pattern is passed, so the grain line comes from the half's own shape and box, and the
  // record is made without the own-grain flag.
  if (!makeDefaultGrainLine(nullptr, makeDPt(0, 0), 1, swap, -1, shape, sewBox, grain))
    goto failed;
  spot = findLabelSpot(shape, sewBox, 5, 10, &found, &turned, &memShort);
  if (memShort) goto failed;
  updateIsConcave(main);
  if (!main->isconcave || !(bump = makeVertexBumpInfo(main))) goto failed;
  if (sew) {
    updateIsConcave(sew);
    if (!sew->isconcave || !(sewBump = makeVertexBumpInfo(sew))) goto failed;
  }
  // The counts are forced to 0 when their list is nil, so the record never announces entries it
  // does not hold.
  rec = newPieceOutline(box, main, sew, inner ? innerCount : 0, inner, region, spot,
                        makeDPt(sewBox[0], sewBox[1]), grain[0], grain[1], grain[2], bump,
                        sewBump, innerLinks, annotLinks, matches ? matchCount : 0, matches,
                        cutLine, 0);
  if (rec) return rec;
failed:
  releaseOutlineParts(main, sew, inner, bump, sewBump, matches, region, innerLinks, annotLinks);
  return nullptr;
}

}  // namespace

int polySideOfFold(const PiecePolyRec *poly, double f, int axis) {
  int32_t below = 0, others = 0;
  const DPoint *pt = poly ? polyPoints(poly) : nullptr;
  for (int32_t i = 0; pt && i < poly->count; i++) {
    if (alongFold(pt[i], axis) < f) below++;
    else others++;
  }
  // The majority of points decides and a tie goes to side 2: with 2 of 4 points below f the answer
  // is 2. A nil polygon gives 2 as well.
  return below > others ? 1 : 2;
}

// The corners share their coordinates in pairs, so 0, 2 or 4 of them lie below f. Side 1 therefore
// needs the whole text box below the fold: a box from 10 to 30 with f = 25 has 2 corners below and
// goes to side 2.
int annotSideOfFold(const AnnotRec *annot, double f, int axis) {
  const Rect &r = annot->textRect;
  const DPoint corners[4] = {makeDPt(r.left, r.top), makeDPt(r.right, r.top),
                             makeDPt(r.right, r.bottom), makeDPt(r.left, r.bottom)};
  int below = 0;
  for (const DPoint &c : corners)
    if (alongFold(c, axis) < f) below++;
  return below > 4 - below ? 1 : 2;
}

// Shares copies of the links out between the halves, A being the side below f. The source record
// keeps its own chains. On failure all four new chains are released and set to nil, so the caller
// has nothing to clean up.
int splitOutlineLinksByFold(PieceOutlineRec **rec, double f, int axis, int partnerSame,
                            AttachLinkRec **innerA, AttachLinkRec **annotA,
                            AttachLinkRec **innerB, AttachLinkRec **annotB) {
  *innerA = *annotA = *innerB = *annotB = nullptr;
  if (!outlineHoldsData(rec)) return 0;
  // Copied out of the handle, because the allocations below may move the block; the pointers in
  // the copy still refer to parts owned by rec.
  const PieceOutlineRec r = **rec;
  for (const AttachLinkRec *l = r.innerLinks; l; l = l->next) {
    PiecePolyRec *p = innerWorkPoly(l);
    if (!p) goto failed;
    const DPoint *pt = polyPoints(p);
    const bool closed = distSqDPt(pt[0], pt[p->count]) < kClosedSq;
    double b[4];
    polyBounds(p, &b[0], &b[1], &b[2], &b[3]);
    const double lo = axis == 0 ? b[1] : b[0], hi = axis == 0 ? b[3] : b[2];
    // The polygon must reach more than 5 beyond the fold on both sides. With f = 50, one from 44
    // to 56 is folded, while one from 46 to 90 goes whole to the side holding most of its points.
    const bool straddles = lo < f - kStraddle && f + kStraddle < hi;
    if (!(closed && straddles)) {
      AttachLinkRec **side = polySideOfFold(p, f, axis) == 1 ? innerA : innerB;
      // The working copy itself goes onto the chain, so it is freed here only if the push fails.
      // Of the first flag byte just the open and cut-out bits are carried over.
      if (!pushOutlineLink(side, p, (uint8_t)(l->linkFlags & 0x06), (uint8_t)(l->linkFlags2 & 0x01))) {
        freePiecePoly(p);
        goto failed;
      }
      continue;
    }
    PiecePolyRec *low, *high;
    const bool folded = foldOrdered(p, f, axis, &low, &high);
    // The halves are polygons of their own, so the working copy is released whether or not the
    // fold succeeded.
    freePiecePoly(p);
    if (!folded) goto failed;
    // Only picture frames change sides when partnerSame is set; other folded polygons keep the low
    // half in A and the high half in B.
    if ((l->linkFlags2 & 0x01) && partnerSame) {
      PiecePolyRec *t = low;
      low = high;
      high = t;
    }
    // Folded halves carry on the cut-line bit of the first byte and the frame bit of the second.
    const uint8_t f1 = (uint8_t)(l->linkFlags & 0x01), f2 = (uint8_t)(l->linkFlags2 & 0x01);
    if (!pushOutlineLink(innerA, low, f1, f2)) {
      freePiecePoly(low);
      freePiecePoly(high);
      goto failed;
    }
    if (!pushOutlineLink(innerB, high, f1, f2)) {
      // The low half already belongs to chain A and is released with it, so only the high half is
      // freed here.
      freePiecePoly(high);
      goto failed;
    }
  }
  for (const AttachLinkRec *l = r.annotLinks; l; l = l->next) {
    const AnnotRec *src = (const AnnotRec *)l->object;
    AnnotRec *a = newAnnot();
    if (!a) goto failed;
    if (!copyAnnotData(src, a) ||
        !pushOutlineLink(annotSideOfFold(src, f, axis) == 1 ? annotA : annotB, a, l->linkFlags,
                    l->linkFlags2)) {
      disposeAnnot(a);
      goto failed;
    }
  }
  return 1;
failed:
  freeChain(innerA, false);
  freeChain(innerB, false);
  freeChain(annotA, true);
  freeChain(annotB, true);
  return 0;
}

// Counts first, so that each block is allocated at its exact size, then copies with the same test;
// the two conditions must stay identical or a block would overflow. Of 5 records with 2 below f, A
// gets 2 and B gets 3. A record lying on the fold goes to B.
int splitMatchRecordsByFold(PieceOutlineRec **rec, double f, int axis, int32_t *countA,
                            MatchLinkRec **recordsA, int32_t *countB, MatchLinkRec **recordsB) {
  *countA = *countB = 0;
  *recordsA = *recordsB = nullptr;
  if (!outlineHoldsData(rec)) return 0;
  const PieceOutlineRec r = **rec;
  // Having no match records is a success with both lists left nil.
  if (r.matchCount <= 0 || !r.matches) return 1;
  int32_t below = 0;
  for (int32_t i = 0; i < r.matchCount; i++)
    if (alongFold(r.matches[i].point, axis) < f) below++;
  const int32_t above = r.matchCount - below;
  MatchLinkRec *a = nullptr, *b = nullptr;
  if (below > 0) {
    a = (MatchLinkRec *)NewPtr((Size)below * (Size)sizeof(MatchLinkRec));
    if (allocFailed(a)) return 0;
  }
  if (above > 0) {
    b = (MatchLinkRec *)NewPtr((Size)above * (Size)sizeof(MatchLinkRec));
    // The counts are still 0 here, as they rise only while copying, so a failure leaves both
    // results empty.
    if (allocFailed(b)) {
      DisposePtr((Ptr)a);
      return 0;
    }
  }
  for (int32_t i = 0; i < r.matchCount; i++) {
    if (alongFold(r.matches[i].point, axis) < f) copyMatchLink(&r.matches[i], &a[(*countA)++]);
    else copyMatchLink(&r.matches[i], &b[(*countB)++]);
  }
  *recordsA = a;
  *recordsB = b;
  return 1;
}

// Returns the half above the fold and passes the one below it back through firstHalf. Nil with
// firstHalf nil means failure with everything built here released. In either case the source
// record is not freed and remains the caller's.
PieceOutlineRec **makeFoldedPoly(PieceOutlineRec **rec, PieceOutlineRec ***firstHalf, int axis,
                                 int useOffset, int32_t code, int partnerSame, double offset) {
  *firstHalf = nullptr;
  if (!outlineHoldsData(rec) || !(*rec)->main || (axis != 0 && axis != 1)) return nullptr;
  const PieceOutlineRec r = **rec;
  const int swap = code == 7 || code == 8 || code == 11 || code == 12;
  double b[4] = {r.box[0], r.box[1], r.box[2], r.box[3]};
  // The fold position is measured on the sew polygon when there is one, so that the spacing buffer
  // does not shift it. The main and sew polygons are then both folded at that same f.
  if (r.sew) polyBounds(r.sew, &b[0], &b[1], &b[2], &b[3]);
  const int k = axis == 0 ? 1 : 0;
  // For axis 1 and a box from x = 10 to 90, the middle gives f = 50; with useOffset and an offset
  // of 30 it is 40, counted from the low edge.
  const double f = useOffset ? b[k] + offset : (b[k] + b[k + 2]) / 2.0;
  const int cutLine = (r.flags & kOutlineCutLineLinks) != 0;

  PiecePolyRec *mainA = nullptr, *mainB = nullptr, *sewA = nullptr, *sewB = nullptr;
  Handle innerA = nullptr, innerB = nullptr;
  int32_t countA = 0, countB = 0, matchA = 0, matchB = 0;
  MatchLinkRec *recordsA = nullptr, *recordsB = nullptr;
  AttachLinkRec *linksA = nullptr, *annotsA = nullptr, *linksB = nullptr, *annotsB = nullptr;
  PieceOutlineRec **recA = nullptr, **recB = nullptr;

  if (!foldOrdered(r.main, f, axis, &mainA, &mainB)) goto failed;
  if (r.sew && !foldOrdered(r.sew, f, axis, &sewA, &sewB)) goto failed;
  // Points are divided by the low half's own shape, so this must follow the folds; the sew half is
  // preferred to the buffered one.
  if (r.innerPoints && r.innerCount > 0 &&
      !gMrkShellHooks.splitInnerPointsByPoly(rec, &countA, &innerA, &countB, &innerB,
                                             sewA ? sewA : mainA))
    goto failed;
  if (!splitOutlineLinksByFold(rec, f, axis, partnerSame, &linksA, &annotsA, &linksB, &annotsB))
    goto failed;
  if (r.matchCount > 0 &&
      !splitMatchRecordsByFold(rec, f, axis, &matchA, &recordsA, &matchB, &recordsB))
    goto failed;
  /* Each half's record takes its parts, also when it fails. */
  recA = halfRecord(mainA, sewA, countA, innerA, swap, linksA, annotsA, matchA, recordsA, cutLine);
  // halfRecord has taken or released these parts, so the pointers are cleared before recA is
  // tested; otherwise the cleanup would release them twice.
  mainA = sewA = nullptr;
  innerA = nullptr;
  linksA = annotsA = nullptr;
  recordsA = nullptr;
  if (!recA) goto failed;
  recB = halfRecord(mainB, sewB, countB, innerB, swap, linksB, annotsB, matchB, recordsB, cutLine);
  mainB = sewB = nullptr;
  innerB = nullptr;
  linksB = annotsB = nullptr;
  recordsB = nullptr;
  if (!recB) goto failed;
  *firstHalf = recA;
  return recB;
failed:
  releaseOutlineParts(mainA, sewA, innerA, nullptr, nullptr, recordsA, nullptr, linksA, annotsA);
  releaseOutlineParts(mainB, sewB, innerB, nullptr, nullptr, recordsB, nullptr, linksB, annotsB);
  // Set only when the second half failed after the first was finished. Its contents are released
  // before the handle that holds them.
  if (recA) {
    freeOutlineData(recA);
    DisposeHandle((Handle)recA);
  }
  return nullptr;
}
