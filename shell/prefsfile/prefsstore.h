/*
 * prefsstore.h: where the preferences file of design lives, finding it (older names and
 * folders included) and writing it safely; the start and quit steps of the preferences.
 *
 * The current name is entry 5 of string list 1003, in the user folder (the per-user
 * application-data folder). Older releases used names 12, 15 and 16, in the user folder or the
 * preferences folder; such a file is read and then written under the current name (the old one
 * stays). An existing file is always replaced through a temporary file, never deleted first. A
 * file that cannot be read (newer than this program, or damaged) is reported once and renamed
 * aside before the next write, so that it is not lost.
 */
#ifndef VESTAMO_SHELL_PREFSFILE_PREFSSTORE_H
#define VESTAMO_SHELL_PREFSFILE_PREFSSTORE_H

#include "shell/prefsfile/prefsrec.h"

enum { kPrefsFolderUser = 0, kPrefsFolderFallback = 1 };

void findPrefsFolder(short *vol, long *dirID, int which);
Boolean hasFolderLookup(void);

PrefsHandle readPrefsFile(void);
void savePrefs(void);
void writeFreshPrefs(ConstStringPtr name, short vol, long dirID);
/* 0, or the file layer's code of the failed step (the old file is then intact). */
OSErr writePrefsFileAt(ConstStringPtr name, short vol, long dirID);

/* Lets the user pick a preferences file after alert 508: 1 with the file's place, 0 when the
   user cancelled. The file dialogs install it; the default answers cancelled. */
extern int (*gAskPrefsFileHook)(StringPtr name, short *vol, long *dirID);

/* Nonzero after a file was refused, until it was renamed aside by the next write. */
extern Boolean gPrefsFileRefused;

/* The start-up settings: the string-list and built-in defaults laid over the globals, the
   device list with its first entry, then the preferences file over all of it. */
void loadDesignPrefsAtStart(void);
/* The quit step: the globals into a record, written, disposed. */
void saveDesignPrefsAtQuit(void);
/* Installs the two above as the start and quit steps (startprefs.h). */
void installDesignPrefs(void);

#endif
