/*
 * garmentcopy.h: a self-contained copy of the current garment (Garment menu item 3): the
 * garment saved under a new name and folder, and every pattern file its articles use written
 * as a new file in that folder, named after the garment (NAME.pat, NAME-1.pat, ...).
 *
 * Afterwards the garment, its articles and the open pattern windows refer to the copies; the
 * old files stay on disk as they were (unsaved edits go into the copies only). A pattern file
 * shared by several articles is copied once. Nothing is written outside the chosen folder, and
 * an existing file there is replaced only when the user agrees.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_GARMENTCOPY_H
#define VESTAMO_DESIGN_GARMENTS_GARMENTCOPY_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct ArticleRec;
struct FileInfo;

/* Entries: errors 58 (no pattern copied) and 59 (some not found) of list 1000; question 183 of
   list 1001 (replace an existing file, its name follows) */
enum { kErrNoPatCopied = 58, kErrSomePatsMissing = 59, kAskReplaceCopyFile = 183 };

/* The command: the result of the last save of the garment file (nonzero on success), 0 when
   cancelled or when the garment file could not be written. */
long copyGarmentCmd(void);
/* Copies the articles' pattern files into the folder, named after base (a length-prefixed
   name without ".gar"). */
void copyArticlePats(ConstStringPtr base, short vol, long dirID);
/* The copy of one article's file (or the copy made already for its file): 1 when the article
   now refers to a copy. *count is the number of copies made, sources and copies their files;
   *nameNo the number of the next name (copyFileName), which a name declined also uses up;
   *missing is set when the article's pattern cannot be reached. */
int copyArticlePat(ArticleRec **article, ConstStringPtr base, short vol, long dirID,
                   int32_t *count, int32_t *nameNo, FileInfo *sources, FileInfo *copies,
                   int *missing);
/* The name of copy number n (0 the first): base.pat, then base-n.pat. */
void copyFileName(ConstStringPtr base, int32_t n, StringPtr out);
/* The name without a final ".gar" (any letter case). */
void dropGarmentExtension(StringPtr name);

#endif
