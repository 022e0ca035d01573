/*
 * gradetosize.h: grading a pattern and its linked copies to one size in place.
 *
 * PROVISIONAL. The grading commands come later; until then gradePatToSize moves the vertices
 * and inner points of the pattern and of each linked copy to their positions in the size by
 * their grade rules, and re-shapes their spline edges to the moved ends
 * (gradedVertexPos, gradeSplineEdges). Relative vertices are not placed again.
 *
 * Owns gradePatToSize.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_GRADETOSIZE_H
#define VESTAMO_DESIGN_GARMENTS_GRADETOSIZE_H

#include <stdint.h>

struct PatRec;

/* 1 when any pattern was changed, 0 otherwise (also when a ring could not be copied). */
int gradePatToSize(PatRec **pat, int32_t size);

#endif
