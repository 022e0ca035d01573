/*
 * nestserver.h: handing saved markers to an external automatic marker server that watches a
 * folder (the server folder of the nesting settings). The program never writes into that
 * folder: it closes the marker's window and starts the hand-over program that lies beside the
 * running program (kHandOverProgram), with three arguments: the marker's path, the server
 * folder and the name of the shortcut to make there (the marker's file name and ".lnk").
 *
 * The program is started with posix_spawn and an argument vector, never through a shell, and
 * inherits the program's working folder. None of the three strings may hold a quote or a
 * control character; the program's own path must fit; the server folder must be a folder the
 * user can write into. The window is closed before the start, and a start that fails is
 * reported; the commands tell how many markers were handed over and which were not.
 *
 * Owns these routines and the count of hand-overs started.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTSERVER_H
#define VESTAMO_MARKER_NESTING_NESTSERVER_H

#include <stdint.h>

#include "platform/toolbox/windows.h"

struct MrkDoc;

#define kHandOverProgram "vestamo-marker-server"

/* The server folder as a zero-terminated string the caller frees (DisposePtr), or nil after
   the missing-folder message. */
char *getServerFolder(void);

/* Results of one hand-over. */
enum {
  kHandOverRefused = 0,     /* a check refused it (its message shown, or silent when busy) */
  kHandOverStarted = 1,
  kHandOverNotClosed = 2,   /* the window stayed open: nothing was started */
  kHandOverFailed = 3       /* the window closed but the program could not be started */
};
/* Menu item 13 (with gCurMarker and gMarkerWindow): 1 when the marker was handed over, 0
   otherwise; the outcome is told to the user. */
int32_t sendMarkerToServer(MrkDoc **doc, WindowPtr window);
/* The same without the closing report: one of kHandOver... */
int32_t handMarkerToServer(MrkDoc **doc, WindowPtr window);
/* Menu item 14: every open marker; 1 when at least one was handed over. */
int32_t sendAllMarkersToServer(void);

/* Hand-over programs started and their ends (a test waits for them, with a limit in
   milliseconds): true when count of them have ended in time. */
int32_t handOversStarted(void);
bool waitForHandOvers(int32_t count, int32_t milliseconds);

#endif
