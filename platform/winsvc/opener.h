/*
 * opener.h: a file of the program (its HTML manual) shown in the user's web browser.
 *
 * The file is handed to xdg-open as one "file://" URL with the anchor behind "#": the path's
 * bytes other than letters, digits, "/", "-", ".", "_" and "~" are percent-encoded, and xdg-open
 * runs from an argument vector, never through a shell. The program does not wait for it (with
 * no desktop, xdg-open runs the browser it finds and ends only when that ends); a thread of its
 * own reaps it and keeps the status of one that failed (no browser found: 3) for the program to
 * take and tell the user at its next idle time.
 *
 * When VESTAMO_OPENER_LOG names a file, nothing is started: the argument vector is appended to
 * that file as one line (arguments separated by blanks), so tests can see what would have run.
 *
 * The only state kept is the count of xdg-open processes still running and the last failure.
 */
#ifndef VESTAMO_WINSVC_OPENER_H
#define VESTAMO_WINSVC_OPENER_H

#include <stddef.h>

enum OpenerResult {
  kOpenerStarted = 0,     /* xdg-open started (or the call recorded) */
  kOpenerNoFile = 1,      /* the file does not exist */
  kOpenerRefused = 2,     /* an anchor of other than letters, digits, "-" and "_" */
  kOpenerFailed = 3       /* xdg-open could not be started */
};

/* The URL of path (an absolute path) at anchor (nil or empty: none); false when it does not fit
   in nCap bytes or the anchor is refused. */
bool fileUrlWithAnchor(char *zUrl, size_t nCap, const char *zPath, const char *zAnchor);

/* Shows the file at the anchor in the browser. */
OpenerResult openFileAtAnchor(const char *zPath, const char *zAnchor);

/* The exit status of the last xdg-open that ended in failure since the last call; 0 when none
   did. Safe on any thread. */
int takeOpenerFailure(void);

/* Waits until every xdg-open started has ended. */
void awaitOpenerChildren(void);

#endif
