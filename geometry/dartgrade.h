/*
 * dartgrade.h: placing the darts of a graded outline.
 *
 * PROVISIONAL. Dart geometry is not built yet; graded outlines call the dart grading under its
 * own name, and this stand-in reports that it cannot place the darts and answers failure, so
 * the build of a pattern with darts ends with its grade warning instead of looking right.
 *
 * Owns nothing; the routine moves to the dart-geometry module.
 */
#ifndef VESTAMO_GEOMETRY_DARTGRADE_H
#define VESTAMO_GEOMETRY_DARTGRADE_H

#include <stdint.h>

struct VertexRec;

/* Places caps and leg directions of every dart of the graded outline; 1, or 0 on failure. */
int gradeDartsForSize(VertexRec *outline, VertexRec *inner, VertexRec *gradedOutline,
                      VertexRec *gradedInner, int32_t size);

#endif
