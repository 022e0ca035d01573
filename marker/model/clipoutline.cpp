/*
 * clipoutline.cpp: conversion of piece outlines to clip polygons and back, the overlap-area
 * test, the clean-up sweeps, the rebuilt buffered outline of a placed piece and the selection
 * union (see clipoutline.h). The clipping is platform/polyclip's.
 */
#include "marker/model/clipoutline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/outlinexform.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/piecepoly.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/refresh.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sound.h"

// Turns placed pieces into clip polygons, cuts, cleans and measures them, and turns the result
// back into point handles. A piece's outline is rebuilt from its pattern with the spacing buffers,
// turned into its orientation, moved to its position and copied to a polygon; the selection union
// folds such polygons together one by one and hands back the single outer contour. Contours live
// in malloc memory and outlines in handles, so each kind has its own release. The four buffers are
// shared state: the union may widen them while it works and puts them back before it returns.
double gBufLeft = 0, gBufRight = 0, gBufTop = 0, gBufBottom = 0;

namespace {

constexpr double kTiny = 0.0001;

// Accepts nil, so failure paths can call it unconditionally. The outline's own data goes first
// because it is reached through the handle.
void disposeOutline(PieceOutlineRec **rec) {
  if (!rec) return;
  freeOutlineData(rec);
  DisposeHandle((Handle)rec);
}

// Closes the gap and keeps the order of the rest; the array is not reallocated, only the count
// drops.
void removeVertex(ClipVertexList &c, int32_t at) {
  for (int32_t i = at; i + 1 < c.numVertices; ++i) c.vertex[i] = c.vertex[i + 1];
  c.numVertices--;
}

double distSq(const ClipVertex &a, const ClipVertex &b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

/* One pass: when drop(i, j, k) asks, removes vertex i (which == 0) or j (which == 1) and looks
   at index i again. Gives the number removed. */
template <typename Test>
int sweepPass(ClipVertexList &c, int which, Test drop) {
  int removed = 0;
  int32_t i = 0;
  // The count is read afresh on each turn because a removal shortens the contour, and the
  // neighbours wrap round its end. With 5 vertices, i = 4 and j = 0, removing j leaves 4 vertices,
  // so i is then past the end and the pass stops.
  while (i < c.numVertices && c.numVertices > 0) {
    int32_t m = c.numVertices;
    int32_t j = (i + 1) % m, k = (j + 1) % m;
    if (drop(c.vertex[i], c.vertex[j], c.vertex[k])) {
      removeVertex(c, which == 0 ? i : j);
      ++removed;
      // The index stays, so vertex i, or whatever moved into its place, is tested against its new
      // neighbours; a run of several droppable vertices goes in one pass.
      continue;
    }
    ++i;
  }
  return removed;
}

}  // namespace

// Overwrites out without releasing what it held, so the caller must free an old polygon first. No
// points or a failed allocation leave it empty, with null arrays and no contours.
void polyToClipPolygon(const PiecePolyRec *poly, DPoint offset, ClipPolygon *out) {
  out->numContours = 0;
  out->hole = nullptr;
  out->contour = nullptr;
  const DPoint *pts = poly ? polyPoints(poly) : nullptr;
  int32_t n = poly ? poly->count : 0;
  if (!pts || n <= 0) return;
  out->hole = (int32_t *)std::malloc(sizeof(int32_t));
  out->contour = (ClipVertexList *)std::malloc(sizeof(ClipVertexList));
  ClipVertex *v = (ClipVertex *)std::malloc(sizeof(ClipVertex) * (size_t)n);
  if (!out->hole || !out->contour || !v) {
    // Any of the three allocations may have failed; freeing null is harmless, so all are released
    // together and no half-built polygon gets out.
    std::free(out->hole);
    std::free(out->contour);
    std::free(v);
    out->hole = nullptr;
    out->contour = nullptr;
    return;
  }
  for (int32_t i = 0; i < n; ++i) v[i] = {pts[i].x + offset.x, pts[i].y + offset.y};
  out->hole[0] = 0;
  out->contour[0] = {n, v};
  out->numContours = 1;
}

// The first vertex found seeds all four sides, so no artificial start value can widen the box.
// When the result is false, box has not been written and must not be read.
bool clipPolygonBox(const ClipPolygon *polygon, double box[4]) {
  bool any = false;
  for (int32_t c = 0; polygon && c < polygon->numContours; ++c)
    for (int32_t i = 0; i < polygon->contour[c].numVertices; ++i) {
      const ClipVertex &v = polygon->contour[c].vertex[i];
      if (!any) {
        box[0] = box[2] = v.x;
        box[1] = box[3] = v.y;
        any = true;
      }
      box[0] = std::min(box[0], v.x);
      box[1] = std::min(box[1], v.y);
      box[2] = std::max(box[2], v.x);
      box[3] = std::max(box[3], v.y);
    }
  return any;
}

namespace {

/* One pass of the polygon clip against a half-plane of the box: side 0 keeps x >= limit, 1
   y >= limit, 2 x <= limit, 3 y <= limit. The kept vertices and the crossings go to out, which
   has room for 2 n. */
int32_t clipContourToSide(const ClipVertex *in, int32_t n, int side, double limit, ClipVertex *out) {
  auto inside = [&](const ClipVertex &v) {
    switch (side) {
      case 0: return v.x >= limit;
      case 1: return v.y >= limit;
      case 2: return v.x <= limit;
      default: return v.y <= limit;
    }
  };
  // Called only for an edge with one end inside and one outside, so the two coordinates differ and
  // the division cannot be by zero. The cut coordinate is set to limit itself rather than
  // computed, which keeps it free of rounding. For side 0, limit 10, (4, 0) to (14, 20): t = 0.6
  // gives (10, 12).
  auto crossing = [&](const ClipVertex &a, const ClipVertex &b) {
    if (side == 0 || side == 2) {
      const double t = (limit - a.x) / (b.x - a.x);
      return ClipVertex{limit, a.y + t * (b.y - a.y)};
    }
    const double t = (limit - a.y) / (b.y - a.y);
    return ClipVertex{a.x + t * (b.x - a.x), limit};
  };
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i) {
    // Each step handles the edge from the predecessor a to b. For i = 0 the predecessor is the
    // last vertex, so the closing edge is cut as well.
    const ClipVertex &a = in[(i + n - 1) % n], &b = in[i];
    const bool ia = inside(a), ib = inside(b);
    if (ib) {
      // On entering, the crossing must come before b to keep the contour's order; on leaving, only
      // the crossing is written.
      if (!ia) out[m++] = crossing(a, b);
      out[m++] = b;
    } else if (ia) {
      out[m++] = crossing(a, b);
    }
  }
  return m;
}

}  // namespace

void cutClipPolygonToBox(ClipPolygon *polygon, const double box[4]) {
  if (!polygon) return;
  // Surviving contours are packed to the front. Since kept never passes c, a write lands only on a
  // slot that has been read already.
  int32_t kept = 0;
  for (int32_t c = 0; c < polygon->numContours; ++c) {
    ClipVertexList &list = polygon->contour[c];
    const int32_t n = list.numVertices;
    /* Each pass adds at most one vertex per side it crosses; 2 n bounds every pass's output. */
    ClipVertex *a = n > 0 ? (ClipVertex *)std::malloc(sizeof(ClipVertex) * (size_t)(2 * n + 8)) : nullptr;
    ClipVertex *b = n > 0 ? (ClipVertex *)std::malloc(sizeof(ClipVertex) * (size_t)(2 * n + 8)) : nullptr;
    // Also taken by a contour without vertices, for which nothing is allocated; it stays in the
    // list unchanged.
    if (!a || !b) {
      std::free(a);
      std::free(b);
      polygon->contour[kept] = list;
      polygon->hole[kept++] = polygon->hole[c];
      continue;
    }
    int32_t m = n;
    for (int32_t i = 0; i < n; ++i) a[i] = list.vertex[i];
    // The box order left, top, right, bottom matches sides 0 to 3 of clipContourToSide, so the
    // index serves both.
    const double limits[4] = {box[0], box[1], box[2], box[3]};
    for (int side = 0; side < 4 && m > 0; ++side) {
      m = clipContourToSide(a, m, side, limits[side], b);
      // After the swap a holds the newest result and b is free for the next pass. That is why b is
      // released below and a becomes the contour's new vertex array, whichever buffer each one
      // began as.
      std::swap(a, b);
    }
    std::free(b);
    std::free(list.vertex);
    if (m < 3) {
      std::free(a);
      continue;
    }
    polygon->contour[kept] = {m, a};
    polygon->hole[kept++] = polygon->hole[c];
  }
  polygon->numContours = kept;
  if (kept == 0) {
    /* Nothing left: the arrays go too, since the release skips a polygon without contours. */
    std::free(polygon->hole);
    std::free(polygon->contour);
    polygon->hole = nullptr;
    polygon->contour = nullptr;
  }
}

// Ownership moves without a copy, and the source is emptied so that the arrays are not freed
// twice. The target's former contours are not released here, so the caller frees them first. With
// an empty source the target is left as it was.
void moveClipPolygon(ClipPolygon *source, ClipPolygon *target) {
  if (!source || !target || source->numContours <= 0) return;
  *target = *source;
  source->numContours = 0;
  source->hole = nullptr;
  source->contour = nullptr;
}

Handle outerContourPoints(const ClipPolygon *polygon, int32_t k, int32_t *count) {
  *count = 0;
  if (!polygon || k < 0 || k >= polygon->numContours || !polygon->contour) return nullptr;
  // A missing hole array counts as no holes, here and in singleOuterContour.
  if (polygon->hole && polygon->hole[k]) return nullptr;
  const ClipVertexList &c = polygon->contour[k];
  if (c.numVertices <= 0) return nullptr;
  Handle h = NewHandle((Size)(sizeof(DPoint) * (size_t)c.numVertices));
  if (!h) return nullptr;
  DPoint *p = (DPoint *)*h;
  for (int32_t i = 0; i < c.numVertices; ++i) {
    // Vertices are read from last to first; the signed area in overlapAreaExceeds depends on this
    // direction. The handle belongs to the caller.
    const ClipVertex &v = c.vertex[c.numVertices - 1 - i];
    p[i] = {v.x, v.y};
  }
  *count = c.numVertices;
  return h;
}

Handle singleOuterContour(const ClipPolygon *polygon, int32_t *count) {
  *count = 0;
  if (!polygon || polygon->numContours <= 0) return nullptr;
  // A lone contour skips the count below, so if it is a hole the result is nil without a beep.
  if (polygon->numContours == 1) return outerContourPoints(polygon, 0, count);
  int32_t outer = -1, outers = 0;
  for (int32_t k = 0; k < polygon->numContours; ++k)
    if (!polygon->hole || !polygon->hole[k]) {
      outer = k;
      ++outers;
    }
  // Holes do not matter here: one outer contour with two holes passes and gives just the outer
  // one, while two separate outer contours beep and give nil.
  if (outers != 1) {
    SysBeep(1);
    return nullptr;
  }
  return outerContourPoints(polygon, outer, count);
}

// Contours are judged one at a time and their areas are not added up, so several small overlaps do
// not make a large one. Holes are skipped and their area is not subtracted.
bool overlapAreaExceeds(const ClipPolygon *polygon, double sizeTol, double areaTol) {
  if (!polygon) return false;
  for (int32_t k = 0; k < polygon->numContours; ++k) {
    int32_t m = 0;
    Handle h = outerContourPoints(polygon, k, &m);
    if (!h) continue;
    const DPoint *p = (const DPoint *)*h;
    double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (int32_t i = 1; i < m; ++i) {
      minX = std::fmin(minX, p[i].x);
      maxX = std::fmax(maxX, p[i].x);
      minY = std::fmin(minY, p[i].y);
      maxY = std::fmax(maxY, p[i].y);
    }
    bool exceeds = false;
    // Both extents must be over the tolerance, so a long thin sliver is ignored whatever its area.
    if (maxX - minX > sizeTol && maxY - minY > sizeTol) {
      // Half the shoelace sum over the closed sequence, y taken relative to the first point.
      double sum = 0, y0 = p[0].y;
      for (int32_t i = 1; i <= m; ++i) {
        // The remainder brings the last step back to point 0 and closes the contour. Subtracting
        // y0 does not change the sum of a closed contour but keeps the terms small for pieces far
        // from the origin.
        const DPoint &prev = p[i - 1], &cur = p[i % m];
        sum += (prev.x - cur.x) * ((prev.y - y0) + (cur.y - y0));
      }
      // 25 square model units make one square centimetre: (0, 0), (10, 0), (10, 10), (0, 10) sum
      // to 200, so 100 square units or 4. The sign is kept, so the same square in the opposite
      // order gives -4 and does not pass a tolerance of zero or more.
      double cm2 = sum / 2 / 25;
      exceeds = cm2 > areaTol;
    }
    DisposeHandle(h);
    if (exceeds) return true;
  }
  return false;
}

void simplifyClipPolygon(ClipPolygon *polygon, double t1, double t2, double t3) {
  if (!polygon || !polygon->contour) return;
  // Both are squared distances and shrink as t1 and t2 grow, so neither may be zero. A t1 of 25
  // gives 0.01, a distance of 0.1; a t2 of 1 gives 0.25, a distance of 0.5.
  const double nearSq = 0.25 / t1, spikeSq = 0.25 / t2;
  // One sweep can create work for another, so all three repeat until a full round removes nothing.
  // Every further round has removed at least one vertex, so the loop ends.
  for (;;) {
    int removed = 0;
    for (int32_t c = 0; c < polygon->numContours; ++c) {
      ClipVertexList &list = polygon->contour[c];
      // Near duplicates: vertex i on top of its successor goes.
      removed += sweepPass(list, 0, [&](const ClipVertex &vi, const ClipVertex &vj,
                                        const ClipVertex &) { return distSq(vi, vj) < nearSq; });
      // Collinear: a middle vertex on the line of its neighbours goes.
      removed += sweepPass(list, 1, [&](const ClipVertex &vi, const ClipVertex &vj,
                                        const ClipVertex &vk) {
        // The cross product is twice the signed area of the triangle, so t3 limits an area and not
        // a distance. For (0, 0), (10, 0.4), (20, 0) it is -8, and with t3 = 10 the middle vertex
        // goes; at a height of 0.5 it is -10 and the vertex stays.
        double cross = (vj.x - vi.x) * (vk.y - vi.y) - (vj.y - vi.y) * (vk.x - vi.x);
        return cross > -t3 && cross < t3;
      });
      // Spikes: a vertex whose neighbours nearly meet goes.
      removed += sweepPass(list, 1, [&](const ClipVertex &vi, const ClipVertex &,
                                        const ClipVertex &vk) { return distSq(vi, vk) < spikeSq; });
    }
    if (removed == 0) return;
  }
}

PieceOutlineRec **buildInstanceBufferedOutline(PatInstance **inst, uint32_t mode, double left,
                                               double right, double top, double bottom) {
  if (!inst || !(*inst)->entry) return nullptr;
  MPieceRec **e = (*inst)->entry;
  MGarmentRec **g = (*e)->garment;
  const int32_t s = (*e)->sizeIndex, i = (*e)->pieceIndex;
  // The index must be checked before it reaches the garment's per-piece arrays below.
  if (!g || i < 0 || i >= kMrkMaxPieces || s < 0) return nullptr;
  // A marked piece has no outline built from its own slot; the pattern of the slot before it is
  // built and mirrored. Slot 0 has none before it and is built as it stands.
  const bool mirroredPartner = (*g)->pieceByte2[i] != 0 && i > 0;
  PatRec **pat = (*g)->piecePats[mirroredPartner ? i - 1 : i];
  if (mirroredPartner) {
    double t;
    // The margins are added before the mirroring, which would put them on the wrong sides. With
    // top 1 and bottom 3 the outline is built with 3 and 1, and turning it over restores 1 at the
    // top.
    if ((*e)->axesSwapped == 0) { t = top; top = bottom; bottom = t; }
    else { t = left; left = right; right = t; }
  }
  // The order is left, right, top, bottom, unlike the outline boxes, which run left, top, right,
  // bottom.
  const double d[4] = {left, right, top, bottom};
  PieceOutlineRec **rec = buildEntrySizeOutline(pat, s, mode, d, (*e)->creationValue);
  if (!rec) return nullptr;
  if (mirroredPartner) {
    PieceOutlineRec **m = makeMirroredOutline(rec, (*e)->creationValue, (*e)->axesSwapped);
    disposeOutline(rec);
    if (!m) return nullptr;
    // Line the mirrored outline up with the entry's stored outline across the axis the
    // mirror turned over: the centres of the two boxes are made to coincide (half the
    // difference of their minimum + maximum sums), as for a freely turned piece.
    PieceOutlineRec **stored = (*e)->outline;  /* the entry's unturned outline */
    if (stored) {
      const double *sb = (*stored)->box, *mb = (*m)->box;
      // Stored y from 10 to 30 and mirrored y from 0 to 24 give dy = (40 - 24) / 2 = 8, so the
      // outline moves to 8 to 32 and both centres lie at 20. Centres are used because the buffers
      // make the two sizes differ.
      const double dx = ((sb[0] + sb[2]) - (mb[0] + mb[2])) / 2;
      const double dy = ((sb[1] + sb[3]) - (mb[1] + mb[3])) / 2;
      if ((*e)->axesSwapped == 0) translatePieceOutline(m, 0, dy);
      else translatePieceOutline(m, dx, 0);
    }
    rec = m;
  }
  const int32_t o = (*inst)->orientation;
  PieceOutlineRec **out = nullptr;
  // The test for a partner comes first, since two nil links would otherwise compare equal.
  const int partnerSame = (*e)->partner && (*e)->partner == (*e)->next;
  // makeFoldedPoly yields two outlines, one returned and one through b. The wanted one goes to the
  // caller and the other is freed here; src remains the caller's.
  auto fold = [&](PieceOutlineRec **src, int axis, bool halfA) -> PieceOutlineRec ** {
    if (!src) return nullptr;
    PieceOutlineRec **b = nullptr;
    PieceOutlineRec **a = makeFoldedPoly(src, &b, axis, 0, o, partnerSame, 0);
    if (!a) return nullptr;
    disposeOutline(halfA ? b : a);
    return halfA ? a : b;
  };
  // The mirrored outline is only an intermediate step and is freed here, while rec stays alive for
  // the common clean-up at the end.
  auto foldMirrored = [&](int mirrorAxis, int axis, bool halfA) -> PieceOutlineRec ** {
    PieceOutlineRec **m = mirrorPieceOutline(rec, mirrorAxis);
    PieceOutlineRec **r = fold(m, axis, halfA);
    disposeOutline(m);
    return r;
  };
  switch (o) {
    // The result is rec itself, so this case must return before the disposal at the end.
    case kOrientNormal: return rec;
    case kOrientHalfTurn: out = rotatePieceOutline(rec, -1, 0); break;
    case kOrientMirrorX: out = mirrorPieceOutline(rec, 1); break;
    case kOrientMirrorY: out = mirrorPieceOutline(rec, 0); break;
    case kOrientFree: {
      double cs = (*inst)->rotCos, sn = (*inst)->rotSin;
      PieceOutlineRec **m = nullptr;
      if ((*inst)->flipParity & kParityTopBottom) m = mirrorPieceOutline(rec, 0);
      if ((*inst)->flipParity & kParityLeftRight) {
        PieceOutlineRec **m2 = mirrorPieceOutline(m ? m : rec, 1);
        disposeOutline(m);
        m = m2;
        // Negating both the cosine and the sine adds a half turn to the rotation: 0.8 and 0.6
        // become -0.8 and -0.6.
        cs = -cs;
        sn = -sn;
      }
      out = rotatePieceOutline(m ? m : rec, cs, sn);
      disposeOutline(m);
      PieceOutlineRec **cur = (*inst)->outline;
      // The rebuilt outline is centred on the one the piece has now, so a fresh rotation does not
      // shift it on the marker. Without a current outline it stays where the rotation put it.
      if (out && cur) {
        const double *cb = (*cur)->box, *nb = (*out)->box;
        double hx = ((cb[0] + cb[2]) - (nb[0] + nb[2])) / 2;
        double hy = ((cb[1] + cb[3]) - (nb[1] + nb[3])) / 2;
        if (!(std::fabs(hx) < kTiny && std::fabs(hy) < kTiny)) translatePieceOutline(out, hx, hy);
      }
      break;
    }
    // The halves are not numbered alike: the first fold orientations take the outline given
    // through b and the second ones the returned outline, while for the pairs it is the other way
    // round.
    case kOrientFoldFirst: out = fold(rec, 0, false); break;
    case kOrientFoldSecond: out = fold(rec, 0, true); break;
    case kOrientFoldFirstX: out = foldMirrored(1, 0, false); break;
    case kOrientFoldSecondX: out = foldMirrored(1, 0, true); break;
    case kOrientPair: out = fold(rec, 1, true); break;
    case kOrientPairSecond: out = fold(rec, 1, false); break;
    case kOrientPairY: out = foldMirrored(0, 1, true); break;
    case kOrientPairSecondY: out = foldMirrored(0, 1, false); break;
    default: return rec;
  }
  if (!out) return rec;  // a failed transform leaves the untransformed outline
  disposeOutline(rec);
  return out;
}

// The polygon is emptied first, so each early return leaves a valid empty one. Old contours are
// not released; the caller frees them before reusing the variable.
void instanceClipPolygon(PatInstance **inst, ClipPolygon *out) {
  out->numContours = 0;
  out->hole = nullptr;
  out->contour = nullptr;
  if (!inst || !(*inst)->entry) return;
  MPieceRec **e = (*inst)->entry;
  MGarmentRec **g = (*e)->garment;
  int32_t i = (*e)->pieceIndex;
  if (!g || i < 0 || i >= kMrkMaxPieces) return;
  if ((*g)->pieceByte2[i] && i > 0) --i;  // a mirrored partner is built from its piece's pattern
  const uint32_t mode = (*g)->pieceFlags[i];
  PieceOutlineRec **rec =
      buildInstanceBufferedOutline(inst, mode, gBufLeft, gBufRight, gBufTop, gBufBottom);
  if (!rec) return;
  // Only the main contour is used. Its points are relative to the piece, so the position is added,
  // and the outline can go once they are copied.
  polyToClipPolygon((*rec)->main, (*inst)->position, out);
  disposeOutline(rec);
}

Handle selectionUnionOutline(int32_t *count) {
  *count = 0;
  // The buffers are global and read by instanceClipPolygon, so every way out from here must go
  // through restore.
  const double saved[4] = {gBufLeft, gBufRight, gBufTop, gBufBottom};
  auto restore = [&] {
    gBufLeft = saved[0];
    gBufRight = saved[1];
    gBufTop = saved[2];
    gBufBottom = saved[3];
  };
  double t1 = 50, t2 = 2, t3 = 10;
  if (std::fabs(gBufLeft) < kTiny && std::fabs(gBufRight) < kTiny && std::fabs(gBufTop) < kTiny &&
      std::fabs(gBufBottom) < kTiny) {
    // Abutting pieces must overlap to unite: widen every side a little for the duration.
    gBufLeft = gBufRight = gBufTop = gBufBottom = 5 * 0.025;
    t1 = 25;
    t2 = 1;
    t3 = 1;
  }
  ClipPolygon a{}, b{}, r{};
  bool found = false, united = false;
  MrkCursor c;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &c); p;
       p = getNextPatInstance(&c)) {
    if (!((*p)->flags & kInstSelected) || ((*p)->flags & kInstHidden)) continue;
    if (!found) {
      instanceClipPolygon(p, &a);
      found = true;
      continue;
    }
    // From the third piece on, the last union becomes the left operand: first r = P1 + P2, then a
    // = r, b = P3 and a new r. Both old operands are freed beforehand because the move and the
    // rebuild overwrite them.
    if (united) {
      freeClipPolygon(&b);
      freeClipPolygon(&a);
      moveClipPolygon(&r, &a);
    }
    instanceClipPolygon(p, &b);
    freeClipPolygon(&r);
    clipPolygons(kClipUnion, &a, &b, &r);
    simplifyClipPolygon(&r, t1, t2, t3);
    united = true;
  }
  if (!found) {
    restore();
    return nullptr;
  }
  // With one selected piece no union was made and r is empty, so a is used. The points are copied
  // into a handle, which lets all three polygons be freed afterwards.
  Handle h = singleOuterContour(united ? &r : &a, count);
  freeClipPolygon(&a);
  freeClipPolygon(&b);
  freeClipPolygon(&r);
  restore();
  return h;
}
