/* pattern_links.cpp: pattern links from the pattern relations, their merge and closure. */
#include "nestengine/hodographs/pattern_links.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "nestengine/foundation/call_counter.h"
#include "nestengine/foundation/engine_alloc.h"
#include "nestengine/foundation/error_details.h"
#include "nestengine/foundation/fabric_layout.h"
#include "nestengine/foundation/pass_number.h"
#include "nestengine/foundation/stencil_table.h"
#include "nestengine/foundation/tolerances.h"

// Angles are in radians. A relation's direction within this distance of 0 or NEST_HALF_PI counts
// as horizontal or vertical.
#define LINK_DIRECTION_TOLERANCE 1e-6
#define LINK_REPEAT_TOLERANCE 1e-6
#define RELATION_SIMULTANEOUS_ROTATION 512
#define RELATION_PATTERN_LINE 256

static const char zInconsistent[] =
    "Inconsistent stripe and plaid constraints specified for the following polygons: ";

// Partners are 0 or a stencil number up to stencil_count, so the subtraction cannot overflow.
int compare_pattern_link_partner(const void *pA, const void *pB) {
  return ((const PatternLink *)pA)->partner - ((const PatternLink *)pB)->partner;
}

int compare_int32_values(const void *pA, const void *pB) {
  int32_t a = *(const int32_t *)pA, b = *(const int32_t *)pB;
  return (a > b) - (a < b);
}

// Whether a and b differ by a whole number of repeats r; with r 0 they must simply be equal within
// the tolerance. Both neighbouring multiples are tested because floor drops a quotient just below
// a whole number: a 24.9999999, b 5, r 10 gives d 19.9999999 and k 1, and only (k + 1) r = 20
// matches.
int32_t repeat_consistent(double a, double b, double r) {
  double d = a - b;
  if (r == 0.0) return fabs(d) < LINK_REPEAT_TOLERANCE;
  double k = floor(d / r);
  return fabs(k * r - d) < LINK_REPEAT_TOLERANCE ||
         fabs((k + 1.0) * r - d) < LINK_REPEAT_TOLERANCE;
}

int32_t find_pattern_link(int32_t s, int32_t p) {
  const StencilRec *pS = &stencil_table[s];
  for (int32_t i = 0; i < pS->pattern_count; i++) {
    if (pS->pattern_constraints[i].partner == p) return i;
  }
  return -1;
}

// The array may move, so pointers into it are stale after the call, and pLink, which is read after
// the growth, must not point into it. On 99 the stencil's count is unchanged.
static int32_t append_link(int32_t s, const PatternLink *pLink) {
  StencilRec *pS = &stencil_table[s];
  PatternLink *aGrown = (PatternLink *)ne_realloc(
      pS->pattern_constraints, (size_t)(pS->pattern_count + 1) * sizeof(PatternLink));
  if (!aGrown) return 99;
  pS->pattern_constraints = aGrown;
  aGrown[pS->pattern_count++] = *pLink;
  return 0;
}

/* ---- merging ------------------------------------------------------------------------------- */

/* One axis of a merge: a's factor and offset against b's. Returns 99 on a contradiction. */
static int32_t merge_axis(double *pFa, double *pCa, double fb, double cb, double repeat,
                          double *pFc, double *pCc, int32_t *pDerived, int32_t *pChanged) {
  // On each axis a link at s says: position of s = f * position of the partner + c. A factor of 0
  // leaves the axis free, so b's condition is taken over whole; a factor that is already set is
  // never overwritten.
  if (*pFa == 0.0) {
    if (fb != 0.0) {
      *pFa = fb;
      *pCa = cb;
      *pChanged = 1;
    }
    return 0;
  }
  if (fb == 0.0) return 0;
  // Equal factors must agree in their offsets up to whole repeats, and a keeps its own. With
  // factors 1 and -1 the partner cancels out: s = p + 2 and s = -p + 6 add up to 2 s = 8, which
  // fixes s at 4, the mean of the offsets, without a partner.
  if (*pFa == fb) return repeat_consistent(*pCa, cb, repeat) ? 0 : 99;
  *pDerived = 1;
  *pFc = 1.0;
  *pCc = (cb + *pCa) * 0.5;
  return 0;
}

int32_t merge_pattern_constraints(PatternLink *a, const PatternLink *b, PatternLink *c,
                                  int32_t *pDerived, int32_t s, int32_t *pChanged) {
  NEST_COUNT_CALL();
  // This return comes before any output is set and reports no error.
  if (a->partner != b->partner) return 99;
  *pChanged = 0;
  *pDerived = 0;
  *c = PatternLink{1, 0, 0.0, 0.0, 0.0, 0.0};
  // Links without a partner repeat at half the distance, because a derived offset is a mean: with
  // repeat 10, offsets 2 and 6 give 4, while the equivalent 12 and 6 give 9.
  double rx = a->partner == 0 ? 0.5 * g_rapport_x : g_rapport_x;
  double ry = a->partner == 0 ? 0.5 * g_rapport_y : g_rapport_y;
  int32_t r = 0;
  // Both axes are merged even when the first one contradicts, so after a 99 a may already have
  // taken over b's condition on the other axis.
  if (merge_axis(&a->fx, &a->cx, b->fx, b->cx, rx, &c->fx, &c->cx, pDerived, pChanged) != 0)
    r = 99;
  if (merge_axis(&a->fy, &a->cy, b->fy, b->cy, ry, &c->fy, &c->cy, pDerived, pChanged) != 0)
    r = 99;
  if (r == 99) {
    char *zText = linked_stencils_text(s);
    error_details_begin(2, 5);
    // The text is null when memory is short; the report then carries the sentence without stencil
    // numbers.
    error_details_add_string(zText ? zText : zInconsistent);
    report_error_details("merge_pattern_constraints", dl, nCallCount, error_details_get());
    ne_free(zText);
  }
  return r;
}

/* Stores a link at s: appended when s has none with its partner, else merged into that one.
   A derived grid link of the merge is stored the same way when bDerivedToo (its own derived
   link is dropped). *pChanged (or null) tells whether a link was appended or, with
   bMergeCounts, changed. Returns 0 or 99. */
static int32_t store_link(int32_t s, const PatternLink *pLink, int32_t bDerivedToo,
                          int32_t bMergeCounts, int32_t *pChanged) {
  int32_t i = find_pattern_link(s, pLink->partner);
  if (i < 0) {
    if (append_link(s, pLink) != 0) return 99;
    if (pChanged) *pChanged = 1;
    return 0;
  }
  PatternLink derived;
  int32_t bDerived = 0, bChanged = 0;
  if (merge_pattern_constraints(&stencil_table[s].pattern_constraints[i], pLink, &derived,
                                &bDerived, s, &bChanged) != 0)
    return 99;
  if (bChanged && bMergeCounts && pChanged) *pChanged = 1;
  // The nested call passes bDerivedToo 0, so the recursion ends after one level.
  if (bDerived && bDerivedToo) return store_link(s, &derived, 0, 0, pChanged);
  return 0;
}

/* ---- building the links -------------------------------------------------------------------- */

int32_t collect_pattern_links(void) {
  NEST_COUNT_CALL();
  for (int32_t s = 1; s <= stencil_count; s++) {
    const StencilRec *pS = &stencil_table[s];
    for (int32_t r = 0; r < pS->relation_count; r++) {
      const StencilRelation *e = &pS->relations[r];
      int32_t type = e->type;
      if (type == RELATION_SIMULTANEOUS_ROTATION) continue;
      // Types are compared as whole values here, so a combination such as 1 | 4 is passed over,
      // unlike the bit test in collect_linked_stencils.
      if (type != 1 && type != 2 && type != 4 && type != 8 && type != 16 &&
          type != RELATION_PATTERN_LINE)
        continue;
      int32_t bHorizontal = fabs(e->direction) < LINK_DIRECTION_TOLERANCE;
      int32_t bVertical = fabs(e->direction - NEST_HALF_PI) < LINK_DIRECTION_TOLERANCE;
      if (!bHorizontal && !bVertical) continue;
      // Offsets are taken from the stencil's reference point, so the links relate the positions of
      // reference points.
      double ox = e->x - pS->ref_x, oy = e->y - pS->ref_y;
      PatternLink link = {1, 0, 0.0, 0.0, 0.0, 0.0};
      double px = 0.0, py = 0.0;
      if (type != RELATION_PATTERN_LINE) {
        int32_t p = e->partner;
        if (p < 1 || p > stencil_count || p == s) continue;
        const StencilRec *pP = &stencil_table[p];
        // The matching point on the partner is held in the partner's own relation at
        // reverse_index; without a valid index px and py cannot be found.
        if (e->reverse_index < 0 || e->reverse_index >= pP->relation_count) continue;
        px = pP->relations[e->reverse_index].x - pP->ref_x;
        py = pP->relations[e->reverse_index].y - pP->ref_y;
        link.stencil_count = 2;
        link.partner = p;
      }
      double line = e->offset;
      // Factor 1 makes the two relation points coincide on that axis, -1 makes them mirror images
      // about 0. Type 4, horizontal, ox 3, px 10: cx is 7, so a partner at x 20 puts s at 27, and
      // both points lie at 30. An axis not set here stays free.
      switch (type) {
        case 1:
        case 2:
          if (bHorizontal) link.fx = 1, link.fy = -1, link.cx = px - ox, link.cy = -(oy + py);
          else link.fx = -1, link.fy = 1, link.cx = -(ox + px), link.cy = py - oy;
          break;
        case 4:
          if (bHorizontal) link.fx = 1, link.cx = px - ox;
          else link.fy = 1, link.cy = py - oy;
          break;
        case 8:
          link.fx = 1, link.fy = 1, link.cx = px - ox, link.cy = py - oy;
          break;
        case 16:
          if (bHorizontal) link.fy = -1, link.cy = -(oy + py);
          else link.fx = -1, link.cx = -(ox + px);
          break;
        // The partner stays 0, so the factor multiplies no position and the offset alone places
        // the relation point on the line.
        default: /* a fixed pattern line */
          if (bHorizontal) link.fx = 2, link.cx = line - ox;
          else link.fy = 2, link.cy = line - oy;
          break;
      }
      if (store_link(s, &link, 1, 0, nullptr) != 0) return 99;
      // Type 2 also ties the mirrored axis to the pattern itself: s + oy = 0 for a horizontal
      // relation, stored as a link with partner 0.
      if (type == 2) {
        PatternLink grid = {1, 0, 0.0, 0.0, 0.0, 0.0};
        if (bHorizontal) grid.fy = 1, grid.cy = -oy;
        else grid.fx = 1, grid.cx = -ox;
        if (store_link(s, &grid, 1, 0, nullptr) != 0) return 99;
      }
    }
  }
  return 0;
}

// Eliminates s from its links i and j: l1 is the resulting link at i's partner, l2 the one at j's
// partner. Links with a partner have factors 1 or -1, so multiplying by the factor also divides by
// it. With A: s = -a + 4 and B: s = b + 10, l1 becomes a = -b - 6. An axis free in either link
// stays free in the result.
int32_t combine_pattern_links(int32_t s, int32_t i, int32_t j, PatternLink *l1,
                              PatternLink *l2) {
  const PatternLink A = stencil_table[s].pattern_constraints[i];
  const PatternLink B = stencil_table[s].pattern_constraints[j];
  *l1 = PatternLink{0, 0, 0.0, 0.0, 0.0, 0.0};
  *l2 = *l1;
  int32_t result = 0;
  double fx = A.fx * B.fx, fy = A.fy * B.fy;
  if (A.partner != 0) {
    *l1 = PatternLink{B.partner != 0 ? 2 : 1, B.partner, fx, fy,
                      fx != 0.0 ? (B.cx - A.cx) * A.fx : 0.0,
                      fy != 0.0 ? (B.cy - A.cy) * A.fy : 0.0};
    if (fx != 0.0 || fy != 0.0) result = 1;
  }
  if (B.partner != 0) {
    *l2 = PatternLink{A.partner != 0 ? 2 : 1, A.partner, fx, fy,
                      fx != 0.0 ? (A.cx - B.cx) * B.fx : 0.0,
                      fy != 0.0 ? (A.cy - B.cy) * B.fy : 0.0};
    if (fx != 0.0 || fy != 0.0) result = 1;
  }
  return result;
}

int32_t close_pattern_links(void) {
  NEST_COUNT_CALL();
  int32_t bChanged = 1;
  // Repeats until a round adds nothing. This ends because a stencil holds one link per partner and
  // each axis of a link can go from free to set only once.
  while (bChanged) {
    bChanged = 0;
    for (int32_t s = 1; s <= stencil_count; s++) {
      for (int32_t i = 0; i < stencil_table[s].pattern_count; i++) {
        // Each pair is taken once, since combine_pattern_links gives the result for both partners.
        for (int32_t j = 0; j < i; j++) {
          PatternLink l1, l2;
          if (!combine_pattern_links(s, i, j, &l1, &l2)) continue;
          const int32_t aTargets[2] = {stencil_table[s].pattern_constraints[i].partner,
                                       stencil_table[s].pattern_constraints[j].partner};
          const PatternLink *aBuilt[2] = {&l1, &l2};
          for (int32_t t = 0; t < 2; t++) {
            int32_t target = aTargets[t];
            // A link with partner 0 has no stencil at its other end to store a result at.
            if (target < 1 || target > stencil_count) continue;
            if (aBuilt[t]->fx == 0.0 && aBuilt[t]->fy == 0.0) continue;
            if (store_link(target, aBuilt[t], 1, 1, &bChanged) != 0) return 99;
          }
        }
      }
    }
  }
  return 0;
}

// Collects the direct links, closes them over shared stencils, then sorts each stencil's links by
// partner, so one with partner 0 comes first. Nothing is cleared beforehand: links already in the
// table are merged with. After a 9 the links stored so far remain, unsorted.
int32_t prepare_pattern_links(void) {
  NEST_COUNT_CALL();
  if (collect_pattern_links() != 0) return 9;
  if (close_pattern_links() != 0) return 9;
  for (int32_t s = 1; s <= stencil_count; s++) {
    StencilRec *pS = &stencil_table[s];
    if (pS->pattern_count > 1)
      qsort(pS->pattern_constraints, (size_t)pS->pattern_count, sizeof(PatternLink),
            compare_pattern_link_partner);
  }
  return 0;
}

/* ---- the linked stencils ------------------------------------------------------------------- */

int32_t collect_linked_stencils(int32_t s, int32_t type_mask, int32_t direction_mask,
                                int32_t **paList, int32_t *pCount, int32_t *pTypes,
                                int32_t *pDirections) {
  *paList = nullptr;
  *pCount = 0;
  *pTypes = 0;
  *pDirections = 0;
  // s must lie in 1 to stencil_count; it is not checked. Marking lets each stencil enter the list
  // once, so the array cannot overflow.
  int32_t *aList = (int32_t *)ne_malloc((size_t)(stencil_count + 1) * sizeof(int32_t));
  int32_t *aMarked = (int32_t *)ne_calloc((size_t)stencil_count + 1, sizeof(int32_t));
  if (!aList || !aMarked) {
    ne_free(aList);
    ne_free(aMarked);
    return 99;
  }
  int32_t count = 1;
  aList[0] = s;
  aMarked[s] = 1;
  // The list is also the queue: count grows while l runs, so stencils linked through others are
  // reached too.
  for (int32_t l = 0; l < count; l++) {
    const StencilRec *pS = &stencil_table[aList[l]];
    for (int32_t r = 0; r < pS->relation_count; r++) {
      const StencilRelation *e = &pS->relations[r];
      int32_t p = e->partner;
      if (p < 1 || p > stencil_count || aMarked[p]) continue;
      // Direction classes are bits for direction_mask: 1 horizontal, 2 vertical, 4 any other.
      int32_t cls = e->direction == 0.0 ? 1
                    : fabs(e->direction - NEST_HALF_PI) < LINK_DIRECTION_TOLERANCE ? 2
                                                                                   : 4;
      // A partner refused by the masks stays unmarked, so another relation can still bring it in.
      if ((e->type & type_mask) && (cls & direction_mask)) {
        aList[count++] = p;
        aMarked[p] = 1;
        *pTypes |= e->type;
        *pDirections |= cls;
      }
    }
  }
  ne_free(aMarked);
  *paList = aList;
  *pCount = count;
  return 0;
}

// The caller releases the text with ne_free; null means memory was short.
char *linked_stencils_text(int32_t s) {
  NEST_COUNT_CALL();
  int32_t *aList = nullptr, count = 0, types = 0, directions = 0;
  // 31 covers the partner types 1, 2, 4, 8 and 16; 3 admits horizontal and vertical relations.
  if (collect_linked_stencils(s, 31, 3, &aList, &count, &types, &directions) != 0)
    return nullptr;
  qsort(aList, (size_t)count, sizeof(int32_t), compare_int32_values);
  // Twelve characters hold the longest 32-bit number with its sign and the space; the terminator
  // is already counted in sizeof zInconsistent.
  size_t size = sizeof zInconsistent + (size_t)count * 12;
  char *zText = (char *)ne_malloc(size);
  if (zText) {
    size_t len = (size_t)snprintf(zText, size, "%s", zInconsistent);
    // Stencils are printed counting from 0, so table entry 1 appears as 0. The test on len keeps
    // size - len from wrapping around.
    for (int32_t i = 0; i < count && len < size; i++)
      len += (size_t)snprintf(zText + len, size - len, "%d ", aList[i] - 1);
  }
  ne_free(aList);
  return zText;
}
