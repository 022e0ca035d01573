/*
 * doccommands.h: the pattern and garment document commands that start-up, the event loop and
 * quit call: closing every pattern window, closing the garment, opening files given by path,
 * and the automatic save of the front document.
 *
 * PROVISIONAL. The document commands come with the file-command module. Until then no garment
 * and no pattern window can be open, and the calls answer what that state gives:
 *   - closeAllPatWindows, closeGarment: nothing to close, 1 (not cancelled);
 *   - closeDocWindow: nothing to close;
 *   - isGarmentOpen: 0; checkNotAlreadyOpen: 1 (no document is open, so neither is this one);
 *   - openGarmentCmd, openGarmentFile, openPatternFile: cannot open anything yet; they say so
 *     on standard error ("... cannot be opened yet") with the file's name, and answer 0, so
 *     the caller goes on as after a failed open;
 *   - needsAutosave: 0 (no document records changes yet); lastAutosaveTime: 0 (never);
 *     autosavePatDoc: counted.
 * Every open attempt is counted, so tests can see what reached the commands.
 *
 * Owns the counts.
 */
#ifndef VESTAMO_STORAGE_COMMANDS_DOCCOMMANDS_H
#define VESTAMO_STORAGE_COMMANDS_DOCCOMMANDS_H

#include <stdint.h>

#include "platform/toolbox/windows.h"
#include "storage/files/fileinfo.h"

struct PatDoc;

int closeAllPatWindows(void);            /* 0 when the user cancelled */
int closeGarment(void);                  /* 0 when the user cancelled */
void closeDocWindow(WindowPtr window);
int isGarmentOpen(void);
int openGarmentCmd(void);                /* 0 when none was opened (or the user cancelled) */
int openGarmentFile(FileInfo *info);     /* 1 when the garment is open */
int openPatternFile(FileInfo *info);     /* 1 when the document is open in its window */
int checkNotAlreadyOpen(const FileInfo *info); /* 0 (after telling the user) when it is open */

int needsAutosave(PatDoc **doc);
uint32_t lastAutosaveTime(PatDoc **doc);   /* seconds of the clock; 0 before the first */
void autosavePatDoc(PatDoc **doc);

extern long gOpenAttemptCount;   /* calls of openGarmentCmd, openGarmentFile, openPatternFile */
extern long gAutosaveCount;      /* calls of autosavePatDoc */

#endif
