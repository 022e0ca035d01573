/*
 * patdocfileInt.h: what the reader and the writer of the pattern document share.
 */
#ifndef VESTAMO_STORAGE_PATFILE_PATDOCFILEINT_H
#define VESTAMO_STORAGE_PATFILE_PATDOCFILEINT_H

#include <stdint.h>

/* Shows that the file is damaged (error 10 of string list 1000); 0. */
int refuseDamagedDoc(void);

/* Flags kept in files: selection, marks and the placeholder bit are the session's. */
enum {
  kConstrFileLocked = 0x10,
  kImageFileFlags = 0x10 | 0x40,   /* locked, attached */
  kAnnotFileFlags = 0x10 | 0x40 | 0x80  /* locked, rotated, attached */
};

#endif
