/*
 * hooktrace.h: the command trace file of a whole-program run, and the record a hook's safe
 * default leaves in it.
 *
 * When VESTAMO_COMMAND_TRACE names a file, the command trace (services/menubar/cmdtrace.h)
 * appends its records to it. The default of a hook that the program installs at start-up
 * calls traceHookDefault, which adds the line "hookDefault name 0 0 0 0", so that a run of the
 * whole program finds every input that reached a hook nothing installed. Nothing else happens
 * (no beep, no record among the commands'); the default's own answer stands.
 *
 * Owns the trace file.
 */
#ifndef VESTAMO_SERVICES_UTIL_HOOKTRACE_H
#define VESTAMO_SERVICES_UTIL_HOOKTRACE_H

#include <stdio.h>

/* The file an environment setting names, opened for appending at the first call through
   these two (*pTried marks the attempt, *ppFile keeps its answer); nil when the setting is
   absent or the file cannot be opened. The trace files of the whole-program runs are such. */
FILE *settingTraceFile(const char *zSetting, bool *pTried, FILE **ppFile);

/* The file of VESTAMO_COMMAND_TRACE. */
FILE *commandTraceFile(void);

void traceHookDefault(const char *zName);

#endif
