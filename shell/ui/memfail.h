/*
 * memfail.h: the shared out-of-memory flag and the checks every allocation is followed by.
 *
 * Every allocation in the programs is tested with allocFailed(), which sets gMemFailed when the
 * block is nil; the flag is reported once when the user's command ends, so one alert covers any
 * number of failures. reportResError() reports the memory manager's last result code after a
 * relocatable block was grown.
 *
 * Owns gMemFailed. The alerts themselves are in alerts.h; reportMemFailure and fatalIfNil come
 * with the rest of the alerts family.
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

#endif
