/*
 * memfail.h: the shared out-of-memory flag and the checks every allocation is followed by.
 *
 * Every allocation in the programs is tested with allocFailed(), which sets gMemFailed when the
 * block is nil; the flag is reported once when the user's command ends, so one alert covers any
 * number of failures. reportResError() reports the memory manager's last result code after a
 * relocatable block was grown.
 *
 * Allocations that cannot fail safely are tested with fatalIfNil instead, which ends the program
 * through the fatal quit when the block is nil.
 *
 * Owns gMemFailed and the fatal-quit hook. The alerts themselves are in alerts.h;
 * reportMemFailure comes with the rest of the alerts family.
 *
 * PROVISIONAL: fatalIfNil's alert. Until alert 500 is shown by the alert family, the fatal
 * error is told on standard error ("Fatal error N: the program cannot continue.").
 */
#ifndef VESTAMO_SHELL_UI_MEMFAIL_H
#define VESTAMO_SHELL_UI_MEMFAIL_H

#include <stdint.h>

/* Set by allocFailed() on any failed allocation; reported and cleared when a command ends. */
extern int32_t gMemFailed;

/* 1 when block (a pointer block or a handle just returned by an allocation) is nil, after
   setting gMemFailed; 0 otherwise, changing nothing. */
int allocFailed(const void *block);

/* 1 after showing error 3 with the memory manager's last result code as its parameter, when
   that code is not 0; 0 when it is 0. Called after a relocatable block was grown. */
int reportResError(void);

/* 0 when block is not nil. When it is: each nonzero of the resource manager's and the memory
   manager's last result codes, then 1000, is told as a fatal error followed by the fatal quit,
   which returns only when the user cancelled it; then the next number is told. 1 when every
   quit was cancelled. */
int fatalIfNil(const void *block);

/* The fatal quit: the closing steps of the program, then the end; returns 0 only when the user
   cancelled. The shell's start-up installs the program's own; until then the program ends at
   once with exit code 1. */
typedef int (*FatalQuitProcPtr)(void);
extern FatalQuitProcPtr gpFatalQuit;

#endif
