/*
 * nestcheck.cpp: the checks before queueing (see nestcheck.h): lay counts, section compaction
 * and the width fit.
 */
#include "marker/nesting/nestcheck.h"

#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/nesting/fixedconstraints.h"
#include "marker/nesting/nestdata.h"
#include "platform/toolbox/memory.h"

namespace {

// Checks a marker before queueing and, where section or zone numbers merely disagree, corrects
// them on the spot. nestChecksWithoutQuestions runs five checks in a fixed order and stops at the
// first refusal; what the earlier ones wrote stays written. The checks share three walks: over
// garments by nextUnflagged, over piece entries with their lay counts, and over the rings of
// placed groups by forEachGroupAnchor. Section and zone numbers belong to a garment's size, so a
// correction made through one placed piece holds for the other pieces of that garment and size
// too. Such corrections mark the marker changed.
void markChanged(MrkDoc **doc) {
  if ((*doc)->patDoc && (*(*doc)->patDoc)->state)
    (*(*(*doc)->patDoc)->state)->flags |= kMrkStateDirty;
}

/* g and the later garments that are not flagged (g itself is one). */
MGarmentRec **nextUnflagged(MGarmentRec **g) {
  // Steps on before testing, so the garment passed in is not tested itself; the end of the list
  // gives null.
  for (g = (*g)->next; g && isFlaggedGarment(g);) g = (*g)->next;
  return g;
}

// Counts pairs of garment and size, not different sizes: quantities 2, 0, 1 in one garment and a
// single 4 in the next give 3. A numbering without gaps needs no number above this.
int32_t sizesWithGarments(MGarmentRec **g0) {
  int32_t n = 0;
  for (MGarmentRec **g = g0; g; g = nextUnflagged(g))
    for (int s = 0; s < kMrkMaxSizes; s++)
      if ((*g)->sizeQty[s] > 0) n++;
  return n;
}

bool onFold(MPieceRec **e) {
  NestGarmentRec *g = nestGarmentRec((*e)->garment);
  const int32_t p = (*e)->pieceIndex;
  return g && p >= 0 && p < kMrkMaxPieces && g->pieceOnFold[p];
}

double acrossWidth(MPieceRec **e) {
  PieceOutlineRec **o = (*e)->outline;
  // The box is in marker units and is divided down to the units of the fabric width: with a factor
  // of 5, 0 to 500 gives 100. Without an outline the extent is 0, which passes as fitting.
  return o ? ((*o)->box[3] - (*o)->box[1]) / kNestCoordFactor : 0.0;
}

/* The section number of a placed piece's size, or nil when it has none. */
int32_t *sectionOf(PatInstance **p) {
  MPieceRec **e = (*p)->entry;
  if (!e || !(*e)->garment) return nullptr;
  const int32_t s = (*e)->sizeIndex;
  NestGarmentRec *g = nestGarmentRec((*e)->garment);
  // Points into the garment's own record, so groupSectionsAgree can write a new number through it.
  return g && s >= 0 && s < kMrkMaxSizes ? &g->sizeSection[s] : nullptr;
}

/* The visible placed pieces of flagged garments with a group ring and pieces to lay, in list
   order, handed to visit until it returns false. */
template <typename Visit>
void forEachGroupAnchor(MrkDoc **doc, Visit visit) {
  MrkCursor c = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p;
       p = getNextVisPatInstance(&c)) {
    MPieceRec **e = (*p)->entry;
    if (!e || !isFlaggedGarment((*e)->garment) || !(*p)->groupNext || (*e)->requested <= 0)
      continue;
    // False ends the whole walk, not just this group. Each qualifying member gets its own turn as
    // p, so one ring can be visited several times.
    if (!visit(p)) return;
  }
}

/* The garment and size of a placed piece; false when it has none. */
bool sizeOf(PatInstance **p, MGarmentRec ***g, int32_t *s) {
  MPieceRec **e = (*p)->entry;
  if (!e || !(*e)->garment || (*e)->sizeIndex < 0 || (*e)->sizeIndex >= kMrkMaxSizes) return false;
  *g = (*e)->garment;
  *s = (*e)->sizeIndex;
  return true;
}

}  // namespace

bool anyPieceToLay(MrkDoc **doc) {
  int64_t sum = 0;
  for (MPieceRec **e = firstNestEntry(doc); e; e = (*e)->next) sum += (*e)->requested;
  return sum >= 1;
}

bool findSectionGap(MrkDoc **doc, MGarmentRec **g0, uint8_t *used, int32_t n, int32_t *gapOut) {
  for (int32_t k = 0; k < n; k++) used[k] = 0;
  NestMarkerRec *m = nestMarkerRec(doc);
  // When sizes turn together the first garment's numbers decide, and alignSizeSections later
  // copies them to the others.
  const bool onlyFirst = m && m->sameSizeRotation;
  for (MGarmentRec **g = g0; g; g = onlyFirst ? nullptr : nextUnflagged(g)) {
    NestGarmentRec *ng = nestGarmentRec(g);
    if (!ng) continue;
    for (int s = 0; s < kMrkMaxSizes; s++) {
      /* Only sizes with garments: those are the ones lowering moves, so every gap found can
         be closed and the repetition ends. */
      if ((*g)->sizeQty[s] <= 0) continue;
      const int32_t k = ng->sizeSection[s];
      if (k >= 1 && k <= n) used[k - 1] = 1;
    }
  }
  // The first unused number settles it: either a used one follows and it is the gap, or none does
  // and no later number can be a gap. Sections 1, 3, 4 with n = 3 mark 1 and 3, as 4 lies beyond
  // n, and the gap is 2.
  for (int32_t k = 1; k <= n; k++) {
    if (used[k - 1]) continue;
    for (int32_t j = k + 1; j <= n; j++)
      if (used[j - 1]) {
        *gapOut = k;
        return false;
      }
    break;
  }
  return true;
}

void lowerSectionsAbove(MrkDoc **, MGarmentRec **g0, int32_t k) {
  for (MGarmentRec **g = g0; g; g = nextUnflagged(g)) {
    NestGarmentRec *ng = nestGarmentRec(g);
    if (!ng) continue;
    for (int s = 0; s < kMrkMaxSizes; s++)
      if ((*g)->sizeQty[s] > 0 && ng->sizeSection[s] > k) ng->sizeSection[s]--;
  }
}

int compactSectionNumbers(MrkDoc **doc) {
  MGarmentRec **g0 = getFirstActiveMGarment(doc);
  if (!g0) return 1;
  const int32_t n = sizesWithGarments(g0);
  // Returns before 0 bytes would be asked for, so that a null pointer below can be taken as short
  // memory.
  if (n == 0) return 1;
  uint8_t *used = reinterpret_cast<uint8_t *>(NewPtrClear(n));
  if (!used) return 0;
  /* Each pass closes one gap below n, so at most n passes are needed. */
  int32_t gap = 0;
  // For sections 1, 3, 4 the first pass finds gap 2 and lowers 3 and 4 to 2 and 3; the second
  // finds none and ends the loop.
  for (int32_t pass = 0; pass < n && !findSectionGap(doc, g0, used, n, &gap); pass++) {
    lowerSectionsAbove(doc, g0, gap);
    markChanged(doc);
  }
  DisposePtr(reinterpret_cast<Ptr>(used));
  return 1;
}

bool piecesFitWidth(MrkDoc **doc) {
  const double W = nestFabricWidth(doc);
  NestMarkerRec *m = nestMarkerRec(doc);
  const double keepOut = m ? m->keepOutWidth : 0.0;
  const double b = m ? m->keepOutCentre / 10.0 : 0.0;
  // The wider strip runs from the farther edge to the band's centre, less half the band. With W =
  // 150, a centre of 600 and a band of 200, b is 60 and F = 90 - 10 = 80.
  const double F = (b > W - b ? b : W - b) - keepOut / 10.0 / 2.0;
  const bool folded = nestFolded(doc);
  for (MPieceRec **e = firstNestEntry(doc); e; e = (*e)->next) {
    if ((*e)->requested <= 0) continue;
    PieceOutlineRec **o = (*e)->outline;
    if (!o) continue;
    const double h = acrossWidth(e);
    const bool fold = onFold(e);
    // Half the extent counts for a piece lying across the fold: with W = 75, an h of 140 passes as
    // 70, but only on folded fabric and without a partner.
    if (h > W && !(folded && fold && !(*e)->partner && h / 2.0 <= W)) return false;
    if (!folded && keepOut - 0.0001 > 0.0 && !fold && h > F) return false;
  }
  return true;
}

bool lineGapsFit(MrkDoc **doc) {
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m || m->dividingLineCount < 1) return true;
  double a;
  uint8_t inner;
  widestGap(nestFabricWidth(doc), &a, &inner);
  const double c = inner ? 1.0 : 0.0;
  for (MPieceRec **e = firstNestEntry(doc); e; e = (*e)->next) {
    if ((*e)->requested <= 0) continue;
    NestGarmentRec *g = nestGarmentRec((*e)->garment);
    const int32_t piece = (*e)->pieceIndex;
    if (!g || piece < 0 || piece >= kMrkMaxPieces) continue;
    const double p = g->pieceLineAllowance[piece];
    if (p < 0.0) continue;
    // The allowance is taken off once, and a second time for an inner gap. With h = 50 and p = 2,
    // an inner gap must be at least 46 wide, any other 48.
    if (a < (acrossWidth(e) - p) - c * p) return false;
  }
  return true;
}

bool groupSectionsAgree(MrkDoc **doc) {
  bool agree = true;
  forEachGroupAnchor(doc, [&](PatInstance **p) {
    PatInstance **first = (*p)->groupNext;
    int32_t *s = sectionOf(first);
    if (!s) return true;
    /* The other members, the ring walked from the one after the first back to the piece. */
    for (PatInstance **q = (*first)->groupNext; q && q != p && q != first; q = (*q)->groupNext) {
      // In a ring of two, q is p at once and nothing is compared. The test against first ends the
      // walk even if the ring does not lead back to p.
      int32_t *t = sectionOf(q);
      if (t && *t != *s) return agree = false;
    }
    int32_t *own = sectionOf(p);
    if (own && *own != *s) {
      *own = *s;
      markChanged(doc);
    }
    return true;
  });
  return agree;
}

bool checkFoldedOrientations(MrkDoc **doc) {
  bool found = false;
  MrkCursor c = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p;
       p = getNextVisPatInstance(&c)) {
    const int32_t o = (*p)->orientation;
    const bool partner = (*p)->entry && (*(*p)->entry)->partner;
    const bool cannot = o == kOrientFree || o == kOrientFoldFirst || o == kOrientFoldFirstX ||
                        (o >= kOrientPair && o <= kOrientPairSecondY) ||
                        ((o == kOrientFoldSecond || o == kOrientFoldSecondX) && partner);
    if (!cannot) continue;
    found = true;
    // Pieces already selected are not counted again, which keeps selectedPieces in step with the
    // flags.
    if (!((*p)->flags & kInstSelected)) {
      (*p)->flags |= kInstSelected;
      if ((*doc)->patDoc && (*(*doc)->patDoc)->state) (*(*(*doc)->patDoc)->state)->selectedPieces++;
    }
  }
  return found;
}

int32_t zoneOfPlacedPiece(PatInstance **p, MrkDoc **doc) {
  NestMarkerRec *m = nestMarkerRec(doc);
  MGarmentRec **g;
  int32_t s;
  if (!m || !sizeOf(p, &g, &s)) return -1;
  const int32_t b = (*p)->bundle < 0 ? 0 : (*p)->bundle;
  const int32_t zones = m->sectionDefCount < kMrkMaxLayers ? m->sectionDefCount : kMrkMaxLayers;
  int32_t below = 0;
  // The counts split the bundle numbers into runs, zone after zone. Counts 2, 0, 3 give bundles 0
  // and 1 to zone 1 and bundles 2 to 4 to zone 3; bundle 5 gets -1.
  for (int32_t j = 1; j <= zones; j++) {
    const int32_t cj = (*g)->layerCounts[s][j - 1];
    if (cj >= 1 && below <= b && b < below + cj) return j;
    below += cj;
  }
  return -1;
}

void alignGroupZoneBits(MrkDoc **doc) {
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m || m->sectionDefCount < 1) return;
  forEachGroupAnchor(doc, [&](PatInstance **p) {
    MGarmentRec **g;
    int32_t s;
    PatInstance **first = (*p)->groupNext;
    if (!sizeOf(first, &g, &s) || !nestGarmentRec(g)) return true;
    // Read before the loop, because the sizeOf calls below overwrite g and s with other pieces'
    // values.
    const uint32_t v = nestGarmentRec(g)->sizeZones[s];
    for (PatInstance **q = (*first)->groupNext; q && q != p && q != first; q = (*q)->groupNext)
      if (sizeOf(q, &g, &s) && nestGarmentRec(g) && nestGarmentRec(g)->sizeZones[s] != v)
        return false;
    if (sizeOf(p, &g, &s) && nestGarmentRec(g) && nestGarmentRec(g)->sizeZones[s] != v) {
      nestGarmentRec(g)->sizeZones[s] = v;
      markChanged(doc);
    }
    return true;
  });
}

void alignGroupZoneCounts(MrkDoc **doc) {
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m || m->sectionDefCount < 1) return;
  const int32_t zones = m->sectionDefCount < kMrkMaxLayers ? m->sectionDefCount : kMrkMaxLayers;
  forEachGroupAnchor(doc, [&](PatInstance **p) {
    PatInstance **first = (*p)->groupNext;
    const int32_t j = zoneOfPlacedPiece(first, doc);
    // A first member without a zone ends the alignment for all later groups too, whereas
    // alignGroupZoneBits goes on to the next anchor when the first member has no size.
    if (j < 0) return false;
    for (PatInstance **q = (*first)->groupNext; q && q != p && q != first; q = (*q)->groupNext)
      if (zoneOfPlacedPiece(q, doc) != j) return false;
    MGarmentRec **g;
    int32_t s;
    if (!sizeOf(p, &g, &s)) return true;
    // Clearing every zone first leaves j as the only one with a count. As zoneOfPlacedPiece found
    // j, it lies between 1 and zones and j - 1 is a valid index.
    for (int32_t k = 0; k < zones; k++) (*g)->layerCounts[s][k] = 0;
    (*g)->layerCounts[s][j - 1] = 1;
    markChanged(doc);
    return true;
  });
}

void alignGroupZones(MrkDoc **doc) {
  NestMarkerRec *m = nestMarkerRec(doc);
  if (m && m->zoneByCounts) alignGroupZoneCounts(doc);
  else alignGroupZoneBits(doc);
}

int32_t nestChecksWithoutQuestions(MrkDoc **doc) {
  if (!anyPieceToLay(doc)) return kNestMsgNothingToLay;
  // Gaps are closed before the two section checks, because those copy numbers from one size to
  // another and would otherwise spread numbers that still have to move.
  if (!compactSectionNumbers(doc)) return -1;
  if (!groupSectionsAgree(doc)) return kNestMsgGroupSections;
  if (!alignSizeSections(doc)) return kNestMsgSectionsAligned;
  if (!piecesFitWidth(doc)) return kNestMsgTooWide;
  return 0;
}

bool alignSizeSections(MrkDoc **doc) {
  NestMarkerRec *m = nestMarkerRec(doc);
  MGarmentRec **g0 = getFirstActiveMGarment(doc);
  if (!m || !m->sameSizeRotation || !g0 || !nestGarmentRec(g0)) return true;
  bool same = true;
  for (MGarmentRec **g = nextUnflagged(g0); g; g = nextUnflagged(g)) {
    NestGarmentRec *ng = nestGarmentRec(g);
    if (!ng) continue;
    for (int s = 0; s < kMrkMaxSizes; s++) {
      if ((*g0)->sizeQty[s] <= 0) continue;
      for (int t = 0; t < kMrkMaxSizes; t++) {
        // Sizes are matched by id because the same size can stand at another index in each
        // garment: with an id at index 1 in g0 and 0 in g, element 0 of ng takes the number. The
        // first match ends the search.
        if ((*g)->sizeIds[t] != (*g0)->sizeIds[s]) continue;
        const int32_t want = nestGarmentRec(g0)->sizeSection[s];
        if (ng->sizeSection[t] != want) {
          ng->sizeSection[t] = want;
          markChanged(doc);
          same = false;
        }
        break;
      }
    }
  }
  return same;
}
