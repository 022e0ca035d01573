/*
 * pattern_links.h: the pattern links of the stencils, built from their pattern relations.
 *
 * On striped or checked fabric a pattern relation says that a point of one stencil meets the
 * pattern where a point of another does (or at the mirrored place, or on a fixed pattern
 * line). Per stencil the relations become links, at most one per partner (partner 0: the
 * pattern grid itself), each holding per axis a factor (0: no condition; -1, 1, or 2 for a
 * fixed line) and an offset. Links that follow from two others are added until nothing
 * changes, and two links about the same pair are merged: a missing axis is filled, equal
 * factors must agree modulo the repeat (half the repeat against the grid), and different
 * factors leave a derived grid link halfway between.
 *
 * An inconsistency is reported as error 2 (level 5) under "merge_pattern_constraints", naming
 * the linked polygons. The links live in the stencil records (pattern_constraints with
 * pattern_count) and are freed with them.
 */
#ifndef VESTAMO_NESTENGINE_HODOGRAPHS_PATTERN_LINKS_H
#define VESTAMO_NESTENGINE_HODOGRAPHS_PATTERN_LINKS_H

#include <stdint.h>

typedef struct PatternLink {
  int32_t stencil_count;  /* 2: a link to another stencil; 1: to the pattern grid */
  int32_t partner;        /* the other stencil, 0 for the grid */
  double fx, fy;          /* factor per axis; 0.0 no condition */
  double cx, cy;          /* offset per axis, where the factor is not 0 */
} PatternLink;

/* Builds and closes the links of every stencil, then sorts each stencil's links by partner.
   Returns 0, or 9 when the relations are inconsistent (or memory is short). */
int32_t prepare_pattern_links(void);

/* The links from the relations (0 or 99); the closure over them (0 or 99). */
int32_t collect_pattern_links(void);
int32_t close_pattern_links(void);

/* Index of stencil s's link with the partner p, or -1. */
int32_t find_pattern_link(int32_t s, int32_t p);

/* Merges link b into link a of stencil s. *pDerived tells whether c received a derived grid
   link, *pChanged whether a changed. 99 when the partners differ (not reported) or the links
   contradict each other (reported), else 0. */
int32_t merge_pattern_constraints(PatternLink *a, const PatternLink *b, PatternLink *c,
                                  int32_t *pDerived, int32_t s, int32_t *pChanged);

/* From s's links i and j: l1 for the partner of link i towards the partner of link j, and l2
   the other way. 1 when a built link has a nonzero factor. */
int32_t combine_pattern_links(int32_t s, int32_t i, int32_t j, PatternLink *l1,
                              PatternLink *l2);

/* 1 when a - b is a whole multiple of r within 1e-6 (with r 0: |a - b| < 1e-6). */
int32_t repeat_consistent(double a, double b, double r);

/* Breadth-first from s over relations whose type meets type_mask and whose direction class
   (1 exactly 0, 2 within 1e-6 of pi/2, 4 other) meets direction_mask: *paList (a new array,
   s first) with *pCount stencils, the OR of the types and of the classes met. Returns 0, or 99
   when memory is short (*paList null). */
int32_t collect_linked_stencils(int32_t s, int32_t type_mask, int32_t direction_mask,
                                int32_t **paList, int32_t *pCount, int32_t *pTypes,
                                int32_t *pDirections);

/* "Inconsistent stripe and plaid constraints specified for the following polygons: " and the
   0-based index of every polygon linked to s, ascending, each followed by a blank. A new
   string (the caller frees it with ne_free), or null when memory is short. */
char *linked_stencils_text(int32_t s);

/* qsort comparators: links by partner; int32 values ascending. */
int compare_pattern_link_partner(const void *pA, const void *pB);
int compare_int32_values(const void *pA, const void *pB);

#endif
