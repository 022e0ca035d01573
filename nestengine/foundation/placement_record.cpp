/*
 * placement_record.cpp: placement records, stencil extremes at a pose and star decompositions
 * (see placement_record.h).
 */
#include "nestengine/foundation/placement_record.h"
#include "nestengine/foundation/engine_alloc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/array_growth.h"
#include "nestengine/foundation/intervals.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/star_decomposition.h"

PlazRec plaz_records[PLAZ_RECORD_COUNT + 1];

/* Angles within this of a quarter turn take the exact box rules of the extremes query */
#define QUARTER_TURN_TOLERANCE 1e-6

/* ---- Record lifetime ---- */

int32_t plaz_reset_counts(void) {
  for (int32_t r = 1; r <= PLAZ_RECORD_COUNT; r++) {
    plaz_records[r].count = 0;
    plaz_records[r].capacity = 0;
  }
  return 0;
}

int32_t plaz_entry_count(int32_t r) {
  if (r < 1 || r > PLAZ_RECORD_COUNT) return 0;
  return plaz_records[r].count;
}

/* Frees the outline list of one slot of an entry and empties it. */
static void plaz_free_slot(PlazRec *p, int32_t entry, int32_t kind, int32_t slot) {
  PlazOutlineBlock *pBlock = p->outline_blocks[kind][entry];
  PlazCountBlock *pCounts = p->count_blocks[kind][entry];
  StencilOutlineRec **aList = pBlock->lists[slot];
  for (int32_t i = 0; i < pCounts->counts[slot]; i++) {
    free_outline(aList[i]);
    ne_free(aList[i]);
  }
  ne_free(aList);
  pBlock->lists[slot] = nullptr;
  pCounts->counts[slot] = 0;
}

int32_t plaz_free_record_one(void) {
  PlazRec *p = &plaz_records[1];
  /* The reset only clears counts, so the arrays of earlier requests are still here. */
  while (p->count > 0) remove_plaz_entry(1, p->count);
  for (int32_t j = 0; j < PLAZ_KIND_COUNT; j++) {
    for (int32_t e = 0; e < p->capacity; e++) {
      if (p->outline_blocks[j] != nullptr) ne_free(p->outline_blocks[j][e]);
      if (p->count_blocks[j] != nullptr) ne_free(p->count_blocks[j][e]);
    }
    ne_free(p->outline_blocks[j]);
    ne_free(p->count_blocks[j]);
  }
  ne_free(p->flip);
  ne_free(p->angle);
  ne_free(p->pos);
  ne_free(p->stencil);
  memset(p, 0, sizeof *p);
  return 0;
}

/* ---- Entries ---- */

/* Grows one per-entry array to nNew slots; 99 when memory is short (the old array stays). An
   array already there while the record has no slots (left by a growth from none that failed
   further on) is grown like any other, not replaced by a fresh one and lost. */
static int32_t plaz_grow(void **paArray, int32_t nOld, int32_t nNew, size_t elem_size) {
  const int32_t nHeld = *paArray != nullptr && nOld < 1 ? 1 : nOld;
  void *aGrown = grow_or_alloc_array(*paArray, nHeld, nNew, elem_size);
  if (aGrown == nullptr) return 99;
  *paArray = aGrown;
  return 0;
}

/* Frees the blocks of the new slots nOld to nNew - 1 of every kind and clears their pointers. */
static void plaz_free_new_blocks(PlazRec *p, int32_t nOld, int32_t nNew) {
  for (int32_t j = 0; j < PLAZ_KIND_COUNT; j++) {
    for (int32_t e = nOld; e < nNew; e++) {
      ne_free(p->outline_blocks[j][e]);
      ne_free(p->count_blocks[j][e]);
      p->outline_blocks[j][e] = nullptr;
      p->count_blocks[j][e] = nullptr;
    }
  }
}

/* Every array of the record grown to nNew slots, each new slot with zeroed blocks. The
   capacity rises only when all succeeded; on a failure the arrays keep their old slots (they
   may be longer already) and no block of a new slot is left, since the record frees only the
   blocks of its capacity. */
static int32_t plaz_grow_record(PlazRec *p, int32_t nNew) {
  int32_t nOld = p->capacity;
  if (plaz_grow((void **)&p->flip, nOld, nNew, sizeof *p->flip) != 0) return 99;
  if (plaz_grow((void **)&p->angle, nOld, nNew, sizeof *p->angle) != 0) return 99;
  if (plaz_grow((void **)&p->pos, nOld, nNew, 2 * sizeof *p->pos) != 0) return 99;
  if (plaz_grow((void **)&p->stencil, nOld, nNew, sizeof *p->stencil) != 0) return 99;
  for (int32_t j = 0; j < PLAZ_KIND_COUNT; j++) {
    if (plaz_grow((void **)&p->outline_blocks[j], nOld, nNew, sizeof(PlazOutlineBlock *)) != 0 ||
        plaz_grow((void **)&p->count_blocks[j], nOld, nNew, sizeof(PlazCountBlock *)) != 0)
      return 99;
  }
  /* Every array is long enough now: the new slots start empty, so that a failure below frees
     exactly what was made. */
  for (int32_t j = 0; j < PLAZ_KIND_COUNT; j++) {
    for (int32_t e = nOld; e < nNew; e++) {
      p->outline_blocks[j][e] = nullptr;
      p->count_blocks[j][e] = nullptr;
    }
  }
  for (int32_t j = 0; j < PLAZ_KIND_COUNT; j++) {
    for (int32_t e = nOld; e < nNew; e++) {
      p->outline_blocks[j][e] = (PlazOutlineBlock *)ne_calloc(1, sizeof(PlazOutlineBlock));
      p->count_blocks[j][e] = (PlazCountBlock *)ne_calloc(1, sizeof(PlazCountBlock));
      if (p->outline_blocks[j][e] == nullptr || p->count_blocks[j][e] == nullptr) {
        plaz_free_new_blocks(p, nOld, nNew);
        return 99;
      }
    }
  }
  p->capacity = nNew;
  return 0;
}

/* Fresh copies of the stencil's outlines of (kind, slot) into the entry's empty slot, at the
   stencil's own coordinates. 99 when memory is short (the copies made so far stay). */
static int32_t plaz_copy_slot(PlazRec *p, int32_t entry, const StencilRec *pStencil,
                              int32_t kind, int32_t slot) {
  int32_t n = pStencil->outline_counts[kind][slot];
  if (n < 1) return 0;
  StencilOutlineRec **aList = (StencilOutlineRec **)ne_calloc((size_t)n, sizeof *aList);
  if (aList == nullptr) return 99;
  p->outline_blocks[kind][entry]->lists[slot] = aList;
  for (int32_t i = 0; i < n; i++) {
    StencilOutlineRec *pCopy = (StencilOutlineRec *)ne_malloc(sizeof *pCopy);
    if (pCopy == nullptr) return 99;
    init_outline(pCopy);
    const int32_t rc = copy_outline(pStencil->outlines[kind][slot][i], pCopy);
    aList[i] = pCopy;
    p->count_blocks[kind][entry]->counts[slot] = i + 1;
    if (rc != 0) return 99;  /* the short copy stays in the list, to be freed with it */
  }
  return 0;
}

int32_t insert_schabl_in_plaz(int32_t stencil, int32_t pz, double x, double y, int32_t flip,
                              double angle, int32_t *pEntry, int32_t options) {
  if (stencil < 1 || stencil > stencil_count) return 1;
  PlazRec *p = &plaz_records[pz];
  int32_t e = p->count + 1;
  if (e >= p->capacity && plaz_grow_record(p, e + 1) != 0) return 99;
  p->count = e;
  p->stencil[e] = stencil;
  p->pos[2 * e] = x;
  p->pos[2 * e + 1] = y;
  p->flip[e] = flip;
  p->angle[e] = angle;
  *pEntry = e;
  const StencilRec *pStencil = &stencil_table[stencil];
  int32_t result = 0;
  for (int32_t j = 0; j < PLAZ_KIND_COUNT; j++) {
    for (int32_t s = 0; s < STENCIL_SLOT_COUNT; s++) {
      /* A reused slot's blocks were emptied by the removal that freed it. */
      p->outline_blocks[j][e]->lists[s] = nullptr;
      p->count_blocks[j][e]->counts[s] = 0;
      if (option_bit_set(options, j) && plaz_copy_slot(p, e, pStencil, j, s) != 0) result = 99;
    }
  }
  return result;
}

/* A single point brought from the stencil's pose to the entry's. */
static void plaz_place_point(double *pX, double *pY, const StencilRec *pStencil,
                             const PlazRec *p, int32_t entry) {
  double aPoint[2] = {*pX, *pY};
  place_polygon(aPoint, nullptr, 1, pStencil->ref_x, pStencil->ref_y, 0, 0.0, p->pos[2 * entry],
                p->pos[2 * entry + 1], p->flip[entry], p->angle[entry]);
  *pX = aPoint[0];
  *pY = aPoint[1];
}

int32_t position_plaz_outlines(int32_t pz, int32_t entry, int32_t options) {
  PlazRec *p = &plaz_records[pz];
  const StencilRec *pStencil = &stencil_table[p->stencil[entry]];
  int32_t result = 0;
  for (int32_t j = 0; j < PLAZ_KIND_COUNT; j++) {
    if (!option_bit_set(options, j)) continue;
    for (int32_t s = 0; s < STENCIL_SLOT_COUNT; s++) {
      /* Fresh copies each time: the copies may already have been placed before. */
      plaz_free_slot(p, entry, j, s);
      if (plaz_copy_slot(p, entry, pStencil, j, s) != 0) result = 99;
      for (int32_t i = 0; i < p->count_blocks[j][entry]->counts[s]; i++) {
        StencilOutlineRec *pOutline = p->outline_blocks[j][entry]->lists[s][i];
        place_polygon(pOutline->pts, pOutline->inner_angles, pOutline->count, pStencil->ref_x,
                      pStencil->ref_y, 0, 0.0, p->pos[2 * entry], p->pos[2 * entry + 1],
                      p->flip[entry], p->angle[entry]);
        plaz_place_point(&pOutline->circle_x, &pOutline->circle_y, pStencil, p, entry);
        plaz_place_point(&pOutline->inner_x, &pOutline->inner_y, pStencil, p, entry);
      }
    }
  }
  return result;
}

int32_t remove_plaz_entry(int32_t pz, int32_t entry) {
  PlazRec *p = &plaz_records[pz];
  for (int32_t j = 0; j < PLAZ_KIND_COUNT; j++) {
    for (int32_t s = 0; s < STENCIL_SLOT_COUNT; s++) plaz_free_slot(p, entry, j, s);
  }
  for (int32_t e = entry + 1; e <= p->count; e++) {
    for (int32_t j = 0; j < PLAZ_KIND_COUNT; j++) {
      *p->outline_blocks[j][e - 1] = *p->outline_blocks[j][e];
      *p->count_blocks[j][e - 1] = *p->count_blocks[j][e];
    }
    p->flip[e - 1] = p->flip[e];
    p->angle[e - 1] = p->angle[e];
    p->pos[2 * (e - 1)] = p->pos[2 * e];
    p->pos[2 * (e - 1) + 1] = p->pos[2 * e + 1];
    p->stencil[e - 1] = p->stencil[e];
  }
  int32_t iLast = p->count;
  /* The last slot's lists now belong to the entry before it: empty its blocks so that no two
     slots share an outline. */
  for (int32_t j = 0; j < PLAZ_KIND_COUNT; j++) {
    memset(p->outline_blocks[j][iLast], 0, sizeof(PlazOutlineBlock));
    memset(p->count_blocks[j][iLast], 0, sizeof(PlazCountBlock));
  }
  p->flip[iLast] = 0;
  p->angle[iLast] = 0.0;
  p->pos[2 * iLast] = 0.0;
  p->pos[2 * iLast + 1] = 0.0;
  p->stencil[iLast] = 0;
  p->count--;
  return 0;
}

/* ---- Stencil geometry at a pose ---- */

int32_t bestimme_extremwerte_einer_flip_dreh_schabl(int32_t stencil, int32_t flip, double angle,
                                                    int32_t code, const double *pOffset,
                                                    double *pXmin, double *pXmax, double *pYmin,
                                                    double *pYmax, double *pWidth,
                                                    double *pHeight) {
  const StencilRec *pStencil = &stencil_table[stencil];
  double ox = pOffset != nullptr ? pOffset[0] : 0.0;
  double oy = pOffset != nullptr ? pOffset[1] : 0.0;
  int32_t iSlot = code == EXTREMES_GP ? 2 : (code == EXTREMES_KBF ? 1 : 0);
  int32_t iKind = code == EXTREMES_GP ? STENCIL_KIND_GP : STENCIL_KIND_KBF;
  double rx = pStencil->ref_x, ry = pStencil->ref_y;
  double xmin = pStencil->ext_xmin[iSlot], xmax = pStencil->ext_xmax[iSlot];
  double ymin = pStencil->ext_ymin[iSlot], ymax = pStencil->ext_ymax[iSlot];
  if (flip == 1 || flip == 3) {
    double t = ymin;
    ymin = 2.0 * ry - ymax;
    ymax = 2.0 * ry - t;
  }
  if (flip == 2 || flip == 3) {
    double t = xmin;
    xmin = 2.0 * rx - xmax;
    xmax = 2.0 * rx - t;
  }
  double tol = QUARTER_TURN_TOLERANCE;
  if (angle == 0.0 || fabs(angle - 2.0 * M_PI) < tol) {
    /* unchanged */
  } else if (fabs(angle - M_PI) < tol) {
    double x0 = xmin, y0 = ymin;
    xmin = 2.0 * rx - xmax;
    xmax = 2.0 * rx - x0;
    ymin = 2.0 * ry - ymax;
    ymax = 2.0 * ry - y0;
  } else if (fabs(angle - M_PI / 2.0) < tol) {
    double x0 = xmin, x1 = xmax, y0 = ymin, y1 = ymax;
    xmin = rx + ry - y1;
    xmax = rx + ry - y0;
    ymin = ry - rx + x0;
    ymax = ry - rx + x1;
  } else if (fabs(angle - 3.0 * M_PI / 2.0) < tol) {
    double x0 = xmin, x1 = xmax, y0 = ymin, y1 = ymax;
    xmin = rx - ry + y0;
    xmax = rx - ry + y1;
    ymin = rx + ry - x1;
    ymax = rx + ry - x0;
  } else {
    /* A general angle: measure a turned copy of the outline. */
    xmin = xmax = ymin = ymax = 0.0;
    const StencilOutlineRec *pOutline = pStencil->outline_counts[iKind][STENCIL_SLOT_OUTER] > 0
                                            ? pStencil->outlines[iKind][STENCIL_SLOT_OUTER][0]
                                            : nullptr;
    double *aPts = nullptr;
    if (pOutline != nullptr && pOutline->count > 0) {
      aPts = (double *)ne_malloc(2 * (size_t)pOutline->count * sizeof *aPts);
    }
    if (aPts != nullptr) {
      int32_t n = pOutline->count;
      memcpy(aPts, pOutline->pts, 2 * (size_t)n * sizeof *aPts);
      if (flip != 0) flip_polygon(aPts, nullptr, n, rx, ry, flip);
      rotate_polygon_about(aPts, n, rx, ry, angle, 1);
      int32_t aExt[4];
      polygon_extreme_vertices(aPts, n, aExt);
      xmin = aPts[2 * aExt[0]];
      xmax = aPts[2 * aExt[1]];
      ymax = aPts[2 * aExt[2] + 1];
      ymin = aPts[2 * aExt[3] + 1];
      ne_free(aPts);
    }
  }
  if (pXmin != nullptr) *pXmin = xmin + ox;
  if (pXmax != nullptr) *pXmax = xmax + ox;
  if (pYmin != nullptr) *pYmin = ymin + oy;
  if (pYmax != nullptr) *pYmax = ymax + oy;
  if (pWidth != nullptr) *pWidth = xmax - xmin;
  if (pHeight != nullptr) *pHeight = ymax - ymin;
  return 0;
}

double max_width_over_rotations(int32_t stencil, int32_t code) {
  const StencilRec *pStencil = &stencil_table[stencil];
  int32_t iKind = code == 8 ? 3 : (code == 4 ? 2 : (code == 2 ? 1 : 0));
  if (pStencil->outline_counts[iKind][STENCIL_SLOT_OUTER] < 1) return 0.0;
  const StencilOutlineRec *pOutline = pStencil->outlines[iKind][STENCIL_SLOT_OUTER][0];
  int32_t n = pOutline->count;
  double *aAngles = nullptr;
  int32_t nAngles = 0;
  if (n < 1 || intervals_expand(&pStencil->rot_intervals, M_PI / 180.0, INT32_MAX, &aAngles,
                                &nAngles) != 0)
    return 0.0;
  double *aPts = (double *)ne_malloc(2 * (size_t)n * sizeof *aPts);
  double widest = 0.0;
  if (aPts != nullptr) {
    memcpy(aPts, pOutline->pts, 2 * (size_t)n * sizeof *aPts);
    double previous = 0.0;
    for (int32_t i = 0; i < nAngles; i++) {
      /* Turning on from the previous angle saves a fresh copy per angle. */
      rotate_polygon_about(aPts, n, pStencil->ref_x, pStencil->ref_y, aAngles[i] - previous, 1);
      previous = aAngles[i];
      int32_t aExt[4];
      polygon_extreme_vertices(aPts, n, aExt);
      double width = aPts[2 * aExt[1]] - aPts[2 * aExt[0]];
      if (width > widest) widest = width;
    }
    ne_free(aPts);
  }
  ne_free(aAngles);
  return widest;
}

/* ---- Star decompositions ---- */

int32_t copy_star_decomposition(struct StarDecomposition **ppDst,
                                const struct StarDecomposition *pSrc) {
  if (pSrc == nullptr) return 1;
  if (*ppDst == nullptr) {
    *ppDst = (StarDecomposition *)ne_calloc(1, sizeof(StarDecomposition));
    if (*ppDst == nullptr) return 99;
  }
  StarDecomposition *pDst = *ppDst;
  pDst->pieces = nullptr;
  pDst->counts = nullptr;
  pDst->count = 0;
  int32_t n = pSrc->count;
  if (n < 1) return 0;
  double **aPieces = (double **)ne_calloc((size_t)n, sizeof *aPieces);
  int32_t *aCounts = (int32_t *)ne_calloc((size_t)n, sizeof *aCounts);
  int32_t result = aPieces != nullptr && aCounts != nullptr ? 0 : 99;
  for (int32_t i = 0; result == 0 && i < n; i++) {
    size_t size = 2 * (size_t)pSrc->counts[i] * sizeof(double);
    aPieces[i] = (double *)ne_malloc(size > 0 ? size : 1);
    if (aPieces[i] == nullptr) result = 99;
    else memcpy(aPieces[i], pSrc->pieces[i], size);
    aCounts[i] = pSrc->counts[i];
  }
  if (result != 0) {
    for (int32_t i = 0; aPieces != nullptr && i < n; i++) ne_free(aPieces[i]);
    ne_free(aPieces);
    ne_free(aCounts);
    return 99;
  }
  pDst->pieces = aPieces;
  pDst->counts = aCounts;
  pDst->count = n;
  return 0;
}

int32_t free_star_decomposition(struct StarDecomposition *pDecomposition) {
  if (!pDecomposition) return 1;
  free_star_pieces(pDecomposition);
  return 0;
}
