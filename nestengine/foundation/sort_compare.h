/*
 * sort_compare.h: the engine's sort comparators, for the C library's qsort.
 *
 * The point comparators treat coordinates within 1e-6 as equal. That relation is not transitive
 * (a ~ b and b ~ c do not give a ~ c), so they are not strict weak orderings: qsort copes with
 * that, std::sort does not (it may read outside the range). Hand them to qsort only. Code that
 * wants std::sort needs a comparator with an exact tie-break instead.
 *
 * Owns the comparators; the sorts are the callers'.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_SORT_COMPARE_H
#define VESTAMO_NESTENGINE_FOUNDATION_SORT_COMPARE_H

/* Points (two doubles): 0 within 1e-6 on the compared coordinate. */
int compare_points_x_asc(const void *pA, const void *pB);
int compare_points_y_asc(const void *pA, const void *pB);
int compare_points_x_desc(const void *pA, const void *pB);
int compare_points_y_desc(const void *pA, const void *pB);

/* Points (two doubles), exact: by x, then by y; -1, 0 or 1. A strict weak ordering, so any
   sort may use it. */
int compare_points(const void *pA, const void *pB);

/* Records of doubles keyed on their third double, ascending; exact. */
int compare_by_third_double(const void *pA, const void *pB);

/* Doubles, exact. */
int compare_doubles_desc(const void *pA, const void *pB);
int compare_doubles_asc(const void *pA, const void *pB);

#endif
