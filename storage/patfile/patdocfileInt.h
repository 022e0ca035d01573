/*
 * patdocfileInt.h: what the reader and the writer of the pattern document share.
 */
#ifndef VESTAMO_STORAGE_PATFILE_PATDOCFILEINT_H
#define VESTAMO_STORAGE_PATFILE_PATDOCFILEINT_H

#include <stdint.h>

/* Shows that the file is damaged (error 10 of string list 1000); 0. */
int refuseDamagedDoc(void);

struct SectionIndexEntry;
struct SectionIndexList;

/* The largest id a pattern read from a file may have: the document's next id must lie past
   every id it holds, and none lies past the largest. */
enum : int32_t { kMaxReadPatId = 0x7ffffffe };

/* 1 when the mark is where the record of e ends. */
bool endsAtEntry(const SectionIndexEntry &e, short ref);
/* Sets the mark behind the last record of l (nothing for an empty list); 1 or 0. */
int seekBehindList(const SectionIndexList *l, short ref);
/* Take the object at the head of the document's list out again and dispose it, with what
   was noted of it in the pending links. */
void dropHeadPat(void);
void dropHeadImage(void);
void dropHeadAnnot(void);
/* Shows that a pattern of the file was left out and marks the document incomplete, so that
   it is never saved over its file. */
void showPatNotRead(void);
/* Skips the preview block that follows the header of a file of that version; 1 or 0. */
int skipPreviewBlock(long version, short ref);

/* Flags kept in files: selection, marks and the placeholder bit are the session's. */
enum {
  kConstrFileLocked = 0x10,
  kImageFileFlags = 0x10 | 0x40,   /* locked, attached */
  kAnnotFileFlags = 0x10 | 0x40 | 0x80  /* locked, rotated, attached */
};

#endif
