/*
 * garmentrows.h: the rows of the garment window's article list as the pattern model reaches
 * them (through patmodel/modelhooks.h), and the question for a pattern whose name is listed.
 *
 * PROVISIONAL. The garment window and its list come with the garment module. Until then the
 * rows are the current garment's articles in order (row n the n-th article), a row that is added
 * is only counted and remembered, since no list shows it, and the question is alert 507 itself.
 *
 * Owns gDuplicateArticleAnswer and the row log.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_GARMENTROWS_H
#define VESTAMO_DESIGN_GARMENTS_GARMENTROWS_H

#include <stdint.h>

struct PatRec;

enum { kDuplicateArticleAlertId = 507 };
/* Entry of the error string list: the sizes of ^0 (the quoted name) do not match the garment. */
enum { kErrPatSizesNotGarments = 122 };

/* What alert 507 answers when nobody can answer it (no resource file or no input left): 1 skip,
   the answer that changes nothing, until a caller sets another. */
extern int gDuplicateArticleAnswer;

/* The row log: rows added since it was cleared, and the last one's name and number. */
extern long gGarmentRowsAdded;
extern char gLastGarmentRowName[256];
extern int32_t gLastGarmentRowNumber;

/* 1 when the list has a row for the pattern name, *row its number from 1; else 0 and 0. */
int findGarmentListRow(const char *name, short *row);
/* 0 when no row has the name; else alert 507 with the quoted name: 1 for its first button, 2
   for the second, 3 for any other. */
int askDuplicateArticle(const char *name, short *row);
/* Inserts a row with the number and the name at position (32767 the end). */
void addGarmentListRow(short position, const char *name, int32_t number);
/* 1 when the pattern's sizes equal the current size list, the base ignored; otherwise message
   122 naming the pattern and 0. */
int checkPatSizesForGarment(PatRec **pat);

#endif
