/*
 * docfileinfo.h: the record of where a document file lives (FileInfo), which every PatDoc and
 * GarmentRec begins with.
 *
 * A FileInfo names a file by name, folder (directory id and volume) and the folder's path in
 * colon form (services/util/ospaths.h). A pattern file of a garment may be kept relative to the
 * garment's folder or to the application folder; locFlags say which, and folderPath then holds
 * the relative name.
 *
 * Owns the record, its copy and the record of a name alone; finding, resolving and naming files
 * belongs to the file layer (storage/files/fileinfo.h).
 */
#ifndef VESTAMO_PATMODEL_DOCFILEINFO_H
#define VESTAMO_PATMODEL_DOCFILEINFO_H

#include <stdint.h>

#include "platform/toolbox/types.h"

enum {
  kGarmentRelative = 1,  /* locFlags: relative to the current garment's folder */
  kAppRelative = 2,      /* locFlags: relative to the application folder */
  kLocResolved = 4       /* locFlags: found again by resolveFileInfoFolder, or given to an article */
};

struct FileInfo {
  Str255 name;          /* the file name without folder */
  int32_t dirID;        /* directory id of the folder; 0 for a document never saved */
  int32_t vRefNum;      /* volume of the folder (a 16-bit platform value, sign-extended) */
  Str255 folderPath;    /* colon form ending in ':'; for a relative location the relative name */
  int32_t fileRef;      /* reference of the file while the program keeps it open, else 0 */
  uint8_t noSaveAsk;    /* nonzero: closing the window asks no save question */
  uint8_t locFlags;     /* kGarmentRelative, kAppRelative, kLocResolved */
};

void copyFileInfo(FileInfo src, FileInfo *dst);

/* A name without folder or volume (a document never saved): the name, no folder, no flags. */
void setFileInfoName(FileInfo *info, ConstStringPtr name);

#endif
