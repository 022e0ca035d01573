/*
 * memfail.h: the shared out-of-memory flag and the checks every allocation is followed by.
 *
 * Every allocation in the programs is tested with allocFailed(), which sets gMemFailed when the
 * block is nil; the flag is reported once when the user's command ends, so one alert covers any
 * number of failures. reportResError() reports the memory manager's last result code after a
 * relocatable block was grown.
 *
 * fatalIfNil stops the program when something it cannot run without (a template, the first
 * blocks of start-up) is missing.
 *
 * Owns gMemFailed. The alerts themselves are in alerts.h.
 */
#ifndef VESTAMO_SERVICES_UI_MEMFAIL_H
#define VESTAMO_SERVICES_UI_MEMFAIL_H

#include <stdint.h>

/* Set by allocFailed() on any failed allocation; reported and cleared when a command ends. */
extern int32_t gMemFailed;

/* 1 when block (a pointer block or a handle just returned by an allocation) is nil, after
   setting gMemFailed; 0 otherwise, changing nothing. */
int allocFailed(const void *block);

/* 1 after showing error 3 with the memory manager's last result code as its parameter, when
   that code is not 0; 0 when it is 0. Called after a relocatable block was grown. */
int reportResError(void);

/* When gMemFailed is set: which = 1 shows error 38 (memory ran out during the command), which = 0
   shows error 3 in the second style; then clears the flag. Nothing when it is clear. Command
   handlers call it when their command has ended, so one alert covers every failure. */
void reportMemFailure(int which);

/* 0 when block is not nil. When it is nil, shows the fatal alert with the resource manager's
   last result code (when nonzero), then the memory manager's (when nonzero), then 1000; each
   ends the program unless the user cancels the quit. 1 when the program goes on. */
int fatalIfNil(const void *block);

#endif
