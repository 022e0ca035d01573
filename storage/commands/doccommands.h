/*
 * doccommands.h: the pattern document commands of design: closing a pattern window with the
 * save question, Save, Save As, Open and Revert, and closing every pattern window at quit.
 *
 * A document's file is opened when the document is opened or first saved and stays open for
 * reading and writing in its FileInfo's fileRef until its window closes; Save and Save As write
 * through a temporary file that then replaces the file's contents (storage/files/docfiles.h),
 * and open it again. A document read incomplete is saved under a new name, as Save As does.
 *
 * Pattern windows exist only while a garment is open: the File menu offers these commands only
 * then, and closing the garment closes every pattern window first (garmentcmds.h).
 *
 * The windows themselves are made and disposed by the shell's windows, reached through
 * gDocCmdHooks (cmdhooks.h). Results: 1 done, 0 not (after the file layer or a question has
 * told the user why, or the user cancelled).
 *
 * Owns nothing; the documents are the windows'.
 */
#ifndef VESTAMO_STORAGE_COMMANDS_DOCCOMMANDS_H
#define VESTAMO_STORAGE_COMMANDS_DOCCOMMANDS_H

#include <stdint.h>

#include "platform/toolbox/windows.h"
#include "storage/files/fileinfo.h"

struct PatDoc;

enum {
  kMsgAlreadyOpen = 65,      /* string list 1001: the file is open in a window already */
  kAskRevert = 2,            /* string list 1001: revert to the saved version? */
  kAskTargetVersion = 38,    /* string list 1001: save in the older version? */
  kBeepStateShown = 122      /* a saved state is on view: the window cannot close */
};

int closeDocWindow(WindowPtr window);       /* 1 closed, 0 kept open */
int closeWindowsFrom(WindowPtr window);     /* 1 when it and every window behind it closed */
int closeAllPatWindows(WindowPtr window);   /* 1 when no pattern window is left */
long savePatternCmd(WindowPtr window);
long saveAsPatternCmd(WindowPtr window);
long openPatternCmd(void);
long revertPatternCmd(WindowPtr window);

/* 1 when no pattern window shows that file (by location, or as the same file on disk: a link
   or another spelling); else message 65 and 0. */
int checkNotAlreadyOpen(const FileInfo *info);
WindowPtr findPatWindowForFile(const FileInfo *info);
/* Opens the pattern document file in a new, hidden window (gCurPatWindow); 1 when open. */
int openPatternFile(ConstStringPtr name, short vol, long dirID, FileInfo *info);

/* The marker forms of Save and of the two closes, used instead of the pattern forms when the
   running program is marker. Marker's files install them; until then each answers through
   notBuiltCmd (recorded, the "not available yet" beep, nothing done). */
struct MarkerDocCmds {
  long (*save)(WindowPtr window);
  int (*closeWindow)(WindowPtr window);
  int (*closeWindowsFrom)(WindowPtr window);
};
extern MarkerDocCmds gMarkerDocCmds;

/* The document's modified mark. */
Boolean patDocModified(PatDoc **doc);
void clearDocModified(WindowPtr window);

#endif
