/*
 * gradetosize.h: reshaping a pattern and its linked copies to one of their sizes, which then
 * becomes the base of every rule.
 *
 * Each pattern of the family is reshaped in place: every outline vertex, inner point and (for a
 * cut line that does not follow the outline) cut-line vertex moves to where the graded
 * outline of the size puts it, with darts and direction points as graded, relative vertices at
 * their distance along the graded outline, and spline edges re-shaped to their moved ends.
 * The vertex records stay, so darts, dimensions and the reference point keep naming them; the
 * split line is dropped (it named places of the old outline). Afterwards every rule is rebased
 * to the size (setPatBaseSize), so the reshaped pattern grades to the same nest as before.
 *
 * A grading problem of the size (relative rules whose reference is relative, darts that could
 * not be graded) leaves gGradeWarning 1 or 2 for the caller to report.
 *
 * Owns gradePatToSize.
 */
#ifndef VESTAMO_PATMODEL_GRADETOSIZE_H
#define VESTAMO_PATMODEL_GRADETOSIZE_H

#include <stdint.h>

struct PatRec;

/* 1 when any pattern of the family changed; 0 when none did, when size is no size of the
   pattern, or when memory ran short before anything changed. */
int gradePatToSize(PatRec **pat, int32_t size);

#endif
