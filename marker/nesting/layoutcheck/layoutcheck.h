/*
 * layoutcheck.h: an independent check of a nested layout. Each placed polygon is rebuilt by
 * the engine interface's rule (mirrored by its flip about the horizontal (1) or vertical (2)
 * line through vertex 0, turned counter-clockwise about vertex 0 by its rotation in degrees,
 * vertex 0 moved by the translation) and the placed polygons are tested with Clipper: a pair
 * whose common area exceeds 1e-6 of the smaller one's area overlaps, and a vertex below 0 or
 * above the width (by more than 1e-6) lies outside the fabric. A polygon with a coordinate that
 * is not a finite number or lies beyond 1e12 is not tested: it counts as outside.
 *
 * Uses nothing of the engine and nothing of the marker model.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_MARKER_NESTING_LAYOUTCHECK_LAYOUTCHECK_H
#define VESTAMO_MARKER_NESTING_LAYOUTCHECK_LAYOUTCHECK_H

#include <stdint.h>

#include <string>
#include <vector>

/* A layout as the engine's arrays give it: n polygons (points x, y) and per polygon placed,
   x, y, rotation (degrees) and flip. */
struct LayoutInput {
  const double *const *polygons;
  const int32_t *vertexCounts;
  int32_t count;
  const int32_t *placed;
  const double *x, *y, *rotation;
  const int32_t *flip;          /* may be nil: none flipped */
  double width;
};

struct LayoutReport {
  int32_t overlaps = 0;         /* pairs that overlap */
  int32_t outside = 0;          /* vertices outside the width */
  std::vector<std::string> findings;  /* one line per finding */
  bool legal() const { return overlaps == 0 && outside == 0; }
};

/* Polygon i as placed (x, y pairs), empty when it is not placed. */
std::vector<double> placedLayoutPolygon(const LayoutInput &in, int32_t i);
LayoutReport checkLayout(const LayoutInput &in);

#endif
