/*
 * alerts.h: internal messages and error messages by number.
 *
 * PROVISIONAL. The alert templates, string lists and the modal alert loop are not built yet.
 * Until they are, each call is recorded in a small log (readable by tests through the
 * alertLog... functions) and written to standard error, so that nothing a caller reports is
 * lost. The real routines replace the bodies; the names and arguments stay.
 *
 * Owns the message log. Texts are length-prefixed strings.
 */
#ifndef VESTAMO_SHELL_UI_ALERTS_H
#define VESTAMO_SHELL_UI_ALERTS_H

#include "platform/toolbox/types.h"

/* Reports an internal inconsistency ("Internal Message:" and the text); the program goes on. */
void internalMessage(ConstStringPtr text);
/* The same for a C string (cut at 255 bytes). */
void internalMessageC(const char *text);

/* Shows entry n of the error string list with param as its parameter; a negative n shows the
   parameter as an internal message instead. */
void errorMessage(short n, ConstStringPtr param);

/* ---- The message log (provisional, for tests) ---- */

enum {
  kAlertLogInternal = 1,   /* internalMessage */
  kAlertLogError = 2       /* errorMessage with n >= 0 */
};

struct AlertLogRec {
  short kind;              /* kAlertLogInternal or kAlertLogError */
  short entry;             /* error list entry for kAlertLogError, 0 otherwise */
  Str255 text;             /* the text or parameter as given */
};

long alertLogCount(void);                          /* messages recorded since the last clear */
Boolean alertLogGet(long index, AlertLogRec *out); /* 0 when index is not among the kept ones */
void alertLogClear(void);

#endif
