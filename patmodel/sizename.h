/*
 * sizename.h: size names, the one way a size name is copied into the pattern model.
 *
 * Size names reach the model from pattern, garment and grade-rule files, from imports, from the
 * preferences and from the garment dialog. Every holder (a grade rule, a garment, the program-
 * wide size tables) keeps at most kSizeNameMax characters, because the program-wide name
 * buffers and the files store a name in kSizeNameBytes bytes with its terminator. A longer name
 * is shortened here, on a character boundary (a UTF-8 sequence is never split), and the user is
 * told once per document through the flag that the caller passes for that document.
 *
 * Owns kSizeNameBytes and the copying rule (kMaxSizes is with the size-list record). The holders' tables are in grule.h,
 * sizelists.h and garment.h.
 */
#ifndef VESTAMO_PATMODEL_SIZENAME_H
#define VESTAMO_PATMODEL_SIZENAME_H

#include <stdint.h>

#include "patmodel/sizelist.h"  /* kMaxSizes */

constexpr int kSizeNameBytes = 32;   /* stored form of one size name, terminator included */
constexpr int kSizeNameMax = kSizeNameBytes - 1;  /* characters a size name may keep */

/* Error list entry that tells the user names were shortened; its parameter is one of them. */
constexpr short kErrSizeNameShortened = 120;

/* Copies src (nil counts as the empty name) into dst, which has kSizeNameBytes bytes, shortened
   to at most kSizeNameMax bytes on a character boundary; always terminated. 1 when the name
   had to be shortened; then, when *told is 0, the user is told and *told set, so a document
   tells once however many names it brings. told may be nil where the name comes from a holder
   that already fitted it. src and dst may be the same buffer. */
int fitSizeName(char *dst, const char *src, uint8_t *told);

/* A new pointer block holding src as fitSizeName stores it (telling as it does); nil, with
   gMemFailed set, when the block cannot be allocated. */
char *dupSizeName(const char *src, uint8_t *told);

/* The name of the size a grid of two size lists makes of a and b: "a-b", or the one that is
   not empty when the other is; made as dupSizeName makes it (nil counts as empty). */
char *joinSizeNames(const char *a, const char *b, uint8_t *told);
/* The same name written into dst, a name block of kSizeNameBytes that the caller owns. */
void joinSizeNamesInto(char *dst, const char *a, const char *b, uint8_t *told);
/* Frees a name made by dupSizeName and clears the reference; a nil name does nothing. */
void disposeSizeName(char **name);

#endif
