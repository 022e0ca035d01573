/*
 * garmentrows.h: what the pattern model asks of the garment window's article list (through
 * patmodel/modelhooks.h): a row added at a position, the question for a pattern whose name is
 * listed (alert 507). The size check of a pattern added to the garment is the garment window's
 * own (installGarmentWindowHooks, message 78).
 *
 * The rows themselves are the garment window's (garmentwindow.h).
 *
 * Owns gDuplicateArticleAnswer.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_GARMENTROWS_H
#define VESTAMO_DESIGN_GARMENTS_GARMENTROWS_H

#include <stdint.h>

struct PatRec;

enum { kDuplicateArticleAlertId = 507 };

/* What alert 507 answers when nobody can answer it (no resource file or no input left): 1 skip,
   the answer that changes nothing, until a caller sets another. */
extern int gDuplicateArticleAnswer;

/* 0 when no row of the garment window has the name (*row -1); else *row its row (from 0) and
   alert 507 with the quoted name: 1 for its first button, 2 for the second, 3 for any other. */
int askDuplicateArticle(const char *name, short *row);
/* Inserts a row with the number and the name at position, at the end for 32767 or any
   position past the last row. */
void addGarmentListRowAt(short position, const char *name, int32_t number);

#endif
