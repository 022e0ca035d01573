/*
 * dbprefs.h: the database preferences read at start: the DB folder that receives the transfer
 * files and the DB root that is taken off the garment paths written into them.
 *
 * The file is entry 7 of string list 1003 in the user's application-data folder. The programs
 * only read it; whoever sets up the site writes it. Its layout:
 *
 *   OFFSET  SIZE    DESCRIPTION
 *   0       1       L1, length of the DB folder path
 *   1       L1      the DB folder path (colon form or host form; converted before use)
 *   1+L1    1       L2, length of the DB root path
 *   2+L1    L2      the DB root path (host form, as the transfer files carry paths)
 *
 * Bytes after the second path are ignored. A file too short for either path is reported as
 * damaged (" File corrupted. Do set the DB Preferences.") and leaves the paths read so far.
 *
 * Owns gDbFolderPath, gDbRootPath and gDbFolderSet.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBPREFS_H
#define VESTAMO_STORAGE_DATABASE_DBPREFS_H

#include "platform/toolbox/types.h"

enum {
  kDbPrefsNameList = 1003,  /* string list of the file's name */
  kDbPrefsNameEntry = 7
};

extern Str255 gDbFolderPath;         /* empty: no DB folder is set */
extern Str255 gDbRootPath;           /* empty: no prefix is taken off the paths */
extern unsigned char gDbFolderSet;   /* nonzero once a DB folder is known */

/* Reads the file quietly when it is there (a missing file leaves both paths as they were). */
void readDbPreferences(void);
/* Reads the preferences from the file's bytes (the part of readDbPreferences after the read). */
void parseDbPreferences(const unsigned char *aBytes, long nBytes);

#endif
