/*
 * articles.h: the current garment's article chain kept in step with the garment window's rows:
 * finding an article by name or id, removing one, renaming articles after their pattern,
 * moving one by a row drag and sorting by area.
 *
 * Row r of the window stands for the article at chain position r. Lookups walk the chain (never
 * the row texts), so a garment of a thousand articles and more is searched like a short one, and
 * rows are always rewritten from the articles' own names.
 *
 * Owns nothing; the rows are the garment window's (garmentwindow.h).
 */
#ifndef VESTAMO_DESIGN_GARMENTS_ARTICLES_H
#define VESTAMO_DESIGN_GARMENTS_ARTICLES_H

#include <stdint.h>

#include "storage/files/fileinfo.h"

struct ArticleRec;
struct PatRec;

/* The article at chain position row (from 0), nil past the end. */
ArticleRec **articleAtRow(int32_t row);
/* The position of the first article of that name (byte-wise, case-sensitive), -1 when none. */
int32_t findArticleRow(const char *name);
/* The first article whose pattern id is id (above 0), -1 when none. */
int32_t findArticleRowById(int32_t id);
/* Whether the pattern is an article of the current garment: by its id, then by its name. */
int isPatInGarment(PatRec **pat);

/* The article at row leaves the garment when it carries name: 1 then, else 0. The caller lowers
   the article count and deletes the row. */
int removePatFromGarment(const char *name, short row);
/* The pattern's article leaves the garment with its row; the rows below are renumbered. */
int removeGarmentPat(PatRec **pat);

/* Every article of that old name (by file) or that id (by id) kept in the file at location gets
   the new name, and its row is rewritten; the garment file is saved when one did. The number of
   articles renamed. */
int renameArticleByFile(const char *oldName, const FileInfo *location, const char *newName);
int renameArticleById(int32_t id, const FileInfo *location, const char *newName);

/* The article at from goes to row to; the rows are rewritten and to selected. 1 when the chain
   changed. */
int moveArticle(short from, short to);
/* The articles from the largest pattern area to the smallest (by magnitude: an outline of either
   orientation sorts by its size; an article whose pattern cannot be reached counts as 0). 1 when
   sorted, 0 for fewer than two articles or when memory is short. */
int sortArticlesByAreaOf(double (*areaOf)(ArticleRec **article));

#endif
