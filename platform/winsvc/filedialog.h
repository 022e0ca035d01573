/*
 * filedialog.h: the open, save and folder dialogs, as toolbox dialogs (template 7100 of the
 * program's resource file).
 *
 * The dialog shows the folder it stands in, a list of its subfolders (ending in "/", with ".."
 * for the folder above) and of the files that match the chosen type, a name field and the type
 * pop-up built from the filter. Files whose Finder flags say invisible, and names starting with
 * a dot, are not listed. Keys: Return opens the selected folder, or takes the name typed (or the
 * selected file); Escape or Command-period cancels; the up and down arrows move through the
 * list. A double click opens a folder or takes a file. The folder of the last confirmed dialog
 * is where the next one starts unless the caller names one.
 *
 * A typed name is a path from the folder shown ("sub/shirt.PAT"), or from the root when it
 * starts with "/"; when its folder is not there, a note (template 7103, ^0 the folder) says so
 * and the name stays to be corrected.
 *
 * A save dialog with kFdOverwritePrompt asks before an existing file is replaced (template
 * 7101); an open dialog with kFdFileMustExist takes only names of existing files.
 *
 * Owns the last folder of the run.
 */
#ifndef VESTAMO_WINSVC_FILEDIALOG_H
#define VESTAMO_WINSVC_FILEDIALOG_H

#include <stdint.h>

#include "platform/toolbox/windows.h"

enum { kFileDialogId = 7100, kReplaceAlertId = 7101, kFileTypeMenuId = 7100, kNoFolderAlertId = 7103 };

enum {
  kFdSave = 0x01,            /* a save dialog (else open) */
  kFdOverwritePrompt = 0x02, /* ask before replacing */
  kFdFileMustExist = 0x04,
  kFdPickFolder = 0x08,      /* the folder browser: takes the folder shown */
  kFdNoChangeDir = 0x10,     /* the last folder is not remembered */
  kFdForceExtension = 0x20   /* a save's name always ends in defExt: another short extension
                                typed is replaced, before the replace question is asked */
};

struct FileDialogRec {
  const char *filter;        /* pairs of description and pattern ("*.pat;*.plt"), each ended by
                                a zero byte, the list by a second one; nil: every file */
  int filterIndex;           /* from 1; out: the type chosen */
  char file[260];            /* in: the proposed name (save); out: the chosen path */
  const char *initialDir;    /* nil: where the last dialog ended, else the current folder */
  const char *title;         /* nil: "Open", "Save As" or "Choose a Folder" */
  const char *defExt;        /* added to a typed name without an extension; nil: none */
  uint32_t flags;            /* kFd... */
  int fileOffset;            /* out: where the name starts in file */
  int extOffset;             /* out: where its extension starts (behind the dot), 0 for none */
};

/* Redraws a window behind a file dialog on its update event. The program installs its own;
   the default marks the window drawn. */
extern void (*gFileDialogBackUpdate)(WindowPtr window);

/* true with file filled when the user confirmed; false when cancelled (or the dialog cannot be
   made: no template). */
bool runToolboxFileDialog(FileDialogRec *rec);

/* The folder where the next dialog starts (empty before the first one). */
const char *lastDialogFolder(void);

#endif
