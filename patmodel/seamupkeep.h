/*
 * seamupkeep.h: keeping a pattern's seam allowance in step with its edits, the commands that
 * show it, apply it and exchange the roles of outline and cut line, and telling the user when
 * its cut line cannot be built.
 *
 * Edits mark the cut line stale (status 0x20) unless it is shown and follows the outline, when
 * it is rebuilt at once; showing a stale seam rebuilds it; a failed rebuild leaves it hidden.
 * Screen work (invalidating, erasing) goes through the model's hooks (modelhooks.h).
 *
 * Owns the seam upkeep and the seam error report.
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

/* Beep explanations and the message of the seam commands. */
enum {
  kBeepSplitPatSkipped = 44,    /* patterns with a shown split were left alone */
  kBeepOpenSeamSkipped = 71,    /* open outlines cannot get a seam allowance */
  kBeepGradedCutFailed = 116,   /* the graded cut lines could not be built */
  kMsgSeamNotAutomatic = 48     /* some patterns' cut lines do not follow their outlines */
};

/* Applies the pending seam change of pat: 0 without a seam (stale and shown cleared), else
   the result of the change (1 done, -1 failed). The pattern is compared with a scratch copy
   that is deleted again; with restoreOnFailure a failed change gives the old outline back. */
int applyPatSeam(PatRec **pat, int restoreOnFailure);
int applyPendingSeams(void);                 /* shown, stale, following cut lines; 1 any changed */
int applySeamToSelected(int autoOnly);       /* 1 when any pattern changed */
int refreshPatSeam(PatRec **pat);            /* 1 when the cut line was rebuilt now */
int dropCutLine(PatRec **pat);               /* erases first */
int dropCutLineQuiet(PatRec **pat);
int toggleSeamShown(PatRec **pat);           /* 1, or 0 when a rebuild failed */
int toggleGradedSeamShown(PatRec **pat);     /* 1, or 0 on failure */
int setPatSeamMode(PatRec **pat, int follow, int exchanged);  /* 0 when nothing changes */
int setSeamModeWithCopies(PatRec **pat, int follow, int exchanged);
int exchangePatLines(PatRec **pat, int wasShown);
void remapDimsToCutLine(PatRec **pat);
int removeSeamFromSelected(void);
int toggleOutlineRoleOfSelected(void);
void exchangeSelectedLines(double width);
void unexchangeSelectedLines(double width);
void addDefaultSplitSeam(PatRec **pat);
/* Makes pat's outline its cut line (outlineIsCut) or its sew line without moving it: a cut
   line it had is dropped and the other line built anew from the outline by the full widths.
   1 when the role changed. */
int setOutlineRole(PatRec **pat, int outlineIsCut);
int setOutlineRoleWithCopies(PatRec **pat, int outlineIsCut);  /* pat's linked copies follow */
/* setOutlineRole on every visible closed pattern without a split line that has a selected
   edge. */
void setOutlineRoleOfSelected(int outlineIsCut);

/* Shows the error for code with the pattern's quoted name: -1 entry 34 while the pattern's lines
   are exchanged, else 47; -2 entry 46; -3 entry 51. Any other code shows nothing. */
void reportSeamError(PatRec **pat, int code);

#endif
