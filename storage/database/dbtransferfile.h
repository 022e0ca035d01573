/*
 * dbtransferfile.h: the transfer files of the DB folder, as both programs write them: the
 * transfer text they are built in, writing one file whole, finding the DB folder, taking the
 * DB root off a path, and waiting for the server side to take a former file away.
 *
 * Transfer files are tab-separated text lines ended by a line feed. A field that itself holds
 * a tab, a CR or a LF would add fields or lines, so such a text stops the export before any
 * file is written (transferFieldIsClean).
 *
 * A file is written under a temporary name in the DB folder and then renamed into place, so
 * the server side never finds half a file.
 *
 * Names the marker side uses for the same routines: the same.
 *
 * Owns the transfer text (gTransferText, gTransferLen) and the DB folder's place
 * (gTransferVol, gTransferDir); the preferences are dbprefs's, the programs' own files and
 * lines their exports'.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBTRANSFERFILE_H
#define VESTAMO_STORAGE_DATABASE_DBTRANSFERFILE_H

#include <stddef.h>
#include <stdint.h>

#include "platform/toolbox/types.h"

enum {
  kTransferTextStep = 1024,     /* the transfer text starts at, and grows by, this many bytes */
  kTransferWaitTicks = 300,     /* how long a former transfer file may take to go (5 s) */
  kErrTransferFieldUnsafe = 2552  /* error list entry: ^0 the article's quoted name */
};

extern Handle gTransferText;   /* nil when no text is being built */
extern long gTransferLen;      /* bytes used in it */
extern int16_t gTransferVol;   /* the DB folder */
extern int32_t gTransferDir;

/* ---- The transfer text ---- */

/* A new empty text of kTransferTextStep bytes; 0 when memory is short (gMemFailed set). */
int newTransferText(void);
/* Appends length bytes of text; 0 when the text cannot grow. */
int appendTransferText(const char *text, long length);
int appendTransferTextC(const char *text);
void freeTransferText(void);
/* True when text holds no tab, CR or LF (nil counts as empty). */
int transferFieldIsClean(const char *text);

/* ---- Files ---- */

/* Writes the transfer text as the file name (document kind, kTextFileKind for text) in the
   folder: 1, or 0 after the file layer showed why (nothing replaced then). */
int writeDbTransferFile(int kind, ConstStringPtr name, short vol, long dirID);
/* Turns path in place into a host path and finds the folder's volume and directory: 1, or 0
   when it names no existing folder. */
int folderPathToSpec(StringPtr path, short *vol, long *dirID);
/* Finds the DB folder (gDbFolderPath) into gTransferVol and gTransferDir, and its host path into
   zHostPath (nCap bytes): 1, or 0 when it is not set or not there (nothing shown). */
int findDbFolder(char *zHostPath, size_t nCap);
/* Waits until the file is gone from the folder, at most kTransferWaitTicks from the first look:
   1 when it is not (or no longer) there, 0 when it stayed. */
int waitForTransferFileGone(ConstStringPtr name, short vol, long dirID);
/* One pause of the wait: the default lets input be taken for a tenth of a second; tests step
   the test clock instead. */
extern void (*gTransferPollStep)(void);

/* ---- Paths ---- */

/* When the first prefixLength characters of path equal those of prefix, removes them and
   returns 0; otherwise leaves path and returns 1. An empty prefix matches nothing. */
int stripPrefix(StringPtr path, ConstStringPtr prefix, long prefixLength);
/* stripPrefix with gDbRootPath. */
int stripDbRootFolder(StringPtr path);

#endif
