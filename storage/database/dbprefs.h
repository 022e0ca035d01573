/*
 * dbprefs.h: the database folder preferences read at start.
 *
 * PROVISIONAL. The transfer files in the database folder come with the database module; until
 * then there is no folder setting to read, and readDbPreferences leaves gDbFolderSet at 0 (no
 * database folder chosen), which is what a machine without one gives. It says nothing.
 *
 * Owns gDbFolderSet.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBPREFS_H
#define VESTAMO_STORAGE_DATABASE_DBPREFS_H

extern unsigned char gDbFolderSet;   /* nonzero once a database folder is known */

void readDbPreferences(void);

#endif
