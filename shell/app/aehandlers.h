/*
 * aehandlers.h: the handlers of the system's requests (high-level events of class 'aevt').
 *
 * Open application dismisses the splash and offers back the untitled pattern documents the
 * last session kept at its end (autosave.h; once a run, a recovered one asks for a garment
 * when none is open). Open documents dismisses it and opens the files of
 * the request garment first: the first garment file (".GAR") of the list closes the current
 * garment (the user may cancel, which opens no garment) and opens in its place; without a
 * garment file and without an open garment the open-garment command asks for one. With a
 * garment open, every pattern document (".PAT") of the list opens in its own window, unless it
 * is open already; a further garment file gives message 15, a grade-rule file (".GRL")
 * message 16, any other file with a file type message 17, and files without a type are
 * passed over; then the kept untitled documents are offered as above. Print documents is accepted and does nothing. Quit runs doQuit with its save
 * questions and answers 0 whether or not the user cancelled.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_SHELL_APP_AEHANDLERS_H
#define VESTAMO_SHELL_APP_AEHANDLERS_H

#include "platform/toolbox/highlevel.h"

/* Installs the program's four handlers (gAppHooks; design's below by default) after the
   capability query; failures are internal messages and start-up goes on. */
void installAEHandlers(void);

OSErr handleOpenApp(const AppleEvent *event, AppleEvent *reply, long refCon);
OSErr handleOpenDocs(const AppleEvent *event, AppleEvent *reply, long refCon);
OSErr handlePrintDocs(const AppleEvent *event, AppleEvent *reply, long refCon);
OSErr handleQuitApp(const AppleEvent *event, AppleEvent *reply, long refCon);

/* 0 when the handler read every required parameter, errAEParamMissed when it left one, or the
   attribute query's own error. */
OSErr checkRequiredParams(const AppleEvent *event);

/* The request's documents (its direct object, a list) and their count, with every required
   parameter read: noErr, or the first error (a failed parameter check or count is an internal
   message and leaves no list to dispose of). */
OSErr getRequestDocList(const AppleEvent *event, AEDescList *list, long *count);

#endif
