/*
 * garfile.h: the garment file (.GAR), one garment with its articles and sizes.
 *
 * In this order (big-endian fields of storage/files/primitives.h; a name is the stored form
 * of saveName/readName, a string a length-prefixed string):
 *
 *   #   FIELD                                   PRESENT
 *   1   header, tag 'GARW'                      always (storage/files/fileheader.h)
 *   2   L preview length P, P preview bytes     from 3100; the preview of the first
 *                                               article's pattern file, else P = 0
 *   3   garment texts 1, 2, 3                   always: three names
 *   4   L article count N, N article records    always; the last article of the list first
 *   5   L size count S, L base size, S names    always (the size flags are not stored)
 *   6   B garment option byte                   from 3016 (altSizesOn)
 *   7   alternate size lists 1 and 2            from 3016: B presence (0 none, 1 present),
 *                                               then L count C, L base, C names, C flag bytes
 *   8   the garment's own file reference        always
 *
 * File reference: string name, L volume, L directory id, string folder path, B location flags.
 *
 * Article record: file reference of its pattern file, name name, name second text,
 * L quantity, L value3, L flag word (value1), L quantity2 (from 3015, else 0), L pattern id.
 *
 * Counts are checked against the 80 size slots and the bytes left in the file before anything
 * is allocated, and a base size must name one of its list's sizes (0 for an empty list); a
 * damaged file is refused with a message (a damaged alternate list is left out).
 *
 * Routines return 1 when done and 0 after the failure was shown; the file stays open for the
 * caller to close, and after a failed read the caller disposes of the partly filled garment.
 */
#ifndef VESTAMO_STORAGE_GARFILE_GARFILE_H
#define VESTAMO_STORAGE_GARFILE_GARFILE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct FileInfo;

enum {
  kVerArticleQty2 = 3015,    /* article field quantity2 */
  kVerGarAltLists = 3016,    /* option byte and the two alternate size lists */
  kMsgNotGarFile = 40,       /* string list 1001: the tag is not a garment file's */
  kAskConvertOld = 13        /* string list 1001: convert an older file? */
};

/* Set when a pattern document's preview was written outside automatic saving; writeGarment
   clears it, closing the garment saves it first while it is set. */
extern uint8_t gPreviewChanged;
/* Set while a document is saved automatically: its preview then leaves gPreviewChanged alone,
   so an automatic save does not make the garment save itself. */
extern long gAutosaving;

/* Writes gCurGarment to the open file ref from position 0 and cuts the file behind it. */
int writeGarment(short ref);
/* Reads a garment file into gCurGarment; *converted becomes 1 when the file had an older
   version and the user agreed to convert it (the caller then writes it again). */
int readGarment(short ref, int *converted);
/* The garment's own file reference (the last field) into gCurGarment's FileInfo. */
int readGarmentFileInfo(short ref);

/* A file reference record */
int writeFileInfoRec(const FileInfo *info, short ref);
int readFileInfoRec(FileInfo *info, short ref);

#endif
