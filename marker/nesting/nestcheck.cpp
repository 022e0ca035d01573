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

void markChanged(MrkDoc **doc) {
  if ((*doc)->patDoc && (*(*doc)->patDoc)->state)
    (*(*(*doc)->patDoc)->state)->flags |= kMrkStateDirty;
}

/* g and the later garments that are not flagged (g itself is one). */
MGarmentRec **nextUnflagged(MGarmentRec **g) {
  for (g = (*g)->next; g && isFlaggedGarment(g);) g = (*g)->next;
  return g;
}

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
  return o ? ((*o)->box[3] - (*o)->box[1]) / kNestCoordFactor : 0.0;
}

/* The section number of a placed piece's size, or nil when it has none. */
int32_t *sectionOf(PatInstance **p) {
  MPieceRec **e = (*p)->entry;
  if (!e || !(*e)->garment) return nullptr;
  const int32_t s = (*e)->sizeIndex;
  NestGarmentRec *g = nestGarmentRec((*e)->garment);
  return g && s >= 0 && s < kMrkMaxSizes ? &g->sizeSection[s] : nullptr;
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
  if (n == 0) return 1;
  uint8_t *used = reinterpret_cast<uint8_t *>(NewPtrClear(n));
  if (!used) return 0;
  /* Each pass closes one gap below n, so at most n passes are needed. */
  int32_t gap = 0;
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
  const double F = (b > W - b ? b : W - b) - keepOut / 10.0 / 2.0;
  const bool folded = nestFolded(doc);
  for (MPieceRec **e = firstNestEntry(doc); e; e = (*e)->next) {
    if ((*e)->requested <= 0) continue;
    PieceOutlineRec **o = (*e)->outline;
    if (!o) continue;
    const double h = acrossWidth(e);
    const bool fold = onFold(e);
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
    if (a < (acrossWidth(e) - p) - c * p) return false;
  }
  return true;
}

bool groupSectionsAgree(MrkDoc **doc) {
  MrkCursor c = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p;
       p = getNextVisPatInstance(&c)) {
    MPieceRec **e = (*p)->entry;
    if (!e || !isFlaggedGarment((*e)->garment) || !(*p)->groupNext || (*e)->requested <= 0)
      continue;
    PatInstance **first = (*p)->groupNext;
    int32_t *s = sectionOf(first);
    if (!s) continue;
    /* The other members, the ring walked from the one after the first back to the piece. */
    for (PatInstance **q = (*first)->groupNext; q && q != p && q != first; q = (*q)->groupNext) {
      int32_t *t = sectionOf(q);
      if (t && *t != *s) return false;
    }
    int32_t *own = sectionOf(p);
    if (own && *own != *s) {
      *own = *s;
      markChanged(doc);
    }
  }
  return true;
}
