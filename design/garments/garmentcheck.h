/*
 * garmentcheck.h: checking the current garment before marker making (Garment menu item 12).
 *
 * Every article's pattern must be reachable, have the garment's size list, a seam allowance
 * that can be built, graded outlines that do not cross themselves and no relative grade rules;
 * every size must be used by the same number of patterns, and no two articles may have the
 * same name and material. Problems are shown one at a time while the check goes on (the
 * duplicate articles end it); a clean garment ends with message 26. A pattern renamed since
 * it was added is offered to its articles (alert 512).
 *
 * Owns these routines. The size-list report is the pattern model's (patmodel/garmentadd.h).
 */
#ifndef VESTAMO_DESIGN_GARMENTS_GARMENTCHECK_H
#define VESTAMO_DESIGN_GARMENTS_GARMENTCHECK_H

#include <stdint.h>

struct ArticleRec;

enum { kPatRenamedAlertId = 512 };
/* Entries: message 26 of list 1001 (the garment is fine); errors of list 1000 */
enum {
  kMsgGarmentChecked = 26,
  kErrArticleNotFound = 15, kErrGradedOutlineCrosses = 37, kErrRelativeGRules = 39,
  kErrDuplicateArticle = 43, kErrSizeUseUneven = 56, kErrNoSizeUsed = 57
};

/* 1 when no article before it in the chain has the same pattern id and file. */
int isFirstArticleOfPat(ArticleRec **article);
/* The check; 1 when the garment passed (message 26 shown), 0 otherwise. */
int checkGarment(void);

#endif
