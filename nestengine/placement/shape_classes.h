/*
 * shape_classes.h: what kind of product a stencil set is.
 *
 * Some strategy settings depend on the product: a set of cushion covers behaves differently
 * from a set of briefs. Each stencil that heads its equal group is compared with a small
 * built-in library of reference shapes: at each of its allowed angles (at least an eighth turn
 * apart) a copy of its outline is stretched in x and in y onto the reference's box and the
 * common area over the larger area is its similarity. A best similarity above 0.9 makes the
 * stencil's shape class that reference's index; the other members of the group take the
 * head's class. The set as a whole then gets the product class g_product_class.
 *
 * Owns the shape library (constant data, built once per process and never freed) and
 * g_product_class, which is recomputed for every request.
 */
#ifndef VESTAMO_NESTENGINE_PLACEMENT_SHAPE_CLASSES_H
#define VESTAMO_NESTENGINE_PLACEMENT_SHAPE_CLASSES_H

#include <stdint.h>

#include "nestengine/foundation/intervals.h"

/* Product classes (g_product_class) */
#define PRODUCT_CLASS_NONE 0
#define PRODUCT_CLASS_CUSHIONS 1  /* every stencil is of class 0 and the set is uniform */
#define PRODUCT_CLASS_BRIEFS 2    /* every stencil is of class 1 and the set nearly uniform */
#define PRODUCT_CLASS_HELMETS 3   /* more than a quarter of the stencils are of class 2 */

/* Shape classes: the library's indices; -1 no match */
#define SHAPE_CLASS_NONE (-1)
#define SHAPE_CLASS_COUNT 3
#define SHAPE_REFERENCE_VERTICES 30

/* A best similarity must exceed this for a match; one above SHAPE_SIMILARITY_STOP ends the
   search at once. */
#define SHAPE_SIMILARITY_MATCH 0.9
#define SHAPE_SIMILARITY_STOP 0.99

/* One class of the library: its reference polygon, clockwise, centred near the origin. */
typedef struct ShapeClassRec {
  char name[64];
  const double *pts;     /* vertex_count points (x, y) */
  int32_t vertex_count;
  int32_t extremes[4];   /* vertices of minimum x, maximum x, maximum y, minimum y */
  double area;
  double inner_x, inner_y;
} ShapeClassRec;

extern int32_t g_product_class;

/* Fills the library when it is empty. Returns 0. */
int32_t build_shape_library(void);
/* The library (built on first use) and its number of classes. */
const ShapeClassRec *shape_library(int32_t *pCount);

/* 1 when a best similarity makes a match (above SHAPE_SIMILARITY_MATCH), else 0. */
int32_t shape_similarity_matches(double similarity);

/* Compares the outline (n points, its area) at the allowed angles of pRotations with the
   library. *pClass gets the class, SHAPE_CLASS_NONE when none matches; the best angle and
   similarity go to the pointers that are not null, on a match only. Returns 0 on a match, 1
   when none, 99 when memory is short (no class). */
int32_t match_shape_class(const double *aPts, int32_t n, double area,
                          const IntervalList *pRotations, int32_t *pClass, double *pBestAngle,
                          double *pBestSimilarity);

/* Outline-to-reference comparisons made since the library was loaded (diagnostics). */
int32_t shape_comparison_count(void);

/* Gives every stencil its shape class and sets g_product_class. Returns 0, or 99 when memory
   is short (the product class is then 0). */
int32_t classify_stencil_set(void);

#endif
