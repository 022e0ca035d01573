/*
 * docfileinfo.cpp: copying a document's file record and recording a name alone (see
 * docfileinfo.h).
 */
#include "patmodel/docfileinfo.h"

#include <string.h>

void copyFileInfo(FileInfo src, FileInfo *dst) { *dst = src; }

void setFileInfoName(FileInfo *info, ConstStringPtr name) {
  if (name != info->name) memmove(info->name, name, name[0] + 1u);
  info->dirID = 0;
  info->vRefNum = 0;
  info->folderPath[0] = 0;
  info->locFlags = 0;
}
