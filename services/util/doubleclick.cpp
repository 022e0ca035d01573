/*
 * doubleclick.cpp: double-click detection (see doubleclick.h).
 */
#include "services/util/doubleclick.h"

static uint32_t sLastUpWhen;      /* ticks of the last mouse-up */
static Point sLastUpWhere;        /* its global position */
static bool sHaveLastUp = false;  /* no mouse-up yet: nothing can be a second click */

enum { kDoubleClickSlop = 3 };    /* pixels, each way */

static int absDiff(short a, short b) { return a > b ? a - b : b - a; }

Boolean isDoubleClick(const EventRecord *event) {
  if (event->what == mouseUp) {
    sLastUpWhen = event->when;
    sLastUpWhere = event->where;
    sHaveLastUp = true;
    return false;
  }
  if (!sHaveLastUp) return false;
  /* Unsigned difference: a tick count that wrapped round still compares right. */
  if ((uint32_t)(event->when - sLastUpWhen) >= GetDblTime()) return false;
  return absDiff(event->where.v, sLastUpWhere.v) <= kDoubleClickSlop &&
         absDiff(event->where.h, sLastUpWhere.h) <= kDoubleClickSlop;
}
