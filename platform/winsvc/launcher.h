/*
 * launcher.h: starting another program from an argument vector, in a working folder of the
 * caller's choosing, without waiting for it to end.
 *
 * The program runs through posix_spawn, never through a shell: its path and each argument reach
 * the new process exactly as given, so no character in them is interpreted. The path must be
 * absolute (no search along PATH). Standard input and output of the child are /dev/null; its
 * environment is the program's. A thread of its own reaps each child when it ends;
 * launchWaitForChildren blocks until every child started so far has ended (for tests, and for
 * a caller that must know).
 *
 * This file keeps only the count of children not yet reaped.
 */
#ifndef VESTAMO_WINSVC_LAUNCHER_H
#define VESTAMO_WINSVC_LAUNCHER_H

enum LaunchResult {
  kLaunchStarted = 0,     /* the child runs */
  kLaunchBadProgram = 1,  /* no argument vector, or a program path that is not absolute */
  kLaunchNoFolder = 2,    /* the working folder is not a folder */
  kLaunchFailed = 3       /* posix_spawn refused (the error number through *errorOut) */
};

/* Starts azArg[0] with the nil-terminated argument vector azArg in the folder zWorkDir. *errorOut
   (may be nil) receives the system's error number of a failure, 0 otherwise. */
LaunchResult launchProgram(const char *const azArg[], const char *zWorkDir, int *errorOut);

/* Waits until every child launchProgram started has ended and was reaped. */
void launchWaitForChildren(void);

#endif
