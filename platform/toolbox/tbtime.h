/*
 * tbtime.h: the time manager of the toolbox layer.
 *
 * Two clocks: ticks, 1/60 second since the program started, for intervals (double clicks,
 * caret blinking, progress); and the platform's seconds clock, local time counted from midnight
 * of 1904-01-01, for dates shown to the user and stored in documents. A DateTimeRec is the
 * broken-down form of a seconds value; the two conversions are exact inverses for every date the
 * 32-bit clock can hold (1904-01-01 00:00:00 to 2040-02-06 06:28:15).
 *
 * The seconds clock is local time without a time-zone field, as the programs expect; the
 * conversions to and from host (Unix) time are here too, so that the file manager stamps and
 * reads modification dates on the same clock.
 *
 * This file owns the clocks and calendar arithmetic; date and time texts belong to the shell.
 */
#ifndef VESTAMO_TOOLBOX_TBTIME_H
#define VESTAMO_TOOLBOX_TBTIME_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DateTimeRec {
  short year;       /* 1904 ... 2040 */
  short month;      /* 1 January ... 12 December */
  short day;        /* 1 ... 31 */
  short hour;       /* 0 ... 23 */
  short minute;     /* 0 ... 59 */
  short second;     /* 0 ... 59 */
  short dayOfWeek;  /* 1 Sunday ... 7 Saturday; ignored by DateToSeconds */
} DateTimeRec;

/* Clocks */
uint32_t TickCount(void);                              /* 1/60 s since the program started */
void GetDateTime(uint32_t *secs);                      /* local seconds since 1904-01-01 */
void Delay(long numTicks, uint32_t *finalTicks);       /* waits; finalTicks (may be nil) gets
                                                          TickCount() after the wait */

/* The test clock, so that tests and event scripts let idle time pass without waiting: each
   call adds seconds to an offset that both clocks add (ticks 60 to the second). From the first
   call on (even of 0 seconds) the seconds clock no longer follows the host: it stands at the
   moment of that call plus the offset, so intervals measured on it are exact. Ticks keep
   running, since waits are bounded by them. */
void tbAdvanceTestClock(uint32_t seconds);
Boolean tbTestClockStarted(void);
uint32_t tbTestClockOffset(void);              /* seconds added so far */
int64_t tbTestClockUnixTime(void);             /* the seconds clock as host time */

/* Seconds and date records */
void SecondsToDate(uint32_t secs, DateTimeRec *d);
void DateToSeconds(const DateTimeRec *d, uint32_t *secs); /* fields out of range carry over
                                                             (month 13 is January of the next
                                                             year, second 60 the next minute);
                                                             dates outside the clock's range
                                                             are clamped to its ends */

/* A date text and a time text, as files written by other programs carry them, as one seconds
   value: the date as month/day/year ("1/2/2003"), day.month.year ("2.1.2003") or
   year-month-day ("2003-01-02"), a two-digit year meaning 1940 to 2039; the time as
   hour:minute with optional :second and an optional AM or PM. False, with *secs 0, when either
   text is not of these forms or names no real date or time. */
Boolean tbParseDateTime(const char *date, const char *time, uint32_t *secs);

/* Conversions with host time (seconds since 1970-01-01 UTC), through the local time zone */
uint32_t tbSecondsFromUnixTime(int64_t unixTime);     /* clamped to the clock's range */
int64_t tbUnixTimeFromSeconds(uint32_t secs);

#ifdef __cplusplus
}
#endif

#endif
