/*
 * fileinfo.h: where a document file lives (FileInfo) and the colon-form folder paths.
 *
 * A FileInfo names a file by name, folder (directory id and volume) and the folder's path in
 * colon form (services/util/ospaths.h). A pattern file of a garment may be kept relative to the
 * garment's folder or to the application folder; locFlags say which, and folderPath then holds
 * the relative name. PatDoc and GarmentRec begin with their FileInfo.
 *
 * The record itself lives with the documents that hold it (patmodel/docfileinfo.h); this file
 * owns the application-folder globals and the location routines; the files themselves are opened
 * in docfiles.h, names are judged in filenames.h.
 */
#ifndef VESTAMO_STORAGE_FILES_FILEINFO_H
#define VESTAMO_STORAGE_FILES_FILEINFO_H

#include "patmodel/docfileinfo.h"
#include "platform/toolbox/types.h"

struct PatDoc;


/* Where the program's default folder is and whether files can exchange their contents,
   recorded once at start-up by initFileGlobals. The volume is a 16-bit volume number,
   sign-extended. gCanExchangeFiles decides whether a save exchanges the temporary file with
   its target (safesave); it is 0 when the layer has no capability query (gHasGestalt), and no
   query is made then. */
extern int32_t gAppVolume;
extern int32_t gAppDirID;
extern Str255 gAppFolderPath;
extern uint8_t gCanExchangeFiles;
void initFileGlobals(void);

/* Filling and comparing records */
int setFileInfo(FileInfo *info, ConstStringPtr name, long volOrWD, long dirID);
void setFileInfoFolderFlags(FileInfo *info, ConstStringPtr name, long vol, long dirID);
Boolean equalFileInfo(FileInfo a, FileInfo b);
/* The same file: equal records, or two names (a link, another spelling) of one file on disk,
   told by its device and inode. 0 when either file cannot be found. */
Boolean sameFileOnDisk(FileInfo a, FileInfo b);
Boolean docHasNoFile(PatDoc **doc);
Boolean isGarmentRelative(const FileInfo *info);
Boolean isAppRelative(const FileInfo *info);

/* Names and paths of a record */
void getFileInfoName(FileInfo info, StringPtr out);
void getFileInfoPathName(FileInfo info, StringPtr out);
void getFileInfoFolderPath(FileInfo info, StringPtr out);
void docWindowTitle(FileInfo info, StringPtr out);
char *curDocWinPath(void);  /* a pointer block the caller frees; nil without a document */

/* Finding files again */
void resolveFileInfoDir(FileInfo info, StringPtr nameOut, short *volOut, long *dirIDOut);
OSErr resolveFileInfoFolder(FileInfo *info, StringPtr nameOut, short *volOut, long *dirIDOut,
                            short vol, long dirID, Boolean *moved);
long checkPatFile(ConstStringPtr name, short vol, long dirID);  /* 0, 11, 12, 13, 19 or code */
long locatePatFile(ConstStringPtr name, short vol, long dirID, Boolean search, long *dirIDOut);

/* Colon paths and the platform's folders */
void pathFromDirID(long dirID, short vol, StringPtr out);
void dirIDFromWDRefNum(long wd, long *dirIDOut, short *volOut);
OSErr pathToVolDir(StringPtr path, short *volOut, long *dirIDOut);  /* converts path in place */
void lastPathComponent(ConstStringPtr src, StringPtr dst);
Boolean hasPathPrefix(ConstStringPtr path, ConstStringPtr prefix);
void appendPStr(StringPtr a, ConstStringPtr b);  /* cut at 255 characters */

#endif
