/*
 * autosave.h: the automatic save of a pattern document into a hidden file beside it, and the
 * offer to take that file's contents when the document is opened again.
 *
 * The autosave file lies in the document's own folder and is named "~" and the document's
 * name (cut to 255 characters, the last four of a ".XXX" extension kept). It is a pattern
 * document of type 'PATT', creator 'DAVU', written by writePatDoc and marked invisible. It
 * lives from a document's first automatic save until the document is closed, reverted or saved
 * under another name; it survives a crash, which is what recovery is for. A plain save leaves
 * it, older than the document, so it is not offered; nor is an autosave this user did not
 * make (a link, or a file of another user's under that name).
 *
 * The idle work of the event loop decides when to save (an interval, the changed flag and the
 * time of the last automatic save); a failed save leaves the flag set, so the next interval
 * tries again. Open and delete errors are not shown while saving automatically.
 *
 * Owns nothing; the flag and the time are fields of the document's state record.
 */
#ifndef VESTAMO_STORAGE_COMMANDS_AUTOSAVE_H
#define VESTAMO_STORAGE_COMMANDS_AUTOSAVE_H

#include <stdint.h>

#include "platform/toolbox/types.h"
#include "storage/files/fileinfo.h"

struct PatDoc;

enum {
  kRecoveryAlertId = 511,   /* ^0 message 72: take the automatically saved version? */
  kMsgUseAutosave = 72,
  kRecoveryUseAutosave = 1, /* items of alert 511 */
  kRecoveryCancel = 2,
  kRecoveryUseSaved = 3,
  kSaveMenuId = 1002,       /* the File menu and its Save item */
  kSaveMenuItem = 6
};

Boolean needsAutosave(PatDoc **doc);          /* the changed-since-autosave flag; nil: 0 */
void setNeedsAutosave(PatDoc **doc, Boolean on);
uint32_t lastAutosaveTime(PatDoc **doc);      /* seconds of the clock; 0 for nil */
/* The document's time of its last automatic save set to now: a document just opened or saved
   waits a whole interval before it is saved automatically. */
void stampAutosaveTime(PatDoc **doc);

/* Writes the autosave file of doc, which must be gCurPatDoc, when the File menu's Save is
   enabled for it. */
void autosavePatDoc(PatDoc **doc);
/* The same write without asking the menu (for a document that is not the front one): quiet,
   and with the changed-since-autosave flag and the time as after autosavePatDoc. doc must be
   gCurPatDoc; 1 when written, 0 also for a document without a file. */
int writePatDocAutosave(PatDoc **doc);
/* Writes the autosave file of the document whose file info is given with writer, through a
   temporary file (docfiles.h), with the document's permissions, and marks it invisible. Under
   the autosave name nothing but this user's own earlier autosave is written over: anything
   else is deleted first, and when it cannot be, nothing is written. 1 when written. */
int writeAutosaveFile(FileInfo info, int kind, int bufMode, int (*writer)(short ref));
int getAutosaveLocation(FileInfo info, StringPtr nameOut, short *volOut, long *dirIDOut);
/* Deletes, quietly, the autosave file of a location and what a killed autosave of it left
   (its temporary files of programs no longer running). */
void deleteAutosaveAt(FileInfo info);
void deleteAutosaveFile(PatDoc **doc);  /* deleteAutosaveAt of the document's location */
/* Before a document file is opened: 1 go on opening, 0 the user cancelled. */
int checkAutosaveRecovery(const FileInfo *info);
short askUseAutosave(void);                   /* the item of alert 511 */

/* ---- Untitled documents at a termination request ----
   An untitled document has no folder for an autosave file. When the session ends, a changed
   one is written into the folder "Autosave" of the user's preferences folder (made, private,
   when missing), under its window's title with the program's extension (".PAT", ".MRK"), a
   number added when that name is taken. The next start offers every such file of the
   program's extension back (alert 515, message 98 with the file's name as ^1): Recover hands
   the file to openKept, which opens it as an untitled, changed document (1 when open), and the
   file is deleted once it is open; Later leaves it for the next start; Delete deletes it. */
enum {
  kKeptAlertId = 515,
  kMsgKeptUntitled = 98,
  kKeptRecover = 1, /* items of alert 515 */
  kKeptLater = 2,
  kKeptDelete = 3
};
/* 1 when written (quietly: nothing is shown, as for any autosave). */
int keepUntitledDoc(ConstStringPtr title, const char *zExt, int kind, int bufMode,
                    int (*writer)(short ref));
/* The number of documents opened. */
int offerKeptUntitledDocs(const char *zExt, int (*openKept)(ConstStringPtr name, short vol, long dirID));

extern long gAutosaveCount;    /* calls of autosavePatDoc that wrote a file */

#endif
