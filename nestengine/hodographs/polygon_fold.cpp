/*
 * polygon_fold.cpp: the cut of a polygon along a line and its fold (see polygon_fold.h).
 *
 * HOW IT WORKS
 *   1. Every vertex gets its side of the line, a vertex on the line the right side. A crossing
 *      is an edge from one side to the other, at the point where it meets the line (its end
 *      vertex on the line, where it has one).
 *   2. The crossings are sorted along the line. A right piece starts at the start vertex of a
 *      crossing's edge and follows the boundary; at a crossing it jumps along the line to the
 *      next crossing and follows the boundary from the vertex after that crossing's edge,
 *      until it is back at its start. A left piece does the same from the crossing itself,
 *      jumping to the previous crossing. Crossings used by a piece are not started from again.
 *   3. The fold mirrors the left pieces at the line and unites them with the right pieces.
 *
 *   Points closer than 1e-6 in x and in y are one point while a piece is built.
 */
#include "nestengine/hodographs/polygon_fold.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/angles.h"
#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/polygon_cleanup.h"
#include "nestengine/foundation/polygon_inside.h"
#include "nestengine/foundation/polygon_measure.h"
#include "nestengine/foundation/polygon_set_operations.h"
#include "nestengine/foundation/polygon_transform.h"
#include "nestengine/foundation/segments.h"
#include "nestengine/hodographs/polygon_set_union.h"

namespace {

const int32_t kSideLeft = 0;
const int32_t kSideRight = 1;
const int32_t kSideOnLine = 4;

const int32_t kSideExponent = 9;       /* a cross product below 1e-9: on the line */
const double kSamePoint = 1e-6;        /* points this close in x and y are one */
const int32_t kRepeatedExponent = 5;   /* the folded polygons lose vertices repeated within
                                          1e-5 */

/* The five outputs of one result. */
typedef struct FoldOutputs {
  double ***paaPolys;
  double ***paaAngles;
  double **paAreas;
  int32_t **paCounts;
  int32_t *pnPolys;
} FoldOutputs;

/* The pieces built so far, each in a buffer of its own. */
typedef struct FoldPieces {
  double **aaPts;
  int32_t *aCounts;
  int32_t count;
  int32_t capacity;
} FoldPieces;

int32_t side_of(const double *pP1, const double *pP2, const double *pQ) {
  int32_t code = kSideOnLine;
  point_side_of_line(pP1, pP2, pQ, kSideExponent, &code);
  return code;
}

bool same_point(double x1, double y1, double x2, double y2) {
  return fabs(x1 - x2) < kSamePoint && fabs(y1 - y2) < kSamePoint;
}

void outputs_clear(const FoldOutputs *o) {
  if (!o->paaPolys) return;
  *o->paaPolys = nullptr;
  if (o->paaAngles) *o->paaAngles = nullptr;
  if (o->paAreas) *o->paAreas = nullptr;
  *o->paCounts = nullptr;
  *o->pnPolys = 0;
}

void outputs_release(const FoldOutputs *o) {
  if (!o->paaPolys) return;
  release_polygon_set(o->paaPolys, o->paaAngles, o->paAreas, o->paCounts, o->pnPolys);
}

void pieces_free(FoldPieces *p) {
  for (int32_t i = 0; i < p->count; i++) ne_free(p->aaPts[i]);
  ne_free(p->aaPts);
  ne_free(p->aCounts);
  memset(p, 0, sizeof(*p));
}

/* Takes ownership of aPts, also on failure (99). */
int32_t pieces_append(FoldPieces *p, double *aPts, int32_t n) {
  if (p->count == p->capacity) {
    int32_t nNew = p->capacity < 4 ? 4 : 2 * p->capacity;
    double **aaNew = (double **)ne_realloc(p->aaPts, sizeof(double *) * (size_t)nNew);
    if (aaNew) p->aaPts = aaNew;
    int32_t *aNew = aaNew ? (int32_t *)ne_realloc(p->aCounts, sizeof(int32_t) * (size_t)nNew)
                          : nullptr;
    if (aNew) p->aCounts = aNew;
    if (!aaNew || !aNew) {
      ne_free(aPts);
      return 99;
    }
    p->capacity = nNew;
  }
  p->aaPts[p->count] = aPts;
  p->aCounts[p->count++] = n;
  return 0;
}

/* Hands the given polygons out through o (arrays taken over), with inner angles and areas when
   wanted. aAreas (or null: computed) gives the areas. 99 when memory is short; o is then
   empty and the polygons are freed. */
int32_t outputs_take(const FoldOutputs *o, double **aaPts, int32_t *aCounts, int32_t count,
                     const double *aAreas) {
  double **aaPolys = (double **)ne_calloc((size_t)(count > 0 ? count : 1), sizeof(double *));
  int32_t *aOutCounts = (int32_t *)ne_calloc((size_t)(count > 0 ? count : 1), sizeof(int32_t));
  double *aOutAreas = o->paAreas ? (double *)ne_calloc((size_t)(count > 0 ? count : 1),
                                                      sizeof(double))
                                 : nullptr;
  double **aaAngles = o->paaAngles ? (double **)ne_calloc((size_t)(count > 0 ? count : 1),
                                                         sizeof(double *))
                                   : nullptr;
  int32_t rc = (aaPolys && aOutCounts && (!o->paAreas || aOutAreas) &&
                (!o->paaAngles || aaAngles))
                   ? 0
                   : 99;
  for (int32_t i = 0; i < count; i++) {
    if (rc == 0) {
      aaPolys[i] = aaPts[i];
      aOutCounts[i] = aCounts[i];
      if (aOutAreas) {
        if (aAreas) aOutAreas[i] = aAreas[i];
        else polygon_signed_area(aaPts[i], aCounts[i], &aOutAreas[i]);
      }
      if (aaAngles && compute_inner_angles(aaPts[i], aCounts[i], &aaAngles[i], nullptr) == 99)
        rc = 99;
    } else {
      ne_free(aaPts[i]);
    }
  }
  if (rc != 0) {
    for (int32_t i = 0; i < count; i++) {
      if (aaPolys) ne_free(aaPolys[i]);
      if (aaAngles) ne_free(aaAngles[i]);
    }
    ne_free(aaPolys);
    ne_free(aOutCounts);
    ne_free(aOutAreas);
    ne_free(aaAngles);
    return 99;
  }
  *o->paaPolys = aaPolys;
  *o->paCounts = aOutCounts;
  *o->pnPolys = count;
  if (o->paAreas) *o->paAreas = aOutAreas;
  if (o->paaAngles) *o->paaAngles = aaAngles;
  return 0;
}

/* One polygon handed out: a copy (mirror 0) or the mirror image at the line, its angles
   copied or mirrored alongside when given, else computed. */
int32_t output_single(const FoldOutputs *o, const double *aPts, const double *aAngles,
                      int32_t n, double area, int32_t mirror, const double *pP1,
                      const double *pP2) {
  double *aCopy = nullptr, *aCopyAngles = nullptr;
  int32_t nCopy = n;
  if (mirror) {
    if (mirror_polygon_about_line((double *)aPts, (double *)aAngles, n, &aCopy,
                                  aAngles ? &aCopyAngles : nullptr, &nCopy, pP1, pP2) != 0)
      return 99;
  } else {
    aCopy = (double *)ne_malloc(sizeof(double) * 2 * (size_t)n);
    if (!aCopy) return 99;
    memcpy(aCopy, aPts, sizeof(double) * 2 * (size_t)n);
  }
  FoldOutputs noAngles = *o;
  if (aAngles && o->paaAngles) noAngles.paaAngles = nullptr;
  int32_t rc = outputs_take(&noAngles, &aCopy, &nCopy, 1, &area);
  if (rc == 0 && aAngles && o->paaAngles) {
    double **aaAngles = (double **)ne_malloc(sizeof(double *));
    double *aA = mirror ? aCopyAngles : (double *)ne_malloc(sizeof(double) * (size_t)n);
    if (!aaAngles || !aA) {
      ne_free(aaAngles);
      ne_free(aA);
      outputs_release(o);
      return 99;
    }
    if (!mirror) memcpy(aA, aAngles, sizeof(double) * (size_t)n);
    aCopyAngles = nullptr;
    aaAngles[0] = aA;
    *o->paaAngles = aaAngles;
  }
  ne_free(aCopyAngles);
  return rc;
}

/* A piece under construction. */
typedef struct PieceBuffer {
  double *aPts;
  int32_t count;
  int32_t capacity;
} PieceBuffer;

/* Appends a point unless it repeats the last one (skip_same); false when the buffer is full. */
bool buffer_put(PieceBuffer *b, double x, double y, bool bSkipSame) {
  if (bSkipSame && b->count > 0 &&
      same_point(b->aPts[2 * (b->count - 1)], b->aPts[2 * (b->count - 1) + 1], x, y))
    return true;
  if (b->count >= b->capacity) return false;
  b->aPts[2 * b->count] = x;
  b->aPts[2 * b->count + 1] = y;
  b->count++;
  return true;
}

/* The walks of step 2 (see the file comment). direction +1 builds the right pieces, -1 the
   left ones. 99 when memory is short or a walk does not close. */
int32_t walk_pieces(const double *aPts, int32_t n, const FoldCrossing *aCross, int32_t nCross,
                    const int32_t *aSides, const int32_t *aMap, int32_t *aUsed,
                    int32_t direction, FoldPieces *pOut) {
  const int32_t last = nCross - 1;
  memset(aUsed, 0, sizeof(int32_t) * (size_t)nCross);
  for (int32_t c = 0; c < nCross; c++) {
    int32_t e = aCross[c].edge;
    /* Both walks start where the boundary passes from right to left. */
    if (aUsed[c] || aSides[e] != kSideRight) continue;
    PieceBuffer b = {nullptr, 0, n + 2 + nCross};
    b.aPts = (double *)ne_malloc(sizeof(double) * 2 * (size_t)b.capacity);
    if (!b.aPts) return 99;
    int32_t start;  /* the vertex at which the walk closes */
    int32_t v;
    aUsed[c] = 1;
    if (direction > 0) {
      start = e;
      buffer_put(&b, aPts[2 * e], aPts[2 * e + 1], false);
    } else {
      start = (e + 1) % n;
      buffer_put(&b, aCross[c].x, aCross[c].y, false);
      buffer_put(&b, aPts[2 * start], aPts[2 * start + 1], true);
    }
    v = start;
    bool bClosed = false, bFull = false;
    for (int32_t steps = 0; steps <= n + nCross && !bClosed && !bFull; steps++) {
      int32_t k = aMap[v];
      if (k < nCross) {
        int32_t k2 = k + direction;
        if (k2 < 0 || k2 > last) break;  /* no partner crossing: the walk cannot close */
        aUsed[k] = 1;
        bFull = !buffer_put(&b, aCross[k].x, aCross[k].y, true) ||
                !buffer_put(&b, aCross[k2].x, aCross[k2].y, true);
        aUsed[k2] = 1;
        int32_t w = (aCross[k2].edge + 1) % n;
        if (w == start) {
          bClosed = true;
        } else {
          bFull = bFull || !buffer_put(&b, aPts[2 * w], aPts[2 * w + 1], true);
          v = w;
        }
      } else {
        int32_t w = (v + 1) % n;
        if (w == start) {
          bClosed = true;
        } else {
          bFull = !buffer_put(&b, aPts[2 * w], aPts[2 * w + 1], true);
          v = w;
        }
      }
    }
    if (!bClosed) {
      ne_free(b.aPts);
      return 99;
    }
    /* The closing point may repeat the first. */
    if (b.count > 1 && same_point(b.aPts[0], b.aPts[1], b.aPts[2 * (b.count - 1)],
                                  b.aPts[2 * (b.count - 1) + 1]))
      b.count--;
    if (b.count < 3) {
      ne_free(b.aPts);
      continue;
    }
    double *aTrim = (double *)ne_realloc(b.aPts, sizeof(double) * 2 * (size_t)b.count);
    if (aTrim) b.aPts = aTrim;
    if (pieces_append(pOut, b.aPts, b.count) != 0) return 99;
  }
  return 0;
}

int compare_crossing_key(double a, double b) {
  if (fabs(a - b) <= kSamePoint) return 0;
  return a < b ? -1 : 1;
}

}  // namespace

int compare_crossing_x_ascending(const void *pA, const void *pB) {
  return compare_crossing_key(((const FoldCrossing *)pA)->x, ((const FoldCrossing *)pB)->x);
}

int compare_crossing_x_descending(const void *pA, const void *pB) {
  return compare_crossing_key(((const FoldCrossing *)pB)->x, ((const FoldCrossing *)pA)->x);
}

int compare_crossing_y_ascending(const void *pA, const void *pB) {
  return compare_crossing_key(((const FoldCrossing *)pA)->y, ((const FoldCrossing *)pB)->y);
}

int compare_crossing_y_descending(const void *pA, const void *pB) {
  return compare_crossing_key(((const FoldCrossing *)pB)->y, ((const FoldCrossing *)pA)->y);
}

int32_t fold_polygon_at_line(const double *aPts, const double *aAngles, double area, int32_t n,
                             double ***paaFolded, double ***paaFoldedAngles,
                             double **paFoldedAreas, int32_t **paFoldedCounts,
                             int32_t *pnFolded, double ***paaLeft, double ***paaLeftAngles,
                             double **paLeftAreas, int32_t **paLeftCounts, int32_t *pnLeft,
                             double ***paaRight, double ***paaRightAngles,
                             double **paRightAreas, int32_t **paRightCounts, int32_t *pnRight,
                             const double *pP1, const double *pP2) {
  NEST_COUNT_CALL();
  const FoldOutputs folded = {paaFolded, paaFoldedAngles, paFoldedAreas, paFoldedCounts, pnFolded};
  const FoldOutputs left = {paaLeft, paaLeftAngles, paLeftAreas, paLeftCounts, pnLeft};
  const FoldOutputs right = {paaRight, paaRightAngles, paRightAreas, paRightCounts, pnRight};
  outputs_clear(&folded);
  outputs_clear(&left);
  outputs_clear(&right);
  if (!aPts || n < 3 || !pP1 || !pP2) return 99;
  if (!(area > 0.0)) polygon_signed_area(aPts, n, &area);

  int32_t *aSides = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)n);
  FoldCrossing *aCross = (FoldCrossing *)ne_malloc(sizeof(FoldCrossing) * 2 * (size_t)n);
  int32_t *aMap = (int32_t *)ne_malloc(sizeof(int32_t) * (size_t)n);
  int32_t *aUsed = (int32_t *)ne_malloc(sizeof(int32_t) * 2 * (size_t)n);
  int32_t rc = (aSides && aCross && aMap && aUsed) ? 0 : 99;
  FoldPieces rightPieces = {nullptr, nullptr, 0, 0}, leftPieces = {nullptr, nullptr, 0, 0};
  int32_t nCross = 0, s0 = kSideOnLine, rcUnion = 0;
  if (rc != 0) goto done;

  for (int32_t i = 0; i < n; i++) {
    aMap[i] = n;
    int32_t side = side_of(pP1, pP2, &aPts[2 * i]);
    aSides[i] = side == kSideOnLine ? kSideRight : side;
  }
  s0 = aSides[0];

  /* Step 1: crossings. A vertex on the line counts as lying right of it, so that every
     crossing is an edge from one side to the other: a vertex on the line where the boundary
     passes through is one crossing, an edge along the line belongs to the right side, and a
     touch from the left gives two crossings at the touching vertex. */
  for (int32_t i = 0; i < n; i++) {
    int32_t j = (i + 1) % n;
    int32_t a = aSides[i], b = aSides[j];
    if (a == b) continue;
    double aS[2];
    if (side_of(pP1, pP2, &aPts[2 * i]) == kSideOnLine) {
      aS[0] = aPts[2 * i];
      aS[1] = aPts[2 * i + 1];
    } else if (side_of(pP1, pP2, &aPts[2 * j]) == kSideOnLine) {
      aS[0] = aPts[2 * j];
      aS[1] = aPts[2 * j + 1];
    } else {
      int32_t result = 0;
      aS[0] = aPts[2 * i];
      aS[1] = aPts[2 * i + 1];
      segment_intersection(aPts[2 * i], aPts[2 * i + 1], aPts[2 * j], aPts[2 * j + 1], pP1[0],
                           pP1[1], pP2[0], pP2[1], aS, &result, nullptr, kSideExponent,
                           kSideExponent);
      if (result == 3) {  /* parallel within the tolerance: the edge's start */
        aS[0] = aPts[2 * i];
        aS[1] = aPts[2 * i + 1];
      }
    }
    aCross[nCross].x = aS[0];
    aCross[nCross].y = aS[1];
    aCross[nCross++].edge = i;
  }

  /* The polygon lies on one side. */
  if (nCross < 2) {
    if (folded.paaPolys)
      rc = output_single(&folded, aPts, aAngles, n, area, s0 != kSideRight, pP1, pP2);
    if (rc == 0 && left.paaPolys && s0 == kSideLeft)
      rc = output_single(&left, aPts, aAngles, n, area, 0, pP1, pP2);
    if (rc == 0 && right.paaPolys && s0 == kSideRight)
      rc = output_single(&right, aPts, aAngles, n, area, 0, pP1, pP2);
    goto done;
  }

  /* Step 2: along the line, and the walks. */
  {
    double dx = pP2[0] - pP1[0], dy = pP2[1] - pP1[1];
    int (*xCompare)(const void *, const void *) =
        dx == 0.0 ? (dy >= 0.0 ? compare_crossing_y_ascending : compare_crossing_y_descending)
                  : (dx >= 0.0 ? compare_crossing_x_ascending : compare_crossing_x_descending);
    qsort(aCross, (size_t)nCross, sizeof(FoldCrossing), xCompare);
    /* Two crossings at one place along the line are a touch from the left. Outside the
       polygon the crossing into the left side must come first, inside it the one out of the
       left side (the line runs on through the inside there): each walk then passes straight
       through the touching vertex. A crossing into the left side enters the inside along the
       line, one out of it leaves. */
    bool bInside = false;
    for (int32_t c = 0; c < nCross; c++) {
      if (c + 1 < nCross && xCompare(&aCross[c], &aCross[c + 1]) == 0 &&
          aSides[aCross[c].edge] != aSides[aCross[c + 1].edge]) {
        int32_t wantFirst = bInside ? kSideLeft : kSideRight;
        if (aSides[aCross[c].edge] != wantFirst) {
          FoldCrossing t = aCross[c];
          aCross[c] = aCross[c + 1];
          aCross[c + 1] = t;
        }
        c++;  /* the pair leaves the state as it was */
        continue;
      }
      bInside = aSides[aCross[c].edge] == kSideRight;
    }
    for (int32_t c = 0; c < nCross; c++) aMap[aCross[c].edge] = c;
  }
  if (folded.paaPolys || right.paaPolys)
    rc = walk_pieces(aPts, n, aCross, nCross, aSides, aMap, aUsed, +1, &rightPieces);
  if (rc == 0 && (folded.paaPolys || left.paaPolys))
    rc = walk_pieces(aPts, n, aCross, nCross, aSides, aMap, aUsed, -1, &leftPieces);
  if (rc != 0) goto done;

  /* Step 3: the fold. */
  if (folded.paaPolys) {
    FoldPieces all = {nullptr, nullptr, 0, 0};
    for (int32_t i = 0; i < leftPieces.count && rc == 0; i++) {
      double *aMirror = nullptr;
      int32_t nMirror = 0;
      rc = mirror_polygon_about_line(leftPieces.aaPts[i], nullptr, leftPieces.aCounts[i],
                                     &aMirror, nullptr, &nMirror, pP1, pP2) == 0 ? 0 : 99;
      if (rc == 0) rc = pieces_append(&all, aMirror, nMirror);
    }
    for (int32_t i = 0; i < rightPieces.count && rc == 0; i++) {
      double *aCopy = (double *)ne_malloc(sizeof(double) * 2 * (size_t)rightPieces.aCounts[i]);
      if (!aCopy) rc = 99;
      else {
        memcpy(aCopy, rightPieces.aaPts[i], sizeof(double) * 2 * (size_t)rightPieces.aCounts[i]);
        rc = pieces_append(&all, aCopy, rightPieces.aCounts[i]);
      }
    }
    if (rc == 0 && all.count == 1) {
      double pieceArea = 0.0;
      polygon_signed_area(all.aaPts[0], all.aCounts[0], &pieceArea);
      rc = outputs_take(&folded, all.aaPts, all.aCounts, 1, &pieceArea);
      all.count = 0;
    } else if (rc == 0 && all.count == 2) {
      rcUnion = npolygon_udi(all.aaPts[0], 0, -1.0, all.aCounts[0], all.aaPts[1], 0, -1.0,
                             all.aCounts[1], nullptr, 0, 0, folded.paaPolys, folded.paaAngles,
                             folded.paAreas, folded.paCounts, folded.pnPolys, 0, BOOLEAN_UNION);
    } else if (rc == 0 && all.count > 2) {
      double ***aaaHoles = nullptr;
      int32_t **aaHoleCounts = nullptr, *aHoleNumbers = nullptr;
      const int32_t startCount = 0;
      rcUnion = vullc((const double *const *)all.aaPts, nullptr, 0, nullptr, all.aCounts,
                      all.count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      folded.paaPolys, folded.paaAngles, nullptr, folded.paAreas,
                      folded.paCounts, folded.pnPolys, &aaaHoles, nullptr, nullptr, nullptr,
                      &aaHoleCounts, &aHoleNumbers, nullptr, nullptr, &startCount, 0, 2, -1.0);
      /* The holes of the union are not part of the folded set. */
      for (int32_t p = 0; rcUnion == 0 && p < *folded.pnPolys; p++) {
        for (int32_t h = 0; h < aHoleNumbers[p]; h++) ne_free(aaaHoles[p][h]);
        ne_free(aaaHoles[p]);
        ne_free(aaHoleCounts[p]);
      }
      ne_free(aaaHoles);
      ne_free(aaHoleCounts);
      ne_free(aHoleNumbers);
    }
    pieces_free(&all);
    if (rc == 0 && rcUnion == 0) {
      for (int32_t p = 0; p < *folded.pnPolys; p++)
        remove_duplicate_points((*folded.paaPolys)[p],
                                folded.paaAngles ? (*folded.paaAngles)[p] : nullptr,
                                &(*folded.paCounts)[p], kRepeatedExponent, nullptr);
    } else if (rcUnion != 0) {
      outputs_clear(&folded);
    }
  }

  /* Left and right pieces. */
  if (rc == 0 && left.paaPolys) {
    rc = outputs_take(&left, leftPieces.aaPts, leftPieces.aCounts, leftPieces.count, nullptr);
    leftPieces.count = 0;
  }
  if (rc == 0 && right.paaPolys) {
    rc = outputs_take(&right, rightPieces.aaPts, rightPieces.aCounts, rightPieces.count, nullptr);
    rightPieces.count = 0;
  }

done:
  pieces_free(&leftPieces);
  pieces_free(&rightPieces);
  ne_free(aSides);
  ne_free(aCross);
  ne_free(aMap);
  ne_free(aUsed);
  if (rc != 0) {
    outputs_release(&folded);
    outputs_release(&left);
    outputs_release(&right);
    return 99;
  }
  return rcUnion;
}
