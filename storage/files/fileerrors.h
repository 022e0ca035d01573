/*
 * fileerrors.h: turning file manager result codes into the numbered messages of the file
 * layer.
 *
 * reportFileError is the one place that chooses the message for a failed open, read, write,
 * close or volume flush (entries of string list 1000, shown through the alert family of
 * services/ui). The layer's own internal messages ("Create File Error: ", ...) go through the
 * two helpers below, so that every message of the layer stays silent while gQuietAlerts is set
 * and every failure leaves its code in gLastFileErr.
 *
 * The alerts themselves belong to services/ui/alerts.h.
 */
#ifndef VESTAMO_STORAGE_FILES_FILEERRORS_H
#define VESTAMO_STORAGE_FILES_FILEERRORS_H

#include "platform/toolbox/types.h"

/* Entries of the error string list 1000 that the file layer shows */
enum {
  kErrDiskFull = 6,
  kErrWriteProtected = 7,
  kErrFileLocked = 8,
  kErrWriteFailed = 9,
  kErrReadFailed = 10,
  kErrFileNotFound = 11,
  kErrNoSuchVolume = 12,
  kErrFolderNotFound = 13,
  kErrNoFolderAccess = 35,
  kErrFileBusy = 40,
  kErrNoReadAccess = 41,
  kErrCannotReplace = 44,
  kErrNoFolderWrite = 69
};

void reportFileError(long code, int op, ConstStringPtr name, short vol, long dirID);

/* The layer's message helpers: silent while gQuietAlerts is set. */
void fileErrorMessage(short n, ConstStringPtr param);
/* For a code with a plain reason: the reason as a sentence, then text (its ": " dropped) and
   the code in brackets ("The disk is full (Write Error -34)."); otherwise text followed by the
   code in decimal. */
void fileInternalMessage(const char *text, long code);
void codeMessageText(const char *text, long code, StringPtr out);  /* the same text, built */
/* The plain reason a result code stands for ("the disk is full"), which the coded messages
   lead with; nil for a code without one. */
const char *fileErrorReason(long code);

#endif
