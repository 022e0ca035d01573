/*
 * articletable.h: the article table dialog (405): ten articles of the current garment a page,
 * each with its quantity, mirrored quantity, material, value and two options, which the marker
 * program reads from the garment file; and, for information, the sizes each article's pattern
 * uses and its shrinkage. F5 puts the whole table on the clipboard as tab-separated text.
 *
 * The dialog works on a copy of the article data; OK writes it back, every page, only where a
 * field differs from its article. The informative columns are made once when the dialog opens
 * (reaching every article's pattern, opening files) and each is left out, with the dialog made
 * narrower, when it would tell nothing: the shrinkage column (100 pixels) when no pattern is
 * shrunk, the sizes column (180 pixels) when every pattern uses all its sizes.
 *
 * Owns the working copy while the dialog runs.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_ARTICLETABLE_H
#define VESTAMO_DESIGN_GARMENTS_ARTICLETABLE_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"

enum {
  kArticleTableDialogId = 405,
  kArticleTableRows = 10,        /* rows a page */
  kShrinkColumnWidth = 100,
  kSizesColumnWidth = 180
};

/* Dialog 405 on the current garment: 1 when an article was changed (the caller saves the
   garment file), else 0. */
int doArticleTableDialog(void);

/* The sizes-in-use texts of the current garment's articles in chain order (a block of one
   length-prefixed 256-byte text per article, freed with DisposePtr), nil without articles or
   when memory is short (flagged). *shrinkTexts receives the shrinkage texts alike (nil with
   them). An article whose pattern cannot be reached has empty texts; when its file opened
   without the pattern, error 15 names the article. *allSizes is 1 when every reachable pattern
   uses all its sizes, *anyShrink 1 when one has a shrinkage of 0.0001 % or more. */
Str255 *makeArticleSizeTexts(uint8_t *allSizes, uint8_t *anyShrink, Str255 **shrinkTexts);

/* The steps of the dialog, on a dialog made from template 405. loadArticleTable fills the
   working copy and both columns, narrows the dialog and shows page 1 (0 when memory is short);
   readArticleTablePage takes the shown page's fields into the working copy; storeArticleTable
   writes the copy back where it differs (1 when an article changed) and disposes of it;
   copyArticleTableText puts the table on the clipboard; articleTableFilter answers F5 with it
   and passes other events to the common dialog filter. */
int loadArticleTable(DialogPtr dialog);
void showArticleTablePage(DialogPtr dialog, short page);
void readArticleTablePage(DialogPtr dialog);
int storeArticleTable(DialogPtr dialog);
void disposeArticleTable(void);
void copyArticleTableText(DialogPtr dialog);
Boolean articleTableFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
short articleTablePage(void);       /* the page shown, from 1 */
short articleTableLastPage(void);

#endif
