/*
 * aehandlers.h: the handlers of the system's requests: open the application, open documents,
 * quit.
 *
 * PROVISIONAL, partly: the about box and the printing of documents come with the high-level
 * events module. What is here: opening the application dismisses the splash; opening documents
 * dismisses it and opens each file dropped on the frame (or named on the command line) in
 * turn; quitting runs doQuit with its save questions. Printing documents has no handler yet,
 * so the layer reports the request as not handled.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_SHELL_APP_AEHANDLERS_H
#define VESTAMO_SHELL_APP_AEHANDLERS_H

void installAEHandlers(void);

#endif
