/*
 * osdialogs.h: the open, save and folder dialogs with the file types of each document kind,
 * the conversion of a chosen path into a file location, and the registered owner.
 *
 * Each document kind (the kinds of the file layer) has a type filter: its description and
 * pattern, then "All" with "*.*", and a default extension. A save dialog of a kind whose default
 * is one of the programs' own extensions (GAR, PAT, MRK, GRL, DXF) replaces any other typed
 * extension by it, so a garment saved as "shirt.txt" becomes "shirt.GAR".
 *
 * The dialogs themselves are the toolbox dialogs of platform/winsvc/filedialog.h.
 *
 * Owns nothing; the last folder of the any-file dialog is the dialogs' own.
 */
#ifndef VESTAMO_SERVICES_UI_OSDIALOGS_H
#define VESTAMO_SERVICES_UI_OSDIALOGS_H

#include <stdint.h>

#include "platform/toolbox/types.h"
#include "platform/winsvc/filedialog.h"

struct FileReplyRec {
  uint8_t good;       /* 1 when a file was chosen */
  int16_t vol;        /* the folder as volume and directory */
  int32_t dirID;
  Str255 name;        /* the file's name */
};

/* Kinds of document (the file layer's numbers) */
enum {
  kFileKindPattern = 0, kFileKindGradeRules = 1, kFileKindMarker = 2, kFileKindPattern2 = 3,
  kFileKindGarment = 4, kFileKindGarment2 = 5, kFileKindText = 6, kFileKindDxf = 7,
  kFileKindHpgl = 10, kFileKindPlot = 11, kFileKindCut = 12, kFileKindVet = 13, kFileKindIba = 14,
  kFileKindPce = 15, kFileKindExp = 16, kFileKindExpPgs = 17, kFileKindImage = 18
};

/* The filter and default extension of the kind into the dialog record (the text in buf, which
   holds 200 bytes, and ext, 8 bytes); for plot and cut files the extension is the one of the
   name already in rec->file. Returns the filter's length up to its closing zero pair. */
int setFileDialogFilter(short kind, FileDialogRec *rec, char *buf, char *ext);

/* Nonzero when a file was chosen (the reply filled and good); 0 when cancelled; the error code
   after an internal message when the path cannot be turned into a reply. */
int runFileDialog(short kind, ConstStringPtr defaultName, FileReplyRec *reply, Boolean open);
/* The title the next file dialog shows instead of its own ("Name the new garment"); it holds
   for that one dialog. */
void setNextFileDialogPrompt(ConstStringPtr prompt);
int askOpenFile(short kind, FileReplyRec *reply);
int askSaveFile(short kind, ConstStringPtr defaultName, FileReplyRec *reply);
/* Any file, starting where this dialog was last confirmed. */
int askAnyFile(FileReplyRec *reply);
/* The chosen folder's path with a trailing '/' into name, and as volume and directory; 0 when
   cancelled or no path comes back. */
int browseForFolder(StringPtr name, int16_t *vol, int32_t *dirID);

/* A host path (an opening double quote cuts it at the next one) split into name (cut to 255)
   and folder; 0 with nothing set when the path is empty or its folder does not exist. */
int splitWinPath(const char *path, StringPtr name, int16_t *vol, int32_t *dirID);
int pathToFileReply(const char *path, FileReplyRec *reply);

#endif
