/*
 * gradedseam.h: the cut lines of a pattern's graded outlines.
 *
 * PROVISIONAL. The seam allowance of graded outlines is not built yet; this stand-in reports
 * that and answers failure, which leaves the graded outlines without cut lines.
 *
 * Owns nothing; the routine moves to the seam-allowance module.
 */
#ifndef VESTAMO_GEOMETRY_GRADEDSEAM_H
#define VESTAMO_GEOMETRY_GRADEDSEAM_H

struct PatRec;

/* Builds the graded cut line of every graded outline of pat; 1, or 0 when one failed (then
   none is left). */
int rebuildGradedCutLines(PatRec **pat);

#endif
