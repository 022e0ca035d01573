/*
 * fileinfo.h: FileInfo, where a document file lives, kept in every document and article.
 *
 * PROVISIONAL. Only the record and its copy are declared, because the pattern model keeps file
 * locations in documents, garments and articles. The operations on file locations (names,
 * folder flags, opening) come with the file layer.
 *
 * Owns FileInfo.
 */
#ifndef VESTAMO_STORAGE_FILEINFO_H
#define VESTAMO_STORAGE_FILEINFO_H

#include <stdint.h>

#include "platform/toolbox/types.h"

/* Bits of FileInfo.flags */
enum { kFileInfoArticleCopy = 0x04 };  /* the copy an article keeps of its document's location */

struct FileInfo {
  Str255 name;        /* file name; empty for a document never saved */
  int32_t dirId;      /* directory reference; non-zero once the document has been saved */
  int16_t volume;     /* volume reference */
  Str255 folderPath;  /* path of the folder, as the file layer shows it */
  uint8_t flags;      /* kFileInfo... bits; the last field of the record */
};

/* Copies the whole record. */
void copyFileInfo(FileInfo *dst, FileInfo src);

#endif
