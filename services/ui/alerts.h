/*
 * alerts.h: internal messages, error messages by number and the fatal alert.
 *
 * Every user-visible message is a numbered text of a string list in the resource file, shown in
 * one of a few alert templates:
 *
 *   ALERT   SHOWS                                            STYLE   FILTER
 *   500     fatal error, ^0 the error number                 2       none
 *   502     error (^0 entry of list 1000, ^1 the parameter)  2       alertFilter
 *           internal ("Internal Message:", ^1 and ^2 texts)   3       alertFilter
 *           error number (^0 entry 24, ^1 the number)         4       none
 *   509     error in the second style (marker: 512)          1       none
 *
 * The styles 1 to 4 are the toolbox's four alert calls (plain, stop, note, caution), each with
 * its icon. Every alert is first placed by positionDialogRes (dialogrunner.h).
 *
 * Each call is also recorded in a small log (alertLog...), the record of what was shown that
 * tests read. When no resource file is open at all (a library used without its program), nothing
 * can be shown: the message is logged and written to standard error instead, so nothing a caller
 * reports is lost.
 *
 * gQuietAlerts silences errorMessage and errorMessageNote while the program works on its own
 * (automatic saving, closing and reopening report their outcome themselves); internal messages
 * still show. gQuietNumberAlerts silences errorNumberAlert during imports and garment work.
 *
 * Owns the message log, the two quiet switches, gAlertNoYield, the shared parameter buffer and
 * the fatal-quit hook. Texts are length-prefixed strings.
 */
#ifndef VESTAMO_SERVICES_UI_ALERTS_H
#define VESTAMO_SERVICES_UI_ALERTS_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/types.h"

/* Template and string list numbers of the alert family */
enum {
  kFatalAlertId = 500,
  kErrorAlertId = 502,
  kQuestionAlertId = 503,          /* button 1 is the affirmative one */
  kQuestionReverseAlertId = 504,   /* button 2 is the affirmative one */
  kErrorNoteAlertId = 509,
  kMarkerErrorNoteAlertId = 512,
  kMessageDialogId = 400,
  kErrorStrList = 1000,
  kMessageStrList = 1001,
  kPromptStrList = 1005,
  kBeepStrList = 1006
};

/* Entries of the error string list the family itself uses */
enum {
  kErrOutOfMemoryNumber = 3,   /* out of memory (with a number) */
  kErrNoMemoryAtStart = 5,
  kErrWithNumber = 24,         /* a failure with an error number */
  kErrNoFPU = 25,
  kErrMemAfterCommand = 38     /* memory ran out during the last command */
};

extern long gQuietAlerts;          /* nonzero: errorMessage and errorMessageNote show nothing */
extern uint8_t gQuietNumberAlerts; /* nonzero: errorNumberAlert shows nothing */
/* Nonzero: the yielding dialog filter (yieldingAlertFilter, dialogrunner.h) does not yield, so
   a worker thread stays parked while the dialog or alert is up. */
extern uint8_t gAlertNoYield;

/* Ends the program after a fatal alert. Start-up installs the quit sequence that closes the
   documents; the default ends the process with a failure status at once. Returns only when the
   user cancelled the quit, with 0. */
typedef int (*FatalQuitProcPtr)(void);
extern FatalQuitProcPtr gpFatalQuit;

/* Puts the tool's current cursor back after an alert. The tools install it; the default keeps
   the arrow that the alert set. */
extern void (*gRestoreToolCursor)(void);

/* Reports an internal inconsistency ("Internal Message:" and the text); the program goes on. */
void internalMessage(ConstStringPtr text);
/* The same for a C string (cut at 255 bytes). */
void internalMessageC(const char *text);
/* The same with a second text behind the first. */
void internalMessage2(ConstStringPtr text1, ConstStringPtr text2);

/* Shows entry n of the error string list with param as its parameter; a negative n shows the
   parameter as an internal message instead. Nothing while gQuietAlerts is set. */
void errorMessage(short n, ConstStringPtr param);
/* The same in the second style (alert 509; 512 in marker), without key filter. */
void errorMessageNote(short n, ConstStringPtr param);
/* "The operation failed with an error number" and the number, unless gQuietNumberAlerts. */
void errorNumberAlert(long number);

/* Shows alert template alertId in style 1 to 4 with alertFilter and answers the item chosen;
   other styles show nothing and answer 0. A missing template is fatal. While it is up,
   gCurDialogId is alertId. */
short showAlertKind(short alertId, short style);

/* Runs alert template alertId in style 1 to 4 with the filter (nil: the standard one), placed
   first; 0 for another style, -1 when the template is missing or damaged. */
short styledAlert(short alertId, short style, ModalFilterProcPtr filter);
/* The fatal alert with the number, then gpFatalQuit. */
void fatalErrorAlert(long number);

/* ---- The message log: what was shown, for tests ---- */

enum {
  kAlertLogInternal = 1,   /* internalMessage, internalMessage2 */
  kAlertLogError = 2,      /* errorMessage with n >= 0 */
  kAlertLogNote = 3,       /* errorMessageNote with n >= 0 */
  kAlertLogNumber = 4,     /* errorNumberAlert */
  kAlertLogFatal = 5,      /* fatalErrorAlert */
  kAlertLogOwn = 6         /* an alert a caller fills and shows itself (alertLogRecordOwn) */
};

struct AlertLogRec {
  short kind;              /* kAlertLog... */
  short entry;             /* error list entry for errors and notes, 0 otherwise */
  Str255 text;             /* the parameter, the internal text (both texts of internalMessage2)
                              or the number in decimal */
};

long alertLogCount(void);                          /* messages recorded since the last clear */
Boolean alertLogGet(long index, AlertLogRec *out); /* 0 when index is not among the kept ones */
void alertLogClear(void);
/* Records an alert that its caller fills (ParamText) and shows itself, like the family's own:
   entry is the caller's number for it (the entry of its first text), the two texts are kept
   joined. */
void alertLogRecordOwn(short entry, ConstStringPtr text1, ConstStringPtr text2);

/* Entries of the string lists say where their parameter goes with their own "^0" or "^1"
   ("^0 cannot be used as a file name: …"). An alert's ^0 is the entry itself and is not
   expanded again, so the parameter is put into the entry's text; 1 when the entry had a place
   for it (the caller then leaves the alert's own parameter empty). The text is cut at 255
   characters. */
Boolean placeAlertParam(StringPtr text, ConstStringPtr param);

/* ---- Shared by the alert family's files ---- */

/* True when a resource file is open, so that templates and string lists can be shown. */
Boolean alertsCanShow(void);

/* The drawing state of the current port, kept around alerts that can appear over a pattern
   window: origin and clip are saved, then set to (0, 0) and the port rectangle. */
struct AlertPortState {
  void *port;              /* the port, nil when none was current */
  void *clip;              /* its clip region (a region handle) */
  short h, v;              /* its origin */
};
void keepPortForAlert(AlertPortState *state);     /* also sets the arrow cursor */
void restorePortAfterAlert(AlertPortState *state); /* also puts the tool's cursor back */

#endif
