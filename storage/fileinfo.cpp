/*
 * fileinfo.cpp: copying file locations (provisional; see fileinfo.h).
 */
#include "storage/fileinfo.h"

void copyFileInfo(FileInfo *dst, FileInfo src) { *dst = src; }
