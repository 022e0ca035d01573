/*
 * seamupkeep.h: keeping a pattern's seam allowance in step with its edits, and telling the user
 * when its cut line cannot be built.
 *
 * PROVISIONAL, partly. The failure report is here; applying, exchanging and showing the seam
 * after edits come with the seam-upkeep module.
 *
 * Owns the seam error report.
 */
#ifndef VESTAMO_PATMODEL_SEAMUPKEEP_H
#define VESTAMO_PATMODEL_SEAMUPKEEP_H

struct PatRec;

/* Seam failure codes of the upkeep (the builder answers -1; -2 and -3 come from the graded cut
   lines and the DXF export). */
enum {
  kSeamErrBuild = -1,      /* the cut line could not be built */
  kSeamErrGrade = -2,      /* the grade rules of the cut line could not be derived */
  kSeamErrExchange = -3    /* the export could not exchange outlines and cut lines */
};

/* Shows the error for code with the pattern's quoted name: -1 entry 34 while the pattern's lines
   are exchanged, else 47; -2 entry 46; -3 entry 51. Any other code shows nothing. */
void reportSeamError(PatRec **pat, int code);

#endif
