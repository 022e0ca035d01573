/*
 * star_pieces.cpp: the star-shaped decomposition (see star_pieces.h).
 *
 * HOW IT WORKS
 *   The current polygon Q is one piece when its kernel is not empty. Otherwise, for every
 *   reflex vertex i, the kernel of Q started at i tells how many edges from i on still share a
 *   common visible region: the clip of edge e empties it. The chains i .. i + k with k <= e
 *   are then candidates: when the diagonal from i to i + k runs inside Q and the chain closed
 *   by it has a kernel, it is a star-shaped piece. Of each vertex's candidates the longest is
 *   tried, and the cut that contains the most reflex vertices wins; the rest of Q becomes the
 *   new Q. Every cut removes at least one vertex from Q, so the loop ends.
 *
 * LIMITATIONS
 *   Each kernel costs n clips of O(n), and the search tries O(n) chains per reflex vertex, so a
 *   cut costs O(r n^3) for r reflex vertices. The engine decomposes each stencil outline once
 *   per request.
 */
#include "nestengine/hodographs/star_pieces.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"
#include "nestengine/hodographs/half_plane_clip.h"
#include "nestengine/hodographs/hg_segments.h"
#include "nestengine/hodographs/hg_tolerances.h"

namespace {

/* The pieces found so far. */
typedef struct PieceList {
  double **aaPieces;  /* count point arrays */
  int32_t *aCounts;   /* their vertex counts */
  int32_t count;      /* pieces */
  int32_t capacity;   /* entries both arrays hold */
} PieceList;

void free_piece_list(PieceList *pList) {
  for (int32_t i = 0; i < pList->count; i++) ne_free(pList->aaPieces[i]);
  ne_free(pList->aaPieces);
  ne_free(pList->aCounts);
  memset(pList, 0, sizeof(*pList));
}

/* Takes ownership of aPiece, also when it fails (99: memory short). */
int32_t piece_list_append(PieceList *pList, double *aPiece, int32_t n) {
  if (pList->count == pList->capacity) {
    int32_t nNew = pList->capacity < 4 ? 8 : 2 * pList->capacity;
    double **aaNew = (double **)ne_realloc(pList->aaPieces, sizeof(double *) * (size_t)nNew);
    if (aaNew) pList->aaPieces = aaNew;
    int32_t *aNew = aaNew ? (int32_t *)ne_realloc(pList->aCounts, sizeof(int32_t) * (size_t)nNew)
                          : nullptr;
    if (aNew) pList->aCounts = aNew;
    if (!aaNew || !aNew) {
      ne_free(aPiece);
      return 99;
    }
    pList->capacity = nNew;
  }
  pList->aaPieces[pList->count] = aPiece;
  pList->aCounts[pList->count] = n;
  pList->count++;
  return 0;
}

/* Whether the chain's kernel exists; a failed clip counts as no kernel. */
bool has_kernel(const double *aPts, int32_t n, int32_t *pFailingEdge) {
  double *aKernel = nullptr;
  int32_t nKernel = 0, failing = -1;
  polygon_kernel(aPts, n, nullptr, &aKernel, &nKernel, &failing);
  bool bKernel = aKernel != nullptr;
  ne_free(aKernel);
  if (pFailingEdge) *pFailingEdge = failing;
  return bKernel;
}

/* Chain a, a + 1, ..., b (cyclic) closed by the diagonal b -> a: 1 when it turns clockwise at
   its topmost vertex (largest y, then largest x), which for a simple chain means it runs
   clockwise. */
bool chain_turns_clockwise(const double *aPts, int32_t n, int32_t a, int32_t b) {
  int32_t top = a;
  for (int32_t v = a; ; v = (v + 1) % n) {
    const double *pV = &aPts[2 * v], *pTop = &aPts[2 * top];
    if (pV[1] > pTop[1] || (pV[1] == pTop[1] && pV[0] > pTop[0])) top = v;
    if (v == b) break;
  }
  int32_t next = top == b ? a : (top + 1) % n;
  int32_t prev = top == a ? b : (top + n - 1) % n;
  const double *pT = &aPts[2 * top], *pN = &aPts[2 * next], *pP = &aPts[2 * prev];
  double cross = (pT[0] - pP[0]) * (pN[1] - pT[1]) - (pT[1] - pP[1]) * (pN[0] - pT[0]);
  return cross < 0.0;
}

/* The best cut found for the current polygon. */
typedef struct CutChoice {
  int32_t found;   /* 1 once a cut has been remembered */
  int32_t start;   /* the reflex vertex the cut starts at */
  int32_t length;  /* the cut runs from start to start + length */
  int32_t reflex;  /* reflex vertices among start .. start + length, to beat */
} CutChoice;

/* Looks for the cut off the m-vertex polygon laid out twice in aWindow. */
void choose_cut(const double *aWindow, int32_t m, const double *aAngles, CutChoice *pCut) {
  memset(pCut, 0, sizeof(*pCut));
  for (int32_t i = 0; i < m; i++) {
    if (aAngles[i] <= NEST_PI) continue;
    const double *aFromI = &aWindow[2 * i];
    int32_t e = -1;
    if (has_kernel(aFromI, m, &e)) {
      /* The kernel exists when started here after all (the clips differ by order only in
         rounding): the cuts met so far no longer need to be beaten. */
      pCut->reflex = 0;
      continue;
    }
    for (int32_t k = e; k >= 2; k--) {
      if (!diagonal_inside(aFromI, m, 0, k) || !has_kernel(aFromI, k + 1, nullptr)) continue;
      int32_t nReflex = 0;
      for (int32_t v = i; v <= i + k; v++) nReflex += aAngles[v % m] > NEST_PI ? 1 : 0;
      if (nReflex > pCut->reflex) {
        pCut->found = 1;
        pCut->start = i;
        pCut->length = k;
        pCut->reflex = nReflex;
      }
      break;
    }
  }
}

/* The first edge of the polygon whose line has the middle of the kernel (the mean of its
   vertices) clearly on its left, or -1 when the middle lies right of or on every edge's line.
   "Clearly": beyond the rounding of the cross product, 1e-9 of the edge length times the size
   of the polygon. */
int32_t kernel_blind_edge(const double *aPts, int32_t n, const double *aKernel, int32_t nKernel) {
  double mx = 0.0, my = 0.0;
  for (int32_t k = 0; k < nKernel; k++) {
    mx += aKernel[2 * k];
    my += aKernel[2 * k + 1];
  }
  mx /= nKernel;
  my /= nKernel;
  double size = 0.0;
  for (int32_t i = 0; i < n; i++) {
    size = fmax(size, fmax(fabs(aPts[2 * i] - mx), fabs(aPts[2 * i + 1] - my)));
  }
  for (int32_t i = 0; i < n; i++) {
    const double *pA = &aPts[2 * i], *pB = &aPts[2 * ((i + 1) % n)];
    double dx = pB[0] - pA[0], dy = pB[1] - pA[1];
    double cross = dx * (my - pA[1]) - dy * (mx - pA[0]);
    if (cross > HG_KERNEL_CHECK_RELATIVE * hypot(dx, dy) * size) return i;
  }
  return -1;
}

}  // namespace

int32_t polygon_kernel(const double *aPts, int32_t n, const int32_t *aExtremes,
                       double **ppKernel, int32_t *pKernelCount, int32_t *pFailingEdge) {
  NEST_COUNT_CALL();
  *ppKernel = nullptr;
  *pKernelCount = 0;
  *pFailingEdge = -1;
  int32_t aOwn[4];
  if (!aExtremes) {
    polygon_extreme_vertices(aPts, n, aOwn);
    aExtremes = aOwn;
  }
  double xlo = aPts[2 * aExtremes[EXTREME_MIN_X]] - HG_KERNEL_BOX_MARGIN;
  double xhi = aPts[2 * aExtremes[EXTREME_MAX_X]] + HG_KERNEL_BOX_MARGIN;
  double ylo = aPts[2 * aExtremes[EXTREME_MIN_Y] + 1] - HG_KERNEL_BOX_MARGIN;
  double yhi = aPts[2 * aExtremes[EXTREME_MAX_Y] + 1] + HG_KERNEL_BOX_MARGIN;
  double size = fmax(xhi - xlo, yhi - ylo);
  double *aCurrent = (double *)ne_malloc(sizeof(double) * 8);
  if (!aCurrent) {
    *pFailingEdge = 0;
    return 99;
  }
  double aBox[8] = {xlo, ylo, xlo, yhi, xhi, yhi, xhi, ylo};
  memcpy(aCurrent, aBox, sizeof(aBox));
  int32_t nCurrent = 4;
  for (int32_t i = 0; i < n; i++) {
    const double *pA = &aPts[2 * i], *pB = &aPts[2 * ((i + 1) % n)];
    double *aNext = nullptr;
    int32_t nNext = 0;
    int32_t rc = convex_polygon_schnitt_mit_halbebene(aCurrent, nCurrent, pA[0], pA[1], pB[0],
                                                      pB[1], 2.0 * size, &aNext, &nNext);
    ne_free(aCurrent);
    if (rc != 0 || nNext == 0) {
      ne_free(aNext);
      *pFailingEdge = i;
      return rc;
    }
    aCurrent = aNext;
    nCurrent = nNext;
  }
  /* The clips round at every step: the kernel must still see the whole polygon from its
     middle, that is lie right of (or on) every edge's line, or there is none. */
  int32_t iBlind = kernel_blind_edge(aPts, n, aCurrent, nCurrent);
  if (iBlind >= 0) {
    ne_free(aCurrent);
    *pFailingEdge = iBlind;
    return 0;
  }
  *ppKernel = aCurrent;
  *pKernelCount = nCurrent;
  return 0;
}

int32_t diagonal_inside(const double *aPts, int32_t n, int32_t a, int32_t b) {
  NEST_COUNT_CALL();
  if ((b + 1) % n == a || (a + 1) % n == b) return 0;
  double aDiag[4] = {aPts[2 * a], aPts[2 * a + 1], aPts[2 * b], aPts[2 * b + 1]};
  double xlo = fmin(aDiag[0], aDiag[2]), xhi = fmax(aDiag[0], aDiag[2]);
  double ylo = fmin(aDiag[1], aDiag[3]), yhi = fmax(aDiag[1], aDiag[3]);
  int32_t aBefore = (a + n - 1) % n, bBefore = (b + n - 1) % n;
  for (int32_t j = 0; j < n; j++) {
    /* The edges at a and b meet the diagonal at its ends anyway. */
    if (j == a || j == b || j == aBefore || j == bBefore) continue;
    const double *pP = &aPts[2 * j], *pQ = &aPts[2 * ((j + 1) % n)];
    if (fmin(pP[0], pQ[0]) > xhi || fmax(pP[0], pQ[0]) < xlo || fmin(pP[1], pQ[1]) > yhi ||
        fmax(pP[1], pQ[1]) < ylo) {
      continue;
    }
    double aEdge[4] = {pP[0], pP[1], pQ[0], pQ[1]};
    double aPoint[2], s, t;
    int32_t kind;
    if (hg_segment_intersection(aDiag, aEdge, aPoint, &kind, &s, &t)) return 0;
  }
  /* The diagonal crosses no edge, so it lies wholly inside or wholly outside; inside exactly
     when both chains it closes off keep the polygon's clockwise orientation. */
  if (!chain_turns_clockwise(aPts, n, a, b)) return 0;
  return chain_turns_clockwise(aPts, n, b, a) ? 1 : 0;
}

int32_t split_at_diagonal(const double *aPts, int32_t n, int32_t a, int32_t b, double **ppPiece,
                          int32_t *pPieceCount, double **ppRest, int32_t *pRestCount) {
  NEST_COUNT_CALL();
  int32_t nPiece = b - a + 1;
  int32_t nRest = n - nPiece + 2;
  *ppPiece = (double *)ne_malloc(sizeof(double) * 2 * (size_t)nPiece);
  *ppRest = (double *)ne_malloc(sizeof(double) * 2 * (size_t)nRest);
  if (!*ppPiece || !*ppRest) {
    ne_free(*ppPiece);
    ne_free(*ppRest);
    *ppPiece = *ppRest = nullptr;
    *pPieceCount = *pRestCount = 0;
    return 99;
  }
  memcpy(*ppPiece, &aPts[2 * a], sizeof(double) * 2 * (size_t)nPiece);
  for (int32_t k = 0; k < nRest; k++) {
    int32_t v = (b + k) % n;
    (*ppRest)[2 * k] = aPts[2 * v];
    (*ppRest)[2 * k + 1] = aPts[2 * v + 1];
  }
  *pPieceCount = nPiece;
  *pRestCount = nRest;
  return 0;
}

int32_t decompose_into_star_pieces(const double *aPts, int32_t n, double ***paaPieces,
                                   int32_t **paCounts, int32_t *pCount) {
  NEST_COUNT_CALL();
  *paaPieces = nullptr;
  *paCounts = nullptr;
  *pCount = 0;
  PieceList pieces = {nullptr, nullptr, 0, 0};
  double *aQ = n > 0 ? (double *)ne_malloc(sizeof(double) * 2 * (size_t)n) : nullptr;
  double *aWindow = nullptr;
  double *aAngles = nullptr;
  int32_t m = n;
  if (!aQ) return 99;
  memcpy(aQ, aPts, sizeof(double) * 2 * (size_t)n);
  for (;;) {
    /* A polygon of the wrong orientation or a self-intersecting one has no decomposition. */
    if (compute_inner_angles(aQ, m, &aAngles, nullptr) != 0) break;
    double *aKernel = nullptr;
    int32_t nKernel = 0, failing = -1;
    if (polygon_kernel(aQ, m, nullptr, &aKernel, &nKernel, &failing) == 0 && aKernel) {
      ne_free(aKernel);
      ne_free(aAngles);
      aAngles = nullptr;
      if (piece_list_append(&pieces, aQ, m) != 0) {
        aQ = nullptr;
        break;
      }
      *paaPieces = pieces.aaPieces;
      *paCounts = pieces.aCounts;
      *pCount = pieces.count;
      return 0;
    }
    /* Q laid out twice, so that Q started at any vertex is a contiguous window. */
    aWindow = (double *)ne_malloc(sizeof(double) * 4 * (size_t)m);
    if (!aWindow) break;
    memcpy(aWindow, aQ, sizeof(double) * 2 * (size_t)m);
    memcpy(&aWindow[2 * m], aQ, sizeof(double) * 2 * (size_t)m);
    CutChoice cut;
    choose_cut(aWindow, m, aAngles, &cut);
    if (!cut.found) break;
    double *aPiece = nullptr, *aRest = nullptr;
    int32_t nPiece = 0, nRest = 0;
    if (split_at_diagonal(&aWindow[2 * cut.start], m, 0, cut.length, &aPiece, &nPiece, &aRest,
                          &nRest) != 0) {
      break;
    }
    if (piece_list_append(&pieces, aPiece, nPiece) != 0) {
      ne_free(aRest);
      break;
    }
    ne_free(aQ);
    ne_free(aWindow);
    ne_free(aAngles);
    aWindow = nullptr;
    aAngles = nullptr;
    aQ = aRest;
    m = nRest;
  }
  ne_free(aQ);
  ne_free(aWindow);
  ne_free(aAngles);
  free_piece_list(&pieces);
  return 99;
}

/* ------------------------------------------------------------------------------------------ */
/* The stencils' decompositions                                                               */
/* ------------------------------------------------------------------------------------------ */

namespace {

/* A new record of the pieces of stencil k's KBF outline, or null when it has no such outline,
   it cannot be decomposed or memory is short. */
StarDecomposition *decompose_stencil(int32_t k) {
  const StencilRec *p = &stencil_table[k];
  if (p->outline_counts[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER] < 1) return nullptr;
  const StencilOutlineRec *pOutline = p->outlines[STENCIL_KIND_KBF][STENCIL_SLOT_OUTER][0];
  if (!pOutline || !pOutline->pts) return nullptr;
  StarDecomposition *pStar = (StarDecomposition *)ne_malloc(sizeof(StarDecomposition));
  if (!pStar) return nullptr;
  if (decompose_into_star_pieces(pOutline->pts, pOutline->count, &pStar->pieces, &pStar->counts,
                                 &pStar->count) != 0) {
    ne_free(pStar);
    return nullptr;
  }
  return pStar;
}

}  // namespace

int32_t build_stencil_star_decompositions(void) {
  NEST_COUNT_CALL();
  int32_t rc = 0;
  /* A second build in the same run would otherwise lose the first one's records. */
  for (int32_t k = 1; k <= stencil_count; k++) stencil_release_star_decomposition(k);
  for (int32_t k = 1; k <= stencil_count; k++) {
    StencilRec *p = &stencil_table[k];
    int32_t first = p->equal_count > 0 && p->equal_members ? p->equal_members[0] : k;
    /* The members are in rising order, so the first one was handled before; a list that does
       not start at or below k is not trusted to name an earlier stencil. */
    if (first >= 1 && first < k) {
      p->star_decomposition = stencil_table[first].star_decomposition;
    } else {
      p->star_decomposition = decompose_stencil(k);
      if (!p->star_decomposition) rc = 99;
    }
    p->star_shaped = p->star_decomposition && p->star_decomposition->count == 1 ? 1 : 0;
  }
  return rc;
}
