/*
 * cmdtrace.h: the trace of the commands that menu choices reach, and the one body of every
 * command whose own module is not built yet.
 *
 * Each command the menus run records its name and its arguments here (a command code, two
 * flags and an argument where it has them), so that a test can tell which routine a menu
 * item reached; when VESTAMO_COMMAND_TRACE names a file, each record is also appended to it as
 * a line "name code flagA flagB arg", so that a test running the whole program can read what
 * its input reached. A command that is only declared so far answers through notBuiltCmd: it
 * records itself, beeps with the explanation "not available yet" (entry 240 of list 1006,
 * shown by the application menu's beep item) and reports no change; in the file it adds the
 * line "notBuiltCmd name code flagA flagB 0" after its own.
 *
 * Owns the trace.
 */
#ifndef VESTAMO_SERVICES_MENUBAR_CMDTRACE_H
#define VESTAMO_SERVICES_MENUBAR_CMDTRACE_H

#include <stdint.h>

#include "services/util/hooktrace.h"  /* traceHookDefault, for the hooks' defaults */

constexpr short kBeepNotBuilt = 240;

struct CmdTraceRec {
  char name[40];     /* the routine, cut to 39 characters */
  int32_t code;      /* undo command code, or the routine's first argument; 0 none */
  int32_t flagA;     /* the two flags of an undoable command, or further arguments */
  int32_t flagB;
  int32_t arg;       /* the argument passed on to the command */
};

void traceCmd(const char *zName, int32_t code, int32_t flagA, int32_t flagB, int32_t arg);
long cmdTraceCount(void);                  /* records since the last clear */
const CmdTraceRec *cmdTraceAt(long index); /* nil when not among the kept ones (the last 64) */
void clearCmdTrace(void);

/* Records the command, beeps with the explanation and answers 0 (nothing changed). */
long notBuiltCmd(const char *zName, int32_t a = 0, int32_t b = 0, int32_t c = 0);

#endif
